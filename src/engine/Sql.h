#pragma once
// Thin helpers over the SQLite C API: a statement that resets itself after use, binding and
// reading values by the run time's field types, the SQL functions every connection registers,
// and opening a connection the way every file of the data folder is opened.
#include "engine/Schema.h"

#include <QString>
#include <QVector>
#include <sqlite3.h>

namespace engine::sql {

// Opens a file (creating it when `create`) with the busy timeout and rollback journal that
// several workstations on one folder need, and the engine's SQL functions registered.
sqlite3* openConnection(const QString& path, bool create, int busyTimeoutMs, QString* error);
// Registers the engine's SQL functions on a connection: Unicode upper() and lower(), alltrim(),
// dtoc(), dtos(), empty(), and the deleted-rows setting that the table views read:
// sqlite_compileoption_used(kShowDeletedOption) (qv_showdel() for views of older files).
void registerFunctions(sqlite3* db, const bool* showDeleted);
// The option name whose test in a table view stands for the deleted-rows setting.
inline constexpr const char kShowDeletedOption[] = "QV_SHOWDEL";
// The view's test itself: true where deleted rows are to be seen.
inline constexpr const char kShowDeletedTest[] = "sqlite_compileoption_used('QV_SHOWDEL')";

// A prepared statement; finalized by its owner, reset when a Use goes out of scope.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept;
    Statement& operator=(Statement&& o) noexcept;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    QString error() const { return error_; }

    void bind(int i, const Value& v);   // 1-based
    void bindText(int i, const QString& s);
    void bindInt(int i, qint64 n);
    void bindNull(int i);
    // Steps once: SQLITE_ROW, SQLITE_DONE or an error code (error() holds the text).
    int step();
    // Runs to the end; false on an error.
    bool exec();
    void reset();

    qint64 columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
    QString columnText(int i) const;
    int columnType(int i) const { return sqlite3_column_type(stmt_, i); }
    int columnCount() const { return sqlite3_column_count(stmt_); }
    QString columnName(int i) const;
    // The column read as a value of the field's type.
    Value column(int i, const Field& f) const;
    // The column read by its storage class (no field known).
    Value columnRaw(int i) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString error_;
};

// Binds a value in the storage form of a column type (dates as ISO text, logicals 0/1).
void bindValue(sqlite3_stmt* stmt, int i, const Value& v);
Value readValue(sqlite3_stmt* stmt, int i, FieldType type);
Value readRaw(sqlite3_stmt* stmt, int i);

// Runs statements without results; false and `error` on failure.
bool exec(sqlite3* db, const QString& sql, QString* error = nullptr);
QString lastError(sqlite3* db);

} // namespace engine::sql
