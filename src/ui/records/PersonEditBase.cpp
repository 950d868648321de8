/*
 * Builds the controls the person editors share, loads one person into a work area belonging to the
 * window, and runs the commands on his materials and links. The bound controls reach the row
 * through the work area's name, so openPerson has to load it before they have anything to show. A
 * grid command takes the current Id from the grid's cursor, changes or opens that row, reads the
 * grid again on the same Id and mostly ends in SeekId. Derived editors supply the queries and the
 * picker through ShowProtokol, showLinks and pickLinked. Commands that go on working after a child
 * window closes mostly hold a QPointer to this window, since it may be destroyed in the meantime.
 */
#include "ui/records/PersonEditBase.h"
#include "ui/records/PersonEditParts.h"
#include "ui/records/RecordSql.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "core/text/CaseFIO.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/controls/lstautocomplete.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/textboxautocomplete.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"
#include "ui/records/History.h"
#include "ui/shell/Windows.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

using engine::Field;
using engine::FieldType;
using engine::Value;
using namespace personedit;

// The base takes its name from the parameter, because setup_ is not yet constructed at that point.
// The opening steps are put off here and run by openPerson once the row is loaded. The work area's
// name has to be set before createPersonControls, which builds every control source from it.
PersonEditBase::PersonEditBase(const Setup& setup, QWidget* parent) : oform(setup.name, parent), setup_(setup)
{
    AutoCenter = true;
    MemorySize = true;
    HelpContextID = setup_.helpContext;
    setProperty("HelpContextID", setup_.helpContext);
    deferOpeningSteps();
    workArea_ = workAreaName(kPerson, this);
}

// --- Building the window ---

void PersonEditBase::createPersonControls()
{
    // Control sources have the form work area, dot, field; the dot is added once here.
    const QString wa = workArea_ + QLatin1Char('.');
    txtFIO = new read_textbox(this, QStringLiteral("txtFIO"));
    txtFIO->setControlSource(wa + QStringLiteral("FIO"));
    txtFIO->ValidHook = [this](const Value& v) {
        // A name typed into a row without a sex gives the sex the name tells.
        engine::Alias* a = core::session().alias(workArea_);
        // The sex is filled only when it is blank, so a sex already chosen survives a later
        // correction of the name.
        const QString name = v.toString().trimmed();
        if (a && !a->eof() && !name.isEmpty() &&
            a->field(QStringLiteral("Sex")).toString().trimmed().isEmpty()) {
            const QString sex = core::getFIOtoSex(name);
            if (!sex.isEmpty()) {
                a->setField(QStringLiteral("Sex"), Value::text(sex));
                // cboSex is declared as a plain QComboBox, so the cast is what reaches Refresh;
                // without it the box would go on showing the old value after the field is set. The
                // box is created after this hook, which works because the member is read when the
                // hook runs.
                if (auto* box = dynamic_cast<BoundControl*>(cboSex)) box->Refresh();
            }
        }
        // True on every path: the hook only fills in the sex and never refuses a name.
        return true;
    };
    cboSex = new SexBox(this, wa + QStringLiteral("Sex"));
    txtBirthDay = new read_textbox(this, QStringLiteral("txtBirthDay"));
    // A custom binding instead of a control source, because the column may hold a date or text
    // while the box works with a date in both cases. The alias is looked up on each call; with no
    // row the box reads an empty date and a write returns false.
    txtBirthDay->setBinding(Binding::custom(
        [this] {
            engine::Alias* a = core::session().alias(workArea_);
            if (!a || a->eof()) return Value::date(QDate());
            return Value::date(core::readBirthDay(a->field(QStringLiteral("BirthDay"))));
        },
        [this](const Value& v) {
            engine::Alias* a = core::session().alias(workArea_);
            if (!a || a->eof()) return false;
            // In the text form 5 March 1994 is stored as "05031994" and an invalid date as an
            // empty string. In the date form the value is passed on as it is.
            const QDate d = v.toDate();
            // Where the table keeps the date as eight characters: the digits without the dots.
            if (birthDayIsText())
                return a->setField(
                    QStringLiteral("BirthDay"),
                    Value::text(d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString()));
            return a->setField(QStringLiteral("BirthDay"), Value::date(d));
        },
        FieldType::Date));
    // The sample has eleven characters, one more than a full date such as 05.03.1994, and 16
    // pixels are added for the frame and margins. The two account dates copy this width, so it
    // must be set before them.
    txtBirthDay->setFixedWidth(txtBirthDay->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) +
                               16);
    txtBirthPlace = new textboxautocomplete(this, QStringLiteral("txtBirthPlace"));
    txtBirthPlace->setControlSource(wa + QStringLiteral("BirthPlace"));
    txtBirthPlace->SelectHook = [](const QString& text) {
        return fillAutoComplete(QStringLiteral("HB_BirthPlace"), QStringLiteral("Name"), text);
    };
    txtPhone = new read_textbox(this, QStringLiteral("txtPhone"));
    txtPhone->setControlSource(wa + QStringLiteral("Phone"));
    edtComm = new read_editbox(this, QStringLiteral("edtComm"));
    edtComm->setControlSource(wa + QStringLiteral("CommPerson"));
    // Room for three lines of text plus 12 pixels.
    edtComm->setFixedHeight(edtComm->fontMetrics().lineSpacing() * 3 + 12);
    chkOnAccount = new chk(this, QStringLiteral("chkOnAccount"), QStringLiteral("Состоит на учете"));
    chkOnAccount->setControlSource(wa + QStringLiteral("OnAccount"));
    txtDateAccount1 = new read_textbox(this, QStringLiteral("txtDateAccount1"));
    txtDateAccount1->setControlSource(wa + QStringLiteral("DateAccount1"));
    txtDateAccount1->setFixedWidth(txtBirthDay->width());
    txtDateAccount2 = new read_textbox(this, QStringLiteral("txtDateAccount2"));
    txtDateAccount2->setControlSource(wa + QStringLiteral("DateAccount2"));
    txtDateAccount2->setFixedWidth(txtBirthDay->width());

    // These boxes get no binding here and take no focus. The address and employment are changed in
    // the history windows, and ShowAdress and ShowEmp bring the boxes up to date afterwards.
    const auto readOnly = [this](const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    };
    txtAdress = readOnly(QStringLiteral("txtAdress"));
    txtSchool = readOnly(QStringLiteral("txtSchool"));
    txtWork = readOnly(QStringLiteral("txtWork"));
    txtDolvn = readOnly(QStringLiteral("txtDolvn"));
}

// Auto-default is switched off so that Enter in a dialog's field does not press the button. Under
// tabSkipsButtons the button cannot take the focus at all, so a click need not end the edit in the
// current field; that is one reason the Open methods call commitFocusedEdit first.
QPushButton* PersonEditBase::historyButton(const QString& name, const QString& tip)
{
    auto* b = new QPushButton(QStringLiteral("..."), this);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    if (setup_.tabSkipsButtons) b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(32);
    return b;
}

inscription* PersonEditBase::caption(const QString& name, const QString& text)
{
    return new inscription(this, name, text);
}

// Needs the controls from createPersonControls. The grid has seven columns: captions in 0, fields
// from 1, the "..." buttons in 6. The button array is taken by reference, so the compiler accepts
// only an array of exactly three.
QGridLayout* PersonEditBase::personDetails(const QString& phoneCaption, QPushButton* cmdAdress,
                                           QPushButton* const (&empButtons)[3])
{
    auto* details = new QGridLayout;
    details->setHorizontalSpacing(6);
    details->setVerticalSpacing(4);
    int r = 0;
    details->addWidget(caption(QStringLiteral("lblFIO"), QStringLiteral("Фамилия, имя, отчество")), r, 0);
    details->addWidget(txtFIO, r, 1, 1, 6);
    ++r;
    details->addWidget(caption(QStringLiteral("lblSex"), QStringLiteral("Пол")), r, 0);
    details->addWidget(cboSex, r, 1);
    details->addWidget(caption(QStringLiteral("lblBirthDay"), QStringLiteral("Дата рождения")), r, 2,
                       Qt::AlignRight);
    details->addWidget(txtBirthDay, r, 3);
    details->addWidget(caption(QStringLiteral("lblPhone"), phoneCaption), r, 4, Qt::AlignRight);
    details->addWidget(txtPhone, r, 5, 1, 2);
    ++r;
    details->addWidget(caption(QStringLiteral("lblBirthPlace"), QStringLiteral("Место рождения")), r, 0);
    details->addWidget(txtBirthPlace, r, 1, 1, 6);
    ++r;
    details->addWidget(caption(QStringLiteral("lblAdress"), QStringLiteral("Адрес")), r, 0);
    details->addWidget(txtAdress, r, 1, 1, 5);
    details->addWidget(cmdAdress, r, 6);
    ++r;
    const QString empCaptions[3] = {QStringLiteral("Место учебы"), QStringLiteral("Место работы"),
                                    QStringLiteral("Должность")};
    const QString empNames[3] = {QStringLiteral("lblSchool"), QStringLiteral("lblWork"),
                                 QStringLiteral("lblDolvn")};
    QLineEdit* empBoxes[3] = {txtSchool, txtWork, txtDolvn};
    // The loop advances r together with i. The address is on row 3, so school, work and post take
    // rows 4 to 6 and r leaves the loop at 7, the row of the account line; the comment box follows
    // on row 8.
    for (int i = 0; i < 3; ++i, ++r) {
        details->addWidget(caption(empNames[i], empCaptions[i]), r, 0);
        details->addWidget(empBoxes[i], r, 1, 1, 5);
        if (empButtons[i]) details->addWidget(empButtons[i], r, 6);
    }
    auto* account = new QHBoxLayout;
    account->setSpacing(6);
    account->addWidget(chkOnAccount);
    account->addSpacing(12);
    account->addWidget(caption(QStringLiteral("lblDateAccount1"), QStringLiteral("Дата постановки на учет")));
    account->addWidget(txtDateAccount1);
    account->addSpacing(12);
    account->addWidget(caption(QStringLiteral("lblDateAccount2"), QStringLiteral("Дата снятия с учета")));
    account->addWidget(txtDateAccount2);
    account->addStretch(1);
    details->addLayout(account, r, 0, 1, 7);
    ++r;
    details->addWidget(caption(QStringLiteral("lblComm"), QStringLiteral("Комментарий")), r, 0, Qt::AlignTop);
    details->addWidget(edtComm, r, 1, 1, 6);
    // Columns 1 and 5 share the spare width, so the fields grow with the window while captions and
    // buttons keep their size.
    details->setColumnStretch(1, 1);
    details->setColumnStretch(5, 1);
    return details;
}

// Connects nothing: the caller gets the button back and attaches the command itself.
QPushButton* PersonEditBase::sideButton(QVBoxLayout* side, const QString& name, const QString& text,
                                        const QString& tip)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (setup_.tabSkipsButtons) b->setFocusPolicy(Qt::NoFocus);
    if (!tip.isEmpty()) b->setToolTip(tip);
    side->addWidget(b);
    return b;
}

void PersonEditBase::addHelpButton(QVBoxLayout* side)
{
    auto* help = new cmdhelp(this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setToolTip(kTipHelp);
    if (setup_.tabSkipsButtons) help->setFocusPolicy(Qt::NoFocus);
    side->addWidget(help);
}

QHBoxLayout* PersonEditBase::topRow(QGridLayout* details, QVBoxLayout* side)
{
    auto* top = new QHBoxLayout;
    top->addLayout(details, 1);
    top->addSpacing(8);
    top->addLayout(side);
    return top;
}

ogrid* PersonEditBase::personGrid(const QString& name)
{
    auto* g = new ogrid(this, name);
    g->SaveColumn = false;
    // Editing is closed in the view and again in the model on the next line, so the rows change
    // only through the buttons and the editors.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->aliasModel()->setEditable(false);
    // The grids only show rows: Tab goes on to the next control instead of from cell to cell.
    if (setup_.tabSkipsButtons) g->setTabKeyNavigation(false);
    QFont f = g->font();
    f.setBold(true);
    f.setPointSize(kGridFontSize);
    g->setFont(f);
    // An item view receives its mouse events on the viewport, so the filter goes there and not on
    // the grid itself. eventFilter turns the double click into the edit command.
    g->viewport()->installEventFilter(this);
    return g;
}

QVBoxLayout* PersonEditBase::materialButtons()
{
    QVBoxLayout* column = gridButtons(this,
                                      {{QStringLiteral("cmdAddProtokol"), QStringLiteral("Добавить материал"),
                                        QStyle::SP_FileDialogNewFolder, [this] { AddProtokol(); }},
                                       {QStringLiteral("cmdEditProtokol"), QStringLiteral("Редактировать"),
                                        QStyle::SP_FileDialogDetailedView, [this] { EditProtokolClick(); }},
                                       {QStringLiteral("cmdDeleteProtokol"), QStringLiteral("Удалить строку"),
                                        QStyle::SP_TrashIcon, [this] { DeleteProtokol(); }},
                                       {QStringLiteral("cmdPrintProtokol"), QStringLiteral("Печать"),
                                        QStyle::SP_FileIcon, [this] { PrintProtokol(); }}},
                                      !setup_.tabSkipsButtons);
    column->addStretch(1);
    return column;
}

void PersonEditBase::showMaterialRows(const QString& sql, const QVector<Value>& params,
                                      const engine::Schema& hints, qint64 id, const QString& kindName,
                                      const QString& decisionName, const QString& textName)
{
    // When the query fails, the grid keeps its present columns. The three names passed in must
    // match column names in the query's result, since the grid finds its columns by them.
    if (!queryGridRows(sql, setup_.materials, params, hints, id)) return;
    showGridRows(grdProtokol, setup_.materials,
                 {{QStringLiteral("KomissDate"), QStringLiteral("Комис.д"), dateWidth(grdProtokol), 2},
                  {kindName, QStringLiteral("вид материала"), 200},
                  {QStringLiteral("Statya"), QStringLiteral("статья"), 100},
                  {decisionName, QStringLiteral("Решение комиссии"), 200},
                  {textName, QStringLiteral("Существо правонарушения"), 450}});
}

// --- The person's row ---

bool PersonEditBase::openPerson(qint64 id, oform* listWindow)
{
    RefFormParent = listWindow;
    Id = id;
    // On failure the method returns before the opening steps run, with RefFormParent and Id
    // already set; the caller must heed the false.
    if (openWorkArea(kPerson, this, id).isEmpty()) return false;
    engine::Alias* a = core::session().alias(workArea_);
    // An open work area is not enough: the row must exist and carry the requested Id, or the
    // window would edit nobody or someone else.
    if (!a || a->eof() || a->field(kId).toInt() != id) return false;
    SeekId();
    notePersonEdited(id);
    // The steps put off by the constructor run only now that the work area stands on the person's
    // row; the address and employment boxes are filled after them.
    runOpeningSteps();
    ShowAdress();
    ShowEmp();
    return true;
}

void PersonEditBase::SeekId()
{
    oform::SeekId();
    // The other offender has no record on the other side.
    if (setup_.kind == 3) return;
    // The link as stored now: the copy into the adults' list writes it while the row is being edited.
    const QString stored = storedTable(kPerson);
    // The value is replaced on each call, so a link removed in the table comes back as 0. An empty
    // column also counts as 0, as does a table name that cannot be resolved.
    IdLinkPerson =
        stored.isEmpty()
            ? 0
            : core::session()
                  .scalar(
                      QStringLiteral("SELECT coalesce(\"IdLinkPerson\", 0) FROM %1 WHERE \"Id\" = ? LIMIT 1")
                          .arg(stored),
                      {Value::integer(Id)})
                  .toInt();
}

qint64 PersonEditBase::currentMaterial() const
{
    return cursorValue(setup_.materials, kId);
}

qint64 PersonEditBase::currentLink() const
{
    // An editor without a link grid has no link cursor to read, so it reports 0, the same as an
    // empty grid.
    return linkGrid_ ? cursorValue(setup_.link.cursor, kId) : 0;
}

qint64 PersonEditBase::linkedPerson() const
{
    return linkGrid_ ? cursorValue(setup_.link.cursor, setup_.link.otherField) : 0;
}

// The row stays in its table with a deletion mark, which is why personLinked tests _deleted = 0 on
// the stored table.
bool PersonEditBase::markDeleted(const QString& table, qint64 id)
{
    return commitRowChange(this, table, id, [](engine::Alias& a) { return a.deleteRow(); });
}

// --- Materials ---

void PersonEditBase::EditProtokol(bool added)
{
    // Only one material editor may be open at a time; a second request beeps and opens nothing.
    if (windowExists(kMaterialWindow)) {
        core::ui().beep();
        return;
    }
    const qint64 material = currentMaterial();
    if (material == 0) return;
    // The window can be destroyed while the editor is open. The QPointer then turns null, and the
    // check after openForm keeps the rest from touching its members.
    QPointer<PersonEditBase> self(this);
    // Emptied before opening so that a kEdited found afterwards can only have come from this
    // editor, and again at the end so that it does not carry over to the next one.
    ChildrenFormEdit.clear();
    // A new material's editor is told about this window, so that its Save says it stored it.
    if (added)
        openForm(kMaterialEditor, {material, QVariant::fromValue<QObject*>(this)});
    else
        openForm(kMaterialEditor, {material});
    if (!self) return;
    // A material added here and left without saving goes again: no empty material stays behind.
    if (added && ChildrenFormEdit != kEdited) markDeleted(kProtokol, material);
    ChildrenFormEdit.clear();
}

void PersonEditBase::AddProtokol()
{
    // The material is created in the table before its editor opens, so the editor always works on
    // an existing row, and EditProtokol removes that row if nothing was saved.
    qint64 material = 0;
    {
        // The braces end the guard as soon as the record is made, before the grid is read again
        // and the editor opens.
        engine::Session::SelectGuard guard(core::session());
        material =
            core::NewRecord(kProtokol, kPerson, Id, QStringLiteral("Children"), QString::number(setup_.kind));
    }
    if (material == 0) return;
    // Must come before EditProtokol, which takes the material from the grid's current row and not
    // from an argument. The second call afterwards shows what was saved, or drops the row that was
    // removed.
    ShowProtokol(material);
    EditProtokol(true);
    ShowProtokol(material);
    grdProtokol->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void PersonEditBase::EditProtokolClick()
{
    // Noted before the editor opens, so that the grid can return to the same material after it is
    // read again.
    const qint64 material = currentMaterial();
    if (material == 0) return;
    EditProtokol(false);
    ShowProtokol(material);
    grdProtokol->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void PersonEditBase::DeleteProtokol()
{
    const qint64 material = currentMaterial();
    if (material == 0) return;
    if (core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question,
                            setup_.deleteDefaultsToNo)) {
        markDeleted(kProtokol, material);
        // No Id is passed because the deleted row can no longer be found; the grid goes to its
        // first row.
        ShowProtokol();
    }
    grdProtokol->setFocus(Qt::OtherFocusReason);
}

void PersonEditBase::PrintProtokol()
{
    // The menu opens even when the grid is empty; a material is required only when a chosen
    // template is about to be printed.
    const qint64 material = currentMaterial();
    QString root = core::globals().pcPath;
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\'))) root += QLatin1Char('/');
    const QString folder = core::resolveCase(root + QStringLiteral("Шаблоны/") + kMaterialTemplates);
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.dot"), QStringLiteral("*.dotx"), QStringLiteral("*.ott"), QStringLiteral("*.doc"),
         QStringLiteral("*.docx"), QStringLiteral("*.odt")},
        QDir::Files, QDir::Name | QDir::IgnoreCase);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuPrintProtokol"));
    if (setup_.printMenuSeparator) menu.addSeparator();
    // The menu shows names without their extension, so each action is mapped to its full file
    // name: "Akt.v2.dotx" appears as "Akt.v2". A file with nothing before its extension is left
    // out.
    QHash<QAction*, QString> templates;
    for (const QFileInfo& f : files)
        if (!f.completeBaseName().isEmpty())
            templates.insert(menu.addAction(f.completeBaseName()), f.fileName());
    QPointer<PersonEditBase> self(this);
    // The test is on the templates and not on the menu, which may already hold a separator;
    // without templates no menu pops up.
    QAction* chosen = templates.isEmpty() ? nullptr : menu.exec(QCursor::pos());
    if (!self) return;
    // The template goes out as folder and file name joined by a backslash, not as a full path.
    if (chosen && material != 0)
        runCommand(QStringLiteral("prnPostanovil"),
                   {material, kMaterialTemplates + QLatin1Char('\\') + templates.value(chosen)});
    grdProtokol->setFocus(Qt::OtherFocusReason);
}

// --- Links to the other side ---

void PersonEditBase::showLinkRows(qint64 id, const QString& birthDay, const QString& employment,
                                  const QString& order)
{
    if (!linkGrid_) return;
    engine::Session::SelectGuard guard(core::session());
    const QString links = shownTable(kAdultChildren);
    const QString persons = shownTable(kPerson);
    if (links.isEmpty() || persons.isEmpty()) return;
    const LinkSide& side = setup_.link;
    // The left join keeps a link whose other side is 0 or not found; it shows with an empty name
    // and birth date. The nine-argument arg() fills all places in one pass, so a percent sign
    // inside an inserted piece is not taken for a place. Names and the order go in as SQL text,
    // and only the person's Id is bound as a parameter.
    const QString sql =
        QStringLiteral("SELECT ac.\"Id\" AS Id, ac.\"%3\" AS %3, ac.\"%4\" AS %4, "
                       "coalesce(pe.\"FIO\", '') AS FIO, %5 AS %6, %7 AS %8 "
                       "FROM %1 ac LEFT JOIN %2 pe ON ac.\"%4\" <> 0 AND pe.\"Id\" = ac.\"%4\" "
                       "WHERE ac.\"%3\" = ? ORDER BY %9")
            .arg(links, persons, side.ownField, side.otherField,
                 QStringLiteral("coalesce(%1, '')").arg(dottedBirthDay(QStringLiteral("pe.\"BirthDay\""))),
                 birthDay,
                 handbookName(QStringLiteral("HB_") + employment,
                              QStringLiteral("pe.\"IdHB_%1\"").arg(employment)),
                 employment, order);
    // Types and widths for the three columns the query computes; each name must equal the alias
    // given to it in the query.
    engine::Schema hints;
    hints.append(Field::make(QStringLiteral("FIO"), FieldType::Character, 100));
    hints.append(Field::make(birthDay, FieldType::Character, 10));
    hints.append(Field::make(employment, FieldType::Character, 200));
    if (!queryGridRows(sql, side.cursor, {Value::integer(Id)}, hints, id)) return;
    showGridRows(linkGrid_, side.cursor,
                 {{QStringLiteral("FIO"), QStringLiteral("ФИО"), 200},
                  {birthDay, QStringLiteral("д.рожд"), dateWidth(linkGrid_), 2},
                  {employment, QStringLiteral("занятость"), 130}});
}

// Counts undeleted links in the stored table. exceptLink keeps the link being changed from
// counting against itself: if person 7 is linked to 12 on link 40, asking about 12 gives false
// with exceptLink 40 and true with 0. A person of 0 is never a duplicate, so several links may
// stand without one.
bool PersonEditBase::personLinked(qint64 other, qint64 exceptLink) const
{
    const QString links = storedTable(kAdultChildren);
    if (links.isEmpty() || other == 0) return false;
    return core::session()
               .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND \"%2\" = ? AND "
                                      "\"%3\" = ? AND \"Id\" <> ?")
                           .arg(links, setup_.link.ownField, setup_.link.otherField),
                       {Value::integer(Id), Value::integer(other), Value::integer(exceptLink)})
               .toInt() > 0;
}

// Fields and values are two comma-separated lists in the same order: person 7 and other person 12
// give the values "7,12". Duplicates are not checked here; personLinked is the test to make first.
qint64 PersonEditBase::newLink(qint64 other)
{
    engine::Session::SelectGuard guard(core::session());
    return core::NewRecord(kAdultChildren, QString(), 0,
                           setup_.link.ownField + QLatin1Char(',') + setup_.link.otherField,
                           QStringLiteral("%1,%2").arg(Id).arg(other));
}

void PersonEditBase::refuseLinked()
{
    core::ui().message(setup_.link.alreadyLinked, kAttention, core::Icon::Exclamation);
}

void PersonEditBase::selectLinked()
{
    const qint64 link = currentLink();
    if (link == 0) return;
    // Both Ids are taken before the picker opens. Cancelling (0) or picking the same person
    // changes nothing, and a person already on another link is refused with a message. The grid is
    // read again in each of these cases and stays on this link.
    const qint64 before = linkedPerson();
    const qint64 other = pickLinked(before);
    if (other != 0 && other != before) {
        if (personLinked(other, link))
            refuseLinked();
        else
            commitRowChange(this, kAdultChildren, link, [this, other](engine::Alias& a) {
                return a.setField(setup_.link.otherField, Value::integer(other));
            });
    }
    showLinks(link);
    linkGrid_->setFocus(Qt::OtherFocusReason);
    SeekId();
}

// Opens the editor without reading anything again afterwards; editLinkedClick adds that for the
// button and the double click. As with the materials, a second editor window is refused with a
// beep.
void PersonEditBase::editLinked()
{
    if (windowExists(setup_.link.window)) {
        core::ui().beep();
        return;
    }
    const qint64 other = linkedPerson();
    if (other == 0) return;
    openForm(setup_.link.editor, {other});
}

void PersonEditBase::editLinkedClick()
{
    // The link's Id is kept because the other person's name, birth date or employment may change
    // in his editor, so the grid is read again and has to find the same link.
    const qint64 link = currentLink();
    if (link == 0 || linkedPerson() == 0) return;
    QPointer<PersonEditBase> self(this);
    editLinked();
    if (!self) return;
    showLinks(link);
    linkGrid_->setFocus(Qt::OtherFocusReason);
    SeekId();
}

// Deletes only the link between the two; the other person's own record is not touched. The grid
// then goes to its first row.
void PersonEditBase::deleteLinked()
{
    const qint64 link = currentLink();
    if (link == 0) return;
    if (core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question,
                            setup_.deleteDefaultsToNo)) {
        markDeleted(kAdultChildren, link);
        showLinks(0);
    }
    linkGrid_->setFocus(Qt::OtherFocusReason);
}

// --- Address, employment and the other windows ---

// The histories write the person's copies into this window's work area, as a pending change that
// "Сохранить" stores and "Отмена" drops.
void PersonEditBase::OpenAdress()
{
    // Text still being typed is put into the work area first, because the history window works on
    // the same row. If the edit is refused, the window does not open.
    if (!commitFocusedEdit(this)) return;
    QPointer<PersonEditBase> self(this);
    openForm(QStringLiteral("ListAdress"), {Id, workArea_});
    if (!self) return;
    // Back onto the person's row before the box is filled again, as the history may have written
    // new values into the work area.
    SeekId();
    ShowAdress();
}

void PersonEditBase::OpenEmp()
{
    if (!commitFocusedEdit(this)) return;
    QPointer<PersonEditBase> self(this);
    openForm(QStringLiteral("ListEmp"), {Id, workArea_});
    if (!self) return;
    SeekId();
    ShowEmp();
}

// Nothing is read again afterwards and no member is touched once the form returns, so no QPointer
// is needed here. The flag picks the field and the matching caption together.
void PersonEditBase::OpenFoto(bool face)
{
    if (!commitFocusedEdit(this)) return;
    openForm(QStringLiteral("Foto"),
             {workArea_, face ? QStringLiteral("Foto_Face") : QStringLiteral("Foto_Profile"),
              face ? kFotoFaceCaption : kFotoProfileCaption});
}

void PersonEditBase::OpenCard(const QString& form)
{
    if (!commitFocusedEdit(this)) return;
    QPointer<PersonEditBase> self(this);
    openForm(form, {Id, workArea_});
    if (!self) return;
    SeekId();
    // The card works on the same work area, so the bound controls are refreshed to show what it
    // changed there.
    refreshBound(this);
}

// A double click that was taken returns true and goes no further, so the grid does not act on it
// as well. Everything else goes on to the base class.
bool PersonEditBase::eventFilter(QObject* watched, QEvent* e)
{
    if (takeGridDoubleClick(grdProtokol, watched, e, [this] { EditProtokolClick(); }) ||
        takeGridDoubleClick(linkGrid_, watched, e, [this] { editLinkedClick(); }))
        return true;
    return oform::eventFilter(watched, e);
}

} // namespace ui
