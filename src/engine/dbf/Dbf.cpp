/*
 * Reads and writes DBF tables, with their memo files, for DbfTable, whose state lives in Impl.
 * Opening parses the header into a Layout, and that layout drives every later step: recordAt finds
 * a record's bytes, decodeField turns them into values, and encodeRow turns values back into
 * bytes. Appends, updates and deletion marks write in place, while addField and pack write a whole
 * new table beside the old one, swap it in and open it again. Methods that can fail return false
 * and leave their text in Impl::error. Record indexes count from 0, and calls that touch records
 * need an open table.
 */
#include "engine/dbf/Dbf.h"

#include "engine/dbf/DbfBytes.h"
#include "engine/dbf/DbfCodePage.h"
#include "engine/dbf/DbfIo.h"
#include "engine/dbf/DbfLayout.h"
#include "engine/dbf/DbfMemo.h"
#include "engine/dbf/DbfValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine::dbf {

namespace {

const char* const kCannotOpen = "Не удалось открыть файл «%1»: %2";
const char* const kDamaged = "Файл «%1» повреждён: %2";
const char* const kMemoDamaged = "Мемо-файл «%1» повреждён: %2";
const char* const kMemoMissing = "Не найден мемо-файл таблицы «%1»";
const char* const kNotOpen = "Таблица не открыта";
const char* const kReadOnly = "Таблица «%1» открыта только для чтения";
const char* const kNoRecord = "В таблице «%1» нет записи с номером %2";
const char* const kTooManyValues = "Значений (%1) больше, чем полей в таблице (%2)";
const char* const kBadValue = "Значение «%1» не подходит для поля %2 типа %3";
const char* const kDoesNotFit = "Значение «%1» не помещается в поле %2";
const char* const kCannotRead = "Не удалось прочитать файл «%1»";
const char* const kCannotWrite = "Не удалось записать файл «%1»: %2";
const char* const kCannotCreate = "Не удалось создать таблицу «%1»: %2";
const char* const kCannotReplace = "Не удалось заменить файл «%1»";
const char* const kFieldExists = "Поле %1 уже есть в таблице «%2»";
const char* const kTooManyRecords = "В таблице «%1» слишком много записей";
const char* const kUnknownCodePage = "Кодовая страница %1 не поддерживается";
const char* const kCharactersLost = "Поле %1: символы, которых нет в кодовой странице %2, записаны как «?»";

constexpr char kDeletedMark = '*';
constexpr char kEndOfFile = 0x1A;
// The header keeps the record count in four bytes, so append refuses to go beyond this number.
constexpr qint64 kMaxRecords = 0xFFFFFFFFLL;
constexpr int kHeaderProbe = 65535 + 8192; // the longest header and some bytes beyond it

QString tr(const char* s) { return QString::fromUtf8(s); }

// Bool is left out on purpose of the list: a logical value put into a numeric field goes through
// toNumber, which makes it 1 or 0.
bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// A number from a value: numbers, and text with a point or a comma.
bool toNumber(const QVariant& v, double& out)
{
    // Blank text counts as 0. Only the comma is replaced, so "12,5" reads as 12.5, but "1.234,5"
    // becomes "1.234.5" and is refused.
    bool ok = false;
    if (isText(v)) {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        out = s.isEmpty() ? 0.0 : s.toDouble(&ok);
        return s.isEmpty() || ok;
    }
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? 1.0 : 0.0;
        return true;
    }
    out = v.toDouble(&ok);
    return ok;
}

// Text must be one of the listed words after trimming and upper-casing, and blank text is false.
// Other text makes the function return false, which the caller reports as a bad value. Values that
// are not text follow QVariant's own conversion and are not refused.
bool toLogical(const QVariant& v, bool& out)
{
    if (!isText(v)) {
        out = v.toBool();
        return true;
    }
    const QString s = v.toString().trimmed().toUpper();
    static const QStringList yes = {QStringLiteral("T"), QStringLiteral("Y"), QStringLiteral(".T."),
                                    QStringLiteral("TRUE"), QStringLiteral("1")};
    static const QStringList no = {QStringLiteral("F"), QStringLiteral("N"), QStringLiteral(".F."),
                                   QStringLiteral("FALSE"), QStringLiteral("0"), QString()};
    out = yes.contains(s);
    return out || no.contains(s);
}

// An invalid QDate with a true result means the empty date, so callers must tell "empty" from
// "unreadable" by the return value and not by the date.
bool toDate(const QVariant& v, QDate& out)
{
    switch (v.typeId()) {
    case QMetaType::QDate: out = v.toDate(); return true;
    case QMetaType::QDateTime: out = v.toDateTime().date(); return true;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) {
            out = QDate();
            return true;
        }
        // The formats are tried in turn and the first valid date wins: "2024-01-31", "20240131"
        // and "31.01.2024" all give the same day.
        for (const char* format : {"yyyy-MM-dd", "yyyyMMdd", "dd.MM.yyyy"}) {
            out = QDate::fromString(s, QLatin1String(format));
            if (out.isValid())
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// As with toDate, a true result with an invalid date-time means an empty one. A plain date becomes
// midnight of that day, and text is read in ISO form only, so "31.01.2024" is refused here though
// toDate takes it.
bool toDateTime(const QVariant& v, QDateTime& out)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: out = v.toDateTime(); return true;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        out = d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
        return true;
    }
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) {
            out = QDateTime();
            return true;
        }
        out = QDateTime::fromString(s, Qt::ISODateWithMs);
        return out.isValid();
    }
    default:
        return false;
    }
}

// Keeps error messages readable: a value longer than 40 characters is cut there and ends with an
// ellipsis.
QString shortText(const QVariant& v)
{
    QString s = v.toString();
    if (s.size() > 40)
        s = s.left(40) + QStringLiteral("…");
    return s;
}

// The memo file that goes with a data file, found regardless of letter case; empty if none.
QString findMemo(const QString& dataPath, MemoKind preferred, MemoKind* kind, quint8 version)
{
    const QFileInfo fi(dataPath);
    const QString base = fi.completeBaseName();
    const QDir dir = fi.absoluteDir();
    // Both suffixes are searched whatever the version suggests; the preferred kind only decides
    // which one wins when both files exist.
    const bool dbtFirst = preferred != MemoKind::Fpt;
    const QStringList exts = dbtFirst ? QStringList{QStringLiteral("dbt"), QStringLiteral("fpt")}
                                      : QStringList{QStringLiteral("fpt"), QStringLiteral("dbt")};
    QStringList entries;
    bool listed = false;
    for (const QString& ext : exts) {
        QString found;
        // The all-lower and all-upper suffixes are tried first, as they need no directory listing.
        // Only when both miss is the directory read, once for both suffixes, and compared without
        // regard to case, which matters on file systems that tell "Data.Fpt" from "Data.fpt".
        for (const QString& e : {ext, ext.toUpper()}) {
            const QString candidate = dir.filePath(base + QLatin1Char('.') + e);
            if (QFileInfo(candidate).isFile()) {
                found = candidate;
                break;
            }
        }
        if (found.isEmpty()) {
            if (!listed) {
                entries = dir.entryList(QDir::Files | QDir::Hidden);
                listed = true;
            }
            const QString wanted = base + QLatin1Char('.') + ext;
            for (const QString& e : entries)
                if (e.compare(wanted, Qt::CaseInsensitive) == 0) {
                    found = dir.filePath(e);
                    break;
                }
        }
        if (!found.isEmpty()) {
            // The kind follows the file that was found, not the preferred one. For a dbt file the
            // table's version byte picks between the two dbt formats. When nothing is found *kind
            // keeps the caller's value.
            if (ext == QLatin1String("fpt"))
                *kind = MemoKind::Fpt;
            else
                *kind = version == 0x8B || version == 0xCB ? MemoKind::Dbt4 : MemoKind::Dbt3;
            return found;
        }
    }
    return QString();
}

// A new memo file's name beside the data file, in the letter case of the data file's suffix.
QString newMemoPath(const QString& dataPath, MemoKind kind)
{
    const QFileInfo fi(dataPath);
    const QString suffix = fi.suffix();
    QString ext = kind == MemoKind::Fpt ? QStringLiteral("fpt") : QStringLiteral("dbt");
    // The last test keeps a suffix without letters, such as "001", from counting as upper case.
    // "SALES.DBF" thus gets "SALES.FPT", while "sales.dbf" and "sales.001" get "fpt".
    if (!suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower())
        ext = ext.toUpper();
    return fi.absoluteDir().filePath(fi.completeBaseName() + QLatin1Char('.') + ext);
}

bool replaceFile(const QString& from, const QString& to)
{
    // QFile::rename refuses a target that already exists, whereas std::rename replaces it on POSIX
    // systems. The caller must have closed both files first.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Bits of _NullFlags; a field without a bit (-1) has none to set or read.
void setBit(char* rec, const Layout& l, int bit, bool on)
{
    if (bit < 0 || l.nullOffset < 0)
        return;
    // Bits count from the lowest bit of the first byte: bit 10 lies in byte 10 / 8 = 1 under the
    // mask 1 << 2 = 4.
    char& b = rec[l.nullOffset + bit / 8];
    if (on)
        b = char(quint8(b) | (1u << (bit % 8)));
    else
        b = char(quint8(b) & ~(1u << (bit % 8)));
}

bool bitOf(const char* rec, const Layout& l, int bit)
{
    return bit >= 0 && l.nullOffset >= 0 && (quint8(rec[l.nullOffset + bit / 8]) >> (bit % 8) & 1u);
}

// Returns the number of the memo's first block, with 0 for no memo. The field holds it either as
// four little-endian bytes or, when memoAscii is set, as decimal digits padded with blanks, so "
// 12" gives 12.
quint32 memoBlockOf(const FieldLayout& f, const char* rec)
{
    const char* p = rec + f.offset;
    if (!f.memoAscii)
        return le32(p);
    quint64 n = 0;
    for (int i = 0; i < f.def.width; ++i) {
        if (p[i] >= '0' && p[i] <= '9')
            n = n * 10 + quint64(p[i] - '0');
        else if (p[i] != ' ' && p[i] != '\0')
            return 0; // not a block number: no memo
        // Checking after each digit keeps the 64-bit sum from overflowing in a wide field; a
        // number beyond 32 bits is treated as no memo.
        if (n > 0xFFFFFFFFu)
            return 0;
    }
    return quint32(n);
}

// The reverse of memoBlockOf. In the digit form block 0 is written as blanks, which memoBlockOf
// reads back as 0.
void putMemoBlock(const FieldLayout& f, char* rec, quint32 block)
{
    char* p = rec + f.offset;
    if (!f.memoAscii)
        putLe32(p, block);
    else if (block == 0)
        std::memset(p, ' ', size_t(f.def.width));
    else
        formatInteger(block, f.def.width, 0, p);
}

// The bytes of a field in a new, empty record.
void blankField(const FieldLayout& f, const Layout& l, char* rec)
{
    char* p = rec + f.offset;
    switch (f.kind) {
    case Kind::Integer: case Kind::Currency: case Kind::Double: case Kind::DateTime:
        std::memset(p, 0, size_t(f.def.width));
        break;
    case Kind::Memo:
        putMemoBlock(f, rec, 0);
        break;
    case Kind::Varchar: // the empty text: shorter than the width, length 0
        std::memset(p, f.def.type == 'Q' ? 0 : ' ', size_t(f.def.width));
        // With a length bit the last byte of the field holds the length, so an empty text needs
        // both the bit set and a 0 there. Without them the field would read back as a full width
        // of padding.
        if (f.lengthBit >= 0) {
            p[f.def.width - 1] = 0;
            setBit(rec, l, f.lengthBit, true);
        }
        break;
    default:
        std::memset(p, ' ', size_t(f.def.width));
        break;
    }
}

void blankRecord(const Layout& l, char* rec)
{
    std::memset(rec, ' ', size_t(l.recordLength));
    // The flag bytes must be cleared before the loop, because blankField sets the length bits of
    // Varchar fields in them. Clearing afterwards would turn those empty texts into full-width
    // ones.
    if (l.nullOffset >= 0)
        std::memset(rec + l.nullOffset, 0, size_t(l.nullWidth));
    for (const FieldLayout& f : l.fields)
        blankField(f, l, rec);
}

} // namespace

// The state behind DbfTable. The layout, count and file positions belong together: openFile fills
// them from the file, and the write methods keep the header on disk in step with them.
struct DbfTable::Impl {
    QString path;
    bool isOpen = false;
    bool readOnly = true;
    BlockFile file;
    MemoFile memo;
    Layout layout;
    // The plain definitions out of layout.fields in the same order, so an index from fieldIndex
    // fits both lists and the values of a row.
    QVector<DbfField> fields;
    // Number of records, deleted ones included. It fixes where append writes, so it must agree
    // with the records in the file.
    qint64 count = 0;
    QDate lastUpdate;
    // When not 0, this code page is used for text in place of the one marked in the header. It
    // outlives close and open, and changes nothing in the file.
    int overrideCodePage = 0;
    // The table for text fields, chosen by refreshTable. It must be refreshed whenever the
    // override or the header's code page byte changes, or text would still be converted by the
    // former page.
    const CodeTable* table = &codeTable(0);
    // The table of code page 0, used for fields whose textual flag is off, whatever code page the
    // table has.
    const CodeTable* latin1 = &codeTable(0);
    QString error;
    // Set when a row was stored with some characters replaced. encodeRow clears it at the start,
    // so it speaks of the latest row only.
    QString warning;
    // True once the header has today's date, so a long run of writes stamps it once per opening.
    bool dateStamped = false;
    // Shared scratch buffer for encoded text and memos. Each encode call overwrites it, so its
    // contents must be copied into the record or the memo file before the next field is encoded.
    QByteArray bytes;

    bool fail(const QString& text)
    {
        error = text;
        return false;
    }
    int textCodePage() const { return overrideCodePage ? overrideCodePage : byteToCodePage(layout.codePageByte); }
    void refreshTable() { table = &codeTable(textCodePage()); }
    bool checkWritable();
    bool checkIndex(qint64 index);
    const char* recordAt(qint64 index);
    bool stampDate();
    bool writeCount();

    bool decodeField(const FieldLayout& f, const char* rec, QVariant& out);
    bool decodeMemo(const FieldLayout& f, const char* rec, QVariant& out);
    bool encodeField(const FieldLayout& f, const QVariant& v, char* rec);
    bool encodeMemo(const FieldLayout& f, const QVariant& v, char* rec, quint32 reuseBlock);
    void encodeText(const FieldLayout& f, const QVariant& v);
    bool encodeRow(const DbfRow& row, char* rec, const char* old);
    bool rewrite(Layout next, const QVector<int>& source, bool dropDeleted);
    bool rebuild(quint8 version, const QVector<FieldLayout>& list, int firstNew, bool dropDeleted);
    bool openFile(const QString& filePath, bool readOnlyMode);
};

bool DbfTable::Impl::checkWritable()
{
    if (!isOpen)
        return fail(tr(kNotOpen));
    if (readOnly)
        return fail(tr(kReadOnly).arg(path));
    return true;
}

bool DbfTable::Impl::checkIndex(qint64 index)
{
    if (!isOpen)
        return fail(tr(kNotOpen));
    // Messages count records from 1, as users do, so a refused index 5 is reported as record 6.
    if (index < 0 || index >= count)
        return fail(tr(kNoRecord).arg(path).arg(index + 1));
    return true;
}

// Records have a fixed length and follow the header directly: with a header of 328 bytes and
// records of 50, index 2 starts at 328 + 100 = 428. The pointer belongs to the file object, so
// callers that write afterwards copy the bytes first.
const char* DbfTable::Impl::recordAt(qint64 index)
{
    const char* rec = file.view(layout.headerLength + index * layout.recordLength, layout.recordLength);
    if (!rec)
        fail(tr(kCannotRead).arg(path));
    return rec;
}

bool DbfTable::Impl::stampDate()
{
    if (dateStamped)
        return true;
    char three[3];
    const QDate today = QDate::currentDate();
    putHeaderDate(three, layout.version, today);
    // The date takes the three bytes after the version byte at the start of the file.
    if (!file.write(1, three, 3))
        return fail(tr(kCannotWrite).arg(path, file.errorText()));
    // Reading the date back from the stored bytes gives lastUpdate the same value that the next
    // opening will find.
    lastUpdate = headerDate(three);
    dateStamped = true;
    return true;
}

bool DbfTable::Impl::writeCount()
{
    char b[4];
    putLe32(b, quint32(count));
    if (!file.write(kRecordCountAt, b, 4))
        return fail(tr(kCannotWrite).arg(path, file.errorText()));
    return true;
}

// The null bit is looked at first, because the bytes of a null field carry no meaning. Past that,
// only a memo can fail; odd contents in other kinds turn into some value or an empty one.
bool DbfTable::Impl::decodeField(const FieldLayout& f, const char* rec, QVariant& out)
{
    if (f.nullBit >= 0 && bitOf(rec, layout, f.nullBit)) {
        out = QVariant();
        return true;
    }
    const char* p = rec + f.offset;
    const int w = f.def.width;
    switch (f.kind) {
    case Kind::Text: {
        // Fixed-width text is padded, so trailing blanks and zero bytes are dropped. Blanks that
        // the user typed at the end cannot be told from padding and go too.
        int n = w;
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
            --n;
        out = decodeWith(f.textual ? *table : *latin1, p, n);
        return true;
    }
    case Kind::Number:
        out = parseNumber(p, w);
        return true;
    case Kind::Integer:
        out = int(qint32(le32(p)));
        return true;
    case Kind::Currency:
        // Currency is a 64-bit integer counting ten-thousandths: 125000 stands for 12.5.
        out = double(qint64(le64(p))) / 10000.0;
        return true;
    case Kind::Double: {
        const quint64 bits = le64(p);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        out = d;
        return true;
    }
    case Kind::Date:
        out = parseDate(p);
        return true;
    case Kind::DateTime: {
        const qint32 day = qint32(le32(p));
        const qint32 ms = qint32(le32(p + 4));
        // A field filled with blanks is an empty date-time as well. Its first four bytes would
        // otherwise read as day 0x20202020 = 538976288, which is positive and would pass the first
        // test.
        const QDate d = day > 0 && std::memcmp(p, "        ", 8) != 0 ? QDate::fromJulianDay(day) : QDate();
        if (!d.isValid()) {
            out = QDateTime();
            return true;
        }
        // Milliseconds outside a day are clamped, since QTime would be invalid for them and the
        // date would lose its time part.
        out = QDateTime(d, QTime::fromMSecsSinceStartOfDay(qBound(0, ms, 86399999)));
        return true;
    }
    case Kind::Logical:
        // Anything else, a blank from a new record included, reads as false.
        out = *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
        return true;
    case Kind::Varchar: {
        int n = w;
        // With the bit set, the last byte holds the length, and it is capped at w - 1 so a damaged
        // byte cannot lead past the field. With the bit clear all w bytes are data. Unlike
        // Kind::Text, trailing blanks are kept.
        if (f.lengthBit >= 0 && bitOf(rec, layout, f.lengthBit))
            n = qMin(int(quint8(p[w - 1])), w - 1);
        if (f.def.type == 'Q')
            out = QByteArray(p, n);
        else
            out = decodeWith(f.textual ? *table : *latin1, p, n);
        return true;
    }
    case Kind::Memo:
        return decodeMemo(f, rec, out);
    }
    return true;
}

bool DbfTable::Impl::decodeMemo(const FieldLayout& f, const char* rec, QVariant& out)
{
    const bool text = f.def.type == 'M';
    const quint32 block = memoBlockOf(f, rec);
    if (block == 0) {
        out = text ? QVariant(QString()) : QVariant(QByteArray());
        return true;
    }
    const char* data = nullptr;
    qint64 size = 0;
    quint32 type = 0;
    QString problem;
    if (!memo.read(block, data, size, type, problem))
        return fail(tr(kMemoDamaged).arg(memo.path(), problem));
    if (text)
        out = decodeWith(f.textual ? *table : *latin1, data, size);
    else
        out = QByteArray(data, size);
    return true;
}

// Leaves the result in bytes. A byte array is taken as it is, without conversion, so callers can
// store text already in the table's encoding. For other values the first field that loses
// characters supplies the warning.
void DbfTable::Impl::encodeText(const FieldLayout& f, const QVariant& v)
{
    bytes.clear();
    if (v.typeId() == QMetaType::QByteArray) {
        bytes = v.toByteArray();
        return;
    }
    int replaced = 0;
    encodeWith(f.textual ? *table : *latin1, v.toString(), bytes, &replaced);
    if (replaced && warning.isEmpty())
        warning = tr(kCharactersLost).arg(f.def.name).arg(f.textual ? textCodePage() : 0);
}

// Writes one value into its place in rec, and for memos does no more than the null handling. A
// false result can leave rec half changed, which is harmless as long as the caller drops it, as
// encodeRow's callers do.
bool DbfTable::Impl::encodeField(const FieldLayout& f, const QVariant& v, char* rec)
{
    const bool null = !v.isValid() && f.nullBit >= 0;
    // The bit is written in both directions, because rec may be a copy of the old record, where a
    // former null would otherwise hide the new value.
    if (f.nullBit >= 0)
        setBit(rec, layout, f.nullBit, null);
    if (null || !v.isValid()) {
        blankField(f, layout, rec);
        // An invalid value in a field that cannot be null becomes its empty value; for a logical
        // field that is a written 'F' and not the blank that blankField leaves.
        if (f.kind == Kind::Logical && !null)
            rec[f.offset] = 'F';
        return true;
    }
    char* p = rec + f.offset;
    const int w = f.def.width;
    const QChar type = QChar::fromLatin1(f.def.type);
    auto bad = [&] { return fail(tr(kBadValue).arg(shortText(v), f.def.name, type)); };
    auto overflow = [&] { return fail(tr(kDoesNotFit).arg(shortText(v), f.def.name)); };
    switch (f.kind) {
    case Kind::Text: {
        encodeText(f, v);
        // Text longer than the field is cut to its width without an error, unlike numbers, which
        // are refused.
        const int n = int(qMin<qsizetype>(bytes.size(), w));
        std::memcpy(p, bytes.constData(), size_t(n));
        std::memset(p + n, ' ', size_t(w - n));
        return true;
    }
    case Kind::Varchar: {
        encodeText(f, v);
        const int n = int(qMin<qsizetype>(bytes.size(), w));
        std::memcpy(p, bytes.constData(), size_t(n));
        std::memset(p + n, f.def.type == 'Q' ? 0 : ' ', size_t(w - n));
        // For a width of 10, "abc" is stored as three bytes and padding with 3 in the last byte
        // and the bit set. A text of exactly 10 bytes fills the field, leaves no room for a length
        // and clears the bit.
        if (n < w && f.lengthBit >= 0)
            p[w - 1] = char(n);
        setBit(rec, layout, f.lengthBit, n < w);
        return true;
    }
    case Kind::Number: {
        // Integers take their own path because a double is exact only up to 2^53. Unsigned 64-bit
        // values go through double, as the upper half of their range would turn negative in
        // toLongLong.
        if (isIntegral(v) && v.typeId() != QMetaType::ULongLong)
            return formatInteger(v.toLongLong(), w, f.def.decimals, p) || overflow();
        double d = 0;
        if (!toNumber(v, d))
            return bad();
        return formatNumber(d, w, f.def.decimals, p) || overflow();
    }
    case Kind::Integer: {
        double d = 0;
        if (!toNumber(v, d))
            return bad();
        const double r = std::round(d);
        // Written as a negated range so that NaN, for which every comparison is false, is refused
        // too. Rounding comes first and goes away from zero at halves: 2.5 is stored as 3 and -2.5
        // as -3.
        if (!(r >= -2147483648.0 && r <= 2147483647.0))
            return overflow();
        putLe32(p, quint32(qint32(r)));
        return true;
    }
    case Kind::Currency: {
        double d = 0;
        if (!toNumber(v, d))
            return bad();
        // The bound is the largest 64-bit integer divided by 10000, so the multiplication and
        // llround below stay in range. NaN fails the test as well.
        if (!(std::fabs(d) < 922337203685477.0))
            return overflow();
        putLe64(p, quint64(std::llround(d * 10000.0)));
        return true;
    }
    case Kind::Double: {
        double d = 0;
        if (!toNumber(v, d))
            return bad();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        putLe64(p, bits);
        return true;
    }
    case Kind::Date: {
        QDate d;
        if (!toDate(v, d))
            return bad();
        return formatDate(d, p) || overflow();
    }
    case Kind::DateTime: {
        QDateTime t;
        if (!toDateTime(v, t))
            return bad();
        if (!t.isValid()) {
            std::memset(p, 0, 8);
            return true;
        }
        const qint64 day = t.date().toJulianDay();
        // Day 0 marks the empty date-time on reading, so days up to 0 cannot be stored.
        if (day <= 0 || day > 0x7FFFFFFF)
            return overflow();
        putLe32(p, quint32(day));
        putLe32(p + 4, quint32(t.time().msecsSinceStartOfDay()));
        return true;
    }
    case Kind::Logical: {
        bool b = false;
        if (!toLogical(v, b))
            return bad();
        *p = b ? 'T' : 'F';
        return true;
    }
    case Kind::Memo:
        return true; // written by encodeMemo once every other field is known to be good
    }
    return true;
}

// Writes the memo's data to the memo file and its block number into rec. reuseBlock is the block
// the old record pointed to, or 0, and is offered to the memo file for reuse. Empty data writes
// nothing to the memo file and stores block 0.
bool DbfTable::Impl::encodeMemo(const FieldLayout& f, const QVariant& v, char* rec, quint32 reuseBlock)
{
    if (f.nullBit >= 0)
        setBit(rec, layout, f.nullBit, !v.isValid());
    if (f.def.type == 'M')
        encodeText(f, v);
    else
        bytes = v.toByteArray();
    if (bytes.isEmpty()) {
        putMemoBlock(f, rec, 0);
        return true;
    }
    const quint32 type = f.def.type == 'M' ? MemoFile::kText
                         : f.def.type == 'G' ? MemoFile::kObject
                                             : MemoFile::kPicture;
    quint32 block = 0;
    QString problem;
    if (!memo.write(bytes.constData(), bytes.size(), type, reuseBlock, block, problem))
        return fail(tr(kMemoDamaged).arg(memo.path(), problem));
    putMemoBlock(f, rec, block);
    return true;
}

// Encodes the values over rec (a blank record, or a copy of the old one when old is not null).
// Memos are written last, so that a value refused on the way leaves the memo file untouched.
bool DbfTable::Impl::encodeRow(const DbfRow& row, char* rec, const char* old)
{
    if (row.size() > layout.fields.size())
        return fail(tr(kTooManyValues).arg(row.size()).arg(layout.fields.size()));
    warning.clear();
    // A row may be shorter than the field list; fields past its end keep what rec already holds,
    // either blanks or the old record's bytes.
    for (int i = 0; i < row.size(); ++i)
        if (layout.fields[i].kind != Kind::Memo && !encodeField(layout.fields[i], row[i], rec))
            return false;
    for (int i = 0; i < row.size(); ++i) {
        const FieldLayout& f = layout.fields[i];
        if (f.kind != Kind::Memo)
            continue;
        // The block comes from old and not from rec, so it does not depend on what the first pass
        // did to rec.
        const quint32 reuse = old ? memoBlockOf(f, old) : 0;
        if (!encodeMemo(f, row[i], rec, reuse))
            return false;
    }
    return true;
}

// Writes the table anew beside the old files with the given layout, taking each new field from
// the old field source[i] (-1: a new, empty field), then puts the new files in place.
bool DbfTable::Impl::rewrite(Layout next, const QVector<int>& source, bool dropDeleted)
{
    // Temporary files lie in the same directory as the final ones, so putting them in place is a
    // rename within one file system and not a copy.
    const QString tmpData = path + QStringLiteral(".~tmp");
    const MemoKind kind = memoKindOf(next.version);
    // An open memo file of the right kind keeps its exact name and letter case. A change of kind,
    // say from dbt to fpt, leads to a new name, and the old file is removed at the end.
    const QString memoTarget = memo.isOpen() && memo.kind() == kind ? memo.path() : newMemoPath(path, kind);
    const QString tmpMemo = memoTarget + QStringLiteral(".~tmp");

    BlockFile out;
    MemoFile outMemo;
    // Until the old files are closed further down, any failure comes through here: both temporary
    // files are closed and removed, and the old table stays as it was.
    auto abandon = [&](const QString& text) {
        out.close();
        outMemo.close();
        QFile::remove(tmpData);
        QFile::remove(tmpMemo);
        return fail(text);
    };
    if (!out.create(tmpData))
        return abandon(tr(kCannotWrite).arg(tmpData, out.errorText()));
    QString problem;
    if (next.hasMemo && !outMemo.create(tmpMemo, kind, problem))
        return abandon(tr(kCannotWrite).arg(tmpMemo, problem));

    std::vector<char> rec(size_t(next.recordLength));
    std::vector<char> batch;
    batch.reserve(1 << 20);
    qint64 written = 0;
    qint64 pos = next.headerLength;
    for (qint64 i = 0; i < count; ++i) {
        const char* old = recordAt(i);
        if (!old)
            return abandon(error);
        if (dropDeleted && old[0] == kDeletedMark)
            continue;
        blankRecord(next, rec.data());
        // Without packing, deleted records are carried over with their mark, so record numbers
        // stay the same.
        rec[0] = old[0] == kDeletedMark ? kDeletedMark : ' ';
        for (int j = 0; j < next.fields.size(); ++j) {
            if (source[j] < 0)
                continue;
            const FieldLayout& from = layout.fields[source[j]];
            const FieldLayout& to = next.fields[j];
            // Null and length bits are moved one by one, since adding a field can shift their
            // positions in the new layout.
            if (to.nullBit >= 0 && from.nullBit >= 0)
                setBit(rec.data(), next, to.nullBit, bitOf(old, layout, from.nullBit));
            if (to.lengthBit >= 0 && from.lengthBit >= 0)
                setBit(rec.data(), next, to.lengthBit, bitOf(old, layout, from.lengthBit));
            if (to.kind != Kind::Memo) {
                // The bytes are copied without decoding, so numbers and text stay exactly as
                // stored. This needs an old field of the same storage form and at least the new
                // width.
                std::memcpy(rec.data() + to.offset, old + from.offset, size_t(to.def.width));
                continue;
            }
            const quint32 block = memoBlockOf(from, old);
            if (block == 0)
                continue;
            const char* data = nullptr;
            qint64 size = 0;
            quint32 type = 0;
            if (!memo.read(block, data, size, type, problem))
                return abandon(tr(kMemoDamaged).arg(memo.path(), problem));
            // When the old memo file is not an fpt, the block type is set from the new field: text
            // for 'M', picture for the rest.
            if (memo.kind() != MemoKind::Fpt)
                type = to.def.type == 'M' ? MemoFile::kText : MemoFile::kPicture;
            quint32 newBlock = 0;
            if (size && !outMemo.write(data, size, type, 0, newBlock, problem))
                return abandon(tr(kCannotWrite).arg(tmpMemo, problem));
            // Memos are written one after another into a new file, so block numbers change and
            // each record must get the new one. Blocks that no copied record points to are left
            // behind.
            putMemoBlock(to, rec.data(), newBlock);
        }
        batch.insert(batch.end(), rec.begin(), rec.end());
        ++written;
        // Records are gathered to about a megabyte per write; pos moves only after a batch is
        // written.
        if (batch.size() >= (1u << 20)) {
            if (!out.write(pos, batch.data(), qint64(batch.size())))
                return abandon(tr(kCannotWrite).arg(tmpData, out.errorText()));
            pos += qint64(batch.size());
            batch.clear();
        }
    }
    // The end mark joins the last batch, so even a table without records has a byte to write after
    // its header.
    batch.push_back(kEndOfFile);
    // The header can be built only now, because with dropDeleted the number of records is known
    // only after the loop. It goes to offset 0, before the records already written from
    // headerLength on.
    const QByteArray header = headerBytes(next, written, QDate::currentDate());
    if (!out.write(pos, batch.data(), qint64(batch.size())) || !out.write(0, header.constData(), header.size()) ||
        !out.sync() || (next.hasMemo && !outMemo.sync()))
        return abandon(tr(kCannotWrite).arg(tmpData, out.errorText()));
    out.close();
    outMemo.close();

    const QString oldMemo = memo.isOpen() ? memo.path() : QString();
    // The old files must be closed before they are replaced. From here on Impl is not open, and
    // rebuild has to call openFile whether or not the swap succeeds.
    file.close();
    memo.close();
    isOpen = false;
    bool ok = true;
    if (next.hasMemo)
        ok = replaceFile(tmpMemo, memoTarget);
    if (ok)
        ok = replaceFile(tmpData, path);
    // The old memo file is removed only when the new table has no memo or uses another name; under
    // the same name the rename has already replaced it.
    if (ok && !oldMemo.isEmpty() && (!next.hasMemo || oldMemo != memoTarget))
        QFile::remove(oldMemo);
    if (!ok) {
        QFile::remove(tmpData);
        QFile::remove(tmpMemo);
        error = tr(kCannotReplace).arg(path);
    }
    return ok;
}

// Expects the former files to be closed, by close or by rebuild. isOpen turns true only in the
// last step, so after any failure the other methods answer that the table is not open.
bool DbfTable::Impl::openFile(const QString& filePath, bool readOnlyMode)
{
    Impl& m = *this;
    m.isOpen = false;
    m.path = filePath;
    m.readOnly = readOnlyMode;
    if (!m.file.open(filePath, !readOnlyMode))
        return m.fail(tr(kCannotOpen).arg(filePath, m.file.errorText()));

    const qint64 size = m.file.size();
    const qint64 available = qMin<qint64>(size, kHeaderProbe);
    const char* head = available > 0 ? m.file.view(0, available) : nullptr;
    if (available > 0 && !head) {
        m.file.close();
        return m.fail(tr(kCannotRead).arg(filePath));
    }
    QString problem;
    qint64 count = 0;
    // The real file size is passed along with the probed bytes, since the probe may end long
    // before the records do. A file of zero bytes gets here with a null head and a length of 0.
    if (!parseLayout(head, head ? available : 0, size, m.layout, count, problem)) {
        m.file.close();
        return m.fail(tr(kDamaged).arg(filePath, problem));
    }
    m.count = count;
    m.lastUpdate = headerDate(head + 1);

    if (m.layout.hasMemo) {
        // The version's kind is only the preference; findMemo overwrites it with the kind of the
        // file it finds, and the memo file is opened as that.
        MemoKind kind = memoKindOf(m.layout.version);
        const QString memoPath = findMemo(filePath, kind, &kind, m.layout.version);
        // A table whose layout calls for a memo file is not opened without one, as its block
        // numbers would point nowhere.
        if (memoPath.isEmpty()) {
            m.file.close();
            return m.fail(tr(kMemoMissing).arg(filePath));
        }
        if (!m.memo.open(memoPath, kind, !readOnlyMode, problem)) {
            m.file.close();
            return m.fail(tr(kMemoDamaged).arg(memoPath, problem));
        }
    }
    m.fields.clear();
    for (const FieldLayout& f : m.layout.fields)
        m.fields.push_back(f.def);
    m.refreshTable();
    m.dateStamped = false;
    m.isOpen = true;
    return true;
}

// Rewrites the table with a new field list (fields from firstNew on are new and empty) and opens
// the result in place of the old files.
bool DbfTable::Impl::rebuild(quint8 version, const QVector<FieldLayout>& list, int firstNew, bool dropDeleted)
{
    QVector<int> source;
    // Kept fields must stand first and in their old order, because each one before firstNew is
    // taken from the old field of the same index.
    for (int i = 0; i < list.size(); ++i)
        source.push_back(i < firstNew ? i : -1);
    Layout next;
    QString problem;
    if (!buildLayout(version, list, layout.codePageByte, next, problem, firstNew))
        return fail(tr(kCannotCreate).arg(path, problem));
    const QString filePath = path;
    const bool ok = rewrite(next, source, dropDeleted);
    // Kept aside because openFile may replace error. The table is opened again even after a failed
    // rewrite, so the caller still has a usable table along with the reason; if opening fails too,
    // that later error is the one reported.
    const QString rewriteError = error;
    file.close();
    memo.close();
    if (!openFile(filePath, false))
        return false;
    if (!ok)
        return fail(rewriteError);
    return true;
}

DbfTable::DbfTable() : d(std::make_unique<Impl>()) {}

DbfTable::~DbfTable() { close(); }

bool DbfTable::open(const QString& path, bool readOnly)
{
    close();
    return d->openFile(path, readOnly);
}

bool DbfTable::create(const QString& path, const QVector<DbfField>& fields, int codePage)
{
    close();
    Impl& m = *d;
    const quint8 mark = codePageToByte(codePage);
    // Code page 0 means no mark and is allowed; a 0 mark for any other page means that the page
    // has no byte in the header.
    if (codePage != 0 && mark == 0)
        return m.fail(tr(kCannotCreate).arg(path, tr(kUnknownCodePage).arg(codePage)));
    QVector<FieldLayout> list;
    for (const DbfField& f : fields) {
        FieldLayout l;
        l.def = f;
        list.push_back(l);
    }
    Layout layout;
    QString problem;
    if (!buildLayout(0x30, list, mark, layout, problem))
        return m.fail(tr(kCannotCreate).arg(path, problem));

    MemoKind kind = MemoKind::Fpt;
    // Looked up before the new table is written, so a memo file of an earlier table with this name
    // can be removed or overwritten below.
    const QString oldMemo = findMemo(path, MemoKind::Fpt, &kind, layout.version);
    BlockFile out;
    if (!out.create(path))
        return m.fail(tr(kCannotCreate).arg(path, out.errorText()));
    QByteArray header = headerBytes(layout, 0, QDate::currentDate());
    // An empty table is just its header and the end mark; the first append writes its record over
    // that mark.
    header.append(kEndOfFile);
    if (!out.write(0, header.constData(), header.size()))
        return m.fail(tr(kCannotCreate).arg(path, out.errorText()));
    out.close();

    // A memo file left by an older table of that name would be taken for this one's.
    if (!oldMemo.isEmpty() && (!layout.hasMemo || kind != MemoKind::Fpt))
        QFile::remove(oldMemo);
    if (layout.hasMemo) {
        // An existing fpt file is overwritten under its own name. A second file differing only in
        // letter case would leave two candidates for findMemo.
        const QString memoPath = !oldMemo.isEmpty() && kind == MemoKind::Fpt ? oldMemo : newMemoPath(path, MemoKind::Fpt);
        MemoFile memo;
        if (!memo.create(memoPath, MemoKind::Fpt, problem))
            return m.fail(tr(kCannotCreate).arg(memoPath, problem));
    }
    return open(path, false);
}

// Can be called on a table that is not open, as open, create and the destructor do. The path, the
// last messages and the text code page override stay.
void DbfTable::close()
{
    Impl& m = *d;
    m.file.close();
    m.memo.close();
    m.isOpen = false;
    m.count = 0;
    m.fields.clear();
    m.layout = Layout();
    m.refreshTable();
}

bool DbfTable::isOpen() const { return d->isOpen; }
QString DbfTable::errorString() const { return d->error; }
QString DbfTable::warningString() const { return d->warning; }
QString DbfTable::path() const { return d->path; }
const QVector<DbfField>& DbfTable::fields() const { return d->fields; }

int DbfTable::fieldIndex(const QString& name) const
{
    // Names are compared without regard to case or to blanks around the wanted name. The result is
    // -1 when no field matches.
    const QString wanted = name.trimmed();
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DbfTable::codePage() const { return byteToCodePage(d->layout.codePageByte); }
quint8 DbfTable::codePageByte() const { return d->layout.codePageByte; }
QDate DbfTable::lastUpdate() const { return d->lastUpdate; }
qint64 DbfTable::recordCount() const { return d->count; }
quint8 DbfTable::version() const { return d->layout.version; }
QString DbfTable::memoPath() const { return d->memo.isOpen() ? d->memo.path() : QString(); }

void DbfTable::setTextCodePage(int codePage)
{
    // Affects only how text is read and written from now on; 0 goes back to the page marked in the
    // header. Text already stored is not converted.
    d->overrideCodePage = codePage;
    d->refreshTable();
}

int DbfTable::textCodePage() const { return d->textCodePage(); }

// Fills row with one value per field. If a memo cannot be read, the result is false, row holds the
// fields decoded so far and *deleted is not set.
bool DbfTable::read(qint64 index, DbfRow& row, bool* deleted)
{
    Impl& m = *d;
    if (!m.checkIndex(index))
        return false;
    const char* rec = m.recordAt(index);
    if (!rec)
        return false;
    const int n = int(m.layout.fields.size());
    row.resize(n);
    for (int i = 0; i < n; ++i)
        if (!m.decodeField(m.layout.fields[i], rec, row[i]))
            return false;
    if (deleted)
        *deleted = rec[0] == kDeletedMark;
    return true;
}

// False can also mean a bad index or a failed read, in which case the error text has been set.
bool DbfTable::isDeleted(qint64 index)
{
    if (!d->checkIndex(index))
        return false;
    const char* rec = d->recordAt(index);
    return rec && rec[0] == kDeletedMark;
}

bool DbfTable::append(const DbfRow& row)
{
    Impl& m = *d;
    if (!m.checkWritable())
        return false;
    if (m.count >= kMaxRecords)
        return m.fail(tr(kTooManyRecords).arg(m.path));
    // One byte longer than a record: the new record starts on the old end mark and brings its own
    // mark behind it, so both go out in one write.
    std::vector<char> rec(size_t(m.layout.recordLength) + 1);
    blankRecord(m.layout, rec.data());
    rec.back() = kEndOfFile;

    // Autoincrement fields left empty take the next value of their counter.
    DbfRow values = row;
    QVector<int> counters;
    for (int i = 0; i < m.layout.fields.size(); ++i) {
        FieldLayout& f = m.layout.fields[i];
        // A value given by the caller is stored as it is and does not move the counter.
        if (!f.autoIncrement || (i < values.size() && values[i].isValid()))
            continue;
        if (values.size() <= i)
            values.resize(i + 1);
        values[i] = int(qint32(f.autoNext));
        counters.push_back(i);
    }
    // Counters move only after the record is written, so a row refused here uses up no number.
    if (!m.encodeRow(values, rec.data(), nullptr))
        return false;
    const qint64 pos = m.layout.headerLength + m.count * m.layout.recordLength;
    if (!m.file.write(pos, rec.data(), qint64(rec.size())))
        return m.fail(tr(kCannotWrite).arg(m.path, m.file.errorText()));
    ++m.count;
    for (int i : counters) {
        FieldLayout& f = m.layout.fields[i];
        // With a next value of 5 and a step of 2 the record gets 5 and the header then holds 7.
        // Field descriptors begin at byte 32, after the fixed part of the header.
        f.autoNext += f.autoStep;
        char b[4];
        putLe32(b, f.autoNext);
        if (!m.file.write(32 + qint64(f.descriptor) * kDescriptorSize + kAutoNextAt, b, 4))
            return m.fail(tr(kCannotWrite).arg(m.path, m.file.errorText()));
    }
    // The count is written after the record itself, so the header never announces a record whose
    // bytes were not yet handed to the file.
    return m.writeCount() && m.stampDate();
}

// Fields beyond the end of row keep their old contents, and so does the deletion mark. An invalid
// value inside row, by contrast, makes its field null or empty.
bool DbfTable::update(qint64 index, const DbfRow& row)
{
    Impl& m = *d;
    if (!m.checkWritable() || !m.checkIndex(index))
        return false;
    const char* old = m.recordAt(index);
    if (!old)
        return false;
    // Two copies are needed: rec is changed field by field, while before still gives encodeRow the
    // old memo blocks.
    std::vector<char> before(old, old + m.layout.recordLength);
    std::vector<char> rec = before;
    if (!m.encodeRow(row, rec.data(), before.data()))
        return false;
    if (!m.file.write(m.layout.headerLength + index * m.layout.recordLength, rec.data(), qint64(rec.size())))
        return m.fail(tr(kCannotWrite).arg(m.path, m.file.errorText()));
    return m.stampDate();
}

bool DbfTable::setDeleted(qint64 index, bool deleted)
{
    Impl& m = *d;
    if (!m.checkWritable() || !m.checkIndex(index))
        return false;
    const char mark = deleted ? kDeletedMark : ' ';
    // The mark is the first byte of the record, so nothing else is written. The record keeps its
    // number and its data until pack drops it.
    if (!m.file.write(m.layout.headerLength + index * m.layout.recordLength, &mark, 1))
        return m.fail(tr(kCannotWrite).arg(m.path, m.file.errorText()));
    return m.stampDate();
}

// Adds one field at the end, empty in all existing records, by rewriting the whole table. The
// version may rise to 0x30 on the way when the old one cannot hold the new field.
bool DbfTable::addField(const DbfField& field)
{
    Impl& m = *d;
    if (!m.checkWritable())
        return false;
    if (fieldIndex(field.name) >= 0)
        return m.fail(tr(kFieldExists).arg(field.name.trimmed().toUpper(), m.path));
    // A copy, so the type changes below do not touch m.layout, by which rewrite still has to read
    // the old records.
    QVector<FieldLayout> list = m.layout.fields;
    FieldLayout added;
    added.def = field;
    list.push_back(added);

    quint8 version = m.layout.version;
    const bool memoWithoutFile = (field.type == 'M' || field.type == 'G' || field.type == 'P') && !m.layout.hasMemo &&
                                 memoKindOf(version) == MemoKind::Fpt && version != 0xF5 && version != 0xFB;
    // A new memo field also forces the change when the table has no memo so far and its version,
    // though of the fpt kind, is neither 0xF5 nor 0xFB.
    if (!isVisualFoxPro(version) && (needsVisualFoxPro(added) || memoWithoutFile)) {
        version = 0x30;
        for (FieldLayout& f : list)
            if (f.def.type == 'B' && f.kind == Kind::Memo)
                f.def.type = 'W'; // B is a double in Visual FoxPro; the dBase binary memo becomes a blob
    }
    return m.rebuild(version, list, int(list.size()) - 1, false);
}

bool DbfTable::pack()
{
    Impl& m = *d;
    if (!m.checkWritable())
        return false;
    // With firstNew equal to the number of fields none counts as new, so the layout's fields are
    // carried over and only deleted records fall away. The records after them move up and get new
    // numbers.
    return m.rebuild(m.layout.version, m.layout.fields, int(m.layout.fields.size()), true);
}

bool DbfTable::flush()
{
    Impl& m = *d;
    if (!m.isOpen)
        return m.fail(tr(kNotOpen));
    // A table opened for reading has nothing to write, so flushing it succeeds.
    if (m.readOnly)
        return true;
    if (!m.writeCount() || !m.file.sync() || (m.memo.isOpen() && !m.memo.sync()))
        return m.fail(tr(kCannotWrite).arg(m.path, m.file.errorText()));
    return true;
}

// Changes only the mark in the header. The stored bytes stay and are read by the new page from now
// on, unless an override from setTextCodePage is in force, which still goes first.
bool DbfTable::setCodePage(int codePage)
{
    Impl& m = *d;
    if (!m.checkWritable())
        return false;
    const quint8 mark = codePageToByte(codePage);
    if (codePage != 0 && mark == 0)
        return m.fail(tr(kUnknownCodePage).arg(codePage));
    const char b = char(mark);
    if (!m.file.write(kCodePageAt, &b, 1))
        return m.fail(tr(kCannotWrite).arg(m.path, m.file.errorText()));
    m.layout.codePageByte = mark;
    m.refreshTable();
    return true;
}

} // namespace engine::dbf
