/*
 * Shows one server view as a list whose rows sit in a local cursor; marks, search, printing and
 * the row actions work from that cursor. CreateColumn is the hub: Init and the refresh, edit, add,
 * delete, filter and column actions call it to run the query again, and it then brings the button
 * bar, the caption and the row colour into line. During the query the grid calls back
 * listCondition, which joins the window's fixed condition with the user's own and reports a
 * refusal through `conditionRefused_`. Grid keys arrive by eventFilter or KeyPress and both lead
 * to handleKey.
 */
#include "ui/server/oracle/viewer.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "core/startup/OtherProperties.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "ui/forms/KeyCodes.h"
#include "ui/grid/AliasModel.h"
#include "ui/server/oracle/ServerViewerBar.h"
#include "ui/server/oracle/ServerViewerGrid.h"
#include "ui/server/oracle/filterview.h"

#include <QBoxLayout>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace ui::oracle {

using engine::Value;

namespace {

const QString kId = QStringLiteral("Id");

// The marks are written by direct SQL, which needs the container's storage name in place of the
// cursor's alias. The alias must not be null.
QString storageOf(const engine::Alias* a)
{
    return a->container()->storageName(a->tableName());
}

// An absent argument and a null one both become empty text, which Init treats as not given.
QString textOf(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

viewer::viewer(QWidget* parent) : oform(kFormName, parent)
{
    MemorySize = true;
    FormEdit = QStringLiteral("ListEdit");
    setWindowIcon(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")));

    oGrid = new ServerViewerGrid(this, QStringLiteral("oGrid"));
    oGrid->SaveColumn = true;
    oGrid->NameCommandButton = QStringLiteral("Manipulatedbffull");
    oGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    oGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    oGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oGrid->aliasModel()->setEditable(false);
    // The grid asks for the condition while it builds its query, so the callback has to be in
    // place before Init runs the first one.
    oGrid->ListCondition = [this](BoundCondition* out) { return listCondition(out); };
    oGrid->installEventFilter(this);
    // The grid's code is the one of the class's own name, before Init renames the window.
    oGrid->CodeGrid();

    Manipulatedbffull = new ServerViewerBar(this);
    // Grid and bar refer to each other by object name: this text and NameCommandButton above must
    // match the names the two controls carry.
    Manipulatedbffull->NameGrid = QStringLiteral("oGrid");

    txtShowSearch = new QLineEdit(this);
    txtShowSearch->setObjectName(NametxtShowSearch);
    // The box only displays the search text. The typing happens while the grid holds the focus, so
    // the box must never take it away.
    txtShowSearch->setEnabled(false);
    txtShowSearch->setFocusPolicy(Qt::NoFocus);
    txtShowSearch->setMinimumWidth(160);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(oGrid, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(Manipulatedbffull, 1);
    row->addWidget(txtShowSearch);
    column->addLayout(row);
    resize(800, 500);

    // The one-row cursor of the list's filter values, kept while the list is open.
    engine::Session& s = core::session();
    // Made only when no cursor of this name is open yet. `ownsFilterCursor_` marks the window that
    // made it, so a list that merely found it leaves it open when destroyed.
    if (!s.alias(kFilterCursor)) {
        engine::Schema schema;
        for (const char* name : {"IdPodr", "IdProff", "IdKateg"})
            schema.append(engine::Field::make(QString::fromLatin1(name), engine::FieldType::Integer));
        engine::Session::SelectGuard guard(s);
        if (engine::Alias* q = s.createCursor(kFilterCursor, schema)) {
            q->append({{QStringLiteral("IdPodr"), Value::integer(0)}});
            ownsFilterCursor_ = true;
        }
    }
}

viewer::~viewer()
{
    if (ownsFilterCursor_ && core::session().alias(kFilterCursor)) core::session().close(kFilterCursor);
}

bool viewer::Init(const QVariant& view, const QVariant& type, const QVariant& caption, const QVariant& condition)
{
    // An empty view name keeps the source set beforehand. A given one goes to three places that
    // must agree: the source whose cursor is checked below, the grid's view and the window name by
    // which openList finds an open list.
    const QString name = textOf(view).trimmed();
    if (!name.isEmpty()) {
        NameTableSource = name;
        oGrid->NameView = name;
        setObjectName(kWindowPrefix + name);
    }
    // Upper-cased because the report query compares it with UPPER(TRIM(TBP)); " ab " becomes "AB".
    TBP = textOf(type).trimmed().toUpper();
    // Upper-cased as a condition, with the letter case of its values kept.
    FormFilter = upperOutsideQuotes(textOf(condition).trimmed());
    // The user's column conditions live in `FilterView` while the program runs.
    if (!core::session().alias(core::kFilterView)) core::createFilterView();

    conditionRefused_ = false;
    // The result is not looked at here. A refused condition has already shown its message and ends
    // Init at once; after any other failure the checks that follow decide whether there is a
    // source and a cursor to show.
    CreateColumn(0);
    if (conditionRefused_) return false;
    engine::Session& s = core::session();
    if (NameTableSource.trimmed().isEmpty()) {
        core::ui().message(kNoSource, kErrorTitle, core::Icon::Stop);
        return false;
    }
    if (!s.alias(NameTableSource.trimmed())) {
        core::ui().message(kSourceMissing + NameTableSource.trimmed(), kErrorTitle, core::Icon::Stop);
        return false;
    }
    // CreateColumn has already set a title, but with `caption_` still empty, so the title is built
    // once more.
    caption_ = textOf(caption).trimmed();
    updateCaption();
    Select();
    if (engine::Alias* a = s.alias(listCursor())) {
        a->goTop();
        oGrid->syncToAlias();
    }
    return true;
}

void viewer::Select()
{
    Manipulatedbffull->NameDbf = listCursor();
    oGrid->HeaderProp(false);
    oGrid->Refresh();
    Manipulatedbffull->RefreshGo();
    oGrid->setFocus(Qt::OtherFocusReason);
}

bool viewer::listCondition(BoundCondition* out)
{
    const core::ServerKind kind = core::serverKind();
    BoundCondition fixed;
    QString error;
    if (!fixedCondition(FormFilter, kind, &fixed, &error)) {
        // The message is shown here; the flag keeps CreateColumn from adding a second one about a
        // failed query.
        conditionRefused_ = true;
        core::ui().message(kBadCondition + FormFilter + (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')),
                           kErrorTitle, core::Icon::Stop);
        return false;
    }
    // Each part brings its parameters beside its text, so the values travel to the query
    // separately. `out` is filled only when the fixed condition has passed.
    QVector<BoundCondition> parts{fixed};
    // The user's column conditions join the list of a VW_ view only.
    const QString view = oGrid->NameView.trimmed();
    if (view.startsWith(QLatin1String("VW_"), Qt::CaseInsensitive)) {
        const ServerTerm terms = viewConditions(view);
        parts.append(BoundCondition{terms.sql, terms.params});
    }
    *out = joinConditions(parts);
    return true;
}

// One column with a condition is enough to turn the filter button red.
bool viewer::filterSet() const
{
    for (const ColumnFilter& f : columnFilters(NameTableSource.trimmed()))
        if (hasCondition(f)) return true;
    return false;
}

void viewer::showFailure(const QString& prefix)
{
    // The failed-command log's window shows the failure when it is there; else a message does.
    if (core::SqlErrorViewer* v = core::sqlErrorViewer(); v && v->isOpen()) return;
    // Without a valid log entry the user sees the prefix alone.
    const core::SqlErrorEntry e = core::sqlErrorEntry();
    core::ui().message(prefix + (e.valid ? e.textError.trimmed() : QString()), kErrorTitle, core::Icon::Stop);
}

// `id` is the record the list should stand on afterwards, 0 when the caller has none. When the
// query fails everything after it is skipped, so bar, caption and row colour stay as they were.
bool viewer::CreateColumn(qint64 id)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    // Cleared before each query: listCondition only ever sets it, and an old refusal would hide
    // the message of a new failure.
    conditionRefused_ = false;
    if (!oGrid->CreateColumn(QString(), id)) {
        if (!conditionRefused_) showFailure(kQueryFailed);
        return false;
    }
    SelectSQLDop();
    Manipulatedbffull->setFilterRed(filterSet());
    Manipulatedbffull->NameDbf = listCursor();
    updateCaption();
    Manipulatedbffull->RefreshGo();
    paintCurrentRow();
    return true;
}

void viewer::updateCaption()
{
    // A condition on a column the user has hidden is not listed by the filter editor: the
    // caption says it is in force.
    const QString view = oGrid->NameView.trimmed();
    QString note;
    if (view.startsWith(QLatin1String("VW_"), Qt::CaseInsensitive)) note = hiddenConditionsNote(columnFilters(view));
    setWindowTitle(caption_ + note);
}

// Gives 0 when there is no cursor, no current row or no `Id` field. The callers take 0 as "no
// record", so edit and delete beep instead of acting.
qint64 viewer::currentId() const
{
    engine::Alias* a = core::session().alias(listCursor());
    if (!a || a->eof() || a->bof() || !a->has(kId)) return 0;
    return a->field(kId).toInt();
}

int viewer::markedCount() const
{
    engine::Alias* a = core::session().alias(listCursor());
    return a ? core::markedRowCount(*a) : 0;
}

// The list comes back in single quotes: marked rows 4 and 9 give '4,9'; with nothing marked,
// current record 7 gives '7' and an empty list '0'.
QString viewer::ListSelectedRecord() const
{
    engine::Alias* a = core::session().alias(listCursor());
    const QStringList ids = a ? core::markedRowIds(*a) : QStringList();
    const QString inside = ids.isEmpty() ? QString::number(currentId()) : ids.join(QLatin1Char(','));
    return QLatin1Char('\'') + inside + QLatin1Char('\'');
}

void viewer::paintCurrentRow()
{
    engine::Alias* a = core::session().alias(listCursor());
    QColor c = kCurrentGrey;
    if (a && !a->eof() && !a->bof() && a->has(core::kGridForeColor)) {
        const qint64 mark = a->field(core::kGridForeColor).toInt();
        // White and 0 both count as unmarked; any other colour gives the current row the marked
        // shade.
        if (mark != kWhite && mark != 0) c = kCurrentMarked;
    }
    // Setting a style sheet makes Qt restyle the widget, so it is skipped while the colour stays
    // the same. The test for an empty sheet lets the first call through even if the colour already
    // matches.
    if (c == currentColor_ && !oGrid->styleSheet().isEmpty()) return;
    currentColor_ = c;
    oGrid->setStyleSheet(QStringLiteral("QTableView { selection-background-color: rgb(%1,%2,%3); selection-color: black; }")
                             .arg(c.red())
                             .arg(c.green())
                             .arg(c.blue()));
}

// --- Marks ---

void viewer::setMarks(int how)
{
    // `how` is 0 to unmark, 1 to mark and anything else to flip; each applies to all rows of the
    // cursor, not just the visible ones.
    engine::Alias* a = core::session().alias(listCursor());
    if (!a || !a->has(core::kGridForeColor)) return;
    engine::Session& s = core::session();
    const qint64 back = a->eof() ? 0 : a->recNo();
    // Holds an SQL expression and not a plain value, which is why it is put into the statement as
    // text. In the flip a row without a colour counts as white and so becomes marked.
    QString value;
    if (how == 0)
        value = QString::number(kWhite);
    else if (how == 1)
        value = QString::number(kMarked);
    else
        value = QStringLiteral("CASE WHEN coalesce(\"GridForeColor\", %1) = %2 THEN %1 ELSE %2 END").arg(kWhite).arg(kMarked);
    s.execute(QStringLiteral("UPDATE %1 SET \"GridForeColor\" = %2").arg(storageOf(a), value));
    // The UPDATE went past the alias, so the alias must read again before the position is restored
    // and the grid drops its cached rows.
    s.bump();
    a->refresh();
    if (back > 0 && back <= a->recCount()) a->go(back);
    oGrid->aliasModel()->invalidateRows();
    oGrid->syncToAlias();
    oGrid->viewport()->update();
    paintCurrentRow();
}

bool viewer::Insert(int nKeyCode, int nShiftAltCtrl)
{
    // True means the key was used. With Shift, Ctrl or Alt held none of these is a mark key.
    if (nShiftAltCtrl != keys::ShiftNone) return false;
    engine::Alias* a = core::session().alias(listCursor());
    switch (nKeyCode) {
    case keys::Ins: {
        // Ins counts as used even when there is no row to mark, so it does not go on to the
        // search.
        if (!a || a->eof() || a->bof() || !a->has(core::kGridForeColor)) return true;
        const qint64 recno = a->recNo();
        const qint64 mark = a->field(core::kGridForeColor).toInt();
        engine::Session& s = core::session();
        // The record number serves as the rowid, so exactly the current row changes: a marked one
        // turns white, any other one marked.
        s.execute(QStringLiteral("UPDATE %1 SET \"GridForeColor\" = ? WHERE rowid = ?").arg(storageOf(a)),
                  {Value::integer(mark == kMarked ? kWhite : kMarked), Value::integer(recno)});
        s.bump();
        a->refresh();
        // Back to the marked row first, because the step to the next one starts from the current
        // row. Pressing Ins repeatedly thus marks one row after another.
        a->go(recno);
        oGrid->aliasModel()->invalidateRows();
        Manipulatedbffull->GoNextClick();
        return true;
    }
    case '*':
        setMarks(2);
        return true;
    case '+':
        setMarks(1);
        return true;
    case '-':
        setMarks(0);
        return true;
    default:
        return false;
    }
}

// --- Keys ---

bool viewer::handleKey(int nKeyCode, int nShiftAltCtrl)
{
    using namespace keys;
    if (!oGrid->currentIndex().isValid()) return false; // the keys act on an active column
    if (nKeyCode == F3 && nShiftAltCtrl == ShiftNone) {
        EditRecord();
        return true;
    }
    // Comes before the search, so that `+`, `-` and `*` set marks and are not taken as search
    // text.
    if (Insert(nKeyCode, nShiftAltCtrl)) return true;
    // Shift alone passes, since it belongs to typing capital letters; combinations with Ctrl or
    // Alt are left to the other handlers.
    if (nShiftAltCtrl & (ShiftCtrl | ShiftAlt)) return false;
    // Any other key: the incremental search on the active column, in the first ten columns.
    const int column = oGrid->currentIndex().column();
    const auto& columns = oGrid->aliasModel()->columns();
    if (column < 0 || column >= columns.size() || column >= 10) return false;
    if (!ChangeTxtSearch(nKeyCode, nShiftAltCtrl, listCursor(), columns.at(column).fieldName())) return false;
    // The search moves the cursor, not the grid, so the grid has to be brought to the row found
    // before the bar is updated.
    oGrid->syncToAlias();
    Manipulatedbffull->RefreshGo();
    return true;
}

void viewer::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    // The keys the base form routes here whatever holds the focus: the list's own while the grid
    // holds it, then the command group's (first and last row, help, exit, ...).
    if (oGrid->hasFocus() && handleKey(nKeyCode, nShiftAltCtrl)) return;
    if (Manipulatedbffull->KeyPress(nKeyCode, nShiftAltCtrl)) return;
    oform::KeyPress(nKeyCode, nShiftAltCtrl);
}

bool viewer::eventFilter(QObject* watched, QEvent* e)
{
    // The form sees the grid's keys before the grid does.
    if (watched == oGrid && e->type() == QEvent::KeyPress && oGrid->isEnabled()) {
        const KeyCode k = keyCodeOf(static_cast<QKeyEvent*>(e));
        if (k.code != 0 && handleKey(k.code, k.shift)) {
            e->accept();
            return true;
        }
        // A key not used here, such as an arrow, goes on to the grid itself; the base form's
        // filter is not asked about it.
        return false;
    }
    return oform::eventFilter(watched, e);
}

// --- Actions ---

void viewer::RefreshClick()
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    // The current `Id` is read before the query replaces the rows, so the list can return to the
    // same record.
    CreateColumn(currentId());
}

void viewer::EditRecord()
{
    const qint64 id = currentId();
    if (id == 0) {
        core::ui().beep();
        return;
    }
    // The record is passed through this global as well as by argument. It is held as a double,
    // which is exact for whole numbers up to 2 to the power 53.
    core::globals().pnIdEdit = double(id);
    // The list may be closed, and then deleted by Qt, while the form is open. After openForm no
    // member may be touched until this pointer has been checked.
    QPointer<viewer> self(this);
    openForm(FormEdit, {id, TBP});
    if (!self) return;
    // The global is read again, not the local `id`, so the list goes to whichever record the form
    // left there.
    CreateColumn(qint64(core::globals().pnIdEdit));
    oGrid->setFocus(Qt::OtherFocusReason);
}

void viewer::AddRecord()
{
    // The new row is inserted on the server first, then edited in the form, and deleted again if
    // the form did not save. Without a table name there is nothing to insert into.
    if (MainTable.trimmed().isEmpty()) {
        core::ui().beep();
        return;
    }
    // The group's further fields: a field list and a value list of literals.
    QString fields, values;
    const QString other = Manipulatedbffull->addOtherFieldText();
    if (!other.isEmpty()) {
        QVector<Value> parts;
        QString error;
        // Exactly two literals are expected, the field list and the value list. With any other
        // count, or text that does not parse, both stay empty and the row is inserted without
        // them.
        if (core::parseLiteralList(other, &parts, &error) && parts.size() == 2) {
            fields = parts.at(0).toString();
            values = parts.at(1).toString();
        }
    }
    const qint64 id = core::SQLInsert(MainTable.trimmed(), fields, values);
    NewId = qMax<qint64>(0, id);
    oGrid->setFocus(Qt::OtherFocusReason);
    if (NewId <= 0) {
        showFailure(kAddFailed);
        return;
    }
    core::globals().pnIdEdit = double(NewId);
    // Reset before the form opens: the form is given this window and a save is recognised by
    // `kEdited`, so a value left from an earlier add would make an abandoned row look saved.
    ChildrenFormEdit = QStringLiteral("NoSave");
    QPointer<viewer> self(this);
    openForm(FormEdit, {NewId, QVariant::fromValue<QObject*>(this)});
    if (!self) return;
    if (ChildrenFormEdit == kEdited) {
        CreateColumn(NewId);
        oGrid->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Not saved: the new row goes again and the list stays as it was.
    if (!core::SQLDelete(MainTable.trimmed(), NewId)) showFailure(kDeleteFailed);
}

void viewer::DeleteRecord()
{
    engine::Alias* a = core::session().alias(listCursor());
    const qint64 id = currentId();
    // Every way out of the deletion ends here: the current cell goes to the first column of its
    // row and the grid takes the focus.
    auto focusFirst = [this] {
        if (oGrid->model() && oGrid->model()->columnCount() > 0 && oGrid->currentIndex().isValid())
            oGrid->setCurrentIndex(oGrid->model()->index(oGrid->currentIndex().row(), 0));
        oGrid->setFocus(Qt::OtherFocusReason);
    };
    if (!a || id == 0) {
        core::ui().beep();
        focusFirst();
        return;
    }
    if (!core::ui().question(kDeleteQuestion, kDeleteTitle, core::Icon::Question)) {
        focusFirst();
        return;
    }
    // The row to return to: the next one, or the one before when the row is the last.
    const qint64 back = a->recNo();
    qint64 target = 0;
    if (a->skip(1) && !a->eof()) {
        target = a->field(kId).toInt();
    } else {
        // The failed step forward has moved past the end. Without going back first, the step
        // backwards could land on the very row being deleted.
        a->go(back);
        if (a->skip(-1) && !a->bof()) target = a->field(kId).toInt();
    }
    // The search for a neighbour has moved the cursor; it returns to the row itself, so that a
    // refused deletion leaves the user where they were.
    a->go(back);
    if (MainTable.trimmed().isEmpty() || !core::SQLDelete(MainTable.trimmed(), id)) {
        // Refused: the row stays, and the list stays where it was.
        if (MainTable.trimmed().isEmpty())
            core::ui().beep();
        else
            showFailure(kDeleteFailed);
        oGrid->syncToAlias();
        focusFirst();
        return;
    }
    CreateColumn(target);
    focusFirst();
}

void viewer::FilterClick()
{
    QPointer<viewer> self(this);
    openForm(kFilterForm, {oGrid->NameView.trimmed(), listCursor()});
    if (!self) return;
    // Done whatever the form returned: the conditions are read anew by listCondition during the
    // query, so an unchanged filter just gives the same list again.
    RefreshClick();
    oGrid->setFocus(Qt::OtherFocusReason);
}

void viewer::ColumnsClick()
{
    // The set-up works from the stored design, so the grid's present layout is stored before the
    // form opens; otherwise the form would start from an older one.
    oGrid->ViewFieldDesignSave();
    QPointer<viewer> self(this);
    openForm(kColumnsForm, {oGrid->NameView.trimmed()});
    if (!self) return;
    CreateColumn(0);
    oGrid->setFocus(Qt::OtherFocusReason);
}

void viewer::PrintMenuCreate(QMenu* menu)
{
    menu->addAction(kPrintAll, this, [this] { oGrid->Print(false); });
    menu->addSeparator();
    menu->addAction(kPrintMarked, this, [this] { oGrid->Print(true); });
    // The view's registers: the rows of `HB_Reports` of the list's type code, by name.
    core::ServerResult reports;
    const QString sql = QStringLiteral("SELECT Id, Name FROM %1 WHERE UPPER(TRIM(TBP)) = ? ORDER BY Name")
                            .arg(core::withOwner(QStringLiteral("!HB_Reports")));
    // If the query fails or finds no report, the menu keeps just its two print items and no
    // message is shown.
    if (!core::serverRows(sql, {Value::text(TBP)}, &reports) || reports.rows.isEmpty()) return;
    menu->addSeparator();
    const QString view = oGrid->NameView.trimmed();
    for (const QVector<Value>& r : reports.rows) {
        // Copied out of the row because the action runs after this method has returned, when
        // `reports` and its rows no longer exist.
        const qint64 id = r.value(0).toInt();
        // The register print takes the report's key, "print at once", the list cursor and the
        // view whose query gives the rows.
        menu->addAction(r.value(1).toString().trimmed(), this, [this, id, view] {
            openForm(kReportsForm, {id, true, listCursor(), view});
        });
    }
}

void viewer::PrintMenu()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("shortcut"));
    PrintMenuCreate(&menu);
    // exec returns only after a choice or a dismissal, so a menu on the stack lives long enough.
    menu.exec(QCursor::pos());
}

void viewer::HelpClick()
{
    core::ui().notice(oGrid->objectName());
}

bool viewer::openList(const FormArgs& args)
{
    const QString view = textOf(args.value(0)).trimmed();
    if (!view.isEmpty()) {
        // A view has one list window at a time: the name searched for is the one Init gives it.
        // Raising the open window counts as success, though the new type, caption and condition
        // are not applied to it.
        if (QWidget* open = findWindow(kWindowPrefix + view)) {
            open->raise();
            open->activateWindow();
            return true;
        }
    }
    auto* w = new viewer(mainWindow());
    // Init has already told the user why it failed, so the window that was never shown is just
    // deleted.
    if (!w->Init(args.value(0), args.value(1), args.value(2), args.value(3))) {
        delete w;
        return false;
    }
    // From here on Qt deletes the window when it closes, which is why the actions that open a form
    // check a QPointer afterwards.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
    w->Show();
    return true;
}

void registerOracleViewerForms()
{
    registerForm(viewer::kFormName, viewer::kFormName,
                 [](const FormArgs& args) { return QVariant(viewer::openList(args)); });
}

} // namespace ui::oracle
