// The paged handbook window: opening, the list and edit pages, adding (with a copy, the running
// number by year, today's date and the slave rows), deleting and restoring with the slave rows,
// the closed month, the keys; and the organisation and bank cards on its edit page.
#include "UiTestSupport.h"

#include "core/Ids.h"
#include "engine/Alias.h"
#include "ui/controls/PageContainers.h"
#include "ui/controls/manipulatedbffull.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/grid/ogrid.h"
#include "ui/month/BankPage2.h"
#include "ui/month/EnterprisePage2.h"
#include "ui/month/PageForms.h"
#include "ui/month/oformpage.h"

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using engine::Field;
using engine::FieldType;
using engine::Value;
using ui::forms::oformpage;

namespace {

// Environment variable through which the two-process test hands its data folder to the child runs.
// While it is unset the worker test skips itself, so an ordinary run of the whole suite does not
// add rows through it.
const char* const kWorkerDir = "QUORVEL_OFORMPAGE_WORKER";

// The order of the fields is part of the contract with addContracts, which fills rows by position:
// a field inserted here needs a value at the same place there.
engine::Schema contractSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    // The number is text, so values such as "12/а" can be stored and the automatic numbering has
    // to pick the leading digits out of them.
    s.append(Field::make("Nomer", FieldType::Character, 10));
    s.append(Field::make("Date", FieldType::Date));
    s.append(Field::make("Name", FieldType::Character, 40));
    s.append(Field::make("Kind", FieldType::Character, 5));
    s.append(Field::make("DateAdd", FieldType::Date));
    return s;
}

// The link argument names the column that holds the master row's key. Both slave tables pass
// IdContract, so one schema serves the two of them.
engine::Schema rowSchema(const QString& link)
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make(link, FieldType::Integer));
    s.append(Field::make("Summa", FieldType::Numeric, 12, 2));
    return s;
}

// Field positions matter here too: Id is 0, the sixteen character fields take 1 to 16, KPP is 17
// and IdType 18. The duplicate code test fills its rows by these indexes.
engine::Schema enterpriseSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    for (const char* f : {"BriefName", "FuelName", "Adres", "Phone", "INN", "OKOHX", "OKPO", "Bank", "BIK", "RS",
                          "KS", "DolvnBoss", "FIOBoss", "FIOGlBux", "Gruz", "Comm"})
        s.append(Field::make(QString::fromLatin1(f), FieldType::Character, 100));
    s.append(Field::make("KPP", FieldType::Numeric, 9));
    s.append(Field::make("IdType", FieldType::Numeric, 2));
    return s;
}

engine::Schema bankSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    for (const char* f : {"Name", "FullName", "RS", "KS", "KSBank", "BIK", "Sch"})
        s.append(Field::make(QString::fromLatin1(f), FieldType::Character, 100));
    // Holds the Id of a row in LS, not the account text: typing account 40202 into the card's
    // lookup stores 2 here.
    s.append(Field::make("IdLS", FieldType::Integer));
    return s;
}

engine::Schema lsSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("LS", FieldType::Character, 20));
    s.append(Field::make("Name", FieldType::Character, 60));
    return s;
}

engine::Schema propSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    // Decides whether nextNumber looks at all contracts or only at those of the work folder's
    // year. SetUp adds the single settings row with it switched off.
    s.append(Field::make("AutoNomYear", FieldType::Logical));
    return s;
}

// The edit page of the contracts in the tests: the number box the add focuses.
class ContractPage : public QWidget
{
  public:
    // Stands in for a real edit page and is built by the factory registered in SetUp. The layout
    // and the box are children of this widget and go with it.
    explicit ContractPage(QWidget* page) : QWidget(page)
    {
        auto* l = new QVBoxLayout(this);
        txtNomer = new ui::read_textbox(this, QStringLiteral("txtNomer"));
        // Binds the box to the number of the current contract through the alias and field names,
        // so the alias must be open under the name Contract.
        txtNomer->setControlSource(QStringLiteral("Contract.Nomer"));
        l->addWidget(txtNomer);
        l->addStretch(1);
    }
    ui::read_textbox* txtNomer;
};

// Opens the tables of the data folder `folder` (made by the fixture) the way the opener does.
bool openTables(const QString& folder)
{
    // Called both by the fixture, where the container is already open, and by the worker process,
    // where nothing is. Whatever is open is reused and the rest is opened, so the function fits
    // both; it stops with false at the first table that cannot be opened.
    engine::Session& s = core::session();
    if (!s.container(QStringLiteral("Quorvel")) &&
        !s.openContainer(folder + QStringLiteral("/Quorvel.db"), QStringLiteral("Quorvel")))
        return false;
    // IdDbf is a free table outside the container, so it is opened by its file path with useFree
    // and not by table name with use.
    const QString idDbf = core::freeTablePath(folder + QLatin1Char('/'), QStringLiteral("IdDbf"));
    engine::Alias* counter = s.alias(QStringLiteral("IdDbf"));
    if (!counter) counter = s.useFree(idDbf, QStringLiteral("IdDbf"));
    if (!counter) return false;
    counter->setBuffering(engine::Buffering::OptimisticRow);
    for (const char* t : {"SizeForm", "People", "Contract", "ContractRow", "ContractNote", "Enterprise", "Bank",
                          "LS", "Prop"}) {
        engine::Alias* a = s.alias(QString::fromLatin1(t));
        if (!a) a = s.use(QString::fromLatin1(t));
        if (!a) return false;
        // Row buffering keeps an edit pending until it is committed or reverted, which the tests
        // rely on when they call hasPendingChange, revert and UpdateRecord.
        a->setBuffering(engine::Buffering::OptimisticRow);
    }
    return true;
}

} // namespace

// Gives each test the contracts with two slave tables, the card tables and a settings row, and
// opens the paged window over them. Tests fill tables through the static helpers, drive the window
// by keys, clicks or direct calls, and then read the result back either from the alias, which
// carries the window's current row and filters, or from separate SQL through column(). The
// messages, questions and answers pass through the recording user interface instead of real
// dialogs.
class OformPageTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        ui::registerPageForms();
        // Ties the name given to setPageClass to a factory, so the window can make the page later
        // without knowing its type. It has to be registered before a test brings the edit page
        // forward.
        ui::registerPageClass(QStringLiteral("ContractPage"),
                              [](QWidget* page) -> QWidget* { return new ContractPage(page); });
        engine::Container* db = core::session().container(QStringLiteral("Quorvel"));
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->createTable("Contract", contractSchema(), "Договоры"));
        ASSERT_TRUE(db->createTag("Contract", "Index On Id Tag Id"));
        // The sorting test orders the list by this tag, so the tag has to carry the name Name.
        ASSERT_TRUE(db->createTag("Contract", "Index On Name Tag Name"));
        ASSERT_TRUE(db->createTable("ContractRow", rowSchema("IdContract"), "Строки"));
        ASSERT_TRUE(db->createTag("ContractRow", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTable("ContractNote", rowSchema("IdContract"), "Заметки"));
        ASSERT_TRUE(db->createTag("ContractNote", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTable("Enterprise", enterpriseSchema(), "Организации"));
        ASSERT_TRUE(db->createTag("Enterprise", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTable("Bank", bankSchema(), "Банки"));
        ASSERT_TRUE(db->createTag("Bank", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTable("LS", lsSchema(), "Лицевые счета"));
        ASSERT_TRUE(db->createTag("LS", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTag("LS", "Index On LS Tag LS"));
        ASSERT_TRUE(db->createTable("Prop", propSchema(), "Настройки"));
        // Has to follow the table creation, since openTables fails on a table that does not exist
        // yet.
        ASSERT_TRUE(openTables(dir.path()));
        // One settings row with numbering by year off. The numbering test goes to this row and
        // edits it, so it must exist before any test body runs.
        core::session().alias("Prop")->appendRows({{Value::integer(1), Value::logical(false)}});
    }

    void TearDown() override
    {
        // Windows made by openContracts and openCard have no parent and are not deleted by the
        // tests, so they are collected here from the application's list of top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<oformpage*>(w)) f->Release();
        // Objects given to deleteLater normally wait for an event loop to come round. Sending the
        // deferred deletes by hand destroys them now, before the base class takes down what they
        // use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        uitest::UiTest::TearDown();
    }

    // Looks the alias up on every call and yields null when it is not open, so callers pass only
    // names opened by openTables.
    static engine::Alias* table(const char* name) { return core::session().alias(QString::fromLatin1(name)); }

    // Committed contracts: Id, number, date, name.
    static void addContracts(const QVector<std::tuple<qint64, QString, QDate, QString>>& rows)
    {
        QVector<QVector<Value>> out;
        // Kind and DateAdd are left blank for every contract; a test that needs them sets them
        // afterwards on the current row.
        for (const auto& [id, nomer, date, name] : rows)
            out.append({Value::integer(id), Value::text(nomer), Value::date(date), Value::text(name),
                        Value::text(QString()), Value::date(QDate())});
        ASSERT_TRUE(table("Contract")->appendRows(out));
        // Appending may leave the alias on another row, while the tests count on the first
        // contract being current when the window opens.
        table("Contract")->goTop();
    }
    // Each pair is the slave row's own Id followed by the contract it belongs to: {3, 2} is row 3
    // of contract 2. The sum is 0 throughout.
    static void addSlaveRows(const char* slave, const QVector<std::pair<qint64, qint64>>& rows)
    {
        QVector<QVector<Value>> out;
        for (const auto& [id, link] : rows)
            out.append({Value::integer(id), Value::integer(link), Value::number(0)});
        ASSERT_TRUE(table(slave)->appendRows(out));
    }
    // Reads whole numbers from the first column of a query. It opens its own alias, so the filter
    // that ties a slave alias to the current contract does not narrow the result. A failed query
    // is recorded as a test failure, so the empty list it then returns cannot pass for a real
    // empty result.
    static QVector<qint64> column(const QString& sql)
    {
        QVector<qint64> out;
        engine::Alias* c = core::session().query(sql, QStringLiteral("tmpTestColumn"));
        EXPECT_NE(c, nullptr) << core::session().lastError().toStdString();
        if (!c) return out;
        for (c->goTop(); !c->eof(); c->skip(1))
            out << c->field(0).toInt();
        // The alias name is fixed, so it is freed here for the next call.
        core::session().close(QStringLiteral("tmpTestColumn"));
        return out;
    }

    oformpage* openContracts(const QString& slaves = QStringLiteral("ContractRow"))
    {
        auto* w = new oformpage;
        // The slave list is set before Init, so it is already known while the window opens.
        w->SlaveBase = slaves;
        // On a refused Init the window was never shown and nobody else holds it, so it is deleted
        // here and the caller gets null.
        if (!w->Init(QStringLiteral("Contract"))) {
            delete w;
            return nullptr;
        }
        w->setWindowTitle(QStringLiteral("Договоры"));
        w->ogHandBook->addColumn(QStringLiteral("Contract.Nomer"), QStringLiteral("Номер"), 80);
        w->ogHandBook->addColumn(QStringLiteral("Contract.Date"), QStringLiteral("Дата"), 90);
        w->ogHandBook->addColumn(QStringLiteral("Contract.Name"), QStringLiteral("Наименование"), 200);
        // The addColumn calls only describe the columns; CreateColumn comes after the last of
        // them. Their order gives the positions 0, 1 and 2 that the sorting test uses.
        w->ogHandBook->CreateColumn();
        w->setPageClass(QStringLiteral("ContractPage"));
        w->resize(560, 360);
        w->Show();
        w->activateWindow();
        // The key helper sends to whichever widget has the focus, and that is dependable only once
        // the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }

    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Keys go to the focused control as they would from a keyboard, so a shortcut has to work
        // from whatever control holds the focus. The active window is the fallback when nothing
        // has it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, m);
    }
};

TEST_F(OformPageTest, OpeningRefusesAMissingOrWrongArgumentOrAClosedTable)
{
    struct Case
    {
        QVariant arg;
        QString message;
    };
    // The three refusals differ in kind: an argument that is not set at all, one of the wrong
    // type, and a well-formed name for which no alias is open. The last message carries the name.
    const Case cases[] = {{QVariant(), oformpage::kNoParameter},
                          {QVariant(5), oformpage::kBadParameter},
                          {QVariant(QStringLiteral("Nowhere")), QStringLiteral("База данных Nowhere не найдена")}};
    for (const Case& c : cases) {
        ui.messages.clear();
        ui.titles.clear();
        // A new window for each case keeps a refused Init from influencing the next one.
        oformpage w;
        EXPECT_FALSE(w.Init(c.arg));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.first(), c.message);
        EXPECT_EQ(ui.titles.first(), QStringLiteral("Ошибка"));
    }
    oformpage w;
    ASSERT_TRUE(w.Init(QStringLiteral("Contract")));
    EXPECT_EQ(w.objectName(), QStringLiteral("ofrmContract"));
    EXPECT_EQ(w.NameBase, QStringLiteral("Contract"));
    EXPECT_EQ(w.ManipulateDbfFull->NameDbf, QStringLiteral("Contract"));
}

TEST_F(OformPageTest, TheSlaveListIsReadItemByItem)
{
    struct Case
    {
        QString list;
        QStringList items;
    };
    // Blanks after a comma are dropped, a trailing comma adds no empty item, and an empty list
    // counts as zero slaves.
    const Case cases[] = {{"ContractRow, ContractNote", {"ContractRow", "ContractNote"}},
                          {"ContractRow,", {"ContractRow"}},
                          {"ContractRow", {"ContractRow"}},
                          {"", {}}};
    for (const Case& c : cases) {
        oformpage w;
        w.SlaveBase = c.list;
        ASSERT_EQ(w.CountSlaveBase(), c.items.size()) << c.list.toStdString();
        for (int i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(w.IdSlaveBase(i + 1), c.items.at(i));
        // Items are numbered from 1, and asking one past the end gives an empty string instead of
        // failing.
        EXPECT_EQ(w.IdSlaveBase(c.items.size() + 1), QString());
    }
}

TEST_F(OformPageTest, TheWindowShowsTwoPagesAndTheToolbar)
{
    addContracts({{1, "1", QDate(2026, 3, 2), "Поставка"}, {2, "2", QDate(2026, 3, 5), "Ремонт кровли"}});
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pgfHandBook->tabText(0), QStringLiteral("Список"));
    EXPECT_EQ(w->pgfHandBook->tabText(1), QStringLiteral("Изменение данных"));
    EXPECT_FALSE(w->txtShowSearch->isEnabled());
    EXPECT_EQ(w->ogHandBook->aliasModel()->rowCount(), 2);
    EXPECT_GE(w->minimumWidth(), 450);
    EXPECT_GE(w->minimumHeight(), 240);
    uitest::screenshot(w, "oformpage-list");
    // The edit page's content is made the first time the page comes forward.
    EXPECT_EQ(w->ObjectsOnPage(), nullptr);
    w->pgfHandBook->setCurrentIndex(1);
    ASSERT_NE(w->ObjectsOnPage(), nullptr);
    // The toolbar's grid name follows the page in front: empty on the edit page, and the list's
    // grid again once the list comes back.
    EXPECT_TRUE(w->ManipulateDbfFull->NameGrid.isEmpty());
    w->pgfHandBook->setCurrentIndex(0);
    EXPECT_EQ(w->ManipulateDbfFull->NameGrid, QStringLiteral("ogHandBook"));
}

TEST_F(OformPageTest, AnAddFillsTheNumberAndDateAddsASlaveRowAndGoesToTheEditPage)
{
    core::globals().plAutoNom = true;
    core::globals().plAutoDate = true;
    // The number "12/а" counts as 12, so the next is 13. Compared as text, "7" would be the
    // highest and the answer would be 8, so this pair shows that the numbers are compared by
    // value.
    addContracts({{1, "7", QDate(2026, 3, 2), "Поставка"}, {2, "12/а", QDate(2026, 3, 5), "Ремонт"}});
    addSlaveRows("ContractRow", {{1, 1}, {2, 1}, {3, 2}});
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    key(Qt::Key_F6, Qt::ControlModifier);
    engine::Alias* c = table("Contract");
    ASSERT_FALSE(c->eof());
    const qint64 id = c->field("Id").toInt();
    EXPECT_GT(id, 2);
    EXPECT_EQ(c->field("Nomer").toString().trimmed(), QStringLiteral("13"));
    EXPECT_EQ(c->field("Date").toDate(), QDate::currentDate());
    // The add has already saved the row; nothing is left waiting for a later commit.
    EXPECT_FALSE(c->hasPendingChange());
    // One slave row for the new contract, its key above every key the slave table had.
    const QVector<qint64> slaveIds = column(QStringLiteral("SELECT Id FROM ContractRow WHERE IdContract = %1").arg(id));
    ASSERT_EQ(slaveIds.size(), 1);
    EXPECT_GT(slaveIds.first(), 3);
    // The edit page is in front with the number box focused, and the slave shows the new row.
    EXPECT_EQ(w->pgfHandBook->currentWidget(), w->Page2);
    ASSERT_NE(w->ObjectsOnPage(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("txtNomer"));
    // The table now holds four slave rows, but the alias counts one because the window narrows it
    // to the current contract.
    EXPECT_EQ(table("ContractRow")->count(), 1);
    uitest::screenshot(w, "oformpage-edit");
}

TEST_F(OformPageTest, TheFirstSlaveRowOfAnEmptyTableGetsKeyOne)
{
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    // AddClick returns the new contract's key. Only its sign is checked, because the point is the
    // slave key, which starts at 1 when there is no highest key to go on from.
    const qint64 id = w->AddClick(false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM ContractRow WHERE IdContract = %1").arg(id)),
              QVector<qint64>({1}));
}

TEST_F(OformPageTest, WithoutSettingsOrWithoutSlaveAddingNothingIsFilled)
{
    addContracts({{1, "7", QDate(2026, 3, 2), "Поставка"}});
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    // Both switches are turned off, and the numbering and date settings are not set by this test,
    // so each thing an add can fill or open is expected to stay away.
    w->AddSlaveBase = false;
    w->GoPage2 = false;
    const qint64 id = w->AddClick(false);
    ASSERT_GT(id, 0);
    engine::Alias* c = table("Contract");
    EXPECT_EQ(c->field("Nomer").toString().trimmed(), QString());
    EXPECT_TRUE(c->field("Date").toDate().isNull());
    EXPECT_TRUE(column(QStringLiteral("SELECT Id FROM ContractRow")).isEmpty());
    EXPECT_EQ(w->pgfHandBook->currentWidget(), w->Page1);
}

TEST_F(OformPageTest, ACopyKeepsEveryFieldButTheKeyAndTheStampsAndTakesANewNumber)
{
    addContracts({{1, "4", QDate(2026, 2, 1), "Поставка угля"}});
    // addContracts leaves these two fields blank, so they are given values here to tell a copied
    // field from a cleared one: Kind must survive the copy and DateAdd must not.
    table("Contract")->setField("Kind", Value::text("опт"));
    table("Contract")->setField("DateAdd", Value::date(QDate(2026, 2, 1)));
    ASSERT_TRUE(core::UpdateRecord("Contract"));
    addSlaveRows("ContractRow", {{1, 1}, {2, 1}});
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    // Only the automatic number is switched on. The copy therefore gets 4 + 1 = 5 as its number
    // but keeps the original's date instead of today's.
    core::globals().plAutoNom = true;
    // A right click on the add button adds a copy.
    QTest::mouseClick(w->ManipulateDbfFull->cmbAdd, Qt::RightButton);
    engine::Alias* c = table("Contract");
    const qint64 id = c->field("Id").toInt();
    EXPECT_NE(id, 1);
    EXPECT_EQ(c->field("Name").toString().trimmed(), QStringLiteral("Поставка угля"));
    EXPECT_EQ(c->field("Kind").toString().trimmed(), QStringLiteral("опт"));
    EXPECT_EQ(c->field("Date").toDate(), QDate(2026, 2, 1));
    EXPECT_TRUE(c->field("DateAdd").toDate().isNull());
    EXPECT_EQ(c->field("Nomer").toString().trimmed(), QStringLiteral("5"));
    // Slave rows are not copied; the copy gets its one new slave row.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM ContractRow WHERE IdContract = %1").arg(id)),
              QVector<qint64>({1}));
}

TEST_F(OformPageTest, NumberingByYearCountsOnlyTheRowsOfTheMonthFoldersYear)
{
    // Contract 1 has the highest number but lies in 2025; contract 4 has the highest of 2026 and
    // is the one a filter leaves out. Each case below therefore ends on a different row as its
    // maximum or finds none.
    addContracts({{1, "30", QDate(2025, 12, 20), "Прошлый год"},
                  {2, "2", QDate(2026, 1, 10), "Этот год"},
                  {3, "3", QDate(2026, 2, 10), "Этот год"},
                  {4, "4", QDate(2026, 2, 11), "Отбор"}});
    struct Case
    {
        bool byYear;
        QString workDir;
        QString filter;
        qint64 next;
    };
    // By year, folder 2026_02 sees 2, 3 and 4 and gives 5, so the January row counts as well and
    // the month plays no part. Folder 2024_05 finds no row and starts at 1, and 2025_12 goes from
    // 30 to 31. The window's filter narrows the rows further: without contract 4, or with the name
    // alone, the highest is 3 and the next is 4.
    const Case cases[] = {{false, "2026_02", "", 31},        {true, "2026_02", "", 5},
                          {true, "2024_05", "", 1},          {true, "2025_12", "", 31},
                          {true, "2026_02", "Id <> 4", 4},   {false, "", "Name = 'Этот год'", 4}};
    oformpage w;
    ASSERT_TRUE(w.Init(QStringLiteral("Contract")));
    for (const Case& c : cases) {
        engine::Alias* prop = table("Prop");
        prop->goTop();
        prop->setField("AutoNomYear", Value::logical(c.byYear));
        // The setting is saved and the folder changed while the same window stays in use, so
        // nextNumber has to read both afresh on each call.
        ASSERT_TRUE(core::UpdateRecord("Prop"));
        core::globals().pcWorkDir = c.workDir;
        w.Filter = c.filter;
        EXPECT_EQ(w.nextNumber(), c.next) << c.workDir.toStdString() << " " << c.filter.toStdString();
    }
}

TEST_F(OformPageTest, DeleteAsksThenMarksAndRestoresTheRowWithItsSlaveRows)
{
    addContracts({{1, "1", QDate(2026, 3, 2), "Поставка"}, {2, "2", QDate(2026, 3, 3), "Ремонт"}});
    addSlaveRows("ContractRow", {{1, 1}, {2, 1}, {3, 2}});
    addSlaveRows("ContractNote", {{1, 1}});
    oformpage* w = openContracts(QStringLiteral("ContractRow,ContractNote"));
    ASSERT_NE(w, nullptr);
    core::session().setShowDeleted(false);
    // Returns the Ids of the rows marked deleted in a table. It collects all Ids with marked rows
    // shown, then brings each one up through a filter on the alias and asks isDeleted. It leaves
    // the alias without a filter and the setting off, so a test that needs either otherwise must
    // set it again.
    const auto deleted = [](const char* t) {
        core::session().setShowDeleted(true);
        QVector<qint64> ids;
        engine::Alias* a = table(t);
        const qint64 recno = a->recNo();
        engine::Alias* c = core::session().query(QStringLiteral("SELECT Id FROM %1").arg(a->tableName()), "tmpAll");
        QVector<qint64> all;
        for (c->goTop(); !c->eof(); c->skip(1))
            all << c->field(0).toInt();
        core::session().close("tmpAll");
        for (qint64 id : all) {
            a->setFilter(QStringLiteral("Id = ?"), {Value::integer(id)});
            a->goTop();
            if (a->isDeleted()) ids << id;
        }
        a->setFilter(QString());
        // Puts the alias back on the row it had, so looking does not change which contract the
        // next delete works on. With no current row there is nothing to go back to.
        if (recno > 0) a->go(recno);
        core::session().setShowDeleted(false);
        return ids;
    };

    // Answered No: nothing changes.
    ui.answers = {false};
    key(Qt::Key_F8, Qt::ControlModifier);
    ASSERT_EQ(ui.questions, QStringList({oformpage::kDeleteQuestion}));
    EXPECT_TRUE(deleted("Contract").isEmpty());
    // The lookup above moved and filtered the Contract alias behind the window's back, so the
    // window is brought in line before the next delete.
    w->RefreshGo();

    ui.answers = {true};
    EXPECT_EQ(w->DelClick(), ui::manipulatedbffull::kDelete);
    // Contract 1 is current, so its slave rows 1 and 2 are marked with it, as is its note, while
    // slave row 3 of contract 2 stays as it was.
    EXPECT_EQ(deleted("Contract"), QVector<qint64>({1}));
    EXPECT_EQ(deleted("ContractRow"), QVector<qint64>({1, 2}));
    EXPECT_EQ(deleted("ContractNote"), QVector<qint64>({1}));
    EXPECT_FALSE(core::session().showDeleted()); // the setting as it was

    // A marked row is reached while marked rows are shown; its restore follows the same way.
    core::session().setShowDeleted(true);
    ASSERT_TRUE(table("Contract")->seek(Value::integer(1), "Id"));
    w->RefreshGo();
    ui.answers = {true};
    // The same call restores because the current row is already marked; the return value tells
    // which of the two was done.
    EXPECT_EQ(w->DelClick(), ui::manipulatedbffull::kRecAll);
    // Marked rows were being shown before the call, and they still must be after it: the call puts
    // back the setting it found rather than a fixed value.
    EXPECT_TRUE(core::session().showDeleted());
    core::session().setShowDeleted(false);
    EXPECT_EQ(ui.questions.last(), oformpage::kRestoreQuestion);
    EXPECT_TRUE(deleted("Contract").isEmpty());
    EXPECT_TRUE(deleted("ContractRow").isEmpty());
    EXPECT_TRUE(deleted("ContractNote").isEmpty());
    EXPECT_FALSE(core::session().showDeleted());
}

TEST_F(OformPageTest, AFailedSlaveChangeLeavesTheMainRowAsItWas)
{
    addContracts({{1, "1", QDate(2026, 3, 2), "Поставка"}});
    addSlaveRows("ContractRow", {{1, 1}});
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    // The slave's table refuses every change of its rows.
    engine::Container* db = core::session().container(QStringLiteral("Quorvel"));
    QString storage = db->storageName(QStringLiteral("ContractRow"));
    // In SQLite the schema goes in front of the trigger's name, and the table after ON must stand
    // without one, so a schema prefix is cut off here.
    if (storage.contains(QLatin1Char('.'))) storage = storage.section(QLatin1Char('.'), 1);
    // The trigger aborts every update of a slave row, and marking a row deleted is such an update.
    // This makes the slave step fail while the contract itself could still be changed.
    ASSERT_TRUE(core::session().execute(QStringLiteral("CREATE TRIGGER %1.NoRowChange BEFORE UPDATE ON %2 BEGIN "
                                                       "SELECT RAISE(ABORT, 'refused'); END")
                                            .arg(db->schemaName(), storage)))
        << core::session().lastError().toStdString() << " " << storage.toStdString();
    ui.answers = {true};
    // An empty result means that nothing was deleted or restored, and the user is told once.
    EXPECT_EQ(w->DelClick(), QString());
    EXPECT_EQ(ui.messages.size(), 1);
    // The row is read again from the table, so the check sees what was stored and not what the
    // alias still held in memory.
    table("Contract")->refresh();
    table("Contract")->seek(Value::integer(1), "Id");
    EXPECT_FALSE(table("Contract")->isDeleted());
}

TEST_F(OformPageTest, AnEmptyTableLeavesOnlyAddAndAClosedMonthOnlyBeeps)
{
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    ui::manipulatedbffull* bar = w->ManipulateDbfFull;
    // With no row there is nothing to find, delete, preview or print, so adding is the one action
    // left of these five.
    EXPECT_FALSE(bar->cmbLocate->isEnabled());
    EXPECT_FALSE(bar->cmbDel->isEnabled());
    EXPECT_FALSE(bar->cmbPreview->isEnabled());
    EXPECT_FALSE(bar->cmbPrint->isEnabled());
    EXPECT_TRUE(bar->cmbAdd->isEnabled());

    addContracts({{1, "1", QDate(2026, 3, 2), "Поставка"}});
    // The two settings together close the month. They change after the window has opened, so
    // RefreshGo is needed for the buttons to follow.
    core::globals().plSaldoMoving = true;
    core::globals().pnEditOldMonth = 2;
    w->RefreshGo();
    EXPECT_FALSE(bar->cmbAdd->isEnabled());
    EXPECT_FALSE(bar->cmbDel->isEnabled());
    EXPECT_TRUE(bar->cmbLocate->isEnabled());
    core::session().setShowDeleted(false);
    // The keys do not pass through the greyed buttons, so the add and the delete must refuse by
    // themselves. Each answers with one beep, before any question is asked and before a row is
    // made.
    key(Qt::Key_F6, Qt::ControlModifier);
    key(Qt::Key_F8, Qt::ControlModifier);
    EXPECT_EQ(ui.beeps, 2);
    EXPECT_EQ(column("SELECT count(*) FROM Contract"), QVector<qint64>({1}));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(core::session().showDeleted());
}

TEST_F(OformPageTest, TheSlaveFollowsTheCurrentRowAndTheKeysMoveThroughTheRows)
{
    addContracts({{1, "1", QDate(2026, 3, 2), "А"}, {2, "2", QDate(2026, 3, 3), "Б"}, {3, "3", QDate(2026, 3, 4), "В"}});
    addSlaveRows("ContractRow", {{1, 1}, {2, 2}, {3, 2}, {4, 3}});
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    engine::Alias* c = table("Contract");
    struct Step
    {
        Qt::Key key;
        qint64 id;
        qint64 slaves;
    };
    // Contract 2 has two slave rows and its neighbours one each, so the count changes with every
    // step and shows that the slave alias was narrowed again. The walk ends on contract 2, which
    // is the key F1 shows below.
    const Step steps[] = {{Qt::Key_End, 3, 1}, {Qt::Key_Up, 2, 2}, {Qt::Key_Home, 1, 1}, {Qt::Key_Down, 2, 2}};
    for (const Step& s : steps) {
        key(s.key, Qt::ControlModifier);
        EXPECT_EQ(c->field("Id").toInt(), s.id);
        EXPECT_EQ(table("ContractRow")->count(), s.slaves);
    }
    // F1 shows the row's key.
    key(Qt::Key_F1);
    EXPECT_EQ(ui.notices.last(), QStringLiteral("2"));
    // F10 closes the window.
    QPointer<oformpage> guard(w);
    key(Qt::Key_F10);
    QCoreApplication::processEvents();
    // Closing may delete the window or merely hide it. The guarded pointer turns null on deletion,
    // so either outcome passes without touching a dead object.
    EXPECT_TRUE(!guard || !guard->isVisible());
}

TEST_F(OformPageTest, SortingKeepsTheCurrentRecord)
{
    addContracts({{1, "1", QDate(2026, 3, 2), "Яблоко"}, {2, "2", QDate(2026, 3, 3), "Арбуз"},
                  {3, "3", QDate(2026, 3, 4), "Вишня"}, {4, "4", QDate(2026, 3, 5), "Груша"},
                  {5, "5", QDate(2026, 3, 6), "Банан"}});
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    engine::Alias* c = table("Contract");
    c->go(5);
    // Column names count from 1 and sortedColumn from 0, so Column3 is reported as 2.
    w->Order(QStringLiteral("Name"), QStringLiteral("Column3"));
    EXPECT_EQ(c->order(), QStringLiteral("Name"));
    // Record 5, "Банан", moves to second place in the sorted list, yet it stays the current
    // record; only its position on screen changes.
    EXPECT_EQ(c->recNo(), 5);
    EXPECT_EQ(w->sortedColumn(), 2);
    EXPECT_EQ(w->ogHandBook->aliasModel()->value(0, 2).toString().trimmed(), QStringLiteral("Арбуз"));
}

// Run only as a child of the test below: adds rows with their slave rows in the data folder it
// is given.
TEST(OformPageWorker, AddsRowsWithSlaveRows)
{
    const QString folder = qEnvironmentVariable(kWorkerDir);
    if (folder.isEmpty()) GTEST_SKIP() << "run by the two-process test";
    uitest::app();
    // The worker has no fixture, so it prepares the session, the settings and the user interface
    // itself. It must not create tables, because the parent has already made them in the shared
    // folder.
    core::resetSession();
    core::globals().reset();
    uitest::RecordingUi ui;
    core::setUserInterface(&ui);
    ASSERT_TRUE(openTables(folder));
    {
        // The inner block ends the window's life before the session it works on is reset.
        oformpage w;
        w.SlaveBase = QStringLiteral("ContractRow");
        // Keeps the window on the list, as this process sets no page class from which an edit page
        // could be made.
        w.GoPage2 = false;
        ASSERT_TRUE(w.Init(QStringLiteral("Contract")));
        for (int i = 0; i < 25; ++i)
            ASSERT_GT(w.AddClick(false), 0) << ui.messages.join("; ").toStdString();
    }
    core::resetSession();
    // The recorder is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    core::setUserInterface(nullptr);
}

TEST_F(OformPageTest, TwoProcessesAddingSlaveRowsAtOnceGetDistinctKeys)
{
    // Two rows with link 0 give the slave table a highest key to start from, and the link keeps
    // them out of the count of contracts at the end.
    addSlaveRows("ContractRow", {{1, 0}, {2, 0}});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWorkerDir), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Keeps the child processes from taking screenshots of their own.
    env.remove(QStringLiteral("QUORVEL_SCREENSHOTS"));
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(env);
        // Error output is joined to the normal output, so the failure message below shows
        // everything the child printed.
        p->setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same test program, limited to the worker test. Both are started before
        // either is waited for, so that their adds overlap.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=OformPageWorker.AddsRowsWithSlaveRows")});
    }
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        // A skipped worker would also exit with 0, so the row counts below are what shows that
        // both really added their rows.
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    const QVector<qint64> ids = column(QStringLiteral("SELECT Id FROM ContractRow"));
    // Two starting rows and 25 from each process make 52. A key handed out twice would make the
    // set of distinct keys smaller than the list.
    EXPECT_EQ(ids.size(), 52);
    EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), ids.size());
    // Each add must also have made its own contract: 50 different links above 0, with the starting
    // rows left out.
    EXPECT_EQ(column(QStringLiteral("SELECT count(DISTINCT IdContract) FROM ContractRow WHERE IdContract > 0")),
              QVector<qint64>({50}));
}

// --- the organisation and bank cards -------------------------------------------------------

class OformPageCardTest : public OformPageTest
{
  protected:
    // Opens a window without slave tables over one alias. The getUp path names the box that takes
    // the focus after an add; the bank test relies on it to find txtName focused.
    oformpage* openCard(const QString& alias, const QString& pageClass, const QString& getUp)
    {
        auto* w = new oformpage;
        if (!w->Init(alias)) {
            delete w;
            return nullptr;
        }
        w->ManipulateDbfFull->GetUp = getUp;
        // Neither card table has a number or a date field to fill, so both automatic fills are
        // switched off by emptying their field names.
        w->ManipulateDbfFull->AutoFillNomer.clear();
        w->ManipulateDbfFull->AutoFillDate.clear();
        w->ogHandBook->addColumn(alias + QStringLiteral(".Id"), QStringLiteral("Код"), 60);
        w->ogHandBook->CreateColumn();
        w->setPageClass(pageClass);
        w->resize(640, 620);
        w->Show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
};

TEST_F(OformPageCardTest, TheOrganisationCardShowsTheRowAndWalksItsBoxesInOrder)
{
    engine::Alias* e = table("Enterprise");
    ASSERT_TRUE(e->append({{"Id", Value::integer(1)},
                           {"BriefName", Value::text("ООО «Ромашка»")},
                           {"INN", Value::text("7701234567")},
                           {"Comm", Value::text("Постоянный поставщик")}}));
    // Saves the appended row before the window opens, so the card shows a stored row and not a
    // pending one.
    ASSERT_TRUE(core::UpdateRecord("Enterprise"));
    oformpage* w = openCard("Enterprise", "EnterprisePage2", "ObjectsOnPage.txtINN");
    ASSERT_NE(w, nullptr);
    w->pgfHandBook->setCurrentIndex(1);
    auto* card = qobject_cast<ui::forms::enterprisepage2*>(w->ObjectsOnPage());
    ASSERT_NE(card, nullptr);
    QCoreApplication::processEvents();
    uitest::screenshot(w, "oformpage-enterprise");
    EXPECT_EQ(card->txtBriefName->text().trimmed(), QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(card->txtINN->text().trimmed(), QStringLiteral("7701234567"));
    EXPECT_TRUE(card->txtID->isReadOnly());
    // Every label is shown whole.
    for (QLabel* l : card->findChildren<QLabel*>())
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();

    const QStringList walk = {"txtID",     "txtBriefName", "edtFuelName", "txtAdres",     "txtPhone",
                              "txtINN",    "txtKPP",       "txtOKOHX",    "txtOKPO",      "txtRS",
                              "txtKS",     "txtBIK",       "edtBank",     "txtDolvnBoss", "txtFIOBoss",
                              "txtGlBux",  "edtGruz",      "edtComm",     "txtIdType"};
    card->txtID->setFocus();
    // The starting box is noted before the first Tab, so the loop begins at 1 and presses Tab 18
    // times for 19 boxes.
    QStringList seen{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < walk.size(); ++i) {
        key(Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(seen, walk);
}

TEST_F(OformPageCardTest, TheDigitBoxesTakeDigitsUpToTheirLength)
{
    engine::Alias* e = table("Enterprise");
    ASSERT_TRUE(e->append({{"Id", Value::integer(1)}}));
    ASSERT_TRUE(core::UpdateRecord("Enterprise"));
    oformpage* w = openCard("Enterprise", "EnterprisePage2", "ObjectsOnPage.txtINN");
    ASSERT_NE(w, nullptr);
    w->pgfHandBook->setCurrentIndex(1);
    auto* card = qobject_cast<ui::forms::enterprisepage2*>(w->ObjectsOnPage());
    ASSERT_NE(card, nullptr);
    struct Case
    {
        ui::read_textbox* box;
        int length;
    };
    // The lengths are the most characters each box may hold. The text typed below has 33 digits,
    // more than the longest limit of 25, so every box is filled to its end.
    const Case cases[] = {{card->txtINN, 15}, {card->txtOKOHX, 10}, {card->txtOKPO, 10}, {card->txtRS, 25},
                          {card->txtKS, 25},  {card->txtBIK, 9},    {card->txtIdType, 2}};
    for (const Case& c : cases) {
        c.box->setFocus();
        c.box->selectAll();
        // The letters and the dash must be dropped without stopping the digits behind them: what
        // remains is 123 followed by nines, cut at the limit. The box of length 2 keeps only 12.
        QTest::keyClicks(c.box, "12ab-3" + QString(30, QLatin1Char('9')));
        const QString text = c.box->text();
        EXPECT_EQ(text.size(), c.length) << c.box->objectName().toStdString();
        EXPECT_TRUE(text.startsWith(c.length > 2 ? QStringLiteral("123") : QStringLiteral("12")))
            << c.box->objectName().toStdString();
        for (QChar ch : text)
            EXPECT_TRUE(ch.isDigit());
    }
}

TEST_F(OformPageCardTest, ADuplicateCodeIsRefusedBeforeAnythingIsWritten)
{
    engine::Alias* e = table("Enterprise");
    QVector<QVector<Value>> rows;
    for (qint64 id : {1, 2}) {
        // Every field starts as blank text and the numeric ones are then replaced by index, so a
        // change in enterpriseSchema has to be followed here.
        QVector<Value> r(enterpriseSchema().size(), Value::text(QString()));
        r[0] = Value::integer(id);
        r[17] = Value::number(0);
        r[18] = Value::number(0);
        rows << r;
    }
    ASSERT_TRUE(e->appendRows(rows));
    // Rows went into an empty table in order, so record 2 is the organisation with code 2, the one
    // whose code the cases try to change.
    e->go(2);
    oformpage* w = openCard("Enterprise", "EnterprisePage2", "ObjectsOnPage.txtINN");
    ASSERT_NE(w, nullptr);
    w->pgfHandBook->setCurrentIndex(1);
    auto* card = qobject_cast<ui::forms::enterprisepage2*>(w->ObjectsOnPage());
    ASSERT_NE(card, nullptr);
    struct Case
    {
        QString code;
        bool refused;
    };
    // The row's own code never collides with itself; another row's does.
    const Case cases[] = {{"1", true}, {"2", false}, {"7", false}};
    for (const Case& c : cases) {
        ui.messages.clear();
        // Drops the code an earlier case left pending, so each case starts with code 2 in the row.
        e->revert();
        card->txtID->setText(c.code);
        // Text set by the program does not count as typing, so the box is marked as changed by
        // hand to give writeBack something to write.
        card->txtID->setModified(true);
        EXPECT_EQ(card->txtID->writeBack(), !c.refused) << c.code.toStdString();
        if (c.refused) {
            EXPECT_EQ(ui.messages, QStringList({ui::forms::enterprisepage2::kCodeTaken}));
            EXPECT_EQ(ui.titles.last(), QStringLiteral(" Ошибка"));
            // The refusal comes before the field is touched: there is no pending change to undo
            // and the code is still 2.
            EXPECT_FALSE(e->hasPendingChange());
            EXPECT_EQ(e->field("Id").toInt(), 2);
        } else {
            EXPECT_TRUE(ui.messages.isEmpty());
        }
    }
    // The accepted code 7 is still pending, so it is dropped before the window is released.
    e->revert();
}

TEST_F(OformPageCardTest, ShowingTheBankCardWritesNothingAndItsLookupFindsTheAccount)
{
    ASSERT_TRUE(table("LS")->appendRows({{Value::integer(1), Value::text("40101"), Value::text("Бюджетный")},
                                         {Value::integer(2), Value::text("40202"), Value::text("Внебюджетный")}}));
    oformpage* w = openCard("Bank", "BankPage2", "ObjectsOnPage.txtName");
    ASSERT_NE(w, nullptr);
    w->pgfHandBook->setCurrentIndex(1);
    auto* card = qobject_cast<ui::forms::bankpage2*>(w->ObjectsOnPage());
    ASSERT_NE(card, nullptr);
    QCoreApplication::processEvents();
    // The Bank table is empty, so a card that made a row just to have something to show would be
    // caught here.
    EXPECT_EQ(column("SELECT count(*) FROM Bank"), QVector<qint64>({0}));
    EXPECT_FALSE(table("Bank")->hasPendingChange());

    // The user's add makes the row; the account is typed into the lookup.
    w->pgfHandBook->setCurrentIndex(0);
    key(Qt::Key_F6, Qt::ControlModifier);
    ASSERT_EQ(column("SELECT count(*) FROM Bank"), QVector<qint64>({1}));
    // The card already existed from the first visit to the page, and the focus lands on the box
    // named in openCard.
    EXPECT_EQ(QApplication::focusWidget(), card->txtName);
    uitest::typeText(card->txtName, QStringLiteral("Сбербанк"));
    key(Qt::Key_Tab);
    // The typed name reaches the field when the box loses the focus, which is why Tab is pressed
    // before this check.
    EXPECT_EQ(table("Bank")->field("Name").toString().trimmed(), QStringLiteral("Сбербанк"));
    card->SelectLS->txtShow->setFocus();
    card->SelectLS->txtShow->setText(QStringLiteral("40202"));
    // Valid looks the typed account up in LS and stores the key of the row found: 40202 is row 2.
    // An account that is not there gives false and a message.
    EXPECT_TRUE(card->SelectLS->Valid());
    EXPECT_EQ(table("Bank")->field("IdLS").toInt(), 2);
    card->SelectLS->txtShow->setText(QStringLiteral("99999"));
    EXPECT_FALSE(card->SelectLS->Valid());
    EXPECT_TRUE(ui.messages.contains(ui::forms::bankpage2::kLsNotFound));
    QCoreApplication::processEvents();
    uitest::screenshot(w, "oformpage-bank");

    // The lookup is not one of the stops between the name and the last box listed, so it is tested
    // on its own above.
    const QStringList walk = {"txtName", "edtBank", "txtRS", "txtKS", "edtKSBank", "txtBIK", "txtSch"};
    card->txtName->setFocus();
    QStringList seen{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < walk.size(); ++i) {
        key(Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(seen, walk);
}

TEST_F(OformPageTest, HelpOpensTheActivePagesTopicAndOtherwiseShowsTheKey)
{
    addContracts({{4, "1", QDate(2026, 3, 2), "Поставка"}});
    // The file only has to exist under the name in the settings; it stays empty because the opener
    // below replaces the real help viewer.
    QFile help(dir.filePath("Quorvel.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    core::globals().pcHelpNameFile = "Quorvel.chm";
    QStringList opened;
    // The opener records the topic and ignores the file, so the test can see which part of the
    // list was chosen.
    ui::setHelpOpener([&opened](const QString&, const QString& topic) { opened << topic; });
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    // The text holds one topic per page, separated by commas: the list page takes the first and
    // the edit page the second, without its leading blank.
    w->HelpClick(QStringLiteral("Список договоров, Договор"));
    w->pgfHandBook->setCurrentIndex(1);
    w->HelpClick(QStringLiteral("Список договоров, Договор"));
    EXPECT_EQ(opened, QStringList({"Список договоров", "Договор"}));
    QTest::mouseClick(w->ManipulateDbfFull->cmbHelp, Qt::RightButton);
    EXPECT_EQ(ui.notices, QStringList({"4"}));
    // The opener refers to a local list, so it has to be removed before the test returns.
    ui::setHelpOpener(nullptr);
}

TEST_F(OformPageTest, AReadOnlyWorkstationNeitherMarksNorAsks)
{
    addContracts({{1, "1", QDate(2026, 3, 2), "Поставка"}});
    addSlaveRows("ContractRow", {{1, 1}});
    oformpage* w = openContracts();
    ASSERT_NE(w, nullptr);
    // Set after the window has opened, so the delete must check the right at the moment it is
    // asked for.
    core::globals().pnDostup = 2;
    EXPECT_EQ(w->DelClick(), QString());
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(ui.notices, QStringList({core::kNoAccessNotice}));
    // With marked rows hidden, a count of 1 in each table shows that the rows are not only present
    // but also unmarked.
    core::session().setShowDeleted(false);
    EXPECT_EQ(column("SELECT count(*) FROM Contract"), QVector<qint64>({1}));
    EXPECT_EQ(column("SELECT count(*) FROM ContractRow"), QVector<qint64>({1}));
}
