/*
 * Shows the child rows of a master record in an editable grid and keeps additions, edits and
 * deletions local until a save. The rows are read from the server into a cursor named as the child
 * table, with an extra marker column that tells what is to be sent for each row. The Add and
 * Delete buttons only change that cursor, and `Save` sorts the marked rows into updates, deletions
 * and inserts, sends them as one unit and reads the rows again. `Init` has to succeed first: until
 * then the buttons only beep and a save has nothing to do. Closing the window with `Save` chosen
 * runs the same save through an event filter.
 */
#include "ui/server/oracle/slavetable.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"
#include "ui/controls/manipulatedbffull.h"
#include "ui/forms/oform.h"
#include "ui/server/oracle/gridforedit.h"
#include "ui/server/oracle/slavebase.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QStyle>
#include <cmath>

namespace ui::oracle {

using engine::Alias;
using engine::Value;

namespace {

// Serves both as the key column and as the prefix of the link column: with the master table Orders
// the link is IdOrders.
const QString kId = QStringLiteral("Id");
const QString kWorkCursor = QStringLiteral("tmpSlaveTableSave");
// Ten blanks: the marker of a row as read.
const QString kBlankMarker = QStringLiteral("'          '");

// The trim turns the ten blanks of a row as read into an empty text, so an unmarked row matches
// none of the marks.
QString markerOf(Alias* a)
{
    return a->field(slavetable::kMarker).toString().trimmed();
}

bool isMarker(const QString& marker, const QString& value)
{
    return marker.compare(value, Qt::CaseInsensitive) == 0;
}

} // namespace

slavetable::slavetable(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    cmdAdd = new ui::GroupButton(this, QStringLiteral("cmdAdd"), QStringLiteral("list-add"),
                                 QStyle::SP_FileDialogNewFolder, kTipAdd);
    cmdDel = new ui::GroupButton(this, QStringLiteral("cmdDel"), QStringLiteral("list-remove"),
                                 QStyle::SP_TrashIcon, kTipDel);
    cmdAdd->setFocusPolicy(Qt::StrongFocus);
    cmdDel->setFocusPolicy(Qt::StrongFocus);
    oGrid = new gridforedit(this, QStringLiteral("oGrid"));
    oGrid->NameCommandButton.clear();
    // The container writes the rows itself (Save, or the window's closing with Save).
    oGrid->FieldList.clear();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(3);
    // The grid spans three rows beside the buttons; the third row has no button and takes the
    // stretch, which keeps both buttons at the top.
    layout->addWidget(oGrid, 0, 0, 3, 1);
    layout->addWidget(cmdAdd, 0, 1);
    layout->addWidget(cmdDel, 1, 1);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(2, 1);
    setTabOrder(oGrid, cmdAdd);
    setTabOrder(cmdAdd, cmdDel);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { DelClick(); });
}

slavetable::~slavetable() = default;

// Turns the field list into column sources: a comma parts the columns, `!` stands for the cursor
// and `;` for a comma inside an expression. With the table Kids, "!Name,Left(!Code;3)" gives
// "Kids.Name" and "Left(Kids.Code,3)". The split comes before the `;` is replaced, or the
// expression would fall apart. Empty items are kept, so that positions still match the widths and
// captions.
QStringList slavetable::columnSources() const
{
    const QString cursor = NameTable.trimmed();
    QStringList out;
    for (const QString& item : NameFieldShow.split(QLatin1Char(','))) {
        QString s = item.trimmed();
        s.replace(QLatin1Char('!'), cursor + QLatin1Char('.'));
        s.replace(QLatin1Char(';'), QLatin1Char(','));
        out << s;
    }
    return out;
}

// Reads the child rows of the record being edited into the cursor named as the table. Both names
// become part of the SQL text, so they must be plain identifiers before it is built.
bool slavetable::Select()
{
    const QString table = NameTable.trimmed();
    const QString parent = NameTableParent.trimmed();
    if (!core::isPlainIdentifier(table) || !core::isPlainIdentifier(parent)) {
        core::ui().message(kBadSetting + (core::isPlainIdentifier(table) ? parent : table), kErrorTitle,
                           core::Icon::Stop);
        return false;
    }
    const qint64 id = qint64(std::llround(core::globals().pnIdEdit));
    // With the parent Orders and the key 7 the condition reads "a.IdOrders = 7".
    return core::SQLSelect(QStringLiteral("a.*, ") + kBlankMarker + QStringLiteral(" As ") + kMarker,
                           QLatin1Char('!') + table + QStringLiteral(" a"),
                           QStringLiteral("a.Id%1 = %2").arg(parent).arg(id), QString(), table);
}

void slavetable::layColumns()
{
    const QString table = NameTable.trimmed();
    const QStringList sources = columnSources();
    // At least one column is laid out, even for a count of zero, and at most as many as the grid
    // is designed for.
    const int count = qBound(1, ColumnCount, kDesignedColumns);
    oGrid->clearDesignedColumns();
    Alias* c = core::session().alias(table);
    for (int n = 0; n < count; ++n) {
        const QString source = sources.value(n).trimmed();
        QString caption;
        if (n > 0) {
            // The first column has no caption, so the caption list starts with the second one:
            // item 0 belongs to column 1.
            caption = ColumnCaptions.value(n - 1).trimmed();
            if (caption.isEmpty()) {
                // Without a caption given, the part after the last dot is taken ("Kids.Name" gives
                // "Name"), then replaced by the caption of the cursor's field of that name if it
                // has one.
                caption = source.section(QLatin1Char('.'), -1);
                if (c) {
                    if (const engine::Field* f = c->schema().find(caption); f && !f->caption.isEmpty())
                        caption = f->caption;
                }
            }
        }
        oGrid->addColumn(source, caption, ColumnWidths.value(n, 100));
    }
    oGrid->setRecordSource(table);
    oGrid->RealName = table;
    // The columns as designed here: the server grids keep no local column layout.
    const bool keep = oGrid->SaveColumn;
    oGrid->SaveColumn = false;
    oGrid->CreateColumn();
    oGrid->SaveColumn = keep;
    oGrid->HeaderProp();
}

// Trims the names in place, since the later methods look the cursor up by them as they stand.
// `inited_` is cleared first, so a failed repeat leaves adding, deleting and saving switched off.
bool slavetable::Init()
{
    NameTable = NameTable.trimmed();
    NameTableParent = NameTableParent.trimmed();
    inited_ = false;
    if (!Select()) {
        // Without its rows the grid is not made.
        oGrid->hide();
        cmdAdd->setEnabled(false);
        cmdDel->setEnabled(false);
        return false;
    }
    layColumns();
    oGrid->Init();
    oGrid->show();
    cmdAdd->setEnabled(true);
    cmdDel->setEnabled(true);
    // Qt keeps a single entry for a filter installed twice on the same object, so a repeated call
    // does not make the close be handled twice.
    if (QWidget* form = ui::formOf(this); form && form != this) form->installEventFilter(this);
    inited_ = true;
    return true;
}

// Appends a local row holding only the link to the master and the add mark; it gets its key from
// the server in `Save`.
void slavetable::AddClick()
{
    Alias* c = inited_ ? core::session().alias(NameTable) : nullptr;
    if (!c) {
        core::ui().beep();
        return;
    }
    // A change that cannot be committed is dropped here, so that the cursor can move on to the new
    // row.
    if (c->hasPendingChange() && c->commit(true) == engine::CommitResult::Failed) c->revert();
    // The master row's key; without the master's cursor, the record the window edits.
    qint64 parentId = qint64(std::llround(core::globals().pnIdEdit));
    if (Alias* m = core::session().alias(NameTableParent); m && !m->eof() && m->has(kId))
        parentId = m->field(kId).toInt();
    const QString link = kId + NameTableParent;
    if (!c->append({{link, Value::integer(parentId)}, {kMarker, Value::text(gridforedit::kAdd)}}) ||
        c->commit(true) == engine::CommitResult::Failed) {
        c->revert();
        core::ui().message(c->lastError(), kErrorTitle, core::Icon::Stop);
        return;
    }
    // Taken before the refresh, so that cursor and grid can both be put back on the new row.
    const qint64 recno = c->recNo();
    oGrid->Refresh();
    c->go(recno);
    oGrid->syncToAlias();
    const int row = oGrid->aliasModel()->rowOf(recno);
    // The cursor goes to the second column, or to the first when there is only one. A negative row
    // means the model does not show the record.
    if (row >= 0)
        oGrid->setCurrentIndex(oGrid->model()->index(row, qMin(1, oGrid->model()->columnCount() - 1)));
    oGrid->setFocus(Qt::OtherFocusReason);
}

// Marks the current row and leaves it in the grid until the save. The mark replaces an earlier
// one: an edited row is then only deleted, and an added row without a key is not sent at all.
void slavetable::DelClick()
{
    Alias* c = inited_ ? core::session().alias(NameTable) : nullptr;
    if (!c || c->eof()) {
        core::ui().beep();
        return;
    }
    if (c->hasPendingChange() && c->commit(true) == engine::CommitResult::Failed) c->revert();
    if (!c->setField(kMarker, Value::text(gridforedit::kDel)) ||
        c->commit(true) == engine::CommitResult::Failed) {
        c->revert();
        core::ui().message(c->lastError(), kErrorTitle, core::Icon::Stop);
    }
    oGrid->Refresh();
    oGrid->setFocus(Qt::OtherFocusReason);
}

// Resolves the list of fields to write against the cursor's schema and returns their names as
// spelled there. One unusable name rejects the whole list: the result is empty and `bad` holds the
// name.
QStringList slavetable::fieldsToSave(QString* bad) const
{
    Alias* c = core::session().alias(NameTable.trimmed());
    QStringList out;
    if (!c) return out;
    auto skipped = [](const QString& f) {
        return f.compare(kMarker, Qt::CaseInsensitive) == 0 ||
               f.compare(core::kGridForeColor, Qt::CaseInsensitive) == 0;
    };
    QStringList names = NameFieldSave.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The star expands only when it is the whole list; the marker and the colour column are left
    // out, as they belong to the grid and not to the table.
    if (names.size() == 1 && names.first().trimmed() == QLatin1String("*")) {
        names.clear();
        for (int i = 0; i < c->schema().size(); ++i)
            if (!skipped(c->schema().at(i).name)) names << c->schema().at(i).name;
    }
    bool hasId = false;
    for (const QString& n : names) {
        const engine::Field* f = c->schema().find(n.trimmed());
        if (!f || skipped(f->name) || !core::isPlainIdentifier(f->name)) {
            if (bad) *bad = n.trimmed();
            return {};
        }
        // A name given twice, in whatever case, is taken once, since the list becomes the schema
        // of the work cursor.
        if (!out.contains(f->name, Qt::CaseInsensitive)) out << f->name;
        hasId = hasId || f->name.compare(kId, Qt::CaseInsensitive) == 0;
    }
    // The key must be in the list, because `Save` stores the key of an inserted row in that column
    // of the work cursor.
    if (!hasId) {
        if (bad) *bad = kId;
        return {};
    }
    return out;
}

// Looks for the first row with something to send and returns the cursor to its row. A row marked
// for deletion counts only with a key, as one never sent has nothing to delete on the server.
bool slavetable::hasUnsent() const
{
    Alias* c = inited_ ? core::session().alias(NameTable) : nullptr;
    if (!c) return false;
    bool unsent = false;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const qint64 back = c->eof() ? 0 : c->recNo();
    for (c->goTop(); !c->eof() && !unsent; c->skip()) {
        const QString m = markerOf(c);
        const qint64 id = c->field(kId).toInt();
        unsent = isMarker(m, gridforedit::kEditMark) || (isMarker(m, gridforedit::kDel) && id > 0) ||
                 isMarker(m, gridforedit::kAdd);
    }
    if (back > 0) c->go(back);
    return unsent;
}

// Collects first and writes afterwards, so the server is not touched until the marked rows have
// been gathered. A refusal leaves the markers as they were, and the next call sends the same rows
// again.
bool slavetable::Save()
{
    engine::Session& s = core::session();
    Alias* c = inited_ ? s.alias(NameTable) : nullptr;
    if (!c) return true;
    // Must come before the commit and the scan below, or the text still in the editor would be
    // missing from the collected row.
    finishCellEdit(oGrid);
    if (c->hasPendingChange()) {
        if (c->commit(true) == engine::CommitResult::Failed) c->revert();
        oGrid->aliasModel()->invalidateRows();
    }
    QString bad;
    const QStringList fields = fieldsToSave(&bad);
    if (fields.isEmpty()) {
        core::ui().message(kBadSetting + bad, kErrorTitle, core::Icon::Stop);
        return false;
    }
    // The marked rows with the listed fields, in a work cursor: the rows of the grid stay as they
    // are until everything has reached the server.
    engine::Schema schema;
    // The lookup cannot fail, as the names come from this same schema. The values of each row are
    // gathered in the same order, which lets them be appended to the work cursor by position.
    for (const QString& f : fields)
        schema.append(*c->schema().find(f));
    QVector<QVector<Value>> updates, inserts;
    QVector<qint64> deletions;
    const qint64 back = c->eof() ? 0 : c->recNo();
    for (c->goTop(); !c->eof(); c->skip()) {
        const QString m = markerOf(c);
        const qint64 id = c->field(kId).toInt();
        QVector<Value> row;
        for (const QString& f : fields)
            row << c->field(f);
        if (isMarker(m, gridforedit::kEditMark) && id > 0)
            updates << row;
        else if (isMarker(m, gridforedit::kDel) && id > 0)
            deletions << id;
        else if (isMarker(m, gridforedit::kAdd))
            inserts << row;
        // A row added and marked for deletion before the save has no key: nothing to send.
    }
    if (back > 0) c->go(back);
    if (updates.isEmpty() && deletions.isEmpty() && inserts.isEmpty()) return true;

    engine::Session::SelectGuard guard(s);
    const QString table = NameTable;
    // Sends the rows through a work cursor and stops at the first refusal.
    auto writeRows = [&](const QVector<QVector<Value>>& rows, bool insert) {
        if (rows.isEmpty()) return true;
        Alias* w = s.createCursor(kWorkCursor, schema);
        if (!w || !w->appendRows(rows)) return false;
        w->setBuffering(engine::Buffering::OptimisticRow);
        bool ok = true;
        for (w->goTop(); ok && !w->eof(); w->skip()) {
            if (insert) {
                // An insert takes two steps: the server makes the row and returns its key, then
                // the values go over as an update of that key. If 42 comes back, the work row gets
                // Id 42 and is sent like an edited one; zero or less counts as a refusal.
                const qint64 id = core::SQLInsert(table);
                // Under row buffering the new key is only pending after `setField`, so it is
                // committed before the row is sent.
                ok = id > 0 && w->setField(kId, Value::integer(id)) &&
                     w->commit(true) != engine::CommitResult::Failed;
            }
            ok = ok && core::SQLUpdate(kWorkCursor, table);
        }
        s.close(kWorkCursor);
        return ok;
    };
    ServerWriteUnit unit;
    bool ok = unit.begin();
    // Each step runs only while `ok` holds, so nothing more is sent after the first refusal.
    ok = ok && writeRows(updates, false);
    for (qint64 id : deletions)
        ok = ok && core::SQLDelete(QLatin1Char('!') + table, id);
    ok = ok && writeRows(inserts, true);
    QString message;
    // Read before any further command can replace it; the second reading below serves the case
    // where only the commit was refused.
    if (!ok) message = lastServerMessage();
    ok = ok && unit.commit();
    if (!ok) {
        if (message.isEmpty()) message = lastServerMessage();
        unit.rollback();
        lastError_ = message;
        core::ui().message(kSaveFailed + QLatin1Char('\n') + message, kErrorTitle, core::Icon::Stop);
        return false;
    }
    lastError_.clear();
    // The rows as the server holds them now, markers blank; the grid stays on its row.
    qint64 current = 0;
    // The row is found again by key, because the cursor is read anew. A row just inserted still
    // has no key here, as only the work cursor received it, so the search is then skipped.
    if (back > 0 && c->go(back)) current = c->field(kId).toInt();
    if (Select()) {
        oGrid->setRecordSource(NameTable);
        oGrid->Refresh();
        if (Alias* fresh = s.alias(NameTable); fresh && current > 0) {
            for (fresh->goTop(); !fresh->eof() && fresh->field(kId).toInt() != current; fresh->skip()) {
            }
            // The former row is gone, for instance because it was deleted by this save, so the
            // first row becomes current.
            if (fresh->eof()) fresh->goTop();
            oGrid->syncToAlias();
        }
    } else {
        // Written but not read back (logged): the markers go, so nothing is written twice.
        for (c->goTop(); !c->eof(); c->skip())
            if (!markerOf(c).isEmpty() && c->setField(kMarker, Value::text(QString()))) c->commit(true);
        oGrid->Refresh();
    }
    return true;
}

bool slavetable::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Close && inited_) {
        // A window closed with Save writes what is still marked; a refusal keeps it open.
        auto* form = qobject_cast<ui::oform*>(watched);
        // `Save` runs only when something is marked. With any other value of `Exit` the close goes
        // on without writing.
        if (form && form->Exit == QLatin1String("Save") && hasUnsent() && !Save()) {
            // Taking the choice back means a later close does not save again unless `Save` is
            // chosen anew. Ignoring the event keeps the window open, and returning true stops it
            // from reaching the form.
            form->Exit = QStringLiteral("NoSave");
            e->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace ui::oracle
