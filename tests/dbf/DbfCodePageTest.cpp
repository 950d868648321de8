// Code pages: header marks, conversions, the exact bytes of Cyrillic text in 866 and 1251 files.
#include "DbfTestSupport.h"

using namespace engine::dbf;
using namespace dbftest;

namespace {

// Ё and № lie outside the main runs of Cyrillic letters in both code pages, so a plain shift of
// the letters would miss them. The 19 characters take 19 bytes in 866 and in 1251, which fits the
// 30-byte field used below.
const QString kSample = QStringLiteral("Привет, Ёжик! №5 ъЪ");

} // namespace

TEST(DbfCodePage, MarksAndCodePages)
{
    const struct {
        int codePage;
        quint8 mark;
    } cases[] = {{866, 0x65}, {1251, 0xC9}, {1252, 0x03}, {437, 0x01}, {0, 0}};
    for (const auto& c : cases) {
        // The two directions are checked apart because they are not exact inverses: 0x65 and 0x26
        // both read as 866, but 866 is written as 0x65.
        EXPECT_EQ(codePageToByte(c.codePage), c.mark) << c.codePage;
        EXPECT_EQ(byteToCodePage(c.mark), c.codePage) << int(c.mark);
    }
    EXPECT_EQ(byteToCodePage(0x26), 866) << "the other Russian OEM mark";
    EXPECT_EQ(byteToCodePage(0xEE), 0) << "unknown marks";
    // A code page that has no mark gives 0, the same value as no code page at all.
    EXPECT_EQ(codePageToByte(1200), 0);
}

TEST(DbfCodePage, CyrillicBytesOf866And1251)
{
    // The literals are split before the digit 5 because a hex escape takes in every hex digit that
    // follows: "\xfc5" would be one escape and not two characters.
    const struct {
        int codePage;
        QByteArray bytes;
    } cases[] = {
        {866, QByteArray("\x8f\xe0\xa8\xa2\xa5\xe2, \xf0\xa6\xa8\xaa! \xfc" "5 \xea\x9a")},
        {1251, QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2, \xa8\xe6\xe8\xea! \xb9" "5 \xfa\xda")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(kSample, c.codePage), c.bytes) << c.codePage;
        EXPECT_EQ(decode(c.bytes, c.codePage), kSample) << c.codePage;
    }
}

TEST(DbfCodePage, DosAndWindowsLettersMatchByteForByte)
{
    // 866 0x80-0xAF and 0xE0-0xEF are the letters of 1251 0xC0-0xFF, 866 0xFC is 1251 0xB9.
    for (int b = 0x80; b <= 0xAF; ++b)
        EXPECT_EQ(decode(QByteArray(1, char(b)), 866), decode(QByteArray(1, char(b + 0x40)), 1251)) << b;
    // The shift differs between the two runs: 0xAF + 0x40 is 0xEF and 0xE0 + 0x10 is 0xF0, so
    // together they cover the 1251 letters without a gap. The 866 bytes between the runs are
    // box-drawing characters.
    for (int b = 0xE0; b <= 0xEF; ++b)
        EXPECT_EQ(decode(QByteArray(1, char(b)), 866), decode(QByteArray(1, char(b + 0x10)), 1251)) << b;
    EXPECT_EQ(decode("\xfc", 866), decode("\xb9", 1251));
}

TEST(DbfCodePage, EveryByteRoundTripsAndMissingCharactersBecomeQuestionMarks)
{
    // The round trip holds only if the 256 bytes decode to 256 different characters. That includes
    // bytes a code page leaves undefined, such as 0x98 in 1251.
    for (int cp : {866, 1251, 1252, 437}) {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        EXPECT_EQ(encode(decode(all, cp), cp), all) << cp;
    }
    // Starts at a value no count can have, so a call that left it unset would show.
    int replaced = -1;
    // The euro sign and the emoji become one question mark each, and я becomes 0xEF. The emoji
    // takes two QChars, so counting code units would give 3.
    EXPECT_EQ(encode(QStringLiteral("a€я😀b"), 866, &replaced), QByteArray("a?\xef?b"));
    EXPECT_EQ(replaced, 2) << "a surrogate pair is one character";
    EXPECT_EQ(decode("\xe9", 0), QStringLiteral("é")) << "no code page: Latin-1";
}

class DbfCodePageFile : public TempDirTest {};

TEST_F(DbfCodePageFile, CyrillicTextLandsInTheFilesAsCodePageBytes)
{
    const struct {
        int codePage;
        quint8 mark;
        const char* name;
    } cases[] = {{866, 0x65, "dos.dbf"}, {1251, 0xC9, "win.dbf"}};
    for (const auto& c : cases) {
        const QString path = file(QString::fromLatin1(c.name));
        {
            // The table goes out of scope before the raw files are read, so the bytes compared do
            // not depend on what an open table may still hold.
            DbfTable t;
            ASSERT_TRUE(t.create(path, {field("NAME", 'C', 30), field("NOTE", 'M')}, c.codePage));
            ASSERT_TRUE(t.append({kSample, kSample})) << t.errorString().toStdString();
            EXPECT_TRUE(t.warningString().isEmpty());
        }
        const QByteArray expected = encode(kSample, c.codePage);
        const QByteArray dbf = readAll(path);
        // Byte 29 of the DBF header is the code page mark. Bytes 8 and 9 give the header length,
        // low byte first, which is also the offset of the first record.
        EXPECT_EQ(quint8(dbf[29]), c.mark);
        const int header = quint8(dbf[8]) | (quint8(dbf[9]) << 8);
        // The + 1 steps over the deletion mark that opens a record.
        EXPECT_EQ(dbf.mid(header + 1, expected.size()), expected);
        EXPECT_EQ(dbf.mid(header + 1 + expected.size(), 30 - expected.size()), QByteArray(30 - expected.size(), ' '));

        // The memo: block number in the record, a big-endian block header, then the text.
        const QByteArray fpt = readAll(path.chopped(3) + QStringLiteral("fpt"));
        // The memo file stores its numbers high byte first, unlike the table.
        const int blockSize = (quint8(fpt[6]) << 8) | quint8(fpt[7]);
        // The offset 31 is the deletion mark plus the 30 bytes of NAME. The memo field that
        // follows holds a block number, not a byte offset.
        const quint32 block = le32(dbf, header + 31);
        const int at = int(block) * blockSize;
        // The first 512 bytes are the memo file's own header, so a smaller offset would point into
        // it.
        ASSERT_GE(at, 512);
        // Block type 1 means text, and a four-byte length follows. Only its last byte is filled
        // in, which is enough for 19 bytes of text. The explicit size 7 is needed because the
        // literal contains zero bytes.
        EXPECT_EQ(fpt.mid(at, 8), QByteArray("\0\0\0\x01\0\0\0", 7) + char(expected.size()));
        EXPECT_EQ(fpt.mid(at + 8, expected.size()), expected);

        DbfTable t;
        ASSERT_TRUE(t.open(path));
        EXPECT_EQ(t.codePage(), c.codePage);
        DbfRow row;
        ASSERT_TRUE(t.read(0, row));
        EXPECT_EQ(row, (DbfRow{kSample, kSample}));
    }
}

TEST_F(DbfCodePageFile, CharactersTheCodePageLacksAreWrittenAsQuestionMarksWithAWarning)
{
    DbfTable t;
    ASSERT_TRUE(t.create(file("q.dbf"), {field("NAME", 'C', 10)}, 866));
    ASSERT_TRUE(t.append({QStringLiteral("Ü€x")})) << "not a failure";
    // The warning belongs to one write: the next clean append clears it, so a caller has to look
    // at it after each append.
    EXPECT_FALSE(t.warningString().isEmpty());
    ASSERT_TRUE(t.append({QStringLiteral("ok")}));
    EXPECT_TRUE(t.warningString().isEmpty()) << "the note is about the last write";
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row[0], QVariant(QStringLiteral("??x")));
}

TEST_F(DbfCodePageFile, BinaryFieldsKeepTheirBytes)
{
    const QString path = file("bin.dbf");
    // The size is given because of the zero byte. 0x8F and 0xE0 are letters in 866, so a
    // translated field would come back different.
    const QByteArray raw("\x8f\xe0\x00\xff", 4);
    {
        DbfTable t;
        ASSERT_TRUE(t.create(path, {field("RAW", 'C', 4, 0, false, true), field("RAWMEMO", 'M', 0, 0, false, true)}, 866));
        ASSERT_TRUE(t.append({raw, raw}));
    }
    const QByteArray dbf = readAll(path);
    const int header = quint8(dbf[8]) | (quint8(dbf[9]) << 8);
    EXPECT_EQ(dbf.mid(header + 1, 4), raw);
    DbfTable t;
    ASSERT_TRUE(t.open(path));
    EXPECT_TRUE(t.fields()[0].binary);
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    // The bytes come back one character per byte; the text is not translated from 866.
    EXPECT_EQ(row[0].toString().toLatin1(), raw);
    EXPECT_EQ(row[1].toString().toLatin1(), raw);
}

TEST_F(DbfCodePageFile, StampingRewritesOnlyTheMark)
{
    const QString path = file("stamp.dbf");
    {
        DbfTable t;
        ASSERT_TRUE(t.create(path, {field("NAME", 'C', 10)}, 1251));
        ASSERT_TRUE(t.append({QStringLiteral("Ёлка")}));
    }
    const QByteArray before = readAll(path);
    {
        DbfTable t;
        // The second argument false opens the table for writing; without it the table is read-only
        // and refuses the stamp.
        ASSERT_TRUE(t.open(path, false));
        ASSERT_TRUE(t.setCodePage(866));
        EXPECT_EQ(t.codePageByte(), 0x65);
        EXPECT_FALSE(t.setCodePage(1200));
    }
    QByteArray after = readAll(path);
    EXPECT_EQ(quint8(after[29]), 0x65);
    // With the mark put back, the files must match byte for byte. This also shows that the refused
    // 1200 wrote nothing and that the text was not converted.
    after[29] = before[29];
    EXPECT_EQ(after, before);

    DbfTable t;
    ASSERT_TRUE(t.open(path, false));
    ASSERT_TRUE(t.setCodePage(0));
    EXPECT_EQ(t.codePage(), 0);
    // Neither stamp touched the text, so it is still in 1251 and reads correctly once that page is
    // named. This call changes how text is read, not the mark in the file.
    t.setTextCodePage(1251); // a file without a mark, read as the caller knows it to be
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row[0], QVariant(QStringLiteral("Ёлка")));
    EXPECT_FALSE(DbfTable().setCodePage(866)) << "nothing open";
}

TEST_F(DbfCodePageFile, ReadOnlyTablesRefuseStamping)
{
    const QString path = file("ro.dbf");
    {
        DbfTable t;
        ASSERT_TRUE(t.create(path, {field("NAME", 'C', 10)}, 1251));
    }
    DbfTable t;
    ASSERT_TRUE(t.open(path));
    // A refusal has to leave an error text and the old mark, 0xC9 for 1251.
    EXPECT_FALSE(t.setCodePage(866));
    EXPECT_FALSE(t.errorString().isEmpty());
    EXPECT_EQ(quint8(readAll(path)[29]), 0xC9);
}
