// The rules of the output functions that need no office.
#include "office/CellBuffer.h"
#include "office/OutputRules.h"

#include "core/Globals.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

using namespace office;

// Checks how a template's name becomes a full path under the data folder, with backslashes turned
// into forward slashes and surrounding blanks removed.
TEST(OutputRules, TemplatePathAddsTheSuitesExtensionUnlessOneIsGiven)
{
    core::globals().pcPath = QStringLiteral("C:\\Data\\");
    // An extension counts only if it belongs to the kind of document, whatever its case and
    // whichever suite is set: "Форма.ots" is kept with the flag off, but "Запрос.xlt" asked for as
    // a Word document becomes "Запрос.xlt.dot". A blank, null or numeric name gives an empty path.
    const struct {
        QVariant name;
        DocKind kind;
        bool openOffice;
        const char* expected;
    } cases[] = {
        {QStringLiteral("Реестр штрафов"), DocKind::Word, false, "C:/Data/Шаблоны/Реестр штрафов.dot"},
        {QStringLiteral("Реестр штрафов"), DocKind::Word, true, "C:/Data/Шаблоны/Реестр штрафов.ott"},
        {QStringLiteral("Договоры и акты\\Договор.dot"), DocKind::Word, true, "C:/Data/Шаблоны/Договоры и акты/Договор.dot"},
        {QStringLiteral("письмо.DOTX"), DocKind::Word, false, "C:/Data/Шаблоны/письмо.DOTX"},
        {QStringLiteral(" Запрос.Ott "), DocKind::Word, false, "C:/Data/Шаблоны/Запрос.Ott"},
        {QStringLiteral("Запрос.xlt"), DocKind::Word, false, "C:/Data/Шаблоны/Запрос.xlt.dot"},
        {QStringLiteral("Статистика"), DocKind::Excel, false, "C:/Data/Шаблоны/Статистика.xlt"},
        {QStringLiteral("Статистика"), DocKind::Excel, true, "C:/Data/Шаблоны/Статистика.ots"},
        {QStringLiteral("Форма.XLTX"), DocKind::Excel, true, "C:/Data/Шаблоны/Форма.XLTX"},
        {QStringLiteral("Форма.xlt"), DocKind::Excel, true, "C:/Data/Шаблоны/Форма.xlt"},
        {QStringLiteral("Форма.ots"), DocKind::Excel, false, "C:/Data/Шаблоны/Форма.ots"},
        {QStringLiteral("Форма.dot"), DocKind::Excel, false, "C:/Data/Шаблоны/Форма.dot.xlt"},
        {QStringLiteral("   "), DocKind::Word, false, ""},
        {QVariant(), DocKind::Excel, false, ""},
        {QVariant(3), DocKind::Word, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(templatePath(c.name, c.kind, c.openOffice), QString::fromUtf8(c.expected))
            << c.name.toString().toStdString();
}

TEST(OutputRules, ModesAndCopies)
{
    // The words are looked for anywhere in the string and without regard to case. Print wins over
    // preview, and preview over save. A value that isn't a string means a preview, whereas a
    // string with none of the words, even an empty one, discards the output.
    const struct {
        QVariant mode;
        OutputMode expected;
    } modes[] = {
        {QVariant(), OutputMode::Preview},
        {QVariant(2), OutputMode::Preview},
        {QStringLiteral("To Print Prompt"), OutputMode::Print},
        {QStringLiteral("print preview save"), OutputMode::Print},
        {QStringLiteral("PREVIEW and Save"), OutputMode::Preview},
        {QStringLiteral("save"), OutputMode::Save},
        {QStringLiteral(""), OutputMode::Discard},
        {QStringLiteral("Печать"), OutputMode::Discard},
    };
    for (const auto& m : modes)
        EXPECT_EQ(outputMode(m.mode), m.expected) << m.mode.toString().toStdString();
    // Only numbers count as copies: the string "3" gives 0, a fraction is cut off and not rounded,
    // and a negative number becomes 0.
    EXPECT_EQ(copyCount(QVariant()), 0);
    EXPECT_EQ(copyCount(QStringLiteral("3")), 0);
    EXPECT_EQ(copyCount(3), 3);
    EXPECT_EQ(copyCount(2.9), 2);
    EXPECT_EQ(copyCount(-1), 0);
}

TEST(OutputRules, WordValuesAndPieces)
{
    // A null value and an invalid date both give an empty text, so their placeholder simply
    // disappears.
    EXPECT_EQ(wordValueText(QVariant()), QString());
    EXPECT_EQ(wordValueText(QDate()), QString());
    EXPECT_EQ(wordValueText(QDate(2024, 5, 7)), QStringLiteral("07.05.2024"));
    EXPECT_EQ(wordValueText(QDateTime(QDate(2024, 5, 7), QTime(9, 5, 3))), QStringLiteral("07.05.2024 09:05:03"));
    // Blanks at both ends go, a CR LF pair becomes a single CR, and a lone LF stays as it is.
    EXPECT_EQ(wordValueText(QStringLiteral("  а\r\nб\nв  ")), QStringLiteral("а\rб\nв"));
    EXPECT_EQ(wordValueText(QStringLiteral("    ")), QString());
    EXPECT_EQ(wordValueText(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(wordValueText(42), QStringLiteral("42"));
    EXPECT_EQ(wordValueText(-0.25), QStringLiteral("-0,25"));
    EXPECT_EQ(wordValueText(true), QStringLiteral("Истина"));

    // A long value is cut into pieces of 200 characters, each but the last followed by the
    // placeholder, so that the next piece has a place to go. A text of 450 characters makes pieces
    // of 200, 200 and 50. An empty text still gives one empty piece, which is needed to remove the
    // placeholder.
    const QString p = QStringLiteral("[Текст]");
    const struct {
        int length;
        int pieces;
    } cases[] = {{0, 1}, {200, 1}, {201, 2}, {400, 2}, {401, 3}, {450, 3}};
    for (const auto& c : cases) {
        QString text;
        for (int i = 0; i < c.length; ++i)
            text += QChar(u'а' + i % 32);
        const QStringList pieces = wordPieces(text, p);
        ASSERT_EQ(pieces.size(), c.pieces) << c.length;
        // Replacing the placeholder by each piece in turn leaves the whole text and no placeholder.
        QString doc = QStringLiteral("до ") + p + QStringLiteral(" после");
        for (const QString& piece : pieces) {
            // Addresses are compared, not texts, so a last piece that happened to equal an earlier
            // one would still be told apart.
            if (&piece != &pieces.last()) {
                EXPECT_EQ(piece.size(), 200 + p.size());
                EXPECT_TRUE(piece.endsWith(p));
            }
            doc.replace(p, piece);
        }
        EXPECT_EQ(doc, QStringLiteral("до ") + text + QStringLiteral(" после"));
    }
}

TEST(OutputRules, SpreadsheetValues)
{
    // Zero and false count as empty just like a blank string, but the string "0" is a value.
    for (const QVariant& empty : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("  ")), QVariant(0),
                                  QVariant(0.0), QVariant(false), QVariant(QDate())})
        EXPECT_TRUE(isEmptyValue(empty)) << empty.toString().toStdString();
    for (const QVariant& full : {QVariant(QStringLiteral("0")), QVariant(1), QVariant(true), QVariant(QDate(2024, 1, 1))})
        EXPECT_FALSE(isEmptyValue(full)) << full.toString().toStdString();

    EXPECT_EQ(cellValue(3.5), (CellValue{CellValue::Type::Number, QString(), 3.5}));
    EXPECT_EQ(cellValue(true), (CellValue{CellValue::Type::Logical, QString(), 0, true}));
    // Here a CR LF pair becomes LF, unlike in Word values, where it becomes CR; a lone CR is kept.
    EXPECT_EQ(cellValue(QStringLiteral("а\r\nб\rв")), (CellValue{CellValue::Type::Text, QStringLiteral("а\nб\rв")}));
    EXPECT_EQ(cellValue(QDate(2024, 3, 1)), (CellValue{CellValue::Type::Text, QStringLiteral("01.03.2024")}));
    EXPECT_EQ(cellValue(QVariant()), CellValue{});
}

TEST(OutputRules, Addresses)
{
    // A rectangle is top, left, bottom, right, counted from 0. AB is 1 * 26 + 2 = 28, so its index
    // is 27. Dollar signs and case don't matter, and corners given the wrong way round, as in
    // "c3:a1", are put in order.
    EXPECT_EQ(parseAddress(QStringLiteral("B5")), (CellRect{4, 1, 4, 1}));
    EXPECT_EQ(parseAddress(QStringLiteral("$AB$10")), (CellRect{9, 27, 9, 27}));
    EXPECT_EQ(parseAddress(QStringLiteral("c3:a1")), (CellRect{0, 0, 2, 2}));
    // Row 0, a missing row or column, a half-finished range and a column of four letters are all
    // refused.
    for (const char* bad : {"Заголовок", "A0", "5B", "A", "A1:B", "", "ABCD1"})
        EXPECT_FALSE(parseAddress(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(columnIndex(QStringLiteral("A")), 0);
    EXPECT_EQ(columnIndex(QStringLiteral("z")), 25);
    EXPECT_EQ(columnIndex(QStringLiteral("AA")), 26);
    // A Cyrillic letter is no column, even where it looks like a Latin one in print.
    EXPECT_EQ(columnIndex(QStringLiteral("Б")), -1);
    EXPECT_EQ(columnLetters(0), QStringLiteral("A"));
    EXPECT_EQ(columnLetters(27), QStringLiteral("AB"));
    // The quotes around a sheet name are taken off, and an address without a sheet gives an empty
    // name.
    EXPECT_EQ(splitSheet(QStringLiteral("Форма!A3")), std::make_pair(QStringLiteral("Форма"), QStringLiteral("A3")));
    EXPECT_EQ(splitSheet(QStringLiteral("'Лист 1'!B2")), std::make_pair(QStringLiteral("Лист 1"), QStringLiteral("B2")));
    EXPECT_EQ(splitSheet(QStringLiteral("A3")), std::make_pair(QString(), QStringLiteral("A3")));
}

TEST(CellBuffer, JoinsWritesIntoBlocksAndFormatsIntoGroups)
{
    CellBuffer b;
    // Three full rows of four columns, a shorter fourth row, a lone cell and a cell of another sheet.
    for (int r = 3; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            b.write(0, r, c, CellValue{CellValue::Type::Number, QString(), double(r * 10 + c)});
    b.write(0, 6, 0, CellValue{CellValue::Type::Text, QStringLiteral("a")});
    b.write(0, 6, 1, CellValue{CellValue::Type::Text, QStringLiteral("b")});
    b.write(0, 9, 5, CellValue{CellValue::Type::Text, QStringLiteral("c")});
    b.write(1, 0, 0, CellValue{CellValue::Type::Text, QStringLiteral("d")});
    // The cell was first written as a number. It takes the new text in place and the block around
    // it stays whole, so kinds may be mixed within a block.
    b.write(0, 4, 2, CellValue{CellValue::Type::Text, QStringLiteral("later")}); // the last write wins
    const auto blocks = b.blocks();
    ASSERT_EQ(blocks.size(), 4u);
    // Rows 3 to 5 are equally wide and join into one block of 12 cells. Row 6 has only two cells
    // and so starts a block of its own.
    EXPECT_EQ(blocks[0].rect, (CellRect{3, 0, 5, 3}));
    EXPECT_EQ(blocks[0].values.size(), 12u);
    // Values run row by row: row 4, column 2 is at (4 - 3) * 4 + 2 = 6.
    EXPECT_EQ(blocks[0].values[6].text, QStringLiteral("later"));
    EXPECT_EQ(blocks[1].rect, (CellRect{6, 0, 6, 1}));
    EXPECT_EQ(blocks[2].rect, (CellRect{9, 5, 9, 5}));
    EXPECT_EQ(blocks[3].sheet, 1);

    CellFormat bold;
    bold.bold = true;
    CellFormat big;
    big.size = 14;
    // Bold set to false differs from bold left unset: it overrides an earlier bold, while an unset
    // field leaves the earlier setting alone.
    CellFormat plain;
    plain.bold = false;
    b.format(0, CellRect{0, 0, 1, 2}, bold);
    b.format(0, CellRect{1, 0, 1, 2}, big);   // row 2 is bold and big
    b.format(0, CellRect{0, 2, 0, 2}, plain); // C1 ends plain
    const auto groups = b.formatGroups();
    // Formats are merged cell by cell, and cells that end up alike share a group. The first
    // rectangle is therefore split: A1 and B1 stay bold, C1 is plain, and the row below has both
    // settings. The groups come in the order of their first cells.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].format, bold);
    EXPECT_EQ(groups[0].rects, (std::vector<CellRect>{CellRect{0, 0, 0, 1}}));
    EXPECT_EQ(groups[1].format, plain);
    CellFormat both = bold;
    both.size = 14;
    EXPECT_EQ(groups[2].format, both);
    EXPECT_EQ(groups[2].rects, (std::vector<CellRect>{CellRect{1, 0, 1, 2}}));
    b.clear();
    EXPECT_TRUE(b.empty());
}
