// Word-processor output against a real headless LibreOffice.
#include "OfficeTestSupport.h"

#include "office/Office.h"
#include "office/Session.h"

#include "core/Globals.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace officetest;

namespace {

// A text of the given length whose every position is recognisable, so lost or reordered pieces show.
QString longText(int length)
{
    // Numbered marks are added until the length is reached, then the excess is cut: length 5
    // builds "<0><1>" and returns "<0><1". Angle brackets keep it free of the square ones that
    // mark placeholders.
    QString s;
    for (int i = 0; s.size() < length; ++i)
        s += QStringLiteral("<%1>").arg(i);
    return s.left(length);
}

// One way of naming a template. It separates the file on disk, the name as the caller writes it
// and the path the call is expected to record, because these may differ in extension, letter case
// and slashes.
struct TemplateCase {
    const char* filter;
    const char* file;   // the fixture's file name in "Шаблоны"
    const char* asked;  // the name the caller gives
    bool openOffice;
    const char* saveAs;
    const char* toolsPrint; // the template path the call records, under "Шаблоны"
};

} // namespace

// Runs the same eight replacements over each template case, saves the result and reads it back, so
// one set of expected paragraphs serves them all.
TEST(WordOutput, FillsTemplatesOfEveryFormatAndLeavesNoPlaceholder)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    // The first two names have no extension, so openOffice supplies .ott or .dot. The third is
    // recorded in the caller's letter case. In the fourth the given .dot wins although openOffice
    // is true, and the backslash becomes a slash.
    const TemplateCase cases[] = {
        {"writer8_template", "Постановление.ott", "Постановление", true, "out.odt", "Постановление.ott"},
        {"MS Word 97 Vorlage", "Постановление.dot", "Постановление", false, "out.doc", "Постановление.dot"},
        {"MS Word 2007 XML Template", "Письмо.dotx", "Письмо.DOTX", false, "out.doc", "Письмо.DOTX"},
        {"MS Word 97 Vorlage", "Договоры и акты/Договор.dot", "Договоры и акты\\Договор.dot", true, "out2.odt",
         "Договоры и акты/Договор.dot"},
    };
    // Compared as a whole after the save, so a lost or swapped piece of the 450 characters breaks
    // the match.
    const QString description = longText(450);
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QString fixture = root.templates(QString::fromUtf8(c.file));
        // Needed for the case in a subfolder, which has to exist before the fixture is written.
        QDir().mkpath(QFileInfo(fixture).path());
        makeWriterTemplate(fixture, QString::fromUtf8(c.filter));
        core::globals().plOpenOffice = c.openOffice;

        ASSERT_TRUE(office::WordCreate(QString::fromUtf8(c.asked))) << office::lastError().toStdString();
        EXPECT_EQ(core::globals().pcToolsPrint, root.templates(QString::fromUtf8(c.toolsPrint)));
        // The blanks at both ends must be trimmed: the expected sentence has single spaces around
        // the name.
        EXPECT_TRUE(office::WordReplace(kSplit, QStringLiteral("  Иванова Ивана Ивановича ")));
        // A date is written as day, month, year with leading zeros: 7 May 2024 becomes 07.05.2024.
        EXPECT_TRUE(office::WordReplace(kInCell, QDate(2024, 5, 7)));
        EXPECT_TRUE(office::WordReplace(kInHeader, 42));
        EXPECT_TRUE(office::WordReplace(kLong, description));
        // The pair \r\n must count as one break, giving the paragraphs "Адрес: ул. Ленина, 1" and
        // "кв. 2".
        EXPECT_TRUE(office::WordReplace(kLines, QStringLiteral("ул. Ленина, 1\r\nкв. 2")));
        // The number comes out with a decimal comma, as "1234,5".
        EXPECT_TRUE(office::WordReplace(kNumber, 1234.5));
        // A null value removes the placeholder and leaves nothing in its place: "Примечание: .".
        EXPECT_TRUE(office::WordReplace(kEmpty, QVariant()));
        EXPECT_TRUE(office::WordReplace(kAbsent, QStringLiteral("ООО Ромашка")));
        const QStringList asked{kSplit, kInCell, kInHeader, kLong, kLines, kNumber, kEmpty, kAbsent};
        // WordReplace records the names asked for in call order, each with a carriage return
        // before it, so the string also begins with one.
        EXPECT_EQ(core::globals().pcCodeWord, QLatin1Char('\r') + asked.join(QLatin1Char('\r')));
        const QString out = root.path(QString::fromUtf8(c.saveAs));
        ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Save"), out)) << office::lastError().toStdString();
        ASSERT_TRUE(QFileInfo(out).size() > 0);

        const WriterText text = readWriter(out);
        // One bracket anywhere in the body or header means a placeholder was left. The check works
        // because none of the inserted values contains one.
        EXPECT_FALSE(text.all().contains(QLatin1Char('['))) << text.all().toStdString();
        EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("Постановление в отношении Иванова Ивана Ивановича вынесено")))
            << text.all().toStdString();
        EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("07.05.2024")));
        EXPECT_TRUE(text.header.contains(QStringLiteral("Дело № 42"))) << text.header.toStdString();
        EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("Описание: ") + description));
        EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("Адрес: ул. Ленина, 1"))) << text.all().toStdString();
        EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("кв. 2")));
        EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("Сумма: 1234,5 руб.")));
        EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("Примечание: .")));
    }
    // Checked once for all the cases, as the messages are not cleared between them.
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
}

// Covers how a template name is resolved, what happens without a name, and how text captured in
// pcTextWord changes a replacement. The parts run in this order because the first needs an office
// that is not running.
TEST(WordOutput, TemplateNamesCapturedTextAndPieces)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();

    // A missing template is reported with its full path, and no office is started for it.
    office::shutdownOffice();
    // A name without an extension gets .dot or .ott from the flag. A given extension is kept as
    // written, "DotX" included, and overrides the flag.
    const struct {
        bool openOffice;
        const char* name;
        const char* expected;
    } missing[] = {{false, "Реестр штрафов", "Реестр штрафов.dot"},
                   {true, "Реестр штрафов", "Реестр штрафов.ott"},
                   {true, "Договоры и акты\\Договор.dot", "Договоры и акты/Договор.dot"},
                   {false, "Письмо.DotX", "Письмо.DotX"}};
    for (const auto& m : missing) {
        g.plOpenOffice = m.openOffice;
        ui.messages.clear();
        EXPECT_FALSE(office::WordCreate(QString::fromUtf8(m.name)));
        const QString path = root.templates(QString::fromUtf8(m.expected));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Шаблон ") + path + QStringLiteral(" не найден"));
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Ошибка"));
        EXPECT_EQ(ui.messages[0].icon, core::Icon::Stop);
        // The path is recorded even when the template is missing.
        EXPECT_EQ(g.pcToolsPrint, path);
    }
    // Process id 0 after four failed calls shows that the file is looked for before an office is
    // started.
    EXPECT_EQ(office::Session::instance().officePid(), 0);

    // No name, or a blank one: an empty document, and the last template path stays.
    g.pcToolsPrint = QStringLiteral("прежний");
    // Null, blanks and the number 5 all count as no name, so a value that is not text does not
    // lead to a search for a template "5.dot".
    for (const QVariant& blank : {QVariant(), QVariant(QStringLiteral("   ")), QVariant(5)}) {
        ASSERT_TRUE(office::WordCreate(blank));
        EXPECT_TRUE(office::WordPrint(0, QStringLiteral("Save"))); // no file name: dropped
    }
    EXPECT_EQ(g.pcToolsPrint, QStringLiteral("прежний"));

    // With the document's text captured, a placeholder it lacks is only recorded.
    g.plOpenOffice = true;
    makeWriterTemplate(root.templates(QStringLiteral("Запрос.ott")), QStringLiteral("writer8_template"));
    ASSERT_TRUE(office::WordCreate(QStringLiteral("Запрос")));
    // Opening a document empties the record of names, so the list compared below holds this
    // document's calls alone.
    EXPECT_EQ(g.pcCodeWord, QString());
    g.pcTextWord = QStringLiteral("Постановление в отношении [фио.рп] вынесено\nДело № [Номер]");
    // Succeeds without touching the document: the saved text must still read "Сумма: [Сумма]
    // руб.".
    EXPECT_TRUE(office::WordReplace(kNumber, 5));             // in the document, not in the captured text
    EXPECT_TRUE(office::WordReplace(kSplit, longText(201)));  // captured in another letter case
    // Blanks are trimmed to nothing, so the header ends as "Дело № ".
    EXPECT_TRUE(office::WordReplace(kInHeader, QStringLiteral("    "))); // blanks only
    // With the captured text empty, names are looked for in the document again. If it stayed set,
    // the next two placeholders would only be recorded, as they do not occur in it.
    g.pcTextWord.clear();
    EXPECT_TRUE(office::WordReplace(kInCell, QDate()));       // the empty date
    EXPECT_TRUE(office::WordReplace(kLong, longText(400)));
    // The leading empty string yields the carriage return in front of the first name. The name
    // that was not replaced is in the list as well.
    EXPECT_EQ(g.pcCodeWord, QStringList({QString(), kNumber, kSplit, kInHeader, kInCell, kLong}).join(QLatin1Char('\r')));
    const QString out = root.path(QStringLiteral("запрос.odt"));
    // The mode is given in lower case here and must work like "Save".
    ASSERT_TRUE(office::WordPrint(0, QStringLiteral("save"), out));
    const WriterText text = readWriter(out);
    EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("Сумма: [Сумма] руб."))) << text.all().toStdString();
    EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("Постановление в отношении ") + longText(201) +
                                         QStringLiteral(" вынесено")));
    EXPECT_TRUE(text.paragraphs.contains(QStringLiteral("Описание: ") + longText(400)));
    EXPECT_EQ(text.header, QStringLiteral("Дело № "));
    EXPECT_TRUE(text.paragraphs.contains(QString())); // the table cell of the empty date
    EXPECT_FALSE(text.all().contains(kInCell));
    // The one message is left from the last missing template, as the loop clears the list at the
    // start of each round. Nothing since then may have added another.
    EXPECT_EQ(ui.messages.size(), 1u) << ui.texts().join(QLatin1Char('\n')).toStdString();
}

// Takes one template through preview, print, a failed save and an unknown mode. Each of these
// outputs finishes its document, so WordCreate is called again before the next.
TEST(WordOutput, OutputModes)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    // Held by reference, so what is set here takes effect in the running session.
    office::SessionOptions& options = office::Session::instance().options();
    makeWriterTemplate(root.templates(QStringLiteral("Карточка.dot")), QStringLiteral("MS Word 97 Vorlage"));

    // Preview without a display: saved to the data root's TEMP folder, and the path is said.
    ASSERT_TRUE(office::WordCreate(QStringLiteral("Карточка")));
    // The notice appears as soon as the document is created, before anything is filled in.
    EXPECT_EQ(ui.notices, QStringList{QStringLiteral("Идет формирование файла")});
    ASSERT_TRUE(office::WordReplace(kSplit, QStringLiteral("Сидорова")));
    ASSERT_TRUE(office::WordPrint());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, core::Icon::Information);
    const QString prefix = QStringLiteral("Документ сохранен в файл ");
    ASSERT_TRUE(ui.messages[0].text.startsWith(prefix));
    // The message is the only place where the generated file name is given, so the path is cut out
    // of it and the file is then read back.
    const QString shown = ui.messages[0].text.mid(prefix.size());
    EXPECT_EQ(QFileInfo(shown).path(), root.path(QStringLiteral("TEMP")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".doc")));
    EXPECT_TRUE(readWriter(shown).paragraphs.contains(QStringLiteral("Постановление в отношении Сидорова вынесено")));

    // Print, here into a file in place of the printer.
    options.printToFile = root.path(QStringLiteral("print.ps"));
    ASSERT_TRUE(office::WordCreate(QStringLiteral("Карточка")));
    EXPECT_TRUE(office::WordPrint(2, QStringLiteral("To Print")));
    EXPECT_GT(QFileInfo(options.printToFile).size(), 0);
    // Emptied again because the session is shared, and the setting would otherwise carry over to
    // later prints.
    options.printToFile.clear();

    // A file that cannot be written is a failure with a message; an unknown mode drops the document.
    ui.messages.clear();
    // An ordinary file takes the name that the path below uses as a folder, so saving to
    // "файл/x.doc" must fail whatever rights the user has.
    QFile blocker(root.path(QStringLiteral("файл")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = root.path(QStringLiteral("файл/x.doc"));
    ASSERT_TRUE(office::WordCreate(QStringLiteral("Карточка")));
    EXPECT_FALSE(office::WordPrint(0, QStringLiteral("Save"), unwritable));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Не удалось сохранить файл ") + unwritable);
    ASSERT_TRUE(office::WordCreate(QStringLiteral("Карточка")));
    // Dropping the document counts as success: the call returns true although nothing is written.
    EXPECT_TRUE(office::WordPrint(0, QStringLiteral("Отмена")));

    // Nothing open: the fill and the finish fail without touching the office.
    EXPECT_FALSE(office::WordReplace(kSplit, QStringLiteral("x")));
    EXPECT_FALSE(office::WordPrint());
    g.plOpenOffice = true;
    ui.notices.clear();
    // Without a name an empty document is opened. With plOpenOffice true the notice is a different
    // one, hence the cleared list before the call.
    ASSERT_TRUE(office::WordCreate());
    EXPECT_EQ(ui.notices, QStringList{QStringLiteral("Запуск OpenOffice.org Writer. Ждите...")});
    EXPECT_TRUE(office::WordPrint(0, QStringLiteral("Save"), root.path(QStringLiteral("пустой.odt"))));
    EXPECT_TRUE(QFileInfo::exists(root.path(QStringLiteral("пустой.odt"))));
}
