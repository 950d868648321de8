// A template copy per record in one document, against a real headless LibreOffice: each copy filled
// inside its own range, pictures put in at placeholders, failures of the office passed on.
#include "OfficeTestSupport.h"
#include "RecordsTestSupport.h"

#include "office/Office.h"
#include "office/Records.h"
#include "office/Session.h"

#include "core/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace officetest;
using recordstest::ReadBack;

namespace {

// The pairs reach add() in list order. Taking a list of pairs lets a record be written as a braced
// literal at the call.
office::PendingReplacements valuesOf(const QList<QPair<QString, QString>>& pairs)
{
    office::PendingReplacements v;
    for (const auto& [placeholder, value] : pairs)
        v.add(placeholder, value);
    return v;
}

struct Profile {
    const char* filter;
    const char* file;
    bool openOffice;
    const char* saveAs;
};

} // namespace

// Each profile makes a template, opens it, fills five copies and saves once; the checks then work
// on the saved file read back, so they also cover what the export did to the text.
TEST(RecordsCopy, EachCopyTakesItsOwnValuesAndTheFirstTheHeader)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    const Profile profiles[] = {{"MS Word 97 Vorlage", "Копии.dot", false, "copies.doc"},
                                {"writer8_template", "Копии.ott", true, "copies.odt"}};
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.file);
        recordstest::TemplateSpec spec;
        spec.paragraphs = {QStringLiteral("Постановление о [ФИО]"), QStringLiteral("Адрес: [Адрес]"),
                           QStringLiteral("Сумма: [Сумма] руб."), QStringLiteral("Остается: [Без правила]")};
        spec.table = {{QStringLiteral("Дата"), QStringLiteral("[Дата]")}};
        spec.header = QStringLiteral("Дело [Номер]");
        recordstest::makeTemplate(root.templates(QString::fromUtf8(p.file)), spec, QString::fromUtf8(p.filter));
        // Has to be set before WordCreate: the name "Копии" is given without an extension, and
        // this flag decides whether Копии.dot or Копии.ott is looked for.
        core::globals().plOpenOffice = p.openOffice;

        ASSERT_TRUE(office::WordCreate(QStringLiteral("Копии")));
        // A replacement asked before the copies goes in first, over the whole document.
        ASSERT_TRUE(office::WordReplace(QStringLiteral("[Номер]"), QStringLiteral("17")));
        // The values cover the awkward cases: a carriage return that must split the paragraph ("г.
        // Тверь" and "ул. Ленина, 1" become two lines), a run of underscores, empty values, and a
        // name that itself contains "[ФИО]".
        const QList<QList<QPair<QString, QString>>> records = {
            {{"[ФИО]", "Иванов Иван"}, {"[Адрес]", "г. Тверь\rул. Ленина, 1"}, {"[Сумма]", "500"}, {"[Дата]", "01.02.2024"}},
            {{"[ФИО]", "Петрова Анна"}, {"[Адрес]", "г. Клин"}, {"[Сумма]", "____"}, {"[Дата]", "03.04.2024"}},
            {{"[ФИО]", "Сидоров [ФИО] Олег"}, {"[Адрес]", ""}, {"[Сумма]", "1 200,50"}, {"[Дата]", ""}},
            {{"[ФИО]", "Кузнецов Илья"}, {"[Адрес]", "г. Тула"}, {"[Сумма]", "7"}, {"[Дата]", "05.06.2024"}},
            {{"[ФИО]", "Орлова Вера"}, {"[Адрес]", "г. Луга"}, {"[Сумма]", "8"}, {"[Дата]", "06.07.2024"}},
        };
        for (qsizetype i = 0; i < records.size(); ++i) {
            // WordCreate already supplies the first copy, so five records need four appends. An
            // append has to come before its fill, because WordFillCopy works on the copy added
            // last.
            if (i > 0) {
                ASSERT_TRUE(office::WordAppendCopy()) << office::lastError().toStdString();
            }
            ASSERT_TRUE(office::WordFillCopy(valuesOf(records[i]))) << office::lastError().toStdString();
        }
        const QString out = root.path(QString::fromUtf8(p.saveAs));
        ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Save"), out));

        const ReadBack doc = recordstest::readCopies(out);
        ASSERT_EQ(doc.copies.size(), 5) << doc.all().toStdString();
        // Lines stand in body order, then the table row as label and value. The first record has
        // one line more than the others because its address was split. "[Без правила]" has no
        // value in the records and must survive in the five copies.
        const QStringList expected[] = {
            {"Постановление о Иванов Иван", "Адрес: г. Тверь", "ул. Ленина, 1", "Сумма: 500 руб.",
             "Остается: [Без правила]", "Дата", "01.02.2024"},
            {"Постановление о Петрова Анна", "Адрес: г. Клин", "Сумма: ____ руб.", "Остается: [Без правила]", "Дата",
             "03.04.2024"},
            // A value that holds a placeholder is put in as it is, never searched again.
            {"Постановление о Сидоров [ФИО] Олег", "Адрес: ", "Сумма: 1 200,50 руб.", "Остается: [Без правила]",
             "Дата", ""},
            // The later copies leave the placeholder that an earlier value brought alone.
            {"Постановление о Кузнецов Илья", "Адрес: г. Тула", "Сумма: 7 руб.", "Остается: [Без правила]", "Дата",
             "05.06.2024"},
            {"Постановление о Орлова Вера", "Адрес: г. Луга", "Сумма: 8 руб.", "Остается: [Без правила]", "Дата",
             "06.07.2024"},
        };
        // The size assertion above makes the indexes 0 to 4 valid here.
        for (int c = 0; c < 5; ++c) {
            QStringList lines = doc.copies[c].lines;
            lines.removeAll(QString()); // the empty paragraph a table leaves around it
            QStringList want = expected[c];
            // Empty strings go from both sides to keep the lists comparable: the third record's
            // blank date is "" in its cell and in the expected list. "Адрес: " stays, since it is
            // not empty.
            want.removeAll(QString());
            EXPECT_EQ(lines, want) << "copy " << c + 1;
        }
        // The header belongs to the page style, not to a copy, so one replacement serves the whole
        // document. readCopies joins the headers it finds, so a second page style with its own
        // header would make this text longer.
        EXPECT_EQ(doc.header, QStringLiteral("Дело 17"));
        EXPECT_TRUE(ui.messages.empty());
    }
}

// Four cards share one document, each with a different mix of usable and unusable picture paths.
// The face placeholder stands in a paragraph and the profile one in a table cell, so both places
// are tried.
TEST(RecordsCopy, PicturesStandInTheirCopyAndAMissingFileRemovesThePlaceholder)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    recordstest::TemplateSpec spec;
    spec.paragraphs = {QStringLiteral("Карточка [ФИО]"), QStringLiteral("Фас: [Фото (фас)]")};
    spec.table = {{QStringLiteral("Профиль"), QStringLiteral("[Фото (профиль)]")}};
    recordstest::makeTemplate(root.templates(QStringLiteral("Карточка.dot")), spec, QStringLiteral("MS Word 97 Vorlage"));
    const QString face = root.path(QStringLiteral("фото/лицо.png"));
    const QString profile = root.path(QStringLiteral("фото/профиль.png"));
    // The folder must exist before writePicture runs, because QFile creates a file but not its
    // parent folders.
    QDir().mkpath(root.path(QStringLiteral("фото")));
    recordstest::writePicture(face);
    recordstest::writePicture(profile);
    const QString notPicture = root.path(QStringLiteral("фото/текст.png"));
    {
        // The block ends the life of the QFile, which closes it and writes out the bytes before
        // the office is asked to read them.
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("это не картинка");
    }

    // The last field is the number of pictures expected in that card's copy; the sum over the
    // cards is also checked against the document's own list of graphics.
    struct Card {
        const char* fio;
        QString face, profile;
        int pictures;
    };
    const Card cards[] = {
        {"Первый", face, QString(), 1},                                   // the profile path is empty
        {"Второй", root.path(QStringLiteral("нет/такого.png")), profile, 1}, // no such face file
        {"Третий", face, profile, 2},
        {"Четвертый", notPicture, QString(), 0},                          // a file that is no picture
    };
    ASSERT_TRUE(office::WordCreate(QStringLiteral("Карточка")));
    for (qsizetype i = 0; i < qsizetype(std::size(cards)); ++i) {
        if (i > 0) {
            ASSERT_TRUE(office::WordAppendCopy());
        }
        // The text goes in first, then both pictures, and the next copy is added only after that:
        // the picture calls name no copy and act on the current one. They must return true even
        // where the path is empty, missing or no picture.
        ASSERT_TRUE(office::WordFillCopy(valuesOf({{"[ФИО]", QString::fromUtf8(cards[i].fio)}})));
        ASSERT_TRUE(office::WordPicture(QStringLiteral("[Фото (фас)]"), cards[i].face));
        ASSERT_TRUE(office::WordPicture(QStringLiteral("[Фото (профиль)]"), cards[i].profile));
    }
    const QString out = root.path(QStringLiteral("cards.doc"));
    ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Save"), out));
    // The pictures are kept inside the document: it reads the same without the files.
    QFile::remove(face);
    QFile::remove(profile);

    const ReadBack doc = recordstest::readCopies(out);
    ASSERT_EQ(doc.copies.size(), 4) << doc.all().toStdString();
    int total = 0;
    for (qsizetype i = 0; i < qsizetype(std::size(cards)); ++i) {
        SCOPED_TRACE(cards[i].fio);
        // Counted from the text portions of this copy, so a picture that landed in a neighbour's
        // range shows up as one too many there and one too few here.
        EXPECT_EQ(doc.copies[i].pictures, cards[i].pictures);
        EXPECT_TRUE(doc.copies[i].lines.contains(QStringLiteral("Карточка ") + QString::fromUtf8(cards[i].fio)));
        total += cards[i].pictures;
    }
    // A second count taken from the document as a whole: 1 + 1 + 2 + 0 = 4. It must hold although
    // the two picture files are gone by now.
    EXPECT_EQ(doc.embeddedPictures, total);
    // The shared beginning "[Фото" catches both placeholders at once, including those whose
    // picture could not be inserted.
    EXPECT_FALSE(doc.all().contains(QStringLiteral("[Фото"))) << doc.all().toStdString();
}

// Goes through three states in order: no document yet, a document whose office was killed, and a
// new document after that. The calls must report failure in the first two and work in the third.
TEST(RecordsCopy, NothingIsFilledWithoutADocumentOrAfterTheOfficeDied)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    recordstest::makeTemplate(root.templates(QStringLiteral("Простой.dot")),
                              {{QStringLiteral("Текст [ФИО]")}, {}, {}}, QStringLiteral("MS Word 97 Vorlage"));
    // No WordCreate has run in this test yet, so the three record calls have no document to act
    // on.
    EXPECT_FALSE(office::WordFillCopy(valuesOf({{"[ФИО]", "Иванов"}})));
    EXPECT_FALSE(office::WordAppendCopy());
    EXPECT_FALSE(office::WordPicture(QStringLiteral("[ФИО]"), QString()));

    ASSERT_TRUE(office::WordCreate(QStringLiteral("Простой")));
    ASSERT_TRUE(office::WordFillCopy(valuesOf({{"[ФИО]", "Иванов"}})));
    // Ends the office while the document is still open, so the calls below hold on to a document
    // whose process is gone.
    office::Session::instance().kill();
    EXPECT_FALSE(office::WordAppendCopy());
    EXPECT_FALSE(office::WordFillCopy(valuesOf({{"[ФИО]", "Петров"}})));
    EXPECT_FALSE(office::WordPrint());
    // Requires at least one message for the user after the failures, without fixing how many or
    // which call raised it.
    EXPECT_FALSE(ui.messages.empty());
    // The next document has an office again.
    ASSERT_TRUE(office::WordCreate(QStringLiteral("Простой")));
    EXPECT_TRUE(office::WordFillCopy(valuesOf({{"[ФИО]", "Сидоров"}})));
    EXPECT_TRUE(office::WordPrint(0, QStringLiteral("Save"), root.path(QStringLiteral("after.doc"))));
}
