/*
 * Keeps the user's changes to a grid as markers in the local cursor and writes the marked rows to
 * the server together. A typed cell goes through commitData() and onCellWritten() to MetkaEdit(),
 * while AddRow() and DeleteRow() set their markers directly. When the form closes with `Exit` set
 * to "Save", eventFilter() calls Destroy(), which hands the rows to UpdateRecord() for one server
 * transaction. Init() has to run first, because it turns editing on and starts watching the form.
 * `closed_` ensures that the cursor is released once, by Destroy() or by the destructor.
 */
#include "ui/server/oracle/gridforedit.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"
#include "ui/forms/oform.h"
#include "ui/shell/MainToolbar.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ui::oracle {

using engine::Value;

namespace {

const QString kErrorTitle = QStringLiteral("Ошибка");
// Two names, because the record numbers and the rows to send are read by separate queries, each
// closed after use.
const QString kWorkCursor = QStringLiteral("_qvGridWork");
const QString kWorkRows = QStringLiteral("_qvGridRows");

// The marker column: a picture by the row's marker, nothing to type in. The other columns edit
// as the grid's own.
class MarkerDelegate final : public QStyledItemDelegate
{
  public:
    explicit MarkerDelegate(gridforedit* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != 0) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The cell's own background (current row, mark colour), then the marker's picture.
        const QVariant background = index.data(Qt::BackgroundRole);
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, option.palette.highlight());
        else if (background.canConvert<QBrush>())
            p->fillRect(option.rect, background.value<QBrush>());
        // The marker is read from the cursor by name, not from the cell, so the first column can
        // show a picture whatever field it is bound to.
        const QString marker =
            grid_->aliasModel()->fieldValue(index.row(), gridforedit::kMarker).toString().trimmed();
        QString picture = gridforedit::kPictureNone;
        if (marker.compare(gridforedit::kAdd, Qt::CaseInsensitive) == 0)
            picture = gridforedit::kPictureAdd;
        else if (marker.compare(gridforedit::kEditMark, Qt::CaseInsensitive) == 0)
            picture = gridforedit::kPictureEdit;
        else if (marker.compare(gridforedit::kDel, Qt::CaseInsensitive) == 0)
            picture = gridforedit::kPictureDel;
        if (picture == gridforedit::kPictureNone) return;
        // Leaves 3 pixels free on each side, with a minimum of 8: a cell 21 high and 30 wide gives
        // 21 - 6 = 15.
        const int side = qMax(8, qMin(option.rect.height(), option.rect.width()) - 6);
        QRect box(0, 0, side, side);
        box.moveCenter(option.rect.center());
        const QString file = core::globals().pcPath + QStringLiteral("picture/") + picture;
        if (QFileInfo(file).isFile()) {
            programPicture(picture).paint(p, box);
            return;
        }
        drawMarker(p, box, picture);
    }

    // The marker's own drawing when the picture folder lacks the file: a green plus for a new row,
    // a blue pencil for a changed one, a red cross for one to delete.
    static void drawMarker(QPainter* p, const QRect& box, const QString& picture)
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Pulled in by a pixel so that the 3-pixel pen stays closer to the box.
        const QRectF r = QRectF(box).adjusted(1, 1, -1, -1);
        if (picture == gridforedit::kPictureAdd) {
            p->setPen(QPen(QColor(0, 150, 0), 3, Qt::SolidLine, Qt::RoundCap));
            p->drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
            p->drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        } else if (picture == gridforedit::kPictureEdit) {
            p->setPen(QPen(QColor(0, 70, 200), 3, Qt::SolidLine, Qt::RoundCap));
            p->drawLine(r.bottomLeft() + QPointF(2, -2), r.topRight() + QPointF(-1, 1));
            p->setPen(QPen(QColor(0, 70, 200), 1));
            p->drawLine(r.bottomLeft() + QPointF(0, 0), r.bottomLeft() + QPointF(3, 0));
        } else {
            p->setPen(QPen(QColor(210, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
            p->drawLine(r.topLeft(), r.bottomRight());
            p->drawLine(r.topRight(), r.bottomLeft());
        }
        p->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // Without an editor the marker cannot be typed over; it changes only through the grid's
        // own methods.
        if (index.column() == 0) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

  private:
    gridforedit* grid_;
};

// A field of the cursor in an SQLite statement.
QString sqlField(const QString& name)
{
    // A quote inside the name is doubled so that it cannot end the quoted name: a"b becomes
    // "a""b".
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Ignores case and outer spaces, as the query in UpdateRecord() does with upper(trim()); both must
// agree on which rows are marked.
bool isMarker(const QString& value, const QString& marker)
{
    return value.trimmed().compare(marker, Qt::CaseInsensitive) == 0;
}

} // namespace

gridforedit::gridforedit(QWidget* parent, const QString& name) : ogrid(parent, name)
{
    NameCommandButton.clear();
    RowHeight = 21;
    verticalHeader()->setDefaultSectionSize(RowHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setItemDelegate(new MarkerDelegate(this));
    // The model sends this signal for other changes too; onCellWritten() uses `committing_` to
    // pick out the typed ones.
    connect(aliasModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&) { onCellWritten(topLeft); });
}

gridforedit::~gridforedit()
{
    if (closed_) return;
    // Nothing is written here: the window that could say "Save" is gone. The cursor goes.
    closed_ = true;
    const QString source = RecordSource();
    // The model lets go of the cursor before it is closed, so it does not go on reading from a
    // closed one.
    aliasModel()->setAlias(QString());
    if (!source.isEmpty()) core::session().close(source);
}

void gridforedit::Init()
{
    HeaderProp(false);
    EditInGrid();
    ogrid::Init();
    // The form is looked up at each call until one is found, so a grid that had no form yet can
    // still be hooked up by a later Init().
    if (!watching_) {
        if (oform* f = oformOf(this)) {
            f->installEventFilter(this);
            watching_ = true;
        }
    }
}

void gridforedit::EditInGrid()
{
    editInGrid_ = true;
}

// Marks the cursor's current row as changed. A row with Id 0 is not on the server yet and keeps
// its marker, since it has to be inserted, not updated. A row already marked as changed is left
// alone.
void gridforedit::MetkaEdit()
{
    engine::Alias* a = alias();
    if (!a || a->eof() || !a->has(kMarker)) return;
    const qint64 id = a->has(QStringLiteral("Id")) ? a->field(QStringLiteral("Id")).toInt() : 0;
    if (id == 0) return;
    if (isMarker(a->field(kMarker).toString(), kEditMark)) return;
    a->setField(kMarker, Value::text(kEditMark));
    viewport()->update();
}

// `committing_` is set only while the editor's value is being stored, so reloads and changes made
// by code do not mark rows.
void gridforedit::commitData(QWidget* editor)
{
    // The model reports the written cell while the cursor stands on its row (onCellWritten).
    committing_ = true;
    ogrid::commitData(editor);
    committing_ = false;
}

void gridforedit::onCellWritten(const QModelIndex& topLeft)
{
    if (!committing_ || !editInGrid_ || !topLeft.isValid()) return;
    engine::Alias* a = alias();
    // Only a value that differs from the stored one counts as a change.
    if (!a || !a->hasPendingChange()) return;
    for (const engine::Field& f : a->schema().fields()) {
        // The marker's own change does not count, or setting a marker would make the row look
        // edited.
        if (f.name.compare(kMarker, Qt::CaseInsensitive) == 0) continue;
        const engine::FieldState st = a->fieldState(f.name);
        if (st == engine::FieldState::Changed || st == engine::FieldState::NewChanged) {
            MetkaEdit();
            return;
        }
    }
}

// The marker goes in with the row's values, so UpdateRecord() finds the row as a new one. False
// means that there is no cursor, no marker field, or that the append failed.
bool gridforedit::AddRow(const QVector<QPair<QString, Value>>& values)
{
    engine::Alias* a = alias();
    if (!a || !a->has(kMarker)) return false;
    QVector<QPair<QString, Value>> row = values;
    row.append({kMarker, Value::text(kAdd)});
    if (!a->append(row)) return false;
    core::UpdateRecord(*a);
    // The number of rows has changed, so the model is read anew before the grid moves to the
    // cursor's row.
    aliasModel()->reload();
    syncToAlias();
    viewport()->update();
    return true;
}

// Only marks the current row: it stays visible with its cross, and UpdateRecord() removes it once
// the server has accepted the deletion. The row count does not change, so no reload is needed.
bool gridforedit::DeleteRow()
{
    engine::Alias* a = alias();
    if (!a || a->eof() || !a->has(kMarker)) return false;
    if (!a->setField(kMarker, Value::text(kDel))) return false;
    core::UpdateRecord(*a);
    aliasModel()->invalidateRows();
    viewport()->update();
    return true;
}

// Sends the changed rows, then the deleted ones, then the new ones in one transaction, and updates
// the local cursor only after the commit. True also covers the case of nothing to send. On false
// the user has seen a message and the markers are still set, so the save can be tried again.
bool gridforedit::UpdateRecord(const QString& table, const QString& fieldList)
{
    engine::Alias* a = alias();
    if (!a || !a->has(kMarker)) return true;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString target = table.trimmed().isEmpty() ? RecordSource() : table.trimmed();
    // `UpdateTable` applies to updates and deletions of existing rows; new rows are inserted into
    // `target` and filled there.
    const QString updateTarget = UpdateTable.trimmed().isEmpty() ? target : UpdateTable.trimmed();

    // The typed change of the current row goes into the cursor first (a refused one is reverted).
    core::UpdateRecord(*a);

    // The written fields: the list, or every field but the marker and the mark colour.
    QStringList fields;
    const QString list = fieldList.trimmed().isEmpty() ? QStringLiteral("*") : fieldList.trimmed();
    if (list == QLatin1String("*")) {
        for (const engine::Field& f : a->schema().fields())
            if (f.name.compare(kMarker, Qt::CaseInsensitive) != 0 &&
                f.name.compare(core::kGridForeColor, Qt::CaseInsensitive) != 0)
                fields << f.name;
    } else {
        for (const QString& f : core::parseNameList(list)) {
            // An unknown name, or the marker itself, stops the save before a transaction is
            // opened.
            if (!a->has(f) || f.compare(kMarker, Qt::CaseInsensitive) == 0) {
                core::ui().message(kSaveFailed + QLatin1Char('\n') + f, kErrorTitle, core::Icon::Stop);
                return false;
            }
            fields << f;
        }
    }
    bool hasId = false;
    for (const QString& f : fields)
        hasId = hasId || f.compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0;
    // The deletions read Id from the work cursor and the inserts write the new key into it, so it
    // must be among the columns even when the list leaves it out.
    if (!hasId) fields.prepend(QStringLiteral("Id"));
    QStringList columns;
    for (const QString& f : fields)
        columns << sqlField(f);

    // The query reads the cursor's own SQLite table. The fixed order by rowid matters: rowIds()
    // and workRows() must return the new rows in the same order, because their keys are later
    // matched by position.
    const QString storage = a->container()->storageName(a->tableName());
    const QString marked =
        QStringLiteral(" FROM %1 WHERE _deleted = 0 AND upper(trim(%2)) = upper(?) ORDER BY rowid")
            .arg(storage, sqlField(kMarker));
    auto workRows = [&](const QString& marker) -> engine::Alias* {
        return s.query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + marked, kWorkCursor,
                       {Value::text(marker)});
    };
    // Returns the record numbers of the rows with one marker, which a->go() takes after the commit
    // to find these rows again.
    auto rowIds = [&](const QString& marker) {
        QVector<qint64> out;
        engine::Schema hints;
        hints.append(engine::Field::make(QStringLiteral("qvRecNo"), engine::FieldType::Integer));
        if (engine::Alias* r = s.query(QStringLiteral("SELECT rowid AS qvRecNo") + marked, kWorkRows,
                                       {Value::text(marker)}, hints)) {
            for (bool ok = r->goTop(); ok && !r->eof(); ok = r->skip(1))
                out << r->field(0).toInt();
        }
        s.close(kWorkRows);
        return out;
    };

    const QVector<qint64> edited = rowIds(kEditMark);
    const QVector<qint64> deleted = rowIds(kDel);
    const QVector<qint64> added = rowIds(kAdd);
    if (edited.isEmpty() && deleted.isEmpty() && added.isEmpty()) return true;

    if (!serverBegin()) {
        core::ui().message(kSaveFailed + QLatin1Char('\n') + core::sqlErrorEntry().textError, kErrorTitle,
                           core::Icon::Stop);
        return false;
    }
    bool ok = true;
    QString error;
    // Takes the error text at once, before the rollback or a later command can replace it.
    auto fail = [&] {
        ok = false;
        error = core::sqlErrorEntry().textError;
    };
    // Updates.
    if (ok && !edited.isEmpty()) {
        engine::Alias* w = workRows(kEditMark);
        if (!w) fail();
        // `ok` is part of the loop condition, so the first refused row ends the loop, and the
        // later steps are skipped as well.
        for (bool more = w && w->goTop(); ok && more && !w->eof(); more = w->skip(1))
            if (!core::SQLUpdate(kWorkCursor, updateTarget)) fail();
        s.close(kWorkCursor);
    }
    // Deletions: only rows that are on the server.
    if (ok && !deleted.isEmpty()) {
        engine::Alias* w = workRows(kDel);
        if (!w) fail();
        for (bool more = w && w->goTop(); ok && more && !w->eof(); more = w->skip(1)) {
            const qint64 id = w->field(QStringLiteral("Id")).toInt();
            // Id 0 belongs to a row that was added and deleted again before any save; the server
            // never had it, so it is only removed locally.
            if (id != 0 && !core::SQLDelete(updateTarget, id)) fail();
        }
        s.close(kWorkCursor);
    }
    // Inserts: a new key, then every listed field into that row.
    QVector<qint64> newKeys;
    if (ok && !added.isEmpty()) {
        engine::Alias* w = workRows(kAdd);
        if (!w) fail();
        for (bool more = w && w->goTop(); ok && more && !w->eof(); more = w->skip(1)) {
            // SQLInsert() creates the row and returns its key. The key is put into the work cursor
            // and committed there first, because SQLUpdate() takes the row's values and its Id
            // from that cursor.
            const qint64 key = core::SQLInsert(target);
            if (key <= 0) {
                fail();
                break;
            }
            newKeys << key;
            if (!w->setField(QStringLiteral("Id"), Value::integer(key))) {
                ok = false;
                // This failure is in the local cursor, so the text comes from it and not from the
                // server's error entry.
                error = w->lastError();
                break;
            }
            w->commit(true);
            if (!core::SQLUpdate(kWorkCursor, target)) fail();
        }
        s.close(kWorkCursor);
    }
    // The rollback also takes back rows that had already been sent, so an error in the last insert
    // undoes the updates and deletions before it.
    if (ok) {
        if (!serverCommit()) fail();
    } else {
        serverRollback();
    }
    if (!ok) {
        // Nothing was saved: the rows and their markers stay as the user left them.
        core::ui().message(kSaveFailed + QLatin1Char('\n') + error, kErrorTitle, core::Icon::Stop);
        return false;
    }
    // Saved: the cursor now mirrors the server (new keys in, deleted rows out, markers cleared), so a
    // second write-back sends nothing twice.
    for (qint64 r : edited)
        if (a->go(r)) a->setField(kMarker, Value::text(QString()));
    // Pairs rows and keys by position: with new rows 7 and 9 and keys 501 and 502, row 7 gets 501
    // and row 9 gets 502. From then on their Id is not 0, so a later edit marks them as changed.
    for (int i = 0; i < added.size() && i < newKeys.size(); ++i)
        if (a->go(added.at(i)))
            a->setFields(
                {{kMarker, Value::text(QString())}, {QStringLiteral("Id"), Value::integer(newKeys.at(i))}});
    for (qint64 r : deleted) {
        if (!a->go(r)) continue;
        a->setField(kMarker, Value::text(QString()));
        a->deleteRow();
    }
    core::UpdateRecord(*a);
    a->refresh();
    // The cursor may be left on a row that was just deleted, or past the end; the grid needs an
    // existing row to stand on.
    if (a->eof() || a->isDeleted()) a->goTop();
    aliasModel()->reload();
    syncToAlias();
    return true;
}

// Writes the rows only when the form was left with "Save" and a field list is given; otherwise the
// markers go with the cursor. A failed write returns before `closed_` is set, so the cursor stays
// and the call can be repeated. Once closed, further calls do nothing and return true.
bool gridforedit::Destroy(const QString& fieldList)
{
    if (closed_) return true;
    oform* f = oformOf(this);
    const bool save = f && f->Exit.trimmed().compare(QStringLiteral("Save"), Qt::CaseInsensitive) == 0;
    if (save && !fieldList.trimmed().isEmpty()) {
        const QString table = RealName.trimmed().isEmpty() ? RecordSource() : RealName.trimmed();
        if (!UpdateRecord(table, fieldList)) return false;
    }
    closed_ = true;
    const QString source = RecordSource();
    aliasModel()->setAlias(QString());
    if (!source.isEmpty()) core::session().close(source);
    ogrid::Destroy();
    return true;
}

bool gridforedit::eventFilter(QObject* watched, QEvent* e)
{
    // The form closing after Save writes the rows back; a failed write keeps it open with them.
    oform* f = oformOf(this);
    if (e->type() == QEvent::Close && f && watched == f && !closed_ &&
        f->Exit.trimmed().compare(QStringLiteral("Save"), Qt::CaseInsensitive) == 0) {
        if (!Destroy(FieldList)) {
            // Ignoring the event keeps the form open, and returning true keeps the form's own
            // close handling from seeing it.
            e->ignore();
            return true;
        }
    }
    return ogrid::eventFilter(watched, e);
}

} // namespace ui::oracle
