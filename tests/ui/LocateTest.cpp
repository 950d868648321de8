// The search dialog as the search button's loop drives it: the value typed once, each further
// opening stepping to the next match with Enter, text columns by beginning before containing,
// numbers, dates and logicals by equality, the failed search, cancelling, and the title.
#include "UiTestSupport.h"

#include "ui/controls/read_textbox.h"
#include "ui/forms/Locate.h"
#include "ui/forms/selectform.h"

#include <QPushButton>

namespace {

using namespace uitest;
using engine::Value;

// Records the icons of the messages as well.
class IconUi : public RecordingUi
{
  public:
    void message(const QString& text, const QString& title, core::Icon icon) override
    {
        RecordingUi::message(text, title, icon);
        icons << icon;
    }
    QList<core::Icon> icons;
};

struct Person
{
    int id;
    const char* name;
    QDate born;
    double summa;
    bool minor;
};

class LocateTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        core::setUserInterface(&icons);
        ui::registerPickerForms();
        const QVector<Person> rows{
            {1, "Петров Иван", QDate(2005, 3, 1), 100, true},   {2, "Иванов Пётр", QDate(2006, 4, 2), 250.5, false},
            {3, "Петрова Анна", QDate(2005, 3, 1), 100, true},  {4, "Сидоров Иван", QDate(), 0, false},
            {5, "Петраков Олег", QDate(2007, 1, 1), 100, false}, {6, "Карпетян Ара", QDate(2001, 1, 1), 7, false},
            {7, "Д'Артаньян Шарль", QDate(2002, 2, 2), 8, false},
        };
        QVector<QVector<Value>> values;
        for (const Person& p : rows)
            values.append({Value::integer(p.id), Value::text(QString::fromUtf8(p.name)), Value::date(p.born),
                           Value::number(p.summa), Value::logical(p.minor), Value::text(QString()),
                           Value::text(QString())});
        ASSERT_TRUE(people()->appendRows(values));
        people()->goTop();
    }
    static engine::Alias* people() { return core::session().alias("People"); }
    static qint64 current() { return people()->eof() ? 0 : people()->field("Id").toInt(); }

    // What one opening does: a value to type (null: keep the one offered) and how it ends.
    enum class End { Enter, Cancel, Esc };
    struct Opening
    {
        QString typed;
        End end = End::Enter;
    };
    struct Seen
    {
        QString title, offered;
        bool focusOnFind = false;
    };

    // The search button's loop: cLocate and lNextLocate cleared, then the dialog again while a
    // further match exists; the row after each opening.
    QVector<qint64> loop(const QString& field, const QVector<Opening>& openings, QVector<Seen>* seen = nullptr,
                         const QString& caption = QStringLiteral("Колонка"))
    {
        core::Globals& g = core::globals();
        g.lNextLocate = false;
        g.cLocate.clear();
        QVector<qint64> rows;
        int n = 0;
        do {
            const Opening o = openings.value(n);
            whenModal([&](QWidget* m) {
                auto* l = qobject_cast<ui::locate*>(m);
                if (!l) {
                    m->close();
                    return;
                }
                if (seen) seen->append({l->windowTitle(), l->txtLocate->text(), l->focusWidget() == l->cmdFind});
                if (o.end == End::Cancel) {
                    QTest::mouseClick(l->cmdCancel, Qt::LeftButton);
                } else if (o.end == End::Esc) {
                    QTest::keyClick(l->focusWidget(), Qt::Key_Escape);
                } else if (!o.typed.isNull()) {
                    l->txtLocate->setFocus();
                    l->txtLocate->selectAll();
                    typeText(l->txtLocate, o.typed);
                    QTest::keyClick(l->txtLocate, Qt::Key_Return);
                } else {
                    QTest::keyClick(l->focusWidget(), Qt::Key_Return);
                }
                if (l->isVisible()) l->close();
            });
            ui::openForm("Locate", {QStringLiteral("People"), field, caption, QString()});
            rows << current();
        } while (g.lNextLocate && ++n < 20);
        return rows;
    }
    IconUi icons;
};

TEST_F(LocateTest, TextColumnVisitsTheRowsBeginningWithTheTextElseThoseContainingIt)
{
    struct Case
    {
        const char* typed;
        QVector<qint64> visited;
    };
    const QVector<Case> cases{
        {"пет", {1, 3, 5}},     // never Карпетян, who merely contains it
        {" ПЕТРОВ ", {1, 3}},   // trimmed, any letter case
        {"ван", {1, 2, 4}},     // nobody begins with it: the rows containing it
        {"д'арт", {7}},         // a quote is part of the value
        {"иван", {2}},          // beginning wins: the rows only containing it are not visited
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        people()->goTop();
        icons.beeps = 0;
        QVector<Seen> seen;
        EXPECT_EQ(loop("Name", {{QString::fromUtf8(c.typed)}}, &seen), c.visited);
        EXPECT_FALSE(core::globals().lNextLocate);
        EXPECT_EQ(core::globals().cLocate, QString::fromUtf8(c.typed));
        EXPECT_EQ(icons.beeps, 1); // the new value; going on with it never beeps
        EXPECT_TRUE(icons.messages.isEmpty());
        ASSERT_EQ(seen.size(), c.visited.size());
        EXPECT_FALSE(seen.first().focusOnFind);
        for (int i = 1; i < seen.size(); ++i) {
            EXPECT_TRUE(seen.at(i).focusOnFind);
            EXPECT_EQ(seen.at(i).offered, QString::fromUtf8(c.typed));
        }
    }
}

TEST_F(LocateTest, NumberDateAndLogicalColumnsCompareByEquality)
{
    struct Case
    {
        const char* field;
        const char* typed; // nullptr: the value offered
        const char* offered;
        QVector<qint64> visited;
    };
    const QVector<Case> cases{
        {"Summa", "100", "", {1, 3, 5}},
        {"Summa", "250,5", "", {2}},
        {"People.Summa * 2", "200", "", {1, 3, 5}}, // an expression of the program's
        {"Born", "01032005", "..", {1, 3}},
        {"Born", nullptr, "..", {4}}, // the empty date offered finds the row without one
        {"Minor", nullptr, ".T.", {1, 3}},
        {"Minor", ".F.", ".T.", {2, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + (c.typed ? c.typed : "-"));
        people()->goTop();
        QVector<Seen> seen;
        const QString typed = c.typed ? QString::fromUtf8(c.typed) : QString();
        EXPECT_EQ(loop(c.field, {{typed}}, &seen), c.visited);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.first().offered, QString::fromUtf8(c.offered));
        EXPECT_TRUE(icons.messages.isEmpty()) << icons.messages.join("|").toStdString();
    }
}

TEST_F(LocateTest, ChangingTheTextInAFindNextOpeningBeepsAndStartsAgain)
{
    people()->goTop();
    icons.beeps = 0;
    // "пет" finds 1, Enter goes on to 3; then "ива" searches the whole table: 2 comes before 3.
    EXPECT_EQ(loop("Name", {{"пет"}, {QString()}, {"ива"}}), (QVector<qint64>{1, 3, 2}));
    EXPECT_EQ(icons.beeps, 2);
    EXPECT_EQ(core::globals().cLocate, "ива");
}

TEST_F(LocateTest, NothingFoundSaysSoAndTheTableStaysOnItsRow)
{
    ASSERT_TRUE(people()->go(3));
    icons.beeps = 0;
    EXPECT_EQ(loop("Name", {{"яяя"}}), QVector<qint64>{3});
    EXPECT_EQ(icons.messages, QStringList{"Строка не найдена"});
    EXPECT_EQ(icons.titles, QStringList{" Ошибка поиска"});
    EXPECT_EQ(icons.icons.value(0), core::Icon::Stop);
    EXPECT_EQ(icons.beeps, 2); // the new value, then the failure
    EXPECT_FALSE(core::globals().lNextLocate);
    // A number column: the row stays as well.
    icons.messages.clear();
    EXPECT_EQ(loop("Summa", {{"999"}}), QVector<qint64>{3});
    EXPECT_EQ(icons.messages, QStringList{"Строка не найдена"});
}

TEST_F(LocateTest, CancelOrEscEndsTheLoopAndTheSelectedTableComesBack)
{
    engine::Session& s = core::session();
    for (End end : {End::Cancel, End::Esc}) {
        SCOPED_TRACE(end == End::Esc ? "Esc" : "Отмена");
        people()->goTop();
        s.select("SizeForm");
        // The first opening finds 1 with more to come; the second is left without searching.
        QVector<Seen> seen;
        EXPECT_EQ(loop("Name", {{"пет"}, {QString(), end}}, &seen), (QVector<qint64>{1, 1}));
        EXPECT_EQ(seen.size(), 2);
        EXPECT_FALSE(core::globals().lNextLocate);
        EXPECT_EQ(s.selectedName(), "SizeForm");
        EXPECT_TRUE(icons.messages.isEmpty());
    }
}

TEST_F(LocateTest, TitleNamesTheColumn)
{
    struct Case
    {
        const char* caption;
        const char* title;
    };
    for (const Case& c : QVector<Case>{{"ФИО", " Поиск (ФИО)"}, {"", " Поиск"}, {"  Сумма ", " Поиск (Сумма)"}}) {
        SCOPED_TRACE(c.title);
        QVector<Seen> seen;
        QString name;
        bool modal = false;
        whenModal([&](QWidget* m) {
            name = m->objectName();
            modal = m->isModal();
            seen.append({m->windowTitle(), QString(), false});
            if (QString(c.caption) == "ФИО") screenshot(m, "locate");
            QTest::mouseClick(m->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        });
        ui::openForm("Locate", {QStringLiteral("People"), QStringLiteral("Name"), QString::fromUtf8(c.caption), QString()});
        EXPECT_EQ(name, "ofrmLocate");
        EXPECT_TRUE(modal);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen.first().title, QString::fromUtf8(c.title));
    }
}

TEST_F(LocateTest, InputMasksOfTheRunTimeBecomeQtMasks)
{
    struct Case
    {
        const char* mask;
        const char* qt;
    };
    for (const Case& c : QVector<Case>{{"9999", "####"}, {"99.99.9999", "##.##.####"}, {"!!!", ">xxx"},
                                       {"XX-99", "xx-##"}, {"@!", ""}}) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(ui::qtInputMask(c.mask), QString::fromUtf8(c.qt));
    }
}

} // namespace
