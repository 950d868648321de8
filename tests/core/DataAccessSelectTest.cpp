// SQLSelect: the completion of its clauses, the column-filter terms, the cursor it fills and
// the failures it logs.
#include "DataAccessTestFixture.h"
#include "core/DataAccess.h"

using namespace engine;
using datatest::DataTest;

namespace {

Schema filterViewSchema()
{
    Schema s;
    s.append(Field::make("id", FieldType::Integer));
    s.append(Field::make("view", FieldType::Character, 50));
    s.append(Field::make("field", FieldType::Character, 150));
    s.append(Field::make("visible", FieldType::Integer));
    s.append(Field::make("term", FieldType::Memo));
    return s;
}

class Select : public DataTest
{
  protected:
    void SetUp() override
    {
        DataTest::SetUp();
        Session& s = core::session();
        auto guard = s.guard();
        // The cursor has to exist before any term is added, since the helper below appends to it
        // by name.
        ASSERT_NE(s.createCursor("FilterView", filterViewSchema()), nullptr);
        town = table("HB_Town", townSchema());
        // Ids follow the order of the names: Москва 1, Тверь 2, Клин 3. Later tests rely on these
        // numbers.
        int id = 1;
        for (const char* n : {"Москва", "Тверь", "Клин"})
            row("HB_Town", {{"Id", Value::integer(id++)}, {"Name", Value::text(QString::fromUtf8(n))}});
    }
    // Fills just the view and the term; the id, field and visible columns stay unset and do not
    // keep a term from being applied.
    void term(const QString& view, const QString& text)
    {
        Alias* fv = core::session().alias("FilterView");
        ASSERT_TRUE(fv->append({{"view", Value::text(view)}, {"term", Value::text(text)}}));
    }
    // Reads one column from top to end and moves the cursor's row pointer while doing so. A cursor
    // that is not open gives "<closed>", so it cannot be mistaken for one without rows.
    QStringList column(const QString& cursor, const QString& field)
    {
        QStringList out;
        Alias* a = core::session().alias(cursor);
        if (!a) return {"<closed>"};
        for (a->goTop(); !a->eof(); a->skip())
            out << a->field(field).toString();
        return out;
    }
    Alias* town = nullptr;
};

} // namespace

TEST(SelectClauses, WhereAndOrderByAreAddedOnlyWhenMissing)
{
    struct Case
    {
        QString in, where, order;
    };
    // Every input goes through both functions, and each looks only for its own keyword, which is
    // why a where clause gets "Order By" put before it. The keyword counts in any case, after
    // leading blanks and with a tab behind it, but must be a whole word: "Wherever" and "OrderBy"
    // are completed like plain text. Blank input gives an empty clause.
    const Case cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"Id = 1", "Where Id = 1", "Order By Id = 1"},
        {"  where Id = 1", "  where Id = 1", "Order By   where Id = 1"},
        {"WHERE\tId = 1", "WHERE\tId = 1", "Order By WHERE\tId = 1"},
        {"Wherever = 1", "Where Wherever = 1", "Order By Wherever = 1"},
        {"Name", "Where Name", "Order By Name"},
        {" order  by Name", "Where  order  by Name", " order  by Name"},
        {"ORDER BY Name Desc", "Where ORDER BY Name Desc", "ORDER BY Name Desc"},
        {"Orders", "Where Orders", "Order By Orders"},
        {"OrderBy", "Where OrderBy", "Order By OrderBy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::completeWhere(c.in), c.where) << c.in.toStdString();
        EXPECT_EQ(core::completeOrder(c.in), c.order) << c.in.toStdString();
    }
}

TEST(SelectClauses, TheFilterMarkerIsTakenOutsideQuotesOnly)
{
    struct Case
    {
        QString in, out;
        bool marker;
    };
    const Case cases[] = {
        {"@", "", true},
        {"Age > 5 @", "Age > 5 ", true},
        {"@Age > 5@", "Age > 5", true},
        {"Mail = 'a@b.ru'", "Mail = 'a@b.ru'", false},
        {"Mail = \"a@b\"", "Mail = \"a@b\"", false},
        {"Name = 'O''Hara' @", "Name = 'O''Hara' ", true},
        {"Mail = 'x@y' And @", "Mail = 'x@y' And ", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        // A copy, because the function removes the markers from the string it is given.
        QString f = c.in;
        EXPECT_EQ(core::takeFilterMarker(&f), c.marker) << c.in.toStdString();
        EXPECT_EQ(f, c.out) << c.in.toStdString();
    }
}

TEST_F(Select, ColumnFilterTermsJoinTheConditionEachInBrackets)
{
    term("VW_Children", "Age < 14");
    term("  vw_children  ", "Sex = 1");
    term("VW_Children", "   ");    // an empty term does not filter
    term("VW_Other", "Other = 1"); // another list's term
    struct Case
    {
        QString table, filter, where;
    };
    // Terms are added when the filter has a marker and the table is written as "!VW_" in any case.
    // The view's name is matched without regard to case or outer blanks. A caller's leading
    // "Where" is dropped before the condition goes into brackets; with no term to add, the
    // condition stays without brackets.
    const Case cases[] = {
        {"!VW_Children", "@", "Where (Age < 14) And (Sex = 1)"},
        {"!VW_Children", "Town = 2 @", "Where (Town = 2) And (Age < 14) And (Sex = 1)"},
        {"!VW_Children", "  Where Town = 2 Or Town = 3@",
         "Where (Town = 2 Or Town = 3) And (Age < 14) And (Sex = 1)"},
        {"!vw_children", "@", "Where (Age < 14) And (Sex = 1)"},
        {"!VW_Children", "Town = 2", "Where Town = 2"}, // no marker, no terms
        {"VW_Children", "@", ""},                       // no "!VW_"
        {"!Person", "Town = 2@", "Where Town = 2"},     // not a list view
        {"!VW_Nobody", "@Town = 2", "Where Town = 2"},  // no rows for the view
    };
    for (const Case& c : cases) {
        // Only the statement's text is built here, so the views named need not exist as tables.
        const core::SelectStatement st = core::buildSelect("*", c.table, c.filter, "", "", "");
        const QString expected = QStringLiteral("Select *, 16777215 AS GridForeColor From %1%2")
                                     .arg(QString(c.table).remove('!'),
                                          c.where.isEmpty() ? QString() : QLatin1Char(' ') + c.where);
        EXPECT_EQ(st.sql, expected) << c.table.toStdString() << " / " << c.filter.toStdString();
    }
}

TEST_F(Select, ACallersOrCannotBindAcrossTheTerms)
{
    Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Sex", FieldType::Integer));
    s.append(Field::make("Age", FieldType::Integer));
    table("VW_Children", s);
    // Without brackets And would bind before Or, giving Sex = 1 Or (Sex = 2 And Age < 14), which
    // lets row 2 with age 16 through. With them rows 1 and 3 remain: 2 and 4 are too old, and 5
    // has another sex.
    const int rows[][3] = {{1, 1, 10}, {2, 1, 16}, {3, 2, 12}, {4, 2, 17}, {5, 3, 9}};
    for (const auto& r : rows)
        row("VW_Children",
            {{"Id", Value::integer(r[0])}, {"Sex", Value::integer(r[1])}, {"Age", Value::integer(r[2])}});
    term("VW_Children", "Age < 14");
    ASSERT_TRUE(core::SQLSelect("Id", "!VW_Children", "Sex = 1 Or Sex = 2 @", "Id", "lst"));
    EXPECT_EQ(column("lst", "Id"), (QStringList{"1", "3"}));
}

TEST_F(Select, ALocalQueryOfATableFillsTheQCursorWithTheMarkColumn)
{
    Session& s = core::session();
    s.select("ListArh");
    // Empty fields select every column, and with no cursor name given the result is called "q"
    // plus the table's name, so the table itself can stay open beside it.
    ASSERT_TRUE(core::SQLSelect("", "!HB_Town"));
    EXPECT_EQ(s.selectedName(), "ListArh");
    Alias* q = s.alias("qHB_Town");
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(s.isOpen("HB_Town"));
    EXPECT_EQ(q->buffering(), Buffering::None);
    // Two columns come from the table and the third is the mark column, added by the query.
    ASSERT_EQ(q->schema().size(), 3);
    EXPECT_EQ(q->schema().at(0).name, "Id");
    EXPECT_EQ(q->schema().at(1).name, "Name");
    EXPECT_EQ(q->schema().at(1).type, FieldType::Character);
    EXPECT_EQ(q->schema().at(2).name, "GridForeColor");
    EXPECT_EQ(q->schema().at(2).type, FieldType::Integer);
    EXPECT_EQ(column("qHB_Town", "Name"), (QStringList{"Москва", "Тверь", "Клин"}));
    EXPECT_EQ(column("qHB_Town", "GridForeColor"), (QStringList{"16777215", "16777215", "16777215"}));
    // The cursor is read-write.
    q->goTop();
    EXPECT_TRUE(q->setField("Name", Value::text("Дубна")));
}

TEST_F(Select, ClausesDistinctAndCursorNamesReachTheQuery)
{
    // A second Клин, so that Distinct has something to merge: Id > 1 finds Тверь, Клин and Клин,
    // and two names remain.
    row("HB_Town", {{"Id", Value::integer(4)}, {"Name", Value::text("Клин")}});
    ASSERT_TRUE(core::SQLSelect("Name", "!HB_Town", "  where Id > 1", "Name Desc", "towns", "Distinct"));
    EXPECT_EQ(column("towns", "Name"), (QStringList{"Тверь", "Клин"}));
    // A cursor name equal to the table's, whatever its case, also gets the "q", since a cursor of
    // that name would clash with the open table.
    ASSERT_TRUE(core::SQLSelect("Name", "!HB_Town", "Id = 2", "", "hb_town")); // the table's own name
    EXPECT_NE(core::session().alias("qhb_town"), nullptr);
    // A comma list of tables with aliases, each with its "!".
    ASSERT_TRUE(core::SQLSelect("t.Name, u.Id AS Other", "!HB_Town t, !HB_Town u", "t.Id = u.Id - 1", "t.Id",
                                "pairs"));
    // The join pairs each Id with the next one: 1 with 2, 2 with 3, 3 with 4. Row 4 has no
    // successor and drops out, so Клин appears once.
    EXPECT_EQ(column("pairs", "Name"), (QStringList{"Москва", "Тверь", "Клин"}));
}

TEST_F(Select, AQueryWithoutRowsStillMakesItsCursor)
{
    ASSERT_TRUE(core::SQLSelect("*", "!HB_Town", "Id > 100", "", "none"));
    Alias* a = core::session().alias("none");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count(), 0);
    // With no row to take a type from, the mark column must still be there, third and of integer
    // type.
    EXPECT_EQ(a->schema().indexOf("GridForeColor"), 2);
    EXPECT_EQ(a->schema().at(2).type, FieldType::Integer);
}

TEST_F(Select, RowsMarkedDeletedFollowTheDeletedRowsSetting)
{
    town->goTop();
    ASSERT_TRUE(town->deleteRow());
    // The deletion is committed first, so that the query finds the mark in the table and not just
    // in a buffer.
    ASSERT_EQ(town->commit(true), CommitResult::Ok);
    ASSERT_TRUE(core::SQLSelect("Name", "!HB_Town", "", "Id", "all"));
    // Rows marked deleted are still shown by default, so all three names come back. The same query
    // after the setting is switched off gives two and refills the same cursor.
    EXPECT_EQ(column("all", "Name").size(), 3);
    core::session().setShowDeleted(false);
    ASSERT_TRUE(core::SQLSelect("Name", "!HB_Town", "", "Id", "all"));
    EXPECT_EQ(column("all", "Name"), (QStringList{"Тверь", "Клин"}));
}

TEST_F(Select, AFailedQueryIsLoggedAndLeavesTheOldCursor)
{
    ASSERT_TRUE(core::SQLSelect("Name", "!HB_Town", "Id = 1", "", "cur"));
    core::session().select("ListArh");
    EXPECT_FALSE(core::SQLSelect("Nonsense", "!HB_Town", "", "", "cur"));
    EXPECT_EQ(core::session().selectedName(), "ListArh");
    // The old row is still there, so the failed query has not emptied or replaced the cursor of
    // that name.
    EXPECT_EQ(column("cur", "Name"), QStringList{"Москва"});
    ASSERT_EQ(viewer.opens, 1);
    EXPECT_EQ(viewer.seen.textSql, "Select Nonsense, 16777215 AS GridForeColor From HB_Town");
    EXPECT_TRUE(viewer.seen.textError.contains("Nonsense")) << viewer.seen.textError.toStdString();
    EXPECT_EQ(logRows(), 1);
}

TEST_F(Select, AnUnknownBackEndRunsNothing)
{
    core::globals().pcServer = "Paradox";
    // The back end's name is checked before anything runs: no cursor is made, and nothing goes to
    // the log viewer either.
    EXPECT_FALSE(core::SQLSelect("*", "!HB_Town", "", "", "x"));
    EXPECT_FALSE(core::session().isOpen("x"));
    EXPECT_EQ(viewer.opens, 0);
}
