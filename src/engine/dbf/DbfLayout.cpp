/*
 * Turns the header of a table file into a Layout, and a Layout back into header bytes.
 * parseLayout() checks the sizes in the header against each other and against the file while it
 * collects the fields. buildLayout() works from a wanted field list instead: it settles widths,
 * offsets and null bits, and headerBytes() then writes out such a result. Both use kindOf() to
 * classify types, and both report failure by returning false with a message in problem, in which
 * case out may be only partly filled.
 */
#include "engine/dbf/DbfLayout.h"

#include "engine/dbf/DbfBytes.h"

#include <cstring>

namespace engine::dbf {

namespace {

constexpr int kFixedHeader = 32;
constexpr int kBacklinkSize = 263;
constexpr int kMaxFields = 255;
constexpr int kMaxRecord = 65500;
constexpr int kMaxNameLength = 10;
constexpr char kEndMark = 0x0D;

constexpr quint8 kFlagSystem = 0x01;
constexpr quint8 kFlagNullable = 0x02;
constexpr quint8 kFlagBinary = 0x04;
// Two bits, one of which is kFlagBinary, so a test must compare the masked value with the whole
// constant; a plain non-zero test would also accept binary columns.
constexpr quint8 kFlagAutoIncrement = 0x0C;
constexpr quint8 kTableHasMemo = 0x02;

const char* const kNullFlagsName = "_NullFlags";

const char* const kTruncated = "заголовок обрезан";
const char* const kUnknownVersion = "это не таблица DBF известного формата (первый байт 0x%1)";
const char* const kHeaderTooShort = "длина заголовка (%1) меньше, чем нужно для списка полей";
const char* const kHeaderPastEnd = "длина заголовка (%1) больше размера файла (%2)";
const char* const kHeaderDisagrees = "длина заголовка (%1) не согласуется со списком полей (%2)";
const char* const kNoEndMark = "список полей не завершён байтом 0x0D";
const char* const kNoFields = "в таблице нет полей";
const char* const kRecordDisagrees = "длина записи (%1) не согласуется со списком полей (%2)";
const char* const kFieldPastRecord = "поле %1 выходит за пределы записи";
const char* const kBadWidth = "поле %1 типа %2 имеет недопустимую ширину %3";
const char* const kUnknownType = "поле %1 имеет неизвестный тип «%2»";
const char* const kTwoNullFlags = "поле _NullFlags встречается дважды";
const char* const kNullFlagsShort = "поле _NullFlags короче, чем нужно для полей таблицы";
const char* const kCountPastEnd = "в заголовке указано записей: %1, а в файле помещается: %2";
const char* const kTooManyFields = "слишком много полей (%1, можно не больше %2)";
const char* const kBadName = "недопустимое имя поля «%1»: нужно от 1 до 10 латинских букв, цифр "
                             "и знаков подчёркивания, первой — буква или подчёркивание";
const char* const kDuplicateName = "поле %1 указано дважды";
const char* const kRecordTooLong = "запись длиннее %1 байт";
const char* const kNotInFormat = "поле %1 типа %2 нельзя записать в таблицу этого формата";

QString text(const char* s) { return QString::fromUtf8(s); }

bool isSupportedVersion(quint8 v)
{
    switch (v) {
    case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32:
    case 0x83: case 0x8B: case 0xCB: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

// The kind of a field read from a file, or false when its type and width make no sense.
bool kindOf(char type, int width, bool vfp, FieldLayout& f)
{
    switch (type) {
    case 'C': f.kind = Kind::Text; return width >= 1;
    case 'N': case 'F': f.kind = Kind::Number; return width >= 1;
    case 'I': f.kind = Kind::Integer; return width == 4;
    case 'Y': f.kind = Kind::Currency; return width == 8;
    case 'D': f.kind = Kind::Date; return width == 8;
    case 'T': f.kind = Kind::DateTime; return width == 8;
    case 'L': f.kind = Kind::Logical; return width == 1;
    // The letter has two meanings that only the width tells apart: 8 bytes is a double, 4 or 10
    // bytes a memo reference.
    case 'B':
        if (width == 8) {
            f.kind = Kind::Double;
            return true;
        }
        f.kind = Kind::Memo; // the binary memo of dBase IV
        f.memoAscii = width == 10;
        return width == 4 || width == 10;
    case 'M': case 'G': case 'W': case 'P':
        f.kind = Kind::Memo;
        f.memoAscii = width == 10;
        return width == 4 || width == 10;
    case 'V': case 'Q':
        f.kind = Kind::Varchar;
        return vfp && width >= 1;
    default:
        return false;
    }
}

// Letters of the types this codec writes.
bool isWritableType(char t)
{
    // strchr() also finds the terminating zero of the string, so a type of 0 has to be ruled out
    // first.
    return t != 0 && std::strchr("CNFIYDTLMBGWPVQ", t) != nullptr;
}

bool validName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // Compared with ASCII ranges, so letters of other alphabets fail. A digit may not come
        // first: A1 passes, 1A does not.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}

} // namespace

bool isVisualFoxPro(quint8 version) { return version == 0x30 || version == 0x31 || version == 0x32; }

MemoKind memoKindOf(quint8 version)
{
    switch (version) {
    case 0x83: return MemoKind::Dbt3;
    case 0x8B: case 0xCB: return MemoKind::Dbt4;
    // Covers every other version, 0x03 included, so this result alone does not tell whether a
    // table has a memo file.
    default: return MemoKind::Fpt;
    }
}

// bytes must hold the start of the file at least up to the header length stored in it, because the
// walk over the descriptors is bounded by that length and not by available. recordCount is set
// before most checks, so it means something only when the result is true.
bool parseLayout(const char* bytes, qint64 available, qint64 fileSize, Layout& out, qint64& recordCount,
                 QString& problem)
{
    out = Layout();
    if (available < kFixedHeader) {
        problem = text(kTruncated);
        return false;
    }
    out.version = quint8(bytes[0]);
    if (!isSupportedVersion(out.version)) {
        problem = text(kUnknownVersion).arg(out.version, 2, 16, QLatin1Char('0'));
        return false;
    }
    const bool vfp = isVisualFoxPro(out.version);
    recordCount = le32(bytes + kRecordCountAt);
    out.headerLength = le16(bytes + 8);
    out.recordLength = le16(bytes + 10);
    out.tableFlags = quint8(bytes[28]);
    out.codePageByte = quint8(bytes[kCodePageAt]);
    if (out.headerLength > fileSize) {
        problem = text(kHeaderPastEnd).arg(out.headerLength).arg(fileSize);
        return false;
    }
    // 33 bytes is the least: the fixed part and the end mark.
    if (out.headerLength < kFixedHeader + 1) {
        problem = text(kHeaderTooShort).arg(out.headerLength);
        return false;
    }

    // The descriptors run up to the end mark, which must lie inside the header.
    int pos = kFixedHeader;
    // Steps by whole descriptors, so a 0x0D inside a descriptor does not end the list; only one in
    // the first byte of a descriptor's place does.
    while (pos < out.headerLength && bytes[pos] != kEndMark && pos + kDescriptorSize <= out.headerLength)
        pos += kDescriptorSize;
    if (pos >= out.headerLength || bytes[pos] != kEndMark) {
        // Looks on beyond the stated header length only to choose the message: a mark found there
        // means that the length is wrong, none means that the list has no end.
        int beyond = pos;
        while (beyond < available && bytes[beyond] != kEndMark)
            beyond += kDescriptorSize;
        if (beyond < available)
            problem = text(kHeaderDisagrees).arg(out.headerLength).arg((beyond - kFixedHeader) / kDescriptorSize);
        else
            problem = text(kNoEndMark);
        return false;
    }
    out.descriptorCount = (pos - kFixedHeader) / kDescriptorSize;

    int widthSum = 0;
    bool storedOffsets = false;
    // Starts at 1 because byte 0 of a record holds the deletion mark.
    int cumulative = 1;
    for (int i = 0; i < out.descriptorCount; ++i) {
        const char* d = bytes + kFixedHeader + i * kDescriptorSize;
        FieldLayout f;
        f.descriptor = i;
        f.def.name = QString::fromLatin1(d, qsizetype(strnlen(d, 11)));
        f.def.type = d[11];
        f.def.width = quint8(d[16]);
        f.def.decimals = quint8(d[17]);
        const quint32 displacement = le32(d + 12);
        const quint8 flags = vfp ? quint8(d[18]) : 0;
        f.offset = cumulative;
        if (vfp && displacement)
            storedOffsets = true;
        // A displacement of zero keeps the running offset. Large values are cut to 65502 before
        // the conversion to int, which could not hold the top half of the 32-bit range; the range
        // check after the loop works on the cut value.
        if (vfp && displacement)
            f.offset = displacement > quint32(kMaxRecord) + 1 ? kMaxRecord + 2 : int(displacement);
        // Done before the _NullFlags branch leaves the loop body, because that column takes up
        // record bytes too.
        cumulative += f.def.width;
        widthSum += f.def.width;

        if (f.def.type == '0') {
            if (!vfp) {
                problem = text(kUnknownType).arg(f.def.name, QChar(u'0'));
                return false;
            }
            if (out.nullOffset >= 0) {
                problem = text(kTwoNullFlags);
                return false;
            }
            if (f.def.width < 1) {
                problem = text(kBadWidth).arg(f.def.name, QChar(u'0')).arg(f.def.width);
                return false;
            }
            // This column is remembered apart and does not go into out.fields. Fields after it
            // therefore have an index one lower than their descriptor's, which is why each keeps
            // its own descriptor number.
            out.nullOffset = f.offset;
            out.nullWidth = f.def.width;
            out.nullDescriptor = i;
            continue;
        }
        if (!kindOf(f.def.type, f.def.width, vfp, f)) {
            const bool known = isWritableType(f.def.type);
            problem = known ? text(kBadWidth).arg(f.def.name, QChar(f.def.type)).arg(f.def.width)
                            : text(kUnknownType).arg(f.def.name, QChar::fromLatin1(f.def.type));
            return false;
        }
        f.def.nullable = flags & kFlagNullable;
        // An auto-increment integer also becomes binary here, since the two flags share a bit.
        // That does not matter for text, as textual is limited to C, M and V.
        f.def.binary = (flags & kFlagBinary) || f.def.type == 'Q' || f.def.type == 'G' ||
                       f.def.type == 'W' || f.def.type == 'P' || (f.kind == Kind::Memo && f.def.type == 'B');
        f.textual = !f.def.binary && (f.def.type == 'C' || f.def.type == 'M' || f.def.type == 'V');
        if (f.kind == Kind::Integer && (flags & kFlagAutoIncrement) == kFlagAutoIncrement) {
            f.autoIncrement = true;
            f.autoNext = le32(d + kAutoNextAt);
            f.autoStep = quint8(d[23]);
        }
        out.hasMemo = out.hasMemo || f.kind == Kind::Memo;
        out.fields.push_back(f);
    }
    if (out.fields.isEmpty()) {
        problem = text(kNoFields);
        return false;
    }
    // The extra byte is the deletion mark: columns of 10 and 4 bytes need a record length of 15.
    // Passing this test also means that the length is not zero, which the division further down
    // relies on.
    if (out.recordLength != widthSum + 1) {
        problem = text(kRecordDisagrees).arg(out.recordLength).arg(widthSum + 1);
        return false;
    }
    // Running offsets add up to the record length just checked, so only offsets taken from the
    // file can point outside the record.
    if (storedOffsets) {
        for (const FieldLayout& f : out.fields)
            if (f.offset < 1 || f.offset + f.def.width > out.recordLength) {
                problem = text(kFieldPastRecord).arg(f.def.name);
                return false;
            }
        if (out.nullOffset >= 0 && (out.nullOffset < 1 || out.nullOffset + out.nullWidth > out.recordLength)) {
            problem = text(kFieldPastRecord).arg(QLatin1String(kNullFlagsName));
            return false;
        }
    }

    // _NullFlags bits in field order: a V or Q field's length bit, then its null bit.
    int bits = 0;
    for (FieldLayout& f : out.fields) {
        // Without a _NullFlags column there is no place to keep a null, so the flag in the
        // descriptor is dropped.
        if (out.nullOffset < 0) {
            f.def.nullable = false;
            continue;
        }
        // A nullable V field in first place gets length bit 0 and null bit 1; a nullable C field
        // after it gets null bit 2.
        if (f.kind == Kind::Varchar)
            f.lengthBit = bits++;
        if (f.def.nullable)
            f.nullBit = bits++;
    }
    // One byte serves up to 8 bits, so a ninth needs a _NullFlags column of 2 bytes.
    if (bits > out.nullWidth * 8) {
        problem = text(kNullFlagsShort);
        return false;
    }

    // Whole records only: 31 bytes after the header with records of 15 bytes give room for 2, and
    // the odd byte is ignored. A file may hold more than the header counts, but not less.
    const qint64 room = (fileSize - out.headerLength) / out.recordLength;
    if (recordCount > room) {
        problem = text(kCountPastEnd).arg(recordCount).arg(room);
        return false;
    }
    return true;
}

bool needsVisualFoxPro(const FieldLayout& f)
{
    const char t = f.def.type;
    // A B column is judged by its kind, not its width, so f.kind must be set beforehand.
    // buildLayout() calls this before its own kindOf(), which means that the caller's kind decides
    // there.
    return (t && std::strchr("IYTVQW", t)) || (t == 'B' && f.kind != Kind::Memo) || f.def.nullable ||
           (f.def.binary && (t == 'C' || t == 'M')) || f.autoIncrement;
}

// Fields before index firstNew come from an existing table and meet looser rules; the others are
// checked as new. The list is a copy that is adjusted in place and moved into out only when
// everything has passed.
bool buildLayout(quint8 version, QVector<FieldLayout> fields, quint8 codePageByte, Layout& out,
                 QString& problem, int firstNew)
{
    out = Layout();
    out.version = version;
    out.codePageByte = codePageByte;
    const bool vfp = isVisualFoxPro(version);
    if (fields.isEmpty()) {
        problem = text(kNoFields);
        return false;
    }
    if (fields.size() > kMaxFields) {
        problem = text(kTooManyFields).arg(fields.size()).arg(kMaxFields);
        return false;
    }

    int offset = 1;
    int bits = 0;
    for (int i = 0; i < fields.size(); ++i) {
        FieldLayout& f = fields[i];
        DbfField& d = f.def;
        // Fields taken from an existing file keep their names and widths as they are.
        const bool fresh = i >= firstNew;
        if (fresh) {
            d.name = d.name.trimmed();
            // _NullFlags is reserved because the layout adds a column of that name itself when
            // bits are needed.
            if (!validName(d.name) || d.name.compare(QLatin1String(kNullFlagsName), Qt::CaseInsensitive) == 0) {
                problem = text(kBadName).arg(d.name);
                return false;
            }
            d.name = d.name.toUpper();
        }
        // Compares with all earlier fields, old ones included, so an added column cannot take an
        // existing name in another letter case.
        for (int j = 0; j < i; ++j)
            if (fields[j].def.name.compare(d.name, Qt::CaseInsensitive) == 0) {
                problem = text(kDuplicateName).arg(d.name);
                return false;
            }
        d.type = char(QChar::fromLatin1(d.type).toUpper().toLatin1());
        if (!isWritableType(d.type) || (!vfp && needsVisualFoxPro(f))) {
            problem = isWritableType(d.type) ? text(kNotInFormat).arg(d.name, QChar::fromLatin1(d.type))
                                             : text(kUnknownType).arg(d.name, QChar::fromLatin1(d.type));
            return false;
        }
        f.memoAscii = false;
        // The descriptor keeps the width in one byte, so 255 is the hard limit; new columns stop
        // at 254.
        const int maxWidth = fresh ? 254 : 255;
        const int maxNumber = fresh ? 20 : 255;
        switch (d.type) {
        case 'C':
            if (d.width < 1 || d.width > maxWidth) {
                problem = text(kBadWidth).arg(d.name, QChar(u'C')).arg(d.width);
                return false;
            }
            d.decimals = 0;
            break;
        case 'N': case 'F':
            if (d.width < 1 || d.width > maxNumber || d.decimals < 0 ||
                (fresh && d.decimals > 0 && d.decimals > d.width - 2)) {
                problem = text(kBadWidth).arg(d.name, QChar::fromLatin1(d.type)).arg(d.width);
                return false;
            }
            d.decimals = qMin(d.decimals, 255);
            break;
        case 'V': case 'Q':
            if (d.width < 1 || d.width > maxWidth) {
                problem = text(kBadWidth).arg(d.name, QChar::fromLatin1(d.type)).arg(d.width);
                return false;
            }
            d.decimals = 0;
            break;
        case 'I': d.width = 4; d.decimals = 0; break;
        case 'Y': d.width = 8; d.decimals = 4; break;
        case 'B':
            // The version picks the meaning of B. Outside Visual FoxPro only a field whose kind is
            // already Memo gets this far, since needsVisualFoxPro() has turned the others away.
            if (vfp) {
                d.width = 8;
                d.decimals = qBound(0, d.decimals, 18);
            } else { // the binary memo of dBase IV
                d.width = 10;
                d.decimals = 0;
                f.memoAscii = true;
            }
            break;
        case 'D': case 'T': d.width = 8; d.decimals = 0; break;
        case 'L': d.width = 1; d.decimals = 0; break;
        default: // memo types
            // Memo columns take the width of the target format even when they come from an
            // existing table: one of 10 bytes becomes 4 bytes wide in Visual FoxPro, which shifts
            // the columns after it.
            d.width = vfp ? 4 : 10;
            d.decimals = 0;
            f.memoAscii = !vfp;
            break;
        }
        // Must follow the switch, which settles the width, and precede the tests of f.kind below.
        // The result can be ignored because the widths allowed above suit their types.
        kindOf(d.type, d.width, vfp, f);
        if (d.type == 'Q' || d.type == 'W' || d.type == 'G' || d.type == 'P' || (f.kind == Kind::Memo && d.type == 'B'))
            d.binary = true;
        f.textual = !d.binary && (d.type == 'C' || d.type == 'M' || d.type == 'V');
        if (f.kind != Kind::Integer)
            f.autoIncrement = false;
        f.descriptor = i;
        f.offset = offset;
        offset += d.width;
        // Clears bit numbers that a field may bring from its old table; they are handed out anew
        // in the order that parseLayout() expects.
        f.lengthBit = f.nullBit = -1;
        if (f.kind == Kind::Varchar)
            f.lengthBit = bits++;
        if (d.nullable)
            f.nullBit = bits++;
        out.hasMemo = out.hasMemo || f.kind == Kind::Memo;
    }
    out.descriptorCount = int(fields.size());
    if (bits) {
        out.nullOffset = offset;
        // Rounds up to whole bytes: 8 bits take 1 byte, 9 bits take 2. The column goes after all
        // the others and takes the next descriptor number.
        out.nullWidth = (bits + 7) / 8;
        out.nullDescriptor = out.descriptorCount++;
        offset += out.nullWidth;
    }
    // offset has by now become the full record length, with the deletion mark and the null bits
    // included.
    if (offset > kMaxRecord) {
        problem = text(kRecordTooLong).arg(kMaxRecord);
        return false;
    }
    out.fields = std::move(fields);
    out.recordLength = offset;
    // The 1 is for the end mark; Visual FoxPro tables have 263 more bytes after it.
    out.headerLength = kFixedHeader + kDescriptorSize * out.descriptorCount + 1 + (vfp ? kBacklinkSize : 0);
    out.tableFlags = vfp && out.hasMemo ? kTableHasMemo : 0;
    return true;
}

// Bytes not set here stay zero, among them the 263 after the end mark in Visual FoxPro.
// headerLength must leave room for all descriptors and the mark, as buildLayout() works it out; it
// is not checked here.
QByteArray headerBytes(const Layout& layout, qint64 recordCount, const QDate& date)
{
    const bool vfp = isVisualFoxPro(layout.version);
    QByteArray h(layout.headerLength, '\0');
    char* p = h.data();
    p[0] = char(layout.version);
    putHeaderDate(p + 1, layout.version, date);
    putLe32(p + kRecordCountAt, quint32(recordCount));
    putLe16(p + 8, layout.headerLength);
    putLe16(p + 10, layout.recordLength);
    p[28] = char(layout.tableFlags);
    p[kCodePageAt] = char(layout.codePageByte);

    auto descriptor = [&](int index, const QByteArray& name, char type, int offset, int width, int decimals,
                          quint8 flags) -> char* {
        char* d = p + kFixedHeader + index * kDescriptorSize;
        // At most 10 bytes are copied, so the eleventh stays zero and ends the name for the
        // reader.
        std::memcpy(d, name.constData(), size_t(qMin<qsizetype>(name.size(), 10)));
        d[11] = type;
        // Other formats keep zero here; parseLayout() ignores the value for them and adds up
        // widths instead.
        if (vfp)
            putLe32(d + 12, quint32(offset));
        d[16] = char(width);
        d[17] = char(decimals);
        d[18] = char(flags);
        return d;
    };
    for (const FieldLayout& f : layout.fields) {
        quint8 flags = 0;
        if (vfp) {
            if (f.def.nullable)
                flags |= kFlagNullable;
            if (f.def.binary)
                flags |= kFlagBinary;
            if (f.autoIncrement)
                flags |= kFlagAutoIncrement;
        }
        // Uses the field's own descriptor number and not its place in the list, so a _NullFlags
        // column between other fields keeps its slot.
        char* d = descriptor(f.descriptor, f.def.name.toLatin1(), f.def.type, f.offset, f.def.width, f.def.decimals,
                             flags);
        if (vfp && f.autoIncrement) {
            putLe32(d + kAutoNextAt, f.autoNext);
            d[23] = char(f.autoStep);
        }
    }
    if (layout.nullDescriptor >= 0)
        descriptor(layout.nullDescriptor, QByteArray(kNullFlagsName), '0', layout.nullOffset, layout.nullWidth, 0,
                   kFlagSystem | kFlagBinary);
    p[kFixedHeader + kDescriptorSize * layout.descriptorCount] = kEndMark;
    return h;
}

// The year 2024 is stored as 24 in the FoxPro family and as 124 in dBase. An invalid date is
// written as year byte 0, month 1, day 1.
void putHeaderDate(char* three, quint8 version, const QDate& date)
{
    // dBase counts years from 1900; the FoxPro family keeps the last two digits.
    const bool fox = isVisualFoxPro(version) || version == 0xF5 || version == 0xFB;
    const int y = date.isValid() ? date.year() : 1900;
    three[0] = char(fox ? y % 100 : qBound(0, y - 1900, 255));
    three[1] = char(date.isValid() ? date.month() : 1);
    three[2] = char(date.isValid() ? date.day() : 1);
}

// Takes no version and judges by the value: 124 can only be 1900 + 124 = 2024. Below 100 the
// current date decides: 24 gives 2024, while 95 gives 1995 as long as 2095 is more than a year
// ahead. An impossible month or day gives an invalid QDate.
QDate headerDate(const char* three)
{
    int y = quint8(three[0]);
    if (y >= 100)
        y += 1900;
    else
        y += (2000 + y <= QDate::currentDate().year() + 1) ? 2000 : 1900;
    return QDate(y, quint8(three[1]), quint8(three[2]));
}

} // namespace engine::dbf
