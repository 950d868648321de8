/*
 * Edits one group in a work area of the window's own, while the member rows beside it are
 * committed by the buttons as they are pressed. The constructor only builds and binds the
 * controls; Init has to succeed before the window is shown, since it opens the work area and fills
 * the grid. A member action notes the current row, may open another window through the registry,
 * commits its change, and has ShowPerson refill the cursor. The picker answers through the Value
 * property.
 */
#include "ui/records/GroupsEdit.h"
#include "ui/records/PersonEditParts.h"
#include "ui/records/RecordSql.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

using namespace personedit;

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;

const QString kGroups = QStringLiteral("Groups");
const QString kPersonGroups = QStringLiteral("PersonGroups");
const QString kIdPerson = QStringLiteral("IdPerson");

} // namespace

ListEditGroups::ListEditGroups(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    AutoCenter = true;
    MemorySize = true;
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    // The opening steps wait for runOpeningSteps in Init, because the alias the controls are bound
    // to is not open yet.
    deferOpeningSteps();
    // Only the name is settled here, early enough for the two text boxes and the Save and Cancel
    // container to be given it. The alias itself is opened in Init.
    workArea_ = workAreaName(kGroups, this);
    const QString wa = workArea_ + QLatin1Char('.');

    txtName = new read_textbox(this, QStringLiteral("txtName"));
    txtName->setControlSource(wa + QStringLiteral("Name"));
    edtComm = new read_editbox(this, QStringLiteral("edtComm"));
    edtComm->setControlSource(wa + QStringLiteral("Comm"));
    edtComm->setTabChangesFocus(true);
    // Room for three lines plus 12 pixels of margin: 60 pixels when a line takes 16.
    edtComm->setFixedHeight(edtComm->fontMetrics().lineSpacing() * 3 + 12);

    auto* details = new QGridLayout;
    details->setHorizontalSpacing(6);
    details->setVerticalSpacing(4);
    details->addWidget(
        new inscription(this, QStringLiteral("lblName"), QStringLiteral("Наименование группы")), 0, 0);
    details->addWidget(txtName, 0, 1);
    details->addWidget(new inscription(this, QStringLiteral("lblComm"), QStringLiteral("Комментарий")), 1, 0,
                       Qt::AlignTop);
    details->addWidget(edtComm, 1, 1);
    details->setColumnStretch(1, 1);

    grdPerson = new ogrid(this, QStringLiteral("grdPerson"));
    grdPerson->SaveColumn = false;
    grdPerson->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPerson->aliasModel()->setEditable(false);
    grdPerson->setMinimumHeight(180);
    grdPerson->setTabKeyNavigation(false); // Tab leaves the grid for its buttons
    // An item view receives mouse events on its viewport, so a filter on the grid itself would
    // miss the double click.
    grdPerson->viewport()->installEventFilter(this);

    QVBoxLayout* buttons =
        gridButtons(this,
                    {{QStringLiteral("cmdAddPerson"), QStringLiteral("Добавить"),
                      QStyle::SP_FileDialogNewFolder, [this] { AddPerson(); }},
                     {QStringLiteral("cmdSelectPerson"), QStringLiteral("Выбор из списка правонарушителей"),
                      QStyle::SP_FileDialogContentsView, [this] { SelectPerson(); }},
                     {QStringLiteral("cmdEditPerson"), QStringLiteral("Редактировать"),
                      QStyle::SP_FileDialogDetailedView, [this] { EditPerson(); }},
                     {QStringLiteral("cmdDeletePerson"), QStringLiteral("Удалить строку"),
                      QStyle::SP_TrashIcon, [this] { DeletePerson(); }}},
                    true);
    auto* help = new cmdhelp(this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setToolTip(kTipHelp);
    help->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    buttons->addWidget(help);
    buttons->addStretch(1);

    QHBoxLayout* members = gridBeside(grdPerson, buttons);

    OkCancel = new okcancel(this, workArea_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addLayout(details);
    column->addWidget(new inscription(this, QStringLiteral("lblPerson"), kMembersCaption));
    column->addLayout(members, 1);
    column->addWidget(OkCancel);

    // The natural order: the name, the comment, the grid and its buttons, then Save and Cancel.
    chainTabOrder({txtName, edtComm, grdPerson, findChild<QToolButton*>(QStringLiteral("cmdAddPerson")),
                   findChild<QToolButton*>(QStringLiteral("cmdSelectPerson")),
                   findChild<QToolButton*>(QStringLiteral("cmdEditPerson")),
                   findChild<QToolButton*>(QStringLiteral("cmdDeletePerson")), OkCancel->cmdOk(),
                   OkCancel->cmdCancel()});
    resize(720, 480);
}

bool ListEditGroups::Init(qint64 id, oform* listWindow)
{
    RefFormParent = listWindow;
    Id = id;
    if (openWorkArea(kGroups, this, id).isEmpty()) return false;
    engine::Alias* a = core::session().alias(workArea_);
    // An opened work area is not enough: it must stand on the requested group, or the window would
    // edit another row.
    if (!a || a->eof() || a->field(kId).toInt() != id) return false;
    runOpeningSteps();
    // The controls were bound before the alias existed, so they take their values from the row
    // only now.
    refreshBound(this);
    ShowPerson();
    txtName->setFocus(Qt::OtherFocusReason);
    return true;
}

void ListEditGroups::ShowPerson(qint64 id)
{
    engine::Session::SelectGuard guard(core::session());
    const QString members = shownTable(kPersonGroups);
    const QString persons = shownTable(kPerson);
    if (members.isEmpty() || persons.isEmpty()) return;
    // The left join keeps a member row whose person is 0 or no longer found, with empty text
    // instead of nulls, so that it can still be given another person or deleted. The five-argument
    // arg() fills all the places in one pass, so a percent sign inside an inserted expression is
    // not taken for a place.
    const QString sql =
        QStringLiteral(
            "SELECT pg.\"Id\" AS Id, pg.\"IdGroups\" AS IdGroups, pg.\"IdPerson\" AS IdPerson, "
            "coalesce(pe.\"FIO\", '') AS FIO, coalesce(%3, '') AS Birthday, %4 AS Work, %5 AS School "
            "FROM %1 pg LEFT JOIN %2 pe ON pg.\"IdPerson\" <> 0 AND pe.\"Id\" = pg.\"IdPerson\" "
            "WHERE pg.\"IdGroups\" = ? ORDER BY pg.\"Id\"")
            .arg(members, persons, dottedBirthDay(QStringLiteral("pe.\"BirthDay\"")),
                 handbookName(QStringLiteral("HB_Work"), QStringLiteral("pe.\"IdHB_Work\"")),
                 handbookName(QStringLiteral("HB_School"), QStringLiteral("pe.\"IdHB_School\"")));
    // The shown texts are computed by the query, so their types and widths are stated here.
    engine::Schema hints;
    hints.append(Field::make(QStringLiteral("FIO"), FieldType::Character, 100));
    hints.append(Field::make(QStringLiteral("Birthday"), FieldType::Character, 10));
    hints.append(Field::make(QStringLiteral("Work"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("School"), FieldType::Character, 200));
    // A failed query returns before the grid is set up again.
    if (!queryGridRows(sql, kMembers, {Value::integer(Id)}, hints, id)) return;
    showGridRows(grdPerson, kMembers,
                 {{QStringLiteral("FIO"), QStringLiteral("ФИО"), 230},
                  {QStringLiteral("Birthday"), QStringLiteral("д.рожд"), dateWidth(grdPerson), 2},
                  {QStringLiteral("School"), QStringLiteral("место учебы"), 160},
                  {QStringLiteral("Work"), QStringLiteral("место работы"), 160}});
}

qint64 ListEditGroups::currentMember() const
{
    return cursorValue(kMembers, kId);
}

qint64 ListEditGroups::currentPerson() const
{
    return cursorValue(kMembers, kIdPerson);
}

// Looks in the stored table, not in the grid's cursor, and skips rows marked deleted. If row 12
// holds person 7, (7, 0) gives 12 and refuses a second entry, while (7, 12) gives 0, so a row is
// not a duplicate of itself. Person 0 is answered with 0 at once, so rows without a person do not
// clash.
qint64 ListEditGroups::memberRowOf(qint64 person, qint64 exceptRow) const
{
    const QString members = storedTable(kPersonGroups);
    if (members.isEmpty() || person == 0) return 0;
    return core::session()
        .scalar(QStringLiteral(
                    "SELECT coalesce(min(\"Id\"), 0) FROM %1 WHERE _deleted = 0 AND \"IdGroups\" = ? AND "
                    "\"IdPerson\" = ? AND \"Id\" <> ?")
                    .arg(members),
                {Value::integer(Id), Value::integer(person), Value::integer(exceptRow)})
        .toInt();
}

qint64 ListEditGroups::pickMinor(qint64 current)
{
    // Set before the list opens, because the picker reads this property to find its starting row
    // and writes its choice back into it.
    Value_ = current;
    QPointer<ListEditGroups> self(this);
    // The minors' list as a picker fills a cursor of its own, so an open minors' list keeps its rows.
    openForm(kMinors, {QVariant::fromValue<QObject*>(this), kId});
    if (!self) return 0;
    // Picking the same minor again looks like giving up: with 7 before and 7 after, the result is
    // 0 and the caller changes nothing.
    return Value_ == current ? 0 : Value_;
}

void ListEditGroups::refuseDuplicate(qint64 row)
{
    core::ui().message(kAlreadyMember, kAttention, core::Icon::Exclamation);
    ShowPerson(row);
}

void ListEditGroups::membersChanged()
{
    // The editor's Save then tells the list to re-read the group, even with no typed change.
    FormEdit = kEdited;
}

void ListEditGroups::AddPerson()
{
    // The minor is chosen first: a pick given up leaves no member row without a person.
    const qint64 person = pickMinor(0);
    if (person != 0) {
        if (const qint64 existing = memberRowOf(person, 0)) {
            refuseDuplicate(existing);
        } else {
            // Stays 0 when no row could be made; then the editor is not marked as changed and the
            // grid goes to its first row.
            qint64 row = 0;
            {
                engine::Session::SelectGuard guard(core::session());
                // The group and the person are both given at creation, so the row does not exist
                // without its person even for a moment.
                row = core::NewRecord(kPersonGroups, kGroups, Id, kIdPerson, QString::number(person));
            }
            if (row != 0) membersChanged();
            ShowPerson(row);
        }
    }
    grdPerson->setFocus(Qt::OtherFocusReason);
}

void ListEditGroups::SelectPerson()
{
    // The row's Id and its person are noted before the picker opens, so the change goes to this
    // row wherever the cursor stands afterwards.
    const qint64 row = currentMember();
    if (row == 0) return;
    const qint64 before = currentPerson();
    const qint64 person = pickMinor(before);
    if (person != 0 && person != before) {
        if (memberRowOf(person, row) != 0) {
            // Only the message here, not refuseDuplicate: the grid returns to the row being
            // changed, not to the one that already holds the minor.
            core::ui().message(kAlreadyMember, kAttention, core::Icon::Exclamation);
        } else if (commitRowChange(this, kPersonGroups, row, [person](engine::Alias& a) {
                       return a.setField(kIdPerson, Value::integer(person));
                   })) {
            membersChanged();
        }
    }
    ShowPerson(row);
    grdPerson->setFocus(Qt::OtherFocusReason);
}

void ListEditGroups::EditPerson()
{
    const qint64 row = currentMember();
    const qint64 person = currentPerson();
    if (row == 0) return;
    // One minor's editor at a time. A member row without a person opens nothing and is only read
    // again.
    if (windowExists(kMinorWindow)) {
        core::ui().beep();
    } else if (person != 0) {
        // The editor may stay open long enough for this window to be destroyed, and then no member
        // may be touched.
        QPointer<ListEditGroups> self(this);
        openForm(kMinorEditor, {person});
        if (!self) return;
    }
    // The minor's name, birthday, school or work may have changed, so the rows are read again. The
    // membership is the same, so membersChanged is not called.
    ShowPerson(row);
    grdPerson->setFocus(Qt::OtherFocusReason);
}

void ListEditGroups::DeletePerson()
{
    const qint64 row = currentMember();
    if (row == 0) return;
    if (core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, false)) {
        if (commitRowChange(this, kPersonGroups, row, [](engine::Alias& a) { return a.deleteRow(); }))
            membersChanged();
        // Called without an Id because the row is normally gone, so the grid goes to the first
        // one. It also runs after a failed commit and then shows what is really stored.
        ShowPerson();
    }
    grdPerson->setFocus(Qt::OtherFocusReason);
}

bool ListEditGroups::eventFilter(QObject* watched, QEvent* e)
{
    // A double click that was taken stops here, so the grid does not handle it as well.
    if (takeGridDoubleClick(grdPerson, watched, e, [this] { EditPerson(); })) return true;
    return oform::eventFilter(watched, e);
}

} // namespace ui
