// The server filter window on the private MariaDB: the shown columns of a view with their
// conditions, a condition chosen in the text editor kept with the letter case typed, the
// conditions turned into terms of the server's dialect whose values are bound (or written as
// checked literals for the list query), "Очистить", Del and "Отмена".
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/server/ServerCommands.h"
#include "core/startup/OtherProperties.h"
#include "engine/Session.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/FilterTerms.h"
#include "ui/forms/FilterViewEditors.h"
#include "ui/forms/okcancel.h"
#include "ui/server/oracle/filterview.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/server/oracle/okcancel.h"
#include "ui/server/oracle/oform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

using engine::Value;
using servertest::ServerUiTest;

namespace {

// Sets up a small table on the server with a view over it, logs a clerk on, and describes the
// view's columns in the local FilterView alias, the fourth hidden but with a condition. The tests
// then either build terms directly and run them through idsWhere, or drive the modal window and
// afterwards read FilterView with stored and the reloaded list with listed. Those two read local
// aliases, so the list shows new conditions only after another SQLSelect with "@".
class OracleFilterView : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        // An override replaces the base's SetUp, so it has to be called, and first, before db and
        // logOn are used.
        ServerUiTest::SetUp();
        ASSERT_TRUE(db.exec("CREATE TABLE People_S (Id INT PRIMARY KEY, FIO VARCHAR(40), Born DATE, "
                            "Summa DECIMAL(12,2), Note VARCHAR(20))"))
            << db.error().toStdString();
        // The rows are picked to tell conditions apart. Rows 1 and 2 begin with the same letters
        // in different case, row 5 has an empty name, row 6 holds a percent sign, and rows 3 and 4
        // have NULLs. The four backslashes in row 3 reach the server as two, which it stores as
        // one: O'Hara\Smith.
        ASSERT_TRUE(db.exec("INSERT INTO People_S VALUES (1, 'Иванов Иван', '2010-03-04', 10.50, 'abc'), "
                            "(2, 'иванова Анна', '2011-05-06', 0, 'abd'), "
                            "(3, 'O''Hara\\\\Smith', NULL, 20.25, 'xyz'), "
                            "(4, 'Петров', '2012-01-01', NULL, NULL), "
                            "(5, '', '2009-12-31', 7, 'a'), "
                            "(6, 'Скидка 100%', '2013-02-02', 100, 'b')"))
            << db.error().toStdString();
        // The server expands the star when the view is created, so the table must have all its
        // columns by then.
        ASSERT_TRUE(db.exec("CREATE VIEW VW_TEST AS SELECT * FROM People_S"));
        clerk = db.createUser("clerk", "pw");
        logOn(clerk, "pw", "");
        // Comes before the addColumn calls, which need the FilterView alias to exist.
        ASSERT_TRUE(core::createFilterView());
        addColumn(1, "VW_TEST.FIO", "ФИО", "C", 1, true);
        addColumn(2, "VW_TEST.Born", "Дата рождения", "D", 2, true);
        addColumn(3, "VW_TEST.Summa", "Сумма", "N", 3, true);
        addColumn(4, "VW_TEST.Note", "Примечание", "C", 4, false);
        // The hidden column carries a condition set before it was hidden.
        engine::Alias* fv = core::session().alias("FilterView");
        // The alias must stand on row 4 before setFields, which writes to the current row.
        ASSERT_TRUE(fv->locate("id = 4") && fv->found());
        // "term" holds the finished condition as text, values written in, because the list query
        // takes it from there; the other fields are what the window and its editors show.
        ASSERT_TRUE(fv->setFields({{"value1", Value::text("a")},
                                   {"term1", Value::number(1)},
                                   {"termshow", Value::text("Похоже на a*")},
                                   {"term", Value::text(ui::oracle::literalTerm(ui::oracle::serverTerm(
                                                "C", "VW_TEST.Note", "a", 1, "", 0, false)))}}));
        // Opens the list without the stored conditions. The tests pass "@" in the third place when
        // they want them applied.
        ASSERT_TRUE(core::SQLSelect("*", "!VW_TEST", "", "Id", "VW_TEST"));
        ui::oracle::registerOracleFormForms();
    }
    // Adds a column without a condition: both codes are 0 and the texts are empty. The caller
    // gives the place among the columns and whether the window lists it.
    void addColumn(qint64 id, const QString& field, const QString& caption, const QString& type, int orders,
                   bool visible)
    {
        engine::Alias* fv = core::session().alias("FilterView");
        ASSERT_NE(fv, nullptr);
        ASSERT_TRUE(fv->append({{"id", Value::integer(id)},
                                {"view", Value::text("VW_TEST")},
                                {"field", Value::text(field)},
                                {"caption", Value::text(caption)},
                                {"type", Value::text(type)},
                                {"orders", Value::integer(orders)},
                                {"visible", Value::integer(visible ? 1 : 0)},
                                {"value1", Value::text("")},
                                {"value2", Value::text("")},
                                {"term1", Value::number(0)},
                                {"term2", Value::number(0)},
                                {"termshow", Value::text("")},
                                {"term", Value::text("")}}))
            << fv->lastError().toStdString();
        fv->commit();
    }
    // The keys of the view's rows that meet a condition.
    QList<qint64> idsWhere(const QString& sql, const QVector<Value>& params = {})
    {
        core::ServerResult r;
        // The condition becomes part of the statement while params are bound, so the helper serves
        // both forms of a term. Sorting by Id lets the result be compared with a plain list. A
        // failed query is reported with its text and gives an empty list.
        EXPECT_TRUE(core::serverRows("SELECT Id FROM VW_TEST WHERE " + sql + " ORDER BY Id", params, &r)) << sql.toStdString();
        QList<qint64> ids;
        for (const auto& row : r.rows)
            ids << row.value(0).toInt();
        return ids;
    }
    QList<qint64> listed()
    {
        // Walks the local alias and does not ask the server. A missing alias gives an empty list,
        // the same as a list without rows.
        QList<qint64> ids;
        engine::Alias* a = core::session().alias("VW_TEST");
        for (bool ok = a && a->goTop(); ok && !a->eof(); ok = a->skip(1))
            ids << a->field("Id").toInt();
        return ids;
    }
    QString stored(qint64 id, const char* field)
    {
        engine::Alias* fv = core::session().alias("FilterView");
        // Refreshed first, so that the alias shows what the window has written since.
        fv->refresh();
        if (!fv->locate(QStringLiteral("id = %1").arg(id)) || !fv->found()) return "<none>";
        return fv->field(field).toString().trimmed();
    }
    QString clerk;
};

// Null when the modal widget is some other window; the callers assert on it before use.
ui::oracle::filterview* filterWindow(QWidget* m) { return qobject_cast<ui::oracle::filterview*>(m); }

} // namespace

TEST_F(OracleFilterView, EachConditionIsATermOfTheServerWithItsValuesBound)
{
    using namespace ui::filter;
    // One condition as the editors would give it, with the keys it must find. Some results are
    // easy to misjudge: an empty number means both 0 and NULL, so rows 2 and 4; kLike compares the
    // beginning of the text, so "%" finds nothing although row 6 ends with one; from 0 exclusive
    // to 20.25 inclusive are 10.50, 20.25 and 7, so rows 1, 3 and 5.
    struct Case
    {
        const char* name;
        const char* type;
        const char* field;
        QString value1;
        int term1;
        QString value2;
        int term2;
        // True asks for the letter case as typed: "Ив" then finds row 1 alone, where without it
        // "ив" finds rows 1 and 2.
        bool reg1;
        QList<qint64> ids;
    } cases[] = {
        {"like, any case", "C", "VW_TEST.FIO", "ив", kLike, "", 0, false, {1, 2}},
        {"like, exact case", "C", "VW_TEST.FIO", "Ив", kLike, "", 0, true, {1}},
        {"like, exact case, lower", "C", "VW_TEST.FIO", "ив", kLike, "", 0, true, {2}},
        {"wildcards", "C", "VW_TEST.FIO", "?ванов*Анна", kLike, "", 0, false, {2}},
        {"not like", "C", "VW_TEST.FIO", "ив", kNotLike, "", 0, false, {3, 4, 5, 6}},
        {"equal", "C", "VW_TEST.FIO", "ИВАНОВ ИВАН", kTextEqual, "", 0, false, {1}},
        {"apostrophe and backslash", "C", "VW_TEST.FIO", "O'Hara\\S", kLike, "", 0, false, {3}},
        {"the server's wildcards are plain", "C", "VW_TEST.FIO", "Скидка 100%", kTextEqual, "", 0, false, {6}},
        {"percent typed", "C", "VW_TEST.FIO", "%", kLike, "", 0, false, {}},
        {"empty text", "C", "VW_TEST.FIO", "", kTextEmpty, "", 0, false, {5}},
        {"not empty text", "C", "VW_TEST.FIO", "", kTextNotEmpty, "", 0, false, {1, 2, 3, 4, 6}},
        {"greater text", "C", "VW_TEST.FIO", "П", kTextGreaterEqual, "", 0, false, {4, 6}},
        {"exact date", "D", "VW_TEST.Born", "04.03.2010", kEqual, "", 0, false, {1}},
        {"from a date", "D", "VW_TEST.Born", "01.01.2011", kGreaterEqual, "", 0, false, {2, 4, 6}},
        {"date interval", "D", "VW_TEST.Born", "01.01.2010", kGreaterEqual, "31.12.2011", kSecondLessEqual, false, {1, 2}},
        {"up to a date", "T", "VW_TEST.Born", "31.12.2009", kLessEqual, "", 0, false, {5}},
        {"number equal", "N", "VW_TEST.Summa", "10.50", kEqual, "", 0, false, {1}},
        {"number range", "N", "VW_TEST.Summa", "0", kGreater, "20.25", kSecondLessEqual, false, {1, 3, 5}},
        {"number empty", "N", "VW_TEST.Summa", "", kEmpty, "", 0, false, {2, 4}},
        {"number not empty", "N", "VW_TEST.Summa", "", kNotEmpty, "", 0, false, {1, 3, 5, 6}},
    };
    for (const Case& c : cases) {
        const ui::oracle::ServerTerm t =
            ui::oracle::serverTerm(c.type, c.field, c.value1, c.term1, c.value2, c.term2, c.reg1);
        // An empty term would leave nothing between WHERE and ORDER BY, so the round stops here.
        ASSERT_FALSE(t.isEmpty()) << c.name;
        // No value of the user's reaches the statement text.
        if (!c.value1.isEmpty()) {
            // Skipped for an empty value, which any text contains. The check is strict: for the
            // value "0" the term's text may not have a zero anywhere, and for "%" no percent sign,
            // so a wildcard the term adds has to travel with the bound value.
            EXPECT_FALSE(t.sql.contains(c.value1)) << c.name;
        }
        EXPECT_EQ(idsWhere(t.sql, t.params), c.ids) << c.name << ": " << t.sql.toStdString();
        // The same term with its values written in, as the list query takes it, says the same.
        EXPECT_EQ(idsWhere(ui::oracle::literalTerm(t)), c.ids) << c.name << ": " << ui::oracle::literalTerm(t).toStdString();
    }
    // No condition, an unknown code or type, a value that is not of the type: no term.
    EXPECT_TRUE(ui::oracle::serverTerm("C", "VW_TEST.FIO", "x", 0, "", 0, false).isEmpty());
    // "L" is a type serverTerm builds no condition for.
    EXPECT_TRUE(ui::oracle::serverTerm("L", "VW_TEST.FIO", "x", 1, "", 0, false).isEmpty());
    // February has no 31st, so the text has the form of a date but is none.
    EXPECT_TRUE(ui::oracle::serverTerm("D", "VW_TEST.Born", "31.02.2010", 1, "", 0, false).isEmpty());
    // The text must be a number as a whole; a leading 1 is not enough.
    EXPECT_TRUE(ui::oracle::serverTerm("N", "VW_TEST.Summa", "1; DROP", 1, "", 0, false).isEmpty());
}

TEST_F(OracleFilterView, AConditionChosenInTheWindowFiltersTheListWithTheCaseTyped)
{
    // Shows that the callback ran. Without it, a window that never opened would skip the checks
    // inside and nobody would notice.
    bool ran = false;
    // Has to be set before openForm, which does not return until the window is closed. The
    // editor's callback inside is set before the key press for the same reason.
    uitest::whenModal([&](QWidget* m) {
        ui::oracle::filterview* w = filterWindow(m);
        ASSERT_NE(w, nullptr);
        ran = true;
        EXPECT_EQ(w->objectName(), "TABLEWIZARD");
        EXPECT_EQ(w->windowTitle(), "Фильтр");
        EXPECT_EQ(w->OkCancel()->cmdOk()->text(), "Применить");
        EXPECT_EQ(w->OkCancel()->cmdCancel()->text(), "Отмена");
        EXPECT_EQ(w->Command1()->text(), "Очистить");
        ui::oracle::ogrid* g = w->grid();
        // The hidden column is not listed; the shown ones in their order.
        ASSERT_EQ(g->model()->rowCount(), 3);
        EXPECT_EQ(g->model()->index(0, 0).data().toString().trimmed(), "ФИО");
        EXPECT_EQ(g->model()->index(2, 0).data().toString().trimmed(), "Сумма");
        EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), "Наименование реквизита");
        EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), "Значение");
        EXPECT_EQ(g->CodeGrid(), "TABLEWIZARD.OGRID");
        uitest::screenshot(w, "OracleFilterView");
        // A letter typed on the line opens the text editor with it as the start value.
        uitest::whenModal([&](QWidget* e) {
            auto* c = qobject_cast<ui::FilterView_C*>(e);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->windowTitle(), "ФИО");
            EXPECT_EQ(c->txtValue()->text(), "И");
            c->txtValue()->setText("Ив");
            // The combo's entries count from 0 and the condition codes from 1, since code 0 means
            // no condition; hence the minus one.
            c->cboTerm()->setCurrentIndex(ui::filter::kLike - 1);
            c->chkReg()->setChecked(true);
            uitest::screenshot(c, "OracleFilterViewText");
            QTest::mouseClick(c->OkCancel()->cmdOk(), Qt::LeftButton);
        });
        g->setFocus();
        uitest::typeText(g, "И");
        // The editor has closed by now. The star shows that the condition is on the beginning of
        // the text.
        EXPECT_EQ(g->model()->index(0, 1).data().toString().trimmed(), "Похоже на Ив*");
        uitest::screenshot(w, "OracleFilterViewSet");
        // Nothing is stored before "Применить".
        EXPECT_EQ(stored(1, "termshow"), "");
        // Ctrl+Enter in the grid does the work of "Применить": the window closes and openForm
        // answers true.
        QTest::keyClick(g, Qt::Key_Return, Qt::ControlModifier);
    });
    // The view's name in another case finds the same rows.
    EXPECT_TRUE(ui::openForm("filterview", {"vw_test", "VW_TEST"}).toBool());
    EXPECT_TRUE(ran);
    // The typed value keeps its letter case; the term is the server's own.
    EXPECT_EQ(stored(1, "value1"), "Ив");
    EXPECT_EQ(stored(1, "termshow"), "Похоже на Ив*");
    // stored returns text, so the expected logical value is turned into text the same way.
    EXPECT_EQ(stored(1, "reg1"), Value::logical(true).toString());
    // GLOB is an operator of SQLite that MariaDB does not know.
    EXPECT_FALSE(stored(1, "term").contains("GLOB"));
    // The list query takes the terms: the hidden column's condition stays in force.
    ASSERT_TRUE(core::SQLSelect("*", "!VW_TEST", "@", "Id", "VW_TEST"));
    // Rows 1, 2 and 5 meet the hidden "a*" on the note; of these, only "Иванов Иван" begins with
    // "Ив" in that letter case.
    EXPECT_EQ(listed(), (QList<qint64>{1}));
    // The same conditions, bound, for a query that binds its values.
    const ui::oracle::ServerTerm all = ui::oracle::viewConditions("vw_test");
    // One value for the name and one for the hidden note.
    EXPECT_EQ(all.params.size(), 2);
    EXPECT_EQ(idsWhere(all.sql, all.params), (QList<qint64>{1}));
}

TEST_F(OracleFilterView, DelAndClearChangeNothingUntilApplied)
{
    // A stored condition on the name and the number.
    engine::Alias* fv = core::session().alias("FilterView");
    // Writes two conditions straight into FilterView, as if they had been applied earlier, so that
    // there is something to delete and clear. The label in "termshow" is simplified; the list
    // query depends on "term".
    for (const auto& [id, type, field, value, code] :
         {std::tuple<int, const char*, const char*, const char*, int>{1, "C", "VW_TEST.FIO", "ив", ui::filter::kLike},
          {3, "N", "VW_TEST.Summa", "7.00", ui::filter::kEqual}}) {
        ASSERT_TRUE(fv->locate(QStringLiteral("id = %1").arg(id)) && fv->found());
        ASSERT_TRUE(fv->setFields(
            {{"value1", Value::text(value)},
             {"term1", Value::number(code)},
             {"termshow", Value::text(QStringLiteral("= %1").arg(value))},
             {"term", Value::text(ui::oracle::literalTerm(ui::oracle::serverTerm(type, field, value, code, "", 0, false)))}}));
        fv->commit();
    }
    // Del on a line, then "Отмена": the old conditions stay.
    uitest::whenModal([&](QWidget* m) {
        ui::oracle::filterview* w = filterWindow(m);
        ASSERT_NE(w, nullptr);
        ui::oracle::ogrid* g = w->grid();
        g->setFocus();
        // No line is chosen first: the first one, "ФИО", is current when the window opens, and Del
        // empties it.
        QTest::keyClick(g, Qt::Key_Delete);
        EXPECT_TRUE(g->model()->index(0, 1).data().toString().trimmed().isEmpty());
        QTest::mouseClick(w->OkCancel()->cmdCancel(), Qt::LeftButton);
    });
    // "Отмена" makes openForm answer false, and the deletion seen in the grid is dropped with the
    // window.
    EXPECT_FALSE(ui::openForm("filterview", {"VW_TEST", "VW_TEST"}).toBool());
    EXPECT_EQ(stored(1, "value1"), "ив");
    ASSERT_TRUE(core::SQLSelect("*", "!VW_TEST", "@", "Id", "VW_TEST"));
    // The three conditions exclude each other: the name allows rows 1 and 2, while the sum of 7.00
    // allows row 5 alone.
    EXPECT_EQ(listed(), (QList<qint64>{}));
    // "Очистить", then the close box: still nothing changes.
    uitest::whenModal([&](QWidget* m) {
        ui::oracle::filterview* w = filterWindow(m);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w->Command1(), Qt::LeftButton);
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(w->grid()->model()->index(r, 1).data().toString().trimmed().isEmpty()) << r;
        // Closing by the box must behave like "Отмена", even though all three lines have just been
        // emptied.
        w->close();
    });
    ui::openForm("filterview", {"VW_TEST", "VW_TEST"});
    EXPECT_EQ(stored(3, "value1"), "7.00");
    // "Очистить", then "Применить": the shown columns lose their conditions, the hidden one keeps its.
    uitest::whenModal([&](QWidget* m) {
        ui::oracle::filterview* w = filterWindow(m);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w->Command1(), Qt::LeftButton);
        QTest::mouseClick(w->OkCancel()->cmdOk(), Qt::LeftButton);
    });
    EXPECT_TRUE(ui::openForm("filterview", {"VW_TEST", "VW_TEST"}).toBool());
    EXPECT_EQ(stored(1, "term"), "");
    EXPECT_EQ(stored(3, "term"), "");
    // "Очистить" touches the listed lines only, so a condition on a hidden column survives it.
    EXPECT_EQ(stored(4, "value1"), "a");
    ASSERT_TRUE(core::SQLSelect("*", "!VW_TEST", "@", "Id", "VW_TEST"));
    // What remains is the hidden "a*" on the note, which "abc", "abd" and "a" meet.
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 5}));
}

TEST_F(OracleFilterView, ANumberLineOpensTheNumberEditorWithTheListsValue)
{
    // A column of another type opens no editor.
    addColumn(5, "VW_TEST.Flag", "Признак", "L", 5, true);
    engine::Alias* list = core::session().alias("VW_TEST");
    // The list is placed on row 3 because the editor offers the value of the list's current row as
    // its start.
    ASSERT_TRUE(list->locate("Id = 3") && list->found());
    uitest::whenModal([&](QWidget* m) {
        ui::oracle::filterview* w = filterWindow(m);
        ASSERT_NE(w, nullptr);
        ui::oracle::ogrid* g = w->grid();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(2, 1));
        uitest::whenModal([&](QWidget* e) {
            auto* n = qobject_cast<ui::FilterView_N*>(e);
            ASSERT_NE(n, nullptr);
            // The row's 20.25, shown with a decimal comma. The label in the grid further down is
            // written with a point.
            EXPECT_EQ(n->txtValue1()->text().trimmed(), "20,25");
            n->cboTerm1()->setCurrentIndex(ui::filter::kGreaterEqual - 1);
            QTest::mouseClick(n->OkCancel()->cmdOk(), Qt::LeftButton);
        });
        QTest::keyClick(g, Qt::Key_Return);
        EXPECT_EQ(g->model()->index(2, 1).data().toString().trimmed(), ">=20.25");
        g->setCurrentIndex(g->model()->index(3, 1));
        uitest::typeText(g, "д");
        // The filter window is still the topmost modal one, so the typed letter has opened no
        // editor over it.
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        EXPECT_TRUE(g->model()->index(3, 1).data().toString().trimmed().isEmpty());
        QTest::mouseClick(w->OkCancel()->cmdOk(), Qt::LeftButton);
    });
    EXPECT_TRUE(ui::openForm("filterview", {"VW_TEST", "VW_TEST"}).toBool());
    // The view has no column Flag, yet the query runs, because that line carries no condition and
    // so adds no term.
    ASSERT_TRUE(core::SQLSelect("*", "!VW_TEST", "@", "Id", "VW_TEST"));
    // With the hidden column's "a*": only the rows of at least 20.25 whose note begins with a.
    EXPECT_EQ(listed(), (QList<qint64>{}));
    // Of rows 3 and 6, which reach 20.25, neither had a note beginning with a. This gives row 6
    // one, so the empty result above came from the two conditions together.
    ASSERT_TRUE(db.exec("UPDATE People_S SET Note = 'ab' WHERE Id = 6"));
    // The list has to be read again, since listed sees the rows already fetched.
    ASSERT_TRUE(core::SQLSelect("*", "!VW_TEST", "@", "Id", "VW_TEST"));
    EXPECT_EQ(listed(), (QList<qint64>{6}));
}
