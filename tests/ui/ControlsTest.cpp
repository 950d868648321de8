// The bound input controls: the calculator and the calendar from a box, grouped parts of a
// field, check boxes and Enter, placeholder tool tips, and the incremental search of the base
// form over a few thousand rows.
#include "UiTestSupport.h"

#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/oform.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using namespace uitest;

// Fixture around one form. Tests create bound controls as children of form, put them in its layout
// with add(), and reach the data behind them through people(). fakeTools() replaces the two pop-up
// tools, so opening one is recorded in opened and answered at once instead of waiting for a user.
// fakeTools() does not clear that list, so a test that counts several openings clears it itself.
class ControlsTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        addPeople({QStringLiteral("Иванов")});
        form = new ui::oform(QStringLiteral("ofrmControls"));
        layout = new QVBoxLayout(form);
    }
    void TearDown() override
    {
        // The fake tools capture this fixture, so they must not stay registered once it is
        // destroyed.
        ui::registerToolkitForms(); // the real pop-up tools again for later tests
        UiTest::TearDown();
    }
    template <class B> B* add(B* b)
    {
        layout->addWidget(b);
        return b;
    }
    void showForm()
    {
        form->show();
        // Qt gives keyboard focus to a widget in the active window, so tests that call setFocus()
        // and send keys go through here first; processEvents() lets the pending show and focus
        // events arrive.
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
    }
    // A calculator and a calendar that answer as a user would and record what they were opened with.
    void fakeTools(std::optional<double> number, std::optional<QDate> day)
    {
        ui::registerForm("Calculator", "ofrmCalculator", [this, number](const ui::FormArgs& a) {
            opened << "Calculator " + a.value(0).toString();
            // The answer travels through the global, and the returned QVariant stays empty. With
            // no number the global is left alone, which is how closing the tool without a result
            // looks to the box.
            if (number) core::globals().CalculatorValue = *number;
            return QVariant();
        });
        ui::registerForm("Calendar", "ofrmCalendar", [this, day](const ui::FormArgs& a) {
            opened << "Calendar " + a.value(0).toDate().toString("dd.MM.yyyy");
            if (day) core::globals().CalendarDate = *day;
            return QVariant();
        });
    }
    engine::Alias* people() { return core::session().alias("People"); }
    ui::oform* form = nullptr;
    QVBoxLayout* layout = nullptr;
    QStringList opened;
};

TEST_F(ControlsTest, ANumberBoxTakesTheCalculatorsResultOnlyWhenItDiffers)
{
    ui::read_textbox* box = add(new ui::read_textbox(form, "txtSumma"));
    box->setControlSource("People.Summa");
    ASSERT_TRUE(people()->setField("Summa", engine::Value::number(12.5)));
    box->Refresh();
    showForm();
    struct Case
    {
        std::optional<double> answer;
        double expected;
        bool pending;
    } cases[] = {{std::nullopt, 12.5, true}, {12.5, 12.5, true}, {20.0, 20.0, true}};
    // Each pass ends by putting 12.5 back into the field and the box, so the calculator opens on
    // 12.5 in the next one too. No answer and an answer of 12.5 both leave 12.5; an answer of 20
    // goes into the field.
    for (const Case& c : cases) {
        opened.clear();
        fakeTools(c.answer, std::nullopt);
        box->RightClick();
        EXPECT_EQ(opened, QStringList{"Calculator 12.5"});
        EXPECT_DOUBLE_EQ(people()->field("Summa").toDouble(), c.expected);
        ASSERT_TRUE(people()->setField("Summa", engine::Value::number(12.5)));
        box->Refresh();
    }
    // Ctrl+Enter does what the right click does; Ctrl+Shift+Enter is an ordinary key.
    opened.clear();
    fakeTools(7.0, std::nullopt);
    box->setFocus();
    // The combination that must do nothing is sent first, while opened is empty; the single entry
    // counted at the end therefore comes from Ctrl+Enter alone.
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(opened.isEmpty());
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(box->text(), "7,00");
}

TEST_F(ControlsTest, ATextBoxTakesTheResultWithItsDecimals)
{
    ui::read_textbox* box = add(new ui::read_textbox(form, "txtCode"));
    box->setControlSource("People.Code");
    // The field is text with a decimal comma. "12,5" reaches the calculator as the number 12.5,
    // and 7.25 comes back as the text "7,25", so the separator is converted in both directions.
    ASSERT_TRUE(people()->setField("Code", engine::Value::text("12,5")));
    box->Refresh();
    fakeTools(7.25, std::nullopt);
    box->RightClick();
    EXPECT_EQ(opened, QStringList{"Calculator 12.5"});
    EXPECT_EQ(people()->field("Code").toString(), "7,25");
}

TEST_F(ControlsTest, AReadOnlyBoxTakesNoResult)
{
    ui::read_textbox* box = add(new ui::read_textbox(form, "txtSumma"));
    box->setControlSource("People.Summa");
    box->setReadOnly(true);
    // The calculator still opens on a read-only box, so the fake has an answer of 99 to give; the
    // checks below show it reaching neither the field, which stays 0, nor the pending changes.
    fakeTools(99.0, QDate(2024, 5, 1));
    box->RightClick();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_DOUBLE_EQ(people()->field("Summa").toDouble(), 0);
    EXPECT_FALSE(people()->hasPendingChange());
}

TEST_F(ControlsTest, ADateBoxOpensTheCalendarOnItsDateAndTakesTheDay)
{
    ui::read_textbox* box = add(new ui::read_textbox(form, "txtBorn"));
    box->setControlSource("People.Born");
    fakeTools(std::nullopt, std::nullopt); // closed with Esc
    box->RightClick();
    EXPECT_EQ(opened, QStringList{"Calendar "}); // the empty date
    EXPECT_TRUE(people()->field("Born").toDate().isNull());
    fakeTools(std::nullopt, QDate(2024, 3, 8));
    box->RightClick();
    EXPECT_EQ(people()->field("Born").toDate(), QDate(2024, 3, 8));
    EXPECT_EQ(box->text(), "08.03.2024");
}

TEST_F(ControlsTest, ALogicalOrSwitchedOffBoxOpensNothing)
{
    ui::read_textbox* logical = add(new ui::read_textbox(form, "txtMinor"));
    logical->setControlSource("People.Minor");
    ui::read_textbox* off = add(new ui::read_textbox(form, "txtSumma"));
    off->setControlSource("People.Summa");
    // Switching off the right click must stop Ctrl+Enter as well, and that is the route tried on
    // this box below; the logical box is tried through RightClick() itself.
    off->setRightClickEnabled(false);
    fakeTools(1.0, QDate(2024, 1, 1));
    logical->RightClick();
    showForm();
    off->setFocus();
    QTest::keyClick(off, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ControlsTest, GroupedEditBoxesWriteTheWholeFieldAndShowTheirPartsAgain)
{
    auto* a = add(new ui::read_editbox(form, "edtPart1"));
    auto* b = add(new ui::read_editbox(form, "edtPart2"));
    // The group name is the field followed by a blank and the part number, so both boxes share
    // Note and hold parts 1 and 2 of it.
    a->setGroupNameField("People.Note 1");
    b->setGroupNameField("People.Note 2");
    showForm();
    screenshot(form, "ControlsTest_GroupedEditBoxes");
    a->setFocus();
    QTest::keyClicks(a, "a");
    b->setFocus();
    QTest::keyClicks(b, "b");
    // Going back to the first box makes the second one lose the focus, so its text is in the field
    // before Note is read. The parts stand in number order, each followed by " %": "a" and "b"
    // give "a %b %".
    a->setFocus();
    EXPECT_EQ(people()->field("Note").toString(), "a %b %");
    // Reopened: each box shows its part.
    auto* again = new ui::oform(QStringLiteral("ofrmControls"));
    // These boxes get the new form as parent and do not pass through add(), which would move them
    // into the layout of the first form.
    auto* a2 = new ui::read_editbox(again, "edtPart1");
    auto* b2 = new ui::read_editbox(again, "edtPart2");
    a2->setGroupNameField("People.Note 1");
    b2->setGroupNameField("People.Note 2");
    EXPECT_EQ(a2->Value(), "a");
    EXPECT_EQ(b2->Value(), "b");
    EXPECT_EQ(core::session().alias("edtFieldGroup")->count(), 2); // rows kept per window name
    delete again;
}

TEST_F(ControlsTest, EnterOnACheckBoxNeitherTicksItNorMovesOnUnlessNamed)
{
    ui::chk* box = add(new ui::chk(form, "chkMinor", QStringLiteral("Несовершеннолетний")));
    box->setControlSource("People.Minor");
    ui::read_textbox* next = add(new ui::read_textbox(form, "txtName"));
    showForm();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(box->hasFocus());
    box->NameNextObject = "txtName";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
    // Enter has moved the focus to txtName, so without this the space would go to the text box.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(people()->field("Minor").toBool());
    EXPECT_TRUE(people()->hasPendingChange());
}

TEST_F(ControlsTest, PlaceholderTipsOnlyWhenTheWindowAndTheProgramAskForThem)
{
    engine::Schema image;
    image.append(engine::Field::make("NameTable", engine::FieldType::Character, 40));
    image.append(engine::Field::make("FIELD_NAME", engine::FieldType::Character, 128));
    image.append(engine::Field::make("CAPTION", engine::FieldType::Character, 90));
    engine::Alias* img = core::session().createCursor("Image", image);
    ASSERT_NE(img, nullptr);
    img->append({{"NameTable", engine::Value::text("People")},
                 {"FIELD_NAME", engine::Value::text("Name")},
                 {"CAPTION", engine::Value::text("ФИО")}});
    for (bool window : {false, true})
        for (bool program : {false, true}) {
            form->ShowTipsPrn = window;
            core::globals().plMyShowTipsPrn = program;
            // The box is made anew for each pair of flags, after both are set, so a tip from an
            // earlier pair cannot linger. Of the four pairs, true with true alone gives "[ФИО]".
            auto* box = new ui::read_textbox(form);
            box->setControlSource("People.Name");
            box->show();
            EXPECT_EQ(box->toolTip(), window && program ? "[ФИО]" : "") << window << program;
            delete box;
        }
}

// The incremental search over 3000 rows in the order of a tag: prefix (black), substring (blue),
// not found (red, the row stays, no further letters until Backspace), numbers and dates.
class SearchTest : public ControlsTest
{
  protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        engine::Alias* a = people();
        QVector<QVector<engine::Value>> rows;
        for (int i = 0; i < 3000; ++i) {
            // The number is padded to four digits so that text order matches row order. Row i also
            // gets the date 1 January 2000 plus i days and the sum i * 1.5: row 3 holds 4.5, row 4
            // holds 5 January 2000. Row 1500 is the one name with Ё.
            const QString name = i == 1500 ? QStringLiteral("Ёлкин") : QStringLiteral("Житель %1").arg(i, 4, 10, QChar('0'));
            rows.append({engine::Value::integer(i + 2), engine::Value::text(name),
                         engine::Value::date(QDate(2000, 1, 1).addDays(i)), engine::Value::number(i * 1.5),
                         engine::Value::logical(false), engine::Value::text(QString()), engine::Value::text(QString())});
        }
        ASSERT_TRUE(a->appendRows(rows));
        a->setOrder("Name");
        a->goTop();
        box = add(new QLineEdit(form));
        box->setObjectName("txtShowSearch");
        box->setEnabled(false);
    }
    bool key(QChar c, const char* field) { return form->ChangeTxtSearch(c.unicode(), 0, "People", field); }
    QString name() { return people()->field("Name").toString(); }
    QLineEdit* box = nullptr;
};

TEST_F(SearchTest, PrefixThenSubstringThenNotFound)
{
    EXPECT_TRUE(key(QChar(u'и'), "People.Name"));
    EXPECT_EQ(name(), "Иванов");
    EXPECT_EQ(form->searchColor(), ui::oform::kSearchFound);
    EXPECT_TRUE(key(QChar(u'т'), "People.Name")); // "ит" begins nothing, "Житель" holds it
    EXPECT_EQ(name(), "Житель 0000");
    EXPECT_EQ(form->searchColor(), ui::oform::kSearchContains);
    EXPECT_EQ(box->text(), "ит");
    // The row number is kept because a failed search must leave the cursor where the last hit put
    // it: "итщ" occurs in no name, and "Житель 0000" stays current.
    const qint64 here = people()->recNo();
    EXPECT_TRUE(key(QChar(u'щ'), "People.Name"));
    EXPECT_EQ(form->searchColor(), ui::oform::kSearchNotFound);
    EXPECT_EQ(people()->recNo(), here);
    EXPECT_TRUE(key(QChar(u'щ'), "People.Name")); // taken, but not added after a failure
    EXPECT_EQ(form->cSearch, "итщ");
    EXPECT_TRUE(box->styleSheet().contains("250,0,0"));
    EXPECT_TRUE(form->ChangeTxtSearch(127, 0, "People", "People.Name"));
    EXPECT_EQ(form->cSearch, "ит");
}

TEST_F(SearchTest, YoIsASearchLetterAndCaseIsIgnored)
{
    // In Unicode ё lies outside the run from а to я, so a plain range test for letters would miss
    // it. Typed in lower case, it must find the capital in "Ёлкин".
    EXPECT_TRUE(key(QChar(u'ё'), "Name"));
    EXPECT_EQ(name(), "Ёлкин");
    EXPECT_EQ(form->searchColor(), ui::oform::kSearchFound);
}

TEST_F(SearchTest, NumbersTakeThePointAsTheDecimalCommaAndDatesTheCommaAsThePoint)
{
    for (QChar c : QString("4,5")) key(c, "Summa");
    EXPECT_DOUBLE_EQ(people()->field("Summa").toDouble(), 4.5);
    EXPECT_EQ(form->cSearch, "4,5");
    form->ChangeTxtSearch('9', 0, "People", "Summa"); // no row holds 4,59: red, yet digits go on
    EXPECT_EQ(form->searchColor(), ui::oform::kSearchNotFound);
    form->ChangeTxtSearch('9', 0, "People", "Summa");
    EXPECT_EQ(form->cSearch, "4,599");
    // Another column starts a new text.
    for (QChar c : QString("05,01")) key(c, "Born");
    // The typed comma is stored as a point, as it stands in a date shown as dd.MM.yyyy. "05.01"
    // fits 5 January of 2000 to 2008 in these rows, and the earliest, row 4, is the one expected.
    EXPECT_EQ(form->cSearch, "05.01");
    EXPECT_EQ(people()->field("Born").toDate(), QDate(2000, 1, 5));
}

TEST_F(SearchTest, OtherKeysEmptyTheTextAndAreNotTaken)
{
    key(QChar(u'ж'), "Name");
    EXPECT_FALSE(form->ChangeTxtSearch(-2, 0, "People", "Name")); // F3
    EXPECT_TRUE(form->cSearch.isEmpty());
    EXPECT_FALSE(form->ChangeTxtSearch(127, 0, "People", "Name")); // Backspace on nothing
    EXPECT_FALSE(form->ChangeTxtSearch('5', 0, "People", "Name", -1));
}

} // namespace
