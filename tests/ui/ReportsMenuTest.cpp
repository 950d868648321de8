// The flat material cursor over the delivered tables and the two bars of the print pop-up.
#include "../core/startup/DeliveredFolder.h"
#include "UiTestSupport.h"

#include "core/Data.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "ui/documents/ReportsMenu.h"
#include "ui/documents/Statistics.h"
#include "ui/shell/Windows.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

using engine::Value;

// Stores one offender with two dated addresses, one payer and five materials, 10 to 14, that
// differ in hearing date, offender and deletion mark. Tests build the cursor through
// documents::reports() and read it back with rows().
class FlatReportsTest : public openertest::DeliveredFolderTest
{
  protected:
    void SetUp() override
    {
        uitest::app();
        DeliveredFolderTest::SetUp();
        core::setUserInterface(&ui);
        // The tests switch this session setting, so its value is remembered here and put back in
        // TearDown.
        showDeleted = core::session().showDeleted();
        // The four dictionary rows carry different ids, 1 to 4, so a link followed into the wrong
        // dictionary finds no name.
        add("HB_ProtokolName", {{"Id", Value::integer(1)}, {"Name", Value::text("Протокол")}});
        add("HB_Reshenie", {{"Id", Value::integer(2)}, {"Name", Value::text("Штраф")}});
        add("HB_Work", {{"Id", Value::integer(3)}, {"Name", Value::text("Завод")}});
        add("HB_School", {{"Id", Value::integer(4)}, {"Name", Value::text("Школа №5")}});
        // Adress here is the plain current address, expected for a material without a hearing; the
        // dated ones are in the Adress table below.
        add("Person", {{"Id", Value::integer(1)},
                       {"Children", Value::number(1)},
                       {"FIO", Value::text("Иванов Иван")},
                       {"BirthDay", Value::date(QDate(2008, 5, 1))},
                       {"Adress", Value::text("ул. Новая, 3")},
                       {"IdHB_Work", Value::integer(3)},
                       {"IdHB_School", Value::integer(4)}});
        // Reached through IdParent of material 10. Having a workplace but no school, she shows
        // that the joined text is then "Завод" alone.
        add("Person", {{"Id", Value::integer(2)},
                       {"Children", Value::number(2)},
                       {"FIO", Value::text("Иванова Анна")},
                       {"Dolvn", Value::text("продавец")},
                       {"IdHB_Work", Value::integer(3)}});
        add("Adress", {{"Id", Value::integer(1)},
                       {"IdPerson", Value::integer(1)},
                       {"Date", Value::date(QDate(2020, 1, 1))},
                       {"Town", Value::text("Энск")},
                       {"Street", Value::text("ул. Ленина")},
                       {"House", Value::text("5")},
                       {"Flat", Value::text("12")}});
        // Dated after the latest hearing of the test data, so it must not be picked for any of
        // them.
        add("Adress", {{"Id", Value::integer(2)},
                       {"IdPerson", Value::integer(1)},
                       {"Date", Value::date(QDate(2024, 6, 1))},
                       {"Town", Value::text("Энск")},
                       {"Street", Value::text("ул. Мира")},
                       {"House", Value::text("1")}});
        // The one material with its references filled in. The time is stored as four digits,
        // "2130", and is expected back as "21:30".
        material(10, 1, QDate(2024, 3, 5),
                 {{"IdParent", Value::integer(2)},
                  {"IdHB_ProtokolName", Value::integer(1)},
                  {"IdHB_Reshenie", Value::integer(2)},
                  {"QuorvelTime", Value::text("2130")},
                  {"ProtokolDate", Value::date(QDate(2024, 2, 20))}});
        material(11, 1, QDate(), {{"ProtokolDate", Value::date(QDate(2024, 3, 1))}}); // not heard
        material(12, 0, QDate(2024, 3, 31), {});                                      // no offender
        material(13, 1, QDate(2024, 4, 1), {});                                       // heard the month after
        material(14, 1, QDate(2024, 3, 10), {}, true);                                // marked deleted
    }
    void TearDown() override
    {
        // The cursor is closed while the session's tables are still there, before the base class
        // takes its turn.
        core::session().close(documents::kReportsCursor);
        core::session().setShowDeleted(showDeleted);
        // The names go back to the registry as the program leaves them, for the tests that follow.
        ui::registerForm("prnInfProtokol", QString(), {});
        for (const char* command : {"reports", "ReportsMenu"})
            ui::registerCommand(QString::fromLatin1(command), {});
        DeliveredFolderTest::TearDown();
    }
    // The extra columns come by value, and the three common ones are appended to that copy. Person
    // 0 means no offender, and a null date means not heard yet.
    void material(qint64 id, qint64 person, const QDate& hearing, QVector<QPair<QString, Value>> more,
                  bool deleted = false)
    {
        more << QPair<QString, Value>{"Id", Value::integer(id)}
             << QPair<QString, Value>{"IdPerson", Value::integer(person)}
             << QPair<QString, Value>{"KomissDate", Value::date(hearing)};
        add("Protokol", more, deleted);
    }
    // The cursor's rows by material id: the columns asked for, as texts.
    QMap<qint64, QStringList> rows(const QStringList& columns)
    {
        // The map sorts by material id, so keys() compares the same way whatever order the cursor
        // has.
        QMap<qint64, QStringList> out;
        engine::Alias* c = core::session().alias(documents::kReportsCursor);
        EXPECT_NE(c, nullptr);
        // The expectation above does not stop the function, so a cursor that is not open has to be
        // handled here.
        if (!c) return out;
        // Ends at the end of the cursor or as soon as a move fails, so a failing skip cannot loop
        // forever.
        for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1)) {
            QStringList r;
            for (const QString& col : columns)
                r << c->field(col).toDisplay().trimmed();
            out.insert(c->field("IdProtokol").toInt(), r);
        }
        return out;
    }
    uitest::RecordingUi ui;
    bool showDeleted = false;
};

TEST_F(FlatReportsTest, EveryMaterialNotMarkedDeletedGetsOneFlatRow)
{
    // Material 14 is marked deleted and must be missing even while the session shows deleted rows,
    // so both settings are tried.
    for (bool show : {true, false}) {
        core::session().setShowDeleted(show);
        ASSERT_TRUE(documents::reports());
        // The column order matters below: positions 0 to 3 describe the offender and 7 to 9 the
        // payer.
        const QMap<qint64, QStringList> got =
            rows({"FIO", "BirthDay", "Adress", "WorkSchool", "ProtokolName", "Reshenie", "QuorvelTime",
                  "ParentFIO", "parWorkSchool", "parDolvn", "ProtokolDate"});
        EXPECT_EQ(got.keys(), (QList<qint64>{10, 11, 12, 13})) << "deleted rows shown: " << show;
        // The address as of the hearing: the row of 2020, not the later one; no town.
        EXPECT_EQ(got.value(10), (QStringList{"Иванов Иван", "01.05.2008", "ул. Ленина д.5 кв.12",
                                              "Завод Школа №5", "Протокол", "Штраф", "21:30", "Иванова Анна",
                                              "Завод", "продавец", "20.02.2024"}));
        // Not heard: the current address text; no references: empty names.
        EXPECT_EQ(got.value(11).mid(0, 8), (QStringList{"Иванов Иван", "01.05.2008", "ул. Новая, 3",
                                                        "Завод Школа №5", "", "", "", ""}));
        // No offender, no payer: empty person columns.
        EXPECT_EQ(got.value(12).mid(0, 4), (QStringList{"", "", "", ""}));
        EXPECT_EQ(got.value(12).mid(7, 3), (QStringList{"", "", ""}));
    }
}

TEST_F(FlatReportsTest, ARangeOnADateColumnTakesThatColumnsMaterialsOnly)
{
    struct Case
    {
        QString field;
        // QVariant lets a case give its bounds as dates or as ISO text.
        QVariant from, to;
        QList<qint64> ids;
    };
    // Both ends of the range count: material 12 was heard on 31 March and is taken, 13 on 1 April
    // is not. The second case uses a lower-case name and a single day as text. In the third,
    // material 11 has no hearing but qualifies by its ProtokolDate of 1 March.
    const Case cases[] = {
        {"KomissDate", QDate(2024, 3, 1), QDate(2024, 3, 31), {10, 12}},
        {"komissdate", "2024-03-05", "2024-03-05", {10}},
        {"ProtokolDate", QDate(2024, 2, 1), QDate(2024, 3, 1), {10, 11}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(documents::reports(c.field, c.from, c.to)) << c.field.toStdString();
        EXPECT_EQ(rows({"FIO"}).keys(), c.ids) << c.field.toStdString();
    }
    // A valid range gives no message, neither in the lower-case form nor with text bounds.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(FlatReportsTest, AFieldOutsideTheDateColumnsIsRefusedWithAMessage)
{
    // FIO is a column without dates, and the second text merely begins with a valid name, so the
    // whole field has to match and not its start.
    for (const QString& field : {QString("FIO"), QString("KomissDate) OR (1=1"), QString("Summa")}) {
        // Emptied on each pass so that the count of one belongs to this field.
        ui.messages.clear();
        EXPECT_FALSE(documents::reports(field, QDate(2024, 3, 1), QDate(2024, 3, 31))) << field.toStdString();
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.first(), documents::kReportsBadField.arg(field));
        // A refusal leaves no cursor behind that a caller might take for a result.
        EXPECT_EQ(core::session().alias(documents::kReportsCursor), nullptr);
    }
    // Through the registry as the menus' commands call it.
    ui::registerStatisticsForms();
    // The arguments pass through the registry as variants and must select the same materials, 10
    // and 12, as the direct call did.
    EXPECT_TRUE(ui::runCommand("reports", {"KomissDate", QDate(2024, 3, 1), QDate(2024, 3, 31)}).toBool());
    EXPECT_EQ(rows({"FIO"}).keys(), (QList<qint64>{10, 12}));
}

TEST(ReportsMenu, DefinesTheTwoBarsOfThePrintPopUp)
{
    uitest::app();
    QMainWindow window;
    ui::setMainWindow(nullptr);
    EXPECT_FALSE(ui::ReportsMenu()); // no main window, no pop-up
    ui::setMainWindow(&window);
    // A main window is set, but it has no print menu yet, so there is nothing to define.
    EXPECT_FALSE(ui::ReportsMenu());
    // menuBar() creates the bar on first use. As its child, the menu is destroyed together with
    // the window.
    auto* print = new QMenu("Печать", window.menuBar());
    print->setObjectName("ПЕЧАТЬ");
    // Three old entries: the first two places are to be redefined and the third kept.
    print->addAction("старый 1");
    print->addAction("старый 2");
    print->addAction("третий");
    window.menuBar()->addMenu(print);

    QStringList opened;
    for (const char* form : {"prnInfProtokol", "prnReestrFine"}) {
        const QString name = QString::fromLatin1(form);
        // The name is captured by value because the loop variable is gone by the time the action
        // is triggered; the list is captured by reference to collect the calls.
        ui::registerForm(name, QString(), [&opened, name](const ui::FormArgs&) {
            opened << name;
            return QVariant();
        });
    }
    ASSERT_TRUE(ui::ReportsMenu());
    ASSERT_TRUE(ui::ReportsMenu()); // defined again, not added twice
    const QList<QAction*> bars = print->actions();
    // Still three entries after two calls, so the bars replace what stood in their places.
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[0]->text(), "Информация о рассмотренных делах");
    EXPECT_EQ(bars[1]->text(), "Реестр оплаты штрафов");
    EXPECT_EQ(bars[2]->text(), "третий");
    bars[0]->trigger();
    bars[1]->trigger();
    EXPECT_EQ(opened, (QStringList{"prnInfProtokol", "prnReestrFine"}));
    // These handlers refer to a local list, so they are taken out of the registry before the test
    // returns.
    for (const char* form : {"prnInfProtokol", "prnReestrFine"})
        ui::registerForm(QString::fromLatin1(form), QString(), {});
    // The window lives on the stack, so the shell must let go of its pointer before it is
    // destroyed.
    ui::setMainWindow(nullptr);
}

} // namespace
