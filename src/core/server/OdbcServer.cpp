/*
 * Runs SQL with bound parameters over one ODBC connection and hands results back as rows of
 * `Value`. `query` and `execute` both go through `run`, which prepares, binds and executes a
 * statement, then describes the columns and reads the rows in blocks, or cell by cell when a
 * column has no fixed size. Failures are turned into `error_`, `state_` and `native_` while the
 * failing handle still exists; a lost connection also sets `lost_` and closes the handle, so a
 * null `dbc_` means there is no connection. Transactions are made by switching the driver's
 * autocommit off and on again, so a begin must be paired with an end.
 */
#include "core/server/OdbcServer.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <memory>
#include <vector>

namespace core {

using engine::Field;
using engine::FieldType;
using engine::Value;

namespace {

// The pointer casts in `wide` and `fromWide`, and each length computed with sizeof(SQLWCHAR), rest
// on this.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

// Borrows the string's own zero-terminated buffer: the pointer holds only while `s` lives and is
// not changed.
const SQLWCHAR* wide(const QString& s)
{
    return reinterpret_cast<const SQLWCHAR*>(s.utf16());
}

// `n` counts UTF-16 units, not bytes, so lengths reported by the driver in bytes must be divided
// first. The units are copied, and the buffer can be reused afterwards.
QString fromWide(const SQLWCHAR* s, qsizetype n)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), n);
}

// The driver's codes of a connection that is gone: the server went away or the link broke.
bool isConnectionLoss(const QString& state, int native)
{
    return state.startsWith(QLatin1String("08")) || native == 2006 || native == 2013 || native == 2055;
}

// Frees the statement handle on every way out of `run`. Code that frees it earlier must set `h`
// back to SQL_NULL_HSTMT, or it would be freed twice.
struct Statement
{
    SQLHSTMT h = SQL_NULL_HSTMT;
    ~Statement()
    {
        if (h != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
};

// The buffers of one bound parameter; they must stay put until the statement has run.
struct Bound
{
    // Length in bytes, or SQL_NULL_DATA. The driver reads it through its address when the
    // statement executes, not when it is bound.
    SQLLEN indicator = 0;
    qint64 integer = 0;
    double number = 0;
    SQL_DATE_STRUCT date{};
    SQL_TIMESTAMP_STRUCT stamp{};
    QString text;
    QByteArray bytes;
};

// Binds one value as parameter `i`, counted from 1. ODBC keeps the addresses inside `b` rather
// than the values, so `b` must be fresh, must not move and must outlive SQLExecute. On false the
// diagnostics are on the statement.
bool bindParameter(SQLHSTMT h, SQLUSMALLINT i, const Value& v, Bound* b)
{
    SQLRETURN r = SQL_SUCCESS;
    switch (v.kind()) {
    case Value::Kind::Null:
        b->indicator = SQL_NULL_DATA;
        // A null carries no type of its own, so it goes as a one-character VARCHAR; no data buffer
        // is needed because the indicator alone says null.
        r = SQLBindParameter(h, i, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &b->indicator);
        break;
    case Value::Kind::Text: {
        b->text = v.toString();
        // Gives `b` its own copy of the characters, so the bound address does not point into a
        // buffer shared with the caller's value.
        b->text.detach();
        b->indicator = SQLLEN(b->text.size() * sizeof(SQLWCHAR));
        // The declared size is in characters while the indicator is in bytes: a text of 3 units
        // has size 3 and indicator 6. An empty text is declared 1 wide but keeps indicator 0, so
        // it is sent as empty and not as null. Above 4000 units the long type is used.
        const SQLULEN size = SQLULEN(qMax<qsizetype>(1, b->text.size()));
        r = SQLBindParameter(h, i, SQL_PARAM_INPUT, SQL_C_WCHAR, size > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                             size, 0, const_cast<SQLWCHAR*>(wide(b->text)), b->indicator, &b->indicator);
        break;
    }
    case Value::Kind::Integer:
    case Value::Kind::Logical:
        // Logical values travel as 1 or 0 through the same 64-bit binding as integers.
        b->integer = v.kind() == Value::Kind::Logical ? (v.toBool() ? 1 : 0) : v.toInt();
        r = SQLBindParameter(h, i, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b->integer, 0, nullptr);
        break;
    case Value::Kind::Number:
        b->number = v.toDouble();
        r = SQLBindParameter(h, i, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b->number, 0, nullptr);
        break;
    case Value::Kind::Date: {
        const QDate d = v.toDate();
        // An invalid date is sent as null. For a valid one the indicator stays at its initial 0,
        // which is enough because ODBC ignores the length of fixed-size types.
        if (!d.isValid()) {
            b->indicator = SQL_NULL_DATA;
        } else {
            b->date = {SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        }
        r = SQLBindParameter(h, i, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &b->date, 0,
                             &b->indicator);
        break;
    }
    case Value::Kind::DateTime: {
        const QDateTime t = v.toDateTime();
        if (!t.isValid()) {
            b->indicator = SQL_NULL_DATA;
        } else {
            const QDate d = t.date();
            const QTime tm = t.time();
            // The last member is the fraction of a second: it is sent as 0, so milliseconds are
            // dropped. That agrees with the column size 19, the length of "yyyy-mm-dd hh:mm:ss".
            b->stamp = {SQLSMALLINT(d.year()),    SQLUSMALLINT(d.month()),  SQLUSMALLINT(d.day()),
                        SQLUSMALLINT(tm.hour()), SQLUSMALLINT(tm.minute()), SQLUSMALLINT(tm.second()), 0};
        }
        r = SQLBindParameter(h, i, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &b->stamp,
                             0, &b->indicator);
        break;
    }
    case Value::Kind::Binary:
        b->bytes = v.toBinary();
        b->bytes.detach();
        b->indicator = SQLLEN(b->bytes.size());
        r = SQLBindParameter(h, i, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                             SQLULEN(qMax<qsizetype>(1, b->bytes.size())), 0, b->bytes.data(), b->indicator,
                             &b->indicator);
        break;
    }
    return SQL_SUCCEEDED(r);
}

// How a result column is read and which column type the cursor gets.
enum class Reader : unsigned char { Integer, Number, Text, Date, Stamp, Logical, Binary };

// `field` is what the caller sees, `reader` picks the C type asked of the driver. For texts both
// matter: a Character field has a known width and can be read in blocks, a Memo cannot.
struct Column
{
    Reader reader = Reader::Text;
    Field field;
};

// Maps the driver's type of result column `i`, counted from 1, to a reader and a field. A type
// without a case of its own is read as Memo text.
Column describe(SQLHSTMT h, SQLUSMALLINT i)
{
    SQLWCHAR name[256];
    SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeColW(h, i, name, 256, &nameLength, &type, &size, &decimals, &nullable);
    // ODBC reports the full length of a name even when it had to cut it, so the length is held to
    // the 255 units that fit before the terminating zero.
    const QString n = fromWide(name, qsizetype(qBound(0, int(nameLength), 255)));
    Column c;
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        c = {Reader::Integer, Field::make(n, FieldType::Integer)};
        break;
    case SQL_BIT:
        c = {Reader::Logical, Field::make(n, FieldType::Logical)};
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        // Digits are held to 1..18, then one place is added for a whole number or two when there
        // are decimals, enough for a sign and a point. DECIMAL(10,2) gives width 12, DECIMAL(5,0)
        // gives 6, DECIMAL(30,4) gives 18 + 2 = 20.
        const int width = int(qBound<SQLULEN>(1, size, 18)) + (decimals > 0 ? 2 : 1);
        c = {Reader::Number, Field::make(n, FieldType::Numeric, qMin(width, 20), qBound<int>(0, decimals, 9))};
        break;
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        c = {Reader::Number, Field::make(n, FieldType::Double)};
        break;
    case SQL_TYPE_DATE:
        c = {Reader::Date, Field::make(n, FieldType::Date)};
        break;
    case SQL_TYPE_TIMESTAMP:
        c = {Reader::Stamp, Field::make(n, FieldType::DateTime)};
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        c = {Reader::Binary, Field::make(n, FieldType::Blob)};
        break;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        // Only a known length of up to 254 becomes a Character field: VARCHAR(100) does, while
        // VARCHAR(255) or a reported size of 0 falls through to Memo. One Memo column is enough to
        // make `run` read the whole result cell by cell.
        if (size > 0 && size <= 254) {
            c = {Reader::Text, Field::make(n, FieldType::Character, int(size))};
            break;
        }
        [[fallthrough]];
    default:
        c = {Reader::Text, Field::make(n, FieldType::Memo)};
        break;
    }
    // Each column is declared nullable whatever the driver reported, as both readers may produce a
    // null value.
    c.field.nullable = true;
    return c;
}

// Reads one value of the current row; false on a driver failure.
bool readValue(SQLHSTMT h, SQLUSMALLINT i, const Column& c, std::vector<SQLWCHAR>& buffer, Value* out)
{
    SQLLEN ind = 0;
    SQLRETURN r = SQL_SUCCESS;
    switch (c.reader) {
    case Reader::Integer: {
        qint64 v = 0;
        r = SQLGetData(h, i, SQL_C_SBIGINT, &v, 0, &ind);
        *out = ind == SQL_NULL_DATA ? Value() : Value::integer(v);
        break;
    }
    case Reader::Logical: {
        unsigned char v = 0;
        r = SQLGetData(h, i, SQL_C_BIT, &v, 0, &ind);
        *out = ind == SQL_NULL_DATA ? Value() : Value::logical(v != 0);
        break;
    }
    case Reader::Number: {
        double v = 0;
        r = SQLGetData(h, i, SQL_C_DOUBLE, &v, 0, &ind);
        *out = ind == SQL_NULL_DATA ? Value() : Value::number(v);
        break;
    }
    case Reader::Date: {
        SQL_DATE_STRUCT d{};
        r = SQLGetData(h, i, SQL_C_TYPE_DATE, &d, sizeof d, &ind);
        *out = ind == SQL_NULL_DATA ? Value() : Value::date(QDate(d.year, d.month, d.day));
        break;
    }
    case Reader::Stamp: {
        SQL_TIMESTAMP_STRUCT t{};
        r = SQLGetData(h, i, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind);
        *out = ind == SQL_NULL_DATA
                   ? Value()
                   : Value::dateTime(QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)));
        break;
    }
    case Reader::Text: {
        QString text;
        // A long text comes in pieces: the driver answers SQL_SUCCESS_WITH_INFO while more remains
        // and SQL_SUCCESS with the last piece. `ind` holds the bytes that were left before the
        // call, not those delivered. With a buffer of 2048 units, 5000 units arrive as 2047, 2047
        // and 906.
        for (;;) {
            r = SQLGetData(h, i, SQL_C_WCHAR, buffer.data(), SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &ind);
            if (!SQL_SUCCEEDED(r) || ind == SQL_NULL_DATA) break;
            // One unit of every piece is taken by the terminating zero the driver writes, which
            // must not get into the text.
            const qsizetype room = qsizetype(buffer.size()) - 1;
            const qsizetype got = ind == SQL_NO_TOTAL || ind / SQLLEN(sizeof(SQLWCHAR)) > room
                                      ? room
                                      : qsizetype(ind / SQLLEN(sizeof(SQLWCHAR)));
            // The common case, a text that fits in one piece, is returned without being gathered
            // in `text` first.
            if (r == SQL_SUCCESS && text.isEmpty()) {
                *out = Value::text(fromWide(buffer.data(), got));
                return true;
            }
            text += fromWide(buffer.data(), got);
            if (r == SQL_SUCCESS) break;
        }
        // No more data after earlier pieces is the normal end of a value, not a failure.
        if (r == SQL_NO_DATA) r = SQL_SUCCESS;
        *out = ind == SQL_NULL_DATA ? Value() : Value::text(text);
        break;
    }
    case Reader::Binary: {
        QByteArray bytes;
        char chunk[8192];
        for (;;) {
            r = SQLGetData(h, i, SQL_C_BINARY, chunk, sizeof chunk, &ind);
            if (!SQL_SUCCEEDED(r) || ind == SQL_NULL_DATA) break;
            // Binary pieces have no terminating zero, so the whole chunk counts: 20000 bytes
            // arrive as 8192, 8192 and 3616.
            const SQLLEN got = ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof chunk) ? SQLLEN(sizeof chunk) : ind;
            bytes.append(chunk, got);
            if (r == SQL_SUCCESS) break;
        }
        if (r == SQL_NO_DATA) r = SQL_SUCCESS;
        *out = ind == SQL_NULL_DATA ? Value() : Value::binary(bytes);
        break;
    }
    }
    return SQL_SUCCEEDED(r);
}

// Reads the whole result in blocks of rows into bound column buffers, when every column has a
// fixed size (no long texts or binaries); far fewer driver calls than value by value. False
// without reading anything when a column does not allow it, or when the driver refuses
// (`failed` then set, the diagnostics on the statement).
constexpr SQLULEN kBlockRows = 1024;

// `data` holds kBlockRows cells of `size` bytes one after another, and `ind` one length or null
// mark per row. The driver writes into both at every fetch, so neither may be resized once bound.
struct BlockColumn
{
    SQLSMALLINT ctype = 0;
    SQLLEN size = 0;
    std::vector<char> data;
    std::vector<SQLLEN> ind;
};

// A Text column passes only as Character, since only then is there a width from which to size its
// cells.
bool blockable(const QVector<Column>& columns)
{
    for (const Column& c : columns)
        if (c.reader == Reader::Binary || (c.reader == Reader::Text && c.field.type != FieldType::Character))
            return false;
    return true;
}

// Takes one cell out of the bound buffers, with `row` counted from 0 within the block just
// fetched. Its offset is row times cell size, so row 3 of an Integer column begins at byte 24. The
// next fetch overwrites the buffers, so the values have to be built before it.
Value blockValue(const Column& c, const BlockColumn& b, SQLULEN row)
{
    const SQLLEN ind = b.ind[row];
    if (ind == SQL_NULL_DATA) return Value();
    const char* p = b.data.data() + row * SQLULEN(b.size);
    switch (c.reader) {
    case Reader::Integer: {
        qint64 v;
        // Copied out rather than read through a cast pointer, as the buffer is plain bytes and not
        // an object of this type.
        memcpy(&v, p, sizeof v);
        return Value::integer(v);
    }
    case Reader::Logical:
        return Value::logical(*reinterpret_cast<const unsigned char*>(p) != 0);
    case Reader::Number: {
        double v;
        memcpy(&v, p, sizeof v);
        return Value::number(v);
    }
    case Reader::Date: {
        SQL_DATE_STRUCT d;
        memcpy(&d, p, sizeof d);
        return Value::date(QDate(d.year, d.month, d.day));
    }
    case Reader::Stamp: {
        SQL_TIMESTAMP_STRUCT t;
        memcpy(&t, p, sizeof t);
        return Value::dateTime(QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)));
    }
    default: {
        const qsizetype room = qsizetype(b.size / SQLLEN(sizeof(SQLWCHAR))) - 1;
        // The indicator may give the full length of a text that was cut to its cell, so it is held
        // to the units the cell has before the terminating zero.
        const qsizetype n = ind == SQL_NO_TOTAL ? room : qMin<qsizetype>(room, ind / SQLLEN(sizeof(SQLWCHAR)));
        return Value::text(fromWide(reinterpret_cast<const SQLWCHAR*>(p), n));
    }
    }
}

// Sizes the buffers, sets the block attributes, binds the columns, then fetches until no data is
// left. When it returns false the caller must look at `failed`: if clear, no row has been taken
// and the cell-by-cell reader can start on the same statement. A failure in a later block leaves
// the earlier rows in `out`; `query` drops them with its local result.
bool fetchBlocks(SQLHSTMT h, const QVector<Column>& columns, ServerResult* out, bool* failed)
{
    *failed = false;
    if (!blockable(columns)) return false;
    std::vector<BlockColumn> cols(size_t(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        BlockColumn& b = cols[size_t(i)];
        const Column& c = columns.at(i);
        switch (c.reader) {
        case Reader::Integer:
            b.ctype = SQL_C_SBIGINT;
            b.size = sizeof(qint64);
            break;
        case Reader::Logical:
            b.ctype = SQL_C_BIT;
            b.size = 1;
            break;
        case Reader::Number:
            b.ctype = SQL_C_DOUBLE;
            b.size = sizeof(double);
            break;
        case Reader::Date:
            b.ctype = SQL_C_TYPE_DATE;
            b.size = sizeof(SQL_DATE_STRUCT);
            break;
        case Reader::Stamp:
            b.ctype = SQL_C_TYPE_TIMESTAMP;
            b.size = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        default:
            // Room for every character outside the basic plane as well.
            b.ctype = SQL_C_WCHAR;
            // The added unit is for the terminating zero: width 100 gives 201 units, or 402 bytes,
            // per row.
            b.size = SQLLEN((c.field.width * 2 + 1) * int(sizeof(SQLWCHAR)));
            break;
        }
        b.data.resize(size_t(b.size) * kBlockRows);
        b.ind.resize(kBlockRows);
    }
    // The driver writes the row count here at every SQLFetch, through the address set below.
    SQLULEN fetched = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0))) {
        // Back to one row at a time for the reader that follows.
        SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        // Takes back the address of the local `fetched`, which ends with this function while the
        // statement goes on fetching.
        SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        return false;
    }
    for (int i = 0; i < columns.size(); ++i) {
        BlockColumn& b = cols[size_t(i)];
        if (!SQL_SUCCEEDED(SQLBindCol(h, SQLUSMALLINT(i + 1), b.ctype, b.data.data(), b.size, b.ind.data()))) {
            *failed = true;
            return false;
        }
    }
    for (;;) {
        // One call fills up to kBlockRows rows. For 2500 rows `fetched` is 1024, 1024 and 452, and
        // the fourth call gives SQL_NO_DATA.
        const SQLRETURN r = SQLFetch(h);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) {
            *failed = true;
            return false;
        }
        out->rows.reserve(out->rows.size() + qsizetype(fetched));
        for (SQLULEN row = 0; row < fetched; ++row) {
            QVector<Value> values(columns.size());
            for (int i = 0; i < columns.size(); ++i)
                values[i] = blockValue(columns.at(i), cols[size_t(i)], row);
            out->rows.append(std::move(values));
        }
    }
    return true;
}

} // namespace

OdbcServer::OdbcServer() = default;

// ODBC wants the connection handle freed before the environment it was allocated from.
OdbcServer::~OdbcServer()
{
    disconnect();
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

// Gathers the messages of all diagnostic records on the handle into `error_`, while `state_` and
// `native_` come from the first record alone, and they are what the test for a lost connection
// uses. It must run before the handle is freed. With a null handle or no records a general message
// is set, so `error_` is not left empty.
void OdbcServer::takeDiagnostics(short handleType, void* handle)
{
    QStringList messages;
    state_.clear();
    native_ = 0;
    for (SQLSMALLINT rec = 1; handle; ++rec) {
        SQLWCHAR state[6] = {};
        SQLWCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecW(handleType, handle, rec, state, &native, text, 1024, &length);
        if (!SQL_SUCCEEDED(r)) break;
        if (rec == 1) {
            state_ = fromWide(state, 5);
            native_ = int(native);
        }
        // Some drivers count the length in bytes: the text ends at its terminating zero.
        qsizetype n = 0;
        // The reported length can exceed the buffer when a message was cut, so the scan stops at
        // 1023 units at the latest.
        const qsizetype limit = qsizetype(qBound(0, int(length), 1023));
        while (n < limit && text[n] != 0)
            ++n;
        messages << fromWide(text, n);
    }
    error_ = messages.join(QLatin1Char(' '));
    if (error_.isEmpty()) error_ = QStringLiteral("Ошибка драйвера ODBC");
}

// The new connection is tried while an older one is still open; the older one is closed
// afterwards, whether the attempt succeeded or not. So after a false there is no connection at
// all. The environment is made once and kept for later connections.
bool OdbcServer::connect(const QString& connectionString)
{
    error_.clear();
    lost_ = false;
    if (!env_) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
            env_ = nullptr;
            error_ = QStringLiteral("Диспетчер драйверов ODBC недоступен");
            return false;
        }
        // The ODBC version has to be declared before a connection handle can be allocated from the
        // environment.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc))) {
        takeDiagnostics(SQL_HANDLE_ENV, env_);
        disconnect();
        return false;
    }
    // In seconds, and it takes effect only if set before connecting.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    // With SQL_DRIVER_NOPROMPT the string must hold all the driver needs: anything lacking is an
    // error instead of a dialog.
    const SQLRETURN r = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(wide(connectionString)),
                                          SQLSMALLINT(connectionString.size()), nullptr, 0, nullptr,
                                          SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
        // Diagnostics go with their handle, so they are read before it is freed. This handle never
        // connected, hence no SQLDisconnect.
        takeDiagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        disconnect();
        return false;
    }
    disconnect();
    dbc_ = dbc;
    // Goes up with each successful connection, so a changed number means that the connection is no
    // longer the same one.
    serial_ += 1;
    return true;
}

// Does nothing when no connection is open, and leaves `error_`, `lost_` and `state_` alone, so
// failure paths can record the cause first and close afterwards.
void OdbcServer::disconnect()
{
    if (!dbc_) return;
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = nullptr;
}

// Reads into a local result, so the caller's `out` is touched only on success.
bool OdbcServer::query(const QString& sql, const QVector<Value>& params, ServerResult* out)
{
    ServerResult r;
    if (!run(sql, params, &r)) return false;
    *out = std::move(r);
    return true;
}

// The null result makes `run` stop after execution, without describing columns or fetching.
bool OdbcServer::execute(const QString& sql, const QVector<Value>& params)
{
    return run(sql, params, nullptr);
}

// Every statement passes through here. `error_` and `lost_` are cleared first, so they describe
// the latest call only.
bool OdbcServer::run(const QString& sql, const QVector<Value>& params, ServerResult* out)
{
    error_.clear();
    lost_ = false;
    if (!dbc_) {
        error_ = kNoServerConnection;
        return false;
    }
    Statement st;
    // Records the failure and returns false for the caller to pass on. When the connection is
    // lost, the order matters: diagnostics first, while the handles exist, then the statement,
    // then its connection. Clearing `st.h` keeps the destructor of `st` from freeing the handle
    // again.
    auto fail = [&](short type, void* handle) {
        takeDiagnostics(type, handle);
        if (isConnectionLoss(state_, native_)) {
            lost_ = true;
            error_ = kServerConnectionLost + QStringLiteral(": ") + error_;
            if (st.h != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, st.h);
            st.h = SQL_NULL_HSTMT;
            disconnect();
        }
        return false;
    };
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st.h))) return fail(SQL_HANDLE_DBC, dbc_);
    SQLRETURN r = SQLPrepareW(st.h, const_cast<SQLWCHAR*>(wide(sql)), SQLINTEGER(sql.size()));
    if (!SQL_SUCCEEDED(r)) return fail(SQL_HANDLE_STMT, st.h);
    // Given its full size at once, because growing it would move buffers whose addresses the
    // driver already holds.
    std::vector<Bound> bound(size_t(params.size()));
    for (int i = 0; i < params.size(); ++i)
        if (!bindParameter(st.h, SQLUSMALLINT(i + 1), params.at(i), &bound[size_t(i)]))
            return fail(SQL_HANDLE_STMT, st.h);
    r = SQLExecute(st.h);
    if (r == SQL_NO_DATA) r = SQL_SUCCESS; // a change that met no row
    if (!SQL_SUCCEEDED(r)) return fail(SQL_HANDLE_STMT, st.h);
    if (!out) return true;

    SQLSMALLINT count = 0;
    SQLNumResultCols(st.h, &count);
    QVector<Column> columns;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        columns.append(describe(st.h, i));
        out->columns.append(columns.last().field);
    }
    // A statement without a result set, such as an UPDATE, succeeds with no columns and no rows.
    if (count == 0) return true;
    bool blockFailed = false;
    if (fetchBlocks(st.h, columns, out, &blockFailed)) return true;
    if (blockFailed) return fail(SQL_HANDLE_STMT, st.h);
    // One buffer serves all texts of the result: 2047 units and the terminating zero per piece.
    std::vector<SQLWCHAR> buffer(2048);
    for (;;) {
        r = SQLFetch(st.h);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) return fail(SQL_HANDLE_STMT, st.h);
        QVector<Value> row(count);
        // Columns are read from left to right, the order ODBC guarantees for SQLGetData on any
        // driver.
        for (SQLUSMALLINT i = 0; i < SQLUSMALLINT(count); ++i)
            if (!readValue(st.h, SQLUSMALLINT(i + 1), columns.at(i), buffer, &row[i]))
                return fail(SQL_HANDLE_STMT, st.h);
        out->rows.append(std::move(row));
    }
    return true;
}

// The counterpart of `fail` in `run` for calls made on the connection itself. It returns false in
// either case, so it can end an `||` expression; afterwards a null `dbc_` tells the caller that
// the connection was lost.
bool OdbcServer::connectionFailed()
{
    takeDiagnostics(SQL_HANDLE_DBC, dbc_);
    if (isConnectionLoss(state_, native_)) {
        lost_ = true;
        error_ = kServerConnectionLost + QStringLiteral(": ") + error_;
        disconnect();
    }
    return false;
}

// Needs an open connection, which both callers check first. The setting travels in the pointer
// argument itself, not behind it.
bool OdbcServer::setAutoCommit(bool on)
{
    const SQLRETURN r =
        SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                          SQL_IS_UINTEGER);
    return SQL_SUCCEEDED(r) || connectionFailed();
}

// Asks the driver instead of keeping a flag. Without a connection, or when the driver gives no
// answer, it reports true, the ODBC default.
bool OdbcServer::autoCommit() const
{
    if (!dbc_) return true;
    SQLULEN value = SQL_AUTOCOMMIT_ON;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, &value, SQL_IS_UINTEGER, nullptr))) return true;
    return value != SQL_AUTOCOMMIT_OFF;
}

// ODBC has no call to begin a transaction: with autocommit off, the next statement opens one, and
// it lasts until `endDriverTransaction`.
bool OdbcServer::beginDriverTransaction()
{
    error_.clear();
    lost_ = false;
    if (!dbc_) {
        error_ = kNoServerConnection;
        return false;
    }
    return setAutoCommit(false);
}

// Returns true only if both the commit or rollback and the return to autocommit succeeded. Under
// ODBC, switching autocommit on commits whatever is still open, so a refused commit has to be
// rolled back before that switch.
bool OdbcServer::endDriverTransaction(bool commit)
{
    error_.clear();
    lost_ = false;
    if (!dbc_) {
        error_ = kNoServerConnection;
        return false;
    }
    bool ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQLSMALLINT(commit ? SQL_COMMIT : SQL_ROLLBACK)));
    if (!ok) {
        connectionFailed();
        // `connectionFailed` closes a lost connection, and then there is no handle left to roll
        // back or switch.
        if (!dbc_) return false;
        // A refused commit leaves nothing half done.
        if (commit) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    }
    const QString why = error_;
    // Back to a statement at a time, whatever the end gave; the first failure's message is kept.
    if (!setAutoCommit(true)) return false;
    error_ = why;
    return ok;
}

// The one instance, made at the first call. Its callers share the connection and the error text,
// so an error must be read before the next statement clears it.
OdbcServer& odbcServer()
{
    static OdbcServer server;
    return server;
}

// Quotes a value for a connection string: within braces a semicolon does not end the value, and a
// closing brace is doubled. For example, a;b}c becomes {a;b}}c}.
QString odbcBraced(const QString& value)
{
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QStringLiteral("}}")) + QLatin1Char('}');
}

} // namespace core
