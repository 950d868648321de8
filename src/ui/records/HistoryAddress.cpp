/*
 * Shows one person's address rows in a list window and edits a single row in a second window, with
 * type-ahead boxes, handbook pickers and a copy of the previous person's address. The editor's
 * boxes are bound by name to a work area on the row: typed, picked, looked-up and copied values
 * land in that buffer. The list's copy, in contrast, makes a new row and commits it at once. Both
 * windows then have the person's address text rebuilt from the stored rows. The editor is usable
 * after Init has put its work area on a row.
 */
#include "ui/records/HistoryAddress.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

using engine::Value;

const QString kTable = QStringLiteral("Adress");
const QString kTowns = QStringLiteral("HB_Town");
const QString kStreets = QStringLiteral("HB_Street");
// One fixed name serves every read of the previous address, so previousPersonAddress copies the
// values out and closes the cursor before it returns.
const QString kCopyCursor = QStringLiteral("HistoryAdressCopy");

// The table's name for use in SQL. An alias may be a work area with a name of its own, so the
// table name is taken from the alias and its container maps it to the stored one.
QString stored(const engine::Alias* a)
{
    return a->container()->storageName(a->tableName());
}

// The condition that leaves out marked rows while the deleted-rows setting hides them.
QString shownRows()
{
    // "1" is a condition that holds for every row, so the caller can put the text in front of an
    // AND in either case.
    return core::session().showDeleted() ? QStringLiteral("1") : QStringLiteral("_deleted = 0");
}

QToolButton* pickerButton(QWidget* parent, const QString& name, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(tip);
    // Reached by F2 in its box or a click; Tab goes from box to box.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// A short box at the left of its cell, the rest of the row left empty.
QHBoxLayout* shortBox(QWidget* box, int width)
{
    // The returned layout has no parent yet: the caller must add it to another layout, which then
    // owns it. The stretch is the second item, so a widget inserted at index 1 stands right beside
    // the box.
    box->setFixedWidth(width);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box);
    row->addStretch(1);
    return row;
}

} // namespace

// --- historybox ----------------------------------------------------------------------------------

historybox::historybox(QWidget* parent, const QString& name) : textboxautocomplete(parent, name) {}

// Called by the picker on the box that receives the choice. The text goes through writeBack as
// typed text would, and `picked` records whether the field accepted it, which ListAdressEdit::pick
// reads afterwards. The record number is not used.
bool historybox::takePick(const QVariant& value, qint64)
{
    setBoxText(value.toString().trimmed());
    picked = writeBack();
    return picked;
}

// --- the previous person's address ---------------------------------------------------------------

bool previousPersonAddress(qint64 personId, AddressRow* out)
{
    // With person 5 noted first and 9 after him, a call for 9 reads the address of 5. Without an
    // earlier person the function returns false, and on every false return `out` keeps its old
    // contents.
    const qint64 previous = personEditedBefore(personId);
    if (previous == 0) return false;
    const core::AddressOnDate holding = core::addressOn(previous);
    engine::Session& s = core::session();
    engine::Alias* table = s.alias(kTable);
    if (!holding.found || !table) return false;
    engine::Session::SelectGuard guard(s);
    engine::Alias* c =
        s.query(QStringLiteral("SELECT \"Date\", \"Index\", \"Town\", \"Street\", \"House\", \"Flat\", "
                               "\"Comm\" FROM %1 WHERE \"Id\" = ? AND _deleted = 0 LIMIT 1")
                    .arg(stored(table)),
                kCopyCursor, {Value::integer(holding.id)});
    // Stays false when the query fails or the row is gone, so the caller can tell a missing
    // address from one whose fields are empty.
    bool found = false;
    if (c) {
        c->goTop();
        if (!c->eof()) {
            found = true;
            out->date = c->field(QStringLiteral("Date"));
            out->index = c->field(QStringLiteral("Index")).toString().trimmed();
            out->town = c->field(QStringLiteral("Town")).toString().trimmed();
            out->street = c->field(QStringLiteral("Street")).toString().trimmed();
            out->house = c->field(QStringLiteral("House")).toString().trimmed();
            out->flat = c->field(QStringLiteral("Flat")).toString().trimmed();
            out->comm = c->field(QStringLiteral("Comm")).toString().trimmed();
        }
    }
    // Closed whether or not a row was found; by now the values are held in `out` and no longer
    // depend on the cursor.
    s.close(kCopyCursor);
    return found;
}

namespace {

// Builds the name and value pairs for setFields, shared by the list's copy and the editor's. A
// null date is turned into an empty value of the date type, so the field receives a date value in
// both cases. Id and IdPerson are left out on purpose of the copy: the target row keeps its own
// identity and its own person.
QVector<QPair<QString, Value>> addressFields(const AddressRow& r)
{
    return {{QStringLiteral("Date"), r.date.isNull() ? Value::date(QDate()) : r.date},
            {QStringLiteral("Index"), Value::text(r.index)},
            {QStringLiteral("Town"), Value::text(r.town)},
            {QStringLiteral("Street"), Value::text(r.street)},
            {QStringLiteral("House"), Value::text(r.house)},
            {QStringLiteral("Flat"), Value::text(r.flat)},
            {QStringLiteral("Comm"), Value::text(r.comm)}};
}

} // namespace

// --- ListAdress ----------------------------------------------------------------------------------

ListAdress::ListAdress(QWidget* parent) : HistoryList(kName, kTable, QStringLiteral("ListAdressEdit"), parent)
{
    setWindowTitle(kCaption);
    cmdCopy = new QPushButton(kCopyPreviousCaption, this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdCopy->setAutoDefault(false);
    // Positions count from 0, so three items of the base window's row stay in front of the copy
    // button.
    buttonRow()->insertWidget(3, cmdCopy);
    // The copy follows the list's own buttons in the tab order.
    setTabOrder(cmdDelete, cmdCopy);
    connect(cmdCopy, &QPushButton::clicked, this, [this] { CopyPrevious(); });
}

bool ListAdress::fillCursor(const QString& cursor)
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(kTable);
    if (!a) return false;
    engine::Schema hints;
    // "Comm" is a computed expression in this query, not a plain column, so its type and width are
    // given here: text of 100 characters.
    hints.append(engine::Field::make(QStringLiteral("Comm"), engine::FieldType::Character, 100));
    // Rows marked deleted are left out whatever the deleted-rows setting says. A null date sorts
    // as the empty string, ahead of dates stored as non-empty text, and rows of equal date follow
    // their Id.
    return s.query(QStringLiteral(
                       "SELECT \"Id\", \"Date\", \"Town\", \"Street\", \"House\", \"Flat\", "
                       "trim(coalesce(\"Comm\", '')) AS \"Comm\" FROM %1 "
                       "WHERE _deleted = 0 AND \"IdPerson\" = ? ORDER BY coalesce(\"Date\", ''), \"Id\"")
                       .arg(stored(a)),
                   cursor, {Value::integer(person_.id)}, hints) != nullptr;
}

void ListAdress::defineColumns(const QString& cursor)
{
    // Cleared first, since a repeated call would otherwise append the same six columns again.
    grdList->clearDesignedColumns();
    const QString p = cursor + QLatin1Char('.');
    grdList->addColumn(p + QStringLiteral("Date"), QStringLiteral("дата"), 90);
    grdList->addColumn(p + QStringLiteral("Town"), QStringLiteral("нас.пункт"), 150);
    grdList->addColumn(p + QStringLiteral("Street"), QStringLiteral("улица"), 170);
    grdList->addColumn(p + QStringLiteral("House"), QStringLiteral("дом"), 60);
    grdList->addColumn(p + QStringLiteral("Flat"), QStringLiteral("кв."), 60);
    grdList->addColumn(p + QStringLiteral("Comm"), QStringLiteral("Комментарий"), 180);
}

// Looks for the source address before making the row, so a beep and 0 leave the table untouched
// when there is nothing to copy.
qint64 ListAdress::CopyPrevious()
{
    AddressRow from;
    if (!previousPersonAddress(person_.id, &from)) {
        core::ui().beep();
        return 0;
    }
    const qint64 id = core::NewRecord(kTable, QStringLiteral("Person"), person_.id);
    if (id == 0) return 0;
    // The values go in through the row buffer, so every character is stored as it stands.
    engine::Alias* a = core::session().alias(openWorkArea(kTable, this, id));
    // The values are written when the work area really stands on the new row; the Id check keeps
    // them out of any other row. UpdateRecord has to come before the steps below, because the
    // person's address text is rebuilt from stored rows.
    if (a && !a->eof() && a->field(QStringLiteral("Id")).toInt() == id && a->setFields(addressFields(from)))
        core::UpdateRecord(*a);
    Requery(id);
    afterChange();
    return id;
}

// --- ListAdressEdit ------------------------------------------------------------------------------

ListAdressEdit::ListAdressEdit(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    HelpContextID = HistoryList::kHelpTopic;
    MemorySize = false;
    // The constructor has no row to show yet. Init runs the deferred steps once the work area
    // stands on the row and the boxes have been refreshed.
    deferOpeningSteps();
    // The name is fixed before the area is opened: the boxes and the Save/Cancel container are
    // bound to it here, and Init opens the area under the same name.
    work_ = workAreaName(kTable, this);
    const QString f = work_ + QLatin1Char('.');

    txtDate = new read_textbox(this, QStringLiteral("txtDate"));
    txtDate->setControlSource(f + QStringLiteral("Date"));
    txtIndex = new historybox(this, QStringLiteral("txtIndex"));
    txtIndex->setControlSource(f + QStringLiteral("Index"));
    selIndex = pickerButton(this, QStringLiteral("selIndex"), kTownPickerTip);
    txtTown = new historybox(this, QStringLiteral("txtTown"));
    txtTown->setControlSource(f + QStringLiteral("Town"));
    selTown = pickerButton(this, QStringLiteral("selTown"), kTownPickerTip);
    txtStreet = new historybox(this, QStringLiteral("txtStreet"));
    txtStreet->setControlSource(f + QStringLiteral("Street"));
    selStreet = pickerButton(this, QStringLiteral("selStreet"), kStreetPickerTip);
    txtHouse = new read_textbox(this, QStringLiteral("txtHouse"));
    txtHouse->setControlSource(f + QStringLiteral("House"));
    txtFlat = new read_textbox(this, QStringLiteral("txtFlat"));
    txtFlat->setControlSource(f + QStringLiteral("Flat"));
    edtComm = new read_editbox(this, QStringLiteral("edtComm"));
    edtComm->setControlSource(f + QStringLiteral("Comm"));
    edtComm->setTabChangesFocus(true);
    // Room for four lines of text plus 12 pixels: with a line spacing of 16 that is 16 * 4 + 12 =
    // 76 pixels.
    edtComm->setFixedHeight(edtComm->fontMetrics().lineSpacing() * 4 + 12);
    cmdCopy = new QPushButton(kCopyPreviousCaption, this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdCopy->setAutoDefault(false);
    cmdCopy->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    OkCancel = new okcancel(this, work_);

    // Widths follow the font through the width of a digit. At 7 pixels a digit the date box gets 7
    // * 12 + 16 = 100 pixels and the index box 7 * 9 + 16 = 79.
    const int chars = txtDate->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(caption(this, QStringLiteral("Дата"), txtDate), row, 0);
    grid->addLayout(shortBox(txtDate, chars * 12 + 16), row++, 1);
    grid->addWidget(caption(this, QStringLiteral("Индекс"), txtIndex), row, 0);
    QHBoxLayout* indexRow = shortBox(txtIndex, chars * 9 + 16);
    indexRow->insertWidget(1, selIndex);
    grid->addLayout(indexRow, row++, 1);
    grid->addWidget(caption(this, QStringLiteral("Нас.пункт"), txtTown), row, 0);
    grid->addWidget(txtTown, row, 1);
    grid->addWidget(selTown, row++, 2);
    grid->addWidget(caption(this, QStringLiteral("Улица"), txtStreet), row, 0);
    grid->addWidget(txtStreet, row, 1);
    grid->addWidget(selStreet, row++, 2);
    auto* houseRow = new QHBoxLayout;
    houseRow->setContentsMargins(0, 0, 0, 0);
    txtHouse->setFixedWidth(chars * 10 + 16);
    txtFlat->setFixedWidth(chars * 10 + 16);
    houseRow->addWidget(txtHouse);
    houseRow->addSpacing(12);
    houseRow->addWidget(caption(this, QStringLiteral("кв."), txtFlat));
    houseRow->addWidget(txtFlat);
    houseRow->addStretch(1);
    grid->addWidget(caption(this, QStringLiteral("Дом"), txtHouse), row, 0);
    grid->addLayout(houseRow, row++, 1);
    grid->addWidget(caption(this, QStringLiteral("Комментарий"), edtComm), row, 0, Qt::AlignTop);
    grid->addWidget(edtComm, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, chars * 44);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdCopy);
    bottom->addStretch(1);
    bottom->addWidget(OkCancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(bottom);

    txtTown->SelectHook = [this](const QString& t) { return fillTowns(t); };
    txtStreet->SelectHook = [this](const QString& t) { return fillStreets(t); };
    txtIndex->SelectHook = [this](const QString& t) { return fillIndexes(t); };
    // Enter hands the typed text over, then looks the town up, then moves on.
    txtTown->KeyPressHook = [this](int code, int shift) {
        // Other keys, and Enter with a modifier, return false and are left to the box. True is
        // returned when the field refuses the text, and the look-up is then skipped.
        if (code != keys::Enter || shift != keys::ShiftNone) return false;
        if (!txtTown->writeBack()) return true;
        SearchTown(QStringLiteral("Town"));
        return false;
    };
    txtIndex->KeyPressHook = [this](int code, int shift) {
        if (code != keys::Enter || shift != keys::ShiftNone) return false;
        if (!txtIndex->writeBack()) return true;
        SearchTown(QStringLiteral("Index"));
        return false;
    };
    connect(selTown, &QToolButton::clicked, this, [this] { PickTown(); });
    connect(selIndex, &QToolButton::clicked, this, [this] { PickIndex(); });
    connect(selStreet, &QToolButton::clicked, this, [this] { PickStreet(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { CopyPrevious(); });
    // The lambda reads person_ at the click, so it uses the row that Init resolved after this
    // constructor had finished.
    OkCancel->Click = [this] { rebuildPersonCopies(person_); };
}

bool ListAdressEdit::Init(qint64 adressId, const QVariant& person)
{
    // An area opened under another name would leave the boxes bound to nothing, so the returned
    // name must equal work_.
    if (adressId == 0 || openWorkArea(kTable, this, adressId) != work_) return false;
    engine::Alias* a = core::session().alias(work_);
    if (!a || a->eof() || a->field(QStringLiteral("Id")).toInt() != adressId) return false;
    Id = adressId;
    // The person comes from the address row's own IdPerson, not from the caller; `person` just
    // says where his copies go.
    person_ = resolvePersonRow(person, a->field(QStringLiteral("IdPerson")).toInt(), this);
    refreshBound(this);
    adjustSize();
    runOpeningSteps();
    txtDate->setFocus(Qt::OtherFocusReason);
    return true;
}

// Reads the field, not the box: a town still being typed is not seen until it is written back.
// Empty means no row or no town, and callers then offer the streets of all towns.
QString ListAdressEdit::rowTown()
{
    engine::Alias* a = core::session().alias(work_);
    return a && !a->eof() ? a->field(QStringLiteral("Town")).toString().trimmed() : QString();
}

bool ListAdressEdit::fillTowns(const QString& typed)
{
    return fillAutoComplete(kTowns, QStringLiteral("Name"), typed);
}

bool ListAdressEdit::fillStreets(const QString& typed)
{
    const QString town = rowTown();
    if (town.isEmpty()) return fillAutoComplete(kStreets, QStringLiteral("Name"), typed);
    // rowTown returns trimmed text, so the column is trimmed too; otherwise padding in the stored
    // town would prevent a match.
    return fillAutoComplete(kStreets, QStringLiteral("Name"), typed, QStringLiteral("trim(\"Town\") = ?"),
                            {Value::text(town)});
}

bool ListAdressEdit::fillIndexes(const QString& typed)
{
    return fillAutoComplete(kTowns, QStringLiteral("Index"), typed, QString(), {}, false);
}

// Uses the text in the box of one field to fill the other field of the row. The result stays in
// the work area's buffer; nothing is committed here.
void ListAdressEdit::SearchTown(const QString& by)
{
    engine::Session& s = core::session();
    engine::Alias* towns = s.alias(kTowns);
    engine::Alias* a = s.alias(work_);
    if (!towns || !a || a->eof()) return;
    const bool byTown = by.trimmed().compare(QStringLiteral("Town"), Qt::CaseInsensitive) == 0;
    const QString typed = (byTown ? txtTown : txtIndex)->text().trimmed();
    const QString sql =
        byTown ? QStringLiteral("SELECT \"Index\" FROM %1 WHERE %2 AND upper(trim(\"Name\")) = upper(?) "
                                "LIMIT 2")
               : QStringLiteral("SELECT \"Name\" FROM %1 WHERE %2 AND trim(\"Index\") = ? LIMIT 2");
    // LIMIT 2 is enough to tell one match from several. One town of the typed name gives one row
    // and its index is taken; two towns of that name give two rows and the index stays as it was.
    const auto found = lookup::rows(sql.arg(stored(towns), shownRows()), {Value::text(typed)});
    if (found.size() != 1 || found.first().isEmpty()) return;
    const QString value = found.first().first().toString().trimmed();
    a->setField(byTown ? QStringLiteral("Index") : QStringLiteral("Town"), Value::text(value));
    (byTown ? txtIndex : txtTown)->Refresh();
}

void ListAdressEdit::CopyPrevious()
{
    // Text still in the focused box is handed over first, so that it cannot be written later over
    // the copied values.
    commitFocusedEdit(this);
    AddressRow from;
    engine::Alias* a = core::session().alias(work_);
    if (!a || a->eof() || !previousPersonAddress(person_.id, &from)) return;
    a->setFields(addressFields(from));
    refreshBound(this);
}

// Shared path of the three pickers. `picked` is cleared before the handbook opens and tested right
// after openForm returns, so the choice must have arrived by then. Closing without a choice, or a
// value the field refuses, leaves it false and skips the look-up; an empty `lookUp` skips it as
// well.
void ListAdressEdit::pick(historybox* box, const FormArgs& args, const QString& lookUp)
{
    commitFocusedEdit(this);
    box->picked = false;
    openForm(QStringLiteral("HandBook"), args);
    if (box->picked && !lookUp.isEmpty()) SearchTown(lookUp);
    box->setFocus(Qt::OtherFocusReason);
}

void ListAdressEdit::PickTown()
{
    pick(txtTown, {kTowns, QVariant(), QVariant(), receiverArg(txtTown), QStringLiteral("Name")},
         QStringLiteral("Town"));
}

// The handbook returns the index alone, so the town is found by a new search: when two towns share
// the chosen index, the row's town does not change.
void ListAdressEdit::PickIndex()
{
    pick(txtIndex, {kTowns, QVariant(), QVariant(), receiverArg(txtIndex), QStringLiteral("Index")},
         QStringLiteral("Index"));
}

void ListAdressEdit::PickStreet()
{
    // The picker buttons take no focus, so the town box may still hold unwritten text when this
    // one is clicked. It must reach the field before rowTown reads it, or the streets would be
    // filtered by the old town; the commit inside pick comes too late for that.
    commitFocusedEdit(this);
    const QString town = rowTown();
    // The streets of the row's town, the town compared as it stands; all streets without a town.
    pick(txtStreet,
         {kStreets, town.isEmpty() ? QVariant() : QVariant(town), QVariant(), receiverArg(txtStreet),
          QStringLiteral("Name"), QVariant(), QStringLiteral("Town")},
         QString());
}

} // namespace ui
