/*
 * Tests the procedures that work on open tables: packing, spotting unsaved changes, searching by
 * date, adding and deleting rows, and reading remembered window state. The fixture opens an empty
 * Address table in a fresh session and installs a user interface that records questions and gives
 * a preset answer. Each test adds the rows it needs, calls the procedure by table name, and then
 * inspects the alias, the selected work area or the recorded questions.
 */
#include "core/Data.h"
#include "core/Dates.h"
#include "core/Proc.h"
#include "core/UserInterface.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Answers at once, so no test waits for a user. A test sets answer before the call and reads the
// recorded texts afterwards.
class RecordingUi : public core::UserInterface {
public:
    void message(const QString&, const QString&, core::Icon) override {}
    bool question(const QString& text, const QString& title, core::Icon, bool defaultNo) override
    {
        questions << text;
        titles << title;
        lastDefaultNo = defaultNo;
        return answer;
    }
    void notice(const QString&) override {}
    void beep() override {}
    QStringList questions, titles;
    bool answer = false;
    bool lastDefaultNo = false;
};

class ProcTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resetSession();
        core::setUserInterface(&ui);
        path = dir.filePath("Quorvel.db");
        ASSERT_TRUE(Session::createContainerFile(path));
        c = core::session().openContainer(path, "Quorvel");
        ASSERT_NE(c, nullptr);
        Schema s;
        s.append(Field::make("Id", FieldType::Integer));
        s.append(Field::make("Date", FieldType::Date));
        s.append(Field::make("Town", FieldType::Character, 40));
        // The description given here is what PackDbf shows, in quotes, as the title of its
        // question.
        ASSERT_TRUE(c->createTable("Address", s, "Адреса"));
        a = core::session().use("Address");
        ASSERT_NE(a, nullptr);
    }
    // The interface is unregistered while ui still exists, and the session is reset before the
    // destructor of dir removes the folder.
    void TearDown() override
    {
        core::setUserInterface(nullptr);
        core::resetSession();
    }
    // A failed assertion leaves only this helper, not the calling test.
    void add(int id, QDate d, const QString& town)
    {
        ASSERT_TRUE(a->append({{"Id", Value::integer(id)}, {"Date", Value::date(d)}, {"Town", Value::text(town)}}));
    }

    QTemporaryDir dir;
    QString path;
    Container* c = nullptr;
    Alias* a = nullptr;
    RecordingUi ui;
};

} // namespace

TEST_F(ProcTables, PackDbfAsksPacksAndLeavesSharedTablesAlone)
{
    // Three of the five rows get marked, so the question must say 3 and a pack must leave 2.
    for (int i = 1; i <= 5; ++i) add(i, QDate(2003, 1, i), "Город");
    for (int rec : {1, 3, 5}) {
        ASSERT_TRUE(a->go(rec));
        ASSERT_TRUE(a->deleteRow());
    }
    // Marked rows are hidden from here on, yet PackDbf still has to count them and then restore
    // this setting.
    core::session().setShowDeleted(false);
    // Shared: nothing asked, nothing packed.
    EXPECT_TRUE(core::PackDbf("Address"));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(a->recCount(), 5);

    a->setExclusive(true);
    // Declining also returns true, so the result does not tell whether the table was packed.
    ui.answer = false;
    EXPECT_TRUE(core::PackDbf("Address"));
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions.at(0), "Помечено на удаление 3 записей \nУдалить ли помеченные записи ");
    EXPECT_EQ(ui.titles.at(0), "\"Адреса\"");
    EXPECT_TRUE(ui.lastDefaultNo);
    EXPECT_EQ(a->recCount(), 5);
    EXPECT_FALSE(core::session().showDeleted()); // put back as it was

    // The preset answer is still false, so the rows can only go because "no" skips the question.
    EXPECT_TRUE(core::PackDbf("Address", "no"));
    EXPECT_EQ(ui.questions.size(), 1); // packed without asking
    EXPECT_EQ(a->recCount(), 2);
    EXPECT_FALSE(core::session().showDeleted());
    EXPECT_TRUE(core::PackDbf("Address")); // nothing marked: no question
    EXPECT_EQ(ui.questions.size(), 1);
}

TEST_F(ProcTables, ChangeToRecordSeesPendingChanges)
{
    add(1, QDate(2003, 1, 1), "А");
    // Buffering must be on before the edits; it keeps them pending so that they can be seen and
    // reverted.
    a->setBuffering(Buffering::OptimisticRow);
    a->goTop();
    EXPECT_FALSE(core::ChangeToRecord("Address"));
    ASSERT_TRUE(a->setField("Town", Value::text("Б")));
    EXPECT_TRUE(core::ChangeToRecord("address"));
    // Each revert drops the previous change, so the checks see a field edit, a deletion mark and a
    // new row one at a time.
    a->revert();
    ASSERT_TRUE(a->deleteRow());
    EXPECT_TRUE(core::ChangeToRecord("Address"));
    a->revert();
    ASSERT_TRUE(a->appendBlank());
    EXPECT_TRUE(core::ChangeToRecord("Address"));
    a->revert();
    EXPECT_FALSE(core::ChangeToRecord("NotOpen"));
}

TEST_F(ProcTables, DateSearchFindsTheRowValidOnADate)
{
    add(1, QDate(2003, 1, 10), "Первый");
    add(2, QDate(2003, 5, 1), "Второй");
    add(3, QDate(2003, 5, 1), "Третий"); // same date, stored last
    add(4, QDate(2004, 1, 1), "Будущий");
    struct Case {
        QDate on;
        const char* town;
    };
    // The row with the latest date not after the given one wins: 30 April 2003 still gives the row
    // of 10 January. On 1 May two rows tie and the one stored last is taken. Before the first date
    // the result is empty.
    const Case cases[] = {
        {QDate(2003, 1, 9), ""},
        {QDate(2003, 1, 10), "Первый"},
        {QDate(2003, 4, 30), "Первый"},
        {QDate(2003, 5, 1), "Третий"},
        {QDate(2010, 1, 1), "Будущий"},
    };
    core::session().select("Address");
    for (const Case& k : cases)
        EXPECT_EQ(core::DateSearch(k.on, "Date", "Address", "Town").toString(), QString::fromUtf8(k.town))
            << k.on.toString().toStdString();
    EXPECT_EQ(core::session().selectedName(), "Address");
    // Rows marked deleted count only while the setting shows them.
    ASSERT_TRUE(a->go(3));
    ASSERT_TRUE(a->deleteRow());
    EXPECT_EQ(core::DateSearch(QDate(2003, 6, 1), "Date", "Address", "Town").toString(), "Третий");
    // With row 3 hidden the search falls back to row 2, which has the same date.
    core::session().setShowDeleted(false);
    EXPECT_EQ(core::DateSearch(QDate(2003, 6, 1), "Date", "Address", "Town").toString(), "Второй");
    // An unknown field gives null even though a row matches, whereas a date before all rows reads
    // as 0 for Id.
    EXPECT_TRUE(core::DateSearch(QDate(2003, 6, 1), "Date", "Address", "NoSuch").isNull());
    EXPECT_EQ(core::DateSearch(QDate(2000, 1, 1), "Date", "Address", "Id").toInt(), 0);
}

TEST_F(ProcTables, AddAndDelZapis)
{
    // Selecting another work area first shows that AddZapis adds its row to Address, not to the
    // current area, and ends on the area named in its second argument.
    core::session().createCursor("Other", Schema({Field::make("X", FieldType::Integer)}));
    bool ran = false;
    core::AddZapis("Address", "Other", [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(a->recCount(), 1);
    EXPECT_EQ(core::session().selectedName(), "Other");
    core::DelZapis("Address", QString());
    EXPECT_TRUE(a->isDeleted());
    // A second call on the same row takes the deletion mark off again.
    core::DelZapis("Address", "Other");
    EXPECT_FALSE(a->isDeleted());
    EXPECT_EQ(core::session().selectedName(), "Other");
}

TEST_F(ProcTables, OpenFormReadsTheRememberedWindowTable)
{
    Schema s;
    s.append(Field::make("NameForm", FieldType::Character, 40));
    s.append(Field::make("OpenForm", FieldType::Logical));
    ASSERT_TRUE(c->createTable("SizeForm", s));
    ASSERT_TRUE(c->createTag("SizeForm", "Index On NameForm Tag NameForm"));
    // The table already exists in the container, but OpenForm answers false until it is open in
    // the session.
    EXPECT_FALSE(core::OpenForm("Orders")); // not open yet
    Alias* f = core::session().use("SizeForm");
    ASSERT_TRUE(f->append({{"NameForm", Value::text("Orders")}, {"OpenForm", Value::logical(true)}}));
    ASSERT_TRUE(f->append({{"NameForm", Value::text("Closed")}, {"OpenForm", Value::logical(false)}}));
    // The stored flag decides, not the mere presence of a row: Closed has a row and still gives
    // false, as does a name with no row.
    EXPECT_TRUE(core::OpenForm("Orders"));
    EXPECT_FALSE(core::OpenForm("Closed"));
    EXPECT_FALSE(core::OpenForm("Missing"));
}
