// The filter window of a list grid and its condition editors for text, date and number columns,
// driven through their controls and checked against what plain queries with bound values select.
#include "UiTestSupport.h"

#include "core/startup/OtherProperties.h"
#include "engine/Sql.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/FilterTerms.h"
#include "ui/forms/FilterViewEditors.h"
#include "ui/forms/FilterViewLocal.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/selectform.h"
#include "ui/grid/ogrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <sqlite3.h>

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;
namespace filter = ui::filter;

const QString kGrid = QStringLiteral("ofrmTest.grdList");
const QString kList = QStringLiteral("VW_Test");
// Alias of the second list, filled with the same rows as VW_Test. No condition is applied to it,
// so the expected rows can be queried here after the other list has been narrowed.
const QString kReference = QStringLiteral("RefRows");

// One row of the test lists. Its Id is its place in kPeople counted from 1: a_b is 9, axb 10, a*b
// 11 and a'--b 23. The tests name such ids outright, so a person inserted in the middle shifts
// them. A double has no null, hence the separate nullSumma.
struct Person
{
    const char* name; // nullptr: null
    const char* born; // ISO date, "" empty, nullptr null
    const char* stamp;
    double summa;
    bool nullSumma;
};

// Names with quotes, pattern characters and statement pieces, beside ordinary ones.
const Person kPeople[] = {
    {"Иванов", "2010-03-15", "2010-03-15 10:30:00", 12.5, false},
    {"ИВАНОВ", "2010-01-01", "2010-01-01 00:00:00", 0, false},
    {"  Иванов", "2010-12-31", "2010-12-31 23:59:59", 100, false},
    {"Иванова", "2009-06-01", "2009-06-01 12:00:00", -3.25, false},
    {"ivanov", "2011-02-02", "", 500, false},
    {"Ivanov", nullptr, nullptr, 0, true},
    {"O'Brien", "", "", 0, false},
    {"100%", "2010-03-15", "2010-03-16 01:00:00", 12.49, false},
    {"a_b", "2010-03-14", "2010-03-14 08:00:00", 499.99, false},
    {"axb", "2012-01-01", "2012-01-01 08:00:00", 1, false},
    {"a*b", "2010-06-15", "", 2, false},
    {"a?c", "2010-06-16", "", 3, false},
    {"x--y", "2010-06-17", "", 4, false},
    {"p;q", "2010-06-18", "", 5, false},
    {") OR (1=1", "2010-06-19", "", 6, false},
    {"", "2010-06-20", "", 7, false},
    {nullptr, "2010-06-21", "", 8, false},
    {"[x]", "2010-06-22", "", 9, false},
    {"back\\slash", "2010-06-23", "", 10, false},
    {"1000", "2010-06-24", "", 11, false},
    {"Ёлка", "2010-06-25", "", 12, false},
    {"ёлка", "2010-06-26", "", 13, false},
    {"a'--b", "2010-06-27", "", 14, false},
};

// Keeps null and empty apart: a null pointer gives a null value, "" gives a text of no characters.
// The conditions for empty and not empty have to treat the two alike, so both are in the list.
Value textOrNull(const char* s)
{
    return s ? Value::text(QString::fromUtf8(s)) : Value();
}

engine::Schema listSchema()
{
    engine::Schema s;
    for (Field f : {Field::make("Id", FieldType::Integer), Field::make("Name", FieldType::Character, 30),
                    Field::make("Born", FieldType::Date), Field::make("Stamp", FieldType::DateTime),
                    Field::make("Summa", FieldType::Numeric, 12, 2), Field::make("Flag", FieldType::Logical),
                    Field::make("GridForeColor", FieldType::Numeric, 10)}) {
        f.nullable = true;
        s.append(f);
    }
    return s;
}

// Each test works on two equal lists and six condition rows, five of this grid and one of another.
// The usual path is workOn to make the working copy, an editor driven through its controls,
// ctrlEnter to apply it, working() to read what it wrote, and applied() to compare the filtered
// ids with those of reference().
class FilterViewTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        ui::registerFilterForms();
        ASSERT_TRUE(core::createFilterView()) << core::session().lastError().toStdString();
        fillList(kReference);
        fillList(kList);
        nameRow = addRow("VW_Test.Name", "Фамилия", "C", 1);
        bornRow = addRow("VW_Test.Born", "Дата рождения", "D", 2);
        stampRow = addRow("VW_Test.Stamp", "Дата и время", "T", 3);
        summaRow = addRow("VW_Test.Summa", "Сумма", "N", 4);
        flagRow = addRow("VW_Test.Flag", "Признак", "L", 5);
        // Has the same field as nameRow under another grid's key; it must stay out of this grid's
        // window and keep its condition there.
        otherRow = addRow("VW_Test.Name", "Чужая", "C", 1, "ofrmOther.grdList");
    }

    // Creating the cursor again under its name puts the full set of rows back, which applied()
    // relies on between cases.
    void fillList(const QString& name)
    {
        engine::Alias* a = core::session().createCursor(name, listSchema());
        ASSERT_NE(a, nullptr);
        QVector<QVector<Value>> rows;
        qint64 id = 1;
        for (const Person& p : kPeople) {
            // id++ has already run when Flag is worked out, because braces are evaluated from left
            // to right: row 1 tests 2, so odd Ids get true and even ones false. Dates go in as ISO
            // text, the form in which the reference queries compare them.
            rows.append({Value::integer(id++), textOrNull(p.name),
                         p.born ? Value::text(QString::fromUtf8(p.born)) : Value(),
                         p.stamp ? Value::text(QString::fromUtf8(p.stamp)) : Value(),
                         p.nullSumma ? Value() : Value::number(p.summa), Value::logical(id % 2 == 0),
                         Value::number(16777215)});
        }
        ASSERT_TRUE(a->appendRows(rows)) << a->lastError().toStdString();
        // The filter window offers values from the row on which the list stands, so the list is
        // left on its first.
        a->goTop();
    }

    qint64 addRow(const QString& field, const QString& caption, const QString& type, int orders,
                  const QString& view = kGrid)
    {
        engine::Alias* fv = core::session().alias("FilterView");
        const qint64 id = core::session().scalar("SELECT coalesce(max(id), 0) + 1 FROM FilterView").toInt();
        EXPECT_TRUE(fv->append({{"id", Value::integer(id)},
                                {"view", Value::text(view)},
                                {"field", Value::text(field)},
                                {"visible", Value::integer(1)},
                                {"orders", Value::integer(orders)},
                                {"caption", Value::text(caption)},
                                {"type", Value::text(type)}}));
        return id;
    }

    // The working copy of the grid, standing on the row of `id`.
    engine::Alias* workOn(qint64 id)
    {
        engine::Alias* copy = filter::makeWorkingCopy(kGrid);
        EXPECT_NE(copy, nullptr);
        if (!copy) return nullptr;
        // The editors are given no row id: they read and write the line on which the copy stands.
        // Without this step a test could edit another column's condition.
        EXPECT_TRUE(copy->locate("id = ?", {Value::integer(id)}) && copy->found());
        return copy;
    }

    // Reads FilterView itself, whereas the working helpers read the copy. Tests use the pair to
    // tell a change made in the window from one that was applied.
    Value storedValue(qint64 id, const QString& column)
    {
        return core::session().scalar(QStringLiteral("SELECT %1 FROM FilterView WHERE id = ?").arg(column),
                                      {Value::integer(id)});
    }
    QString stored(qint64 id, const QString& column) { return storedValue(id, column).toString(); }
    Value workingValue(const QString& column)
    {
        engine::Alias* copy = core::session().alias(filter::kWorkingCopy);
        return copy && !copy->eof() ? copy->field(column) : Value();
    }
    QString working(const QString& column) { return workingValue(column).toString(); }
    qint64 workingInt(const QString& column) { return workingValue(column).toInt(); }

    static QList<qint64> ids(const QString& sql, const QVector<Value>& params = {})
    {
        QList<qint64> out;
        engine::sql::Statement st(core::session().db(), sql);
        EXPECT_TRUE(st.ok()) << st.error().toStdString() << " " << sql.toStdString();
        // A case may pass more values than its condition names. A number such as ?2 keeps its
        // meaning even when ?1 is absent from the text, so the second date or number still lands
        // in its place.
        for (int i = 0; i < params.size(); ++i)
            st.bind(i + 1, params.at(i));
        while (st.ok() && st.step() == SQLITE_ROW)
            out << st.columnInt(0);
        return out;
    }
    // The rows a plain query with bound values selects from an untouched copy of the list.
    QList<qint64> reference(const QString& condition, const QVector<Value>& params = {})
    {
        return ids(QStringLiteral("SELECT Id FROM %1 WHERE %2 ORDER BY Id").arg(kReference, condition),
                   params);
    }
    // Writes the working copy back, narrows a fresh list by the grid's conditions, gives its ids.
    QList<qint64> applied()
    {
        // The editors change the working copy alone and applyConditions reads FilterView, so the
        // copy has to be written back first.
        EXPECT_TRUE(filter::copyBack());
        fillList(kList);
        EXPECT_TRUE(filter::applyConditions(kGrid, kList)) << core::session().lastError().toStdString();
        return ids(QStringLiteral("SELECT Id FROM %1 ORDER BY Id").arg(kList));
    }
    void ctrlEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier); }

    qint64 nameRow = 0, bornRow = 0, stampRow = 0, summaRow = 0, flagRow = 0, otherRow = 0;
};

QList<qint64> idsOf(std::initializer_list<qint64> l)
{
    return QList<qint64>(l);
}

// Text columns keep no trailing blanks.
QString rtrimmed(const char* text)
{
    QString s = QString::fromUtf8(text);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// --- Text editor ---

TEST_F(FilterViewTest, TextConditionsSelectWhatBoundQueriesSelect)
{
    // T is the text trimmed; F the column trimmed, a null as empty.
    const QString f = QStringLiteral("trim(coalesce(Name, ''))");
    // Compares the first characters without LIKE, so the wildcards of SQL stand for themselves:
    // "100%" finds the name 100% and not 1000, and "a_" finds a_b and not axb. Both sides are
    // raised to capitals here; prefixExact leaves them as they are.
    const QString prefix = QStringLiteral("substr(upper(%1), 1, length(?1)) = upper(?1)").arg(f);
    const QString prefixExact = QStringLiteral("substr(%1, 1, length(?1)) = ?1").arg(f);
    const struct
    {
        // The place in the editor's list counted from 1: 1 like, 2 not like, 3 equal, 4 to 7 the
        // comparisons >, >=, < and <=, 8 empty, 9 not empty.
        int code;
        const char* text;
        bool exact;
        const char* shown;
        QString condition; // over RefRows, ?1 the text trimmed; empty: `expected`
        // Used for texts with * or ?, which a prefix comparison cannot express. * stands for a run
        // of characters, ? for one, and another * is added at the end: "a*b" finds a_b, axb, a*b
        // and a'--b, ids 9, 10, 11 and 23. With the case box ticked, "*ов" finds 1, 3 and 4 but
        // not ИВАНОВ, id 2.
        QList<qint64> expected;
    } cases[] = {
        {1, "ив", false, "Похоже на ив*", prefix, {}},
        {1, "Ив", true, "Похоже на Ив*", prefixExact, {}},
        {1, "", false, "Похоже на *", "1", {}},
        {1, "o'", false, "Похоже на o'*", prefix, {}},
        {1, "100%", false, "Похоже на 100%*", prefix, {}},
        {1, "a_", false, "Похоже на a_*", prefix, {}},
        {1, "back\\", false, "Похоже на back\\*", prefix, {}},
        {1, "[x", false, "Похоже на [x*", prefix, {}},
        {1, "[x", true, "Похоже на [x*", prefixExact, {}},
        {1, "a'--", false, "Похоже на a'--*", prefix, {}},
        {1, "ёл", false, "Похоже на ёл*", prefix, {}},
        {1, "a*b", false, "Похоже на a*b*", QString(), idsOf({9, 10, 11, 23})},
        {1, "a?c", false, "Похоже на a?c*", QString(), idsOf({12})},
        {1, "?ванов", false, "Похоже на ?ванов*", QString(), idsOf({1, 2, 3, 4})},
        {1, "*ов", true, "Похоже на *ов*", QString(), idsOf({1, 3, 4})},
        {2, "ив", false, "Не похоже на ив*", "NOT (" + prefix + ")", {}},
        {2, "a*b", false, "Не похоже на a*b*", "Id NOT IN (9, 10, 11, 23)", {}},
        {3, " иванов ", false, "= иванов", "upper(" + f + ") = upper(?1)", {}},
        {3, "Иванов", true, "= Иванов", f + " = ?1", {}},
        {3, "", false, "= ", f + " = ''", {}},
        {3, "O'Brien", false, "= O'Brien", f + " = ?1", {}},
        {3, "') OR (1=1 --", false, "= ') OR (1=1 --", "0", {}},
        {3, ") OR (1=1", false, "= ) OR (1=1", f + " = ?1", {}},
        {3, "p;q", false, "= p;q", f + " = ?1", {}},
        {3, "x--y", false, "= x--y", f + " = ?1", {}},
        {3, "100%", false, "= 100%", f + " = ?1", {}},
        {3, "a_b", true, "= a_b", f + " = ?1", {}},
        {3, "ЁЛКА", false, "= ЁЛКА", "upper(" + f + ") = ?1", {}},
        {4, "Иванов", false, "> Иванов", f + " <> '' AND " + f + " > ?1", {}},
        {4, "иванов", true, "> иванов", f + " <> '' AND " + f + " > ?1", {}},
        {5, "a*b", false, ">= a*b", f + " <> '' AND " + f + " >= ?1", {}},
        {6, "O'", false, "< O'", f + " <> '' AND " + f + " < ?1", {}},
        {6, "", false, "< ", "0", {}},
        {7, "a_b", false, "<= a_b", f + " <> '' AND " + f + " <= ?1", {}},
        {8, "", false, "Пусто ", f + " = ''", {}},
        {8, "' OR 1=1", false, "Пусто ", f + " = ''", {}},
        {9, "", false, "Не пусто ", f + " <> ''", {}},
    };
    // In the references for codes 4 to 7 letter case counts whether or not the box is ticked, and
    // empty names are left out, so "<" with an empty text finds nothing. The negated conditions do
    // include the null name, since it is read as empty. Code 8 takes no notice of a text left in
    // the box.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(QStringLiteral("%1 [%2] %3").arg(c.code).arg(text).arg(c.exact).toStdString());
        ASSERT_NE(workOn(nameRow), nullptr);
        ui::FilterView_C e(QString(), kList);
        e.show();
        // The copy may carry the choice of the case before, and the editor opens on it, so the
        // text, the condition and the case box are each set anew.
        e.txtValue()->setText(text);
        e.cboTerm()->setCurrentIndex(c.code - 1);
        e.chkReg()->setChecked(c.exact);
        ctrlEnter(e.txtValue());
        EXPECT_TRUE(e.applied());
        EXPECT_FALSE(e.isVisible());
        // value1 keeps the text as typed except for blanks at the end, while termshow shows it
        // trimmed: " иванов " is stored as " иванов" and shown as "= иванов".
        EXPECT_EQ(working("value1"), rtrimmed(c.text));
        EXPECT_EQ(working("termshow"), rtrimmed(c.shown));
        EXPECT_EQ(workingInt("term1"), c.code);
        const QList<qint64> expected =
            c.condition.isEmpty() ? c.expected : reference(c.condition, {Value::text(text.trimmed())});
        EXPECT_EQ(applied(), expected);
    }
    // No statement was changed on the way: the list, the conditions and the tables are all there.
    EXPECT_NE(core::session().alias("People"), nullptr);
    // SetUp added six rows, and writing back has to change those lines, not add to them.
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM FilterView").toInt(), 6);
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM RefRows").toInt(), int(std::size(kPeople)));
}

TEST_F(FilterViewTest, TextEditorStartsFromTheStoredChoiceOrTheStartValue)
{
    engine::Alias* copy = workOn(nameRow);
    ASSERT_NE(copy, nullptr);
    {
        // A line without a condition: the typed letter, the caret after it, "Равно".
        ui::FilterView_C e(QStringLiteral("И"), kList);
        e.show();
        uitest::screenshot(&e, "filter-text-editor");
        EXPECT_EQ(e.windowTitle(), "Фамилия");
        EXPECT_EQ(e.txtValue()->text(), "И");
        EXPECT_EQ(e.txtValue()->cursorPosition(), 1);
        EXPECT_EQ(e.cboTerm()->currentText(), "Равно");
        EXPECT_FALSE(e.chkReg()->isChecked());
        EXPECT_EQ(e.OkCancel()->cmdOk()->text(), "Применить");
        EXPECT_EQ(e.OkCancel()->cmdCancel()->text(), "Отказать");
        EXPECT_TRUE(e.OkCancel()->cmdOk()->isEnabled());
        EXPECT_TRUE(e.OkCancel()->cmdCancel()->isEnabled());
        EXPECT_EQ(e.cboTerm()->count(), 9);
        // The caret stands behind the first letter and nothing is selected, so further typing goes
        // on from it and does not replace it.
        QTest::keyClicks(e.txtValue(), "va");
        EXPECT_EQ(e.txtValue()->text(), "Иva");
    }
    ASSERT_TRUE(copy->setFields(
        {{"value1", Value::text("Петров")}, {"term1", Value::number(1)}, {"reg1", Value::logical(true)}}));
    {
        // A stored value wins over the typed character.
        ui::FilterView_C e(QStringLiteral("И"), kList);
        e.show();
        EXPECT_EQ(e.txtValue()->text(), "Петров");
        EXPECT_EQ(e.cboTerm()->currentText(), "Похоже");
        EXPECT_TRUE(e.chkReg()->isChecked());
    }
}

TEST_F(FilterViewTest, RefusingWritesNothing)
{
    ASSERT_NE(workOn(nameRow), nullptr);
    ui::FilterView_C e(QStringLiteral("abc"), kList);
    e.show();
    // Changes a control before cancelling, so there is something that could have been written.
    e.cboTerm()->setCurrentIndex(0);
    QTest::mouseClick(e.OkCancel()->cmdCancel(), Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
    EXPECT_FALSE(e.applied());
    EXPECT_TRUE(working("value1").isEmpty());
    EXPECT_TRUE(working("term").isEmpty());
    EXPECT_EQ(workingInt("term1"), 0);
}

TEST_F(FilterViewTest, PickerOffersTheValuesNowInTheList)
{
    // The list is already narrowed to the names beginning with "a".
    ASSERT_TRUE(core::session().execute(
        "UPDATE FilterView SET term = ?1 WHERE id = ?2",
        {Value::text(filter::textTerm("VW_Test.Name", filter::kLike, "a", false)), Value::integer(nameRow)}));
    ASSERT_TRUE(filter::applyConditions(kGrid, kList));
    ASSERT_NE(workOn(nameRow), nullptr);
    ui::FilterView_C e(QStringLiteral("a*b"), kList);
    e.show();
    QStringList offered;
    QString header;
    // Set up before the click, because the click opens a modal window and does not return until it
    // is closed; the lambda runs while the picker is open.
    uitest::whenModal([&](QWidget* m) {
        auto* picker = qobject_cast<ui::selectform*>(m);
        ASSERT_NE(picker, nullptr);
        engine::Alias* values = core::session().alias(ui::selectform::kCursor);
        ASSERT_NE(values, nullptr);
        // It starts on the box's value; the user takes another.
        EXPECT_EQ(values->field("Value").toString(), "a*b");
        for (bool ok = values->goTop(); ok && !values->eof(); ok = values->skip(1))
            offered << values->field("Value").toString();
        header = picker->oGrid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();
        ASSERT_TRUE(values->locate("Value = ?", {Value::text("a_b")}) && values->found());
        // locate moves the cursor behind the grid; the grid has to be brought to the same row
        // before OK is pressed.
        picker->oGrid->syncToAlias();
        QTest::mouseClick(picker->cmdOk, Qt::LeftButton);
    });
    QTest::mouseClick(e.cmdSelect(), Qt::LeftButton);
    // The five names that begin with a, in the order of their second character's code: quote,
    // asterisk, question mark, underscore, x.
    EXPECT_EQ(offered, (QStringList{"a'--b", "a*b", "a?c", "a_b", "axb"}));
    EXPECT_EQ(header, "Фамилия");
    EXPECT_EQ(e.txtValue()->text(), "a_b");
    // The editor's cursor of values must not outlive the choice.
    EXPECT_EQ(core::session().alias(ui::FilterView_C::kValuesCursor), nullptr);
}

// --- Date editor ---

TEST_F(FilterViewTest, DateConditionsSelectWhatBoundQueriesSelect)
{
    using D = ui::FilterView_D;
    // "Before" and "After" include the day named, so they are shown as <= and >=. term1 holds 1
    // for =, 3 for >= and 5 for <=, while in term2 3 stands for <=. An interval with one end
    // filled gives a single comparison, and no date at all gives no condition.
    const struct
    {
        const char* column;
        int option;
        const char* first;
        const char* to;
        const char* shown;
        int term1, term2;
        // An empty text sorts before every ISO date. Conditions with an upper bound therefore
        // exclude it by name, while a lower bound excludes it by itself. Nulls drop out of each
        // comparison. For Stamp the first ten characters, the day, are compared, so 15.03.2010
        // finds the time 10:30 of that day.
        const char* condition; // ?1 the first date, ?2 the second, as ISO text
    } cases[] = {
        {"Born", D::Exact, "15.03.2010", "", "=15.03.2010", 1, 0, "Born = ?1"},
        {"Born", D::Interval, "01.01.2010", "31.12.2010", ">=01.01.2010 и <=31.12.2010", 3, 3,
         "Born <> '' AND Born >= ?1 AND Born <= ?2"},
        {"Born", D::Interval, "15.03.2010", "15.03.2010", ">=15.03.2010 и <=15.03.2010", 3, 3, "Born = ?1"},
        {"Born", D::Interval, "01.06.2010", "", ">=01.06.2010", 3, 0, "Born >= ?1"},
        {"Born", D::Interval, "", "01.01.2010", "<=01.01.2010", 0, 3, "Born <> '' AND Born <= ?2"},
        {"Born", D::Before, "01.01.2010", "", "<=01.01.2010", 5, 0, "Born <> '' AND Born <= ?1"},
        {"Born", D::After, "20.06.2010", "", ">=20.06.2010", 3, 0, "Born >= ?1"},
        {"Born", D::Exact, "", "", "", 0, 0, "1"},
        {"Stamp", D::Exact, "15.03.2010", "", "=15.03.2010", 1, 0, "substr(Stamp, 1, 10) = ?1"},
        {"Stamp", D::Interval, "01.01.2010", "15.03.2010", ">=01.01.2010 и <=15.03.2010", 3, 3,
         "Stamp <> '' AND substr(Stamp, 1, 10) BETWEEN ?1 AND ?2"},
    };
    // Gives the ISO text for a date in the day.month.year form, and an empty text for a box left
    // empty.
    auto iso = [](const char* text) {
        QDate d;
        return engine::parseDate(QString::fromUtf8(text), &d) ? Value::text(engine::isoDate(d))
                                                              : Value::text("");
    };
    // The Born and Stamp conditions belong to one grid and are applied together. The last Born
    // case leaves its date empty and so removes that condition; without it the Stamp cases would
    // be narrowed by Born too. Keep it ahead of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3-%4").arg(c.column).arg(c.option).arg(c.first, c.to).toStdString());
        ASSERT_NE(workOn(QString(c.column) == "Stamp" ? stampRow : bornRow), nullptr);
        D e{QDate()};
        e.show();
        QTest::mouseClick(e.optionButton(c.option), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_EQ(e.option(), c.option);
        ui::read_textbox* first = c.option == D::Exact      ? e.txtExact()
                                  : c.option == D::Interval ? e.txtFrom()
                                  : c.option == D::Before   ? e.txtBefore()
                                                            : e.txtAfter();
        first->setText(QString::fromUtf8(c.first));
        if (c.option == D::Interval) e.txtTo()->setText(QString::fromUtf8(c.to));
        ctrlEnter(first);
        ASSERT_TRUE(e.applied());
        EXPECT_EQ(working("termshow"), QString::fromUtf8(c.shown));
        EXPECT_EQ(workingInt("term1"), c.term1);
        EXPECT_EQ(workingInt("term2"), c.term2);
        EXPECT_EQ(applied(), reference(QString::fromUtf8(c.condition), {iso(c.first), iso(c.to)}));
    }
}

TEST_F(FilterViewTest, DateEditorOpensOnTheStoredOption)
{
    using D = ui::FilterView_D;
    engine::Alias* copy = workOn(bornRow);
    ASSERT_NE(copy, nullptr);
    // The option is worked out from the stored codes: 3 and 3 give the interval, 3 alone After, 5
    // Before. Code 2 matches none of the options and falls back to Exact.
    const struct
    {
        const char* value1;
        const char* value2;
        int term1, term2, option;
        const char* from;
        const char* to;
    } cases[] = {
        {"", "", 0, 0, D::Exact, "09.05.2012", "09.05.2012"},
        {"15.03.2010", "", 1, 0, D::Exact, "15.03.2010", "15.03.2010"},
        {"01.01.2010", "31.12.2010", 3, 3, D::Interval, "01.01.2010", "31.12.2010"},
        {"01.01.2010", "", 3, 0, D::After, "01.01.2010", "01.01.2010"},
        {"01.01.2010", "", 5, 0, D::Before, "01.01.2010", "01.01.2010"},
        {"01.01.2010", "", 2, 0, D::Exact, "01.01.2010", "01.01.2010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_TRUE(copy->setFields({{"value1", Value::text(c.value1)},
                                     {"value2", Value::text(c.value2)},
                                     {"term1", Value::number(c.term1)},
                                     {"term2", Value::number(c.term2)}}));
        // The start date fills the boxes when nothing is stored, as in the first case; a stored
        // date displaces it. The To box takes value2 and, where that is empty, value1.
        D e(QDate(2012, 5, 9));
        e.show();
        EXPECT_EQ(e.option(), c.option);
        EXPECT_EQ(e.txtFrom()->text(), c.from);
        EXPECT_EQ(e.txtTo()->text(), c.to);
        EXPECT_EQ(e.txtAfter()->text(), c.from);
        // Only the boxes of the chosen option take input.
        EXPECT_EQ(e.txtExact()->isEnabled(), c.option == D::Exact);
        EXPECT_EQ(e.txtTo()->isEnabled(), c.option == D::Interval);
        EXPECT_EQ(e.txtAfter()->isEnabled(), c.option == D::After);
        if (c.option == D::Interval) uitest::screenshot(&e, "filter-date-editor");
    }
}

TEST_F(FilterViewTest, IntervalFromOnlyReopensAsAfter)
{
    using D = ui::FilterView_D;
    ASSERT_NE(workOn(bornRow), nullptr);
    {
        D e(QDate(2010, 6, 1));
        e.show();
        e.setOption(D::Interval);
        // From keeps the start date 01.06.2010; emptying To leaves one comparison, stored as term1
        // 3 and term2 0. These are the very codes that After writes, so the editor cannot tell the
        // two apart when it opens again.
        e.txtTo()->setText("");
        ctrlEnter(e.txtTo());
        ASSERT_TRUE(e.applied());
    }
    EXPECT_EQ(working("termshow"), ">=01.06.2010");
    // No start date is given, so the date shown below can have come from the stored line alone.
    D again{QDate()};
    again.show();
    EXPECT_EQ(again.option(), D::After);
    EXPECT_EQ(again.txtAfter()->text(), "01.06.2010");
}

TEST_F(FilterViewTest, ReversedIntervalIsRefusedAndTheWindowStays)
{
    using D = ui::FilterView_D;
    engine::Alias* copy = workOn(bornRow);
    ASSERT_NE(copy, nullptr);
    // An earlier condition is stored first, so that the refused one can be seen to have left it as
    // it was.
    ASSERT_TRUE(copy->setFields({{"value1", Value::text("01.01.2010")},
                                 {"term1", Value::number(1)},
                                 {"termshow", Value::text("=01.01.2010")}}));
    D e{QDate()};
    e.show();
    e.setOption(D::Interval);
    e.txtFrom()->setText("31.12.2010");
    e.txtTo()->setText("01.01.2010");
    ctrlEnter(e.txtTo());
    EXPECT_FALSE(e.applied());
    EXPECT_TRUE(e.isVisible());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first(), D::kReversed);
    EXPECT_EQ(working("termshow"), "=01.01.2010");
    // Put right, it goes through.
    e.txtFrom()->setText("01.01.2010");
    e.txtTo()->setText("31.12.2010");
    QTest::mouseClick(e.OkCancel()->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(e.applied());
    EXPECT_EQ(working("termshow"), ">=01.01.2010 и <=31.12.2010");
}

TEST_F(FilterViewTest, UnreadableDateIsRefused)
{
    ASSERT_NE(workOn(bornRow), nullptr);
    ui::FilterView_D e{QDate()};
    e.show();
    e.txtExact()->setText("31.02.2010");
    // In Qt setText resets the modified flag of a line edit. Raising it makes the text count as
    // typed by the user.
    e.txtExact()->setModified(true);
    ctrlEnter(e.txtExact());
    EXPECT_FALSE(e.applied());
    EXPECT_EQ(ui.messages, QStringList{ui::read_textbox::kBadDate});
    EXPECT_TRUE(working("term").isEmpty());
}

TEST_F(FilterViewTest, CalendarImagePutsTheChosenDayIntoItsBox)
{
    QDate offered;
    // Takes the place of the calendar window: it notes the day it was opened with and answers
    // 09.05.2010, both in the global and as its result, so the test does not depend on which of
    // the two is read.
    ui::registerForm("Calendar", "ofrmCalendar", [&offered](const ui::FormArgs& args) {
        offered = args.value(0).toDate();
        core::globals().CalendarDate = QDate(2010, 5, 9);
        return QVariant(core::globals().CalendarDate);
    });
    ASSERT_NE(workOn(bornRow), nullptr);
    ui::FilterView_D e(QDate(2010, 1, 2));
    e.show();
    e.setOption(ui::FilterView_D::Before);
    auto* image = e.findChild<QToolButton*>("cmdCalendarBefore");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isEnabled());
    EXPECT_FALSE(e.findChild<QToolButton*>("cmdCalendarExact")->isEnabled());
    QTest::mouseClick(image, Qt::LeftButton);
    EXPECT_EQ(offered, QDate(2010, 1, 2));
    EXPECT_EQ(e.txtBefore()->text(), "09.05.2010");
    // The other boxes keep the start date; the calendar changes the one box beside its image.
    EXPECT_EQ(e.txtExact()->text(), "02.01.2010");
}

// --- Number editor ---

TEST_F(FilterViewTest, NumberConditionsSelectWhatBoundQueriesSelect)
{
    // The first list holds =, >, >=, < and <=, then empty and not empty, as codes 1 to 7. Input
    // takes a decimal comma or point, and what is stored has a point and the column's two
    // decimals: "12,5" becomes 12.50. 0 is a condition, an empty box is none. A number beside a
    // blank second comparison is dropped, like the 20 in the case of >= 10.
    const struct
    {
        int code1;
        const char* first;
        int second; // item of the second list: 1 blank, 2 "<", 3 "<="
        const char* last;
        const char* shown;
        const char* value1;
        int term1, term2;
        // >= 100 with < 500 finds the rows with 100 and 499.99 but not the one with 500. "Empty"
        // means null or zero, rows 2, 6 and 7, and "not empty" is its exact opposite.
        const char* condition; // ?1 and ?2 the numbers
        double n1, n2;
    } cases[] = {
        {1, "0", 1, "", "=0.00", "0.00", 1, 0, "Summa = ?1", 0, 0},
        {1, "12,5", 1, "", "=12.50", "12.50", 1, 0, "Summa = ?1", 12.5, 0},
        {1, "-3.25", 1, "", "=-3.25", "-3.25", 1, 0, "Summa = ?1", -3.25, 0},
        {1, "", 1, "", "", "", 0, 0, "1", 0, 0},
        {2, "12,49", 1, "", ">12.49", "12.49", 2, 0, "Summa > ?1", 12.49, 0},
        {3, "100", 2, "500", ">=100.00 и <500.00", "100.00", 3, 2, "Summa >= ?1 AND Summa < ?2", 100, 500},
        {2, "0", 3, "12,5", ">0.00 и <=12.50", "0.00", 2, 3, "Summa > ?1 AND Summa <= ?2", 0, 12.5},
        {2, "", 3, "5", "<=5.00", "", 0, 3, "Summa <= ?2", 0, 5},
        {3, "10", 1, "20", ">=10.00", "10.00", 3, 0, "Summa >= ?1", 10, 0},
        {4, "0", 1, "", "<0.00", "0.00", 4, 0, "Summa < ?1", 0, 0},
        {5, "1", 1, "", "<=1.00", "1.00", 5, 0, "Summa <= ?1", 1, 0},
        {6, "", 1, "", "Пусто ", "", 6, 0, "coalesce(Summa, 0) = 0", 0, 0},
        {7, "", 1, "", "Не пусто ", "", 7, 0, "Summa IS NOT NULL AND Summa <> 0", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3 %4").arg(c.code1).arg(c.first).arg(c.second).arg(c.last).toStdString());
        ASSERT_NE(workOn(summaRow), nullptr);
        ui::FilterView_N e(QVariant(), 12, 2);
        e.show();
        // Set first, because the comparison chosen here decides whether the second list and box
        // take input.
        e.cboTerm1()->setCurrentIndex(c.code1 - 1);
        e.txtValue1()->setText(QString::fromUtf8(c.first));
        e.cboTerm2()->setCurrentIndex(c.second - 1);
        if (e.txtValue2()->isEnabled()) e.txtValue2()->setText(QString::fromUtf8(c.last));
        ctrlEnter(e.txtValue1());
        ASSERT_TRUE(e.applied());
        EXPECT_EQ(working("termshow"), rtrimmed(c.shown));
        EXPECT_EQ(workingInt("term1"), c.term1);
        // Empty and not empty compare with no number, so value1 and term2 are not checked for
        // them.
        if (c.code1 < 6) {
            EXPECT_EQ(working("value1"), QString::fromUtf8(c.value1));
            EXPECT_EQ(workingInt("term2"), c.term2);
        }
        EXPECT_EQ(applied(),
                  reference(QString::fromUtf8(c.condition), {Value::number(c.n1), Value::number(c.n2)}));
    }
}

TEST_F(FilterViewTest, SecondComparisonOnlyAfterGreater)
{
    engine::Alias* copy = workOn(summaRow);
    ASSERT_NE(copy, nullptr);
    // A stored second comparison under "Равно" is not carried.
    ASSERT_TRUE(copy->setFields({{"value1", Value::text("12.50")},
                                 {"value2", Value::text("99.00")},
                                 {"term1", Value::number(1)},
                                 {"term2", Value::number(2)}}));
    // The start value 3 gives way to the stored 12.50, which the box shows with a comma.
    ui::FilterView_N e(QVariant(3.0), 12, 2);
    e.show();
    EXPECT_EQ(e.txtValue1()->text(), "12,50");
    EXPECT_FALSE(e.txtValue2()->isEnabled());
    EXPECT_FALSE(e.cboTerm2()->isEnabled());
    EXPECT_TRUE(e.txtValue2()->text().isEmpty());
    EXPECT_EQ(e.cboTerm2()->currentIndex(), 0);
    // Index 2 is >=, which opens the second comparison; index 3 further down is <, which closes it
    // and empties what was entered.
    e.cboTerm1()->setCurrentIndex(2);
    EXPECT_TRUE(e.txtValue2()->isEnabled());
    EXPECT_TRUE(e.cboTerm2()->isEnabled());
    e.cboTerm2()->setCurrentIndex(2);
    e.txtValue2()->setText("20");
    uitest::screenshot(&e, "filter-number-editor");
    e.cboTerm1()->setCurrentIndex(3);
    EXPECT_FALSE(e.txtValue2()->isEnabled());
    EXPECT_TRUE(e.txtValue2()->text().isEmpty());
    ctrlEnter(e.cboTerm1());
    ASSERT_TRUE(e.applied());
    EXPECT_EQ(working("termshow"), "<12.50");
    EXPECT_EQ(workingInt("term2"), 0);
    EXPECT_TRUE(working("value2").isEmpty());
}

TEST_F(FilterViewTest, NumberBoxStartsFromTheStartValueAndTakesDigitsOfTheColumn)
{
    ASSERT_NE(workOn(summaRow), nullptr);
    // A number is written with the column's decimals, so 12.5 becomes "12,50" with two and 7
    // becomes "7" with none. A text start is what a key typed over the grid hands on: a digit
    // stays as it is, a letter is refused.
    const struct
    {
        QVariant start;
        int width, decimals;
        const char* shown;
    } cases[] = {
        {QVariant(12.5), 12, 2, "12,50"},
        {QVariant(7.0), 5, 0, "7"},
        {QVariant(0.0), 12, 2, "0,00"},
        {QVariant(), 12, 2, ""},
        {QVariant(QStringLiteral("5")), 12, 2, "5"},
        {QVariant(QStringLiteral("ж")), 12, 2, ""},
    };
    for (const auto& c : cases) {
        ui::FilterView_N e(c.start, c.width, c.decimals);
        e.show();
        EXPECT_EQ(e.txtValue1()->text(), c.shown);
        EXPECT_EQ(e.txtValue1()->cursorPosition(), int(QString::fromUtf8(c.shown).size()));
        EXPECT_EQ(e.cboTerm1()->currentText(), "Равно");
    }
    ui::FilterView_N e(QVariant(), 3, 1);
    e.show();
    // Three whole digits and one decimal are allowed: the minus and 123 are taken, 4 and 5
    // refused, the point becomes a comma, 6 fills the decimal place, and 7, 8 and x are refused.
    QTest::keyClicks(e.txtValue1(), "-12345.678x");
    EXPECT_EQ(e.txtValue1()->text(), "-123,6");
}

// --- The filter window ---

class FilterWindowTest : public FilterViewTest
{
  protected:
    struct Call
    {
        QString form;
        ui::FormArgs args;
    };
    // Stand-ins for the editors that record how they were opened.
    void recordEditors()
    {
        // Registered under the editors' own names after SetUp has registered the real ones, so the
        // window opens these in their place. They show no window of their own, and so no whenModal
        // is needed.
        for (const char* name : {"FilterView_C", "FilterView_D", "FilterView_N"}) {
            const QString form = QString::fromLatin1(name);
            ui::registerForm(form, form, [this, form](const ui::FormArgs& args) {
                calls.append({form, args});
                return QVariant();
            });
        }
    }
    void moveTo(ui::FilterView_Local& w, int row)
    {
        // Column 1 holds the conditions and is where the window keeps its cursor; column 0 holds
        // the captions.
        w.grid()->setCurrentIndex(w.grid()->model()->index(row, 1));
    }
    QList<Call> calls;
};

TEST_F(FilterWindowTest, ShowsTheGridsColumnsWithTheirConditions)
{
    ASSERT_TRUE(filter::setEquality(nameRow, "C", "Иванов"));
    ui::FilterView_Local w(kGrid, kList);
    w.show();
    uitest::screenshot(&w, "filter-window");
    EXPECT_EQ(w.windowTitle(), "Фильтр");
    EXPECT_EQ(w.objectName(), "FilterView_Local");
    auto* m = w.grid()->model();
    // otherRow has the same field but another grid's key, so five of the six rows are shown.
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Наименование реквизита");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Значение");
    const QStringList captions{"Фамилия", "Дата рождения", "Дата и время", "Сумма", "Признак"};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(m->data(m->index(r, 0)).toString().trimmed(), captions.at(r));
    EXPECT_EQ(m->data(m->index(0, 1)).toString().trimmed(), "=ИВАНОВ");
    EXPECT_EQ(w.grid()->currentIndex().row(), 0);
    EXPECT_EQ(w.grid()->currentIndex().column(), 1);
    EXPECT_TRUE(w.grid()->font().bold());
    EXPECT_EQ(w.cmdClear()->text(), "Очистить");
    EXPECT_EQ(w.Okcancel()->cmdOk()->text(), "Применить");
    EXPECT_EQ(w.Okcancel()->cmdCancel()->text(), "Отмена");
    // The cursor does not stand in the caption column.
    w.grid()->setCurrentIndex(m->index(2, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.grid()->currentIndex().row(), 2);
    EXPECT_EQ(w.grid()->currentIndex().column(), 1);
}

TEST_F(FilterWindowTest, EnterAndTypingOpenTheEditorOfTheColumnsType)
{
    recordEditors();
    engine::Alias* list = core::session().alias(kList);
    ASSERT_TRUE(list->go(8)); // "100%", 15.03.2010, 12.49
    ui::FilterView_Local w(kGrid, kList);
    w.show();
    // Return offers the value in the list's current row: row 8 has the name 100%, the day
    // 15.03.2010, a stamp whose day is 16.03.2010, and 12.49. A typed character is itself handed
    // on to the text and number editors, while the date editor gets an empty date. The logical
    // column has no editor, so neither way opens one.
    const struct
    {
        int row;
        Qt::Key key;
        const char* text;
        const char* form;
        QVariant first;
    } cases[] = {
        {0, Qt::Key_Return, "", "FilterView_C", QString("100%")},
        {0, Qt::Key_unknown, "ж", "FilterView_C", QString("ж")},
        {0, Qt::Key_unknown, "'", "FilterView_C", QString("'")},
        {1, Qt::Key_Return, "", "FilterView_D", QDate(2010, 3, 15)},
        {2, Qt::Key_Enter, "", "FilterView_D", QDate(2010, 3, 16)},
        {1, Qt::Key_unknown, "5", "FilterView_D", QDate()},
        {3, Qt::Key_Return, "", "FilterView_N", 12.49},
        {3, Qt::Key_unknown, "7", "FilterView_N", QString("7")},
        {4, Qt::Key_Return, "", "", QVariant()},
        {4, Qt::Key_unknown, "д", "", QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        calls.clear();
        moveTo(w, c.row);
        if (c.key == Qt::Key_unknown)
            uitest::typeText(w.grid(), QString::fromUtf8(c.text));
        else
            QTest::keyClick(w.grid(), c.key);
        if (QString(c.form).isEmpty()) {
            EXPECT_TRUE(calls.isEmpty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].form, c.form);
        EXPECT_EQ(calls[0].args.value(0), c.first);
        if (calls[0].form == "FilterView_C") {
            EXPECT_EQ(calls[0].args.value(1).toString(), kList);
        }
        if (calls[0].form == "FilterView_N") {
            // The width and the number of decimals declared for Summa in listSchema.
            EXPECT_EQ(calls[0].args.value(1).toInt(), 12);
            EXPECT_EQ(calls[0].args.value(2).toInt(), 2);
        }
    }
    // A double click opens it too.
    calls.clear();
    moveTo(w, 3);
    const QRect cell = w.grid()->visualRect(w.grid()->model()->index(3, 1));
    // As the mouse does it: a press and release, then the double click.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last().form, "FilterView_N");
}

TEST_F(FilterWindowTest, OverAnEmptyListTheEditorsStartEmpty)
{
    // A condition that no row meets leaves the list empty; the window still opens.
    ASSERT_TRUE(filter::setEquality(nameRow, "C", "Нет такого"));
    ASSERT_TRUE(filter::applyConditions(kGrid, kList));
    ASSERT_EQ(core::session().alias(kList)->count(), 0);
    recordEditors();
    ui::FilterView_Local w(kGrid, kList);
    w.show();
    // With no current row there is no value to offer. Each editor still gets a start of its kind:
    // an empty text, an empty date, and for numbers an invalid variant, which leaves the box empty
    // and not at 0.
    const QVariant none;
    const struct
    {
        int row;
        const char* form;
        QVariant first;
    } cases[] = {{0, "FilterView_C", QString()}, {1, "FilterView_D", QDate()}, {3, "FilterView_N", none}};
    for (const auto& c : cases) {
        calls.clear();
        moveTo(w, c.row);
        QTest::keyClick(w.grid(), Qt::Key_Return);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].form, c.form);
        EXPECT_EQ(calls[0].args.value(0), c.first) << c.form;
    }
    // Del clears a line of any type, the logical one too.
    moveTo(w, 4);
    // There is no WHERE, so each line of the copy gets a condition, including the logical one,
    // which has no editor to set it.
    ASSERT_TRUE(core::session().execute("UPDATE ShowFilterView SET termshow = 'x', term = '1'"));
    // The lines were changed by SQL behind the alias, which has to read them again before the key
    // is pressed.
    core::session().alias(filter::kWorkingCopy)->refresh();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    EXPECT_TRUE(working("termshow").isEmpty());
}

TEST_F(FilterWindowTest, EditorsChangeTheLineAndApplyWritesItBack)
{
    ui::FilterView_Local w(kGrid, kList);
    w.show();
    // The handler is set before the key is sent, because typeText returns after the editor has
    // closed. The editor opens with the O that was typed, and the rest is added to it.
    uitest::whenModal([](QWidget* m) {
        auto* e = qobject_cast<ui::FilterView_C*>(m);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->txtValue()->text(), "O");
        QTest::keyClicks(e->txtValue(), "'Brien");
        QTest::keyClick(e->txtValue(), Qt::Key_Return, Qt::ControlModifier);
    });
    moveTo(w, 0);
    uitest::typeText(w.grid(), "O");
    auto* m = w.grid()->model();
    EXPECT_EQ(m->data(m->index(0, 1)).toString().trimmed(), "= O'Brien");
    EXPECT_TRUE(stored(nameRow, "term").isEmpty()); // nothing reaches FilterView before "Применить"
    QTest::keyClick(w.grid(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
    // Closing also gives the object a fixed other name, so a search by the form's name no longer
    // finds this window while the C++ object still exists.
    EXPECT_EQ(w.objectName(), ui::kDestroyedName);
    EXPECT_EQ(stored(nameRow, "termshow"), "= O'Brien");
    fillList(kList);
    ASSERT_TRUE(filter::applyConditions(kGrid, kList));
    EXPECT_EQ(ids("SELECT Id FROM VW_Test"), idsOf({7}));
    // The case option chosen is still ticked in a later window.
    ASSERT_TRUE(
        core::session().execute("UPDATE FilterView SET reg1 = 1 WHERE id = ?", {Value::integer(nameRow)}));
    ui::FilterView_Local later(kGrid, kList);
    later.show();
    bool ticked = false;
    uitest::whenModal([&ticked](QWidget* m) {
        auto* e = qobject_cast<ui::FilterView_C*>(m);
        ASSERT_NE(e, nullptr);
        ticked = e->chkReg()->isChecked();
        EXPECT_EQ(e->txtValue()->text(), "O'Brien");
        QTest::mouseClick(e->OkCancel()->cmdCancel(), Qt::LeftButton);
    });
    moveTo(later, 0);
    // Opens the editor by a direct call and returns when it is closed, so ticked is set by the
    // time it is checked.
    later.DoFormEditValue();
    EXPECT_TRUE(ticked);
}

TEST_F(FilterWindowTest, DeleteAndClearEmptyTheLinesUntilApplied)
{
    // Two lines of this grid and one of another have conditions, to show what each way of clearing
    // reaches: Del the current line, the button every line of this grid.
    ASSERT_TRUE(filter::setEquality(nameRow, "C", "Иванов"));
    ASSERT_TRUE(filter::setEquality(summaRow, "N", "12,5"));
    ASSERT_TRUE(filter::setEquality(otherRow, "C", "x"));
    ASSERT_TRUE(
        core::session().execute("UPDATE FilterView SET reg1 = 1 WHERE id = ?", {Value::integer(nameRow)}));
    {
        ui::FilterView_Local w(kGrid, kList);
        w.show();
        moveTo(w, 0);
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        auto* m = w.grid()->model();
        EXPECT_TRUE(m->data(m->index(0, 1)).toString().trimmed().isEmpty());
        EXPECT_TRUE(workingValue("reg1").toBool()); // the case option stays
        EXPECT_EQ(workingInt("term1"), 0);
        // Cancelled: FilterView is as it was.
        QTest::mouseClick(w.Okcancel()->cmdCancel(), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(stored(nameRow, "termshow"), "=ИВАНОВ");
    EXPECT_TRUE(filter::hasCondition(kGrid));
    {
        ui::FilterView_Local w(kGrid, kList);
        w.show();
        // A row other than the first, so that the check further down shows the clearing leaves the
        // cursor in place.
        moveTo(w, 3);
        QTest::mouseClick(w.cmdClear(), Qt::LeftButton);
        auto* m = w.grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            EXPECT_TRUE(m->data(m->index(r, 1)).toString().trimmed().isEmpty());
        EXPECT_EQ(w.grid()->currentIndex().row(), 3);
        EXPECT_EQ(w.focusWidget(), w.grid());
        EXPECT_TRUE(filter::hasCondition(kGrid));
        QTest::mouseClick(w.Okcancel()->cmdOk(), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_FALSE(filter::hasCondition(kGrid));
    // The window leaves reg1 as it was, unlike filter::clearCondition, which sets it to 0 with the
    // other fields.
    EXPECT_TRUE(storedValue(nameRow, "reg1").toBool());
    EXPECT_EQ(stored(otherRow, "termshow"), "=X"); // another grid's condition is untouched
}

TEST_F(FilterWindowTest, CloseBoxAndEscapeActAsCancel)
{
    ASSERT_TRUE(filter::setEquality(nameRow, "C", "Иванов"));
    // The first pass closes the window directly, the second by Escape. Either way the Del made
    // before is dropped without a question. Each pass starts from the same condition because the
    // one before wrote nothing.
    for (int how = 0; how < 2; ++how) {
        ui::FilterView_Local w(kGrid, kList);
        w.show();
        moveTo(w, 0);
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        if (how == 0)
            w.close();
        else
            QTest::keyClick(w.grid(), Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(ui.questions.isEmpty());
        EXPECT_EQ(stored(nameRow, "termshow"), "=ИВАНОВ");
    }
}

TEST_F(FilterWindowTest, OpenedThroughTheRegistryItSaysWhetherItWasApplied)
{
    uitest::whenModal([](QWidget* m) {
        auto* w = qobject_cast<ui::FilterView_Local*>(m);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w->Okcancel()->cmdOk(), Qt::LeftButton);
    });
    // Filled apart from the form's own answer, which is true for an applied window and false for a
    // closed one.
    bool ok = false;
    EXPECT_TRUE(ui::openForm("FilterView_Local", {kGrid, kList}, &ok).toBool());
    EXPECT_TRUE(ok);
    // The second opening gets a handler of its own, which closes the window with nothing applied.
    uitest::whenModal([](QWidget* m) { m->close(); });
    EXPECT_FALSE(ui::openForm("FilterView_Local", {kGrid, kList}).toBool());
}

} // namespace
