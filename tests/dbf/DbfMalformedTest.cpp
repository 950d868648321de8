// Damaged files: a good table is written, some bytes are spoilt, and the codec must refuse the
// file (or the row) with an error text instead of crashing or reading nonsense.
#include "DbfTestSupport.h"

#include <functional>

using namespace engine::dbf;
using namespace dbftest;

namespace {

constexpr int kFields = 4;
// The main header, one descriptor per field, the 0x0D mark and the 263-byte area that follows it
// in this format: 424 bytes, which is also where record 0 begins.
constexpr int kHeader = 32 + kFields * 32 + 1 + 263;
// The deleted mark, NAME and NUM come first, so the 4-byte block number is at offset 16.
constexpr int kMemoField = 1 + 10 + 5; // offset of NOTE in the record

// One way to spoil the pair of files. The function gets copies of the good table and its memo file
// and changes either of them in place.
struct Damage {
    const char* what;
    std::function<void(QByteArray& dbf, QByteArray& fpt)> spoil;
    bool openFails;      // false: the file opens and reading row 0 fails
    const char* keyword; // part of the expected error text
    // Only the memo file cut at byte 515 clears this: the memos of all three rows lie at or behind
    // the cut.
    bool othersReadable = true; // rows 1 and 2 still read when row 0 fails
};

// Offsets in the main header are 4 for the record count, 8 for the header length and 10 for the
// record length. Descriptor i starts at 32 + 32 * i, with the type at +11, the field offset at +12
// and the width at +16. A good record has 1 + 10 + 5 + 4 + 4 = 24 bytes, so 25 is one too many.
// The good file has 424 + 3 * 24 + 1 = 497 bytes, while four records would need 520. Memo block 1
// is byte 64, still inside the 512-byte memo header.
const Damage kDamages[] = {
    {"empty file", [](QByteArray& d, QByteArray&) { d.clear(); }, true, "заголовок обрезан"},
    {"truncated header", [](QByteArray& d, QByteArray&) { d.truncate(20); }, true, "заголовок обрезан"},
    {"cut inside the field list", [](QByteArray& d, QByteArray&) { d.truncate(80); }, true, "больше размера файла"},
    {"header length past the file end", [](QByteArray& d, QByteArray&) { putLe16(d, 8, 60000); }, true,
     "больше размера файла"},
    {"header length shorter than the field list", [](QByteArray& d, QByteArray&) { putLe16(d, 8, 100); }, true,
     "не согласуется со списком полей"},
    {"header length below the minimum", [](QByteArray& d, QByteArray&) { putLe16(d, 8, 10); }, true,
     "меньше, чем нужно"},
    {"record length longer than the fields", [](QByteArray& d, QByteArray&) { putLe16(d, 10, 25); }, true,
     "длина записи"},
    {"record length shorter than the fields", [](QByteArray& d, QByteArray&) { putLe16(d, 10, 3); }, true,
     "длина записи"},
    {"no end mark after the fields",
     [](QByteArray& d, QByteArray&) {
         // Each 0x0D up to the file's end is replaced, so that no later one can be taken for the
         // end mark.
         for (int i = 32 + kFields * 32; i < d.size(); ++i)
             if (d[i] == '\x0D')
                 d[i] = 'X';
     },
     true, "0x0D"},
    {"field offset past the record", [](QByteArray& d, QByteArray&) { putLe32(d, 32 + 32 + 12, 300); }, true,
     "за пределы записи"},
    {"huge field offset", [](QByteArray& d, QByteArray&) { putLe32(d, 32 + 32 + 12, 0x80000000u); }, true,
     "за пределы записи"},
    {"integer field of width 5", [](QByteArray& d, QByteArray&) { d[32 + 3 * 32 + 16] = 5; }, true,
     "недопустимую ширину"},
    {"text field of width 0", [](QByteArray& d, QByteArray&) { d[32 + 16] = 0; }, true, "недопустимую ширину"},
    {"unknown field type", [](QByteArray& d, QByteArray&) { d[32 + 11] = 'X'; }, true, "неизвестный тип"},
    {"huge record count", [](QByteArray& d, QByteArray&) { putLe32(d, 4, 0xFFFFFFFFu); }, true, "помещается"},
    {"record count one past the file", [](QByteArray& d, QByteArray&) { putLe32(d, 4, 4); }, true, "помещается"},
    {"not a table", [](QByteArray& d, QByteArray&) { d[0] = char(0x99); }, true, "0x99"},
    {"memo file header cut", [](QByteArray&, QByteArray& m) { m.truncate(100); }, true, "обрезан"},
    {"memo block size 0", [](QByteArray&, QByteArray& m) { m[6] = m[7] = 0; }, true, "размер блока"},
    {"memo block number past the memo file",
     [](QByteArray& d, QByteArray&) { putLe32(d, kHeader + kMemoField, 0x7FFFFFFFu); }, false, "вне мемо-файла"},
    {"memo block number inside the memo header",
     [](QByteArray& d, QByteArray&) { putLe32(d, kHeader + kMemoField, 1); }, false, "вне мемо-файла"},
    {"memo length past the memo file end", [](QByteArray&, QByteArray& m) { putBe32(m, 512 + 4, 0x7FFFFFF0u); },
     false, "за конец мемо-файла"},
    {"memo file cut inside a memo", [](QByteArray&, QByteArray& m) { m.truncate(515); }, false,
     "за конец мемо-файла", false},
};

} // namespace

// Writes a sound table of three rows before each test and keeps the bytes of both files, which the
// tests spoil or compare with.
class DbfMalformed : public TempDirTest {
protected:
    void SetUp() override
    {
        DbfTable t;
        ASSERT_TRUE(t.create(file("good.dbf"), {field("NAME", 'C', 10), field("NUM", 'N', 5), field("NOTE", 'M'),
                                                field("ID", 'I')}));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(t.append({QStringLiteral("row %1").arg(i), i, QStringLiteral("memo %1").arg(i), i}));
        // Closed first, so that the bytes read next are the finished files.
        t.close();
        dbf = readAll(file("good.dbf"));
        fpt = readAll(file("good.fpt"));
        // The memo entries of kDamages rely on this place: 8 * 64 = 512 is where they change the
        // length or cut the file. If the layout moved, they would spoil something else.
        ASSERT_EQ(le32(dbf, kHeader + kMemoField), 8u) << "first memo right after the memo header";
    }
    QByteArray dbf, fpt;
};

TEST_F(DbfMalformed, DamagedFilesAreRefusedWithAnErrorText)
{
    for (const Damage& c : kDamages) {
        SCOPED_TRACE(c.what);
        // The copies detach when they are written to, so dbf and fpt stay good for the next entry.
        QByteArray d = dbf, m = fpt;
        c.spoil(d, m);
        const QString path = file(QStringLiteral("bad.dbf"));
        ASSERT_TRUE(writeAll(path, d));
        ASSERT_TRUE(writeAll(file(QStringLiteral("bad.fpt")), m));
        DbfTable t;
        const bool opened = t.open(path);
        EXPECT_EQ(opened, !c.openFails);
        if (opened) {
            DbfRow row;
            EXPECT_FALSE(t.read(0, row));
            DbfRow other;
            if (c.othersReadable) {
                // This read succeeds, yet the error text checked below must still be the one from
                // row 0.
                EXPECT_TRUE(t.read(2, other)) << "the other rows stay readable";
            }
        }
        EXPECT_TRUE(t.errorString().contains(QString::fromUtf8(c.keyword))) << t.errorString().toStdString();
        // The text may name either bad.dbf or bad.fpt, depending on which file is at fault.
        EXPECT_TRUE(t.errorString().contains(QStringLiteral("bad."))) << "the text names the file";
    }
}

TEST_F(DbfMalformed, MissingMemoFileIsReported)
{
    ASSERT_TRUE(QFile::remove(file("good.fpt")));
    DbfTable t;
    EXPECT_FALSE(t.open(file("good.dbf")));
    EXPECT_TRUE(t.errorString().contains(QStringLiteral("мемо-файл"))) << t.errorString().toStdString();
    // The same object is used again after a failed open.
    EXPECT_FALSE(t.open(file("missing.dbf")));
    EXPECT_FALSE(t.errorString().isEmpty());
}

TEST_F(DbfMalformed, MemoFileIsFoundRegardlessOfLetterCase)
{
    ASSERT_TRUE(QFile::rename(file("good.fpt"), file("GOOD.FPT")));
    ASSERT_TRUE(QFile::rename(file("good.dbf"), file("Good.Dbf")));
    DbfTable t;
    ASSERT_TRUE(t.open(file("Good.Dbf"))) << t.errorString().toStdString();
    // The path is the name as found on disk, not one built from "Good.Dbf".
    EXPECT_EQ(t.memoPath(), file("GOOD.FPT"));
    DbfRow row;
    ASSERT_TRUE(t.read(1, row));
    EXPECT_EQ(row[2], QVariant(QStringLiteral("memo 1")));
}

TEST_F(DbfMalformed, RowsOutsideTheTableAndClosedTablesFail)
{
    DbfTable t;
    DbfRow row;
    // Nothing is open yet, so reading and appending must fail cleanly.
    EXPECT_FALSE(t.read(0, row));
    EXPECT_FALSE(t.append({}));
    ASSERT_TRUE(t.open(file("good.dbf")));
    // Valid rows are 0 to 2; 3 is the first one past the end.
    EXPECT_FALSE(t.read(3, row));
    EXPECT_FALSE(t.read(-1, row));
    EXPECT_FALSE(t.errorString().isEmpty());
    EXPECT_FALSE(t.append({})) << "opened read-only";
    EXPECT_FALSE(t.update(0, {}));
    EXPECT_FALSE(t.setDeleted(0, true));
    EXPECT_FALSE(t.pack());
    EXPECT_EQ(readAll(file("good.dbf")), dbf) << "nothing written";
}
