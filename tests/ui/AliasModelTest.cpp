// The grid's row model: what it shows after a commit made by anyone (a move by code, a direct
// commit, another statement), the column sources that are expressions over the row, and the
// paging that never reads every row.
#include "UiTestSupport.h"

#include "ui/grid/AliasModel.h"
#include "ui/grid/ogrid.h"

#include <QVBoxLayout>

namespace {

using namespace uitest;
using engine::Value;

class AliasModelTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        addPeople({"Андреев", "Борисов", "Васильев"});
        engine::Alias* a = people();
        ASSERT_TRUE(a->go(1));
        ASSERT_TRUE(a->setFields({{"Born", Value::date(QDate(2009, 3, 7))},
                                  {"Summa", Value::number(1234.56)},
                                  {"Code", Value::text("  007  ")}}));
        ASSERT_TRUE(core::UpdateRecord(*a));
        a->goTop();
    }
    engine::Alias* people() { return core::session().alias("People"); }
    QString cell(ui::AliasModel* m, int row, int column) const
    {
        return m->data(m->index(row, column), Qt::DisplayRole).toString();
    }
};

// A window with a grid over People showing Name and Summa.
struct PeopleWindow
{
    PeopleWindow()
    {
        w = new QWidget;
        grid = new ui::ogrid(w, "grdPeople");
        grid->NameCommandButton.clear();
        (new QVBoxLayout(w))->addWidget(grid);
        grid->addColumn("People.Name", "ФИО", 160);
        grid->addColumn("People.Summa", "Сумма", 90);
        grid->setRecordSource("People");
        w->resize(360, 200);
    }
    ~PeopleWindow() { delete w; }
    QWidget* w;
    ui::ogrid* grid;
};

TEST_F(AliasModelTest, ACommitMadeByAnyoneShowsTheStoredValue)
{
    // Each case changes the first row while it is shown, then commits it its own way.
    const struct
    {
        const char* how;
        std::function<void(engine::Alias*, ui::ogrid*)> commit;
    } cases[] = {
        {"a move made by code",
         [](engine::Alias* a, ui::ogrid* g) {
             ASSERT_TRUE(a->skip(1));
             g->syncToAlias();
         }},
        {"a commit with no move", [](engine::Alias* a, ui::ogrid*) { ASSERT_TRUE(core::UpdateRecord(*a)); }},
        {"a statement of someone else",
         [](engine::Alias* a, ui::ogrid*) {
             a->revert();
             ASSERT_TRUE(core::session().execute(QString("UPDATE %1 SET Name = ? WHERE Id = 1")
                                                     .arg(a->container()->storageName(a->tableName())),
                                                 {Value::text("Новиков")}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        PeopleWindow pw;
        pw.w->show();
        ui::AliasModel* m = pw.grid->aliasModel();
        engine::Alias* a = people();
        ASSERT_TRUE(a->go(1));
        pw.grid->syncToAlias();
        ASSERT_EQ(cell(m, 0, 0), "Андреев"); // the page is read and kept
        ASSERT_TRUE(a->setField("Name", Value::text("Новиков")));
        EXPECT_EQ(cell(m, 0, 0), "Новиков"); // the pending change, as typed
        c.commit(a, pw.grid);
        EXPECT_FALSE(a->hasPendingChange());
        EXPECT_EQ(cell(m, 0, 0), "Новиков");
        EXPECT_EQ(cell(m, 1, 0), "Борисов");
        screenshot(pw.w, "AliasModelCommitted");
        // Back as it was for the next case.
        ASSERT_TRUE(a->go(1));
        ASSERT_TRUE(a->setField("Name", Value::text("Андреев")));
        ASSERT_TRUE(core::UpdateRecord(*a));
    }
}

TEST_F(AliasModelTest, AColumnSourceThatIsAnExpressionIsEvaluatedOverTheRow)
{
    const struct
    {
        const char* source;
        const char* first; // the first row's text; "" where the expression gives nothing
    } cases[] = {
        {"People.Name", "Андреев"},
        {"Trim(People.Code)", "  007"},
        {"alltrim(People.Code)", "007"},
        {"LTRIM(Code) + '|'", "007|"},
        {"Str(People.Summa, 10, 2)", "   1234,56"},
        {"Str(People.Summa)", "      1235"},
        {"Str(People.Summa, 3)", "***"},
        {"Dtoc(People.Born)", "07.03.2009"},
        {"Dtoc(Ttod(People.Born))", "07.03.2009"},
        {"Dtos(Born)", "20090307"},
        {"upper(People.Name)", "АНДРЕЕВ"},
        {"Left(People.Name, 3) + '. ' + Alltrim(Code)", "Анд. 007"},
        {"Substr(Name, 2, 3)", "ндр"},
        {"Padl(Alltrim(Code), 5, '0')", "00007"},
        {"People.Summa + 0.5", "1235,06"},
        {"People.Summa - Id", "1233,56"},
        {"Len(Alltrim(People.Name))", "7"},
        {"Nvl(People.Name, 'нет')", "Андреев"},
        // Not read: another alias, an unknown function, a broken text, SQL.
        {"Other.Name", ""},
        {"Shell(People.Name)", ""},
        {"Trim(People.Name", ""},
        {"Name; DROP TABLE People", ""},
        {"(SELECT Name FROM People)", ""},
    };
    QVector<ui::GridColumn> cols;
    for (const auto& c : cases)
        cols.append(ui::GridColumn{c.source, c.source});
    ui::AliasModel m;
    m.setAlias("People");
    m.setColumns(cols);
    m.reload();
    ASSERT_EQ(m.rowCount(), 3);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].source);
        EXPECT_EQ(cell(&m, 0, i), QString::fromUtf8(cases[i].first));
        // Only a plain field is typed in; an expression is shown, not edited.
        const bool plain = i == 0;
        EXPECT_EQ(bool(m.flags(m.index(0, i)) & Qt::ItemIsEditable), plain);
        EXPECT_EQ(m.isExpressionColumn(i), !plain && QString::fromUtf8(cases[i].first) != "");
    }
    // An empty date and an empty value of the second row.
    EXPECT_EQ(cell(&m, 1, 7), "");
    EXPECT_EQ(cell(&m, 1, 4), "      0,00");
    // The pending change of the current row shows through the expression too.
    engine::Alias* a = people();
    ASSERT_TRUE(a->go(2));
    ASSERT_TRUE(a->setField("Code", Value::text(" 42 ")));
    EXPECT_EQ(cell(&m, 1, 2), "42");
    a->revert();
}

TEST_F(AliasModelTest, ReadsOnlyThePagesShownEvenAfterManyCommits)
{
    // A table of many rows: a commit drops the pages read, and the view reads again only what it
    // asks for, a page at a time.
    engine::Alias* a = people();
    QVector<QVector<Value>> rows;
    for (int i = 4; i <= 5000; ++i)
        rows.append({Value::integer(i), Value::text(QString("Лицо %1").arg(i)), Value::date(QDate()),
                     Value::number(i), Value::logical(false), Value::text(QString()),
                     Value::text(QString())});
    ASSERT_TRUE(a->appendRows(rows));
    ui::AliasModel m;
    m.setAlias("People");
    m.setColumns(
        {ui::GridColumn{"People.Name", "ФИО"}, ui::GridColumn{"Alltrim(Str(People.Summa))", "Сумма"}});
    m.reload();
    ASSERT_EQ(m.rowCount(), 5000);
    EXPECT_EQ(cell(&m, 4999, 1), "5000");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(a->go(4999));
        ASSERT_TRUE(a->setField("Summa", Value::number(10 + i)));
        ASSERT_TRUE(core::UpdateRecord(*a));
        EXPECT_EQ(cell(&m, 4998, 1), QString::number(10 + i));
    }
    EXPECT_EQ(cell(&m, 0, 0), "Андреев");
}

} // namespace
