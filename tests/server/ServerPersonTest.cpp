// The server person page inside a window with a save point, on the private MariaDB: the person's
// row, the relatives and the spouses saved together in one transaction or all undone by
// "Отменить" (and by the close box); the kinship pick; the marital status lookup; the spouses'
// caption by sex; the save point without a name; and the server check box.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/ServerBackend.h"
#include "core/server/ServerCommands.h"
#include "core/server/ServerTransaction.h"
#include "engine/Session.h"
#include "ui/controls/inscription.h"
#include "ui/controls/manipulatedbffull.h"
#include "ui/server/oracle/chk.h"
#include "ui/server/oracle/gridforedit.h"
#include "ui/server/oracle/hb.h"
#include "ui/server/oracle/oform.h"
#include "ui/server/oracle/person.h"
#include "ui/server/oracle/savepoint.h"
#include "ui/server/oracle/select.h"
#include "ui/server/oracle/slavebase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using engine::Value;
using servertest::ServerUiTest;
using ui::oracle::person;
using ui::oracle::savepoint;

namespace {

// A person's editor: the page and the save-point pair, the person's row written on Save.
class PersonEditor : public ui::oracle::oform
{
  public:
    // The save point is open as soon as this constructor returns, before the page's Init(), so
    // everything the page does afterwards runs inside the transaction. The default name gives a
    // normal save point; a test that wants it refused passes a name of its own.
    explicit PersonEditor(const QString& point = "PERSON") : oform("ofrmPersonEditor")
    {
        setWindowTitle("Родственники");
        auto* l = new QVBoxLayout(this);
        page = new person(this);
        l->addWidget(page, 1);
        SavePoint = new savepoint(this, point);
        // Alias is the cursor that holds the edited person, filled by openPerson(); AliasUpdate is
        // the server table its row is written to. A surname set in List therefore reaches
        // ListPerson only through Save.
        SavePoint->Alias = "List";
        SavePoint->AliasUpdate = "ListPerson";
        l->addWidget(SavePoint);
        resize(760, 560);
    }
    person* page;
    savepoint* SavePoint;
};

// Gives each test the five tables and a logged-on clerk. Two ways of reading are used on purpose:
// core::serverRows() goes over the application's own connection and sees its open transaction,
// while db.scalar() reads from outside it and sees committed rows only.
class ServerPerson : public ServerUiTest
{
  protected:
    // A failed ASSERT here ends SetUp(), and the test framework then skips the test body, so no
    // test runs on half-made tables.
    void SetUp() override
    {
        ServerUiTest::SetUp();
        // The tests count on these rows: person 7 has relatives 1 and 2 and the one spouse in the
        // whole table, person 8 has relative 3 and shows that saving person 7 leaves others alone.
        // In SQL a CHECK that yields NULL passes, so a row inserted with its key alone is
        // accepted, while a blank surname is refused.
        for (
            const char* sql : {
                "CREATE TABLE SemPol (Id INT AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(40))",
                "CREATE TABLE Relative (Id INT AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(40))",
                "CREATE TABLE ListPerson (Id INT AUTO_INCREMENT PRIMARY KEY, Famil VARCHAR(40), Sex CHAR(1), "
                "IdSemPol INT)",
                // A relative's surname may not be blank (a row is first inserted with its key alone).
                "CREATE TABLE RelativeList (Id INT AUTO_INCREMENT PRIMARY KEY, IdList INT, "
                "Famil VARCHAR(40) CHECK (TRIM(Famil) <> ''), Imya VARCHAR(40), Otches VARCHAR(40), Data "
                "DATE, "
                "IdRelative INT)",
                "CREATE TABLE Suprug (Id INT AUTO_INCREMENT PRIMARY KEY, IdList INT, Famil VARCHAR(40), "
                "Imya VARCHAR(40), Otches VARCHAR(40), Data DATE, DateBrak DATE, DateRazvod DATE)",
                "INSERT INTO SemPol VALUES (1, 'Холост'), (2, 'Женат'), (3, 'Разведён')",
                "INSERT INTO Relative VALUES (1, 'Мать'), (2, 'Отец'), (3, 'Сестра')",
                "INSERT INTO ListPerson VALUES (7, 'Котов', 'М', 1), (8, 'Мышкина', 'Ж', 0)",
                "INSERT INTO RelativeList VALUES (1, 7, 'Котова', 'Анна', 'Ивановна', '1970-05-01', 1), "
                "(2, 7, 'Котов', 'Иван', 'Петрович', '1968-02-03', 2), (3, 8, 'Мышкин', 'Пётр', '', NULL, 2)",
                "INSERT INTO Suprug VALUES (1, 7, 'Котова', 'Мария', 'Олеговна', '1990-01-01', '2012-06-06', "
                "NULL)",
            })
            ASSERT_TRUE(db.exec(sql)) << db.error().toStdString();
        clerk = db.createUser("clerk", "pw");
        logOn(clerk, "pw", "");
    }
    // What the host window reads before it opens the page.
    void openPerson(qint64 id)
    {
        // Call this before building a PersonEditor. It fills the cursors List and Suprug; the
        // relatives' cursor is looked up only after page->Init(). A failed ASSERT leaves this
        // helper but not the test that called it.
        core::globals().pnIdEdit = double(id);
        ASSERT_TRUE(
            core::SQLSelect("*", "!ListPerson", QStringLiteral("Id = %1").arg(id), QString(), "List"));
        ASSERT_TRUE(core::SQLSelect("*", "!Suprug", QStringLiteral("IdList = %1").arg(id), "Id", "Suprug"));
    }
    // The relatives of a person on the server, "Famil Imya/IdRelative" ordered by key.
    QStringList relatives(qint64 person)
    {
        // Reads over the application's connection, so inside an open transaction it would show
        // uncommitted rows too. The tests call it after Save or Cancel, when what it returns is
        // the final state. For person 7 at the start it gives "Котова Анна/1", "Котов Иван/2".
        core::ServerResult r;
        core::serverRows("SELECT Famil, Imya, IdRelative FROM RelativeList WHERE IdList = ? ORDER BY Id",
                         {Value::integer(person)}, &r);
        QStringList out;
        for (const auto& row : r.rows)
            out << row.at(0).toString().trimmed() + " " + row.at(1).toString().trimmed() + "/" +
                       QString::number(row.at(2).toInt());
        return out;
    }
    bool inTransaction()
    {
        // The variable belongs to the connection, so it has to be asked over the one that holds
        // the save point; db would report its own state. A failed query or an empty answer counts
        // as false.
        core::ServerResult r;
        return core::serverRows("SELECT @@in_transaction", {}, &r) && !r.rows.isEmpty() &&
               r.rows.first().first().toInt() != 0;
    }
    engine::Alias* alias(const QString& name) { return core::session().alias(name); }
    // The same edits in every test: a relative changed, one added, one deleted, the person renamed,
    // a spouse added through the spouses' container.
    void edit(PersonEditor& w)
    {
        // Starting from Анна/1 and Иван/2, the first row is renamed to Анна-Мария, the second
        // deleted and Ольга/3 added. After Save the server has Анна-Мария/1 and Ольга/3, after
        // Cancel the two starting rows. It needs an initialised page and person 7, as the checks
        // on the counts and on IdList show.
        engine::Alias* r = alias(person::kRelatives);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->count(), 2);
        r->goTop();
        ASSERT_TRUE(r->setField("Imya", Value::text("Анна-Мария")));
        // The name was set on the cursor and not typed into the grid, so the change is marked by
        // hand here, before the cursor leaves the row.
        w.page->oGridRelativeList->MetkaEdit();
        r->skip(1);
        // The cursor was moved behind the grid's back; the grid has to follow it to the second row
        // before the delete button is pressed, or the button could act on another row.
        w.page->oGridRelativeList->syncToAlias();
        QTest::mouseClick(w.page->cmdDelNadbavka, Qt::LeftButton);
        QTest::mouseClick(w.page->cmdAddNadbavka, Qt::LeftButton);
        // The cursor is looked up by name again, so that no pointer taken before the two clicks is
        // used after them. It has three rows and not two, because a deleted relative stays in the
        // cursor with a marker until the save.
        r = alias(person::kRelatives);
        ASSERT_EQ(r->count(), 3);
        EXPECT_EQ(r->field("Edit").toString().trimmed(), "Add");
        EXPECT_EQ(r->field("IdList").toInt(), 7);
        // The new row is the current one, as its "Add" marker has just shown, so these values go
        // into it. The surname must be filled for the table's CHECK; kinship 3 is "Сестра".
        ASSERT_TRUE(r->setFields({{"Famil", Value::text("Котова")},
                                  {"Imya", Value::text("Ольга")},
                                  {"IdRelative", Value::integer(3)}}));
        // This changes the cursor only. The server's row keeps "Котов" until Save writes List to
        // ListPerson.
        engine::Alias* list = alias("List");
        ASSERT_TRUE(list->setField("Famil", Value::text("Котов-Лесной")));
        // Unlike the relatives, the spouse is inserted on the server at once, inside the open
        // transaction. Seen from outside the count stays 1 until the commit makes it 2, and only a
        // rollback can take the row away again.
        w.page->SlaveBaseSuprug->cmdAdd->click();
    }
    QString clerk;
};

} // namespace

TEST_F(ServerPerson, SaveCommitsThePersonTheRelativesAndTheSpousesTogether)
{
    openPerson(7);
    PersonEditor w;
    // Checked before Init() to pin the order: the transaction belongs to the editor's
    // construction, not to the page's loading.
    ASSERT_TRUE(w.SavePoint->isOpen());
    EXPECT_TRUE(inTransaction());
    ASSERT_TRUE(w.page->Init());
    w.show();
    uitest::screenshot(&w, "ServerPerson");
    // Person 7 has the sex "М", so the caption speaks of a wife.
    EXPECT_EQ(w.page->txtCaption->text(), person::kWife);
    auto* g = w.page->oGridRelativeList;
    ASSERT_EQ(g->model()->columnCount(), 7);
    EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), "Фамилия");
    EXPECT_EQ(g->model()->headerData(5, Qt::Horizontal).toString(), "Степень родства");
    EXPECT_EQ(g->model()->headerData(6, Qt::Horizontal).toString(), "...");
    // RelativeList stores only the kinship's key; RelativeName is filled from the handbook, here 1
    // giving "Мать".
    EXPECT_EQ(alias(person::kRelatives)->field("RelativeName").toString().trimmed(), "Мать");

    edit(w);
    // A relative added and deleted again before the save never reaches the server.
    QTest::mouseClick(w.page->cmdAddNadbavka, Qt::LeftButton);
    QTest::mouseClick(w.page->cmdDelNadbavka, Qt::LeftButton);
    // The row is not removed from the cursor: its "Add" marker has turned into "Del". The list
    // read after the save has no third relative, which proves that such a row is passed over.
    EXPECT_EQ(alias(person::kRelatives)->field("Edit").toString().trimmed(), "Del");
    uitest::screenshot(&w, "ServerPersonEdited");
    // Read from outside the transaction, so the spouse added in edit() is not counted yet.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Suprug WHERE IdList = 7").toInt(), 1); // not yet committed
    QTest::mouseClick(w.SavePoint->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(w.Exit, "Save");
    EXPECT_FALSE(w.SavePoint->isOpen());
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(relatives(7), (QStringList{"Котова Анна-Мария/1", "Котова Ольга/3"}));
    EXPECT_EQ(db.scalar("SELECT Famil FROM ListPerson WHERE Id = 7").toString().trimmed(), "Котов-Лесной");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Suprug WHERE IdList = 7").toInt(), 2);
    // Person 8's relative is the control: a save that forgot to limit itself to person 7 would
    // show here.
    EXPECT_EQ(relatives(8), QStringList{"Мышкин Пётр/2"});
}

TEST_F(ServerPerson, CancelAndTheCloseBoxUndoEverythingSentSinceTheSavePoint)
{
    // Both ways out run on the same tables without a reset, so the second round also depends on
    // the first having undone everything.
    for (const bool closeBox : {false, true}) {
        // The first round left its edits in the cursors; reading List and Suprug again starts the
        // second one from the server's rows.
        openPerson(7);
        PersonEditor w;
        ASSERT_TRUE(w.page->Init());
        w.show();
        edit(w);
        if (closeBox)
            w.close();
        else
            QTest::mouseClick(w.SavePoint->cmdCancel(), Qt::LeftButton);
        // "NoSave" is also what Exit holds after a failed save, so it says that nothing was saved,
        // not which button was pressed. The server's rows below are the real proof.
        EXPECT_EQ(w.Exit, "NoSave");
        EXPECT_FALSE(inTransaction()) << closeBox;
        EXPECT_EQ(relatives(7), (QStringList{"Котова Анна/1", "Котов Иван/2"})) << closeBox;
        EXPECT_EQ(db.scalar("SELECT Famil FROM ListPerson WHERE Id = 7").toString().trimmed(), "Котов")
            << closeBox;
        // The spouse the container inserted at once is gone with the rest.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Suprug").toInt(), 1) << closeBox;
    }
}

// The transaction held by the driver with autocommit off, as on Oracle: Cancel undoes the rows sent
// at once as well, Save keeps everything, and each statement is final at once again afterwards.
TEST_F(ServerPerson, WithTheDriverHoldingTheTransactionCancelUndoesAndSaveKeepsEverything)
{
    // The style is a setting shared by the whole process. The destructor puts it back even when an
    // ASSERT leaves the test early; otherwise later tests would run with the driver's
    // transactions. Being declared before the loop, it is destroyed after the last editor.
    struct StyleBack
    {
        ~StyleBack() { core::setServerTransactionStyle(core::TransactionStyle::Automatic); }
    } back;
    core::setServerTransactionStyle(core::TransactionStyle::Driver);
    // A failed query gives -1, which matches neither expected value, so it cannot pass for
    // autocommit being on or off.
    auto autocommit = [] {
        core::ServerResult r;
        return core::serverRows("SELECT @@autocommit", {}, &r) && !r.rows.isEmpty() ? int(r.rows.first().first().toInt())
                                                                                    : -1;
    };
    // Cancel has to come first: it leaves the starting rows for the save round. After a save there
    // would be two spouses and a renamed person, and the cancel round's expectations would fail.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "cancel");
        openPerson(7);
        PersonEditor w;
        ASSERT_TRUE(w.SavePoint->isOpen());
        // In this style the open transaction shows as autocommit switched off on the connection.
        // It must be 1 again after either button, or later statements would wait for a commit.
        EXPECT_EQ(autocommit(), 0);
        ASSERT_TRUE(w.page->Init());
        w.show();
        edit(w);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Suprug WHERE IdList = 7").toInt(), 1); // not yet committed
        QTest::mouseClick(save ? w.SavePoint->cmdOk() : w.SavePoint->cmdCancel(), Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
        EXPECT_EQ(core::serverTransactionDepth(), 0);
        EXPECT_EQ(autocommit(), 1);
        if (save) {
            EXPECT_EQ(relatives(7), (QStringList{"Котова Анна-Мария/1", "Котова Ольга/3"}));
            EXPECT_EQ(db.scalar("SELECT Famil FROM ListPerson WHERE Id = 7").toString().trimmed(), "Котов-Лесной");
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Suprug WHERE IdList = 7").toInt(), 2);
        } else {
            EXPECT_EQ(relatives(7), (QStringList{"Котова Анна/1", "Котов Иван/2"}));
            EXPECT_EQ(db.scalar("SELECT Famil FROM ListPerson WHERE Id = 7").toString().trimmed(), "Котов");
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Suprug").toInt(), 1);
        }
    }
}

TEST_F(ServerPerson, AFailedWriteKeepsTheWindowTheEditsAndTheEarlierWork)
{
    openPerson(7);
    PersonEditor w;
    ASSERT_TRUE(w.page->Init());
    w.show();
    edit(w);
    // A new relative without a surname breaks the table's rule.
    engine::Alias* r = alias(person::kRelatives);
    // The relative added by edit() is the last row; the empty value replaces its surname "Котова",
    // so the save starts with good rows and fails on this one.
    r->goBottom();
    ASSERT_TRUE(r->setField("Famil", Value()));
    QTest::mouseClick(w.SavePoint->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Exit, "NoSave");
    // The failure must not end the outer transaction: the spouse sent earlier still hangs on it,
    // and Cancel needs it open to undo that row.
    EXPECT_TRUE(w.SavePoint->isOpen());
    EXPECT_FALSE(ui.messages.isEmpty());
    ASSERT_NE(alias(person::kRelatives), nullptr);
    EXPECT_EQ(alias(person::kRelatives)->count(), 3); // the rows and their markers kept
    // Nothing of the failed save is kept, and the user may still cancel everything.
    QTest::mouseClick(w.SavePoint->cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(relatives(7), (QStringList{"Котова Анна/1", "Котов Иван/2"}));
    EXPECT_EQ(db.scalar("SELECT Famil FROM ListPerson WHERE Id = 7").toString().trimmed(), "Котов");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Suprug").toInt(), 1);
}

TEST_F(ServerPerson, TheKinshipPickStoresAChangedChoiceOnly)
{
    // The handbook's hand-over: the table and the key in, the chosen key in pnIdHB.
    struct Case
    {
        const char* what;
        int chosen; // -1: cancelled (pnIdHB keeps the key passed in)
        int idRelative;
        const char* name;
        const char* marker;
    } cases[] = {
        {"another kinship", 3, 3, "Сестра", "Edit"},
        {"the same kinship", 1, 1, "Мать", ""},
        {"cancelled", -1, 1, "Мать", ""},
    };
    for (const Case& k : cases) {
        // The registered form stays in the registry after this round, so it must not refer to the
        // loop's locals. It shares ownership of the box and takes its own copy of chosen.
        auto seenBox = std::make_shared<QVariantList>();
        const int chosen = k.chosen;
        // Registers a form that answers at once without a window: it notes its arguments and,
        // unless cancelled, puts the chosen key into pnIdHB.
        ui::registerForm("HB", "hbRELATIVE", [seenBox, chosen](const ui::FormArgs& args) {
            *seenBox = args;
            if (chosen >= 0) core::globals().pnIdHB = chosen;
            return QVariant();
        });
        const QVariantList& seen = *seenBox;
        openPerson(7);
        PersonEditor w;
        ASSERT_TRUE(w.page->Init());
        w.show();
        auto* g = w.page->oGridRelativeList;
        alias(person::kRelatives)->goTop();
        g->syncToAlias();
        // kPickColumn counts from one and the model from zero. The rectangle is in the viewport's
        // coordinates, so the click goes to the viewport and not to the grid itself.
        const QRect pick = g->visualRect(g->model()->index(0, person::kPickColumn - 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, pick.center());
        // An ASSERT, because the two lines after it index into the list. It also shows that the
        // click did open the form, which matters most for the cases that change nothing.
        ASSERT_EQ(seen.size(), 2) << k.what;
        EXPECT_EQ(seen.at(0).toString(), "Relative");
        EXPECT_EQ(seen.at(1).toInt(), 1);
        engine::Alias* r = alias(person::kRelatives);
        r->goTop();
        EXPECT_EQ(r->field("IdRelative").toInt(), k.idRelative) << k.what;
        EXPECT_EQ(r->field("RelativeName").toString().trimmed(), QString(k.name)) << k.what;
        EXPECT_EQ(r->field("Edit").toString().trimmed(), QString(k.marker)) << k.what;
        // Ends the transaction and drops the change, so the next case again finds kinship 1 on the
        // server.
        QTest::mouseClick(w.SavePoint->cmdCancel(), Qt::LeftButton);
    }
}

TEST_F(ServerPerson, TheKinshipChosenInTheServerHandbookIsSavedWithTheRow)
{
    ui::oracle::registerOracleHandbookForms();
    openPerson(7);
    PersonEditor w;
    ASSERT_TRUE(w.page->Init());
    w.show();
    auto* g = w.page->oGridRelativeList;
    alias(person::kRelatives)->goTop();
    g->syncToAlias();
    bool picked = false;
    // Must be set up before the key press: F2 opens the handbook modally and does not return until
    // it is closed. An ASSERT inside leaves only the callback, so picked tells the test whether
    // the choice was reached.
    uitest::whenModal([&picked](QWidget* m) {
        auto* book = qobject_cast<ui::oracle::hb*>(m);
        ASSERT_NE(book, nullptr) << m->objectName().toStdString();
        engine::Alias* rows = core::session().alias(book->NameTable);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->field("Id").toInt(), 1); // opened on the row's kinship
        ASSERT_TRUE(rows->locate("Id = 2"));
        // The cursor was moved by locate(), so the grid has to follow it before OK is clicked, for
        // the choice to be row 2.
        book->oGrid->syncToAlias();
        picked = true;
        QTest::mouseClick(book->cmdOk, Qt::LeftButton);
    });
    g->setCurrentIndex(g->model()->index(0, person::kPickColumn - 1));
    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_TRUE(picked);
    engine::Alias* r = alias(person::kRelatives);
    r->goTop();
    EXPECT_EQ(r->field("IdRelative").toInt(), 2);
    EXPECT_EQ(r->field("RelativeName").toString().trimmed(), "Отец");
    EXPECT_EQ(r->field("Edit").toString().trimmed(), "Edit");
    QTest::mouseClick(w.SavePoint->cmdOk(), Qt::LeftButton);
    // Only the first row's kinship went from 1 to 2; the second had 2 from the start.
    EXPECT_EQ(relatives(7), (QStringList{"Котова Анна/2", "Котов Иван/2"}));
}

TEST_F(ServerPerson, TheMaritalStatusLookupStoresTheTypedStatusIntoThePersonsRow)
{
    openPerson(7);
    PersonEditor w;
    ASSERT_TRUE(w.page->Init());
    w.show();
    // Qt gives keyboard focus only inside the active window; without this the lookup might never
    // get or lose focus.
    QApplication::setActiveWindow(&w);
    ui::oracle::select* s = w.page->SelectSemPol;
    EXPECT_EQ(s->txtShow->text().trimmed(), "Холост");
    EXPECT_EQ(s->lblCaption->text(), person::kSemPolCaption);
    s->txtShow->setFocus(Qt::OtherFocusReason);
    s->txtShow->selectAll();
    QTest::keyClick(s->txtShow, Qt::Key_Delete);
    uitest::typeText(s->txtShow, "Женат");
    // Leaving the field is what turns the typed text into a key: right after Tab the cursor has 2
    // for "Женат", before any save.
    QTest::keyClick(s->txtShow, Qt::Key_Tab);
    EXPECT_EQ(alias("List")->field("IdSemPol").toInt(), 2);
    QTest::mouseClick(w.SavePoint->cmdOk(), Qt::LeftButton);
    EXPECT_EQ(db.scalar("SELECT IdSemPol FROM ListPerson WHERE Id = 7").toInt(), 2);
}

TEST_F(ServerPerson, TheSpousesCaptionFollowsTheSex)
{
    const struct
    {
        const char* sex;
        QString caption;
    } cases[] = {{"М", person::kWife}, {"Ж", person::kHusband}, {"", person::kHusband}};
    for (const auto& k : cases) {
        openPerson(8);
        // Overrides the stored "Ж" in the cursor only, and before Init(), which sets the caption.
        // Nothing is written, as each round ends in Cancel.
        alias("List")->setField("Sex", Value::text(QString::fromUtf8(k.sex)));
        PersonEditor w;
        ASSERT_TRUE(w.page->Init());
        EXPECT_EQ(w.page->txtCaption->text(), k.caption) << k.sex;
        EXPECT_EQ(relatives(8), QStringList{"Мышкин Пётр/2"});
        QTest::mouseClick(w.SavePoint->cmdCancel(), Qt::LeftButton);
    }
}

TEST_F(ServerPerson, ASavePointWithoutAUsableNameOpensNothingAndIsDisabled)
{
    // No name, and a name that is not an identifier (refused before it reaches the server).
    for (const QString& name : {QString(), QString("point; COMMIT")}) {
        openPerson(7);
        // The name is passed explicitly, so the constructor's usual "PERSON" does not step in for
        // the null string.
        PersonEditor w{name};
        w.show();
        EXPECT_FALSE(w.SavePoint->cmdOk()->isEnabled()) << name.toStdString();
        EXPECT_FALSE(w.SavePoint->cmdCancel()->isEnabled());
        EXPECT_FALSE(w.SavePoint->isOpen());
        // Three independent views must agree: the server's own variable, the save point's flag and
        // the nesting counter. With "point; COMMIT" the server would have been given a second
        // statement.
        EXPECT_FALSE(inTransaction()) << name.toStdString();
        EXPECT_FALSE(savepoint::transactionOpen());
        EXPECT_EQ(ui::oracle::serverTransactionLevel(), 0);
    }
}

TEST_F(ServerPerson, TheCheckBoxKeepsItsValueAndEnterMovesOnWithoutTicking)
{
    QWidget host;
    auto* l = new QVBoxLayout(&host);
    auto* box = new ui::oracle::chk(&host, "chkMinor");
    auto* next = new QLineEdit(&host);
    next->setObjectName("txtNext");
    l->addWidget(box);
    l->addWidget(next);
    host.show();
    QApplication::setActiveWindow(&host);
    EXPECT_EQ(box->text(), "Check");
    EXPECT_TRUE(box->isEnabled());
    // Focus is put elsewhere first, so that the box really gains it after being ticked. OldValue
    // is then expected to be the value at that moment, true.
    next->setFocus(Qt::OtherFocusReason);
    box->setChecked(true);
    box->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(box->OldValue.toBool());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->hasFocus()); // no next control named: Enter does nothing
    // The name is matched with the object name given to the line edit above. With it set, Enter
    // moves the focus and still leaves the tick alone.
    box->NameNextObject = "txtNext";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(next->hasFocus());
    uitest::screenshot(&host, "ServerChk");
}
