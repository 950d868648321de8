// The copy of a minor into the adults' list: the adult row with the minor's details, the copies of
// his not-deleted histories, the links both ways, what is not copied, the question first, a second
// copy refused in favour of the first, all or nothing, and the copy made from the minor's editor
// leaving what is typed there pending.
#include "AdultTestSupport.h"

#include "core/Globals.h"
#include "ui/records/Children2Adult.h"
#include "ui/records/ChildrenEdit.h"

using namespace adulttest;
using engine::Value;

namespace {

// Compared letter for letter with what the command asks, so a change of its wording has to be
// repeated here. Which of the two questions appears shows the path taken: a first copy, or the
// offer to open an existing one.
const QString kAsk = "Копировать несовершеннолетнего в журнал взрослых?";
const QString kHasCopy = "Этот несовершеннолетний уже скопирован в журнал взрослых. Открыть его копию?";

// One minor with details, histories, a material and a parent, so that a test can tell what a copy
// takes along from what it leaves behind. The tests run the command by name through copy(), script
// the user's replies in ui.answers and then read the stored rows.
class Children2AdultTest : public AdultTest
{
  protected:
    void SetUp() override
    {
        AdultTest::SetUp();
        handbook("HB_School", 5, "Школа № 5");
        // The second argument becomes the Children field: 1 for a minor, 2 for an adult.
        person(1, 1, "Петров Пётр",
               {{"Sex", Value::text("М")},
                {"BirthDay", Value::date(QDate(2007, 5, 1))},
                {"Phone", Value::text("123-45")},
                {"NomerCard", Value::text("77")},
                {"Foto_Face", Value::text("foto/1.jpg")},
                {"OnAccount", Value::logical(true)},
                {"DateAccount1", Value::date(QDate(2020, 2, 3))},
                {"IdHB_School", Value::integer(5)},
                {"Adress", Value::text("Город Лесная д.5")}});
        person(2, 2, "Петрова Мария");
        // Material 11 and link 21 hang on the minor so that their absence from the copy can be
        // checked.
        material(11, 1, QDate(2021, 3, 4));
        link(21, 2, 1);
        add("Employment", {{"Id", Value::integer(31)},
                           {"IdPerson", Value::integer(1)},
                           {"IdHB_School", Value::integer(5)},
                           {"Dolvn", Value::text("ученик")}});
        // The last argument makes the row one marked as deleted. Two jobs are added for the minor,
        // but count() sees one, and a copy must not bring the other back.
        add("Employment",
            {{"Id", Value::integer(32)}, {"IdPerson", Value::integer(1)}, {"Dolvn", Value::text("снятая")}},
            true);
        add("Adress", {{"Id", Value::integer(41)},
                       {"IdPerson", Value::integer(1)},
                       {"Town", Value::text("Город")},
                       {"Street", Value::text("Лесная")},
                       {"House", Value::text("5")}});
        add("Adress",
            {{"Id", Value::integer(42)}, {"IdPerson", Value::integer(1)}, {"Town", Value::text("Старый")}},
            true);
    }
    // Keeps two results apart: ok says that the command ran, the returned value whether a copy was
    // made. A refusal therefore still has ok true. The work area is left empty when no editor is
    // involved.
    QVariant copy(qint64 minor, const QString& workArea = QString())
    {
        bool ok = false;
        const QVariant r = ui::runCommand("Children2Adult", {minor, workArea}, &ok);
        EXPECT_TRUE(ok);
        return r;
    }
};

TEST_F(Children2AdultTest, TheCopyIsAnAdultWithTheMinorsDetailsHistoriesAndLinksBothWays)
{
    const qint64 persons = count("Person");
    ui.answers = {true};
    EXPECT_TRUE(copy(1).toBool());
    EXPECT_EQ(ui.questions, QStringList{kAsk});
    ASSERT_EQ(count("Person"), persons + 1);
    // The new adult's key is found through the minor's link, so this also checks the link in that
    // direction. Ids 1 and 2 are taken by SetUp, hence a real copy has a key above 2; the lines
    // below are pointless without one.
    const qint64 adult = stored("Person", 1, "IdLinkPerson").toInt();
    ASSERT_GT(adult, 2);
    EXPECT_EQ(stored("Person", adult, "Children").toInt(), 2);
    EXPECT_EQ(stored("Person", adult, "IdLinkPerson").toInt(), 1);
    EXPECT_EQ(stored("Person", 1, "Children").toInt(), 1); // the minor stays a minor
    // Text, date, logical and integer fields are compared in their text form, copy against minor,
    // and the field's name is added to a failure.
    for (const char* f : {"FIO", "Sex", "BirthDay", "Phone", "NomerCard", "Foto_Face", "OnAccount",
                          "DateAccount1", "IdHB_School", "Adress"})
        EXPECT_EQ(stored("Person", adult, f).toString(), stored("Person", 1, f).toString()) << f;
    // The not-deleted history rows, each under a new key; the materials, links stay the minor's.
    EXPECT_EQ(count("Employment", "\"IdPerson\" = ?", {Value::integer(adult)}), 1);
    // Excluding Id 31 proves that the job is a new row and not the minor's own one handed over.
    EXPECT_EQ(count("Employment", "\"IdPerson\" = ? AND trim(\"Dolvn\") = 'ученик' AND \"Id\" <> 31",
                    {Value::integer(adult)}),
              1);
    EXPECT_EQ(count("Adress", "\"IdPerson\" = ?", {Value::integer(adult)}), 1);
    EXPECT_EQ(count("Adress", "\"IdPerson\" = ? AND trim(\"Street\") = 'Лесная' AND \"Id\" <> 41",
                    {Value::integer(adult)}),
              1);
    // The minor still has his own job and address, so the histories were appended for the adult
    // and not moved to him.
    EXPECT_EQ(count("Employment", "\"IdPerson\" = 1"), 1);
    EXPECT_EQ(count("Adress", "\"IdPerson\" = 1"), 1);
    EXPECT_EQ(count("Protokol", "\"IdPerson\" = ?", {Value::integer(adult)}), 0);
    EXPECT_EQ(count("AdultChildren", "\"IdChildren\" = ? OR \"IdAdult\" = ?",
                    {Value::integer(adult), Value::integer(adult)}),
              0);
    // The working cursors are gone.
    for (const char* c : {"CopyPerson", "CopyEmployment", "CopyAdress"})
        EXPECT_EQ(alias(c), nullptr) << c;

    // The copy stands in the adults' list, the minor stays in the minors' list only.
    ui::openForm("VW_Adult");
    EXPECT_TRUE(column("VW_Adult", "Id").contains(QString::number(adult)));
    EXPECT_FALSE(column("VW_Adult", "Id").contains("1"));
    // The list is closed and its pending events are run before the editor opens, so that the two
    // windows do not overlap.
    if (QWidget* w = ui::findWindow("ofrmViewerListAdult")) w->close();
    QCoreApplication::processEvents();

    // The copy's editor lists the minor's material beside its own.
    edit("ListEditAdult", adult, [&](ui::ListEditAdult* e) {
        EXPECT_EQ(e->IdLinkPerson, 1);
        // The copy has no row of its own in Protokol, as counted above, so material 11 can come
        // only through IdLinkPerson = 1.
        EXPECT_EQ(column("ShowProtokolAdult", "Id"), QStringList{"11"});
        EXPECT_EQ(e->txtAdress->text(), "Город Лесная д.5");
        EXPECT_EQ(e->txtSchool->text(), "Школа № 5");
    });
}

TEST_F(Children2AdultTest, NothingIsMadeWhenRefusedOrWhenTheMinorIsGoneOrChangesAreNotAllowed)
{
    person(3, 1, "Удалённый");
    // deleteRow() works on the current row, so the alias is placed on person 3 first.
    // UpdateRecord() then writes the buffered deletion.
    alias("Person")->locate("\"Id\" = 3");
    ASSERT_TRUE(alias("Person")->deleteRow());
    ASSERT_TRUE(core::UpdateRecord(*alias("Person")));
    struct Case
    {
        qint64 minor;
        QList<bool> answers;
        int access;
        QStringList questions;
    } cases[] = {
        {1, {false}, 1, {kAsk}}, // refused
        {3, {true}, 1, {}},      // marked deleted: not even asked
        {99, {true}, 1, {}},     // missing
        {1, {true}, 2, {kAsk}},  // a read-only workstation: the new row is refused
    };
    // Counted after person 3 was deleted, so both numbers are the state that each case has to
    // leave unchanged.
    const qint64 persons = count("Person");
    const qint64 jobs = count("Employment");
    for (const Case& c : cases) {
        ui.questions.clear();
        ui.answers = c.answers;
        // pnDostup is global, so it is changed just for the call and put back before the checks;
        // otherwise the read-only value 2 would reach later code.
        core::globals().pnDostup = c.access;
        EXPECT_FALSE(copy(c.minor).toBool()) << c.minor;
        core::globals().pnDostup = 1;
        EXPECT_EQ(ui.questions, c.questions) << c.minor;
        EXPECT_EQ(count("Person"), persons);
        // In the read-only case the user has already said Yes, so a history row copied before the
        // refusal of the person would show up here.
        EXPECT_EQ(count("Employment"), jobs);
        EXPECT_EQ(stored("Person", 1, "IdLinkPerson").toInt(), 0);
    }
}

TEST_F(Children2AdultTest, ASecondCopyOffersToOpenTheFirstInsteadOfOrphaningIt)
{
    QVariantList opened;
    int opens = 0;
    // Takes the place of the adult's editor, counting the openings and keeping the arguments, so
    // no window has to be driven.
    ui::registerForm("ListEditAdult", "ofrmListEditAdult", [&](const ui::FormArgs& args) -> QVariant {
        ++opens;
        opened = args;
        return {};
    });
    ui.answers = {true};
    ASSERT_TRUE(copy(1).toBool());
    const qint64 adult = stored("Person", 1, "IdLinkPerson").toInt();
    const qint64 persons = count("Person");

    // opensAfter is a running total: No leaves it at 0, Yes brings it to 1. Both cases return
    // false, because opening the first copy is not making a new one.
    struct Case
    {
        bool open;
        int opensAfter;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        ui.questions.clear();
        ui.answers = {c.open};
        EXPECT_FALSE(copy(1).toBool());
        EXPECT_EQ(ui.questions, QStringList{kHasCopy});
        EXPECT_EQ(opens, c.opensAfter);
        EXPECT_EQ(count("Person"), persons);
        EXPECT_EQ(stored("Person", 1, "IdLinkPerson").toInt(), adult);
    }
    EXPECT_EQ(opened, (QVariantList{adult}));

    // A minor whose link names nobody any more, but who is named by his copy, is offered that copy.
    alias("Person")->locate("\"Id\" = 1");
    // With the minor's own link at 0, the copy can be found only from the other side, by the adult
    // row whose IdLinkPerson is 1.
    alias("Person")->setField("IdLinkPerson", Value::integer(0));
    ASSERT_TRUE(core::UpdateRecord(*alias("Person")));
    EXPECT_EQ(ui::adultCopyOf(1), adult);

    // Once the copy is deleted, a new copy is made.
    alias("Person")->locate("\"Id\" = ?", {Value::integer(adult)});
    ASSERT_TRUE(alias("Person")->deleteRow());
    ASSERT_TRUE(core::UpdateRecord(*alias("Person")));
    ui.questions.clear();
    ui.answers = {true};
    EXPECT_TRUE(copy(1).toBool());
    // The plain question and not kHasCopy: an adult marked deleted no longer counts as the minor's
    // copy.
    EXPECT_EQ(ui.questions, QStringList{kAsk});
    EXPECT_NE(stored("Person", 1, "IdLinkPerson").toInt(), adult);
}

TEST_F(Children2AdultTest, CopyFromDbfAppendsEveryRowUnderNewKeys)
{
    engine::Schema schema;
    schema.append(engine::Field::make("Id", engine::FieldType::Integer));
    schema.append(engine::Field::make("FIO", engine::FieldType::Character, 100));
    schema.append(engine::Field::make("Children", engine::FieldType::Numeric, 1));
    // This field and Unknown are left unfilled in the rows below; their presence in the source
    // must not stop the copying.
    schema.append(engine::Field::make("GridForeColor", engine::FieldType::Integer));
    schema.append(engine::Field::make("Unknown", engine::FieldType::Character, 10));
    engine::Alias* c = core::session().createCursor("Source", schema);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ui::CopyFromDbf("Person", "Source"), 0); // no rows: nothing made
    const qint64 persons = count("Person");
    // Ids 1 and 2 are already used in Person, so keeping the source keys would clash with SetUp's
    // persons. Children = 3 is neither minor nor adult and shows that the value is taken over as
    // it stands.
    ASSERT_TRUE(c->append(
        {{"Id", Value::integer(1)}, {"FIO", Value::text("Первый")}, {"Children", Value::number(3)}}));
    ASSERT_TRUE(c->append(
        {{"Id", Value::integer(2)}, {"FIO", Value::text("Второй")}, {"Children", Value::number(3)}}));
    c->commit(true);
    bool ok = false;
    // The command answers with the key of the last row made. Two rows in source order give last -
    // 1 to "Первый" and last to "Второй".
    const qint64 last = ui::runCommand("CopyFromDbf", {"Person", "Source"}, &ok).toLongLong();
    EXPECT_TRUE(ok);
    EXPECT_EQ(count("Person"), persons + 2);
    EXPECT_GT(last, 2);
    EXPECT_EQ(stored("Person", last, "FIO").toString().trimmed(), "Второй");
    EXPECT_EQ(stored("Person", last - 1, "FIO").toString().trimmed(), "Первый");
    EXPECT_EQ(stored("Person", last, "Children").toInt(), 3);
    // The session is shared, so the cursor is closed here and its name is free again.
    core::session().close("Source");
}

TEST_F(Children2AdultTest, FromTheMinorsEditorTheCopyTakesWhatIsTypedAndLeavesItPending)
{
    ui::registerChildrenForms();
    ui::registerAdultForms();
    qint64 adult = 0;
    // Set up before openForm(), which does not return until the modal editor is closed; the steps
    // run while that call is still waiting.
    uitest::whenModal([&](QWidget* m) {
        auto* e = qobject_cast<ui::ListEditChildren*>(m);
        ASSERT_NE(e, nullptr);
        QApplication::setActiveWindow(e);
        e->activateWindow();
        QCoreApplication::processEvents();
        retype(e->txtPhone, "555");
        ui.answers = {true};
        click(in<QPushButton>(e, "cmdChildren2Adult"));
        EXPECT_EQ(ui.questions.value(0), kAsk);
        EXPECT_EQ(ui.messages.value(0), "Копирование завершено");
        adult = stored("Person", 1, "IdLinkPerson").toInt();
        EXPECT_GT(adult, 2);
        // The open editor has taken over the new link as well, without being reopened.
        EXPECT_EQ(e->IdLinkPerson, adult);
        // The minor's typed phone: in the copy, still pending in his editor, not stored for him.
        EXPECT_EQ(stored("Person", adult, "Phone").toString().trimmed(), "555");
        EXPECT_EQ(stored("Person", 1, "Phone").toString().trimmed(), "123-45");
        // The link is already stored while the typed phone is not, so the command must write the
        // link apart from the pending row. Committing that whole row would have stored 555 for the
        // minor too.
        EXPECT_TRUE(alias(e->workArea())->hasPendingChange());
        EXPECT_EQ(e->txtPhone->text().trimmed(), "555");
        // The phone is still pending, so Cancel asks before dropping it, and this Yes lets the
        // editor close.
        ui.answers = {true};
        e->OkCancel->Cancel();
    });
    ui::openForm("ListEditChildren", {qint64(1)});
    ASSERT_GT(adult, 0);
    // Cancelled: the minor's phone as it was, his link to the copy kept.
    EXPECT_EQ(stored("Person", 1, "Phone").toString().trimmed(), "123-45");
    EXPECT_EQ(stored("Person", 1, "IdLinkPerson").toInt(), adult);
    EXPECT_EQ(stored("Person", adult, "IdLinkPerson").toInt(), 1);
}

} // namespace
