// Files that are not templates of the asked kind, whatever their names: refused with the template's
// message, and nothing of them stays open in the office.
#include "OfficeTestSupport.h"

#include "office/Office.h"
#include "office/Session.h"

#include "core/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace officetest;

namespace {

// What gets written under a template's name. The first three are built from bytes; OtherKind is a
// real template of the other application, so its content is valid and only the extension lies.
enum class Content { Random, Empty, ZipGarbage, OtherKind };

// The generator is seeded by the caller, so the same seed gives the same bytes, and a failing case
// can be repeated exactly.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, '\0');
    // Each step draws a 32-bit number and keeps its low 8 bits.
    for (char& b : bytes)
        b = static_cast<char>(gen.generate() & 0xff);
    return bytes;
}

// Returns void because of the assertion inside. The file is closed when f goes out of scope, so
// the content is on disk before the office opens it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each bad file is asked for twice, with either setting of plOpenOffice, and must give one
// message, leave no document behind and allow no output. Good templates are opened last, to show
// that the refusals did not harm the running office.
TEST(TemplateCheck, BrokenTemplatesOfEveryKindAreRefused)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    const struct
    {
        // Chooses the Excel or the Word calls throughout the loop, and which good template
        // OtherKind is copied from.
        bool excel;
        const char* name;
        Content content;
    } cases[] = {
        {false, "Шум.dot", Content::Random},        {false, "Шум.dotx", Content::Random},
        {false, "Шум.ott", Content::Random},        {false, "Пусто.dot", Content::Empty},
        {false, "Пусто.dotx", Content::Empty},      {false, "Пусто.ott", Content::Empty},
        {false, "Архив.dotx", Content::ZipGarbage}, {false, "Книга.dot", Content::OtherKind},
        {true, "Шум.xlt", Content::Random},         {true, "Шум.ots", Content::Random},
        {true, "Шум.xltx", Content::Random},        {true, "Пусто.xlt", Content::Empty},
        {true, "Пусто.ots", Content::Empty},        {true, "Архив.xltx", Content::ZipGarbage},
        {true, "Письмо.xlt", Content::OtherKind},
    };
    // The other kind: a real template of the other suite under this kind's extension.
    makeCalcTemplate(root.templates(QStringLiteral("calc.xlt")),
                     QStringLiteral("MS Excel 97 Vorlage/Template"));
    // Both good templates must exist before the loop, which copies from them; they are opened
    // themselves at the end.
    makeWriterTemplate(root.templates(QStringLiteral("writer.dot")), QStringLiteral("MS Word 97 Vorlage"));
    // A baseline rather than zero: the later checks compare against whatever the office already
    // has open at this point.
    const int openBefore = openDocumentCount();
    // Raised after each use, so the noise differs between files, yet is the same in each run of
    // the test.
    quint32 seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = root.templates(QString::fromUtf8(c.name));
        switch (c.content) {
        case Content::Random:
            writeFile(file, randomBytes(4096, seed++));
            break;
        case Content::Empty:
            writeFile(file, QByteArray());
            break;
        case Content::ZipGarbage:
            // The first four bytes are the signature of a ZIP entry, so the file looks like a
            // .dotx or .xltx package at the start but has noise behind it: 4 + 2048 bytes.
            writeFile(file, QByteArray("PK\x03\x04", 4) + randomBytes(2048, seed++));
            break;
        case Content::OtherKind:
            // QFile::copy does not overwrite, which is no hindrance here because each name occurs
            // once in the table.
            QFile::copy(root.templates(c.excel ? QStringLiteral("writer.dot") : QStringLiteral("calc.xlt")),
                        file);
            break;
        }
        // The names carry their extension, so the flag must not change which file is opened: the
        // expected path is the same in both rounds.
        for (const bool openOffice : {false, true}) {
            g.plOpenOffice = openOffice;
            // Cleared for each attempt, since exactly one message is expected from it.
            ui.messages.clear();
            EXPECT_FALSE(c.excel ? office::ExcelCreate(QString::fromUtf8(c.name))
                                 : office::WordCreate(QString::fromUtf8(c.name)));
            // An assertion, because the lines below index the first message.
            ASSERT_EQ(ui.messages.size(), 1u) << ui.texts().join(QLatin1Char('\n')).toStdString();
            // The file does exist, so this is the text for a template that cannot be opened, not
            // the one for a template that was not found.
            EXPECT_EQ(ui.messages[0].text,
                      QStringLiteral("Не удалось открыть шаблон ") + QDir::toNativeSeparators(file));
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Ошибка"));
            EXPECT_EQ(ui.messages[0].icon, core::Icon::Stop);
            // A document the office managed to load before it was refused must have been closed
            // again.
            EXPECT_EQ(openDocumentCount(), openBefore);
            // Nothing is open to fill or to save.
            const QString out = root.path(QStringLiteral("out"));
            if (c.excel) {
                EXPECT_FALSE(office::ExcelValue(QVariant(), QStringLiteral("A1"), 1));
                EXPECT_FALSE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), out));
            } else {
                EXPECT_FALSE(office::WordReplace(kSplit, QStringLiteral("x")));
                EXPECT_FALSE(office::WordPrint(0, QStringLiteral("Save"), out));
            }
            // Neither print call may leave a file behind when there was no document to save.
            EXPECT_FALSE(QFileInfo::exists(out));
        }
    }

    // The good templates still open in the same office.
    g.plOpenOffice = false;
    // Drops the last refusal's message, so that the check for no messages below speaks for the
    // good templates alone.
    ui.messages.clear();
    ASSERT_TRUE(office::WordCreate(QStringLiteral("writer.dot")));
    ASSERT_TRUE(office::WordReplace(kSplit, QStringLiteral("Иванова")));
    ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Save"), root.path(QStringLiteral("ok.doc"))));
    ASSERT_TRUE(office::ExcelCreate(QStringLiteral("calc.xlt")));
    ASSERT_TRUE(
        office::ExcelPrint(QString(), 0, QStringLiteral("Save"), root.path(QStringLiteral("ok.xls"))));
    EXPECT_TRUE(ui.messages.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
    // Saving also ends the document, so after both outputs the count is back at the baseline.
    EXPECT_EQ(openDocumentCount(), openBefore);
}
