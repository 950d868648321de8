// Templates made by LibreOffice itself and read back from disk: the register table of a new
// document template, the header row of a new workbook template, and a new empty template under
// a typed name. The made files cannot be shown here (no screen), which the user is told.
#include "PatternTestSupport.h"
#include "Word2DbfTestSupport.h" // first: its office support defines the text printer

#include "ui/documents/PatternCreate.h"

#include <QInputDialog>
#include <QLineEdit>

namespace {

using templatestest::TemplatesTest;

class PatternOfficeTest : public TemplatesTest
{
  protected:
    void currentRegister(bool npp, const QString& captions, int maxHeader)
    {
        // The tests hand the dialog no captions, so this record is where the captions, the
        // numbering flag and the header row come from.
        engine::Alias* a = core::session().alias("ReportsList");
        ASSERT_NE(a, nullptr);
        using engine::Value;
        ASSERT_TRUE(a->append({{"Id", Value::integer(1)},
                               {"Name", Value::text("Реестр")},
                               {"Type", Value::text("Список НС")},
                               {"NPP", Value::logical(npp)},
                               {"SQLText_RUS", Value::text(captions)},
                               {"MaxHeader", Value::number(maxHeader)}}));
        // The base SetUp opened the table with row buffering, so the appended record is passed on
        // to UpdateRecord before the dialog is used.
        ASSERT_TRUE(core::UpdateRecord(*a));
    }
};

TEST_F(PatternOfficeTest, ADocumentTemplateGetsTheRegisterTableWithItsCaptionsAndTheMarker)
{
    currentRegister(true, "ФИО,Адрес", 5);
    // The folders of this path are not made by the test; creating the template has to make them as
    // well.
    const QString path = dir.path() + "/Шаблоны/Реестры/Список НС/Реестр.dot";
    ui::CreateTemplateDialog dialog(ui::CreateTemplateDialog::Kind::Document, path, true);
    dialog.Create();
    ASSERT_TRUE(QFileInfo(path).isFile()) << ui.messages.join("; ").toStdString();
    const lettertest::TextDocument doc = lettertest::readText(path);
    // Fatal on purpose: first() below must not be called on an empty list.
    ASSERT_EQ(doc.tables.size(), 1);
    // The numbering flag puts "№ п/п" before the two captions, giving three columns. The second
    // row has the marker in its first cell and leaves the others blank.
    EXPECT_EQ(doc.tables.first(), (QVector<QStringList>{{"№ п/п", "ФИО", "Адрес"}, {"[Таблица]", "", ""}}));
}

TEST_F(PatternOfficeTest, AWorkbookTemplateGetsTheFramedHeaderInRowOneWhenNoHeaderRowIsSet)
{
    currentRegister(false, "ФИО,Адрес,Дата", 0);
    const QString path = dir.path() + "/Шаблоны/Реестры/Список НС/Реестр.xlt";
    ui::CreateTemplateDialog dialog(ui::CreateTemplateDialog::Kind::Workbook, path, true);
    dialog.Create();
    ASSERT_TRUE(QFileInfo(path).isFile()) << ui.messages.join("; ").toStdString();
    // D1 and A2 lie just outside the expected header. Reading them as empty shows that it ends
    // after three captions and one row, and that no numbering column was added when the flag is
    // off.
    const lettertest::Workbook book = lettertest::readBook(path, {"A1", "B1", "C1", "D1", "A2"});
    const QString sheet = book.sheets.value(0);
    EXPECT_EQ(book.cells[sheet]["A1"], "ФИО");
    EXPECT_EQ(book.cells[sheet]["B1"], "Адрес");
    EXPECT_EQ(book.cells[sheet]["C1"], "Дата");
    EXPECT_EQ(book.cells[sheet]["D1"], "");
    EXPECT_EQ(book.cells[sheet]["A2"], "");
    // The frame is checked at its two ends: the left edge of the first caption and the right edge
    // of the last.
    EXPECT_TRUE(book.edges[sheet]["A1"].contains('L'));
    EXPECT_TRUE(book.edges[sheet]["C1"].contains('R'));
}

TEST_F(PatternOfficeTest, ATypedNameBecomesAnEmptyTemplateInTheListFolder)
{
    const QString folder = dir.path() + "/Шаблоны/Список НС";
    QDir().mkpath(folder);
    // The answer is prepared before PatternCreate, because that call does not return until its
    // name question is closed.
    uitest::whenModal([](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        if (!input) return;
        QLineEdit* box = input->findChild<QLineEdit*>();
        // Selecting the existing text first makes the typed name replace it rather than add to it.
        box->selectAll();
        // The surrounding spaces are there to be trimmed: the file must come out as
        // "Характеристика.dot".
        uitest::typeText(box, "  Характеристика ");
        input->accept();
    });
    EXPECT_TRUE(ui::PatternCreate(folder, "dot"));
    EXPECT_TRUE(QFileInfo(folder + "/Характеристика.dot").isFile()) << ui.messages.join("; ").toStdString();
}

} // namespace
