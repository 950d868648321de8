#include "ui/server/oracle/cbo.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/SqlErrorLog.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"
#include "ui/server/oracle/hb.h"

#include <QApplication>
#include <QHash>

namespace ui::oracle {

// One read of a handbook's rows for a condition and an order, as the server gave them.
struct cbo::Copy
{
    QString table;          // upper-cased table name
    double connection = -1; // the connection it was read on
    quint64 generation = 0; // the table's change count at the read
    bool ok = false;        // false: the read failed (logged)
    int keyColumn = -1;     // positions of the key and shown columns in the result
    int showColumn = -1;
    core::ServerResult result;
};

namespace {

QString tableKey(const QString& table)
{
    QString t = table.trimmed();
    if (t.startsWith(QLatin1Char('!'))) t = t.mid(1);
    return t.trimmed().toUpper();
}

// The copies alive (held by at least one combo) by statement, and each table's change count.
struct CopyStore
{
    QHash<QString, std::weak_ptr<const cbo::Copy>> copies;
    QHash<QString, quint64> generations;
    int reads = 0;
};

CopyStore& store()
{
    static CopyStore s;
    return s;
}

int columnIndex(const engine::Schema& columns, const QString& name)
{
    const QVector<engine::Field>& fields = columns.fields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The order setting as checked column names: "Name", "!Name, Kod Desc".
bool orderSql(const QString& index, const QString& table, QString* out)
{
    QStringList parts;
    for (const QString& item : index.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = item.simplified().split(QLatin1Char(' '));
        QString dir;
        if (words.size() == 2 && (words.last().compare(QLatin1String("Desc"), Qt::CaseInsensitive) == 0 ||
                                  words.last().compare(QLatin1String("Asc"), Qt::CaseInsensitive) == 0))
            dir = QLatin1Char(' ') + words.takeLast().toUpper();
        if (words.size() != 1) return false;
        const QString column = lookup::serverColumn(words.first(), table);
        if (column.isEmpty()) return false;
        parts << column + dir;
    }
    *out = parts.join(QStringLiteral(", "));
    return true;
}

// Closing a handbook window (where rows may have been added, edited or deleted) makes the combos
// over its table read it again.
class HandbookWatcher : public QObject
{
  public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close && o->isWidgetType())
            if (auto* h = qobject_cast<hb*>(o); h && !h->NameTable.isEmpty()) handbookChanged(h->NameTable);
        return false;
    }
};

void watchHandbooks()
{
    static HandbookWatcher* watcher = nullptr;
    if (watcher || !qApp) return;
    watcher = new HandbookWatcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
}

// The server combo: arrows in the closed list only move, a fresh list starts with no entry.
const ui::ComboCore::Behaviour kServer{false, false};

} // namespace

void handbookChanged(const QString& table)
{
    ++store().generations[tableKey(table)];
}

int handbookReads()
{
    return store().reads;
}

cbo::cbo(QWidget* parent, const QString& name) : ui::ComboCore(parent, name, kServer) {}

cbo::~cbo() = default;

void cbo::prepare()
{
    watchHandbooks();
}

bool cbo::fill()
{
    copy_.reset();
    rows_.clear();
    loaded_ = false;
    const QString table = tableKey(Dbf_Out);
    CopyStore& st = store();
    const double connection = core::globals().pnConnect;
    const quint64 generation = st.generations.value(table);

    lookup::ServerSource src;
    QString why, order;
    const bool named = lookup::serverSource(Dbf_Out.trimmed().remove(QLatin1Char('!')), Field_Out, Field_Show,
                                            Filter, &src, &why);
    if (!named || !orderSql(Index, Dbf_Out.trimmed().remove(QLatin1Char('!')), &order)) {
        // A setting that does not pass never reaches the server.
        core::SQLError(Dbf_Out + QStringLiteral(": ") + Field_Show + QLatin1Char(' ') + Filter +
                           QLatin1Char(' ') + Index,
                       named ? QStringLiteral("Недопустимый порядок: ") + Index : why);
        loadItems();
        return false;
    }
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(src.table, src.where) +
                        (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
    QStringList keyParts{QString::number(connection, 'f', 0), sql};
    for (const engine::Value& p : std::as_const(src.params))
        keyParts << QString::number(int(p.kind())) + QLatin1Char(':') + p.toDisplay();
    const QString key = keyParts.join(QChar(0x1f));

    std::shared_ptr<const Copy> copy = st.copies.value(key).lock();
    if (!copy || copy->generation != generation || copy->connection != connection) {
        auto fresh = std::make_shared<Copy>();
        fresh->table = table;
        fresh->connection = connection;
        fresh->generation = generation;
        ++st.reads;
        fresh->ok = core::serverRows(sql, src.params, &fresh->result);
        if (fresh->ok) {
            fresh->keyColumn = columnIndex(fresh->result.columns, src.key);
            fresh->showColumn = columnIndex(fresh->result.columns, src.show);
            if (fresh->keyColumn < 0 || fresh->showColumn < 0) {
                core::SQLError(sql,
                               QStringLiteral("Нет поля ") + (fresh->keyColumn < 0 ? src.key : src.show));
                fresh->ok = false;
            }
        }
        copy = fresh;
        st.copies.insert(key, copy);
    }
    copy_ = copy;

    engine::Session& s = core::session();
    engine::Session::SelectGuard keep(s);
    if (!copy->ok) {
        s.close(NameSelect);
        loadItems();
        return false;
    }
    // The private cursor: the rows whose shown value is not null, every column.
    core::ServerResult own;
    own.columns = copy->result.columns;
    // A number shown is not quoted back to the user.
    const bool number = engine::isNumericType(copy->result.columns.fields().at(copy->showColumn).type);
    for (const QVector<engine::Value>& r : copy->result.rows) {
        const engine::Value shown = r.value(copy->showColumn);
        if (shown.isNull()) continue;
        own.rows.append(r);
        QString text = shown.toDisplay();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        rows_.append(Row{r.value(copy->keyColumn), text, number});
    }
    if (!core::serverResultCursor(own, NameSelect)) core::SQLError(sql, s.lastError());
    loaded_ = true;
    loadItems();
    return true;
}

void cbo::freshen()
{
    const Copy* c = copy_.get();
    if (c && c->generation == store().generations.value(tableKey(Dbf_Out)) &&
        c->connection == core::globals().pnConnect)
        return;
    fill();
}

engine::Value cbo::storedValue() const
{
    return target_.isDefined() ? target_.read() : engine::Value();
}

void cbo::showRow(int row)
{
    if (row > 0)
        if (engine::Alias* own = core::session().alias(NameSelect)) own->go(row);
}

} // namespace ui::oracle
