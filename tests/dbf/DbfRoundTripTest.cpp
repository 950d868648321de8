// Every field type written, read back after reopening, and laid out in the file as FoxPro does.
#include "DbfTestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <cmath>

using namespace engine::dbf;
using namespace dbftest;

namespace {

// Width 0 is given for the types whose width is fixed by the format. The order must match
// fullRow(), since values are paired with fields by position.
QVector<DbfField> everyType(bool nullable)
{
    return {field("NAME", 'C', 20, 0, nullable), field("AMOUNT", 'N', 10, 2, nullable),
            field("RATIO", 'F', 12, 4, nullable),  field("COUNT", 'I', 0, 0, nullable),
            field("MONEY", 'Y', 0, 0, nullable),   field("BORN", 'D', 0, 0, nullable),
            field("STAMP", 'T', 0, 0, nullable),   field("OK", 'L', 0, 0, nullable),
            field("NOTE", 'M', 0, 0, nullable),    field("REAL", 'B', 0, 0, nullable),
            field("PICTURE", 'G', 0, 0, nullable), field("BLOB", 'W', 0, 0, nullable),
            field("SHORT", 'V', 10, 0, nullable),  field("RAW", 'Q', 6, 0, nullable)};
}

DbfRow fullRow()
{
    // The values fit their fields without loss, so they can be compared exactly: -0.125 within
    // four decimals, the money amount with all four of its own, the time with its milliseconds.
    // Byte arrays holding zeros need their explicit length. SHORT and RAW are shorter than their
    // fields, so a lost length would show as padding.
    return {QStringLiteral("Иванов Пётр"),
            1234.56,
            -0.125,
            -2000000000,
            123456789.1234,
            QDate(1987, 6, 5),
            QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 890)),
            true,
            QStringLiteral("Длинный текст примечания\r\nвторая строка"),
            3.141592653589793,
            QByteArray("\x00\x01\x02object", 9),
            QByteArray(1000, '\xAB'),
            QStringLiteral("коротко"),
            QByteArray("\x01\x02", 2)};
}

} // namespace

class DbfRoundTrip : public TempDirTest {};

TEST_F(DbfRoundTrip, EveryTypeComesBackAfterReopening)
{
    const QString path = file("all.dbf");
    {
        DbfTable t;
        // Code page 1251 has the Cyrillic letters that fullRow() uses.
        ASSERT_TRUE(t.create(path, everyType(false), 1251)) << t.errorString().toStdString();
        ASSERT_TRUE(t.append(fullRow())) << t.errorString().toStdString();
        ASSERT_TRUE(t.append({})) << t.errorString().toStdString(); // every value empty
    }
    DbfTable t;
    ASSERT_TRUE(t.open(path)) << t.errorString().toStdString();
    ASSERT_EQ(t.recordCount(), 2);
    ASSERT_EQ(t.fields().size(), 14);
    EXPECT_EQ(t.version(), 0x30);
    EXPECT_EQ(t.codePage(), 1251);

    DbfRow row;
    // Starts as true, so the check below passes only if read() really writes the flag.
    bool deleted = true;
    ASSERT_TRUE(t.read(0, row, &deleted)) << t.errorString().toStdString();
    EXPECT_FALSE(deleted);
    const DbfRow expected = fullRow();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row[i], expected[i]) << "field " << t.fields()[i].name.toStdString();
    // QVariant compares numbers across types, so an int could equal a double above; the types are
    // checked on their own.
    EXPECT_EQ(row[4].typeId(), QMetaType::Double);
    EXPECT_EQ(row[3].typeId(), QMetaType::Int);

    ASSERT_TRUE(t.read(1, row)) << t.errorString().toStdString();
    // In fields that are not nullable a missing value comes back as an empty value of the field's
    // type, not as an invalid QVariant.
    EXPECT_EQ(row[0], QVariant(QString()));
    EXPECT_EQ(row[1], QVariant(0.0));
    EXPECT_EQ(row[3], QVariant(0));
    EXPECT_EQ(row[4], QVariant(0.0));
    EXPECT_TRUE(row[5].toDate().isNull()) << "the empty date";
    EXPECT_EQ(row[5].typeId(), QMetaType::QDate);
    EXPECT_FALSE(row[6].toDateTime().isValid());
    EXPECT_EQ(row[7], QVariant(false));
    EXPECT_EQ(row[8], QVariant(QString()));
    EXPECT_EQ(row[10], QVariant(QByteArray()));
    EXPECT_EQ(row[12], QVariant(QString()));
    EXPECT_EQ(row[13], QVariant(QByteArray()));
}

TEST_F(DbfRoundTrip, NullsOfNullableFieldsAndTheNullFlagsField)
{
    const QString path = file("nulls.dbf");
    const QVector<DbfField> fields = everyType(true);
    {
        DbfTable t;
        ASSERT_TRUE(t.create(path, fields, 866)) << t.errorString().toStdString();
        // A row of default QVariants is a row of nulls, one for each field.
        ASSERT_TRUE(t.append(DbfRow(fields.size()))) << t.errorString().toStdString(); // all null
        ASSERT_TRUE(t.append(fullRow())) << t.errorString().toStdString();
        // Alternate nulls and values, so that a bit shifted by one shows.
        DbfRow mixed = fullRow();
        // The even positions become null. Near the end that leaves SHORT null right beside RAW
        // with a value, the two fields that take two bits each.
        for (int i = 0; i < mixed.size(); i += 2)
            mixed[i] = QVariant();
        ASSERT_TRUE(t.append(mixed)) << t.errorString().toStdString();
    }
    DbfTable t;
    ASSERT_TRUE(t.open(path)) << t.errorString().toStdString();
    ASSERT_EQ(t.fields().size(), fields.size()) << "_NullFlags stays hidden";
    for (const DbfField& f : t.fields())
        EXPECT_TRUE(f.nullable) << f.name.toStdString();

    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    for (int i = 0; i < row.size(); ++i)
        EXPECT_FALSE(row[i].isValid()) << "null expected in " << t.fields()[i].name.toStdString();
    ASSERT_TRUE(t.read(1, row));
    EXPECT_EQ(row, fullRow());
    ASSERT_TRUE(t.read(2, row));
    const DbfRow full = fullRow();
    for (int i = 0; i < row.size(); ++i) {
        if (i % 2 == 0)
            EXPECT_FALSE(row[i].isValid()) << t.fields()[i].name.toStdString();
        else
            EXPECT_EQ(row[i], full[i]) << t.fields()[i].name.toStdString();
    }

    // The FoxPro layout: a hidden system field "_NullFlags" of type 0 at the end, one bit per
    // nullable field and one more for each V and Q field (14 + 2 bits = 2 bytes).
    const QByteArray bytes = readAll(path);
    // Taking the fixed parts off the header length leaves the descriptors: 15 * 32 = 480 bytes,
    // the 14 fields and the hidden one.
    const int descriptors = (quint8(bytes[8]) | (quint8(bytes[9]) << 8)) - 32 - 1 - 263;
    ASSERT_EQ(descriptors % 32, 0);
    // Start of the last descriptor, at byte 480 here.
    const int last = 32 + descriptors - 32;
    EXPECT_EQ(bytes.mid(last, 10), QByteArray("_NullFlags"));
    EXPECT_EQ(bytes[last + 11], '0');
    EXPECT_EQ(quint8(bytes[last + 16]), 2);
    EXPECT_EQ(quint8(bytes[last + 18]) & 0x01, 0x01) << "system field";
    EXPECT_EQ(quint8(bytes[32 + 18]) & 0x02, 0x02) << "nullable flag on NAME";
}

TEST_F(DbfRoundTrip, HeaderAndRecordBytesFollowTheFoxProLayout)
{
    const QString path = file("layout.dbf");
    {
        DbfTable t;
        // The lower-case 'c' is accepted as the text type.
        ASSERT_TRUE(t.create(path, {field("ID", 'I'), field("NAME", 'c', 5), field("D", 'D'), field("L", 'L'),
                                    field("N", 'N', 6, 2), field("T", 'T'), field("Y", 'Y')},
                             1252));
        ASSERT_TRUE(t.append({7, QStringLiteral("abcdefgh"), QDate(2024, 2, 29), false, 2.675,
                              QDateTime(QDate(2000, 1, 1), QTime(12, 0)), 1.5}))
            << t.errorString().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file("layout.fpt"))) << "no memo file without memo fields";
    const QByteArray b = readAll(path);
    EXPECT_EQ(quint8(b[0]), 0x30);
    const QDate today = QDate::currentDate();
    // This format stores the year without its century, unlike the dBase III files, which count
    // from 1900.
    EXPECT_EQ(quint8(b[1]), today.year() % 100);
    EXPECT_EQ(quint8(b[2]), today.month());
    EXPECT_EQ(quint8(b[3]), today.day());
    EXPECT_EQ(le32(b, 4), 1u);
    const int header = quint8(b[8]) | (quint8(b[9]) << 8);
    EXPECT_EQ(header, 32 + 7 * 32 + 1 + 263);
    EXPECT_EQ(quint8(b[10]) | (quint8(b[11]) << 8), 1 + 4 + 5 + 8 + 1 + 6 + 8 + 8);
    EXPECT_EQ(quint8(b[28]) & 0x02, 0) << "no memo flag";
    EXPECT_EQ(quint8(b[29]), 0x03);
    EXPECT_EQ(b.mid(64, 4), QByteArray("NAME")) << "names are stored upper case";
    // The second descriptor starts at byte 64. NAME follows the deleted mark and the 4 bytes of
    // ID, so its offset is 5.
    EXPECT_EQ(le32(b, 64 + 12), 5u) << "field offset in the record";
    EXPECT_EQ(b[32 + 7 * 32], '\x0D');

    // The fields start at 1, 5, 10, 18, 19, 25 and 33, and the record ends at 41.
    const QByteArray rec = b.mid(header, 41);
    EXPECT_EQ(rec[0], ' ');
    EXPECT_EQ(le32(rec, 1), 7u);
    EXPECT_EQ(rec.mid(5, 5), QByteArray("abcde")) << "text cut to the width";
    EXPECT_EQ(rec.mid(10, 8), QByteArray("20240229"));
    EXPECT_EQ(rec[18], 'F');
    // The double nearest to 2.675 is slightly smaller, so rounding its exact binary value would
    // give 2.67.
    EXPECT_EQ(rec.mid(19, 6), QByteArray("  2.68")) << "rounded half up as written";
    // A T field is two 32-bit numbers: the Julian day, then the milliseconds since midnight,
    // 43200000 for noon.
    EXPECT_EQ(le32(rec, 25), quint32(QDate(2000, 1, 1).toJulianDay()));
    EXPECT_EQ(le32(rec, 29), 12u * 3600 * 1000);
    EXPECT_EQ(le32(rec, 33), 15000u) << "currency in ten-thousandths";
    // One byte follows the last record, the 0x1A end mark.
    EXPECT_EQ(b.size(), header + 41 + 1);
    EXPECT_EQ(b.back(), '\x1A');
}

TEST_F(DbfRoundTrip, NumbersAreFormattedOrRefused)
{
    struct Case {
        int width, decimals;
        QVariant value;
        const char* bytes; // null: refused
    };
    // A number that doesn't fit is refused, not cut: 1000.0 with two decimals needs 7 characters
    // and has 6. A negative value that rounds to zero loses its sign. The 19-digit integer has
    // more digits than a double can hold, so it must not pass through one. A decimal comma is
    // accepted, and an empty text counts as 0.
    const Case cases[] = {
        {6, 2, 2.675, "  2.68"},       {6, 2, -2.675, " -2.68"},     {6, 2, 0.004, "  0.00"},
        {6, 2, -0.004, "  0.00"},      {6, 2, 0.005, "  0.01"},      {5, 0, 99999, "99999"},
        {5, 0, 100000, nullptr},       {6, 2, 1000.0, nullptr},      {4, 0, 9.5, "  10"},
        {20, 0, qlonglong(1234567890123456789LL), " 1234567890123456789"},
        {8, 3, QStringLiteral("12,5"), "  12.500"}, {8, 3, QStringLiteral("abc"), nullptr},
        {3, 0, QString(), "  0"},
    };
    for (const Case& c : cases) {
        // Each case creates the table anew under the same name, so create() has to replace an
        // existing file.
        const QString path = file("n.dbf");
        DbfTable t;
        ASSERT_TRUE(t.create(path, {field("N", 'N', c.width, c.decimals)}));
        const bool ok = t.append({c.value});
        EXPECT_EQ(ok, c.bytes != nullptr) << c.value.toString().toStdString();
        if (!ok) {
            EXPECT_FALSE(t.errorString().isEmpty());
            EXPECT_EQ(t.recordCount(), 0) << "a refused row is not written";
            continue;
        }
        t.close();
        const QByteArray b = readAll(path);
        const int header = quint8(b[8]) | (quint8(b[9]) << 8);
        // The header length plus 1 for the deleted mark leads to the only field of the first
        // record.
        EXPECT_EQ(b.mid(header + 1, c.width), QByteArray(c.bytes)) << c.value.toString().toStdString();
    }
}

TEST_F(DbfRoundTrip, TextValuesAreTrimmedCutAndConverted)
{
    const QString path = file("text.dbf");
    DbfTable t;
    ASSERT_TRUE(t.create(path, {field("C", 'C', 6), field("D", 'D'), field("L", 'L'), field("I", 'I')}));
    ASSERT_TRUE(t.append({QStringLiteral("ab  "), QStringLiteral("2020-02-03"), QStringLiteral("Y"), QStringLiteral("42")}));
    // Dates with dots are read day first, so this is 3 April. 7.6 is rounded to 8 for the integer
    // field, and a number put into a text field is written as text.
    ASSERT_TRUE(t.append({123.5, QStringLiteral("03.04.2021"), QStringLiteral(".F."), 7.6}));
    EXPECT_FALSE(t.append({QString(), QStringLiteral("31.02.2021")})) << "no such date";
    // Rows with fewer values than fields are accepted elsewhere, so it is the text "maybe" that
    // fails here.
    EXPECT_FALSE(t.append({QString(), QVariant(), QStringLiteral("maybe")}));
    // A 32-bit signed integer ends at 2147483647.
    EXPECT_FALSE(t.append({QString(), QVariant(), QVariant(), 3e9})) << "past the range of I";
    EXPECT_FALSE(t.append({1, 2, 3, 4, 5})) << "more values than fields";
    // None of the four refused rows may leave a record behind.
    ASSERT_EQ(t.recordCount(), 2);
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row, (DbfRow{QStringLiteral("ab"), QDate(2020, 2, 3), true, 42}));
    ASSERT_TRUE(t.read(1, row));
    EXPECT_EQ(row, (DbfRow{QStringLiteral("123.5"), QDate(2021, 4, 3), false, 8}));
}

TEST_F(DbfRoundTrip, FieldListsThatCannotBeStoredAreRefused)
{
    // In order: no fields; a name of 12 characters; a digit in front; letters outside ASCII; names
    // that differ only in case; text widths on both sides of the allowed range; a number wider
    // than 20; decimals that leave no room, as 0.125 needs 5 characters; an unknown type; the name
    // kept for the hidden field.
    const QVector<QVector<DbfField>> bad = {
        {},
        {field("TOOLONGNAME1", 'C', 5)},
        {field("1ST", 'C', 5)},
        {field("ИМЯ", 'C', 5)},
        {field("A", 'C', 5), field("a", 'N', 3)},
        {field("A", 'C', 0)},
        {field("A", 'C', 255)},
        {field("A", 'N', 21)},
        {field("A", 'N', 4, 3)},
        {field("A", 'X', 4)},
        {field("_NullFlags", 'C', 4)},
    };
    for (const QVector<DbfField>& fields : bad) {
        // A new table for each list, so the error text can't be left over from the one before.
        DbfTable t;
        EXPECT_FALSE(t.create(file("bad.dbf"), fields)) << (fields.isEmpty() ? "" : fields[0].name.toStdString());
        EXPECT_FALSE(t.errorString().isEmpty());
    }
    DbfTable t;
    // The field list is valid here, which leaves the code page as the only reason to refuse.
    EXPECT_FALSE(t.create(file("bad.dbf"), {field("A", 'C', 4)}, 1200)) << "unknown code page";
}
