// The inquiry letter through its window, read back from the saved letter.
#include "Word2DbfTestSupport.h"

#include "office/Tables.h"
#include "ui/controls/read_textbox.h"
#include "ui/documents/ReestrWindow.h"
#include "ui/documents/Zapros.h"

#include <QLabel>
#include <QTest>

namespace lettertest {
namespace {

// Drives the inquiry window as a user would and compares the saved letter, paragraph by paragraph,
// with the template written in SetUp.
class ZaprosTest : public LetterTest
{
  protected:
    void SetUp() override
    {
        LetterTest::SetUp();
        // Six paragraphs, so the tests can use fixed indexes: 0 the addressee, 1 the person, 2
        // position and place, 3 the commission, 4 the materials' marker and 5 the executor. This
        // needs the folder and the office from the base SetUp.
        makeWriter(templates("Запрос.dot"), {para("Кому: [Кому должность] [Кому ФИО]"),
                                             para("Сведения о [ФИО.РП], [д. рождения] г.р., [Адрес]"),
                                             para("[должность] [Место работы/учебы]"),
                                             para("Председатель [Председатель], секретарь [Секретарь]"),
                                             para("[Материалы]"), para("Исполнитель: [Исполнитель]")});
        // The ids of these rows are what the tests put into IdHB_ProtokolName, IdHB_Reshenie,
        // IdHB_School and IdHB_Work.
        handbook("HB_ProtokolName", 1, "Протокол");
        handbook("HB_ProtokolName", 2, "Представление");
        handbook("HB_Reshenie", 1, "Штраф");
        handbook("HB_Reshenie", 2, "Предупреждение");
        handbook("HB_School", 3, "Школа №5");
        handbook("HB_Work", 4, "Завод");
        const QDate today = QDate::currentDate();
        add("HB_Komiss", {{"Id", Value::integer(1)},
                          {"DateBeg", Value::date(QDate(2020, 1, 1))},
                          {"Predsedatel", Value::text("Сидоров С. С.")},
                          {"Sekretar", Value::text("Орлова О. О.")}});
        // A commission that begins 30 days from now, counted from the current date so that it lies
        // ahead whenever the test runs. The letter must name the other one, in force since 2020.
        add("HB_Komiss", {{"Id", Value::integer(2)},
                          {"DateBeg", Value::date(today.addDays(30))},
                          {"Predsedatel", Value::text("Будущий Б. Б.")},
                          {"Sekretar", Value::text("Будущая Б. Б.")}});
    }
    // The form is opened by one name and its window found by another. The result is null if there
    // is no such window or it has another class, so callers assert it before use.
    ui::prnZaprosPerson* open(qint64 person)
    {
        ui::openForm("prnZaprosPerson", {person});
        auto* w = qobject_cast<ui::prnZaprosPerson*>(ui::findWindow("ofrmprnZaprosPerson"));
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
    // Types through the keyboard instead of setting the text, so the box's own input handling
    // takes part. A missing box fails the test and ends this helper alone.
    void type(QWidget* w, const QString& name, const QString& text)
    {
        auto* box = w->findChild<ui::read_textbox*>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        box->setFocus();
        uitest::typeText(box, text);
    }
};

TEST_F(ZaprosTest, TheLetterListsTheMaterialsOfBothRecordsWithTheDatesStandingOut)
{
    // A minor copied into the adults' list: the materials of both records, by hearing date.
    person(1, 1, "Иванов Иван Иванович", "М",
           {{"BirthDay", Value::date(QDate(2008, 5, 1))},
            {"IdHB_School", Value::integer(3)},
            {"IdLinkPerson", Value::integer(2)}});
    // The adult record that the minor's IdLinkPerson points to; the letter is opened for person 1
    // and must include this record's materials too.
    person(2, 2, "Иванов Иван Иванович", "М");
    address(1, 1, QDate(2020, 1, 1), "620014", "Энск", "ул. Ленина", "5", "12");
    material(10, 1, 1, QDate(2024, 3, 12),
             {{"IdHB_ProtokolName", Value::integer(1)},
              {"QuorvelText", Value::text("Кража")},
              {"IdHB_Reshenie", Value::integer(1)}});
    // Belongs to the linked record and has no hearing date, so it must come first in the list and
    // without a date.
    material(11, 2, 2, QDate(),
             {{"IdHB_ProtokolName", Value::integer(2)},
              {"QuorvelText", Value::text("Драка")},
              {"IdHB_Reshenie", Value::integer(2)}});
    material(12, 1, 1, QDate(2023, 1, 10),
             {{"IdHB_ProtokolName", Value::integer(1)},
              {"QuorvelText", Value::text("Шум")},
              {"IdHB_Reshenie", Value::integer(2)}});
    material(13, 1, 9, QDate(2023, 1, 11), {{"QuorvelText", Value::text("Чужой")}}); // another person's

    ui::prnZaprosPerson* w = open(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Запрос по нарушителю");
    EXPECT_EQ(w->lblAddressee->text(), "Куму направлен запрос:");
    EXPECT_EQ(w->txtDolvn->maxLength(), 230);
    uitest::screenshot(w, "prnZaprosPerson");
    type(w, "txtDolvn", "начальнику ОВД");
    type(w, "txtFIO", "Кузнецову К. К.");
    QTest::mouseClick(w->cmdWord, Qt::LeftButton);
    EXPECT_TRUE(w->cmdWord->lastResult) << errors().join(" | ").toStdString();
    ASSERT_EQ(shown().size(), 1) << errors().join(" | ").toStdString();
    // The path comes from the program's own message, so the file read is the one the user would be
    // shown.
    const TextDocument doc = readText(shown().first());
    const QStringList t = doc.texts();
    // Stops before the indexes below could run past the end, for instance if the letter could not
    // be read.
    ASSERT_GE(t.size(), 10);
    // The name is put into the genitive and the date written as day, month, year. The address is
    // made of town, street, house and flat; the index 620014 does not appear. The school gives
    // "учащегося" as the position.
    EXPECT_EQ(t.mid(0, 4),
              (QStringList{"Кому: начальнику ОВД Кузнецову К. К.",
                           "Сведения о Иванова Ивана Ивановича, 01.05.2008 г.р., Энск ул. Ленина д.5 кв.12",
                           "учащегося Школа №5", "Председатель Сидоров С. С., секретарь Орлова О. О."}));
    // Each material takes two paragraphs, a heading and then its text with the decision, so three
    // of them fill 4 to 9. They are ordered by date across both records, the undated one first.
    EXPECT_EQ(t.mid(4, 6), (QStringList{"Представление", "Драка Предупреждение", "10.01.2023 - Протокол",
                                        "Шум Предупреждение", "12.03.2024 - Протокол", "Кража Штраф"}));
    // What stood after the marker in its paragraph follows the list.
    EXPECT_EQ(t.mid(10, 2), (QStringList{"", "Исполнитель: Петрова А. А."}));
    // The date and its dash in bold, the kind plain; an entry without a date has no bold part.
    ASSERT_EQ(doc.paragraphs[6].portions.size(), 2);
    EXPECT_EQ(doc.paragraphs[6].portions[0].text, "10.01.2023 - ");
    EXPECT_TRUE(doc.paragraphs[6].portions[0].bold);
    EXPECT_FALSE(doc.paragraphs[6].portions[1].bold);
    for (const Portion& p : doc.paragraphs[4].portions)
        EXPECT_FALSE(p.bold);
    // Printing must leave the window open.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ZaprosTest, WithoutMaterialsTheMarkerStaysAndAWorkerIsNamedByHisPosition)
{
    // An adult with both a workplace and a school: the letter must use the work, giving "слесаря
    // Завод", and ignore the school.
    person(5, 2, "Петров Петр Петрович", "М",
           {{"IdHB_Work", Value::integer(4)},
            {"Dolvn", Value::text("слесаря")},
            {"IdHB_School", Value::integer(3)}});
    ui::prnZaprosPerson* w = open(5);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->cmdWord, Qt::LeftButton);
    ASSERT_EQ(shown().size(), 1) << errors().join(" | ").toStdString();
    const QStringList t = readText(shown().first()).texts();
    ASSERT_GE(t.size(), 6);
    // Both boxes were left empty; the two spaces are the one after the colon and the one between
    // the two markers.
    EXPECT_EQ(t[0], "Кому:  ");
    // A missing birth date leaves its place empty, hence the double space before "г.р.", while a
    // missing address is replaced by words.
    EXPECT_EQ(t[1], "Сведения о Петрова Петра Петровича,  г.р., Адрес не задан");
    EXPECT_EQ(t[2], "слесаря Завод");
    // With no materials the marker is not removed but stays in the letter as text.
    EXPECT_EQ(t[4], "[Материалы]");
}

TEST_F(ZaprosTest, TypedRunsSwitchTheMarkersWeightAndGoToTheStartWithoutAMarker)
{
    // The first flag asks for the opposite of the marker's weight, not for bold as such: the date
    // comes out bold at a plain marker and plain at a bold one.
    const QList<office::TextRun> runs{{"01.02.2024 - ", true, false}, {"Протокол", false, true}};
    struct Case
    {
        bool boldMarker, withMarker;
        QStringList texts; // the first paragraphs
        bool dateBold, restBold;
    };
    // Without a marker the third case expects the runs in front of "до", at the very start, and
    // the empty middle paragraph unchanged.
    const Case cases[] = {
        {false, true, {"до", "01.02.2024 - Протокол", "", "после"}, true, false},
        {true, true, {"до", "01.02.2024 - Протокол", "", "после"}, false, true},
        {false, false, {"01.02.2024 - Протокол", "до", "", "после"}, true, false},
    };
    for (const Case& c : cases) {
        // Messages of the previous case would otherwise still count in shown(), which must hold
        // exactly one path per case.
        ui.messages.clear();
        makeWriter(templates("Список.dot"),
                   {para("до"), para(c.withMarker ? "[Материалы]" : "", c.boldMarker), para("после")});
        ASSERT_TRUE(office::WordCreate("Список"));
        // Starts with the opposite of the expected answer, so the check below fails if the call
        // does not set it.
        bool found = !c.withMarker;
        EXPECT_TRUE(office::WordTypeAtMarker("[Материалы]", runs, &found));
        EXPECT_EQ(found, c.withMarker);
        ASSERT_TRUE(office::WordPrint());
        ASSERT_EQ(shown().size(), 1);
        const TextDocument doc = readText(shown().first());
        EXPECT_EQ(doc.texts().mid(0, c.texts.size()), c.texts) << c.boldMarker << c.withMarker;
        // The entry stands in the marker's place, after "до", or in front of everything when there
        // is no marker.
        const Paragraph& entry = doc.paragraphs[c.withMarker ? 1 : 0];
        // The two runs must differ in weight to be read as two portions; with equal weight they
        // could be read as one.
        ASSERT_EQ(entry.portions.size(), 2);
        EXPECT_EQ(entry.portions[0].bold, c.dateBold) << c.boldMarker << c.withMarker;
        EXPECT_EQ(entry.portions[1].bold, c.restBold) << c.boldMarker << c.withMarker;
    }
}

TEST_F(ZaprosTest, AMissingTemplateIsSaidAndNothingSucceeds)
{
    // SetUp has just written this template, so it has to be removed after that and before the
    // button is pressed.
    QFile::remove(templates("Запрос.dot"));
    person(5, 2, "Петров Петр Петрович");
    ui::prnZaprosPerson* w = open(5);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->cmdWord, Qt::LeftButton);
    EXPECT_FALSE(w->cmdWord->lastResult);
    // Exactly one message, the one about the template: no second error may follow, and no saved
    // document may be announced.
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().startsWith("Шаблон ")) << errors().first().toStdString();
    EXPECT_TRUE(shown().isEmpty());
}

} // namespace
} // namespace lettertest
