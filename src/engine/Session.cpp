#include "engine/Session.h"

#include "engine/Sql.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace engine {

namespace {
QString key(const QString& s) { return s.trimmed().toUpper(); }
} // namespace

Session::Session()
{
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    sqlite3_extended_result_codes(db_, 1);
    // Statement journals, sorters and temporary tables stay in memory: a long write transaction
    // (an import, an upgrade) would otherwise write every changed page twice through a temporary file.
    sql::exec(db_, QStringLiteral("PRAGMA temp_store = MEMORY"));
    sql::registerFunctions(db_, &showDeleted_);
    main_ = std::make_unique<Container>(db_, QStringLiteral("main"), QString(), false);
    main_->initialize();
    hook_ = [](Alias& a) {
        const CommitResult r = a.commit(true);
        return r == CommitResult::Ok || r == CommitResult::NothingToDo;
    };
}

Session::~Session()
{
    aliases_.clear();
    selected_ = nullptr;
    clearStatements();
    containers_.clear();
    main_.reset();
    sqlite3_close(db_);
}

void Session::setBusyTimeout(int ms)
{
    busyTimeoutMs_ = ms;
    sqlite3_busy_timeout(db_, ms);
}

bool Session::createContainerFile(const QString& path, QString* error)
{
    sqlite3* db = sql::openConnection(path, true, 5000, error);
    if (!db) return false;
    bool ok;
    {
        Container c(db, QStringLiteral("main"), path, false);
        ok = c.initialize();
        if (!ok && error) *error = c.lastError();
    }
    sqlite3_close(db);
    return ok;
}

QString Session::uniqueSchema(const QString& base) const
{
    QString s = base.trimmed().isEmpty() ? QStringLiteral("db") : base.trimmed();
    if (key(s) == QStringLiteral("MAIN") || key(s) == QStringLiteral("TEMP")) s += QStringLiteral("_db");
    QString candidate = s;
    for (int n = 2; containers_.count(key(candidate)); ++n) candidate = s + QLatin1Char('_') + QString::number(n);
    return candidate;
}

Container* Session::attach(const QString& path, const QString& schema, bool freeTable, QString* error)
{
    if (!QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("Файл %1 не найден").arg(path);
        return nullptr;
    }
    // Prepared statements stay: SQLite prepares them again after the attach by itself.
    sql::Statement st(db_, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(quoteId(schema)));
    st.bindText(1, path);
    if (!st.exec()) {
        if (error) *error = st.error();
        return nullptr;
    }
    st = sql::Statement();
    sql::exec(db_, QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(quoteId(schema)));
    auto c = std::make_unique<Container>(db_, schema, path, freeTable);
    if (!c->initialize()) {
        if (error) *error = c->lastError();
        c.reset();
        detach(schema);
        return nullptr;
    }
    Container* raw = c.get();
    containers_[key(schema)] = std::move(c);
    return raw;
}

bool Session::detach(const QString& schemaRef)
{
    const QString schema = schemaRef; // the container that owns the name goes first
    clearStatements();
    containers_.erase(key(schema));
    QString err;
    const bool ok = sql::exec(db_, QStringLiteral("DETACH DATABASE %1").arg(quoteId(schema)), &err);
    if (!ok) error_ = err;
    return ok;
}

Container* Session::openContainer(const QString& path, const QString& name)
{
    if (Container* c = container(name)) {
        if (QFileInfo(c->path()).canonicalFilePath() == QFileInfo(path).canonicalFilePath()) return c;
        error_ = QStringLiteral("База данных %1 уже открыта").arg(name);
        return nullptr;
    }
    QString err;
    Container* c = attach(path, name, false, &err);
    if (!c) error_ = err;
    return c;
}

Container* Session::container(const QString& name) const
{
    auto it = containers_.find(key(name));
    return it == containers_.end() || it->second->isFree() ? nullptr : it->second.get();
}

bool Session::closeContainer(const QString& name)
{
    Container* c = container(name);
    if (!c) return false;
    for (const QString& a : aliases())
        if (alias(a) && alias(a)->container() == c) close(a);
    return detach(c->schemaName());
}

QString Session::freeTableName(const QString& path) { return QFileInfo(path).completeBaseName(); }

namespace {

// True when the file at `path` holds the free table named after it.
bool holdsFreeTable(const QString& path, int busyTimeoutMs, QString* error)
{
    sqlite3* db = sql::openConnection(path, false, busyTimeoutMs, error);
    if (!db) return false;
    bool ok;
    {
        Container c(db, QStringLiteral("main"), path, true);
        ok = c.knows(Session::freeTableName(path));
    }
    sqlite3_close(db);
    if (!ok && error) *error = QStringLiteral("Файл %1 не содержит таблицы %2").arg(path, Session::freeTableName(path));
    return ok;
}

// Moves a finished file to its name only while that name is free: an atomic rename that never
// replaces, or a hard link where the file system has no such rename.
bool placeWithoutReplacing(const QString& from, const QString& to, bool* exists)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    *exists = false;
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) {
        *exists = true;
        return false;
    }
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return true;
    }
    *exists = errno == EEXIST;
    return false;
}

} // namespace

bool Session::createFreeTable(const QString& path, const Schema& schema, QString* error)
{
    // A file that is there already is never removed or replaced: another workstation may have it
    // open and would go on writing to a deleted file.
    if (QFileInfo::exists(path)) return holdsFreeTable(path, busyTimeoutMs_, error);
    // The table is made complete under a private name beside its place and then moved to its
    // name, so no one ever opens a half-made file and two makers cannot both win.
    QFile::remove(path + QStringLiteral("-journal")); // a journal without its file rolls nothing back
    const QString staged = QStringLiteral("%1.%2-%3.new").arg(path).arg(::getpid()).arg(quintptr(this), 0, 16);
    QFile::remove(staged);
    sqlite3* db = sql::openConnection(staged, true, busyTimeoutMs_, error);
    if (!db) return false;
    bool ok;
    {
        Container c(db, QStringLiteral("main"), staged, true);
        ok = c.initialize() && c.createTable(freeTableName(path), schema);
        if (!ok && error) *error = c.lastError();
    }
    sqlite3_close(db);
    if (!ok) {
        QFile::remove(staged);
        return false;
    }
    bool exists = false;
    const bool placed = placeWithoutReplacing(staged, path, &exists);
    if (!placed) QFile::remove(staged);
    if (placed) return true;
    if (exists) return holdsFreeTable(path, busyTimeoutMs_, error); // another workstation made it meanwhile
    if (error) *error = QStringLiteral("Не удалось создать файл %1").arg(path);
    return false;
}

Alias* Session::use(const QString& table, const QString& aliasName, const QString& containerName)
{
    Container* c = nullptr;
    if (!containerName.isEmpty()) {
        c = container(containerName);
        if (!c) {
            error_ = QStringLiteral("База данных %1 не открыта").arg(containerName);
            return nullptr;
        }
        // Another workstation may have made the table since the catalogue was read.
        if (!c->knows(table)) c->invalidate();
        if (!c->knows(table)) c = nullptr;
    } else {
        for (int pass = 0; pass < 2 && !c; ++pass) {
            for (auto& [k, cont] : containers_) {
                if (pass == 1) cont->invalidate();
                if (!cont->isFree() && cont->knows(table)) {
                    c = cont.get();
                    break;
                }
            }
        }
    }
    if (!c) {
        error_ = QStringLiteral("Таблица %1 не найдена").arg(table);
        return nullptr;
    }
    const QString name = aliasName.trimmed().isEmpty() ? table.trimmed() : aliasName.trimmed();
    if (alias(name)) {
        error_ = QStringLiteral("Псевдоним %1 уже используется").arg(name);
        return nullptr;
    }
    auto a = std::make_unique<Alias>(this, name, c, table.trimmed(), false);
    Alias* raw = a.get();
    aliases_[key(name)] = std::move(a);
    selected_ = raw;
    raw->goTop();
    return raw;
}

Alias* Session::useFree(const QString& path, const QString& aliasName)
{
    const QString table = freeTableName(path);
    const QString name = aliasName.trimmed().isEmpty() ? table : aliasName.trimmed();
    if (alias(name)) {
        error_ = QStringLiteral("Псевдоним %1 уже используется").arg(name);
        return nullptr;
    }
    QString err;
    const QString schema = uniqueSchema(QStringLiteral("f_") + name);
    Container* c = attach(path, schema, true, &err);
    if (!c) {
        error_ = err;
        return nullptr;
    }
    if (!c->knows(table)) {
        error_ = QStringLiteral("Файл %1 не содержит таблицы %2").arg(path, table);
        detach(schema);
        return nullptr;
    }
    auto a = std::make_unique<Alias>(this, name, c, table, false);
    Alias* raw = a.get();
    aliases_[key(name)] = std::move(a);
    freeSchemaOfAlias_.insert(key(name), schema);
    selected_ = raw;
    raw->goTop();
    return raw;
}

Alias* Session::alias(const QString& name) const
{
    // The selected alias is the one asked for most; it is found without building the key.
    if (selected_ && selected_->name().compare(name, Qt::CaseInsensitive) == 0) return selected_;
    auto it = aliases_.find(key(name));
    return it == aliases_.end() ? nullptr : it->second.get();
}

bool Session::select(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        selected_ = nullptr;
        return true;
    }
    Alias* a = alias(name);
    if (!a) {
        error_ = QStringLiteral("Псевдоним %1 не найден").arg(name);
        return false;
    }
    selected_ = a;
    return true;
}

QString Session::selectedName() const { return selected_ ? selected_->name() : QString(); }

QStringList Session::aliases() const
{
    QStringList out;
    for (const auto& [k, a] : aliases_) out << a->name();
    return out;
}

bool Session::runCommitHook(Alias& a) { return hook_ ? hook_(a) : a.commit(true) != CommitResult::Failed; }

void Session::forget(Alias* a)
{
    if (selected_ == a) selected_ = nullptr;
}

bool Session::close(const QString& name)
{
    Alias* a = alias(name);
    if (!a) return false;
    if (a->hasPendingChange()) {
        runCommitHook(*a);
        if (a->hasPendingChange()) a->revert();
    }
    const bool cursor = a->isCursor();
    const QString table = a->tableName();
    forget(a);
    aliases_.erase(key(name));
    if (cursor) {
        clearStatements();
        main_->dropTable(table);
    }
    const QString schema = freeSchemaOfAlias_.take(key(name));
    if (!schema.isEmpty()) detach(schema);
    return true;
}

void Session::closeAll()
{
    for (const QString& a : aliases()) close(a);
    clearStatements();
    while (!containers_.empty()) detach(containers_.begin()->second->schemaName());
    selected_ = nullptr;
    if (txLevel_ > 0) {
        sql::exec(db_, QStringLiteral("ROLLBACK"));
        txLevel_ = 0;
    }
}

Session::SelectGuard::~SelectGuard() { s_.select(name_); }

bool Session::makeCursorTable(const QString& n, const Schema& schema)
{
    // A cursor of the same name is replaced.
    if (alias(n)) close(n);
    clearStatements();
    if (main_->hasTable(n)) main_->dropTable(n);
    if (!main_->createTable(n, schema)) {
        error_ = main_->lastError();
        return false;
    }
    return true;
}

Alias* Session::openCursor(const QString& n)
{
    auto a = std::make_unique<Alias>(this, n, main_.get(), n, true);
    Alias* raw = a.get();
    aliases_[key(n)] = std::move(a);
    selected_ = raw;
    bump();
    raw->goTop();
    return raw;
}

Alias* Session::createCursor(const QString& name, const Schema& schema)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        error_ = QStringLiteral("cursor without a name");
        return nullptr;
    }
    if (!makeCursorTable(n, schema)) return nullptr;
    return openCursor(n);
}

namespace {

// Column definitions of a query's result: the field of the table column it reads when there is
// one, the hint of its name, else a type that holds the value of its first row.
// The containers and the schemas of the tables a query reads, looked up once per query.
struct SchemaCache
{
    QHash<QString, Container*> containers;
    QHash<QString, Schema> schemas;
};

Field resultField(Session& s, sqlite3_stmt* st, int i, const Schema& hints, const QString& name, SchemaCache& cache)
{
    if (const Field* h = hints.find(name)) {
        Field f = *h;
        f.name = name;
        return f;
    }
    const char* db = sqlite3_column_database_name(st, i);
    const char* tbl = sqlite3_column_table_name(st, i);
    const char* col = sqlite3_column_origin_name(st, i);
    if (db && tbl && col) {
        QString table = QString::fromUtf8(tbl);
        if (table.startsWith(QStringLiteral("_t_"))) table = table.mid(3);
        const QString schema = QString::fromUtf8(db);
        Container* c = schema.compare(QStringLiteral("main"), Qt::CaseInsensitive) == 0 ? s.cursors() : nullptr;
        if (!c) c = cache.containers.value(schema.toUpper(), nullptr);
        if (!c) {
            for (const QString& a : s.aliases()) {
                if (Alias* al = s.alias(a); al && al->container()->schemaName().compare(schema, Qt::CaseInsensitive) == 0) {
                    c = al->container();
                    break;
                }
            }
        }
        if (!c) c = s.container(schema);
        if (c) {
            cache.containers.insert(schema.toUpper(), c);
            const QString key = c->schemaName() + QLatin1Char('.') + table;
            auto it = cache.schemas.find(key);
            if (it == cache.schemas.end()) it = cache.schemas.insert(key, c->schema(table));
            if (const Field* f = it->find(QString::fromUtf8(col))) {
                Field out = *f;
                out.name = name;
                return out;
            }
        }
    }
    // No affinity, so the stored values keep their kind; the type is read off them later.
    Field f = Field::make(name, FieldType::Blob);
    f.nullable = true;
    return f;
}

} // namespace

namespace {

// Gives the computed columns (those not `typed`) the type of the values stored in `table`: the
// kind most rows hold, a text as wide as its longest value (a long text beyond 254). True when
// some column was not typed.
bool refineColumns(sqlite3* db, const QString& table, Schema& schema, const QVector<bool>& typed)
{
    bool refined = false;
    for (int i = 0; i < schema.size(); ++i) {
        if (typed.at(i)) continue;
        const QString col = quoteId(schema.at(i).name);
        sql::Statement st(db, QStringLiteral("SELECT typeof(%1), max(length(%1)) FROM %2 WHERE %1 IS NOT NULL "
                                             "GROUP BY typeof(%1) ORDER BY count(*) DESC LIMIT 1")
                                  .arg(col, table));
        Field& f = schema.at(i);
        if (st.ok() && st.step() == SQLITE_ROW) {
            const QString t = st.columnText(0);
            const int len = int(st.columnInt(1));
            if (t == QStringLiteral("integer")) f = Field::make(f.name, FieldType::Integer);
            else if (t == QStringLiteral("real")) f = Field::make(f.name, FieldType::Double);
            else if (t == QStringLiteral("blob")) f = Field::make(f.name, FieldType::Blob);
            else f = len > 254 ? Field::make(f.name, FieldType::Memo) : Field::make(f.name, FieldType::Character, qMax(1, len));
        } else {
            f = Field::make(f.name, FieldType::Character, 1);
        }
        f.nullable = true;
        refined = true;
    }
    return refined;
}

// True when a cursor of the columns `had` can hold rows of the columns `now`: the same names
// (letter case aside), types and decimals, a text column at least as wide.
bool holds(const Schema& had, const Schema& now)
{
    if (had.size() != now.size()) return false;
    for (int i = 0; i < had.size(); ++i) {
        const Field& x = had.at(i);
        const Field& y = now.at(i);
        if (x.name.compare(y.name, Qt::CaseInsensitive) != 0 || x.type != y.type || x.decimals != y.decimals)
            return false;
        if (x.width != y.width && !(x.type == FieldType::Character && y.width < x.width)) return false;
    }
    return true;
}

// Same column names (letter case aside), types, widths and decimals, in the same order.
bool sameColumns(const Schema& a, const Schema& b)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        const Field& x = a.at(i);
        const Field& y = b.at(i);
        if (x.name.compare(y.name, Qt::CaseInsensitive) != 0 || x.type != y.type || x.width != y.width ||
            x.decimals != y.decimals)
            return false;
    }
    return true;
}

} // namespace

Alias* Session::query(const QString& sqlText, const QString& name, const QVector<Value>& params, const Schema& hints)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        error_ = QStringLiteral("cursor without a name");
        return nullptr;
    }
    // The same query into the same cursor again (a list's one-row refresh): what the first run
    // found about its result is reused and the statements stay prepared.
    QString shapeKey = n.toUpper();
    for (const Field& h : hints.fields())
        shapeKey += QStringLiteral("|%1:%2:%3:%4").arg(h.name.toUpper()).arg(QChar(letterOf(h.type))).arg(h.width).arg(h.decimals);
    shapeKey += QLatin1Char('\n') + sqlText;
    {
        const auto known = shapes_.constFind(shapeKey);
        if (known != shapes_.constEnd() && !known->mentions) {
            Alias* old = alias(n);
            if (old && old->isCursor() && old->schema().size() == known->schema.size()) {
                bool failed = false;
                const QueryShape shape = *known;
                if (refill(old, n, sqlText, shape, params, &failed)) return openCursor(n);
                if (failed) return nullptr;
                // Refilled rows the cursor cannot hold, or the tables changed: the long way below.
            }
        }
    }
    // A query that reads the cursor it replaces is first filled under another name.
    bool mentions = false;
    if (alias(n)) {
        static const QRegularExpression word(QStringLiteral("[A-Za-z0-9_]+"));
        for (auto it = word.globalMatch(sqlText); it.hasNext() && !mentions;)
            mentions = it.next().captured(0).compare(n, Qt::CaseInsensitive) == 0;
        if (mentions) {
            const QString staging = QStringLiteral("_qv_staging_") + n;
            if (!query(sqlText, staging, params, hints)) return nullptr;
            Alias* result = query(QStringLiteral("SELECT * FROM %1").arg(quoteId(staging)), n);
            close(staging);
            if (result) select(result->name());
            shapes_.insert(shapeKey, QueryShape{true, Schema(), {}});
            return result;
        }
    }
    // Column names and types from the prepared query.
    Schema schema;
    QVector<bool> typed;
    {
        sql::Statement st(db_, sqlText);
        if (!st.ok()) {
            error_ = st.error();
            return nullptr;
        }
        if (st.columnCount() == 0) {
            error_ = QStringLiteral("the query returns no columns");
            return nullptr;
        }
        QSet<QString> used;
        SchemaCache tables;
        for (int i = 0; i < st.columnCount(); ++i) {
            QString cn = st.columnName(i);
            if (cn.isEmpty() || cn.contains(QLatin1Char('(')) || cn.contains(QLatin1Char(' ')))
                cn = QStringLiteral("Exp_%1").arg(i + 1);
            QString unique = cn;
            for (int k = 2; used.contains(unique.toUpper()); ++k) unique = cn + QLatin1Char('_') + QString::number(k);
            used.insert(unique.toUpper());
            Field f = resultField(*this, st.get(), i, hints, unique, tables);
            typed << (hints.find(unique) || sqlite3_column_origin_name(st.get(), i));
            f.nullable = true;
            schema.append(f);
        }
    }
    if (shapes_.size() > 256) shapes_.clear();
    shapes_.insert(shapeKey, QueryShape{false, schema, typed});
    QStringList cols;
    for (const Field& f : schema.fields()) cols << quoteId(f.name);
    // A cursor of this name with the same columns and no tags is refilled in place: a one-row
    // refresh after each edit then costs one delete and one insert, not a new table, a catalogue
    // write and the loss of every prepared statement.
    Alias* old = alias(n);
    if (old && old->isCursor() && !main_->hasTags(n) &&
        (typed.contains(false) ? old->schema().size() == schema.size() : sameColumns(old->schema(), schema))) {
        const Schema had = old->schema();
        if (old->hasPendingChange()) {
            runCommitHook(*old);
            if (old->hasPendingChange()) old->revert();
        }
        forget(old);
        aliases_.erase(key(n));
        const QString table = main_->storageName(n);
        sql::Statement ins(db_, QStringLiteral("INSERT INTO %1(%2) %3").arg(table, cols.join(QStringLiteral(", ")), sqlText));
        for (int i = 0; i < params.size(); ++i) ins.bind(i + 1, params.at(i));
        QString failed;
        if (!ins.ok()) failed = ins.error();
        else if (!sql::exec(db_, QStringLiteral("DELETE FROM %1").arg(table), &failed)) {
        } else if (!ins.exec()) failed = ins.error();
        if (!failed.isEmpty()) {
            error_ = failed;
            clearStatements();
            main_->dropTable(n);
            return nullptr;
        }
        Schema now = schema;
        refineColumns(db_, table, now, typed);
        if (holds(had, now)) return openCursor(n);
        // The new rows need other columns: the cursor is made anew below.
        clearStatements();
        main_->dropTable(n);
    }
    if (!makeCursorTable(n, schema)) return nullptr;
    {
        sql::Statement ins(db_, QStringLiteral("INSERT INTO %1(%2) %3")
                                    .arg(main_->storageName(n), cols.join(QStringLiteral(", ")), sqlText));
        for (int i = 0; i < params.size(); ++i) ins.bind(i + 1, params.at(i));
        if (!ins.ok() || !ins.exec()) {
            error_ = ins.error();
            main_->dropTable(n);
            return nullptr;
        }
    }
    // Columns of computed values take the type of their first stored value.
    const bool refined = refineColumns(db_, main_->storageName(n), schema, typed);
    if (refined) {
        sql::Statement del(db_, QStringLiteral("DELETE FROM %1 WHERE tbl = ?1").arg(QStringLiteral("main._qv_fields")));
        del.bindText(1, n);
        del.exec();
        sql::Statement ins(db_, QStringLiteral("INSERT INTO main._qv_fields(tbl, pos, name, type, width, decimals, "
                                               "nullable, nocp) VALUES(?1,?2,?3,?4,?5,?6,1,0)"));
        for (int i = 0; i < schema.size(); ++i) {
            const Field& f = schema.at(i);
            ins.bindText(1, n);
            ins.bindInt(2, i + 1);
            ins.bindText(3, f.name);
            ins.bindText(4, QString(QChar(letterOf(f.type))));
            ins.bindInt(5, f.width);
            ins.bindInt(6, f.decimals);
            ins.exec();
        }
        main_->invalidate();
    }
    return openCursor(n);
}

// Refills the cursor `n` in place with the query whose result `shape` describes, through
// statements kept prepared. False when the cursor's columns are not those of the shape (nothing
// changed then), or when the new rows need other columns or the tables changed under the query
// (the cursor is dropped, to be made anew); `failed` when the query failed (the error kept).
bool Session::refill(Alias* old, const QString& n, const QString& sqlText, const QueryShape& shape,
                     const QVector<Value>& params, bool* failed)
{
    *failed = false;
    const Schema had = old->schema();
    for (int i = 0; i < had.size(); ++i) {
        const Field& x = had.at(i);
        const Field& y = shape.schema.at(i);
        if (x.name.compare(y.name, Qt::CaseInsensitive) != 0) return false;
        if (shape.typed.at(i) && (x.type != y.type || x.width != y.width || x.decimals != y.decimals)) return false;
    }
    if (main_->hasTags(n)) return false;
    // Computed columns must take the new values as they are: what a fresh cursor would give them.
    QStringList fits;
    for (int i = 0; i < had.size(); ++i) {
        if (shape.typed.at(i)) continue;
        const Field& x = had.at(i);
        const QString c = quoteId(x.name);
        switch (x.type) {
        case FieldType::Integer: fits << QStringLiteral("(%1 IS NULL OR typeof(%1) = 'integer')").arg(c); break;
        case FieldType::Double: fits << QStringLiteral("(%1 IS NULL OR typeof(%1) = 'real')").arg(c); break;
        case FieldType::Blob: fits << QStringLiteral("(%1 IS NULL OR typeof(%1) = 'blob')").arg(c); break;
        case FieldType::Memo: fits << QStringLiteral("(%1 IS NULL OR typeof(%1) = 'text')").arg(c); break;
        case FieldType::Character:
            fits << QStringLiteral("(%1 IS NULL OR (typeof(%1) = 'text' AND length(%1) <= %2))").arg(c).arg(x.width);
            break;
        default: return false;
        }
    }
    if (old->hasPendingChange()) {
        runCommitHook(*old);
        if (old->hasPendingChange()) old->revert();
    }
    QStringList cols;
    for (const Field& f : shape.schema.fields()) cols << quoteId(f.name);
    const QString table = main_->storageName(n);
    // The three statements are held together: the cache must not be emptied between them.
    if (statements_.size() > 250) clearStatements();
    sqlite3_stmt* ins = cached(QStringLiteral("INSERT INTO %1(%2) %3").arg(table, cols.join(QStringLiteral(", ")), sqlText));
    sqlite3_stmt* del = cached(QStringLiteral("DELETE FROM %1").arg(table));
    sqlite3_stmt* check =
        fits.isEmpty() ? nullptr
                       : cached(QStringLiteral("SELECT count(*) FROM %1 WHERE NOT (%2)").arg(table, fits.join(QStringLiteral(" AND "))));
    if (!ins || !del || (!fits.isEmpty() && !check)) return false;
    forget(old);
    aliases_.erase(key(n));
    const auto drop = [&] {
        clearStatements();
        main_->dropTable(n);
    };
    int rc = sqlite3_step(del);
    sqlite3_reset(del);
    if (rc != SQLITE_DONE) {
        error_ = sql::lastError(db_);
        drop();
        *failed = true;
        return false;
    }
    for (int i = 0; i < params.size(); ++i) sql::bindValue(ins, i + 1, params.at(i));
    rc = sqlite3_step(ins);
    const bool reprepared = sqlite3_stmt_status(ins, SQLITE_STMTSTATUS_REPREPARE, 1) > 0;
    sqlite3_reset(ins);
    sqlite3_clear_bindings(ins);
    if (rc != SQLITE_DONE) {
        error_ = sql::lastError(db_);
        drop();
        // A query that no longer fits its first shape is tried the long way, which reports it.
        *failed = !reprepared;
        return false;
    }
    bool fit = !reprepared;
    if (fit && check) {
        fit = sqlite3_step(check) == SQLITE_ROW && sqlite3_column_int64(check, 0) == 0;
        sqlite3_reset(check);
    }
    if (!fit) {
        drop();
        return false;
    }
    return true;
}

bool Session::execute(const QString& sqlText, const QVector<Value>& params)
{
    sql::Statement st(db_, sqlText);
    if (!st.ok()) {
        error_ = st.error();
        return false;
    }
    for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params.at(i));
    const bool readOnly = sqlite3_stmt_readonly(st.get());
    const bool ok = st.exec();
    if (!ok) error_ = st.error();
    if (!readOnly) {
        bump();
        clearStatements();
        // A change of the files' structure is not seen by the catalogues before it is committed.
        static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|DROP|ALTER)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (ddl.match(sqlText).hasMatch()) {
            main_->invalidate();
            for (auto& [k, c] : containers_) c->invalidate();
        }
    }
    return ok;
}

Value Session::scalar(const QString& sqlText, const QVector<Value>& params, bool* ok)
{
    sql::Statement st(db_, sqlText);
    if (!st.ok()) {
        error_ = st.error();
        if (ok) *ok = false;
        return Value();
    }
    for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params.at(i));
    const int rc = st.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        error_ = st.error();
        if (ok) *ok = false;
        return Value();
    }
    if (ok) *ok = true;
    return rc == SQLITE_ROW ? st.columnRaw(0) : Value();
}

bool Session::begin()
{
    QString err;
    if (!sql::exec(db_, QStringLiteral("SAVEPOINT qv_tx%1").arg(txLevel_ + 1), &err)) {
        error_ = err;
        return false;
    }
    ++txLevel_;
    return true;
}

bool Session::commitTransaction()
{
    if (txLevel_ == 0) return false;
    QString err;
    if (!sql::exec(db_, QStringLiteral("RELEASE qv_tx%1").arg(txLevel_), &err)) {
        error_ = err;
        return false;
    }
    --txLevel_;
    return true;
}

bool Session::rollback()
{
    if (txLevel_ == 0) return false;
    QString err;
    const bool ok = sql::exec(db_, QStringLiteral("ROLLBACK TO qv_tx%1; RELEASE qv_tx%1;").arg(txLevel_), &err);
    if (!ok) error_ = err;
    --txLevel_;
    bump();
    for (auto& [k, a] : aliases_) a->refresh();
    return ok;
}

void Session::setShowDeleted(bool show)
{
    if (show == showDeleted_) return;
    showDeleted_ = show;
    bump();
}

sqlite3_stmt* Session::cached(const QString& sqlText)
{
    auto it = statements_.constFind(sqlText);
    if (it != statements_.constEnd()) return *it;
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sqlText.toUtf8();
    if (sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        error_ = sql::lastError(db_);
        sqlite3_finalize(st);
        return nullptr;
    }
    if (statements_.size() > 256) clearStatements();
    statements_.insert(sqlText, st);
    return st;
}

void Session::clearStatements()
{
    for (sqlite3_stmt* st : std::as_const(statements_)) sqlite3_finalize(st);
    statements_.clear();
    shapes_.clear();
}

} // namespace engine
