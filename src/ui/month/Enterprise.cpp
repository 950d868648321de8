/*
 * Keeps the organisations handbook: it merges in rows from the neighbouring months, fills
 * workbooks from the current row and runs the window that lists, edits and prints organisations.
 * Everything works on the shared `Enterprise` alias of the session, so its current row decides the
 * caption, the named values and which organisation is printed. Init runs the merge before it sets
 * up the grid, so added rows are listed at once. The print menu only records a choice in the
 * globals, while the print objects made in the constructor call the Prn functions. Those create
 * the workbook first, then write the values, then print.
 */
#include "ui/month/Enterprise.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/month/MonthFolders.h"
#include "core/month/SpareAttachments.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/month/MyOrgan.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/grid/ogrid.h"
#include "ui/print/GoPrint.h"

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <QFileInfo>

namespace ui::forms {

using engine::Value;

namespace {

const QString kAlias = QStringLiteral("Enterprise");

// A field the table lacks reads as an empty string, so a table with fewer columns still yields a
// value for every name. The alias itself must not be null.
QString text(engine::Alias* a, const char* field)
{
    return a->has(QString::fromLatin1(field)) ? a->field(QString::fromLatin1(field)).toString().trimmed() : QString();
}

// The neighbouring months' tables of organisations, attached for the merge and detached after it.
class Neighbours
{
  public:
    // Opens up to two containers under the fixed names tmpEnterpr_1 and tmpEnterpr_2. Two live
    // objects would use the same names, so UpdateHB creates its own only after the one in
    // UpdateHBCandidates is gone.
    explicit Neighbours(engine::Alias* current) : room_(2)
    {
        const QString month = core::globals().pcWorkDir.trimmed();
        // Absolute paths are compared so that a neighbour resolving to the file already in use is
        // skipped and the current month is never merged into itself.
        const QString own = QFileInfo(current->container()->path()).absoluteFilePath();
        int n = 0;
        for (const QString& m : {core::PredMonth(month), core::NextMonth(month)}) {
            const QString name = QStringLiteral("tmpEnterpr_%1").arg(++n);
            const QString path = core::month::monthContainerPath(QStringLiteral("Public"), m, QString());
            // A month without the file is skipped without a message.
            if (!QFileInfo::exists(path) || QFileInfo(path).absoluteFilePath() == own)
                continue;
            engine::Container* c = core::session().openContainer(path, name);
            if (!c)
                continue;
            // The name is noted before the table is looked for, so a container without the table
            // is still detached by the destructor, though it gives no source.
            attached_ << name;
            if (c->hasTable(current->tableName()))
                sources_ << c;
        }
    }
    // Detaches by name whatever the constructor attached. The pointers in `sources_` must not be
    // used after this.
    ~Neighbours()
    {
        for (const QString& name : std::as_const(attached_))
            core::session().closeContainer(name);
    }
    // A copy would close the same containers a second time.
    Neighbours(const Neighbours&) = delete;
    Neighbours& operator=(const Neighbours&) = delete;

    // The rows of one month that would be added: the last row of each Id not deleted and not
    // removed, whose Id the current month does not hold; `sql` selects their rowids.
    static QString offered(engine::Container* c, engine::Alias* current)
    {
        // The NOT NULL test inside the subquery matters: one null in a NOT IN list makes the test
        // unknown for every Id not found, and nothing would be offered. The maximum is taken after
        // the filter: with Id 5 in rows 3 and 8 the result is 8, but 3 if row 8 is marked deleted.
        const QString src = c->storageName(current->tableName());
        const QString dst = current->container()->storageName(current->tableName());
        return QStringLiteral("SELECT max(rowid) FROM %1 WHERE _deleted = 0 "
                              "AND trim(coalesce(\"Removed\", '')) = '' AND \"Id\" IS NOT NULL "
                              "AND \"Id\" NOT IN (SELECT \"Id\" FROM %2 WHERE \"Id\" IS NOT NULL) GROUP BY \"Id\"")
            .arg(src, dst);
    }

    // Borrowed pointers, previous month before next, valid while this object lives. UpdateHB
    // relies on that order.
    QVector<engine::Container*> sources_;

  private:
    // Being a member, it is built before the constructor body attaches anything and destroyed
    // after the destructor body has detached everything. The 2 matches the two months tried.
    core::month::SpareAttachments room_;
    QStringList attached_;
};

} // namespace

// Changes no rows. Without the alias, without split months or without a neighbouring table there
// is nothing to offer and the answer is 0.
int UpdateHBCandidates()
{
    engine::Session& s = core::session();
    engine::Alias* ent = s.alias(kAlias);
    if (!ent || !core::globals().plSplitMonth)
        return 0;
    Neighbours months(ent);
    QStringList parts;
    for (engine::Container* c : std::as_const(months.sources_))
        parts << QStringLiteral("SELECT \"Id\" FROM %1 WHERE rowid IN (%2)")
                     .arg(c->storageName(ent->tableName()), Neighbours::offered(c, ent));
    if (parts.isEmpty())
        return 0;
    // DISTINCT counts an Id offered by both months once. If the previous month offers 7 and 9 and
    // the next 7 and 12, the answer is 3, which is also the number of rows UpdateHB inserts.
    return int(s.scalar(QStringLiteral("SELECT count(DISTINCT \"Id\") FROM (%1)").arg(parts.join(" UNION ALL ")))
                   .toDouble());
}

// A refusal, an absent alias and nothing to add all return true. Past the early returns the alias
// filter is cleared and stays cleared, while the show-deleted setting is put back on success and
// failure alike.
bool UpdateHB()
{
    core::Globals& g = core::globals();
    if (!g.plSplitMonth)
        return true;
    engine::Session& s = core::session();
    engine::Alias* ent = s.alias(kAlias);
    if (!ent)
        return true;
    const bool showDeleted = s.showDeleted();
    s.setShowDeleted(true);
    ent->setFilter(QString());
    // A pending edit is written first, because the count and the insert below are SQL on the table
    // itself and compare against its stored rows.
    if (ent->hasPendingChange())
        ent->commit(true);

    bool ok = true;
    const int offered = UpdateHBCandidates();
    if (offered > 0 &&
        core::ui().question(kMergeQuestion.arg(offered), kEnterpriseCaption, core::Icon::Question)) {
        Neighbours months(ent);
        const engine::Schema to = ent->schema();
        const QString dst = ent->container()->storageName(ent->tableName());
        // Both months go in together or not at all; the previous month first, so its row wins.
        ok = s.begin();
        // The selection for each month is evaluated when its insert runs, so the second insert
        // already sees the rows of the first. If both months hold Id 7, the previous month adds it
        // and the next no longer offers it.
        for (engine::Container* c : std::as_const(months.sources_)) {
            if (!ok)
                break;
            // Only columns present in both tables are copied, since the months may differ in
            // structure. The same list serves the insert and the select, which keeps values under
            // their own names whatever the column order.
            const engine::Schema from = c->schema(ent->tableName());
            QStringList cols;
            for (const engine::Field& f : to.fields())
                if (from.find(f.name))
                    cols << engine::quoteId(f.name);
            const QString src = c->storageName(ent->tableName());
            ok = s.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE rowid IN (%4) ORDER BY rowid")
                               .arg(dst, cols.join(QStringLiteral(", ")), src, Neighbours::offered(c, ent)));
        }
        if (ok)
            ok = s.commitTransaction();
        if (!ok) {
            // The error text is taken before the rollback, which is another call on the session
            // and could replace it.
            const QString why = s.lastError();
            s.rollback();
            core::ui().message(why, kEnterpriseCaption, core::Icon::Stop);
        }
        // The rows were changed by SQL past the alias, so it is refreshed afterwards, also when
        // the insert was rolled back.
        s.bump();
        ent->refresh();
    }
    s.setShowDeleted(showDeleted);
    return ok;
}

// With BriefName "Луч" on a marked row the result is "Справочник организаций (Луч) (Помечен на
// удаление)". Without a current row it is the bare title.
QString enterpriseCaption()
{
    engine::Alias* ent = core::session().alias(kAlias);
    if (!ent || ent->eof())
        return kEnterpriseCaption;
    QString caption = kEnterpriseCaption + QStringLiteral(" (") + text(ent, "BriefName") + QLatin1Char(')');
    if (ent->isDeleted())
        caption += kEnterpriseRemoved;
    return caption;
}

// Reads the current row without moving it and returns an empty list at the end of the table. The
// names must match the named ranges of the templates exactly.
office::NamedValues enterpriseValues()
{
    office::NamedValues out;
    engine::Alias* e = core::session().alias(kAlias);
    if (!e || e->eof())
        return out;
    auto put = [&](const char* name, const QString& value) { out.append({QString::fromUtf8(name), value}); };
    const QString brief = text(e, "BriefName");
    // An empty full name falls back to the short one, and the consignee below uses the result.
    const QString full = text(e, "FuelName").isEmpty() ? brief : text(e, "FuelName");
    const double kpp = e->field(QStringLiteral("KPP")).toDouble();
    put("Пл_КраткоеНаименование", brief);
    put("Пл_ПолноеНаименование", full);
    put("Пл_Именуем_", text(e, "Called"));
    put("Пл_ИНН", text(e, "INN"));
    // The number goes through an integer because QString::number on a double keeps six significant
    // digits: 770101001 would come out as 7.70101e+08. Zero means not filled in and prints as a
    // space.
    put("Пл_КПП", kpp == 0 ? QStringLiteral(" ") : QString::number(qint64(kpp)));
    put("Пл_РегНомер", text(e, "RegNomer"));
    put("Пл_Адрес", text(e, "Adres"));
    put("Пл_Телефон", text(e, "Phone"));
    put("Пл_Банк", text(e, "Bank"));
    put("Пл_БИК", text(e, "BIK"));
    put("Пл_РасчетныйСчет", text(e, "RS"));
    put("Пл_КорСчет", text(e, "KS"));
    put("Пл_КорС_в_", text(e, "KSBank"));
    put("Пл_ВидДеятельности",
        core::FromHB(e->field(QStringLiteral("Action")).toDouble(), QStringLiteral("Action"), QStringLiteral("Name"))
            .toString()
            .trimmed());
    put("Пл_ДолжностьРуководителя", text(e, "DolvnBoss"));
    put("Пл_ФИОРуководителя", text(e, "FIOBoss"));
    put("Пл_ФИОГлавБух", text(e, "FIOGlBux"));
    const QString gruz = text(e, "Gruz");
    // An empty consignee is replaced by the organisation itself, as full name, comma and address.
    put("Пл_Грузополучатель", gruz.isEmpty() ? full + QStringLiteral(", ") + text(e, "Adres") : gruz);
    put("Пл_вЛице", text(e, "DolvnBoss1"));
    put("Пл_ДоговорФИО", text(e, "FIOBoss1"));
    put("Пл_ОснованиеДеятельности", text(e, "Ustav"));
    put("Пл_Подпись", text(e, "BossAndBriefName"));
    put("Пл_РуководительФИО", text(e, "FIOBoss2"));
    put("Пл_РуководительТелефон", text(e, "PhoneBoss"));
    put("Пл_ГлавБухФИО", text(e, "FIOGlBux1"));
    put("Пл_ГлавБухТелефон", text(e, "PhoneGlBux1"));
    put("Пл_ОтвЛицоФИО", text(e, "FIOOtv"));
    put("Пл_ОтвЛицоТелефон", text(e, "PhoneOtv"));
    // `Konvert` picks the recipient of the mail: 1 the head, 2 the chief accountant, 3 the
    // responsible person. For other values the name is left out of the list.
    switch (int(e->field(QStringLiteral("Konvert")).toDouble())) {
    case 1: put("Пл_ПолучательПочты", text(e, "FIOBoss2")); break;
    case 2: put("Пл_ПолучательПочты", text(e, "FIOGlBux1")); break;
    case 3: put("Пл_ПолучательПочты", text(e, "FIOOtv")); break;
    default: break; // the template's own text stays
    }
    put("Пл_Комментарий", text(e, "Comm"));
    return out;
}

// The seek moves the shared alias, so after a successful call the found organisation is the
// current row. The result is true in both cases and does not tell whether anything was written.
bool ExcelEnterprise(double ltnEnterprise)
{
    engine::Alias* e = core::session().alias(kAlias);
    if (!e || !(e->seek(Value::number(ltnEnterprise), QStringLiteral("Id")) && e->found()))
        return true;
    office::setNamedRanges(enterpriseValues());
    return true;
}

namespace {

// Returns 0 when there is no current row.
double currentId()
{
    engine::Alias* e = core::session().alias(kAlias);
    return e && !e->eof() ? e->field(QStringLiteral("Id")).toDouble() : 0;
}

} // namespace

// The Id is read before the workbook is created and passed on, so the card shows the row that was
// current at the call. If no workbook could be created, the function ends quietly with true.
bool PrnEnterpriseCard(const QString& mode, const QString& file)
{
    const double id = currentId();
    // The template is taken in the office the program is set to use, like every other output.
    if (!office::ExcelCreate(kEnterpriseCard))
        return true;
    ExcelEnterprise(id);
    office::ExcelPrint(QStringLiteral("Форма"), 1, mode, file);
    return true;
}

bool PrnEnterpriseEnvelope(const QString& mode, const QString& file)
{
    const double id = currentId();
    if (!office::ExcelCreate(kEnterpriseEnvelope))
        return true;
    // The sender's names are written first, then the addressee's. Without a `MyOrgan` row the
    // envelope is still printed, with only the addressee filled in.
    engine::Alias* my = core::session().alias(QStringLiteral("MyOrgan"));
    if (my && !my->eof())
        ExcelMyOrgan(my->field(QStringLiteral("ID")).toDouble());
    ExcelEnterprise(id);
    office::ExcelPrint(QStringLiteral("Конверт"), 1, mode, file);
    return true;
}

bool PrnEnterpriseReestr(const QString& mode)
{
    engine::Session& s = core::session();
    engine::Alias* e = s.alias(kAlias);
    if (!e)
        return true;
    s.select(kAlias);
    // The report runs over the same alias as the grid, so the record number is kept and handed to
    // BackRecNo afterwards to return to the user's row.
    const qint64 recNo = e->recNo();
    ui::GoPrint(QStringLiteral("Reports/") + kEnterpriseReport, kAlias, mode);
    core::BackRecNo(double(recNo), kAlias);
    return true;
}

enterprise::enterprise(QWidget* parent) : oformpage(parent)
{
    setWindowTitle(kEnterpriseCaption);
    MemorySize = false;
    ManipulateDbfFull->GetUp = QStringLiteral("ObjectsOnPage.txtINN");
    ManipulateDbfFull->AutoFillNomer.clear();
    ManipulateDbfFull->AutoFillDate.clear();
    ManipulateDbfFull->FormCaption = [] { return enterpriseCaption(); };
    ManipulateDbfFull->PrintMenu = [this] { PrintMenuShow(); };
    // A function rather than a value: WidPrint is read when a print starts, not when the window is
    // built.
    const auto mode = [this] { return ManipulateDbfFull->WidPrint; };
    // The object names end in "1", "2" and "Reestr", the same values PrintMenuShow puts into
    // pcNumberReport; keep the two in step.
    new ui::custom_in_visible(this, QStringLiteral("Prn1"),
                              [mode](const QVariantList&) { return QVariant(PrnEnterpriseCard(mode())); });
    new ui::custom_in_visible(this, QStringLiteral("Prn2"),
                              [mode](const QVariantList&) { return QVariant(PrnEnterpriseEnvelope(mode())); });
    new ui::custom_in_visible(this, QStringLiteral("PrnReestr"),
                              [mode](const QVariantList&) { return QVariant(PrnEnterpriseReestr(mode())); });
}

// The base class comes first, and its refusal stops the opening. The merge result is not tested,
// so a declined or failed merge still opens the handbook.
bool enterprise::Init(const QVariant& lcNameHandBook)
{
    if (!oformpage::Init(lcNameHandBook)) return false;
    UpdateHB();
    core::session().select(kAlias);
    ogHandBook->RowHeight = 23;
    ogHandBook->addColumn(QStringLiteral("Enterprise.Id"), QStringLiteral("Код"), 50);
    ogHandBook->addColumn(QStringLiteral("Enterprise.BriefName"), QStringLiteral("Организация"), 200);
    ogHandBook->addColumn(QStringLiteral("Enterprise.INN"), QStringLiteral("И Н Н"), 120);
    ogHandBook->addColumn(QStringLiteral("Enterprise.Comm"), QStringLiteral("Комментарий"), 100);
    ogHandBook->addColumn(QStringLiteral("Enterprise.Phone"), QStringLiteral("Телефон"), 80);
    ogHandBook->addColumn(QStringLiteral("Enterprise.Removed"), QStringLiteral("X"), 30);
    ogHandBook->CreateColumn();
    WidthColumn();
    ogHandBook->HeaderProp();
    // The first three headers order the list by their tag.
    connect(ogHandBook->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The tags stand in the order of the first three columns: section 1 orders by BriefName
        // and names Column2. Clicks on the other headers do nothing.
        static const char* const tags[] = {"Id", "BriefName", "INN"};
        if (section >= 0 && section < 3)
            Order(QString::fromLatin1(tags[section]), QStringLiteral("Column%1").arg(section + 1));
    });
    // The order is set before goTop, so the first row is the first by name, and the grid is then
    // moved to it.
    Order(QStringLiteral("BriefName"), QStringLiteral("Column2"));
    if (engine::Alias* e = core::session().alias(kAlias)) e->goTop();
    ogHandBook->syncToAlias();
    setPageClass(QStringLiteral("EnterprisePage2"));
    ManipulateDbfFull->RefreshGo();
    // Wide enough for the fixed columns and high enough for the whole card (its text boxes keep
    // their heights: a lower window would lay them over one another).
    setMinimumSize(720, 620);
    resize(720, 620);
    return true;
}

// Six columns must exist, as early resize events can come before Init adds them. With the starting
// widths the fixed part is 50 + 120 + 80 + 30 + 50 = 330, so a viewport of 690 leaves 360: 240 for
// the name and 120 for the comment. Narrow windows stop at 100 and 60.
void enterprise::WidthColumn()
{
    if (!ogHandBook || ogHandBook->model()->columnCount() < 6) return;
    const int fixed = ogHandBook->columnWidth(0) + ogHandBook->columnWidth(2) + ogHandBook->columnWidth(4) +
                      ogHandBook->columnWidth(5) + 50;
    const int free = std::max(0, ogHandBook->viewport()->width() - fixed);
    ogHandBook->setColumnWidth(1, std::max(100, free * 2 / 3));
    ogHandBook->setColumnWidth(3, std::max(60, free / 3));
}

// The window is the timer's context object, so the delayed call is dropped if the window is
// destroyed first.
void enterprise::resizeEvent(QResizeEvent* e)
{
    oformpage::resizeEvent(e);
    // The grid takes its new size when the layout runs, after this event.
    QTimer::singleShot(0, this, [this] { WidthColumn(); });
}

void enterprise::PrintMenuShow()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuEnterprise"));
    core::Globals& g = core::globals();
    menu.addAction(kMenuCard, [&g] { g.pcNumberReport = QStringLiteral("1"); });
    menu.addAction(kMenuEnvelope, [&g] { g.pcNumberReport = QStringLiteral("2"); });
    menu.addAction(kMenuReestr, [&g] { g.pcNumberReport = QStringLiteral("Reestr"); });
    menu.exec(QCursor::pos());
}

// Delete-on-close is set only after a successful Init, so a refused window is deleted here by
// hand. An opened one deletes itself on closing, and the caller must not delete it or keep the
// pointer beyond that.
enterprise* openEnterprise()
{
    auto* w = new enterprise;
    if (!w->Init()) {
        delete w;
        return nullptr;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Show();
    return w;
}

} // namespace ui::forms
