/*
 * Opens one row of a table in a tabbed window whose tabs come from another table, so pages can be
 * added, renamed or hidden through data. Init drives it in a fixed order: it finds the row, stores
 * missing default pages, builds a tab for each entry pageRows returns, sizes the window and only
 * then runs the opening steps the constructor put off. The list contents_ runs parallel to the
 * tabs, which lets a tab change refresh the right content.
 */
#include "ui/forms/ListEdit.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/PageContainers.h"
#include "ui/controls/select.h"
#include "ui/forms/okcancel.h"
#include "ui/shell/Windows.h"

#include <QMetaObject>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

using engine::Value;

// The default pages of the set: added when a row with the key is missing.
struct DefaultPage
{
    // The key decides whether a default page is missing; a row with this key but another name,
    // order or class is left as it is.
    qint64 id;
    double order;
    const char* name;
    const char* className;
};
const DefaultPage kDefaultPages[] = {
    {1, 1, "Протокол", "ListPage1"},
    {2, 1, "Решение", "ListPage2"},
};
// Written into added rows. pageRows accepts any text that is not blank in Visible, so this mark is
// not the only one that shows a page.
const QString kVisibleMark = QStringLiteral("+");

// The table open under its own name, opened buffered when it is not.
engine::Alias* openTable(const QString& name)
{
    engine::Session& s = core::session();
    // An alias that is already open is returned as it stands, with the buffering it has; row
    // buffering is set only on a table opened here.
    if (engine::Alias* a = s.alias(name)) return a;
    engine::Session::SelectGuard guard(s);
    engine::Alias* a = s.use(name);
    if (a) a->setBuffering(engine::Buffering::OptimisticRow);
    return a;
}

QString storageOf(const engine::Alias& a)
{
    return a.container()->storageName(a.tableName());
}

// Whether the table has a row with the key, marked deleted or not.
bool holdsKey(const engine::Alias& pages, qint64 id)
{
    bool read = false;
    const Value held = core::session().scalar(
        QStringLiteral("SELECT count(*) FROM %1 WHERE \"Id\" = ?").arg(storageOf(pages)),
        {Value::integer(id)}, &read);
    // A failed read counts as "held". Otherwise an unreadable table would get a second row with
    // the same key, and pageRows would add a page that may already be listed.
    return !read || held.toInt() > 0;
}

} // namespace

ListEdit::ListEdit(QWidget* parent) : oform(kName, parent)
{
    MemorySize = false;
    AutoCenter = true;
    // The pages do not exist yet; Init runs these steps once they are built and the window has its
    // size.
    deferOpeningSteps();
    PageFrame = new QTabWidget(this);
    PageFrame->setObjectName(QStringLiteral("PageFrame"));
    QFont captions = PageFrame->tabBar()->font();
    captions.setBold(true);
    captions.setPointSize(kCaptionSize);
    PageFrame->tabBar()->setFont(captions);
    cmdExit = new okcancel(this, kTable, QStringLiteral("cmdExit"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kBottomMargin);
    column->setSpacing(kSideMargin);
    column->addWidget(PageFrame, 1);
    column->addWidget(cmdExit);
    connect(PageFrame, &QTabWidget::currentChanged, this, &ListEdit::refreshPage);
}

bool ListEdit::addDefaultPages()
{
    engine::Session& s = core::session();
    engine::Alias* pages = openTable(kPages);
    if (!pages) return false;
    engine::Session::SelectGuard guard(s);
    bool ok = true;
    for (const DefaultPage& d : kDefaultPages) {
        if (holdsKey(*pages, d.id)) continue;
        // A workstation that may not change data shows the page without storing it.
        if (!core::writeRefusal().isEmpty()) {
            ok = false;
            continue;
        }
        // UpdateRecord runs only when the append succeeded. A failure is remembered in ok and the
        // loop goes on, so one bad row does not keep the next page from being stored.
        if (!pages->append({{QStringLiteral("Id"), Value::integer(d.id)},
                            {QStringLiteral("TBP"), Value::text(kPageSet)},
                            {QStringLiteral("Order"), Value::number(d.order)},
                            {QStringLiteral("Name"), Value::text(QString::fromUtf8(d.name))},
                            {QStringLiteral("BriefName"), Value::text(QString())},
                            {QStringLiteral("Class"), Value::text(QString::fromUtf8(d.className))},
                            {QStringLiteral("Visible"), Value::text(kVisibleMark)}}) ||
            !core::UpdateRecord(*pages))
            ok = false;
    }
    return ok;
}

QVector<ListEdit::Page> ListEdit::pageRows()
{
    QVector<Page> out;
    engine::Alias* pages = openTable(kPages);
    if (!pages) return out;
    // A NULL in Visible counts as blank and hides the page. The page set is compared trimmed and
    // in upper case, so kPageSet has to stay in upper case to match.
    const QString sql = QStringLiteral("SELECT \"Id\", \"Order\", \"Name\", \"BriefName\", \"Class\" FROM %1 "
                                       "WHERE _deleted = 0 AND trim(coalesce(\"Visible\", '')) <> '' "
                                       "AND upper(trim(\"TBP\")) = ?")
                            .arg(storageOf(*pages));
    QVector<QPair<double, Page>> ordered;
    for (const QVector<Value>& row : lookup::rows(sql, {Value::text(kPageSet)})) {
        Page p;
        p.id = row.value(0).toInt();
        const QString brief = row.value(3).toString().trimmed();
        // The short name wins as the tab's caption; the full name is used when the short one is
        // blank.
        p.caption = brief.isEmpty() ? row.value(2).toString().trimmed() : brief;
        p.className = row.value(4).toString().trimmed();
        ordered.append({row.value(1).toDouble(), p});
    }
    // Default pages that could not be stored are shown all the same.
    for (const DefaultPage& d : kDefaultPages)
        if (!holdsKey(*pages, d.id))
            ordered.append({d.order, Page{d.id, QString::fromUtf8(d.name), QString::fromUtf8(d.className)}});
    // Both default pages have order 1, so the key decides and page 1 precedes page 2; a row with
    // order 0.5 would come before both.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.id < b.second.id;
    });
    for (const auto& [order, p] : ordered)
        out.append(p);
    return out;
}

void ListEdit::buildPages()
{
    QSize largest(kMinSide, kMinSide);
    for (const Page& p : pageRows()) {
        auto* page = new QWidget(PageFrame);
        page->setObjectName(QStringLiteral("Page%1").arg(PageFrame->count() + 1));
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        // A class the program does not have leaves a plain empty page.
        QWidget* made = p.className.isEmpty() ? nullptr : createPageClass(p.className, page);
        if (made) {
            if (made->parentWidget() != page) made->setParent(page);
            made->setObjectName(kObjectsOnPage);
            // Width and height grow separately: contents of 300x200 and 250x400 give 300x400.
            largest = largest.expandedTo(made->size().expandedTo(made->sizeHint()));
            fill->addWidget(made);
            made->show();
        }
        // A page without content adds a null here, which keeps the indexes equal to the tab
        // indexes. This has to come before addTab: the first tab added emits currentChanged at
        // once, and refreshPage then looks up content 0.
        contents_.append(made);
        PageFrame->addTab(page, p.caption);
    }
    // Every page gets the same minimum, so the frame need not change its size when the user
    // switches tabs.
    for (int i = 0; i < PageFrame->count(); ++i)
        PageFrame->widget(i)->setMinimumSize(largest);
}

QWidget* ListEdit::content(int n) const
{
    // The tab widget reports index -1 when it has no current page, so the lower bound matters too.
    // A content widget that has been destroyed also gives nullptr, through its QPointer.
    return n >= 0 && n < contents_.size() ? contents_.at(n).data() : nullptr;
}

void ListEdit::refreshPage(int index)
{
    QWidget* c = content(index);
    if (!c) return;
    // Refresh is optional for a content class. It is looked up by name, so it is found only when
    // declared as a slot or invokable without parameters.
    if (c->metaObject()->indexOfMethod("Refresh()") >= 0) QMetaObject::invokeMethod(c, "Refresh");
    refreshBound(c);
}

void ListEdit::Init(qint64 id, oform* listWindow)
{
    RefFormParent = listWindow;
    Id = id;
    engine::Alias* list = openTable(kTable);
    SeekId();
    QString fio;
    // The row's key is compared again, so that a failed search cannot put another person's name in
    // the title; the caption then stays a single space.
    if (list && !list->eof() && list->field(QStringLiteral("Id")).toInt() == id)
        fio = list->field(QStringLiteral("FIO")).toString().trimmed();
    setWindowTitle(QStringLiteral(" ") + fio);
    addDefaultPages();
    buildPages();
    adjustSize();
    runOpeningSteps();
    refreshBound(this);
}

void registerRecordForms()
{
    registerForm(QStringLiteral("ListEdit"), ListEdit::kName, [](const FormArgs& args) -> QVariant {
        if (findWindow(ListEdit::kName)) {
            core::ui().beep(); // one editor at a time
            return {};
        }
        QPointer<oform> listWindow = qobject_cast<oform*>(args.value(1).value<QObject*>());
        // The window may be destroyed while it is shown; the pointer is then null and the delete
        // below does nothing.
        QPointer<ListEdit> w = new ListEdit(mainWindow());
        w->Init(args.value(0).toLongLong(), listWindow);
        const int result = w->ShowModal();
        delete w.data();
        return result;
    });
}

} // namespace ui
