// The older formats the program meets in KLADR files and legacy tables: dBase III with and
// without .dbt memos, dBase IV memos, FoxPro 2 with its ASCII memo block numbers.
#include "DbfTestSupport.h"

#include <QFileInfo>

using namespace engine::dbf;
using namespace dbftest;

namespace {

// A dBase III memo file: 512-byte blocks, each memo ended by two 0x1A bytes.
QByteArray dbt3(const QVector<QByteArray>& memos)
{
    // The zeroed header takes block 0, so the first memo sits in block 1. The block numbers that
    // the tests put into their records count from there.
    QByteArray b(512, '\0');
    for (const QByteArray& m : memos) {
        QByteArray block = m + "\x1A\x1A";
        // The outer % 512 keeps a block that already fits from gaining another 512 zeros. "short
        // memo" makes 12 bytes with its end marks and gets 500 zeros.
        block.append(QByteArray((512 - block.size() % 512) % 512, '\0'));
        b += block;
    }
    // The first header field is the next free block, little-endian. One short memo and one of two
    // blocks give 2048 / 512 = 4.
    putLe32(b, 0, quint32(b.size() / 512));
    return b;
}

// A dBase IV memo file: blocks of 512 bytes, FF FF 08 00 and the length counting those 8 bytes.
QByteArray dbt4(const QVector<QByteArray>& memos)
{
    QByteArray b(512, '\0');
    putLe16(b, 20, 512);
    for (const QByteArray& m : memos) {
        // The explicit 8 is needed because the literal holds zero bytes, at which a plain C string
        // would end.
        QByteArray block("\xFF\xFF\x08\x00\0\0\0\0", 8);
        // "dBase IV memo" has 13 characters, so the stored length is 21.
        putLe32(block, 4, quint32(m.size() + 8));
        block += m;
        block.append(QByteArray((512 - block.size() % 512) % 512, '\0'));
        b += block;
    }
    putLe32(b, 0, quint32(b.size() / 512));
    return b;
}

// A FoxPro memo file with blocks of 64 bytes.
QByteArray fpt64(const QVector<QByteArray>& memos)
{
    QByteArray b(512, '\0');
    // The block size is a big-endian 16-bit number in bytes 6 and 7; byte 6 stays 0. With 64-byte
    // blocks the 512-byte header covers blocks 0 to 7, and the first memo is number 8.
    b[7] = 64;
    for (const QByteArray& m : memos) {
        QByteArray block(8, '\0');
        putBe32(block, 0, 1);
        // Unlike in dbt4, the length leaves out the 8 bytes in front of the text, and it is
        // big-endian.
        putBe32(block, 4, quint32(m.size()));
        block += m;
        block.append(QByteArray((64 - block.size() % 64) % 64, '\0'));
        b += block;
    }
    putBe32(b, 0, quint32(b.size() / 64));
    return b;
}

// The order matters to the tests, which read CODE as row[2] and INDEX as row[3]. A record is 1 +
// 40 + 10 + 13 + 6 = 70 bytes long.
const QVector<RawField> kKladrFields = {{"NAME", 'C', 40}, {"SOCR", 'C', 10}, {"CODE", 'C', 13}, {"INDEX", 'C', 6}};

} // namespace

class DbfLegacy : public TempDirTest {};

TEST_F(DbfLegacy, DBaseIIIWithoutMarkReadAsDosText)
{
    const QByteArray name = encode(QStringLiteral("Вологодская"), 866);
    const QByteArray town = encode(QStringLiteral("Череповец"), 866);
    const QByteArray bytes = dbaseFile(
        0x03, kKladrFields,
        {rawRecord(kKladrFields, {name, encode(QStringLiteral("обл"), 866), "3500000000000", ""}),
         rawRecord(kKladrFields, {town, encode(QStringLiteral("г"), 866), "3500000100000", "162600"})},
        0, {false, true});
    const QString path = file("KLADR.DBF");
    ASSERT_TRUE(writeAll(path, bytes));

    DbfTable t;
    // The file's code page byte is 0, so nothing in it tells how the text is encoded. The page
    // given here decodes the rows, while codePage() goes on reporting the 0 of the file.
    t.setTextCodePage(866);
    ASSERT_TRUE(t.open(path)) << t.errorString().toStdString();
    EXPECT_EQ(t.version(), 0x03);
    EXPECT_EQ(t.codePage(), 0);
    EXPECT_EQ(t.textCodePage(), 866);
    // dbaseFile writes 124 as the year byte: 1900 + 124 = 2024.
    EXPECT_EQ(t.lastUpdate(), QDate(2024, 5, 17)) << "dBase counts years from 1900";
    // The stored name is INDEX, so the lookup has to ignore letter case.
    EXPECT_EQ(t.fieldIndex(QStringLiteral("index")), 3);
    EXPECT_EQ(t.fieldIndex(QStringLiteral("missing")), -1);
    DbfRow row;
    bool deleted = false;
    ASSERT_TRUE(t.read(0, row, &deleted));
    EXPECT_EQ(row, (DbfRow{QStringLiteral("Вологодская"), QStringLiteral("обл"), QStringLiteral("3500000000000"), QString()}));
    // A record marked with '*' is still read in full; only the flag tells it apart.
    ASSERT_TRUE(t.read(1, row, &deleted));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(row[0], QVariant(QStringLiteral("Череповец")));
    EXPECT_EQ(row[3], QVariant(QStringLiteral("162600")));
}

TEST_F(DbfLegacy, DBaseNumbersDatesAndLogicals)
{
    const QVector<RawField> fields = {{"N", 'N', 7, 2}, {"D", 'D', 8}, {"L", 'L', 1}, {"F", 'F', 6, 1}};
    const QByteArray bytes =
        dbaseFile(0x03, fields,
                  {rawRecord(fields, {"  12.50", "19991231", "T", " -0.5"}),
                   rawRecord(fields, {"", "", "?", ""}), rawRecord(fields, {"  1,25", "00000000", "y", "junk"}),
                   rawRecord(fields, {"*******", "20230230", "N", "1e3"})},
                  0x65);
    const QString path = file("nums.dbf");
    ASSERT_TRUE(writeAll(path, bytes));
    DbfTable t;
    ASSERT_TRUE(t.open(path)) << t.errorString().toStdString();
    EXPECT_EQ(t.codePage(), 866);
    // Unreadable input gives an empty value, not an error: blanks, asterisks and "junk" read as 0,
    // "00000000" and 30 February as a null date, "?" as false. A decimal comma and an exponent are
    // accepted. rawRecord leaves F values at the left, so " -0.5" also has a trailing blank to
    // skip.
    const QVector<DbfRow> expected = {{12.5, QDate(1999, 12, 31), true, -0.5},
                                      {0.0, QDate(), false, 0.0},
                                      {1.25, QDate(), true, 0.0},
                                      {0.0, QDate(), false, 1000.0}};
    for (int i = 0; i < expected.size(); ++i) {
        DbfRow row;
        ASSERT_TRUE(t.read(i, row));
        EXPECT_EQ(row, expected[i]) << i;
    }
}

TEST_F(DbfLegacy, DBaseIIIMemoFileIsReadAndWritten)
{
    const QVector<RawField> fields = {{"NAME", 'C', 10}, {"NOTE", 'M', 10}};
    // With its two end marks the memo takes 702 bytes and fills blocks 2 and 3, so the reader must
    // go on past a block's edge to find the end.
    const QByteArray longMemo = QByteArray("x").repeated(700); // two blocks
    ASSERT_TRUE(writeAll(file("old.dbf"), dbaseFile(0x83, fields,
                                                  {rawRecord(fields, {"first", "1"}), rawRecord(fields, {"second", "2"}),
                                                   rawRecord(fields, {"empty", ""})})));
    ASSERT_TRUE(writeAll(file("old.dbt"), dbt3({"short memo", longMemo})));

    DbfTable t;
    // The second argument turns off read-only mode, which is the default and would make append,
    // setDeleted and pack fail.
    ASSERT_TRUE(t.open(file("old.dbf"), false)) << t.errorString().toStdString();
    EXPECT_EQ(t.memoPath(), file("old.dbt"));
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row, (DbfRow{QStringLiteral("first"), QStringLiteral("short memo")}));
    ASSERT_TRUE(t.read(1, row));
    EXPECT_EQ(row[1], QVariant(QString::fromLatin1(longMemo)));
    ASSERT_TRUE(t.read(2, row));
    EXPECT_EQ(row[1], QVariant(QString()));

    ASSERT_TRUE(t.append({QStringLiteral("new"), QStringLiteral("added memo")})) << t.errorString().toStdString();
    ASSERT_TRUE(t.setDeleted(0, true));
    // Packing drops the deleted row 0 and keeps the order of the rest, so four records become
    // three: "second", "empty", "new".
    ASSERT_TRUE(t.pack()) << t.errorString().toStdString();
    EXPECT_EQ(t.version(), 0x83) << "the format is kept";
    ASSERT_EQ(t.recordCount(), 3);
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row[1], QVariant(QString::fromLatin1(longMemo)));
    ASSERT_TRUE(t.read(2, row));
    EXPECT_EQ(row, (DbfRow{QStringLiteral("new"), QStringLiteral("added memo")}));
    const QByteArray dbf = readAll(file("old.dbf"));
    // The first record starts at the header length; 1 skips its deleted mark and 10 the NAME
    // field. The long memo was in block 2 before, so the 1 found here shows that pack also
    // renumbered the memos.
    const int header = quint8(dbf[8]) | (quint8(dbf[9]) << 8);
    EXPECT_EQ(dbf.mid(header + 1 + 10, 10), QByteArray("         1")) << "ASCII block numbers";
}

TEST_F(DbfLegacy, DBaseIVMemoBlocks)
{
    const QVector<RawField> fields = {{"NOTE", 'M', 10}, {"NAME", 'C', 4}};
    ASSERT_TRUE(writeAll(file("four.dbf"), dbaseFile(0x8B, fields, {rawRecord(fields, {"1", "a"}), rawRecord(fields, {"2", "b"})})));
    ASSERT_TRUE(writeAll(file("four.dbt"), dbt4({"dBase IV memo", QByteArray("with \x1A inside")})));
    DbfTable t;
    ASSERT_TRUE(t.open(file("four.dbf"), false)) << t.errorString().toStdString();
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row[0], QVariant(QStringLiteral("dBase IV memo")));
    ASSERT_TRUE(t.read(1, row));
    EXPECT_EQ(row[0], QVariant(QStringLiteral("with \x1A inside"))) << "the length, not a terminator, ends it";
    ASSERT_TRUE(t.update(0, {QStringLiteral("changed")}));
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row[0], QVariant(QStringLiteral("changed")));
}

TEST_F(DbfLegacy, FoxPro2MemoWithAsciiBlockNumbers)
{
    const QVector<RawField> fields = {{"NAME", 'C', 8}, {"NOTE", 'M', 10}};
    const QByteArray text = encode(QStringLiteral("Текст ФоксПро"), 866);
    // The numbers follow from fpt64: 512 / 64 = 8 for the first memo, and as that one fits into a
    // single block, 9 for the second. The code page mark 0x65 applies to the memo text as well as
    // to the fields.
    ASSERT_TRUE(writeAll(file("fox.dbf"), dbaseFile(0xF5, fields, {rawRecord(fields, {"a", "8"}), rawRecord(fields, {"b", "9"})}, 0x65)));
    ASSERT_TRUE(writeAll(file("fox.FPT"), fpt64({text, "second"})));
    DbfTable t;
    ASSERT_TRUE(t.open(file("fox.dbf"))) << t.errorString().toStdString();
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row, (DbfRow{QStringLiteral("a"), QStringLiteral("Текст ФоксПро")}));
    ASSERT_TRUE(t.read(1, row));
    EXPECT_EQ(row[1], QVariant(QStringLiteral("second")));
}

TEST_F(DbfLegacy, AddingFieldsKeepsOrChangesTheFormatAsNeeded)
{
    const QVector<RawField> fields = {{"NAME", 'C', 6}};
    ASSERT_TRUE(writeAll(file("list.dbf"), dbaseFile(0x03, fields, {rawRecord(fields, {"Petrov"})}, 0x65)));
    DbfTable t;
    ASSERT_TRUE(t.open(file("list.dbf"), false));
    ASSERT_TRUE(t.addField(field("PHONE", 'C', 15))) << t.errorString().toStdString();
    EXPECT_EQ(t.version(), 0x03) << "a text column fits dBase III";
    // The change of format must carry over the code page and the existing row, in which the new
    // columns read as an empty text and 0.
    ASSERT_TRUE(t.addField(field("ID", 'I'))) << t.errorString().toStdString();
    EXPECT_EQ(t.version(), 0x30) << "an integer column needs the Visual FoxPro format";
    EXPECT_EQ(t.codePage(), 866);
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row, (DbfRow{QStringLiteral("Petrov"), QString(), 0}));
}

TEST_F(DbfLegacy, VarcharWithoutNullFlagsFillsItsWidth)
{
    // A V field whose table has no _NullFlags has no length bit: its value is the whole width.
    const QVector<RawField> fields = {{"V", 'V', 5}, {"C", 'C', 2}};
    ASSERT_TRUE(writeAll(file("var.dbf"), dbaseFile(0x30, fields, {rawRecord(fields, {"abc", "x"})})));
    DbfTable t;
    ASSERT_TRUE(t.open(file("var.dbf"), false)) << t.errorString().toStdString();
    ASSERT_TRUE(t.append({QStringLiteral("de"), QStringLiteral("y")})) << t.errorString().toStdString();
    ASSERT_TRUE(t.append({}));
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    // The C field loses its padding, the V field keeps it.
    EXPECT_EQ(row, (DbfRow{QStringLiteral("abc  "), QStringLiteral("x")}));
    ASSERT_TRUE(t.read(1, row));
    EXPECT_EQ(row, (DbfRow{QStringLiteral("de   "), QStringLiteral("y")}));
    ASSERT_TRUE(t.read(2, row));
    EXPECT_EQ(row[0], QVariant(QStringLiteral("     ")));
}

TEST_F(DbfLegacy, DamagedNextFreePointerOfTheMemoFileIsNotTrusted)
{
    const QString path = file("memo.dbf");
    {
        DbfTable t;
        ASSERT_TRUE(t.create(path, {field("NAME", 'C', 4), field("NOTE", 'M')}));
        ASSERT_TRUE(t.append({QStringLiteral("a"), QStringLiteral("first memo")}));
        ASSERT_TRUE(t.append({QStringLiteral("b"), QStringLiteral("second memo")}));
    }
    const QString memoPath = file("memo.fpt");
    // Block 8 is byte 512, where the first memo starts, so a writer that followed the pointer
    // would overwrite it. The second pass works on the files that the first one has already
    // extended, hence the reads by recordCount() - 1.
    for (quint32 next : {8u, 0xFFFFFF00u}) { // into the first memo; far past the end
        QByteArray fpt = readAll(memoPath);
        const qint64 size = fpt.size();
        putBe32(fpt, 0, next);
        ASSERT_TRUE(writeAll(memoPath, fpt));
        DbfTable t;
        ASSERT_TRUE(t.open(path, false));
        ASSERT_TRUE(t.append({QStringLiteral("c"), QStringLiteral("third memo")})) << t.errorString().toStdString();
        // "third memo" needs 8 + 10 = 18 bytes, that is one block of 64.
        EXPECT_LE(QFileInfo(memoPath).size(), size + 64) << "written at the end, not at the pointer";
        DbfRow row;
        ASSERT_TRUE(t.read(0, row));
        EXPECT_EQ(row[1], QVariant(QStringLiteral("first memo")));
        ASSERT_TRUE(t.read(t.recordCount() - 1, row));
        EXPECT_EQ(row[1], QVariant(QStringLiteral("third memo")));
    }
}
