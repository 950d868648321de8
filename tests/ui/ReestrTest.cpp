// The registers of heard materials and of fines through their windows, read back from the saved
// documents and from the copies left in TEMP.
#include "Word2DbfTestSupport.h"

#include "core/Dates.h"
#include "ui/controls/chk.h"
#include "ui/controls/read_textbox.h"
#include "ui/documents/ReestrCommon.h"
#include "ui/documents/ReestrFine.h"
#include "ui/documents/ReestrProtokol.h"
#include "ui/forms/Calendar.h"

#include <QTest>
#include <QToolButton>

namespace lettertest {
namespace {

// Drives the two register windows by keyboard and mouse, then reads the documents they produce and
// compares titles, table rows and totals with texts written out by hand. This base fixture holds
// the people and handbook entries both registers share, while the derived fixtures add the
// templates and the materials that refer to those people by Id. A test opens a window, sets dates
// and kinds through period(), clicks a button and reads the result. period() has to come before
// the click, because the register is filled from what the boxes hold at that moment.
class ReestrTest : public LetterTest
{
  protected:
    void SetUp() override
    {
        LetterTest::SetUp();
        handbook("HB_Statya", 1, "ст. 20.1");
        handbook("HB_School", 3, "Школа №5");
        handbook("HB_Work", 4, "Завод");
        handbook("HB_Oplata", 1, "Касса");
        handbook("HB_Oplata", 2, "Банк");
        // Ivanov is the fully described person. Having both a work place and a school, he yields
        // the joined cell "Завод / Школа №5" in the expected rows.
        person(1, 1, "Иванов Иван Иванович", "М",
               {{"BirthDay", Value::date(QDate(2008, 5, 1))},
                {"BirthPlace", Value::text("г. Энск")},
                {"IdHB_Work", Value::integer(4)},
                {"IdHB_School", Value::integer(3)}});
        // Only the Adress text of this person is set and he gets no address() row. The fines
        // register is expected to print "Адрес не задан" for him, so that text must not reach the
        // document.
        person(2, 2, "Петров Петр Петрович", "М", {{"Adress", Value::text("ул. Старая, 1")}});
        // Nothing but name and sex is given, which produces the blank birth and work cells in the
        // expected row.
        person(3, 3, "Сидоров Олег Петрович", "М");
        person(5, 2, "Козлов Павел Ильич", "М"); // a minor once, an adult now
        // Printed as "Энск ул. Ленина д.5 кв.12"; the postal index 620014 is not part of the
        // expected cell.
        address(1, 1, QDate(2020, 1, 1), "620014", "Энск", "ул. Ленина", "5", "12");
    }
    // The form is opened by its registered name but found again by its window name, hence two
    // arguments. A wrong window type also ends as null, because of the cast. The EXPECT records
    // the failure without stopping anything, so callers must check the pointer themselves before
    // using it.
    template <typename W> W* open(const QString& form, const QString& window)
    {
        ui::openForm(form);
        auto* w = qobject_cast<W*>(ui::findWindow(window));
        EXPECT_NE(w, nullptr) << window.toStdString();
        if (w) {
            // Keys and clicks are sent right after this, so the window has to be on screen first.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
    // Types a date over a date box and leaves it, as the user does.
    void typeDate(ui::read_textbox* box, const QDate& d)
    {
        box->setFocus();
        // Without the selection the typed characters would be mixed into the date already in the
        // box instead of replacing it.
        box->selectAll();
        uitest::typeText(box, d.toString("dd.MM.yyyy"));
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // Space toggles the box, so pressing it on a box already in the wanted state would turn it the
    // wrong way; hence the early return. The closing check catches a box that did not react to the
    // key.
    void tick(ui::chk* box, bool on)
    {
        if (box->isChecked() == on) return;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(box->isChecked(), on);
    }
    // Sets all three kind boxes whatever they held before, so a window used for several runs
    // carries nothing over from the previous one.
    void period(ui::ReestrWindow* w, const QDate& from, const QDate& to, bool children, bool adult,
                bool other)
    {
        typeDate(w->txtDateBegin, from);
        typeDate(w->txtDateEnd, to);
        // Both dates are read back only after both are typed, since in between the start can lie
        // after the end: going from March 2024 to January 2025, the box pair briefly holds
        // 01.01.2025 and 31.03.2024. A failed ASSERT leaves only this helper; the calling test
        // goes on.
        ASSERT_EQ(w->dateBegin(), from);
        ASSERT_EQ(w->dateEnd(), to);
        tick(w->chkChildren, children);
        tick(w->chkAdult, adult);
        tick(w->chkOther, other);
    }
};

// --- the register of heard materials ---

class ReestrProtokolTest : public ReestrTest
{
  protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        QStringList heads;
        for (int i = 1; i <= 15; ++i)
            heads << QString::number(i);
        // The marker cell plus the 14 blanks added for 2 to 15 makes 15 cells, the same width as
        // the heading row.
        QStringList data{"[Таблица]"};
        for (int i = 2; i <= 15; ++i)
            data << "";
        // Paragraph order matters: the tests read the title as text 0 and the period as text 1.
        makeWriter(templates("Реестр поступивших протоколов.dot"),
                   {para("[Заголовок]"), para("за [период]"), table({heads, data}),
                    para("Исполнитель: [Исполнитель], [Дата заполнения]")});
        // Fills every column of the register. QuorvelTime is stored as the bare digits "2130" and
        // expected in the document as "21:30".
        material(10, 1, 1, QDate(2024, 3, 5),
                 {{"ProtokolDate", Value::date(QDate(2024, 2, 20))},
                  {"ProtokolNomer", Value::text("12")},
                  {"IdHB_Statya", Value::integer(1)},
                  {"QuorvelDate", Value::date(QDate(2024, 2, 19))},
                  {"QuorvelTime", Value::text("2130")},
                  {"QuorvelMesto", Value::text("парк")},
                  {"QuorvelText", Value::text("Шум")},
                  {"KomissMera", Value::text("Штраф")}});
        // Heard on the same day as material 10 but with an earlier QuorvelDate, 1 February against
        // 19 February. It is expected above material 10, so rows of one hearing day do not simply
        // follow the Id.
        material(11, 3, 3, QDate(2024, 3, 5), {{"QuorvelDate", Value::date(QDate(2024, 2, 1))}});
        // The only material of kind 2 heard in March: it must be absent when adults are unticked
        // and stand alone when only they are ticked.
        material(12, 2, 2, QDate(2024, 3, 20));
        material(13, 1, 1, QDate(2024, 4, 2));  // heard after the period
        // Its date and kind would both fit the March run, so the missing person alone keeps it
        // out.
        material(14, 1, 0, QDate(2024, 3, 10)); // no offender: never listed
    }
};

TEST_F(ReestrProtokolTest, TheWindowOpensOnTheCurrentMonthWithNoKindTicked)
{
    auto* w = open<ui::prnReestrProtokol>("prnReestrProtokol", "ofrmprnReestrProtokol");
    ASSERT_NE(w, nullptr);
    uitest::screenshot(w, "prnReestrProtokol");
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w->windowTitle(), "Реестр рассмотренных материалов");
    EXPECT_EQ(w->dateBegin(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(w->dateEnd(), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_TRUE(w->kinds().isEmpty());
    EXPECT_EQ(w->chkChildren->text(), "Несовершеннолетние");
}

// The window opens with both dates in the current month, so the expected end date can be built
// from the year and month of the start date.
TEST_F(ReestrProtokolTest, TheCalendarPictureBesideABoxSetsThatBoxOnly)
{
    auto* w = open<ui::prnReestrProtokol>("prnReestrProtokol", "ofrmprnReestrProtokol");
    ASSERT_NE(w, nullptr);
    const QDate begin = w->dateBegin();
    bool picked = false;
    // The handler is set up before the click because the calendar is modal and has to be answered
    // while it is open. The flag tells afterwards whether a day was really clicked.
    uitest::whenModal([&](QWidget* m) {
        auto* cal = dynamic_cast<ui::Calendar*>(m);
        ASSERT_NE(cal, nullptr);
        // The 42 buttons are six weeks of seven days. The 15th exists in every month and can
        // appear only once in such a grid, so the choice is unambiguous.
        for (int n = 1; n <= 42; ++n)
            if (cal->dayButton(n)->isEnabled() && cal->dayButton(n)->text() == "15") {
                picked = true;
                QTest::mouseClick(cal->dayButton(n), Qt::LeftButton);
                return;
            }
        // Reached when no button matched; closing the calendar keeps the test from hanging, and
        // the flag, still false, then fails it.
        m->close();
    });
    QTest::mouseClick(w->imgDateEnd, Qt::LeftButton);
    ASSERT_TRUE(picked);
    EXPECT_EQ(w->dateEnd(), QDate(begin.year(), begin.month(), 15));
    EXPECT_EQ(w->dateBegin(), begin);
}

// With minors and others ticked for March, materials 11 and 10 remain: 12 is of the unticked kind,
// 13 was heard in April and 14 has no person. Two rows and the heading give a table of three.
TEST_F(ReestrProtokolTest, TheHeardMaterialsOfTheTickedKindsFillOneRowEach)
{
    auto* w = open<ui::prnReestrProtokol>("prnReestrProtokol", "ofrmprnReestrProtokol");
    ASSERT_NE(w, nullptr);
    period(w, QDate(2024, 3, 1), QDate(2024, 3, 31), true, false, true);
    QTest::mouseClick(w->cmdWord, Qt::LeftButton);
    EXPECT_TRUE(w->cmdWord->lastResult) << errors().join(" | ").toStdString();
    ASSERT_EQ(shown().size(), 1) << errors().join(" | ").toStdString();
    const QStringList saved = copies("Реестр поступивших протоколов");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.first().endsWith(".doc"));
    // The document shown to the user and the copy left in TEMP must agree, so both go through the
    // same checks.
    for (const QString& file : {shown().first(), saved.first()}) {
        const TextDocument doc = readText(file);
        // Minors and others ticked: the minors' title all the same.
        EXPECT_EQ(doc.texts().value(0),
                  "Информация о несовершеннолетних, материалы по которым рассмотрены на заседаниях комиссий");
        EXPECT_EQ(doc.texts().value(1), "за период с 01.03.2024 по 31.03.2024");
        EXPECT_TRUE(doc.texts().contains("Исполнитель: Петрова А. А., " +
                                         core::DateLitere(QDate::currentDate()) + " г."));
        ASSERT_EQ(doc.tables.size(), 1);
        const QVector<QStringList>& t = doc.tables.first();
        ASSERT_EQ(t.size(), 3);
        // A missing address is spelled out as "Адрес не задан", while other missing values, the
        // birth date included, leave the cell empty.
        EXPECT_EQ(t[1], (QStringList{"1", "Сидоров Олег Петрович", "", "", "Адрес не задан", "", "", "", "",
                                     "01.02.2024", "", "", "", "", "05.03.2024"}));
        EXPECT_EQ(t[2], (QStringList{"2", "Иванов Иван Иванович", "01.05.2008", "г. Энск",
                                     "Энск ул. Ленина д.5 кв.12", "ст. 20.1", "20.02.2024", "12",
                                     "Завод / Школа №5", "19.02.2024", "21:30", "парк", "Шум", "Штраф",
                                     "05.03.2024"}));
    }
}

// A period of one day is written "за 01.01.2025", without the "с ... по" form. Ticking minors
// together with adults gives the general title, unlike minors together with others, which keeps
// the minors' one.
TEST_F(ReestrProtokolTest, AnEmptyPeriodLeavesTheMarkerAndEachRunKeepsACopyOfItsOwn)
{
    auto* w = open<ui::prnReestrProtokol>("prnReestrProtokol", "ofrmprnReestrProtokol");
    ASSERT_NE(w, nullptr);
    period(w, QDate(2025, 1, 1), QDate(2025, 1, 1), true, true, false);
    QTest::mouseClick(w->cmdWord, Qt::LeftButton);
    QTest::mouseClick(w->cmdWord, Qt::LeftButton);
    EXPECT_TRUE(w->cmdWord->lastResult);
    ASSERT_EQ(shown().size(), 2) << errors().join(" | ").toStdString();
    const QStringList saved = copies("Реестр поступивших протоколов");
    ASSERT_EQ(saved.size(), 2); // two runs, two copies
    const TextDocument doc = readText(saved.last());
    EXPECT_EQ(doc.texts().value(0), "Информация о материалах рассмотренных на заседании комиссий");
    EXPECT_EQ(doc.texts().value(1), "за 01.01.2025");
    ASSERT_EQ(doc.tables.size(), 1);
    // The heading and the untouched marker row: with nothing to list, the template row is neither
    // filled nor removed.
    ASSERT_EQ(doc.tables.first().size(), 2);
    EXPECT_EQ(doc.tables.first()[1].first(), "[Таблица]");
}

TEST_F(ReestrProtokolTest, TheOpenDocumentProfileFillsItsOwnTemplateAndKeepsAnOpenDocumentCopy)
{
    // Set before the window is opened and the button clicked, so that the whole run uses the
    // OpenDocument profile.
    core::globals().plOpenOffice = true;
    QStringList heads, data{"[Таблица]"};
    for (int i = 1; i <= 15; ++i)
        heads << QString::number(i);
    for (int i = 2; i <= 15; ++i)
        data << "";
    // The .dot template from SetUp still exists beside this one, so the .odt ending of the copy
    // shows which profile was used. The last argument names the office export filter for a text
    // template.
    makeWriter(templates("Реестр поступивших протоколов.ott"), {para("[Заголовок]"), table({heads, data})},
               "writer8_template");
    auto* w = open<ui::prnReestrProtokol>("prnReestrProtokol", "ofrmprnReestrProtokol");
    ASSERT_NE(w, nullptr);
    period(w, QDate(2024, 3, 1), QDate(2024, 3, 31), false, true, false);
    QTest::mouseClick(w->cmdWord, Qt::LeftButton);
    EXPECT_TRUE(w->cmdWord->lastResult) << errors().join(" | ").toStdString();
    const QStringList saved = copies("Реестр поступивших протоколов");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.first().endsWith(".odt"));
    const TextDocument doc = readText(saved.first());
    EXPECT_EQ(doc.texts().value(0),
              "Информация о взрослых, материалы по которым рассмотрены на заседаниях комиссий");
    ASSERT_EQ(doc.tables.size(), 1);
    ASSERT_EQ(doc.tables.first().size(), 2);
    // Only the number and the name are compared; they are enough to show that material 12 was the
    // one picked.
    EXPECT_EQ(doc.tables.first()[1].mid(0, 2), (QStringList{"1", "Петров Петр Петрович"}));
}

// --- the fines registers ---

class ReestrFineTest : public ReestrTest
{
  protected:
    // Both registers get the same body under different file names, so one set of checks serves
    // either button. The first table has nine columns for the fines, the second sums them by kind
    // of payment.
    void SetUp() override
    {
        ReestrTest::SetUp();
        for (const char* name : {"Реестр штрафов.dot", "Реестр оплаченных штрафов.dot"})
            makeWriter(
                templates(QString::fromUtf8(name)),
                {para("Штрафы за [период]"),
                 table({{"№", "ФИО", "Адрес", "Работа", "Дата", "Статья", "Сумма", "Оплачен", "Оплата"},
                        {"[Таблица]", "", "", "", "", "", "", "", ""}}),
                 para("Свод"), table({{"Вид оплаты", "Сумма"}, {"[Оплата]", ""}}),
                 para("Наложено: [Сумма наложенных штрафов]"), para("Оплачено: [Сумма оплаченных штрафов]"),
                 para("Исполнитель: [Исполнитель]")});
        // Heard and paid in March, so it belongs to both registers for that month.
        material(1, 1, 1, QDate(2024, 3, 5),
                 {{"Summa", Value::number(500)},
                  {"IdHB_Oplata", Value::integer(1)},
                  {"OplataDate", Value::date(QDate(2024, 3, 20))},
                  {"IdHB_Statya", Value::integer(1)}});
        // Never paid: it counts as imposed and falls under the empty kind of payment in the
        // summary. The half checks the two decimals, "1200,50".
        material(2, 2, 2, QDate(2024, 3, 10), {{"Summa", Value::number(1200.5)}});
        // Heard in February but paid in March, so the March register of imposed fines must omit it
        // and the one of paid fines must include it.
        material(3, 1, 1, QDate(2024, 2, 1),
                 {{"Summa", Value::number(300)},
                  {"IdHB_Oplata", Value::integer(2)},
                  {"OplataDate", Value::date(QDate(2024, 3, 15))}});
        material(4, 1, 1, QDate(2024, 3, 7), {{"Summa", Value::number(0)}}); // no fine
        // The material is of kind 1 while person 5 is of kind 2, which shows whose kind the filter
        // looks at.
        material(5, 1, 5, QDate(2024, 3, 25), {{"Summa", Value::number(100)}});
        material(6, 1, 0, QDate(2024, 3, 26), {{"Summa", Value::number(50)}}); // no offender
    }
};

TEST_F(ReestrFineTest, TheWindowOpensOnTheCurrentMonthWithEveryKindTicked)
{
    auto* w = open<ui::prnReestrFine>("prnReestrFine", "ofrmprnReestrFine");
    ASSERT_NE(w, nullptr);
    uitest::screenshot(w, "prnReestrFine");
    EXPECT_EQ(w->windowTitle(), "Реестр оплаты штрафов");
    EXPECT_EQ(w->kinds(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(w->cmdImposed->text(), "Наложено");
    EXPECT_EQ(w->cmdPaid->text(), "Оплачено");
    EXPECT_EQ(w->cmdExit->text(), "Выход");
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    // Lets the events left by closing be handled before the window is looked up again.
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::findWindow("ofrmprnReestrFine"), nullptr);
}

// One window serves all cases in turn, so this also checks that a run leaves nothing behind in the
// next one.
TEST_F(ReestrFineTest, EachRegisterListsItsFinesWithTheSummaryAndTheTotals)
{
    const QStringList ivanov{"Иванов Иван Иванович", "Энск ул. Ленина д.5 кв.12", "Завод / Школа №5"};
    struct Case
    {
        bool paid;
        QDate from, to;
        bool children, adult, other;
        QVector<QStringList> fines;   // rows of the fines table after the heading
        QVector<QStringList> summary; // rows of the summary table after the heading
        QString imposed, paidTotal;
    };
    // The totals follow from the listed rows. In the first case 500 + 1200,50 + 100 gives 1800,50
    // imposed, of which 500 is paid; the unpaid 1200,50 + 100 make the 1300,50 under the empty
    // kind of payment. In the register of paid fines both totals are 300 + 500 = 800, because only
    // paid fines are listed.
    const Case cases[] = {
        {false,
         QDate(2024, 3, 1),
         QDate(2024, 3, 31),
         true,
         true,
         true,
         {{"1", ivanov[0], ivanov[1], ivanov[2], "05.03.2024", "ст. 20.1", "500,00", "20.03.2024", "Касса"},
          {"2", "Петров Петр Петрович", "Адрес не задан", "", "10.03.2024", "", "1200,50", "", ""},
          {"3", "Козлов Павел Ильич", "Адрес не задан", "", "25.03.2024", "", "100,00", "", ""}},
         {{"", "1300,50"}, {"Касса", "500,00"}},
         "1800,50",
         "500,00"},
        // The kind of the material decides: Козлов's fine was imposed on a minor.
        {false,
         QDate(2024, 3, 1),
         QDate(2024, 3, 31),
         true,
         false,
         false,
         {{"1", ivanov[0], ivanov[1], ivanov[2], "05.03.2024", "ст. 20.1", "500,00", "20.03.2024", "Касса"},
          {"2", "Козлов Павел Ильич", "Адрес не задан", "", "25.03.2024", "", "100,00", "", ""}},
         {{"", "100,00"}, {"Касса", "500,00"}},
         "600,00",
         "500,00"},
        // Paid in the period, whenever heard.
        {true,
         QDate(2024, 3, 1),
         QDate(2024, 3, 31),
         true,
         true,
         true,
         {{"1", ivanov[0], ivanov[1], ivanov[2], "01.02.2024", "", "300,00", "15.03.2024", "Банк"},
          {"2", ivanov[0], ivanov[1], ivanov[2], "05.03.2024", "ст. 20.1", "500,00", "20.03.2024", "Касса"}},
         {{"Банк", "300,00"}, {"Касса", "500,00"}},
         "800,00",
         "800,00"},
        // An empty period: the markers stay, the totals are zero.
        {false,
         QDate(2025, 1, 1),
         QDate(2025, 1, 31),
         true,
         true,
         true,
         {{"[Таблица]", "", "", "", "", "", "", "", ""}},
         {{"[Оплата]", ""}},
         "0,00",
         "0,00"},
    };
    auto* w = open<ui::prnReestrFine>("prnReestrFine", "ofrmprnReestrFine");
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        // Shown documents pile up over the cases, so each run is measured by the one document it
        // adds.
        const qsizetype before = shown().size();
        period(w, c.from, c.to, c.children, c.adult, c.other);
        ui::ReestrButton* button = c.paid ? w->cmdPaid : w->cmdImposed;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->lastResult) << errors().join(" | ").toStdString();
        ASSERT_EQ(shown().size(), before + 1) << errors().join(" | ").toStdString();
        EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
        const TextDocument doc = readText(shown().last());
        ASSERT_EQ(doc.tables.size(), 2);
        // Skipping the heading row leaves exactly the rows the case describes, so a surplus row
        // fails as well as a missing one.
        EXPECT_EQ(doc.tables[0].mid(1), c.fines) << c.from.toString().toStdString();
        EXPECT_EQ(doc.tables[1].mid(1), c.summary) << c.from.toString().toStdString();
        EXPECT_TRUE(doc.texts().contains("Наложено: " + c.imposed)) << doc.texts().join("|").toStdString();
        EXPECT_TRUE(doc.texts().contains("Оплачено: " + c.paidTotal));
        EXPECT_TRUE(doc.texts().contains("Исполнитель: Петрова А. А."));
        EXPECT_EQ(doc.texts().value(0), "Штрафы за " + documents::periodText(c.from, c.to));
    }
    // Every run left a copy of its own.
    EXPECT_EQ(copies("Реестр штрафов").size(), 3) << copies("Реестр штрафов").join(" | ").toStdString()
                                                  << " shown " << shown().join(" | ").toStdString();
    // Three of the four cases use the button for imposed fines and one the button for paid fines.
    EXPECT_EQ(copies("Реестр оплаченных штрафов").size(), 1);
}

TEST_F(ReestrFineTest, AMissingTemplateOrAGoneOfficeIsNoSuccess)
{
    auto* w = open<ui::prnReestrFine>("prnReestrFine", "ofrmprnReestrFine");
    ASSERT_NE(w, nullptr);
    // Removed after the window is open, so the failure has to be noticed at the click.
    QFile::remove(templates("Реестр оплаченных штрафов.dot"));
    QTest::mouseClick(w->cmdPaid, Qt::LeftButton);
    EXPECT_FALSE(w->cmdPaid->lastResult);
    ASSERT_FALSE(errors().isEmpty());
    EXPECT_TRUE(errors().first().startsWith("Шаблон "));

    // The office dies while the register is being filled.
    ui.messages.clear();
    // The filling is called directly instead of through the button, because the office has to be
    // killed between creating the document and filling it. Creation must succeed first, otherwise
    // the later failures would prove nothing about a lost office.
    ASSERT_TRUE(office::WordCreate(documents::kReestrFineTemplate));
    office::Session::instance().kill();
    EXPECT_FALSE(documents::reestrFineFill(documents::FineRegister::Imposed, QDate(2024, 3, 1),
                                           QDate(2024, 3, 31), {1, 2, 3}));
    // Printing after the loss must report failure too, not only the filling.
    EXPECT_FALSE(office::WordPrint());
}

} // namespace
} // namespace lettertest
