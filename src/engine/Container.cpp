/*
 * Keeps a catalogue of tables, columns, index tags and settings inside one SQLite schema and turns
 * changes to it into DDL. Rows live in a prefixed table with a _deleted mark, and a view under the
 * plain name, with INSTEAD OF triggers, stands in front of it. Creating, altering, compacting and
 * dropping tables or tags runs in a named savepoint together with the catalogue rows. Cached
 * lookups pass through loadSchemas(), which rereads when version numbers move, and writers of
 * cached data call invalidate(). initialize() has to run first, and ExclusiveUse offers a
 * Container inside one exclusive transaction on its own connection.
 */
#include "engine/Container.h"

#include "engine/Sql.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <sqlite3.h>

namespace engine {

namespace {
// loadSchemas() depends on this prefix being three characters long: it matches the same letters in
// a LIKE pattern and cuts them off with substr(name, 4). A change here has to be made there too,
// and existing files would still hold the old names.
const QString kTablePrefix = QStringLiteral("_t_");
// Index names share one namespace per schema, so a tag's index also carries its table's name: tag
// CUST of table Orders becomes _i_Orders_CUST. Two tables can therefore have tags of the same
// name.
const QString kIndexPrefix = QStringLiteral("_i_");

// The form in which the cached sets and hashes hold a table name, so lookups ignore letter case
// and outer blanks: " Orders" and "ORDERS" give the same key.
QString tableKey(const QString& t) { return t.trimmed().toUpper(); }
} // namespace

// Does no database work; the catalogue tables are made by initialize(). The connection is
// borrowed, and whoever owns it must keep it open until this object is gone.
Container::Container(sqlite3* db, QString schema, QString path, bool freeTable)
    : db_(db), schema_(std::move(schema)), path_(std::move(path)), free_(freeTable)
{
}

// The three cached statements belong to this object and have to be finalized before the connection
// closes, since sqlite3_close refuses while statements remain. Those never prepared are null,
// which sqlite3_finalize accepts.
Container::~Container()
{
    sqlite3_finalize(insertFieldStmt_);
    sqlite3_finalize(versionStmt_);
    sqlite3_finalize(dataVersionStmt_);
}

// Qualifies an object with this container's schema, so the same name in another attached file is
// not hit by mistake. Some SQLite clauses do not take a qualified name, and the callers below use
// quoteId() alone there.
QString Container::q(const QString& object) const { return quoteId(schema_) + QLatin1Char('.') + quoteId(object); }

// error_ changes only on failure, so it means something only after a false result. A rollback that
// fails would overwrite the first message, which is why callers copy error_ before rolling back.
bool Container::exec(const QString& sql) const
{
    QString err;
    if (!sql::exec(db_, sql, &err)) {
        error_ = err;
        return false;
    }
    return true;
}

// Returns early when the catalogue is there, so opening an existing file writes nothing. Testing
// for _qv_tags is enough because it is the last table created and all four are made under one
// savepoint.
bool Container::initialize()
{
    sql::Statement st(db_, QStringLiteral("SELECT count(*) FROM %1 WHERE type='table' AND name='_qv_tags'")
                               .arg(q(QStringLiteral("sqlite_master"))));
    if (!st.ok()) {
        error_ = st.error();
        return false;
    }
    if (st.step() == SQLITE_ROW && st.columnInt(0) > 0) return true;
    // The table and tag columns compare with NOCASE, so the WHERE clauses elsewhere match a name
    // in any ASCII letter case and the primary keys refuse two spellings of one name. INSERT OR
    // IGNORE leaves a format or kind already recorded as it is.
    const QString ddl = QStringLiteral(
                            "CREATE TABLE IF NOT EXISTS %1(name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, "
                            "comment TEXT NOT NULL DEFAULT '', pending INTEGER NOT NULL DEFAULT 0);"
                            "CREATE TABLE IF NOT EXISTS %2(tbl TEXT NOT NULL COLLATE NOCASE, pos INTEGER NOT NULL, "
                            "name TEXT NOT NULL COLLATE NOCASE, type TEXT NOT NULL, width INTEGER NOT NULL, "
                            "decimals INTEGER NOT NULL, nullable INTEGER NOT NULL, nocp INTEGER NOT NULL, "
                            "caption TEXT NOT NULL DEFAULT '', defa TEXT NOT NULL DEFAULT '', "
                            "rule TEXT NOT NULL DEFAULT '', err TEXT NOT NULL DEFAULT '', PRIMARY KEY(tbl, name));"
                            "CREATE TABLE IF NOT EXISTS %3(key TEXT NOT NULL PRIMARY KEY, value TEXT);"
                            "CREATE TABLE IF NOT EXISTS %4(tbl TEXT NOT NULL COLLATE NOCASE, tag TEXT NOT NULL "
                            "COLLATE NOCASE, expr TEXT NOT NULL, cond TEXT NOT NULL DEFAULT '', "
                            "descending INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(tbl, tag));"
                            "INSERT OR IGNORE INTO %3(key, value) VALUES('format', '1'), ('kind', '%5');")
                            .arg(q(QStringLiteral("_qv_tables")), q(QStringLiteral("_qv_fields")),
                                 q(QStringLiteral("_qv_meta")), q(QStringLiteral("_qv_tags")),
                                 free_ ? QStringLiteral("free") : QStringLiteral("database"));
    // Finalizes the query on sqlite_master before the schema changes, so that no read is left open
    // while the DDL runs.
    st = sql::Statement();
    // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so a RELEASE must follow
    // it; without that the transaction would stay open. The comma expression makes the failing
    // path return false whatever the rollback gives.
    return exec(QStringLiteral("SAVEPOINT qv_init;") + ddl + QStringLiteral("RELEASE qv_init;")) ||
           (exec(QStringLiteral("ROLLBACK TO qv_init; RELEASE qv_init;")), false);
}

// Names come from the catalogue in the order they were registered, with their spelling kept. A
// name may be listed although its stored table is gone; pruneMissing() looks for just those.
QStringList Container::tables() const
{
    QStringList out;
    sql::Statement st(db_, QStringLiteral("SELECT name FROM %1 ORDER BY rowid").arg(q(QStringLiteral("_qv_tables"))));
    while (st.ok() && st.step() == SQLITE_ROW) out << st.columnText(0);
    return out;
}

// True when the stored table itself exists in sqlite_master, whatever the catalogue says. knows()
// asks the opposite question, whether column rows are recorded, so the two can differ for a
// half-present table.
bool Container::hasTable(const QString& table) const
{
    loadSchemas();
    return stored_.contains(tableKey(table));
}

bool Container::knows(const QString& table) const
{
    loadSchemas();
    return schemas_.contains(tableKey(table));
}

// For table Orders in schema main this gives _t_Orders qualified with main, each part quoted. It
// bypasses the view, so rows marked deleted are included.
QString Container::storageName(const QString& table) const { return q(kTablePrefix + table.trimmed()); }
QString Container::viewName(const QString& table) const { return q(table.trimmed()); }

// Forces the next loadSchemas() to read everything again. The sets of stored, tagged and pending
// tables keep their old content until then, which does no harm as long as each reader calls
// loadSchemas() first.
void Container::invalidate() const
{
    schemasLoaded_ = false;
    schemas_.clear();
}

namespace {
qint64 pragmaValue(sqlite3* db, sqlite3_stmt*& st, const QString& sql)
{
    if (!st) {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v3(db, u.constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            // st goes back to null so that the next call tries to prepare it again.
            sqlite3_finalize(st);
            st = nullptr;
            return -2;
        }
    }
    qint64 v = -2;
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    // Without the reset the statement would stay active and could hold a read lock on the file
    // between calls.
    sqlite3_reset(st);
    return v;
}
} // namespace

unsigned Container::pagerVersion() const
{
    // The name is converted once and kept, since this runs on nearly every cached lookup.
    if (schemaUtf8_.isEmpty()) schemaUtf8_ = schema_.toUtf8();
    unsigned v = 0;
    // On failure the largest unsigned value is returned in place of a version number.
    if (sqlite3_file_control(db_, schemaUtf8_.constData(), SQLITE_FCNTL_DATA_VERSION, &v) != SQLITE_OK) return ~0u;
    return v;
}

void Container::loadSchemas() const
{
    // The cached catalogue holds while neither the file's schema nor its data changed.
    if (schemasLoaded_ && trusted_) return;
    // The pager's own count of changes, asked without running a statement: unchanged, nothing was
    // committed to the file, here or elsewhere, since the catalogue was read.
    const unsigned fileVersion = pagerVersion();
    if (schemasLoaded_ && fileVersion == fileVersion_) return;
    qint64 v = pragmaValue(db_, versionStmt_, QStringLiteral("PRAGMA %1.schema_version").arg(quoteId(schema_)));
    qint64 d = pragmaValue(db_, dataVersionStmt_, QStringLiteral("PRAGMA %1.data_version").arg(quoteId(schema_)));
    if (schemasLoaded_ && v == schemaVersion_ && d == dataVersion_) {
        fileVersion_ = fileVersion;
        return;
    }
    // The catalogue is read as one snapshot: a read transaction keeps another workstation from
    // committing a table between the statements below (a nested one inside a transaction).
    const bool snapshot = sql::exec(db_, QStringLiteral("SAVEPOINT qv_catalogue"));
    // Another connection may have committed since the numbers were read above. Reading them again
    // inside the savepoint ties them to the same state of the file as the rows that follow.
    if (snapshot) {
        v = pragmaValue(db_, versionStmt_, QStringLiteral("PRAGMA %1.schema_version").arg(quoteId(schema_)));
        d = pragmaValue(db_, dataVersionStmt_, QStringLiteral("PRAGMA %1.data_version").arg(quoteId(schema_)));
    }
    // Releases the savepoint on leaving the function. The statements below are declared later and
    // so destroyed earlier, which means they are finalized by the time the read transaction ends.
    struct Release {
        sqlite3* db;
        bool on;
        ~Release()
        {
            if (on) sql::exec(db, QStringLiteral("RELEASE qv_catalogue"));
        }
    } release{db_, snapshot};
    schemas_.clear();
    stored_.clear();
    tagged_.clear();
    pending_.clear();
    {
        // Rows in the order they were written, which within a table is column order; a table's
        // rows follow one another except where columns were added later, and are gathered by
        // the table's name as stored (compared as bytes, so the key is built once per run).
        sql::Statement st(db_, QStringLiteral("SELECT tbl, name, type, width, decimals, nullable, nocp, caption, defa, "
                                              "rule, err, pos FROM %1 ORDER BY rowid")
                                   .arg(q(QStringLiteral("_qv_fields"))));
        sqlite3_stmt* r = st.get();
        // Reads the column's bytes directly with their length, so an empty or NULL column costs no
        // conversion and gives a null QString.
        const auto textAt = [r](int i) {
            const int n = sqlite3_column_bytes(r, i);
            return n > 0 ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(r, i)), n) : QString();
        };
        struct Gathered {
            QVector<Field> fields;
            QVector<int> pos;
        };
        QHash<QString, Gathered> gathered;
        QByteArray lastTable;
        Gathered* into = nullptr;
        while (st.ok() && st.step() == SQLITE_ROW) {
            const QByteArray table(reinterpret_cast<const char*>(sqlite3_column_text(r, 0)), sqlite3_column_bytes(r, 0));
            // A new run starts when the stored table name changes. With rows for Cust, Cust,
            // Orders, Cust there are three runs, and the last one finds the CUST entry again and
            // appends to it.
            if (!into || table != lastTable) {
                // This lookup may insert and so move the entries of the hash. The pointer stays
                // good because it is fetched anew at each such lookup and nothing else inserts
                // while rows are read.
                into = &gathered[tableKey(QString::fromUtf8(table))];
                lastTable = table;
            }
            Field f;
            f.name = textAt(1);
            // A row with an empty type becomes a Character column.
            FieldType t = FieldType::Character;
            if (sqlite3_column_bytes(r, 2) > 0) fieldTypeFromLetter(QLatin1Char(char(sqlite3_column_text(r, 2)[0])), &t);
            f.type = t;
            f.width = sqlite3_column_int(r, 3);
            f.decimals = sqlite3_column_int(r, 4);
            f.nullable = sqlite3_column_int(r, 5) != 0;
            f.noCodePage = sqlite3_column_int(r, 6) != 0;
            f.caption = textAt(7);
            f.defaultExpr = textAt(8);
            f.rule = textAt(9);
            f.ruleError = textAt(10);
            into->fields.append(std::move(f));
            into->pos.append(sqlite3_column_int(r, 11));
        }
        for (auto it = gathered.begin(); it != gathered.end(); ++it) {
            Gathered& g = it.value();
            // Sorts an index list rather than the fields, so that the two parallel vectors need
            // not be moved together. Positions 1, 3, 2 give the order 0, 2, 1, and the fields are
            // copied in that order. Rows already in position order, the usual case, skip all this.
            if (!std::is_sorted(g.pos.begin(), g.pos.end())) {
                QVector<int> order(g.pos.size());
                std::iota(order.begin(), order.end(), 0);
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return g.pos.at(a) < g.pos.at(b); });
                QVector<Field> sorted;
                sorted.reserve(order.size());
                for (int i : order) sorted.append(g.fields.at(i));
                g.fields = std::move(sorted);
            }
            schemas_.insert(it.key(), Schema(std::move(g.fields)));
        }
    }
    // The underscore is a wildcard in LIKE, hence the escapes; without them a name such as "atb1"
    // would match too. SQL counts characters from 1, so substr from 4 turns _t_Orders into Orders.
    sql::Statement tables(db_, QStringLiteral("SELECT substr(name, 4) FROM %1 WHERE type='table' AND name LIKE '\\_t\\_%' ESCAPE '\\'")
                                   .arg(q(QStringLiteral("sqlite_master"))));
    while (tables.ok() && tables.step() == SQLITE_ROW) stored_.insert(tableKey(tables.columnText(0)));
    sql::Statement tags(db_, QStringLiteral("SELECT DISTINCT tbl FROM %1").arg(q(QStringLiteral("_qv_tags"))));
    while (tags.ok() && tags.step() == SQLITE_ROW) tagged_.insert(tableKey(tags.columnText(0)));
    sql::Statement pend(db_, QStringLiteral("SELECT name FROM %1 WHERE pending <> 0").arg(q(QStringLiteral("_qv_tables"))));
    while (pend.ok() && pend.step() == SQLITE_ROW) pending_.insert(tableKey(pend.columnText(0)));
    schemaVersion_ = v;
    dataVersion_ = d;
    fileVersion_ = pagerVersion(); // inside the snapshot: the version of what was read
    schemasLoaded_ = true;
}

// Returns an empty Schema for an unknown table; addColumn() and compact() take that as "no table".
Schema Container::schema(const QString& table) const
{
    loadSchemas();
    return schemas_.value(tableKey(table));
}

// Replaces the view and its triggers to match the given columns. Dropping the view also drops its
// triggers, so the CREATE TRIGGER statements meet no old ones. No savepoint is opened here;
// createTable(), addColumn() and compact() call it inside theirs, so a failure is undone with the
// rest.
bool Container::rebuildView(const QString& table, const Schema& schema)
{
    const QString t = table.trimmed();
    // Left without a schema on purpose: SQLite refuses qualified table names in the INSERT and
    // UPDATE statements of a trigger body, and resolves them in the trigger's own schema.
    const QString stored = quoteId(kTablePrefix + t);
    QStringList cols, newCols, sets;
    bool hasId = false;
    for (const Field& f : schema.fields()) {
        const QString c = quoteId(f.name);
        cols << c;
        if (f.nullable) {
            newCols << QStringLiteral("NEW.") + c;
        } else {
            // Takes the text after the last " DEFAULT " of the column's definition. A definition
            // of Qty ending in DEFAULT 0 gives coalesce(NEW."Qty", 0), so an insert through the
            // view that leaves Qty out stores 0 instead of breaking NOT NULL. It relies on the
            // default being the last clause of the definition.
            const QString def = f.sqlDefinition().section(QStringLiteral(" DEFAULT "), -1);
            newCols << QStringLiteral("coalesce(NEW.%1, %2)").arg(c, def);
        }
        sets << QStringLiteral("%1 = %2").arg(c, newCols.last());
        // A view has no rowid to find the stored row by, so update and delete need an Id column.
        // Tables without one get just the insert trigger, and SQLite refuses the other two kinds
        // of write on their view.
        if (f.name.compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0) hasId = true;
    }
    QString ddl = QStringLiteral("DROP VIEW IF EXISTS %1;").arg(q(t));
    // The view's test is one that other SQLite programs can run: they see the rows not deleted.
    const QString shown = QStringLiteral("(_deleted = 0 OR %1)").arg(QLatin1String(sql::kShowDeletedTest));
    ddl += QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3 WHERE %4;").arg(q(t), cols.join(QStringLiteral(", ")), stored, shown);
    // Writes through the view reach the stored table; a delete only marks the row.
    ddl += QStringLiteral("CREATE TRIGGER %1 INSTEAD OF INSERT ON %2 BEGIN INSERT INTO %3(%4) VALUES(%5); END;")
               .arg(q(QStringLiteral("_tr_") + t + QStringLiteral("_ins")), quoteId(t), stored,
                    cols.join(QStringLiteral(", ")), newCols.join(QStringLiteral(", ")));
    if (hasId) {
        // IS, unlike =, also matches a NULL Id. The visibility test is repeated so that a hidden
        // deleted row with the same Id is not changed along with the visible one.
        ddl += QStringLiteral("CREATE TRIGGER %1 INSTEAD OF UPDATE ON %2 BEGIN UPDATE %3 SET %4 WHERE \"Id\" IS "
                              "OLD.\"Id\" AND %5; END;")
                   .arg(q(QStringLiteral("_tr_") + t + QStringLiteral("_upd")), quoteId(t), stored,
                        sets.join(QStringLiteral(", ")), shown);
        // The test on _deleted skips rows already marked, which spares them a write that changes
        // nothing.
        ddl += QStringLiteral("CREATE TRIGGER %1 INSTEAD OF DELETE ON %2 BEGIN UPDATE %3 SET _deleted = 1 WHERE "
                              "\"Id\" IS OLD.\"Id\" AND _deleted = 0; END;")
                   .arg(q(QStringLiteral("_tr_") + t + QStringLiteral("_del")), quoteId(t), stored);
    }
    return exec(ddl);
}

// Builds the stored table, its view and its catalogue rows under one savepoint. The checks that
// need no database change come first, so a refusal there leaves nothing to undo.
bool Container::createTable(const QString& table, const Schema& schema, const QString& comment)
{
    const QString t = table.trimmed();
    if (t.isEmpty() || schema.isEmpty()) {
        error_ = QStringLiteral("a table needs a name and at least one column");
        return false;
    }
    if (hasTable(t)) {
        error_ = QStringLiteral("table %1 already exists").arg(t);
        return false;
    }
    QStringList defs{QStringLiteral("_deleted INTEGER NOT NULL DEFAULT 0")};
    QSet<QString> seen;
    for (const Field& f : schema.fields()) {
        // SQLite ignores ASCII letter case in column names, so Name and NAME count as the same
        // column. Checking here gives a message that names the column.
        if (seen.contains(f.name.toUpper())) {
            error_ = QStringLiteral("column %1 appears twice").arg(f.name);
            return false;
        }
        seen.insert(f.name.toUpper());
        defs << f.sqlDefinition();
    }
    if (!exec(QStringLiteral("SAVEPOINT qv_create"))) return false;
    bool ok = exec(QStringLiteral("CREATE TABLE %1(%2)").arg(storageName(t), defs.join(QStringLiteral(", "))));
    if (ok) ok = rebuildView(t, schema);
    if (ok) {
        sql::Statement ins(db_, QStringLiteral("INSERT OR REPLACE INTO %1(name, comment, pending) VALUES(?1, ?2, 0)")
                                    .arg(q(QStringLiteral("_qv_tables"))));
        ins.bindText(1, t);
        ins.bindText(2, comment);
        ok = ins.exec();
        if (!ok) error_ = ins.error();
    }
    if (ok) {
        // hasTable() looks at stored tables alone, so column rows may remain from a table whose
        // storage is gone. They would collide with the primary key (tbl, name) on insert.
        exec(QStringLiteral("DELETE FROM %1 WHERE tbl = %2").arg(q(QStringLiteral("_qv_fields")), quoteText(t)));
        // Positions count from 1: the field at index 0 is stored with pos 1. addColumn() carries
        // on from there with size() + 1.
        for (int i = 0; ok && i < schema.size(); ++i) ok = insertField(t, i + 1, schema.at(i));
    }
    if (ok) ok = exec(QStringLiteral("RELEASE qv_create"));
    if (!ok) {
        const QString err = error_;
        exec(QStringLiteral("ROLLBACK TO qv_create; RELEASE qv_create;"));
        error_ = err;
    }
    // Needed after a failure too, so that nothing read while the savepoint was open outlives the
    // rollback.
    invalidate();
    return ok;
}

// Opens no savepoint of its own; createTable() and addColumn() call it within theirs, which also
// removes the rows already written when a later one fails.
bool Container::insertField(const QString& table, int pos, const Field& f)
{
    // One prepared statement serves every catalogue row (a table's columns are written in a row).
    if (!insertFieldStmt_) {
        const QByteArray u = QStringLiteral("INSERT INTO %1(tbl, pos, name, type, width, decimals, nullable, nocp, "
                                            "caption, defa, rule, err) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)")
                                 .arg(q(QStringLiteral("_qv_fields")))
                                 .toUtf8();
        if (sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &insertFieldStmt_, nullptr) !=
            SQLITE_OK) {
            error_ = sql::lastError(db_);
            sqlite3_finalize(insertFieldStmt_);
            insertFieldStmt_ = nullptr;
            return false;
        }
    }
    sqlite3_stmt* ins = insertFieldStmt_;
    const auto text = [ins](int i, const QString& v) {
        // The byte array dies when the lambda returns, before the statement runs, so
        // SQLITE_TRANSIENT makes SQLite take its own copy.
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(ins, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    text(1, table);
    sqlite3_bind_int(ins, 2, pos);
    text(3, f.name);
    const char letter = letterOf(f.type);
    // One byte with an explicit length, since a single char has no terminating zero.
    sqlite3_bind_text(ins, 4, &letter, 1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 5, f.width);
    sqlite3_bind_int(ins, 6, f.decimals);
    sqlite3_bind_int(ins, 7, f.nullable);
    sqlite3_bind_int(ins, 8, f.noCodePage);
    text(9, f.caption);
    text(10, f.defaultExpr);
    text(11, f.rule);
    text(12, f.ruleError);
    const int rc = sqlite3_step(ins);
    const bool ok = rc == SQLITE_DONE;
    if (!ok) error_ = sql::lastError(db_);
    // The reset ends the statement so that it does not stay active when the caller releases its
    // savepoint, and clearing the bindings frees the copied texts. The error message is taken
    // before both.
    sqlite3_reset(ins);
    sqlite3_clear_bindings(ins);
    return ok;
}

// Adds the column to the stored table, the catalogue and the view in one savepoint. The view lists
// its columns by name, so it would not show the new one without being rebuilt.
bool Container::addColumn(const QString& table, const Field& field)
{
    const QString t = table.trimmed();
    Schema s = schema(t);
    if (s.isEmpty()) {
        error_ = QStringLiteral("no table %1").arg(t);
        return false;
    }
    if (s.indexOf(field.name) >= 0) {
        error_ = QStringLiteral("column %1 exists").arg(field.name);
        return false;
    }
    if (!exec(QStringLiteral("SAVEPOINT qv_addcol"))) return false;
    bool ok = exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(storageName(t), field.sqlDefinition()));
    // The Schema copy does not hold the new field yet, so a table of five columns gives position
    // 6.
    if (ok) ok = insertField(t, s.size() + 1, field);
    if (ok) {
        s.append(field);
        ok = rebuildView(t, s);
    }
    if (ok) ok = exec(QStringLiteral("RELEASE qv_addcol"));
    if (!ok) {
        const QString err = error_;
        exec(QStringLiteral("ROLLBACK TO qv_addcol; RELEASE qv_addcol;"));
        error_ = err;
    }
    invalidate();
    return ok;
}

// Dropping the table takes its indexes along, so the tags need no DDL of their own, just the
// deletion of their rows. With IF EXISTS in both drops, a table that is not there counts as
// dropped.
bool Container::dropTable(const QString& table)
{
    const QString t = table.trimmed();
    QString ddl = QStringLiteral("SAVEPOINT qv_drop; DROP VIEW IF EXISTS %1; DROP TABLE IF EXISTS %2;")
                      .arg(q(t), storageName(t));
    ddl += QStringLiteral("DELETE FROM %1 WHERE name = %4; DELETE FROM %2 WHERE tbl = %4; DELETE FROM %3 WHERE tbl = %4;")
               .arg(q(QStringLiteral("_qv_tables")), q(QStringLiteral("_qv_fields")), q(QStringLiteral("_qv_tags")),
                    quoteText(t));
    ddl += QStringLiteral("RELEASE qv_drop;");
    const bool ok = exec(ddl);
    if (!ok) exec(QStringLiteral("ROLLBACK TO qv_drop; RELEASE qv_drop;"));
    invalidate();
    return ok;
}

// Returns false both when the statement fails and when no such column is recorded; error_ is set
// in the first case alone.
bool Container::setCaption(const QString& table, const QString& field, const QString& caption)
{
    sql::Statement st(db_, QStringLiteral("UPDATE %1 SET caption = ?3 WHERE tbl = ?1 AND name = ?2")
                               .arg(q(QStringLiteral("_qv_fields"))));
    st.bindText(1, table.trimmed());
    st.bindText(2, field.trimmed());
    st.bindText(3, caption);
    const bool ok = st.exec();
    if (!ok) error_ = st.error();
    // Captions are part of the cached Schema, and this update by the same connection moves neither
    // of the version numbers that loadSchemas() compares.
    invalidate();
    return ok && sqlite3_changes(db_) > 0;
}

// Looks into the cached Schema directly instead of copying it through schema(). The pointer is
// good until the cache is next cleared, so a copy of the text is returned.
QString Container::caption(const QString& table, const QString& field) const
{
    const Field* f = nullptr;
    loadSchemas();
    auto it = schemas_.constFind(tableKey(table));
    if (it != schemas_.constEnd()) f = it->find(field);
    return f ? f->caption : QString();
}

// Table comments are read from the file on each call and are not cached, so there is no
// invalidate() here. A table without a catalogue row gives false.
bool Container::setComment(const QString& table, const QString& comment)
{
    sql::Statement st(db_, QStringLiteral("UPDATE %1 SET comment = ?2 WHERE name = ?1").arg(q(QStringLiteral("_qv_tables"))));
    st.bindText(1, table.trimmed());
    st.bindText(2, comment);
    const bool ok = st.exec();
    if (!ok) error_ = st.error();
    return ok && sqlite3_changes(db_) > 0;
}

QString Container::comment(const QString& table) const
{
    sql::Statement st(db_, QStringLiteral("SELECT comment FROM %1 WHERE name = ?1").arg(q(QStringLiteral("_qv_tables"))));
    st.bindText(1, table.trimmed());
    return st.ok() && st.step() == SQLITE_ROW ? st.columnText(0) : QString();
}

// Creates the index and its catalogue row, replacing a tag of the same name. The old index is
// dropped inside the savepoint, so a command that SQLite refuses brings it back. The descending
// flag is recorded in the row but plays no part in the CREATE INDEX.
bool Container::createTag(const QString& table, const IndexTag& tag)
{
    const QString t = table.trimmed();
    if (!hasTable(t)) {
        error_ = QStringLiteral("no table %1").arg(t);
        return false;
    }
    const QString index = q(kIndexPrefix + t + QLatin1Char('_') + tag.name);
    // In CREATE INDEX the schema belongs to the index name and the table must stand unqualified.
    QString ddl = QStringLiteral("SAVEPOINT qv_tag; DROP INDEX IF EXISTS %1; CREATE INDEX %1 ON %2(%3)")
                      .arg(index, quoteId(kTablePrefix + t), tag.keys.join(QStringLiteral(", ")));
    // A condition makes it a partial index, holding just the rows that meet it. The text is
    // appended after arg() has run, so a % in the condition is not taken for a placeholder.
    if (!tag.condition.isEmpty()) ddl += QStringLiteral(" WHERE ") + tag.condition;
    ddl += QLatin1Char(';');
    if (!exec(ddl)) {
        const QString err = error_;
        exec(QStringLiteral("ROLLBACK TO qv_tag; RELEASE qv_tag;"));
        error_ = err;
        return false;
    }
    sql::Statement st(db_, QStringLiteral("INSERT OR REPLACE INTO %1(tbl, tag, expr, cond, descending) VALUES(?1,?2,?3,?4,?5)")
                               .arg(q(QStringLiteral("_qv_tags"))));
    st.bindText(1, t);
    st.bindText(2, tag.name);
    st.bindText(3, tag.expression);
    st.bindText(4, tag.condition);
    st.bindInt(5, tag.descending);
    if (!st.exec()) {
        error_ = st.error();
        exec(QStringLiteral("ROLLBACK TO qv_tag; RELEASE qv_tag;"));
        return false;
    }
    invalidate();
    return exec(QStringLiteral("RELEASE qv_tag"));
}

bool Container::createTag(const QString& table, const QString& indexCommand)
{
    IndexTag tag;
    QString err;
    if (!parseIndexCommand(indexCommand, &tag, &err)) {
        error_ = err;
        return false;
    }
    return createTag(table, tag);
}

// Treats each non-blank line as one index command and goes on after a failure, so the good
// commands take effect even when the result is false. With errors given, it receives one message
// per failed line.
bool Container::runIndexScript(const QString& table, const QString& script, QStringList* errors)
{
    bool all = true;
    QString text = script;
    text.remove(QLatin1Char(';'));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty()) continue;
        if (!createTag(table, line)) {
            all = false;
            if (errors) *errors << error_;
        }
    }
    return all;
}

// Makes the table's tags match the script: commands run first, then old tags that no line named
// are dropped. With old tags A, B and C and a script holding a good command for A and an
// unreadable one with "Tag B", A is rebuilt, B stays as it was and C goes. An empty script drops
// them all. The whole is not one transaction; each tag stands for itself.
bool Container::replaceTags(const QString& table, const QString& script, QStringList* errors)
{
    bool all = true;
    QString text = script;
    text.remove(QLatin1Char(';'));
    QSet<QString> named;
    bool unnamedRefusal = false;
    static const QRegularExpression tagWord(QStringLiteral("\\bTag\\s+([A-Za-z0-9_]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        if (line.trimmed().isEmpty()) continue;
        IndexTag tag;
        QString err;
        if (parseIndexCommand(line, &tag, &err)) {
            // The name is noted before the index is tried, so a command that parses but fails to
            // build still protects the old tag of that name.
            named.insert(tag.name.toUpper());
            if (createTag(table, tag)) continue;
            // A failure to build gets the command in front of its message; a parse failure reports
            // the parser's text alone.
            err = QStringLiteral("%1: %2").arg(line.trimmed(), error_);
        } else {
            // A command that does not read still names the tag it stands for when it can.
            const QRegularExpressionMatch m = tagWord.match(line);
            if (m.hasMatch()) named.insert(m.captured(1).toUpper());
            else unnamedRefusal = true;
            error_ = err;
        }
        all = false;
        if (errors) *errors << err;
    }
    // A refused command whose tag cannot be told keeps every old tag.
    if (!unnamedRefusal)
        for (const IndexTag& old : tags(table))
            if (!named.contains(old.name.toUpper()) && !dropTag(table, old.name)) {
                all = false;
                if (errors) *errors << error_;
            }
    return all;
}

// A tag that is not recorded counts as dropped. The query fetches the name as stored, so that the
// index name and the DELETE use its own spelling rather than the caller's.
bool Container::dropTag(const QString& table, const QString& tag)
{
    const QString t = table.trimmed();
    sql::Statement find(db_, QStringLiteral("SELECT tag FROM %1 WHERE tbl = ?1 AND tag = ?2").arg(q(QStringLiteral("_qv_tags"))));
    find.bindText(1, t);
    find.bindText(2, tag.trimmed());
    if (!find.ok() || find.step() != SQLITE_ROW) return true;
    const QString stored = find.columnText(0);
    // SQLite refuses to drop an index while a read on the connection is still active, so the query
    // has to be finalized here.
    find = sql::Statement();
    const QString ddl = QStringLiteral("SAVEPOINT qv_droptag; DROP INDEX IF EXISTS %1; DELETE FROM %2 WHERE tbl = %3 AND "
                                       "tag = %4; RELEASE qv_droptag;")
                            .arg(q(kIndexPrefix + t + QLatin1Char('_') + stored), q(QStringLiteral("_qv_tags")),
                                 quoteText(t), quoteText(stored));
    if (!exec(ddl)) {
        const QString err = error_;
        exec(QStringLiteral("ROLLBACK TO qv_droptag; RELEASE qv_droptag;"));
        error_ = err;
        return false;
    }
    invalidate();
    return true;
}

// Drops the indexes and all tag rows of the table under one savepoint. A table without tags ends
// up as a plain DELETE that matches nothing, which succeeds.
bool Container::dropTags(const QString& table)
{
    const QString t = table.trimmed();
    QStringList ddl{QStringLiteral("SAVEPOINT qv_droptags")};
    for (const IndexTag& tag : tags(t))
        ddl << QStringLiteral("DROP INDEX IF EXISTS %1").arg(q(kIndexPrefix + t + QLatin1Char('_') + tag.name));
    ddl << QStringLiteral("DELETE FROM %1 WHERE tbl = %2").arg(q(QStringLiteral("_qv_tags")), quoteText(t));
    ddl << QStringLiteral("RELEASE qv_droptags");
    const bool ok = exec(ddl.join(QLatin1Char(';')));
    if (!ok) exec(QStringLiteral("ROLLBACK TO qv_droptags; RELEASE qv_droptags;"));
    invalidate();
    return ok;
}

// Answers from the cache, so it is cheaper than testing whether tags() is empty, which runs a
// query.
bool Container::hasTags(const QString& table) const
{
    loadSchemas();
    return tagged_.contains(tableKey(table));
}

// Read from the file on each call, in the order of writing. The key list is not stored but split
// again from the expression, so the two cannot drift apart.
QVector<IndexTag> Container::tags(const QString& table) const
{
    QVector<IndexTag> out;
    sql::Statement st(db_, QStringLiteral("SELECT tag, expr, cond, descending FROM %1 WHERE tbl = ?1 ORDER BY rowid")
                               .arg(q(QStringLiteral("_qv_tags"))));
    st.bindText(1, table.trimmed());
    while (st.ok() && st.step() == SQLITE_ROW) {
        IndexTag t;
        t.name = st.columnText(0);
        t.expression = st.columnText(1);
        t.keys = splitTopLevel(t.expression);
        t.condition = st.columnText(2);
        t.descending = st.columnInt(3) != 0;
        out << t;
    }
    return out;
}

// Ignores letter case and outer blanks in the tag name; out is left untouched when there is no
// match.
bool Container::findTag(const QString& table, const QString& tag, IndexTag* out) const
{
    for (const IndexTag& t : tags(table)) {
        if (t.name.compare(tag.trimmed(), Qt::CaseInsensitive) == 0) {
            *out = t;
            return true;
        }
    }
    return false;
}

bool Container::reindex(const QString& table) { return exec(QStringLiteral("REINDEX %1").arg(storageName(table))); }

// Rebuilds the stored table without the rows marked deleted and numbers the rest from 1, so record
// numbers held by callers may no longer point at the same rows afterwards. The copy, the swap, the
// view and the indexes share one savepoint.
bool Container::compact(const QString& table)
{
    const QString t = table.trimmed();
    const Schema s = schema(t);
    if (s.isEmpty()) {
        error_ = QStringLiteral("no table %1").arg(t);
        return false;
    }
    // Nothing marked deleted and the record numbers without gaps: there is nothing to do.
    {
        // The columns are the row count, the highest row number and the number of marked rows.
        // Rows 1 to 5 unmarked give 5, 5, 0 and return at once; rows 1, 2, 4 give 3 against 4 and
        // are rebuilt. The block finalizes the query before the table is dropped, which an active
        // read would prevent.
        sql::Statement st(db_, QStringLiteral("SELECT count(*), coalesce(max(rowid), 0), coalesce(sum(_deleted <> 0), 0) "
                                              "FROM %1")
                                   .arg(storageName(t)));
        if (st.ok() && st.step() == SQLITE_ROW && st.columnInt(2) == 0 && st.columnInt(0) == st.columnInt(1)) return true;
    }
    // The tags supply the index definitions for the rebuild, because the indexes themselves vanish
    // with the old table.
    const QVector<IndexTag> tagList = tags(t);
    QStringList defs{QStringLiteral("_deleted INTEGER NOT NULL DEFAULT 0")}, cols;
    for (const Field& f : s.fields()) {
        defs << f.sqlDefinition();
        cols << quoteId(f.name);
    }
    const QString fresh = QStringLiteral("_n_") + t;
    QString ddl = QStringLiteral("SAVEPOINT qv_compact;");
    // The view goes before the table is swapped: renaming a table makes SQLite check the schema's
    // views, and one that still named the dropped table could make the rename fail.
    ddl += QStringLiteral("DROP VIEW IF EXISTS %1;").arg(q(t));
    ddl += QStringLiteral("DROP TABLE IF EXISTS %1;").arg(q(fresh));
    ddl += QStringLiteral("CREATE TABLE %1(%2);").arg(q(fresh), defs.join(QStringLiteral(", ")));
    // The deleted mark is not copied, so the new rows take its default of 0. Inserting in rowid
    // order keeps the sequence: rows 2, 5 and 9 become 1, 2 and 3.
    ddl += QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3 WHERE _deleted = 0 ORDER BY rowid;")
               .arg(q(fresh), cols.join(QStringLiteral(", ")), storageName(t));
    ddl += QStringLiteral("DROP TABLE %1;").arg(storageName(t));
    ddl += QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(q(fresh), quoteId(kTablePrefix + t));
    if (!exec(ddl)) {
        const QString err = error_;
        exec(QStringLiteral("ROLLBACK TO qv_compact; RELEASE qv_compact;"));
        error_ = err;
        return false;
    }
    bool ok = rebuildView(t, s);
    // Just the indexes are made again; their rows in _qv_tags were not touched, so createTag() is
    // not needed. The first failure ends the loop and undoes the whole rebuild, old table
    // included.
    for (const IndexTag& tag : tagList) {
        if (!ok) break;
        QString idx = QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                          .arg(q(kIndexPrefix + t + QLatin1Char('_') + tag.name), quoteId(kTablePrefix + t),
                               tag.keys.join(QStringLiteral(", ")));
        if (!tag.condition.isEmpty()) idx += QStringLiteral(" WHERE ") + tag.condition;
        ok = exec(idx);
    }
    if (ok) return exec(QStringLiteral("RELEASE qv_compact"));
    const QString err = error_;
    exec(QStringLiteral("ROLLBACK TO qv_compact; RELEASE qv_compact;"));
    error_ = err;
    return false;
}

// Clears what is left of tables whose storage no longer exists: the view and the catalogue rows.
// tables() hands over a finished list, so deleting from the catalogue does not disturb the loop.
QStringList Container::pruneMissing()
{
    QStringList removed;
    for (const QString& t : tables()) {
        if (hasTable(t)) continue;
        QString ddl = QStringLiteral("DROP VIEW IF EXISTS %1;").arg(q(t));
        ddl += QStringLiteral("DELETE FROM %1 WHERE name = %4; DELETE FROM %2 WHERE tbl = %4; DELETE FROM %3 WHERE tbl = %4;")
                   .arg(q(QStringLiteral("_qv_tables")), q(QStringLiteral("_qv_fields")),
                        q(QStringLiteral("_qv_tags")), quoteText(t));
        if (exec(ddl)) removed << t;
    }
    // One call after the loop is enough, since hasTable() depends on stored tables and none of
    // those is dropped here.
    if (!removed.isEmpty()) invalidate();
    return removed;
}

// Finds views by the text of their CREATE statement in sqlite_master: those that call qv_showdel
// cannot be read by a program that lacks that function.
QStringList Container::oldViews() const
{
    QStringList out;
    sql::Statement st(db_, QStringLiteral("SELECT name FROM %1 WHERE type = 'view' AND instr(sql, 'qv_showdel(') > 0")
                               .arg(q(QStringLiteral("sqlite_master"))));
    while (st.ok() && st.step() == SQLITE_ROW) out << st.columnText(0);
    return out;
}

// The names are collected before the first view is replaced, so no read of sqlite_master is open
// during the DDL. Views without a stored table behind them are left alone, and the result holds
// just the names rebuilt.
QStringList Container::rebuildOldViews()
{
    QStringList rebuilt;
    for (const QString& v : oldViews()) {
        if (!hasTable(v)) continue;
        if (rebuildView(v, schema(v))) rebuilt << v;
    }
    return rebuilt;
}

// Returns true even when the table has no catalogue row, unlike setComment(), which checks the
// number of rows changed.
bool Container::setPending(const QString& table, bool pending)
{
    sql::Statement st(db_, QStringLiteral("UPDATE %1 SET pending = ?2 WHERE name = ?1").arg(q(QStringLiteral("_qv_tables"))));
    st.bindText(1, table.trimmed());
    st.bindInt(2, pending);
    const bool ok = st.exec();
    if (!ok) error_ = st.error();
    // The marks are cached, and an update by this same connection would otherwise not be noticed
    // by loadSchemas().
    invalidate();
    return ok;
}

bool Container::pending(const QString& table) const
{
    loadSchemas();
    return pending_.contains(tableKey(table));
}

// A missing key and a failed query both give an empty string, so a caller cannot tell them from a
// value stored empty.
QString Container::meta(const QString& key) const
{
    sql::Statement st(db_, QStringLiteral("SELECT value FROM %1 WHERE key = ?1").arg(q(QStringLiteral("_qv_meta"))));
    st.bindText(1, key);
    return st.ok() && st.step() == SQLITE_ROW ? st.columnText(0) : QString();
}

bool Container::setMeta(const QString& key, const QString& value)
{
    sql::Statement st(db_, QStringLiteral("INSERT OR REPLACE INTO %1(key, value) VALUES(?1, ?2)").arg(q(QStringLiteral("_qv_meta"))));
    st.bindText(1, key);
    st.bindText(2, value);
    const bool ok = st.exec();
    if (!ok) error_ = st.error();
    return ok;
}

// Opens a connection of its own and asks for the exclusive lock at once, so a file that others
// hold is refused here and not at the first write. On failure it returns null, with the reason in
// error when that was given.
std::unique_ptr<ExclusiveUse> ExclusiveUse::tryAcquire(const QString& path, int waitMs, QString* error)
{
    sqlite3* db = sql::openConnection(path, false, waitMs, error);
    if (!db) return nullptr;
    QString err;
    if (!sql::exec(db, QStringLiteral("BEGIN EXCLUSIVE"), &err)) {
        if (error) *error = err;
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<ExclusiveUse> use(new ExclusiveUse);
    use->db_ = db;
    use->container_ = std::make_unique<Container>(db, QStringLiteral("main"), path, false);
    // The savepoint in initialize() nests inside the exclusive transaction, so catalogue tables it
    // creates also vanish if commit() is never called.
    use->container_->initialize();
    return use;
}

// The order matters: roll back what was not committed, destroy the container so that its cached
// statements are finalized, then close. With statements still open, sqlite3_close would refuse and
// the connection would stay behind.
ExclusiveUse::~ExclusiveUse()
{
    if (db_) {
        if (!done_) sql::exec(db_, QStringLiteral("ROLLBACK"));
        container_.reset();
        sqlite3_close(db_);
    }
}

// Calling it again after success does nothing and returns true. After a failure done_ stays false,
// so it can be tried again, and otherwise the destructor rolls back. A successful commit also
// gives up the exclusive lock, although the connection stays open.
bool ExclusiveUse::commit()
{
    if (done_) return true;
    QString err;
    done_ = sql::exec(db_, QStringLiteral("COMMIT"), &err);
    return done_;
}

} // namespace engine
