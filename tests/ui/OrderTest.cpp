// The row-order buttons over a buffered table shown in `Order` order: moving the current row one
// place, the first and last rows, rows sharing an order, the filter, and which alias is used.
#include "UiTestSupport.h"

#include "ui/controls/Buttons.h"
#include "ui/controls/order.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace {

using uitest::UiTest;

const QString kSteps = QStringLiteral("Steps");

// Each test gets a new table and a shown window. The usual path is fill(), then stand() on a row,
// then click(), after which current() and shown() read the row pointer and order through the
// alias. stored() reads the table back by SQL, so a test that moved rows calls core::UpdateRecord
// first.
class OrderTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        using engine::Field;
        using engine::FieldType;
        engine::Schema s;
        s.append(Field::make("Id", FieldType::Integer));
        s.append(Field::make("Name", FieldType::Character, 20));
        s.append(Field::make("Kind", FieldType::Character, 5));
        s.append(Field::make("Order", FieldType::Numeric, 4));
        engine::Container* db = core::session().container("Quorvel");
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->createTable(kSteps, s, "Шаги"));
        ASSERT_TRUE(db->createTag(kSteps, "Index On Id Tag Id"));
        // Order is a reserved word in SQL, so it is quoted here and in the query in stored(). The
        // tag has the same name as the column.
        ASSERT_TRUE(db->createTag(kSteps, "Index On \"Order\" Tag Order"));
        steps = core::session().use(kSteps);
        ASSERT_NE(steps, nullptr) << core::session().lastError().toStdString();
        // A move is visible through this alias before it is committed, so tests can check shown()
        // first and stored() after the update.
        steps->setBuffering(engine::Buffering::OptimisticRow);
        // shown() and the buttons' idea of a neighbour both depend on this tag being the active
        // order.
        ASSERT_TRUE(steps->setOrder("Order"));

        host = new QWidget;
        host->setObjectName("host");
        auto* layout = new QHBoxLayout(host);
        // A plain line edit is enough, since the tests only ask whether focus lands here after a
        // click.
        gridStandIn = new QLineEdit(host);
        gridStandIn->setObjectName("oGrid");
        buttons = new ui::order(host);
        buttons->setNameTable(kSteps);
        buttons->AfterValid = [this] { ++afterValid; };
        layout->addWidget(gridStandIn);
        layout->addWidget(buttons);
        host->show();
        QApplication::setActiveWindow(host);
        host->activateWindow();
        // A widget reports hasFocus() only while its window is active, so the focus checks would
        // fail without this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(host));
    }
    void TearDown() override
    {
        // The layout, line edit and buttons are children of host and go with it. If an assertion
        // stops SetUp early, TearDown still runs and host is null, which delete accepts.
        delete host;
        UiTest::TearDown();
    }

    // Rows named A, B, C... with the given orders (and kinds), committed.
    void fill(const QVector<int>& orders, const QStringList& kinds = {})
    {
        QVector<QVector<engine::Value>> rows;
        // kinds may be shorter than orders: value(i) gives an empty string past its end. For
        // orders 10, 20 the rows are (1, A, 10) and (2, B, 20).
        for (int i = 0; i < orders.size(); ++i)
            rows.append({engine::Value::integer(i + 1), engine::Value::text(QString(QChar('A' + i))),
                         engine::Value::text(kinds.value(i)), engine::Value::number(orders.at(i))});
        ASSERT_TRUE(steps->appendRows(rows)) << steps->lastError().toStdString();
        ASSERT_TRUE(steps->goTop());
    }
    void clear()
    {
        const QString table = core::session().container("Quorvel")->storageName(kSteps);
        ASSERT_TRUE(core::session().execute("DELETE FROM " + table))
            << core::session().lastError().toStdString();
        // The delete went through the session and not through this alias, so the alias has to be
        // brought up to date before fill() appends again.
        steps->refresh();
    }
    void stand(const QString& name)
    {
        ASSERT_TRUE(steps->locate("Name = ?", {engine::Value::text(name)}));
        ASSERT_TRUE(steps->found()) << name.toStdString();
    }
    QString current() { return steps->field("Name").toString(); }
    // The names in the table's current order and filter; the pointer stays where it was.
    QString shown()
    {
        const qint64 back = steps->recNo();
        QString out;
        // An empty table or a filter that matches nothing makes the loop end at once and gives an
        // empty string.
        for (bool ok = steps->goTop(); ok && !steps->eof(); ok = steps->skip(1))
            out += steps->field("Name").toString();
        steps->go(back);
        return out;
    }
    // Name and order of every row as stored in the file, by name.
    QString stored()
    {
        engine::Alias* q =
            core::session().query("SELECT Name, \"Order\" AS o FROM Steps ORDER BY Name", "qStored");
        EXPECT_NE(q, nullptr) << core::session().lastError().toStdString();
        QStringList out;
        // A failed query leaves q null; the loop is then skipped and the result is empty.
        for (bool ok = q && q->goTop(); ok && !q->eof(); ok = q->skip(1))
            out << q->field("Name").toString() + QString::number(q->field("o").toInt());
        // Frees the alias name for the next call, as tests call this once per case.
        core::session().close("qStored");
        return out.join(' ');
    }
    void click(int step)
    {
        QTest::mouseClick(step < 0 ? buttons->cmdUp() : buttons->cmdDown(), Qt::LeftButton);
    }

    engine::Alias* steps = nullptr;
    QWidget* host = nullptr;
    QLineEdit* gridStandIn = nullptr;
    ui::order* buttons = nullptr;
    int afterValid = 0;
};

TEST_F(OrderTest, TheButtonsMoveTheCurrentRowOnePlace)
{
    struct Case
    {
        int step;
        QString from;
        QString shownAfter;
        QString storedAfter;
    };
    // First case: C has 3 and B above it has 2; they swap values, giving C2 and B3, and the other
    // rows keep theirs.
    const Case cases[] = {
        {-1, "C", "ACBDE", "A1 B3 C2 D4 E5"},
        {+1, "C", "ABDCE", "A1 B2 C4 D3 E5"},
        {-1, "B", "BACDE", "A2 B1 C3 D4 E5"},
        {+1, "D", "ABCED", "A1 B2 C3 D5 E4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownAfter.toStdString());
        // The previous case committed its move, so the rows are rebuilt from scratch.
        clear();
        fill({1, 2, 3, 4, 5});
        stand(c.from);
        afterValid = 0;
        click(c.step);
        EXPECT_EQ(current(), c.from);
        EXPECT_EQ(shown(), c.shownAfter);
        EXPECT_TRUE(gridStandIn->hasFocus());
        EXPECT_EQ(afterValid, 1);
        ASSERT_TRUE(core::UpdateRecord(*steps));
        EXPECT_EQ(stored(), c.storedAfter);
    }
    uitest::screenshot(host, "OrderTest_Buttons");
}

TEST_F(OrderTest, TheFirstRowUpAndTheLastRowDownChangeNothing)
{
    // The gaps matter: renumbering the rows to 1, 2, 3 would show up in stored().
    fill({10, 20, 30});
    const struct
    {
        int step;
        QString at;
    } cases[] = {{-1, "A"}, {+1, "C"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.toStdString());
        stand(c.at);
        afterValid = 0;
        // The previous case leaves focus on the line edit, so it is moved away to make the focus
        // check below mean something.
        buttons->cmdUp()->setFocus();
        click(c.step);
        EXPECT_EQ(current(), c.at);
        EXPECT_FALSE(steps->hasPendingChange());
        EXPECT_EQ(shown(), "ABC");
        EXPECT_EQ(stored(), "A10 B20 C30");
        // The grid is focused and the hook runs all the same.
        EXPECT_TRUE(gridStandIn->hasFocus());
        EXPECT_EQ(afterValid, 1);
    }
}

TEST_F(OrderTest, RowsSharingAnOrderAreNumberedFirstSoTheMoveMoves)
{
    struct Case
    {
        QVector<int> orders;
        QString from;
        int step;
        QString shownAfter;
    };
    // Swapping two equal values would move nothing, hence the numbering. For 3, 1, 1 the shown
    // order is BCA, numbered B1 C2 A3; moving A up swaps it with C and gives B1 A2 C3.
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, "C", -1, "ACBDE"}, {{0, 0}, "B", -1, "BA"},     {{1, 2, 2, 3}, "C", -1, "ACBD"},
        {{1, 2, 2, 3}, "B", +1, "ACBD"},     {{5, 5, 7}, "A", +1, "BAC"}, {{3, 1, 1}, "A", -1, "BAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + c.shownAfter).toStdString());
        clear();
        fill(c.orders);
        stand(c.from);
        click(c.step);
        EXPECT_EQ(current(), c.from);
        EXPECT_EQ(shown(), c.shownAfter);
        ASSERT_TRUE(core::UpdateRecord(*steps));
        // The rows now stand at 1, 2, 3... in their shown order.
        QString expected;
        for (int i = 0; i < c.shownAfter.size(); ++i)
            expected += QString(c.shownAfter.at(i)) + QString::number(i + 1);
        // Read in shown order, so ACBD must give A1C2B3D4.
        QString byShown;
        for (QChar n : c.shownAfter) {
            stand(n);
            byShown += QString(n) + QString::number(steps->field("Order").toInt());
        }
        EXPECT_EQ(byShown, expected);
    }
}

TEST_F(OrderTest, TheNeighbourIsTheNextRowTheFilterLetsThrough)
{
    fill({1, 2, 3, 4}, {"x", "y", "x", "y"});
    // Only A and C remain visible. C going up trades 3 for A's 1, passing over the hidden B, whose
    // 2 stays.
    ASSERT_TRUE(steps->setFilter("Kind = ?", {engine::Value::text("x")}));
    stand("C");
    click(-1);
    EXPECT_EQ(current(), "C");
    EXPECT_EQ(shown(), "CA");
    ASSERT_TRUE(core::UpdateRecord(*steps));
    // The query in stored() does not go through the filtered alias, so B and D are listed too.
    EXPECT_EQ(stored(), "A3 B2 C1 D4");
}

TEST_F(OrderTest, TheNamedTableIsUsedAndTheSelectedAliasKept)
{
    fill({1, 2, 3});
    stand("B");
    // The buttons still have the name given in SetUp, so this selection must neither redirect the
    // move nor be changed by it.
    ASSERT_TRUE(core::session().select("People"));
    click(-1);
    EXPECT_EQ(shown(), "BAC");
    EXPECT_EQ(core::session().selectedName().toUpper(), "PEOPLE");

    // Without a name the selected alias is the one reordered.
    buttons->setNameTable(QString());
    ASSERT_TRUE(core::session().select(kSteps));
    click(+1);
    EXPECT_EQ(current(), "B");
    EXPECT_EQ(shown(), "ABC");
    ASSERT_TRUE(core::session().select("People"));
    // The earlier clicks already raised the counter.
    afterValid = 0;
    click(+1); // People has no column Order: nothing moves, the hook still runs
    EXPECT_EQ(shown(), "ABC");
    EXPECT_EQ(afterValid, 1);
}

} // namespace
