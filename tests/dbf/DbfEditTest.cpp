// Appending, changing, deleting, packing and adding columns keep the other rows and their memos.
#include "DbfTestSupport.h"

#include <QFileInfo>

using namespace engine::dbf;
using namespace dbftest;

namespace {

// Rows 0 and 3 get a long memo, 13 characters repeated 40 times, which is 520 bytes in 866; the
// other rows of the fixture get 13 bytes. The tests use this difference in size.
QString memoText(int i) { return QStringLiteral("Примечание %1 ").arg(i).repeated(i % 3 == 0 ? 40 : 1); }

// Multiples of 1.5 are exact in binary and fit the one decimal of SUM, so rows can be compared
// with == after a trip through the file.
DbfRow rowOf(int i) { return {QStringLiteral("Строка %1").arg(i), double(i) * 1.5, memoText(i)}; }

// Reads the rows in file order, those marked deleted included, and collects the marks if asked. It
// uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed read
// still adds a row, so positions in the result match record numbers.
QVector<DbfRow> readAllRows(DbfTable& t, QVector<bool>* deleted = nullptr)
{
    QVector<DbfRow> rows;
    for (qint64 i = 0; i < t.recordCount(); ++i) {
        DbfRow row;
        bool del = false;
        EXPECT_TRUE(t.read(i, row, &del)) << t.errorString().toStdString();
        rows.push_back(row);
        if (deleted)
            deleted->push_back(del);
    }
    return rows;
}

} // namespace

// Gives a test a new table with rows 0 to 5, still open for writing, so that a test can edit at
// once and reopen the file to see what was stored.
class DbfEdit : public TempDirTest {
protected:
    void SetUp() override
    {
        path = file("edit.dbf");
        ASSERT_TRUE(table.create(path, {field("NAME", 'C', 20), field("SUM", 'N', 8, 1), field("NOTE", 'M')}, 866));
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(table.append(rowOf(i))) << table.errorString().toStdString();
    }
    QString path;
    DbfTable table;
};

TEST_F(DbfEdit, AppendKeepsTheCountAndTheEndMark)
{
    EXPECT_EQ(table.recordCount(), 6);
    ASSERT_TRUE(table.flush());
    const QByteArray b = readAll(path);
    // Bytes 4 to 7 of the header hold the record count, low byte first, and 0x1A is the end mark
    // after the last record. Both have to move with each append.
    EXPECT_EQ(le32(b, 4), 6u);
    EXPECT_EQ(b.back(), '\x1A');
    EXPECT_EQ(table.lastUpdate(), QDate::currentDate());
    table.close();
    ASSERT_TRUE(table.open(path));
    EXPECT_EQ(readAllRows(table), (QVector<DbfRow>{rowOf(0), rowOf(1), rowOf(2), rowOf(3), rowOf(4), rowOf(5)}));
}

TEST_F(DbfEdit, UpdateRewritesOneRowAndItsMemo)
{
    // Row 3 has a 520-byte memo, so the short text fits in its place and the file must not grow.
    // Row 1 has only 13 bytes, too few for the 600 that replace them.
    const qint64 memoSize = QFileInfo(table.memoPath()).size();
    // A shorter memo is written where the old one stood; a longer one goes to the end.
    ASSERT_TRUE(table.update(3, {QStringLiteral("короче"), 1.0, QStringLiteral("мало")}));
    table.flush();
    EXPECT_EQ(QFileInfo(table.memoPath()).size(), memoSize);
    ASSERT_TRUE(table.update(1, {QStringLiteral("длиннее"), 2.0, QStringLiteral("много ").repeated(100)}));
    // A shorter row leaves the values after it as they were.
    ASSERT_TRUE(table.update(4, {QStringLiteral("только имя")}));

    table.close();
    ASSERT_TRUE(table.open(path));
    // The neighbours are read back as well, since a memo written over too many blocks would damage
    // another row's text and not its own.
    const QVector<DbfRow> rows = readAllRows(table);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], rowOf(0));
    EXPECT_EQ(rows[1], (DbfRow{QStringLiteral("длиннее"), 2.0, QStringLiteral("много ").repeated(100)}));
    EXPECT_EQ(rows[2], rowOf(2));
    EXPECT_EQ(rows[3], (DbfRow{QStringLiteral("короче"), 1.0, QStringLiteral("мало")}));
    EXPECT_EQ(rows[4], (DbfRow{QStringLiteral("только имя"), rowOf(4)[1], rowOf(4)[2]}));
    EXPECT_EQ(rows[5], rowOf(5));
}

TEST_F(DbfEdit, RefusedUpdateChangesNothing)
{
    ASSERT_TRUE(table.flush());
    // Both files are compared whole. A memo written before the refusal would stay in the memo file
    // with no record pointing to it.
    const QByteArray dbf = readAll(path), fpt = readAll(table.memoPath());
    EXPECT_FALSE(table.update(2, {QStringLiteral("x"), QStringLiteral("not a number"), QStringLiteral("new memo")}));
    // The last row is 5, so 9 is out of range; update does not append.
    EXPECT_FALSE(table.update(9, rowOf(1)));
    EXPECT_EQ(readAll(path), dbf);
    EXPECT_EQ(readAll(table.memoPath()), fpt) << "no memo written for a refused row";
}

TEST_F(DbfEdit, DeletedMarksArePackedAwayAndMemosStayReadable)
{
    ASSERT_TRUE(table.setDeleted(0, true));
    ASSERT_TRUE(table.setDeleted(3, true));
    // Row 4 is marked and unmarked again: a deletion can be taken back until the table is packed.
    ASSERT_TRUE(table.setDeleted(4, true));
    ASSERT_TRUE(table.setDeleted(4, false));
    EXPECT_TRUE(table.isDeleted(0));
    EXPECT_FALSE(table.isDeleted(4));
    QVector<bool> deleted;
    readAllRows(table, &deleted);
    EXPECT_EQ(deleted, (QVector<bool>{true, false, false, true, false, false}));
    // The header length leads to record 0, whose first byte is '*' when it is deleted. No flush
    // comes before this, so the mark must already be in the file.
    EXPECT_EQ(readAll(path)[(quint8(readAll(path)[8]) | (quint8(readAll(path)[9]) << 8))], '*');

    const qint64 memoBefore = QFileInfo(table.memoPath()).size();
    // The removed rows 0 and 3 are the ones with long memos, so the memo file shrinks by far more
    // than a rounding of blocks. Later rows move up: old row 1 is now record 0, and record numbers
    // kept from before no longer hold.
    ASSERT_TRUE(table.pack()) << table.errorString().toStdString();
    EXPECT_EQ(table.recordCount(), 4);
    EXPECT_LT(QFileInfo(table.memoPath()).size(), memoBefore) << "memos of removed rows are gone too";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".~tmp")));
    EXPECT_EQ(readAllRows(table), (QVector<DbfRow>{rowOf(1), rowOf(2), rowOf(4), rowOf(5)}));

    // The packed table goes on working.
    ASSERT_TRUE(table.append(rowOf(7)));
    // Reopening shows that the header and the records were left consistent by the pack and the
    // append after it.
    table.close();
    ASSERT_TRUE(table.open(path));
    EXPECT_EQ(table.recordCount(), 5);
    EXPECT_EQ(readAllRows(table).back(), rowOf(7));
    EXPECT_EQ(table.codePage(), 866);
}

TEST_F(DbfEdit, AddFieldKeepsRowsAndMemos)
{
    ASSERT_TRUE(table.setDeleted(2, true));
    // The name is given in small letters and comes back as EXTRA. Names also clash without regard
    // to case, so "Note" is refused below.
    ASSERT_TRUE(table.addField(field("extra", 'M'))) << table.errorString().toStdString();
    ASSERT_TRUE(table.addField(field("FLAG", 'L', 0, 0, true))) << table.errorString().toStdString();
    ASSERT_TRUE(table.addField(field("COUNT", 'I')));
    EXPECT_FALSE(table.addField(field("Note", 'C', 5))) << "the name is taken";
    EXPECT_FALSE(table.addField(field("BAD NAME", 'C', 5)));

    ASSERT_EQ(table.fields().size(), 6);
    EXPECT_EQ(table.fields()[3].name, QStringLiteral("EXTRA"));
    EXPECT_TRUE(table.fields()[4].nullable);
    QVector<bool> deleted;
    const QVector<DbfRow> rows = readAllRows(table, &deleted);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(deleted[2], true) << "deleted marks survive";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i].mid(0, 3), rowOf(i)) << i;
        // The nullable FLAG starts as false and not as null; a null has to be written explicitly,
        // as the update below does.
        EXPECT_EQ(rows[i].mid(3), (DbfRow{QString(), false, 0})) << "new columns are empty";
    }
    DbfRow changed = rows[5];
    changed[3] = QStringLiteral("новое");
    changed[4] = QVariant();
    changed[5] = 5;
    ASSERT_TRUE(table.update(5, changed));
    table.close();
    ASSERT_TRUE(table.open(path));
    DbfRow row;
    ASSERT_TRUE(table.read(5, row));
    EXPECT_EQ(row[2], QVariant(memoText(5)));
    EXPECT_EQ(row[3], QVariant(QStringLiteral("новое")));
    EXPECT_FALSE(row[4].isValid()) << "null written into the nullable column";
    EXPECT_EQ(row[5], QVariant(5));
}

TEST_F(DbfEdit, AddingAMemoToATableWithoutOneCreatesTheMemoFile)
{
    const QString plain = file("plain.dbf");
    DbfTable t;
    ASSERT_TRUE(t.create(plain, {field("ID", 'I')}));
    ASSERT_TRUE(t.append({1}));
    // There is no memo path until the first memo column is added; the file then takes the table's
    // name with the extension fpt.
    EXPECT_TRUE(t.memoPath().isEmpty());
    ASSERT_TRUE(t.addField(field("TEXT", 'M')));
    EXPECT_EQ(t.memoPath(), file("plain.fpt"));
    // Byte 28 of the header holds flags, and bit 0x02 says that a memo file belongs to the table.
    EXPECT_EQ(quint8(readAll(plain)[28]) & 0x02, 0x02) << "memo flag in the header";
    ASSERT_TRUE(t.update(0, {1, QStringLiteral("теперь с примечанием")}));
    DbfRow row;
    ASSERT_TRUE(t.read(0, row));
    EXPECT_EQ(row, (DbfRow{1, QStringLiteral("теперь с примечанием")}));
}

TEST_F(DbfEdit, CreateReplacesAnOldTableAndItsMemo)
{
    // The fixture's table is closed first, because create replaces the files it has open.
    table.close();
    DbfTable t;
    ASSERT_TRUE(t.create(path, {field("ID", 'I')}));
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(file("edit.fpt"))) << "the old memo file would be taken for the new table's";
}

TEST_F(DbfEdit, AutoIncrementFieldsTakeTheNextValue)
{
    const QString autoPath = file("auto.dbf");
    {
        DbfTable t;
        // The table is made and closed in its own block, so its header can then be changed on disk
        // while nothing has it open.
        ASSERT_TRUE(t.create(autoPath, {field("ID", 'I'), field("NAME", 'C', 5)}));
    }
    // Mark ID as FoxPro's autoincrement field: next value 10, step 5.
    QByteArray b = readAll(autoPath);
    b[0] = char(0x31);
    // Field descriptors start at byte 32 and ID is the first. Inside it, byte 18 holds the flags,
    // bytes 19 to 22 the next value, low byte first, and byte 23 the step.
    b[32 + 18] = char(0x0C);
    putLe32(b, 32 + 19, 10);
    b[32 + 23] = char(5);
    ASSERT_TRUE(writeAll(autoPath, b));

    DbfTable t;
    ASSERT_TRUE(t.open(autoPath, false)) << t.errorString().toStdString();
    ASSERT_TRUE(t.append({QVariant(), QStringLiteral("a")}));
    // A missing value draws on the counter just as an invalid QVariant does: the first row takes
    // 10, this one 15.
    ASSERT_TRUE(t.append({}));
    ASSERT_TRUE(t.append({99, QStringLiteral("c")})) << "a given value is kept";
    QVector<DbfRow> rows = readAllRows(t);
    EXPECT_EQ(rows[0][0], QVariant(10));
    EXPECT_EQ(rows[1][0], QVariant(15));
    EXPECT_EQ(rows[2][0], QVariant(99));
    t.close();
    // Two values were taken, 10 and 15, so 20 is next. The given 99 neither used the counter nor
    // moved it.
    EXPECT_EQ(le32(readAll(autoPath), 32 + 19), 20u) << "the counter is kept in the header";
    ASSERT_TRUE(t.open(autoPath, false));
    ASSERT_TRUE(t.pack());
    ASSERT_TRUE(t.append({}));
    EXPECT_EQ(readAllRows(t).back()[0], QVariant(20)) << "packing keeps the counter";
    EXPECT_EQ(t.version(), 0x31);
}
