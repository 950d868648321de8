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
    QString s;
    for (int i = 0; s.size() < length; ++i)
        s += QStringLiteral("<%1>").arg(i);
    return s.left(length);
}

struct TemplateCase {
    const char* filter;
    const char* file;   // the fixture's file name in "Шаблоны"
    const char* asked;  // the name the caller gives
    bool openOffice;
    const char* saveAs;
    const char* toolsPrint; // the template path the call records, under "Шаблоны"
};

} // namespace

TEST(WordOutput, FillsTemplatesOfEveryFormatAndLeavesNoPlaceholder)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    const TemplateCase cases[] = {
        {"writer8_template", "Постановление.ott", "Постановление", true, "out.odt", "Постановление.ott"},
        {"MS Word 97 Vorlage", "Постановление.dot", "Постановление", false, "out.doc", "Постановление.dot"},
        {"MS Word 2007 XML Template", "Письмо.dotx", "Письмо.DOTX", false, "out.doc", "Письмо.DOTX"},
        {"MS Word 97 Vorlage", "Договоры и акты/Договор.dot", "Договоры и акты\\Договор.dot", true, "out2.odt",
         "Договоры и акты/Договор.dot"},
    };
    const QString description = longText(450);
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QString fixture = root.templates(QString::fromUtf8(c.file));
        QDir().mkpath(QFileInfo(fixture).path());
        makeWriterTemplate(fixture, QString::fromUtf8(c.filter));
        core::globals().plOpenOffice = c.openOffice;

        ASSERT_TRUE(office::WordCreate(QString::fromUtf8(c.asked))) << office::lastError().toStdString();
        EXPECT_EQ(core::globals().pcToolsPrint, root.templates(QString::fromUtf8(c.toolsPrint)));
        EXPECT_TRUE(office::WordReplace(kSplit, QStringLiteral("  Иванова Ивана Ивановича ")));
        EXPECT_TRUE(office::WordReplace(kInCell, QDate(2024, 5, 7)));
        EXPECT_TRUE(office::WordReplace(kInHeader, 42));
        EXPECT_TRUE(office::WordReplace(kLong, description));
        EXPECT_TRUE(office::WordReplace(kLines, QStringLiteral("ул. Ленина, 1\r\nкв. 2")));
        EXPECT_TRUE(office::WordReplace(kNumber, 1234.5));
        EXPECT_TRUE(office::WordReplace(kEmpty, QVariant()));
        EXPECT_TRUE(office::WordReplace(kAbsent, QStringLiteral("ООО Ромашка")));
        const QStringList asked{kSplit, kInCell, kInHeader, kLong, kLines, kNumber, kEmpty, kAbsent};
        EXPECT_EQ(core::globals().pcCodeWord, QLatin1Char('\r') + asked.join(QLatin1Char('\r')));
        const QString out = root.path(QString::fromUtf8(c.saveAs));
        ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Save"), out)) << office::lastError().toStdString();
        ASSERT_TRUE(QFileInfo(out).size() > 0);

        const WriterText text = readWriter(out);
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
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
}
