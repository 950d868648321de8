/*
 * Wraps the SQLite C API for the engine: it opens connections, adds SQL functions to them and
 * moves typed values in and out of prepared statements. openConnection registers the functions
 * with deleted rows shown; a later registerFunctions call with a flag pointer replaces that
 * setting. A Statement is prepared once, bound, stepped and read, then reset before its next run.
 * Values go in through bindValue and come back through readValue, which turns to readRaw when the
 * stored class does not suit the field type. Dates travel as ISO text in both directions, and
 * dtoc() and dtos() read that same form.
 */
#include "engine/Sql.h"

#include <cstring>

namespace engine::sql {

namespace {

QString textArg(sqlite3_value* v)
{
    // The text must be fetched before its length, since asking for text may convert the value and
    // so change the byte count.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the buffer is gone when this function
    // returns.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    bool ascii = true;
    // Plain ASCII is upper-cased byte by byte, which skips two conversions through QString. The
    // first byte of 0x80 or more ends the scan and sends the whole text to Qt, which knows the
    // other alphabets.
    for (int i = 0; i < n && ascii; ++i) ascii = p[i] < 0x80;
    if (ascii) {
        QByteArray b(reinterpret_cast<const char*>(p), n);
        for (char& c : b)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        return sqlite3_result_text(ctx, b.constData(), n, SQLITE_TRANSIENT);
    }
    resultText(ctx, textArg(argv[0]).toUpper());
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, textArg(argv[0]).toLower());
}

void fnAlltrim(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, textArg(argv[0]).trimmed());
}

// dtoc(date): dd.mm.yyyy; the empty date gives the blanks the run time shows for it.
void fnDtoc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const QDate d = dateFromIso(textArg(argv[0]));
    // Text shorter than ten characters, or one that is no calendar date, counts as the empty date,
    // so the result is ten characters wide either way: '2024-03-07' gives '07.03.2024'.
    if (!d.isValid()) return resultText(ctx, QStringLiteral("  .  .    "));
    resultText(ctx, d.toString(QStringLiteral("dd.MM.yyyy")));
}

// dtos(date): yyyymmdd, eight blanks for the empty date (sorts before every date).
void fnDtos(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const QDate d = dateFromIso(textArg(argv[0]));
    if (!d.isValid()) return resultText(ctx, QStringLiteral("        "));
    resultText(ctx, d.toString(QStringLiteral("yyyyMMdd")));
}

// Follows the same rules as Value::isEmpty, so SQL and C++ agree: NULL is not empty, zero is, and
// so is text of nothing but whitespace. An empty date is stored as empty text and a false logical
// as 0, so both count as empty here.
void fnEmpty(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_int(ctx, 0);
    case SQLITE_INTEGER: return sqlite3_result_int(ctx, sqlite3_value_int64(argv[0]) == 0);
    case SQLITE_FLOAT: return sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) == 0);
    case SQLITE_BLOB: return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]) == 0);
    default: return sqlite3_result_int(ctx, textArg(argv[0]).trimmed().isEmpty());
    }
}

void fnShowDeleted(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The flag is read through the pointer on each call, so changing the bool takes effect without
    // registering the function again.
    const auto* flag = static_cast<const bool*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, flag && *flag ? 1 : 0);
}

// Stands in when no flag is given. It has static storage because SQLite keeps the pointer long
// after registerFunctions has returned.
const bool kShowDeletedDefault = true;

// The table views ask for the deleted-rows setting through the built-in
// sqlite_compileoption_used() with a name no build has: other SQLite programs answer 0 and show
// the rows not marked deleted; here the name answers the session's setting and every other name
// gets the library's own answer.
void fnCompileOptionUsed(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const unsigned char* text = sqlite3_value_text(argv[0]);
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* name = reinterpret_cast<const char*>(text);
    // The comparison is case-sensitive, so the name must be spelled exactly as in the constant to
    // reach the setting.
    if (qstrcmp(name, kShowDeletedOption) == 0) {
        const auto* flag = static_cast<const bool*>(sqlite3_user_data(ctx));
        sqlite3_result_int(ctx, flag && *flag ? 1 : 0);
        return;
    }
    sqlite3_result_int(ctx, sqlite3_compileoption_used(name));
}

} // namespace

// Registering a name again with the same argument count replaces the earlier definition, so this
// may be called twice on one connection. A flag passed in must outlive the connection or its next
// registration.
void registerFunctions(sqlite3* db, const bool* showDeleted)
{
    // Deterministic functions may be used in indexes and evaluated once for constant arguments.
    // The innocuous flag lets views and triggers call them even where the schema is not trusted.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "upper", 1, det, nullptr, fnUpper, nullptr, nullptr);
    sqlite3_create_function(db, "lower", 1, det, nullptr, fnLower, nullptr, nullptr);
    sqlite3_create_function(db, "alltrim", 1, det, nullptr, fnAlltrim, nullptr, nullptr);
    sqlite3_create_function(db, "dtoc", 1, det, nullptr, fnDtoc, nullptr, nullptr);
    sqlite3_create_function(db, "dtos", 1, det, nullptr, fnDtos, nullptr, nullptr);
    sqlite3_create_function(db, "empty", 1, det, nullptr, fnEmpty, nullptr, nullptr);
    // The two functions that read the setting are not marked deterministic, because their answer
    // changes with the flag while their arguments stay the same.
    sqlite3_create_function(db, "qv_showdel", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                            const_cast<bool*>(showDeleted ? showDeleted : &kShowDeletedDefault), fnShowDeleted,
                            nullptr, nullptr);
    sqlite3_create_function(db, "sqlite_compileoption_used", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                            const_cast<bool*>(showDeleted ? showDeleted : &kShowDeletedDefault), fnCompileOptionUsed,
                            nullptr, nullptr);
}

sqlite3* openConnection(const QString& path, bool create, int busyTimeoutMs, QString* error)
{
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error instead of a new empty database. NOMUTEX
    // leaves out SQLite's own locking, so two threads must not use one connection at the same
    // time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle that carries the message, so the text is
        // copied before the handle is closed. Closing a null handle does nothing.
        if (error) *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open %1").arg(path);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    registerFunctions(db, nullptr);
    exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    return db;
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db)
{
    const QByteArray u = sql.toUtf8();
    // Only the first statement in the text is compiled. Text without any statement prepares
    // without error yet leaves the handle null, so ok() is false while error() is empty.
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &stmt_, nullptr) != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_), error_(std::move(o.error_))
{
    // The source gives up the handle, otherwise both destructors would finalize the same
    // statement.
    o.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept
{
    if (this != &o) {
        // The statement held so far is finalized before its handle is overwritten; the
        // self-assignment test keeps this from destroying the one being moved.
        sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        error_ = std::move(o.error_);
        o.stmt_ = nullptr;
    }
    return *this;
}

void Statement::bind(int i, const Value& v) { bindValue(stmt_, i, v); }

void Statement::bindText(int i, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(stmt_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void Statement::bindInt(int i, qint64 n) { sqlite3_bind_int64(stmt_, i, n); }
void Statement::bindNull(int i) { sqlite3_bind_null(stmt_, i); }

int Statement::step()
{
    // A statement that failed to prepare stops here, which keeps the prepare error in error_ for
    // the caller.
    if (!stmt_) return SQLITE_MISUSE;
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    return rc;
}

// Rows are stepped over and dropped. The bindings are gone afterwards, so each further run has to
// bind its parameters again.
bool Statement::exec()
{
    int rc;
    while ((rc = step()) == SQLITE_ROW) {
    }
    reset();
    return rc == SQLITE_DONE;
}

void Statement::reset()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        // sqlite3_reset alone keeps the old parameters; clearing them makes one that is not bound
        // again NULL instead of a leftover from the last run.
        sqlite3_clear_bindings(stmt_);
    }
}

QString Statement::columnText(int i) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, i));
}

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

Value Statement::column(int i, const Field& f) const { return readValue(stmt_, i, f.type); }
Value Statement::columnRaw(int i) const { return readRaw(stmt_, i); }

// Chooses the storage form from the kind of the value, not from the column it is meant for. Empty
// text, dates and binaries are bound as empty text or a zero-length blob, so they stay distinct
// from NULL.
void bindValue(sqlite3_stmt* stmt, int i, const Value& v)
{
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Null: sqlite3_bind_null(stmt, i); break;
    case K::Text: {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text(stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case K::Number: sqlite3_bind_double(stmt, i, v.toDouble()); break;
    case K::Integer: sqlite3_bind_int64(stmt, i, v.toInt()); break;
    case K::Date: {
        // The empty date becomes empty text, which readValue turns back into an empty date.
        const QByteArray u = isoDate(v.toDate()).toLatin1();
        sqlite3_bind_text(stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case K::DateTime: {
        const QByteArray u = isoDateTime(v.toDateTime()).toLatin1();
        sqlite3_bind_text(stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case K::Logical: sqlite3_bind_int(stmt, i, v.toBool() ? 1 : 0); break;
    case K::Binary: {
        const QByteArray b = v.toBinary();
        sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

namespace {
// Reads the digits by position without building a QString: for '2024-03-07' the pairs 20 and 24
// make 2024, then 3 and 7 follow from offsets 5 and 8. Anything after the tenth character is
// ignored, and shorter text gives the empty date.
QDate fastIsoDate(const unsigned char* p, int n)
{
    if (n < 10) return QDate();
    auto d2 = [&](int k) { return (p[k] - '0') * 10 + (p[k + 1] - '0'); };
    const int y = d2(0) * 100 + d2(2);
    return QDate(y, d2(5), d2(8));
}
} // namespace

Value readValue(sqlite3_stmt* stmt, int i, FieldType type)
{
    // SQLite lets a column hold values of another class than declared, so the class actually
    // stored is checked before the field type is applied.
    const int st = sqlite3_column_type(stmt, i);
    if (st == SQLITE_NULL) return Value();
    switch (type) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Memo: {
        if (st == SQLITE_INTEGER || st == SQLITE_FLOAT) return readRaw(stmt, i);
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Value::text(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
    }
    case FieldType::Integer:
        // Text in a numeric column is returned as text; converting it would silently turn 'abc'
        // into 0.
        if (st == SQLITE_TEXT) return readRaw(stmt, i);
        return Value::integer(sqlite3_column_int64(stmt, i));
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Double:
        if (st == SQLITE_TEXT) return readRaw(stmt, i);
        return Value::number(sqlite3_column_double(stmt, i));
    case FieldType::Date: {
        if (st != SQLITE_TEXT) return readRaw(stmt, i);
        return Value::date(fastIsoDate(sqlite3_column_text(stmt, i), sqlite3_column_bytes(stmt, i)));
    }
    case FieldType::DateTime: {
        if (st != SQLITE_TEXT) return readRaw(stmt, i);
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Value::dateTime(dateTimeFromIso(QString::fromLatin1(p, sqlite3_column_bytes(stmt, i))));
    }
    case FieldType::Logical: return Value::logical(sqlite3_column_int64(stmt, i) != 0);
    case FieldType::General:
    case FieldType::Blob:
    case FieldType::Varbinary: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return Value::binary(QByteArray(p, sqlite3_column_bytes(stmt, i)));
    }
    }
    return Value();
}

Value readRaw(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return Value::integer(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT: return Value::number(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Value::text(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return Value::binary(QByteArray(p, sqlite3_column_bytes(stmt, i)));
    }
    default: return Value();
    }
}

bool exec(sqlite3* db, const QString& sql, QString* error)
{
    char* msg = nullptr;
    const QByteArray u = sql.toUtf8();
    // Runs each statement of the text in turn and stops at the first error; those already finished
    // stay in effect unless a surrounding transaction is rolled back.
    const int rc = sqlite3_exec(db, u.constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
        // The message was allocated by SQLite and must go back through its own free function,
        // after the text has been copied.
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// Describes the most recent call on the connection, so read it before making another one.
QString lastError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

} // namespace engine::sql
