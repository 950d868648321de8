/*
 * Builds and fills the editor window of one person, the kind given to the constructor deciding the
 * captions, the materials' source and whether there is a children's grid. The constructor lays out
 * the controls; Init then opens the person's row and fills the window from it, so it must succeed
 * before the window is shown. The Show methods each read one part again by the person's Id and can
 * be repeated after a change. Adding a child goes from the picker through the duplicate check to a
 * new link and a reread grid.
 */
#include "ui/records/AdultEdit.h"
#include "ui/records/PersonEditParts.h"
#include "ui/records/RecordSql.h"

#include "core/Data.h"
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

// Any `kind` other than 2 is taken as 3, so a 7 also opens the other offender's editor. The base
// class receives the settings first, which is why isAdult() can already be used in the body.
ListEditAdult::ListEditAdult(int kind, QWidget* parent)
    : PersonEditBase({.name = kind == 2 ? kAdultName : kOtherName,
                      .kind = kind == 2 ? 2 : 3,
                      .helpContext = kHelpContext,
                      .materials = kind == 2 ? kAdultMaterials : kOtherMaterials,
                      .link = {kChildren, QStringLiteral("IdAdult"), QStringLiteral("IdChildren"),
                               kAlreadyLinked, kMinorEditor, kMinorWindow},
                      .tabSkipsButtons = true,
                      .deleteDefaultsToNo = true,
                      .printMenuSeparator = false},
                     parent)
{
    setWindowTitle(isAdult() ? kAdultCaption : kOtherCaption);

    // The person's own details; all the buttons of the window are skipped by Tab.
    createPersonControls();
    auto* cmdAdress = historyButton(QStringLiteral("cmdAdress"), QStringLiteral("Место жительства"));
    connect(cmdAdress, &QPushButton::clicked, this, [this] { OpenAdress(); });
    QPushButton* const empButtons[3] = {
        historyButton(QStringLiteral("cmdSchool"), QStringLiteral("Занятость")),
        historyButton(QStringLiteral("cmdWork"), QStringLiteral("Занятость")),
        historyButton(QStringLiteral("cmdDolvn"), QStringLiteral("Занятость"))};
    // One handler serves all three buttons, since school, work and position are read from the same
    // employment history (see ShowEmp).
    for (QPushButton* b : empButtons)
        connect(b, &QPushButton::clicked, this, [this] { OpenEmp(); });
    QGridLayout* details = personDetails(isAdult() ? QStringLiteral("Телефон") : QStringLiteral("телефон"),
                                         cmdAdress, empButtons);

    // The buttons beside the details.
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    connect(sideButton(side, QStringLiteral("cmdFotoFace"), QStringLiteral("Фото. (фас)"), QString()),
            &QPushButton::clicked, this, [this] { OpenFoto(true); });
    connect(sideButton(side, QStringLiteral("cmdFotoProfile"), QStringLiteral("Фото. (профиль)"), QString()),
            &QPushButton::clicked, this, [this] { OpenFoto(false); });
    // Both kinds share the object name cmdDop and the handler; just the caption and hint differ.
    connect(isAdult() ? sideButton(side, QStringLiteral("cmdDop"), QStringLiteral("УПК"),
                                   QStringLiteral("Учетно-профилактическая карточка"))
                      : sideButton(side, QStringLiteral("cmdDop"), QStringLiteral("Доп."),
                                   QStringLiteral("Дополнительная информация")),
            &QPushButton::clicked, this, [this] { OpenCard(); });
    addHelpButton(side);
    side->addStretch(1);
    QHBoxLayout* top = topRow(details, side);

    // The grids of the materials and (for an adult) of the children, each with its buttons.
    grdProtokol = personGrid(QStringLiteral("grdProtokol"));
    grdProtokol->setMinimumHeight(150);
    QHBoxLayout* materials = gridBeside(grdProtokol, materialButtons());

    OkCancel = new okcancel(this, workArea_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(caption(QStringLiteral("lblProtokol"), QStringLiteral("Правонарушения:")));
    // The stretch of 3 against the children's 2 shares the height at about 60 to 40; without a
    // children's grid the materials take all that stretches.
    column->addLayout(materials, 3);

    // For the other offender grdChildren stays nullptr, so code that uses it must test it first.
    // The tab chain below then names grdProtokol a second time instead of passing a null widget.
    if (isAdult()) {
        grdChildren = personGrid(QStringLiteral("grdChildren"));
        grdChildren->setMinimumHeight(110);
        linkGrid_ = grdChildren;
        QVBoxLayout* childButtons = gridButtons(
            this,
            {{QStringLiteral("cmdAddChildren"), QStringLiteral("Добавить ссылку на ребенка"),
              QStyle::SP_FileDialogNewFolder, [this] { AddChildren(); }},
             {QStringLiteral("cmdSelectChildren"), QStringLiteral("Выбор из списка несовершеннолетних"),
              QStyle::SP_FileDialogContentsView, [this] { SelectChildren(); }},
             {QStringLiteral("cmdEditChildren"), QStringLiteral("Редактировать"),
              QStyle::SP_FileDialogDetailedView, [this] { EditChildrenClick(); }},
             {QStringLiteral("cmdDeleteChildren"), QStringLiteral("Удалить ссылку на ребенка"),
              QStyle::SP_TrashIcon, [this] { DeleteChildren(); }}},
            false);
        childButtons->addStretch(1);
        column->addWidget(caption(QStringLiteral("lblChildren"), QStringLiteral("Дети:")));
        column->addLayout(gridBeside(grdChildren, childButtons), 2);
    }
    column->addWidget(OkCancel);

    // The natural order: the details row by row, then the grids, then Save and Cancel.
    chainTabOrder({txtFIO, cboSex, txtBirthDay, txtPhone, txtBirthPlace, chkOnAccount, txtDateAccount1,
                   txtDateAccount2, edtComm, grdProtokol,
                   grdChildren ? static_cast<QWidget*>(grdChildren) : grdProtokol, OkCancel->cmdOk(),
                   OkCancel->cmdCancel()});
    resize(1040, isAdult() ? 760 : 640);
}

bool ListEditAdult::Init(qint64 id, oform* listWindow)
{
    // A failed opening returns before a control or grid is filled; the caller is expected to
    // discard the window, as openEditor does. The steps below need the opened person's Id.
    if (!openPerson(id, listWindow)) return false;
    refreshBound(this);
    ShowProtokol();
    if (isAdult()) ShowChildren();
    txtFIO->setFocus(Qt::OtherFocusReason);
    return true;
}

// --- The grids ---

void ListEditAdult::ShowProtokol(qint64 id)
{
    engine::Session::SelectGuard guard(core::session());
    const QString protokol = shownTable(kProtokol);
    // Without a table name there is nothing to query, and the grid keeps what it showed.
    if (protokol.isEmpty()) return;
    // The other offender's materials are his own; an adult's include those of his minor's record.
    const QString who = isAdult() ? QStringLiteral("p.\"IdPerson\" = ?1 OR (?2 <> 0 AND p.\"IdPerson\" = ?2)")
                                  : QStringLiteral("p.\"IdPerson\" = ?1");
    // The texts go in through one arg() call, so a percent sign inside an inserted piece is not
    // taken for a placeholder. The test ?2 <> 0 keeps an adult without a linked record from
    // collecting materials whose IdPerson is 0: with Id 12 and link 0 only person 12 matches, with
    // link 40 both 12 and 40 do. Materials without a KomissDate sort first, and Id settles equal
    // dates.
    const QString sql =
        QStringLiteral("SELECT p.*, %3 AS WidMaterial, %4 AS Statya, %5 AS KomissResh, "
                       "substr(trim(coalesce(p.\"QuorvelText\", '')), 1, 240) AS ShortText "
                       "FROM %1 p WHERE %2 ORDER BY coalesce(p.\"KomissDate\", ''), p.\"Id\"")
            .arg(protokol, who,
                 handbookName(QStringLiteral("HB_ProtokolName"), QStringLiteral("p.\"IdHB_ProtokolName\"")),
                 handbookName(QStringLiteral("HB_Statya"), QStringLiteral("p.\"IdHB_Statya\"")),
                 handbookName(QStringLiteral("HB_Reshenie"), QStringLiteral("p.\"IdHB_Reshenie\"")));
    // SQLite reports no declared type for computed columns, so their types and widths are stated
    // here under the same names as the aliases in the query.
    engine::Schema hints;
    hints.append(Field::make(QStringLiteral("WidMaterial"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("Statya"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("KomissResh"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("ShortText"), FieldType::Memo));
    // The values must follow the numbering in the query: ?2 occurs in the adult's condition alone,
    // and its two uses there take one value.
    QVector<Value> params{Value::integer(Id)};
    if (isAdult()) params.append(Value::integer(IdLinkPerson));
    showMaterialRows(sql, params, hints, id, QStringLiteral("WidMaterial"), QStringLiteral("KomissResh"),
                     QStringLiteral("ShortText"));
}

// `id` is the Id of a link, not of a minor: AddChildren passes on what newLink returned.
void ListEditAdult::ShowChildren(qint64 id)
{
    showLinkRows(id, QStringLiteral("Birthday"), QStringLiteral("School"), QStringLiteral("ac.rowid"));
}

// --- Children ---

qint64 ListEditAdult::pickLinked(qint64 current)
{
    // The minors' list as a picker, standing on the link's minor: its choice lands in the
    // receiver's value, its cancel leaves the value as it was.
    QWidget receiver;
    receiver.setObjectName(QStringLiteral("pickMinor"));
    receiver.setProperty("Value", current);
    QPointer<ListEditAdult> self(this);
    // The receiver lives on the stack and is read right after this call, so the picker has to
    // finish before openForm returns. A modeless picker would leave `current` as the answer and a
    // dangling receiver behind.
    openForm(kMinorPicker, {QVariant::fromValue<QObject*>(&receiver), kId});
    if (!self) return 0;
    return receiver.property("Value").toLongLong();
}

void ListEditAdult::AddChildren()
{
    // The other offender's editor has no children's grid, so the call does nothing there.
    if (!grdChildren) return;
    // The minor is chosen first: a cancelled pick leaves no link without a minor.
    const qint64 minor = pickLinked(0);
    if (minor != 0) {
        if (personLinked(minor, 0)) {
            refuseLinked();
        } else {
            // A zero means that no link was made, and the grid is not read again; otherwise the
            // new link's Id puts the grid on the new row.
            const qint64 link = newLink(minor);
            if (link != 0) ShowChildren(link);
        }
    }
    // Reached after an added, a refused and a cancelled pick alike.
    grdChildren->setFocus(Qt::OtherFocusReason);
    SeekId();
}

// --- Address, employment and the card ---

void ListEditAdult::ShowAdress()
{
    // The box shows "Адрес не задан" for a person without an address, but the row receives only
    // a real address: the text shown is never stored as one.
    txtAdress->setText(core::GetAdress(double(Id)).trimmed());
    // setText leaves the cursor at the end, which would show the tail of an address longer than
    // the box.
    txtAdress->setCursorPosition(0);
    engine::Alias* a = core::session().alias(workArea_);
    // The box is already filled at this point; the copy is written only while the work area stands
    // on this person, or it would land in another person's row.
    if (!a || a->eof() || a->field(kId).toInt() != Id) return;
    const QString copy = core::personCopies(Id).adress;
    // Comparing first keeps a mere reread from writing to a row whose address has not changed.
    if (a->field(QStringLiteral("Adress")).toString().trimmed() != copy)
        a->setField(QStringLiteral("Adress"), Value::text(copy));
}

// Unlike ShowAdress, this fills the boxes and writes nothing to the person's row.
void ListEditAdult::ShowEmp()
{
    txtSchool->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("School")).trimmed());
    txtWork->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("Work")).trimmed());
    txtDolvn->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("Dolvn")).trimmed());
}

// This method hides the base one of the same name, hence the qualified call. Both kinds open the
// same form.
void ListEditAdult::OpenCard()
{
    PersonEditBase::OpenCard(QStringLiteral("ListEditDop"));
}

} // namespace ui
