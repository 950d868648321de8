// The window "Импорт из КЛАДРа": where it finds the classifier, its two lists, the folder choice
// and an import walked from the keyboard, ending in the log window.
#include "UiTestSupport.h"

#include "core/records/Kladr.h"
#include "engine/Container.h"
#include "engine/dbf/Dbf.h"
#include "ui/forms/ImportKLADR.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

// Builds a small classifier on disk beside two empty handbook tables and drives the import window
// over them. SetUp creates HB_Town and HB_Street and writes KLADR.DBF and STREET.DBF into a KLADR
// folder below the temporary directory, where the window finds them unasked. The first test picks
// one place in the second list, imports it and reads the log and the town table; the second
// removes the folder and checks the fallback. TearDown clears the static folder chooser, which the
// first test replaces and which would otherwise outlive it.
class ImportKladrTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        engine::Schema town, street;
        town.append(engine::Field::make("Id", engine::FieldType::Integer));
        town.append(engine::Field::make("Name", engine::FieldType::Character, 60));
        town.append(engine::Field::make("Index", engine::FieldType::Character, 6));
        street.append(engine::Field::make("Id", engine::FieldType::Integer));
        street.append(engine::Field::make("Town", engine::FieldType::Character, 60));
        street.append(engine::Field::make("Name", engine::FieldType::Character, 60));
        ASSERT_TRUE(db->createTable("HB_Town", town, "Населенные пункты"));
        ASSERT_TRUE(db->createTag("HB_Town", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTag("HB_Town", "Index On Name Tag Name"));
        ASSERT_TRUE(db->createTable("HB_Street", street, "Улицы"));
        ASSERT_TRUE(db->createTag("HB_Street", "Index On Id Tag Id"));
        // The '!' separates the two parts of the key: joined directly, "AB" with "C" and "A" with
        // "BC" would give the same key.
        ASSERT_TRUE(db->createTag("HB_Street", "Index On Town || '!' || Name Tag TownName"));
        for (const char* t : {"HB_Town", "HB_Street"})
            ASSERT_NE(s.use(QString::fromLatin1(t)), nullptr) << s.lastError().toStdString();
        // The trailing slash matters, because the window's folder is later compared with this
        // string as plain text.
        folder = dir.path() + "/KLADR/";
        QDir().mkpath(folder);
        engine::dbf::DbfTable k;
        ASSERT_TRUE(k.create(folder + "KLADR.DBF",
                             {{"NAME", 'C', 40, 0}, {"SOCR", 'C', 10, 0}, {"CODE", 'C', 13, 0}, {"INDEX", 'C', 6, 0}}, 866));
        // Москва is written first although the list must show Калужская обл first, so the order
        // seen in the window can't come from the file. The last three rows share the region digits
        // 40 and make up the three places expected for that region.
        for (const QStringList& r : {QStringList{"Москва", "г", "7700000000000", "101000"},
                                     QStringList{"Калужская", "обл", "4000000000000", ""},
                                     QStringList{"Калуга", "г", "4000000100000", "248000"},
                                     QStringList{"Обнинск", "г", "4000000200000", "249030"}})
            ASSERT_TRUE(k.append({r[0], r[1], r[2], r[3]}));
        k.close();
        engine::dbf::DbfTable st;
        ASSERT_TRUE(st.create(folder + "STREET.DBF", {{"NAME", 'C', 40, 0}, {"SOCR", 'C', 10, 0}, {"CODE", 'C', 17, 0}}, 866));
        // A street belongs to the place whose code shares its first 11 digits: 40000001000 is
        // Калуга, 40000002000 is Обнинск. Importing Калуга must therefore bring Кирова and leave
        // Ленина out.
        ASSERT_TRUE(st.append({"Кирова", "ул", "40000001000000100"}));
        ASSERT_TRUE(st.append({"Ленина", "ул", "40000002000000100"}));
        st.close();
    }
    void TearDown() override
    {
        ui::ImportKLADR::chooseFolder = nullptr;
        UiTest::TearDown();
    }
    QString folder;
};

TEST_F(ImportKladrTest, FindsTheClassifierAndImportsFromTheKeyboard)
{
    ui::openForm("ImportKLADR");
    auto* w = qobject_cast<ui::ImportKLADR*>(ui::findWindow(ui::ImportKLADR::kName));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Импорт из КЛАДРа");
    EXPECT_EQ(w->folder(), folder);
    auto* regions = child<ui::ogrid>(w, "Ogrid1");
    auto* places = child<ui::ogrid>(w, "Ogrid2");
    ASSERT_EQ(regions->model()->rowCount(), 2);
    // Regions by their text: "Калужская обл" before "Москва г"; the places of the first one.
    EXPECT_EQ(regions->model()->index(0, 0).data().toString().trimmed(), "Калужская обл");
    EXPECT_EQ(places->model()->rowCount(), 3);
    uitest::screenshot(w, "import-kladr");

    // Down to the second place (г. Калуга is row 2 after the region's own row), then "Импорт".
    places->setFocus();
    QTest::keyClick(places, Qt::Key_Down);
    // The key press has moved the record pointer of the places alias along with the grid row.
    EXPECT_EQ(core::session().alias(core::kladr::kPlaces)->field("Name").toString().trimmed(), "г. Калуга");
    auto* ok = child<QPushButton>(w, "cmdOk");
    ok->click();
    auto* log = ui::findWindow(ui::KladrLog::kName);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->windowTitle(), "Отчет о выполнении");
    EXPECT_EQ(static_cast<ui::KladrLog*>(log)->text(),
              "Добавлен 1 населенный пункт: г. Калуга\nДобавлена улица: ул. Кирова\n");
    uitest::screenshot(log, "import-kladr-log");
    // One row: neither the region's own row nor Обнинск was stored.
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM HB_Town").toInt(), 1);

    // The region list follows the DOS choice; a cancelled folder dialog empties the folder.
    child<QCheckBox>(w, "chkDOS")->setChecked(false);
    EXPECT_EQ(regions->model()->rowCount(), 2);
    // The replacement chooser answers at once, so no dialog blocks the test; an empty string
    // stands for a cancelled choice.
    ui::ImportKLADR::chooseFolder = [](QWidget*, const QString&) { return QString(); };
    child<QPushButton>(w, "cmdEditPattern")->click();
    EXPECT_TRUE(w->folder().isEmpty());
}

TEST_F(ImportKladrTest, WithoutAClassifierInTheDataRootTheFolderIsTheDataRoot)
{
    // SetUp has already written the classifier, so it's removed here; findFolder is static and
    // needs no open window.
    QDir(folder).removeRecursively();
    EXPECT_EQ(ui::ImportKLADR::findFolder(), core::globals().pcPath);
}

} // namespace
