/*
 * Builds the list of a person's employment rows and the window that edits one of them. The list
 * runs one SQL query that joins the names of two handbooks to the rows, then lays its grid columns
 * over the cursor that query filled. The editor binds its controls to a work area named in the
 * constructor, and Init later stands that area on the requested row. The constructor therefore has
 * to settle the name first, and nothing can be shown until Init has succeeded. After OK the editor
 * has the copies on the person's row rebuilt.
 */
#include "ui/records/HistoryEmployment.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

namespace {

using engine::Value;

const QString kTable = QStringLiteral("Employment");

QString stored(const engine::Alias* a)
{
    return a->container()->storageName(a->tableName());
}

// The name of a handbook row as a joined column; empty when the handbook is not open.
QString handbookJoin(const QString& handbook, const QString& as, const QString& key, QString* column)
{
    engine::Alias* h = core::session().alias(handbook);
    // With no handbook open the column still exists under the same name but holds an empty string,
    // and no join is added. The query and the grid columns thus keep one shape whether or not the
    // handbook is there.
    if (!h) {
        *column = QStringLiteral("'' AS \"%1\"").arg(as);
        return QString();
    }
    // A marked handbook row takes part as the deleted-rows setting says.
    const QString shown =
        core::session().showDeleted() ? QString() : QStringLiteral(" AND %1._deleted = 0").arg(as);
    *column = QStringLiteral("trim(coalesce(%1.\"Name\", '')) AS \"%1\"").arg(as);
    // The four values go in through a single arg call, which replaces all the markers in one pass.
    // For School the text ends up as LEFT JOIN <table> School ON School."Id" = e."IdHB_School",
    // followed by the deleted-rows test if there is one.
    return QStringLiteral(" LEFT JOIN %1 %2 ON %2.\"Id\" = e.\"%3\"%4").arg(stored(h), as, key, shown);
}

QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// `target` is the bound field that takes the chosen row's Id, while the Name field is what the
// user sees.
select* lookupOf(QWidget* parent, const QString& name, const QString& handbook, const QString& target)
{
    auto* l = new select(parent, name);
    l->Table_Out = handbook;
    l->Field_In = target;
    l->Field_Out = QStringLiteral("Id");
    l->Field_Show = QStringLiteral("!Name");
    l->Form_Name = QStringLiteral("HandBook");
    return l;
}

} // namespace

// --- ListEmp -------------------------------------------------------------------------------------

ListEmp::ListEmp(QWidget* parent) : HistoryList(kName, kTable, QStringLiteral("ListEmpEdit"), parent)
{
    setWindowTitle(kCaption);
}

bool ListEmp::fillCursor(const QString& cursor)
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(kTable);
    if (!a) return false;
    QString school, work;
    // Both calls also fill `school` and `work` through the pointers, so this statement has to come
    // before the query text that uses those two strings.
    const QString joins =
        handbookJoin(QStringLiteral("HB_School"), QStringLiteral("School"), QStringLiteral("IdHB_School"),
                     &school) +
        handbookJoin(QStringLiteral("HB_Work"), QStringLiteral("Work"), QStringLiteral("IdHB_Work"), &work);
    // These three columns are computed by expressions, so their type and a width of 100 are handed
    // to the query explicitly.
    engine::Schema hints;
    hints.append(engine::Field::make(QStringLiteral("School"), engine::FieldType::Character, 100));
    hints.append(engine::Field::make(QStringLiteral("Work"), engine::FieldType::Character, 100));
    hints.append(engine::Field::make(QStringLiteral("Dolvn"), engine::FieldType::Character, 100));
    // The person's Id is bound as a parameter, whereas table and column names are put into the
    // text. Rows without a date sort first, because a null date counts as an empty string, and the
    // Id settles the order of equal dates.
    return s.query(QStringLiteral("SELECT e.\"Id\" AS \"Id\", e.\"Date\" AS \"Date\", %1, %2, "
                                  "trim(coalesce(e.\"Dolvn\", '')) AS \"Dolvn\" FROM %3 e%4 "
                                  "WHERE e._deleted = 0 AND e.\"IdPerson\" = ? "
                                  "ORDER BY coalesce(e.\"Date\", ''), e.\"Id\"")
                       .arg(school, work, stored(a), joins),
                   cursor, {Value::integer(person_.id)}, hints) != nullptr;
}

void ListEmp::defineColumns(const QString& cursor)
{
    grdList->clearDesignedColumns();
    // The field names after the dot must equal the AS names in fillCursor's SELECT; renaming one
    // side alone leaves a column with nothing to show.
    const QString p = cursor + QLatin1Char('.');
    grdList->addColumn(p + QStringLiteral("Date"), QStringLiteral("дата"), 90);
    grdList->addColumn(p + QStringLiteral("School"), QStringLiteral("место учебы"), 220);
    grdList->addColumn(p + QStringLiteral("Work"), QStringLiteral("место работы"), 220);
    grdList->addColumn(p + QStringLiteral("Dolvn"), QStringLiteral("должность"), 180);
}

// --- ListEmpEdit ---------------------------------------------------------------------------------

ListEmpEdit::ListEmpEdit(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    HelpContextID = HistoryList::kHelpTopic;
    MemorySize = false;
    // Holds the opening steps back until Init calls runOpeningSteps, since there is no row to show
    // yet. When Init returns false they do not run.
    deferOpeningSteps();
    // The name is fixed before the area is open, because every control source below is built from
    // it.
    work_ = workAreaName(kTable, this);
    const QString f = work_ + QLatin1Char('.');

    txtDate = new read_textbox(this, QStringLiteral("txtDate"));
    txtDate->setControlSource(f + QStringLiteral("Date"));
    selSchool = lookupOf(this, QStringLiteral("selSchool"), QStringLiteral("HB_School"),
                         f + QStringLiteral("IdHB_School"));
    selWork =
        lookupOf(this, QStringLiteral("selWork"), QStringLiteral("HB_Work"), f + QStringLiteral("IdHB_Work"));
    txtDolvn = new read_textbox(this, QStringLiteral("txtDolvn"));
    txtDolvn->setControlSource(f + QStringLiteral("Dolvn"));
    edtComm = new read_editbox(this, QStringLiteral("edtComm"));
    edtComm->setControlSource(f + QStringLiteral("Comm"));
    // Tab leaves the comment box for the next control instead of being typed into the text.
    edtComm->setTabChangesFocus(true);
    edtComm->setFixedHeight(edtComm->fontMetrics().lineSpacing() * 4 + 12);
    OkCancel = new okcancel(this, work_);

    const int chars = txtDate->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    txtDate->setFixedWidth(chars * 12 + 16);
    auto* dateRow = new QHBoxLayout;
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(txtDate);
    dateRow->addStretch(1);
    auto* grid = new QGridLayout;
    // A caption and its field share a row: the caption uses `row` as it is, and the statement
    // adding the field then moves it on.
    int row = 0;
    grid->addWidget(caption(this, QStringLiteral("Дата"), txtDate), row, 0);
    grid->addLayout(dateRow, row++, 1);
    grid->addWidget(caption(this, QStringLiteral("Место учебы"), selSchool), row, 0);
    grid->addWidget(selSchool, row++, 1);
    grid->addWidget(caption(this, QStringLiteral("Место работы"), selWork), row, 0);
    grid->addWidget(selWork, row++, 1);
    grid->addWidget(caption(this, QStringLiteral("Должность"), txtDolvn), row, 0);
    grid->addWidget(txtDolvn, row++, 1);
    grid->addWidget(caption(this, QStringLiteral("Комментарий"), edtComm), row, 0, Qt::AlignTop);
    grid->addWidget(edtComm, row++, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, chars * 50);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addStretch(1);
    column->addWidget(OkCancel);
    // The lambda captures `this` and reads person_ at the click, so it sees the row that Init
    // stores after the constructor has ended.
    OkCancel->Click = [this] { rebuildPersonCopies(person_); };
}

bool ListEmpEdit::Init(qint64 employmentId, const QVariant& person)
{
    // The opened area must carry exactly the name chosen in the constructor, otherwise the
    // controls would be bound to a different one. An Id of 0 is turned down before anything is
    // opened.
    if (employmentId == 0 || openWorkArea(kTable, this, employmentId) != work_) return false;
    engine::Alias* a = core::session().alias(work_);
    // An open area is not enough: it must stand on the requested row. This check comes before any
    // member is changed, so a failed Init leaves Id and person_ as they were.
    if (!a || a->eof() || a->field(QStringLiteral("Id")).toInt() != employmentId) return false;
    Id = employmentId;
    person_ = resolvePersonRow(person, a->field(QStringLiteral("IdPerson")).toInt(), this);
    // The lookups are prepared before refreshBound, so they are ready when the bound values are
    // put into the controls. The size is adjusted after that, with the contents in place.
    selSchool->Init();
    selWork->Init();
    refreshBound(this);
    adjustSize();
    runOpeningSteps();
    txtDate->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace ui
