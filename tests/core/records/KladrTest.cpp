// The KLADR import into the town and street handbooks, over a data folder built from the
// delivered images and a small classifier written in either code page.
#include "../startup/DeliveredFolder.h"

#include "core/records/Kladr.h"
#include "core/startup/Startup.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"

using namespace openertest;
using engine::Alias;
using engine::Value;
namespace kladr = core::kladr;

namespace {

// Serves both classifier files. A town row fills all four fields; a street row leaves index empty,
// and write() does not store it, as STREET.DBF has no such column. The text is UTF-8 here and is
// turned into the wanted code page when it is written.
struct Row
{
    const char* code;
    const char* name;
    const char* socr;
    const char* index;
};

// Each test writes the classifier with write(), loads it with loadRegions() or loadPlaces() into
// work tables of the session, and imports a choice from the loaded places. The results are read
// back from the handbooks by plain SQL.
class Kladr : public DeliveredFolderTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first, since the session and root are used right after it.
        DeliveredFolderTest::SetUp();
        ASSERT_NE(core::session().alias("HB_Street"), nullptr);
        // The trailing slash is needed: file names are joined to the folder by plain
        // concatenation.
        folder = root + "KLADR/";
        QDir().mkpath(folder);
    }

    // Has to return void because ASSERT_TRUE leaves the function it stands in. A failed assertion
    // ends write() only; the calling test goes on.
    void write(int codePage)
    {
        using engine::dbf::DbfField;
        engine::dbf::DbfTable k;
        ASSERT_TRUE(k.create(folder + "KLADR.DBF",
                             {{"NAME", 'C', 40, 0}, {"SOCR", 'C', 10, 0}, {"CODE", 'C', 13, 0}, {"INDEX", 'C', 6, 0}},
                             codePage));
        // The rows are deliberately not in code order: Д'Артаньяново (50001000001) stands after
        // Балашиха (50001001000). Its apostrophe also checks that names reach the SQL unharmed.
        const Row places[] = {
            {"7700000000000", "Москва", "г", "101000"},
            {"5000000000000", "Московская", "обл", ""},
            {"5000100000000", "Балашихинский", "р-н", ""},
            {"5000100100000", "Балашиха", "г", "143900"},
            {"5000100100100", "Балашиха", "г", "143901"}, // a second place of the same text
            {"5000100000100", "Д'Артаньяново", "д", "143910"},
            {"5000200100000", "Дзержинский", "г", "140090"},
        };
        for (const Row& r : places)
            ASSERT_TRUE(k.append({QString::fromUtf8(r.name), QString::fromUtf8(r.socr), QString::fromUtf8(r.code),
                                  QString::fromUtf8(r.index)}));
        k.close();
        engine::dbf::DbfTable st;
        ASSERT_TRUE(st.create(folder + "STREET.DBF", {{"NAME", 'C', 40, 0}, {"SOCR", 'C', 10, 0}, {"CODE", 'C', 17, 0}},
                              codePage));
        // The first 11 digits of a street's code name its place. 50001001000|0001|00 belongs to
        // Балашиха 50001001000|00, while 50001001001|0001|00 belongs to the second Балашиха,
        // 50001001001|00.
        const Row streets[] = {
            {"50001001000000100", "Ленина", "ул", ""},
            {"50001001000000200", "Мира", "пр-кт", ""},
            {"50001001000000300", "Ленина", "ул", ""}, // twice in the classifier: one row
            {"50001001001000100", "Садовая", "ул", ""},
            {"50002001000000100", "Лесная", "ул", ""},
            {"77000000000000100", "Тверская", "ул", ""},
        };
        for (const Row& r : streets)
            ASSERT_TRUE(st.append({QString::fromUtf8(r.name), QString::fromUtf8(r.socr), QString::fromUtf8(r.code)}));
        st.close();
    }

    // Copies the loaded places out of the work table, so the list stays usable while an import
    // runs. If nothing has been loaded under that name, the list is empty.
    QVector<kladr::Place> places()
    {
        QVector<kladr::Place> out;
        Alias* c = core::session().alias(kladr::kPlaces);
        if (!c) return out;
        for (c->goTop(); !c->eof(); c->skip())
            out.append({c->field("Code").toString(), c->field("Name").toString(), c->field("Index").toString()});
        return out;
    }

    kladr::Place place(const QString& code)
    {
        // Compared without surrounding blanks. An unknown code marks the test failed but does not
        // stop it; the caller then gets an empty place.
        for (const kladr::Place& p : places())
            if (p.code.trimmed() == code) return p;
        ADD_FAILURE() << code.toStdString();
        return {};
    }

    // One string per result row, its trimmed cells joined by "|". A query that cannot be run gives
    // an empty list, as does one without rows.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        Alias* c = core::session().query(sql, "_check");
        if (!c) return out;
        for (c->goTop(); !c->eof(); c->skip()) {
            QStringList cells;
            for (int i = 0; i < c->schema().size(); ++i) cells << c->field(i).toString().trimmed();
            out << cells.join("|");
        }
        return out;
    }
    QStringList towns() { return rows("SELECT Name, \"Index\" FROM HB_Town ORDER BY Id"); }
    QStringList streets() { return rows("SELECT Town, Name FROM HB_Street ORDER BY Id"); }

    QString folder;
};

TEST_F(Kladr, RegionsAndPlacesInEitherCodePage)
{
    // The order matters for the check after the loop: the files left on disk are those of the last
    // pass, in 1251.
    for (const int cp : {866, 1251}) {
        write(cp);
        ASSERT_TRUE(kladr::loadRegions(folder, cp == 866));
        QStringList regions;
        Alias* r = core::session().alias(kladr::kRegions);
        for (r->goTop(); !r->eof(); r->skip()) regions << r->field("Name").toString().trimmed();
        // The names carry their type behind them here, while the places below carry it in front
        // with a dot. Code order would put Московская (50) before Москва (77).
        EXPECT_EQ(regions, QStringList({"Москва г", "Московская обл"})) << cp;
        ASSERT_TRUE(kladr::loadPlaces(folder, "5000000000000", cp == 866));
        QStringList names;
        for (const kladr::Place& p : places()) names << p.text.trimmed();
        // Places come in code order, not file order: 5000100000100 (Д'Артаньяново) precedes
        // 5000100100000 (Балашиха). Both places named Балашиха stay, and Москва is left out as
        // region 77.
        EXPECT_EQ(names, QStringList({"обл. Московская", "р-н. Балашихинский", "д. Д'Артаньяново", "г. Балашиха",
                                      "г. Балашиха", "г. Дзержинский"}))
            << cp;
    }
    // Read in the wrong code page the texts come out as the file stores them, not as Russian.
    ASSERT_TRUE(kladr::loadRegions(folder, true));
    // The files are in 1251 now but were read as 866, so the first name must differ.
    Alias* r = core::session().alias(kladr::kRegions);
    r->goTop();
    EXPECT_NE(r->field("Name").toString().trimmed(), "Москва г");
    EXPECT_FALSE(kladr::loadRegions(root + "nowhere/", false));
}

TEST_F(Kladr, ADistrictImportsItsPlacesWithTheirOwnStreetsOnce)
{
    write(866);
    ASSERT_TRUE(kladr::loadPlaces(folder, "50", true));
    QStringList notices;
    const auto progress = [&notices](int n, int total, const QString& notice) {
        // Only notices with a counter such as "(1 / 3)" are kept; the others are let through
        // unrecorded. Returning true lets the import go on.
        if (notice.contains(" (")) notices << QString("%1/%2 %3").arg(n).arg(total).arg(notice);
        return true;
    };
    kladr::Result r = kladr::importChoice(folder, place("5000100000000"), places(), true, progress);
    ASSERT_TRUE(r.ran) << r.error.toStdString();
    EXPECT_FALSE(r.failed) << r.error.toStdString();
    // Two places named г. Балашиха make one town, which keeps the index of the first, 143900
    // rather than 143901. The district's own row becomes no town.
    EXPECT_EQ(towns(), QStringList({"д. Д'Артаньяново|143910", "г. Балашиха|143900"}));
    // Садовая hangs on the second Балашиха's code but joins the same town by its text. The second
    // Ленина is dropped.
    EXPECT_EQ(streets(), QStringList({"г. Балашиха|ул. Ленина", "г. Балашиха|пр-кт. Мира", "г. Балашиха|ул. Садовая"}));
    // The street figure counts classifier rows before duplicates are dropped: 3 for the first
    // Балашиха, though only two streets are added.
    EXPECT_EQ(notices, QStringList({"1/3 д. Д'Артаньяново (1 / 3)", "2/3 г. Балашиха (2 / 3)\nУлиц: 3",
                                    "3/3 г. Балашиха (3 / 3)\nУлиц: 1"}));
    EXPECT_EQ(r.log, "Добавлен 1 населенный пункт: д. Д'Артаньяново\r"
                     "Добавлен 1 населенный пункт: г. Балашиха\r"
                     "Добавлена улица: ул. Ленина\rДобавлена улица: пр-кт. Мира\rДобавлена улица: ул. Садовая\r");
    Alias* log = core::session().alias(kladr::kLog);
    ASSERT_NE(log, nullptr);
    log->goTop();
    EXPECT_EQ(log->field("Text").toString(), r.log);

    // Again: nothing new.
    r = kladr::importChoice(folder, place("5000100000000"), places(), true, progress);
    // Existing towns and streets are recognised by their text, so a repeated import may add
    // neither rows nor log lines.
    EXPECT_EQ(r.towns, 0);
    EXPECT_EQ(r.streets, 0);
    EXPECT_TRUE(r.log.isEmpty());
    EXPECT_EQ(streets().size(), 3);

    // A single place: that place only, with its streets; its town exists, its streets are added.
    r = kladr::importChoice(folder, place("5000200100000"), places(), true, progress);
    // Дзержинский lies in district 50002, outside the district imported above, so both the town
    // and its one street are new.
    EXPECT_EQ(r.towns, 1);
    EXPECT_EQ(r.streets, 1);
    EXPECT_EQ(streets().last(), "г. Дзержинский|ул. Лесная");
}

TEST_F(Kladr, AStoppedImportAddsNothing)
{
    write(1251);
    ASSERT_TRUE(kladr::loadPlaces(folder, "50", false));
    const QStringList before = towns();
    int calls = 0;
    // The callback agrees to the first two calls and refuses the third, so the import is stopped
    // after it has begun.
    const kladr::Result r = kladr::importChoice(folder, place("5000100000000"), places(), false,
                                                [&calls](int, int, const QString&) { return ++calls < 3; });
    EXPECT_TRUE(r.cancelled);
    // Compared with the list taken beforehand: whatever was added before the stop has to be gone
    // again.
    EXPECT_EQ(towns(), before);
    EXPECT_TRUE(streets().isEmpty());
    EXPECT_EQ(r.log, "Импорт отменен, ничего не добавлено\r");

    // Without the streets' file nothing happens at all.
    QFile::remove(folder + "STREET.DBF");
    // Even a whole region is not started, so ran is false, unlike a stopped import, which reports
    // cancelled.
    EXPECT_FALSE(kladr::importChoice(folder, place("5000000000000"), places(), false).ran);
}

} // namespace
