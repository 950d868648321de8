/*
 * Runs the lists of a person's history rows and keeps the copies held in the person's own row in
 * step with them. Init settles through resolvePersonRow which alias holds the person, either an
 * open editor's or one opened for the window, then fills the cursor and the grid. Add and Edit go
 * through openEditor, which passes that alias on, and like Delete they end with a fresh read and
 * afterChange. The file also remembers the last two persons edited and registers the history
 * windows.
 */
#include "ui/records/History.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"
#include "ui/records/HistoryAddress.h"
#include "ui/records/HistoryEmployment.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

using engine::Value;

const QString kPersonTable = QStringLiteral("Person");
const QString kId = QStringLiteral("Id");

// The persons noted, latest first: the one being edited and the one edited before him.
qint64 gCurrentPerson = 0;
qint64 gPreviousPerson = 0;

// The alias when it is open over Person and stands on the person's row.
bool standsOn(const QString& alias, qint64 personId)
{
    if (alias.isEmpty()) return false;
    engine::Alias* a = core::session().alias(alias);
    // The position is tested before the Id is read, so an alias without a current row is refused
    // and not read.
    return a && a->tableName().compare(kPersonTable, Qt::CaseInsensitive) == 0 && !a->eof() && !a->bof() &&
           a->has(kId) && a->field(kId).toInt() == personId;
}

// Opens a history window modally by its class, one at a time.
template <class W> QVariant openModal(const QString& windowName, const FormArgs& args)
{
    if (findWindow(windowName)) {
        core::ui().beep();
        return {};
    }
    QPointer<W> w = new W(mainWindow());
    // Init runs before the window is shown; when it fails, the user hears a beep and the caller
    // gets an empty result.
    if (!w->Init(args.value(0).toLongLong(), args.value(1))) {
        core::ui().beep();
        delete w.data();
        return {};
    }
    const int result = w->ShowModal();
    delete w.data();
    return result;
}

} // namespace

void notePersonEdited(qint64 personId)
{
    // Noting the same person twice must not shift the pair, or the earlier person would be
    // overwritten by the current one.
    if (personId == 0 || personId == gCurrentPerson) return;
    gPreviousPerson = gCurrentPerson;
    gCurrentPerson = personId;
}

// After 5 and then 8 were noted, asking for 8 gives 5, while asking for 3, not noted yet, gives 8.
// The answer is 0 when nobody was edited before.
qint64 personEditedBefore(qint64 personId)
{
    if (personId == 0) return 0;
    return gCurrentPerson == personId ? gPreviousPerson : gCurrentPerson;
}

void clearEditedPersons()
{
    gCurrentPerson = 0;
    gPreviousPerson = 0;
}

// Takes either a window or the name of an alias. For a window the work area named after it is
// tried first, then the alias of its Save and Cancel container. A name is used only if its alias
// really stands on this person; otherwise a work area is opened for the owner and marked as own.
PersonRow resolvePersonRow(const QVariant& person, qint64 personId, QObject* owner)
{
    PersonRow row;
    row.id = personId;
    if (personId == 0) return row;
    QString named;
    if (QObject* window = person.value<QObject*>()) {
        named = workAreaName(kPersonTable, window);
        // An editor whose Save/Cancel container stands on the person under another name.
        if (!standsOn(named, personId))
            if (auto* form = qobject_cast<oform*>(window); form && form->saveCancel())
                named = form->saveCancel()->Alias.trimmed();
    } else if (person.typeId() == QMetaType::QString)
        named = person.toString().trimmed();
    if (standsOn(named, personId)) {
        row.alias = named;
        return row;
    }
    // No person editor holds the row: the window keeps the copies in step itself.
    const QString own = openWorkArea(kPersonTable, owner, personId);
    // If this fails too, the alias stays empty and rebuildPersonCopies returns false for the row.
    if (standsOn(own, personId)) {
        row.alias = own;
        row.own = true;
    }
    return row;
}

bool rebuildPersonCopies(const PersonRow& row)
{
    if (!standsOn(row.alias, row.id)) return false;
    engine::Alias* a = core::session().alias(row.alias);
    // A row of the window's own is read afresh: another window may have stored copies since.
    if (row.own && !a->hasPendingChange()) a->refresh();
    if (!core::writePersonCopies(*a)) return false;
    // Only a row of the window's own is stored here. In an editor's row the copies stay pending,
    // so that its Save or Cancel decides about them together with the rest.
    return !row.own || core::UpdateRecord(*a);
}

// Only an alias held by a person's editor is passed on. The window's own work area goes out as an
// empty value, just as when there is none.
QVariant personArgument(const PersonRow& row)
{
    return row.own || row.alias.isEmpty() ? QVariant() : QVariant(row.alias);
}

// --- HistoryList ----------------------------------------------------------------------------------

HistoryList::HistoryList(const QString& name, const QString& table, const QString& editor, QWidget* parent)
    : oform(name, parent), table_(table), editor_(editor), cursor_(QStringLiteral("History") + table)
{
    AutoCenter = true;
    MemorySize = false;
    HelpContextID = kHelpTopic;

    grdList = new ogrid(this, QStringLiteral("grdList"));
    QFont bold = grdList->font();
    bold.setBold(true);
    bold.setPointSize(kGridFontSize);
    grdList->setFont(bold);
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->setSelectionMode(QAbstractItemView::SingleSelection);
    grdList->aliasModel()->setEditable(false);
    grdList->horizontalHeader()->setStretchLastSection(true);
    connect(grdList, &QAbstractItemView::doubleClicked, this, [this] { Edit(); });

    cmdAdd = new QPushButton(kAddCaption, this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdEdit = new QPushButton(kEditCaption, this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdDelete = new QPushButton(kDeleteCaption, this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    // Otherwise Enter pressed in the list could press one of these buttons.
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete})
        b->setAutoDefault(false);
    cmdHelp = new cmdhelp(this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { Delete(); });

    buttons_ = new QHBoxLayout;
    buttons_->addWidget(cmdAdd);
    buttons_->addWidget(cmdEdit);
    buttons_->addWidget(cmdDelete);
    buttons_->addStretch(1);
    buttons_->addWidget(cmdHelp);
    buttons_->addWidget(cmdExit);
    auto* column = new QVBoxLayout(this);
    column->addWidget(grdList, 1);
    column->addLayout(buttons_);
    deferOpeningSteps();
}

bool HistoryList::Init(qint64 personId, const QVariant& person)
{
    engine::Session& s = core::session();
    if (personId == 0 || !s.alias(table_)) return false;
    notePersonEdited(personId);
    person_ = resolvePersonRow(person, personId, this);
    person_.id = personId;
    // The cursor has to exist before the grid can take it as its source and the columns can be
    // defined on it.
    if (!fillCursor(cursor_)) return false;
    grdList->setRecordSource(cursor_);
    defineColumns(cursor_);
    grdList->HeaderProp();
    Requery(0);
    // No current row right after going to the top means the person has no history yet; showEvent
    // then starts the first row.
    addOnOpen_ = currentId() == 0;
    resize(sizeHint().expandedTo(QSize(800, 380)));
    runOpeningSteps();
    return true;
}

qint64 HistoryList::currentId() const
{
    engine::Alias* c = core::session().alias(cursor_);
    if (!c || c->eof() || c->bof()) return 0;
    return c->field(kId).toInt();
}

void HistoryList::Requery(qint64 id)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    fillCursor(cursor_);
    engine::Alias* c = s.alias(cursor_);
    grdList->setRecordSource(cursor_);
    if (c) {
        // An Id that is no longer in the cursor, such as a new row given up in its editor, falls
        // back to the first row.
        if (id == 0 || !c->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)})) c->goTop();
    }
    grdList->Refresh();
}

qint64 HistoryList::Add()
{
    // The row is made before its editor opens, because the editor is given an Id to work on. A
    // result of 0 means no row was made, and nothing opens.
    const qint64 id = core::NewRecord(table_, kPersonTable, person_.id);
    if (id == 0) return 0;
    Requery(id);
    openEditor(id);
    return id;
}

void HistoryList::Edit()
{
    const qint64 id = currentId();
    if (id == 0) return;
    openEditor(id);
}

void HistoryList::openEditor(qint64 id)
{
    openForm(editor_, {QVariant(id), personArgument(person_)});
    // The registered editors are modal, so this runs after the editor has closed and shows what it
    // left behind.
    Requery(id);
    afterChange();
}

void HistoryList::Delete()
{
    const qint64 id = currentId();
    if (id == 0) return;
    if (!core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, true)) return;
    // The deletion goes through a work area over the table itself, since the grid's cursor is only
    // a query result.
    const QString area = openWorkArea(table_, this, id);
    engine::Alias* a = core::session().alias(area);
    // The Id is compared once more so that no other row is deleted, and the change is stored only
    // if the row accepted the deletion.
    if (a && !a->eof() && a->field(kId).toInt() == id && a->deleteRow()) core::UpdateRecord(*a);
    Requery(0);
    afterChange();
}

void HistoryList::showEvent(QShowEvent* e)
{
    oform::showEvent(e);
    if (!addOnOpen_) return;
    // Cleared before the row is added, so that hiding and showing the window again does not add
    // another.
    addOnOpen_ = false;
    // A person without rows starts with a new one, once the list stands on the screen.
    QTimer::singleShot(0, this, [this] { Add(); });
}

void HistoryList::closeEvent(QCloseEvent* e)
{
    oform::closeEvent(e);
    // The base class may refuse the close, and then the window stays open and afterClose must
    // wait. The flag keeps afterClose to a single run if a second close event arrives.
    if (!e->isAccepted() || closedOnce_) return;
    closedOnce_ = true;
    afterClose();
}

void registerHistoryForms()
{
    registerForm(QStringLiteral("ListAdress"), ListAdress::kName,
                 [](const FormArgs& args) { return openModal<ListAdress>(ListAdress::kName, args); });
    registerForm(QStringLiteral("ListAdressEdit"), ListAdressEdit::kName,
                 [](const FormArgs& args) { return openModal<ListAdressEdit>(ListAdressEdit::kName, args); });
    registerForm(QStringLiteral("ListEmp"), ListEmp::kName,
                 [](const FormArgs& args) { return openModal<ListEmp>(ListEmp::kName, args); });
    registerForm(QStringLiteral("ListEmpEdit"), ListEmpEdit::kName,
                 [](const FormArgs& args) { return openModal<ListEmpEdit>(ListEmpEdit::kName, args); });
}

} // namespace ui
