/*
 * Builds the editor window of a minor on top of PersonEditBase, with grids for his offences and
 * his parents. The constructor only creates and places the controls; Init() must follow, since it
 * opens the person's row and then fills the grids and the bound boxes. The offences come from a
 * query written here, while the parents' rows and links go through the base's methods. Buttons
 * lead to the address, employment, photographs and cards, and to the copy into the adults' list.
 * The calls that open other windows can outlast this one, so guarded pointers are checked after
 * them.
 */
#include "ui/records/ChildrenEdit.h"
#include "ui/records/PersonEditParts.h"
#include "ui/records/RecordSql.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "engine/Session.h"
#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/textboxautocomplete.h"
#include "ui/forms/okcancel.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

using engine::Field;
using engine::FieldType;
using engine::Value;
using namespace personedit;

// The base is told by this description how the minor's window differs from others built on it. The
// link entries are positional: the table of parent links, the field for the minor, the field for
// the adult, then the refusal text and the adult's editor and window.
ListEditChildren::ListEditChildren(QWidget* parent)
    : PersonEditBase({.name = kName,
                      .kind = 1,
                      .helpContext = kHelpContext,
                      .materials = kMaterials,
                      .link = {kParents, QStringLiteral("IdChildren"), QStringLiteral("IdAdult"),
                               kAlreadyLinked, kAdultEditor, kAdultWindow},
                      .tabSkipsButtons = false,
                      .deleteDefaultsToNo = false,
                      .printMenuSeparator = true},
                     parent)
{
    setWindowTitle(kCaption);

    // The minor's own details.
    createPersonControls();
    auto* cmdAdress = historyButton(QStringLiteral("cmdAdress"), QStringLiteral("Место жительства"));
    connect(cmdAdress, &QPushButton::clicked, this, [this] { OpenAdress(); });
    auto* cmdEmp = historyButton(QStringLiteral("cmdEmp"), QStringLiteral("Занятость"));
    connect(cmdEmp, &QPushButton::clicked, this, [this] { OpenEmp(); });
    QGridLayout* details = personDetails(QStringLiteral("Телефон"), cmdAdress, {cmdEmp, nullptr, nullptr});

    // The buttons beside the details.
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    // Both photograph buttons use one method, with true for the front view and false for the
    // profile.
    connect(sideButton(side, QStringLiteral("cmdFotoFace"), QStringLiteral("Фото. (фас)"), QString()),
            &QPushButton::clicked, this, [this] { OpenFoto(true); });
    connect(sideButton(side, QStringLiteral("cmdFotoProfile"), QStringLiteral("Фото.(профиль)"), QString()),
            &QPushButton::clicked, this, [this] { OpenFoto(false); });
    connect(sideButton(side, QStringLiteral("cmdDop"), QStringLiteral("УПК"),
                       QStringLiteral("Учетно-профилактическая карточка")),
            &QPushButton::clicked, this, [this] { OpenCard(QStringLiteral("ListEditDop")); });
    connect(sideButton(side, QStringLiteral("cmdDop2"), QStringLiteral("Доп."),
                       QStringLiteral("Дополнительные сведения")),
            &QPushButton::clicked, this, [this] { OpenCard(QStringLiteral("ListEditDop2")); });
    auto* copy = new QPushButton(this);
    copy->setObjectName(QStringLiteral("cmdChildren2Adult"));
    copy->setToolTip(QStringLiteral("Копировать в журнал взрослых"));
    copy->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    // A push button in a dialog is auto-default, so without this Enter could start the copy.
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this] { CopyToAdults(); });
    side->addWidget(copy);
    addHelpButton(side);
    side->addStretch(1);
    QHBoxLayout* top = topRow(details, side);

    // The grids of the materials and of the parents, each with its buttons.
    grdProtokol = personGrid(QStringLiteral("grdProtokol"));
    grdAdult = personGrid(QStringLiteral("grdAdult"));
    // The same grid under a second name, which has to be set before Init() shows the parents.
    linkGrid_ = grdAdult;
    grdAdult->setMinimumHeight(110);
    grdProtokol->setMinimumHeight(150);
    QVBoxLayout* material = materialButtons();
    QVBoxLayout* parentButtons =
        gridButtons(this,
                    {{QStringLiteral("cmdAddAdult"), QStringLiteral("Добавить ссылку на родителя"),
                      QStyle::SP_FileDialogNewFolder, [this] { AddAdult(); }},
                     {QStringLiteral("cmdSelectAdult"), QStringLiteral("Выбор из списка взрослых"),
                      QStyle::SP_FileDialogContentsView, [this] { SelectAdult(); }},
                     {QStringLiteral("cmdEditAdult"), QStringLiteral("Редактировать"),
                      QStyle::SP_FileDialogDetailedView, [this] { EditAdultClick(); }},
                     {QStringLiteral("cmdDeleteAdult"), QStringLiteral("Удалить ссылку на взрослого"),
                      QStyle::SP_TrashIcon, [this] { DeleteAdult(); }}},
                    true);
    parentButtons->addStretch(1);

    OkCancel = new okcancel(this, workArea_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(caption(QStringLiteral("lblProtokol"), QStringLiteral("Правонарушения:")));
    // The stretch factors 3 here and 2 for the parents divide the height: 500 pixels give roughly
    // 300 and 200. The minimum heights of 150 and 110 keep both grids readable in a small window.
    column->addLayout(gridBeside(grdProtokol, material), 3);
    column->addWidget(caption(QStringLiteral("lblAdult"), QStringLiteral("Родители:")));
    column->addLayout(gridBeside(grdAdult, parentButtons), 2);
    column->addWidget(OkCancel);

    // The natural order: the details row by row, then the grids, then Save and Cancel.
    chainTabOrder({txtFIO, cboSex, txtBirthDay, txtPhone, txtBirthPlace, chkOnAccount, txtDateAccount1,
                   txtDateAccount2, edtComm, grdProtokol, grdAdult, OkCancel->cmdOk(),
                   OkCancel->cmdCancel()});
    resize(1040, 760);
}

// False means that the person's row could not be opened, and nothing is filled then. The order
// matters: the query for the offences uses Id and IdLinkPerson, so the row has to be open before
// the grids are shown.
bool ListEditChildren::Init(qint64 id, oform* listWindow)
{
    if (!openPerson(id, listWindow)) return false;
    ShowProtokol();
    ShowAdult();
    refreshBound(this);
    txtFIO->setFocus(Qt::OtherFocusReason);
    return true;
}

// --- The grids ---

void ListEditChildren::ShowProtokol(qint64 id)
{
    engine::Session::SelectGuard guard(core::session());
    const QString protokol = shownTable(kProtokol);
    // With no table to read, the grid is left as it is.
    if (protokol.isEmpty()) return;
    // Shows the minor's offences together with those of the linked person. The test for 0 keeps
    // rows without a person out when there is no link: Id 15 with link 0 gives the rows of 15,
    // with link 42 those of 15 and 42. A missing date counts as empty text and sorts first, and
    // equal dates are ordered by Id.
    const QString sql =
        QStringLiteral("SELECT p.\"Id\" AS Id, p.\"IdPerson\" AS IdPerson, p.\"KomissDate\" AS KomissDate, "
                       "%2 AS ProtokolName, %3 AS Statya, %4 AS Reshenie, "
                       "trim(coalesce(p.\"QuorvelText\", '')) AS QuorvelText "
                       "FROM %1 p WHERE p.\"IdPerson\" = ?1 OR (?2 <> 0 AND p.\"IdPerson\" = ?2) "
                       "ORDER BY coalesce(p.\"KomissDate\", ''), p.\"Id\"")
            .arg(protokol,
                 handbookName(QStringLiteral("HB_ProtokolName"), QStringLiteral("p.\"IdHB_ProtokolName\"")),
                 handbookName(QStringLiteral("HB_Statya"), QStringLiteral("p.\"IdHB_Statya\"")),
                 handbookName(QStringLiteral("HB_Reshenie"), QStringLiteral("p.\"IdHB_Reshenie\"")));
    // The names and the coalesced text are computed columns, which carry no declared type in SQL,
    // so the types and widths are given here. The field names must match the AS names of the
    // query.
    engine::Schema hints;
    hints.append(Field::make(QStringLiteral("KomissDate"), FieldType::Date));
    hints.append(Field::make(QStringLiteral("ProtokolName"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("Statya"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("Reshenie"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("QuorvelText"), FieldType::Memo));
    // The values follow the numbering of the query: Id is ?1 and IdLinkPerson is ?2. The three
    // column names at the end are AS names from it too.
    showMaterialRows(sql, {Value::integer(Id), Value::integer(IdLinkPerson)}, hints, id,
                     QStringLiteral("ProtokolName"), QStringLiteral("Reshenie"),
                     QStringLiteral("QuorvelText"));
}

void ListEditChildren::ShowAdult(qint64 id)
{
    // The sort expression is put into a query built by the base, so `ac` must remain a table alias
    // there.
    showLinkRows(id, QStringLiteral("BirthDay"), QStringLiteral("Work"), QStringLiteral("ac.\"Id\""));
}

// --- Parents ---

qint64 ListEditChildren::pickLinked(qint64 current)
{
    // The picker over the adults, by name, standing on the link's adult.
    const QString birth = dottedBirthDay(QStringLiteral("\"BirthDay\""));
    // The picker's lists go by position: "!FIO" has the width 300 and the caption "ФИО", "!BDay"
    // has 85 and "д.рожд". The condition on Children keeps it to kind 2, the kind that
    // copyMinorToAdults() gives to an adult.
    QPointer<ListEditChildren> self(this);
    const QVariant chosen =
        openForm(QStringLiteral("SelectForm"),
                 {current, kPerson, QStringLiteral("pnIdEdit"), kId,
                  QStringLiteral("\"Id\", \"FIO\", %1 AS BDay").arg(birth), QStringLiteral("!FIO,!BDay"),
                  QStringLiteral("Variable"), QStringLiteral("\"Children\" = 2"), QStringLiteral("\"FIO\""),
                  QStringLiteral("300,85"), QStringLiteral("ФИО,д.рожд")});
    // A cancelled pick and a window destroyed in the meantime both give 0, so the caller needs a
    // single test.
    if (!self || !chosen.isValid()) return 0;
    return chosen.toLongLong();
}

void ListEditChildren::AddAdult()
{
    // The adult is chosen first: a cancelled pick leaves no link without an adult.
    const qint64 adult = pickLinked(0);
    // This also covers a window that is gone, as pickLinked() returns 0 for it; no member may be
    // used before this test.
    if (adult == 0) return;
    // Checked before newLink(), so a parent who is linked already leaves no second row to take
    // back.
    if (personLinked(adult, 0)) {
        refuseLinked();
        grdAdult->setFocus(Qt::OtherFocusReason);
        return;
    }
    const qint64 link = newLink(adult);
    if (link == 0) return;
    // The grid is read again with the Id of the new link, which is known only after newLink() has
    // succeeded.
    ShowAdult(link);
    grdAdult->setFocus(Qt::OtherFocusReason);
    SeekId();
}

// --- Address, employment and the copy ---

void ListEditChildren::ShowAdress()
{
    txtAdress->setText(core::GetAdress(double(Id)));
    // Setting the text leaves the cursor at its end, and a long address would show its tail; this
    // brings the beginning into view.
    txtAdress->setCursorPosition(0);
}

// Fetches school, workplace and post with separate calls that differ only in the field name, so
// all three are asked for on the same terms.
void ListEditChildren::ShowEmp()
{
    txtSchool->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("School")));
    txtWork->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("Work")));
    txtDolvn->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("Dolvn")));
}

void ListEditChildren::CopyToAdults()
{
    // The copy takes typed values from the work area and not from the boxes, so text still being
    // edited must reach the row first. If it is refused, no copy is started.
    if (!commitFocusedEdit(this)) return;
    QPointer<ListEditChildren> self(this);
    bool ok = false;
    // The copy reads the minor's details from this window's work area, what is typed included.
    const QVariant done = runCommand(QStringLiteral("Children2Adult"), {Id, workArea_}, &ok);
    // The command asks questions and may open the adult's editor, so this window may be gone when
    // it returns.
    if (!self) return;
    SeekId();
    // Stops when the command did not run or answered false, which covers a declined question and a
    // copy that exists already. An invalid answer from a command that did run counts as success.
    if (!ok || (done.isValid() && !done.toBool())) return;
    // The grid is read again because the offences of a linked person belong in it; the current
    // row's Id is passed along for the refreshed grid.
    ShowProtokol(currentMaterial());
    core::ui().message(kCopyDone, kCopyTitle, core::Icon::Information);
}

} // namespace ui
