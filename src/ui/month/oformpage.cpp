/*
 * Keeps a main table, its slave tables, a list page and an edit page in step while rows are added,
 * deleted, restored and browsed. The toolbar class forwards its actions to the window, which works
 * on the engine aliases and then refreshes itself. Init has to succeed first, because it sets
 * NameBase, through which the other methods find the table. RefreshGo filters the slaves to the
 * current row and sets the button states that AddClick, DelClick and LocateClick test before
 * acting. Pending edits are committed before an add or a delete, and when the window is
 * deactivated or closed.
 */
#include "ui/month/oformpage.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "ui/controls/PageContainers.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDate>
#include <QEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ui::forms {

namespace {

// The session's deleted-rows setting put back when the scope ends.
class ShowDeletedScope
{
  public:
    // The old setting is read in the initializer, before the body changes it; copying is disabled
    // so that it is put back exactly once.
    explicit ShowDeletedScope(bool show) : old_(core::session().showDeleted())
    {
        core::session().setShowDeleted(show);
    }
    ~ShowDeletedScope() { core::session().setShowDeleted(old_); }
    ShowDeletedScope(const ShowDeletedScope&) = delete;
    ShowDeletedScope& operator=(const ShowDeletedScope&) = delete;

  private:
    bool old_;
};

// Both conditions must hold. RefreshGo turns the answer into disabled add and delete buttons, and
// AddClick and DelClick refuse by testing those buttons, so the button state is what enforces the
// rule.
bool closedMonthReadOnly()
{
    const core::Globals& g = core::globals();
    return g.plSaldoMoving && g.pnEditOldMonth == 2;
}

// The leading number of a text ("12/а" gives 12), 0 when it starts with none.
qint64 leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int n = 0;
    while (n < t.size() && t.at(n).isDigit())
        ++n;
    // Digits after the first other character are ignored: " 007-2" gives 7 and "A5" gives 0. A run
    // of digits too long for 64 bits also gives 0, because toLongLong fails.
    return n == 0 ? 0 : t.left(n).toLongLong();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Toolbar

oformpagebar::oformpagebar(oformpage* owner) : manipulatedbffull(owner), owner_(owner)
{
    GetUp = oformpage::kGetUpDefault;
    AskDelete = false; // the window asks itself, for the row and its slave rows at once
    // Both buttons are watched because a QAbstractButton does not report a right click as clicked;
    // eventFilter turns it into an action.
    cmbAdd->installEventFilter(this);
    cmbHelp->installEventFilter(this);
}

qint64 oformpagebar::AddClick(bool ltlCopy)
{
    return owner_->AddClick(ltlCopy);
}

QString oformpagebar::DelClick()
{
    return owner_->DelClick();
}

void oformpagebar::LocateClick()
{
    owner_->LocateClick();
}

void oformpagebar::HelpClick()
{
    owner_->HelpClick();
}

void oformpagebar::RefreshGo()
{
    owner_->RefreshGo();
}

bool oformpagebar::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == cmbAdd || watched == cmbHelp) && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        if (watched == cmbAdd)
            AddClick(true);
        else
            owner_->HelpClick();
        // The release is consumed here, so the button and the base filter do not handle it a
        // second time.
        return true;
    }
    return manipulatedbffull::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Window

oformpage::oformpage(QWidget* parent) : oform(QStringLiteral("ofrmoformpage"), parent)
{
    setWindowTitle(kCaption);
    setMinimumSize(kMinWidth, kMinHeight);
    MemorySize = false;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 6);
    pgfHandBook = new QTabWidget(this);
    pgfHandBook->setObjectName(QStringLiteral("pgfHandBook"));
    pgfHandBook->tabBar()->setExpanding(false);
    pgfHandBook->setUsesScrollButtons(false);

    Page1 = new QWidget(pgfHandBook);
    Page1->setObjectName(QStringLiteral("Page1"));
    auto* l1 = new QVBoxLayout(Page1);
    l1->setContentsMargins(6, 6, 10, 10);
    ogHandBook = new ogrid(Page1, QStringLiteral("ogHandBook"));
    ogHandBook->RowHeight = kRowHeight;
    l1->addWidget(ogHandBook, 1);
    txtShowSearch = new read_textbox(Page1, QStringLiteral("txtShowSearch"));
    txtShowSearch->setEnabled(false);
    txtShowSearch->setFocusPolicy(Qt::NoFocus);
    l1->addWidget(txtShowSearch);

    Page2 = new QWidget(pgfHandBook);
    Page2->setObjectName(QStringLiteral("Page2"));
    auto* l2 = new QVBoxLayout(Page2);
    l2->setContentsMargins(6, 6, 6, 6);

    pgfHandBook->addTab(Page1, kPage1Caption);
    pgfHandBook->addTab(Page2, kPage2Caption);
    layout->addWidget(pgfHandBook, 1);

    ManipulateDbfFull = new oformpagebar(this);
    layout->addWidget(ManipulateDbfFull, 0, Qt::AlignLeft);
    ManipulateDbfFull->NameGrid = QStringLiteral("ogHandBook");

    // Connected last on purpose: adding the first tab already emits currentChanged, and
    // pageChanged uses the toolbar, which does not exist at that moment.
    connect(pgfHandBook, &QTabWidget::currentChanged, this, [this](int i) { pageChanged(i); });
}

oformpage::~oformpage()
{
    // Last chance to save a pending edit. commitMain accepts a window whose Init failed and a
    // table that has been closed meanwhile.
    commitMain();
}

// Checks from the general to the specific: a value is present, it is a text, and it names an open
// alias. Each refusal shows its own message and leaves NameBase unset, so the other methods find
// no table to work on.
bool oformpage::Init(const QVariant& lcNameHandBook)
{
    if (!lcNameHandBook.isValid() || lcNameHandBook.isNull()) {
        core::ui().message(kNoParameter, kErrorTitle, core::Icon::Stop);
        return false;
    }
    if (lcNameHandBook.typeId() != QMetaType::QString) {
        core::ui().message(kBadParameter, kErrorTitle, core::Icon::Stop);
        return false;
    }
    const QString alias = lcNameHandBook.toString().trimmed();
    engine::Session& s = core::session();
    if (alias.isEmpty() || !s.isOpen(alias)) {
        core::ui().message(kNoBase.arg(alias), kErrorTitle, core::Icon::Stop);
        return false;
    }
    NameBase = alias;
    ManipulateDbfFull->NameDbf = alias;
    setObjectName(QStringLiteral("ofrm") + alias);
    s.select(alias);
    // The filter goes on before the grid is bound, so the list starts with the filtered rows. A
    // Filter assigned after Init has no effect on the table until GoFilter is called again.
    GoFilter();
    ogHandBook->setRecordSource(alias);
    return true;
}

// The hidden holder is made once; later calls only change the class name. The content itself waits
// for createPageContent.
void oformpage::setPageClass(const QString& nameClass)
{
    if (!CreateObjectsOnPage1) {
        CreateObjectsOnPage1 = new createobjectsonpage(Page2);
        CreateObjectsOnPage1->setObjectName(QStringLiteral("CreateObjectsOnPage1"));
        CreateObjectsOnPage1->hide();
    }
    CreateObjectsOnPage1->setNameClass(nameClass);
}

QWidget* oformpage::ObjectsOnPage() const
{
    // Only direct children of the page are searched, ignoring case. The isWidgetType test is what
    // makes the static_cast valid.
    for (QObject* c : Page2->children())
        if (c->isWidgetType() && c->objectName().compare(kObjectsOnPage, Qt::CaseInsensitive) == 0)
            return static_cast<QWidget*>(c);
    return nullptr;
}

void oformpage::createPageContent()
{
    if (!CreateObjectsOnPage1) return;
    CreateObjectsOnPage1->UIEnable(true);
    // The content goes into the page's layout, so it follows the page's size.
    QWidget* content = ObjectsOnPage();
    // Content already in the layout ends the call here, so coming back to the page neither adds it
    // twice nor undoes a size the user has chosen.
    if (!content || Page2->layout()->indexOf(content) >= 0) return;
    Page2->layout()->addWidget(content);
    // The window grows to show the whole card.
    const QSize need = layout()->minimumSize();
    // Each side only grows: a window of 450 by 240 whose layout needs 600 by 200 becomes 600 by
    // 240.
    if (width() < need.width() || height() < need.height())
        resize(qMax(width(), need.width()), qMax(height(), need.height()));
}

// Walks a dotted path one name at a time, each searched at any depth below the previous match, so
// containers in between may be left out. A name that is not found, or an empty path, gives
// nullptr.
QWidget* oformpage::focusTarget(const QString& path) const
{
    QWidget* at = Page2;
    for (const QString& part : path.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        QWidget* next = at->findChild<QWidget*>(part.trimmed());
        if (!next) return nullptr;
        at = next;
    }
    return at == Page2 ? nullptr : at;
}

bool oformpage::commitMain()
{
    // Nothing to save counts as success; DelClick goes on only when this returns true.
    if (NameBase.isEmpty() || !core::session().isOpen(NameBase)) return true;
    return core::UpdateRecord(NameBase);
}

// Splits at commas without trimming; IdSlaveBase trims. "a,,b" gives three items with an empty one
// in the middle, while "a,b," gives two, because a trailing comma opens no new item. An empty list
// gives none.
QStringList oformpage::parseSlaveList(const QString& list)
{
    QStringList out;
    QString item;
    for (int i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        const bool last = i == list.size() - 1;
        if (c == QLatin1Char(',')) {
            out << item;
            item.clear();
            continue;
        }
        item += c;
        if (last) out << item;
    }
    return out;
}

int oformpage::CountSlaveBase() const
{
    return int(parseSlaveList(SlaveBase).size());
}

QString oformpage::IdSlaveBase(int ltnId) const
{
    const QStringList items = parseSlaveList(SlaveBase);
    if (ltnId < 1 || ltnId > items.size()) return {};
    return items.at(ltnId - 1).trimmed();
}

void oformpage::GoFilter()
{
    // An empty Filter leaves whatever filter the alias already has; it does not clear it.
    if (Filter.trimmed().isEmpty()) return;
    if (engine::Alias* a = core::session().alias(NameBase)) a->setFilter(Filter);
}

void oformpage::RefreshGo()
{
    // The base refresh runs first, so that the button states set below have the last word.
    ManipulateDbfFull->baseRefreshGo();
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(NameBase);
    oformpagebar* bar = ManipulateDbfFull;
    const bool rows = a && a->recCount() > 0;
    for (QWidget* b : {static_cast<QWidget*>(bar->cmbLocate), static_cast<QWidget*>(bar->cmbDel),
                       static_cast<QWidget*>(bar->cmbPreview), static_cast<QWidget*>(bar->cmbPrint)})
        b->setEnabled(rows);
    bar->cmbAdd->setEnabled(a != nullptr);
    if (closedMonthReadOnly()) {
        bar->cmbAdd->setEnabled(false);
        bar->cmbDel->setEnabled(false);
    }
    if (!a) return;
    // With no current row the Id becomes 0, so the slaves are filtered to link 0 and do not keep
    // showing the rows of the previous main row.
    const qint64 id = a->eof() ? 0 : a->field(QStringLiteral("Id")).toInt();
    const QString link = QStringLiteral("Id") + NameBase;
    for (int i = 1; i <= CountSlaveBase(); ++i) {
        engine::Alias* slave = s.alias(IdSlaveBase(i));
        if (!slave || !slave->has(link)) continue;
        // For a main alias "Firm" the condition is "IdFirm = ?" with the current Id bound to it.
        // Slaves that are not open or lack this column are skipped above.
        slave->setFilter(link + QStringLiteral(" = ?"), {engine::Value::integer(id)});
        // The slave goes to its first row only when the main record has changed, so a plain
        // refresh keeps the user's place in it. RecNo must therefore be updated after this loop;
        // earlier, the two numbers would always be equal.
        if (a->recNo() != RecNo) slave->goTop();
    }
    s.select(NameBase);
    RecNo = a->recNo();
}

// Takes the largest leading number in the table plus one, and 1 when there is no number field. The
// rows are compared in code because the field may hold text: "7", "12/а" and "б3" give 13.
qint64 oformpage::nextNumber()
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(NameBase);
    const QString nomer = ManipulateDbfFull->AutoFillNomer.trimmed();
    if (!a || nomer.isEmpty() || !a->has(nomer)) return 1;
    const QString dateField = ManipulateDbfFull->AutoFillDate.trimmed();
    bool byYear = false;
    if (engine::Alias* prop = s.alias(QStringLiteral("Prop")); prop && !prop->eof() &&
                                                               prop->has(QStringLiteral("AutoNomYear")))
        byYear = prop->field(QStringLiteral("AutoNomYear")).toDouble() != 0;
    // Counting by year needs the setting and an existing date field; otherwise the rows of all
    // years count.
    byYear = byYear && !dateField.isEmpty() && a->has(dateField);
    // The year of the month folder; without one, the calendar year, so numbers still start
    // again each year.
    int year = QDate::currentDate().year();
    const QString work = core::globals().pcWorkDir.trimmed();
    // Only the first four characters matter: "202405" gives 2024. A name that does not begin with
    // a positive four-character number keeps the calendar year.
    if (work.size() >= 4 && work.left(4).toInt() > 0) year = work.left(4).toInt();

    QString sql = QStringLiteral("SELECT %1%2 FROM %3").arg(nomer, byYear ? QStringLiteral(", ") + dateField : QString(),
                                                            a->tableName());
    // The window's own condition is repeated here, so each filtered view of a table is numbered on
    // its own.
    if (!Filter.trimmed().isEmpty()) sql += QStringLiteral(" WHERE (") + Filter + QStringLiteral(")");
    auto guard = s.guard();
    const QString cursor = QStringLiteral("tmpAutoNomer");
    engine::Alias* c = s.query(sql, cursor);
    qint64 largest = 0;
    if (c) {
        for (c->goTop(); !c->eof(); c->skip(1)) {
            if (byYear && c->field(dateField).toDate().year() != year) continue;
            largest = qMax(largest, leadingNumber(c->field(nomer).toString()));
        }
        s.close(cursor);
    }
    return largest + 1;
}

// Overwrites the alias's current row with the fields of row ltnId, so the alias must already stand
// on the target, as AddClick arranges. The source is read through a separate cursor to leave that
// position alone. A source that is not found changes nothing and still returns true; false means
// that the alias or the query failed.
bool oformpage::CopyRecord(qint64 ltnId)
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(NameBase);
    if (!a) return false;
    auto guard = s.guard();
    const QString cursor = QStringLiteral("tmpCopyRecord");
    engine::Alias* c = s.query(QStringLiteral("SELECT * FROM %1 WHERE Id = ?").arg(a->tableName()), cursor,
                               {engine::Value::integer(ltnId)});
    if (!c) return false;
    c->goTop();
    if (!c->eof()) {
        QVector<QPair<QString, engine::Value>> values;
        const engine::Schema& schema = a->schema();
        for (int i = 0; i < schema.size(); ++i) {
            const QString name = schema.at(i).name;
            const QString up = name.toUpper();
            // The new row keeps its own key and time stamps; copying Id would give two rows the
            // same identity.
            if (up == QLatin1String("ID") || up == QLatin1String("DATEADD") || up == QLatin1String("DATEEDIT"))
                continue;
            if (!c->has(name)) continue;
            values.append({name, c->field(name)});
        }
        a->setFields(values);
    }
    s.close(cursor);
    commitMain();
    return true;
}

qint64 oformpage::AddClick(bool ltlCopy)
{
    oformpagebar* bar = ManipulateDbfFull;
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(NameBase);
    if (!bar->cmbAdd->isEnabled() || !a) {
        core::ui().beep();
        return 0;
    }
    commitMain();
    // The source Id has to be taken before the add, since the alias is moved to the new row
    // afterwards. At the end of the table it is 0, and a copy becomes a plain add.
    const qint64 source = (ltlCopy && !a->eof()) ? a->field(QStringLiteral("Id")).toInt() : 0;
    const qint64 id = addRecordWith(NameBase, bar->AddOtherField);
    if (id == 0) return 0;
    // Tries the index first and falls back to a search by condition, because the steps below write
    // to the current row.
    if (!a->seek(engine::Value::integer(id), QStringLiteral("Id")))
        a->locate(QStringLiteral("Id = ?"), {engine::Value::integer(id)});
    if (source != 0) CopyRecord(source);
    createPageContent();

    const QString nomer = bar->AutoFillNomer.trimmed();
    const QString date = bar->AutoFillDate.trimmed();
    const core::Globals& g = core::globals();
    if (!nomer.isEmpty() && a->has(nomer)) {
        const qint64 n = nextNumber();
        // Runs after the copy, so the new number replaces the one copied from the source. With the
        // setting off, a copy keeps the source's number.
        if (g.plAutoNom) a->setField(nomer, engine::Value::text(QString::number(n)));
    }
    if (g.plAutoDate && !date.isEmpty() && a->has(date)) a->setField(date, engine::Value::date(QDate::currentDate()));
    commitMain();

    if (AddSlaveBase) {
        const QString link = QStringLiteral("Id") + NameBase;
        for (int i = 1; i <= CountSlaveBase(); ++i) {
            const QString name = IdSlaveBase(i);
            engine::Alias* slave = s.alias(name);
            if (!slave || !slave->has(link)) continue;
            // The key comes from the shared counter, so two workstations adding at once never
            // take the same one.
            const qint64 key = core::reserveKeys(name, 1);
            // Without a key only this slave is passed over: the main row stays, and the remaining
            // slaves still get their rows.
            if (key == 0) {
                core::ui().message(kAddFailed + QStringLiteral(": ") + s.lastError(), kErrorTitle, core::Icon::Stop);
                continue;
            }
            if (slave->append({{QStringLiteral("Id"), engine::Value::integer(key)},
                               {link, engine::Value::integer(id)}}))
                core::UpdateRecord(*slave);
        }
        s.select(NameBase);
    }

    if (GoPage2) {
        // Repeats part of pageChanged on purpose: when the edit page is already in front,
        // setCurrentWidget emits no signal, and the controls would go on showing the previous row.
        bar->NameGrid.clear();
        pgfHandBook->setCurrentWidget(Page2);
        refreshBound(Page2);
    }
    refreshWindowOf(this);
    // The focus is set after the refresh. GetUp holds the path of the control, "txtNomer" by
    // default; if there is no such control, the focus stays where it is.
    if (GoPage2 && !bar->GetUp.trimmed().isEmpty())
        if (QWidget* w = focusTarget(bar->GetUp.trimmed())) w->setFocus(Qt::OtherFocusReason);
    return id;
}

// Marks or restores the slave rows of one main row. DelClick calls it inside its transaction and
// with deleted rows visible; without that visibility a restore would not meet the rows it has to
// bring back. It stops at the first failure and leaves the rollback to the caller.
bool oformpage::cascadeDeletion(qint64 id, bool restore)
{
    engine::Session& s = core::session();
    const QString link = QStringLiteral("Id") + NameBase;
    for (int i = 1; i <= CountSlaveBase(); ++i) {
        engine::Alias* slave = s.alias(IdSlaveBase(i));
        if (!slave || !slave->has(link)) continue;
        // An edit still pending in the slave is saved before the new filter and the loop move it
        // off that row.
        if (slave->hasPendingChange() && !core::UpdateRecord(*slave)) return false;
        const QString oldFilter = slave->filter();
        slave->setFilter(link + QStringLiteral(" = ?"), {engine::Value::integer(id)});
        bool ok = true;
        for (slave->goTop(); ok && !slave->eof(); slave->skip(1)) {
            // Skips rows already in the wanted state: marked ones when deleting, unmarked ones
            // when restoring. A restore therefore also brings back slave rows that were marked
            // earlier on their own.
            if (slave->isDeleted() == !restore) continue;
            ok = restore ? slave->recall() : slave->deleteRow();
            ok = ok && slave->commit(true) != engine::CommitResult::Failed;
        }
        // The saved filter is text only, so the value for its "?" has to be passed again; the
        // filter set by RefreshGo takes this same Id. This is done before a failure is returned,
        // so the slave keeps its filter either way.
        if (oldFilter.isEmpty())
            slave->setFilter(QString());
        else
            slave->setFilter(oldFilter, {engine::Value::integer(id)});
        if (!ok) return false;
    }
    return true;
}

// One button serves both ways: a marked row is restored, an unmarked one deleted. An empty result
// means that nothing was changed.
QString oformpage::DelClick()
{
    // Stays in force until the method returns, so a marked row remains reachable during the
    // cascade and the refresh.
    ShowDeletedScope show(true);
    oformpagebar* bar = ManipulateDbfFull;
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(NameBase);
    if (!bar->cmbDel->isEnabled() || !a || a->eof()) {
        core::ui().beep();
        return {};
    }
    const QString refusal = core::writeRefusal();
    if (!refusal.isEmpty()) {
        core::ui().notice(refusal);
        return {};
    }
    // Earlier edits are saved outside the transaction, so a failed deletion does not take them
    // back with it.
    if (!commitMain()) return {};
    const qint64 id = a->field(QStringLiteral("Id")).toInt();
    const bool restore = a->isDeleted();
    if (AskDelete && !core::ui().question(restore ? kRestoreQuestion : kDeleteQuestion, kQuestionTitle,
                                          core::Icon::Question))
        return {};

    // The row and its slave rows change together or not at all.
    if (!s.begin()) return {};
    bool ok = restore ? a->recall() : a->deleteRow();
    ok = ok && a->commit(true) != engine::CommitResult::Failed;
    ok = ok && cascadeDeletion(id, restore);
    if (ok) ok = s.commitTransaction();
    if (!ok) {
        // The error text is taken first, because the calls below may replace it. Pending changes
        // are dropped before the rollback, and the aliases are read again after it, so the window
        // shows what the database really holds.
        const QString error = s.lastError();
        if (a->hasPendingChange()) a->revert();
        s.rollback();
        a->refresh();
        for (int i = 1; i <= CountSlaveBase(); ++i)
            if (engine::Alias* slave = s.alias(IdSlaveBase(i))) {
                if (slave->hasPendingChange()) slave->revert();
                slave->refresh();
            }
        core::ui().message(kSlaveFailed + QStringLiteral(": ") + error, kErrorTitle, core::Icon::Stop);
    }
    s.bump();
    s.select(NameBase);
    commitMain();
    refreshWindowOf(this);
    if (!ok) return {};
    return restore ? manipulatedbffull::kRecAll : manipulatedbffull::kDelete;
}

void oformpage::LocateClick()
{
    oformpagebar* bar = ManipulateDbfFull;
    if (!bar->cmbLocate->isEnabled()) {
        core::ui().beep();
        return;
    }
    // The list page comes forward first, since the search runs over the grid. With no current cell
    // it uses column 0; a column outside the range leaves source and caption empty.
    pgfHandBook->setCurrentWidget(Page1);
    ogHandBook->setFocus(Qt::OtherFocusReason);
    const QVector<GridColumn>& cols = ogHandBook->aliasModel()->columns();
    int col = ogHandBook->currentIndex().isValid() ? ogHandBook->currentIndex().column() : 0;
    QString source, caption;
    if (col >= 0 && col < cols.size()) {
        source = cols.at(col).source;
        caption = cols.at(col).caption;
    }
    bar->tSearch1 = ogHandBook->RecordSource();
    bar->tSearch2 = source;
    bar->tSearch3 = caption;
    bar->tSearch4.clear();
    bar->tObjectShow = QStringLiteral("ogHandBook");
    runSearchLoop(bar->cmbLocate, {bar->tSearch1, bar->tSearch2, bar->tSearch3, bar->tSearch4}, bar->tObjectShow);
}

// With the topics "List,Card" the second page shows "Card"; a page beyond the end of the list
// shows nothing. The toolbar and F1 pass no topic and so get the Id, or 0 when there is no current
// row.
void oformpage::HelpClick(const QString& lcHelpTopic)
{
    if (!lcHelpTopic.trimmed().isEmpty()) {
        const QStringList topics = lcHelpTopic.split(QLatin1Char(','));
        const int page = pgfHandBook->currentIndex();
        if (page >= 0 && page < topics.size()) showHelp(topics.at(page).trimmed());
        return;
    }
    engine::Alias* a = core::session().alias(NameBase);
    const qint64 id = (a && !a->eof()) ? a->field(QStringLiteral("Id")).toInt() : 0;
    core::ui().notice(QString::number(id));
}

void oformpage::Order(const QString& ltcOrder, const QString& ltcColumn)
{
    engine::Alias* a = core::session().alias(NameBase);
    if (!a) return;
    const qint64 recno = a->recNo();
    a->setOrder(ltcOrder);
    // Changing the order must not change the row being worked on, so the same record is selected
    // again; a number outside 1 to recCount goes to the top.
    if (recno >= 1 && recno <= a->recCount())
        a->go(recno);
    else
        a->goTop();
    QString digits;
    for (QChar c : ltcColumn)
        if (c.isDigit()) digits += c;
    // "Column2" gives 1 and "Column12" gives 11, since the grid counts from 0. A name without
    // digits marks no column.
    sortedColumn_ = digits.isEmpty() ? -1 : digits.toInt() - 1;
    refreshWindowOf(this);
    ogHandBook->syncToAlias();
}

// Empty hook for subclasses; KeyPress calls it after each key except F10, whether or not the key
// did anything.
void oformpage::AfterKeyPress(int, int) {}

void oformpage::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    using namespace keys;
    oformpagebar* bar = ManipulateDbfFull;
    // A click on a disabled button would pass silently, so the shortcut beeps instead. Ctrl+F6
    // does not need this helper, because AddClick makes the same test itself.
    const auto press = [](QAbstractButton* b) {
        if (!b->isEnabled())
            core::ui().beep();
        else
            b->click();
    };
    if (nKeyCode == F1 && nShiftAltCtrl == ShiftNone) {
        HelpClick();
    } else if (nKeyCode == F10 && nShiftAltCtrl == ShiftNone) {
        bar->cmbExit->setFocus(Qt::OtherFocusReason);
        bar->ExitClick();
        return; // the window is gone
    } else if (nShiftAltCtrl == ShiftCtrl) {
        switch (nKeyCode) {
        case CtrlF2 + 3: press(bar->cmbPrint); break;  // Ctrl+F5
        case CtrlF2 + 4: AddClick(false); break;       // Ctrl+F6
        case CtrlF2 + 5: press(bar->cmbLocate); break; // Ctrl+F7
        case CtrlF2 + 6: press(bar->cmbDel); break;    // Ctrl+F8
        case CtrlHome: bar->GoTopClick(); break;
        case CtrlUp: bar->GoPredClick(); break;
        case CtrlDown: bar->GoNextClick(); break;
        case CtrlEnd: bar->GoEndClick(); break;
        default: break;
        }
    }
    AfterKeyPress(nKeyCode, nShiftAltCtrl);
}

// NameGrid names the grid only while the list is in front and is empty on the edit page. The edit
// page's content is made on the first visit.
void oformpage::pageChanged(int index)
{
    oformpagebar* bar = ManipulateDbfFull;
    if (index == 0) {
        bar->NameGrid = QStringLiteral("ogHandBook");
        ogHandBook->setFocus(Qt::OtherFocusReason);
        ogHandBook->Refresh();
        bar->RefreshGo();
    } else {
        bar->NameGrid.clear();
        createPageContent();
        if (QWidget* content = ObjectsOnPage()) {
            // Hiding and showing gives the content a new show event at each visit, not just at the
            // first; the bound controls are refreshed after it.
            content->hide();
            content->show();
        }
        refreshBound(Page2);
    }
}

void oformpage::resizeEvent(QResizeEvent* e)
{
    oform::resizeEvent(e);
}

bool oformpage::event(QEvent* e)
{
    // Another window may have selected its own table meanwhile, so this one makes its table
    // current again. On deactivation the pending edit is saved before the user works elsewhere.
    if (e->type() == QEvent::WindowActivate && !NameBase.isEmpty()) core::session().select(NameBase);
    if (e->type() == QEvent::WindowDeactivate) commitMain();
    return oform::event(e);
}

void oformpage::closeEvent(QCloseEvent* e)
{
    oform::closeEvent(e);
    // The base class decides first; if the close is refused, the window stays open and its edit
    // stays pending.
    if (e->isAccepted()) commitMain();
}

} // namespace ui::forms
