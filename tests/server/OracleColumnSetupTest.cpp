// The server column set-up on the private MariaDB: the view's metadata listed with the user's
// shown flags and order, found also when the view's name is written in another case; flipping,
// marking all, moving up and down; each user's layout stored in his own row only, nothing written
// when nothing changed or when no column was found.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/order.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/server/oracle/okcancel.h"
#include "ui/server/oracle/oform.h"
#include "ui/server/oracle/tablewizardoracle.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>

using engine::Value;
using servertest::ServerUiTest;
using ui::oracle::tablewizardoracle;

namespace {

class OracleColumnSetup : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        clerk = db.createUser("clerk", "pw");
        other = db.createUser("other", "pw");
        ASSERT_TRUE(db.exec("INSERT INTO ListView (Id, Name) VALUES (1, 'VW_Test'), (2, 'VW_Other')"));
        ASSERT_TRUE(db.exec("INSERT INTO ListViewField (Parent, Name, Caption, Visible, Width, Orders) VALUES "
                            "(1, 'FIO', 'ФИО', 1, 120, 1), (1, 'Born', 'Дата рождения', 1, 80, 2), "
                            "(1, 'Summa', 'Сумма', 0, 60, 3), (1, 'Note', 'Примечание', 1, 100, 4), "
                            "(2, 'X', 'Икс', 1, 50, 1)"))
            << db.error().toStdString();
        design(clerk, "VW_TEST", "1,0,1,1", "150,80,60,90", "2,1,3,4");
        design(other, "VW_TEST", "1,1,1,1", "100,100,100,100", "1,2,3,4");
        ui::oracle::registerOracleFormForms();
    }
    // The lists as the grid writes them: with the column names they were written for.
    void design(const QString& user, const QString& view, const QString& visible, const QString& width,
                const QString& orders)
    {
        const QString names = view == "VW_TEST" ? QStringLiteral("FIO,Born,Summa,Note") : QString();
        ASSERT_TRUE(db.exec("INSERT INTO ViewFieldDesign (NameUser, NameView, Visible, Width, Orders, Names) VALUES "
                            "(?, ?, ?, ?, ?, ?)",
                            {Value::text(user.toUpper()), Value::text(view), Value::text(visible), Value::text(width),
                             Value::text(orders), Value::text(names)}))
            << db.error().toStdString();
    }
    // A user's stored lists, "visible|width|orders", exactly as stored.
    QString stored(const QString& user, const QString& view = "VW_TEST")
    {
        return db.scalar("SELECT CONCAT(Visible, '|', Width, '|', Orders) FROM ViewFieldDesign WHERE NameUser = ? AND "
                         "NameView = ?",
                         {Value::text(user.toUpper()), Value::text(view)})
            .toString();
    }
    // The grid's lines as "+caption" or " caption", in the order shown.
    static QStringList lines(tablewizardoracle* w)
    {
        QStringList out;
        QAbstractItemModel* m = w->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << (m->index(r, 0).data().toString().trimmed() == "+" ? "+" : " ") +
                       m->index(r, 1).data().toString().trimmed();
        return out;
    }
    static void clickCell(tablewizardoracle* w, int row, int column)
    {
        ui::oracle::ogrid* g = w->grid();
        const QRect r = g->visualRect(g->model()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // Opens the set-up on `view`, runs `step` in it, and returns what the opening answered.
    bool run(const QString& view, const std::function<void(tablewizardoracle*)>& step)
    {
        bool ran = false;
        uitest::whenModal([&](QWidget* m) {
            auto* w = qobject_cast<tablewizardoracle*>(m);
            ASSERT_NE(w, nullptr);
            ran = true;
            step(w);
        });
        const bool saved = ui::openForm("tablewizardoracle", {view}).toBool();
        EXPECT_TRUE(ran);
        return saved;
    }
    QString clerk, other;
};

} // namespace

TEST_F(OracleColumnSetup, ListsTheColumnsInTheUsersOrderAlsoForANameInAnotherCase)
{
    // The view's name compared letter for letter by the server would find nothing here.
    ASSERT_TRUE(db.exec("ALTER TABLE ListView MODIFY Name VARCHAR(50) COLLATE utf8mb4_bin"));
    ASSERT_EQ(db.scalar("SELECT COUNT(*) FROM ListView WHERE Name = 'vw_test'").toInt(), 0);
    logOn(clerk, "pw", "");
    run("vw_test", [&](tablewizardoracle* w) {
        EXPECT_EQ(w->objectName(), "TABLEWIZARD");
        EXPECT_EQ(w->windowTitle(), "Настройка колонок");
        EXPECT_EQ(w->grid()->CodeGrid(), "TABLEWIZARD.OGRID");
        EXPECT_EQ(w->grid()->model()->headerData(0, Qt::Horizontal).toString(), "+");
        EXPECT_EQ(w->grid()->model()->headerData(1, Qt::Horizontal).toString(), "Наименование колонки");
        EXPECT_EQ(lines(w), (QStringList{" Дата рождения", "+ФИО", "+Сумма", "+Примечание"}));
        EXPECT_EQ(w->SelectAll()->toolTip(), "Пометить все");
        EXPECT_EQ(w->NoselectAll()->toolTip(), "Убрать пометку со всего");
        uitest::screenshot(w, "OracleColumnSetup");
        // A click on the mark flips it; "Отмена" keeps nothing.
        clickCell(w, 0, 0);
        EXPECT_EQ(lines(w).first(), "+Дата рождения");
        QTest::mouseClick(w->OkCancel()->cmdCancel(), Qt::LeftButton);
    });
    EXPECT_EQ(stored(clerk), "1,0,1,1|150,80,60,90|2,1,3,4");
    EXPECT_EQ(core::session().alias(tablewizardoracle::kCursor), nullptr);
}

TEST_F(OracleColumnSetup, MovingAndFlippingStoreOnlyTheUsersOwnLayout)
{
    logOn(clerk, "pw", "");
    const bool saved = run("VW_TEST", [&](tablewizardoracle* w) {
        ui::oracle::ogrid* g = w->grid();
        // "Сумма" one place up, then "ФИО" hidden.
        g->setCurrentIndex(g->model()->index(2, 1));
        QTest::mouseClick(w->Order1()->cmdUp(), Qt::LeftButton);
        EXPECT_EQ(lines(w), (QStringList{" Дата рождения", "+Сумма", "+ФИО", "+Примечание"}));
        EXPECT_EQ(g->currentIndex().row(), 1); // the moved row stays current
        clickCell(w, 2, 0);
        // At the ends nothing moves.
        g->setCurrentIndex(g->model()->index(0, 1));
        QTest::mouseClick(w->Order1()->cmdUp(), Qt::LeftButton);
        g->setCurrentIndex(g->model()->index(3, 1));
        QTest::mouseClick(w->Order1()->cmdDown(), Qt::LeftButton);
        EXPECT_EQ(lines(w), (QStringList{" Дата рождения", "+Сумма", " ФИО", "+Примечание"}));
        uitest::screenshot(w, "OracleColumnSetupMoved");
        QTest::mouseClick(w->OkCancel()->cmdOk(), Qt::LeftButton);
    });
    EXPECT_TRUE(saved);
    // Items follow the metadata's order (FIO, Born, Summa, Note); widths untouched.
    EXPECT_EQ(stored(clerk), "0,0,1,1|150,80,60,90|3,1,2,4");
    EXPECT_EQ(stored(other), "1,1,1,1|100,100,100,100|1,2,3,4");
    // The other user sees his own layout.
    logOn(other, "pw", "");
    run("VW_TEST", [&](tablewizardoracle* w) {
        EXPECT_EQ(lines(w), (QStringList{"+ФИО", "+Дата рождения", "+Сумма", "+Примечание"}));
        w->close();
    });
}

TEST_F(OracleColumnSetup, ColumnsSharingAPlaceStillMoveOnePlace)
{
    ASSERT_TRUE(db.exec("UPDATE ViewFieldDesign SET Orders = '1,1,3,4' WHERE NameUser = ?", {Value::text(clerk.toUpper())}));
    logOn(clerk, "pw", "");
    EXPECT_TRUE(run("VW_TEST", [&](tablewizardoracle* w) {
        // Equal places keep the metadata's order.
        EXPECT_EQ(lines(w), (QStringList{"+ФИО", " Дата рождения", "+Сумма", "+Примечание"}));
        w->grid()->setCurrentIndex(w->grid()->model()->index(1, 1));
        QTest::mouseClick(w->Order1()->cmdUp(), Qt::LeftButton);
        EXPECT_EQ(lines(w), (QStringList{" Дата рождения", "+ФИО", "+Сумма", "+Примечание"}));
        QTest::mouseClick(w->OkCancel()->cmdOk(), Qt::LeftButton);
    }));
    EXPECT_EQ(stored(clerk), "1,0,1,1|150,80,60,90|2,1,3,4");
}

TEST_F(OracleColumnSetup, HidingEveryColumnStillListsThemAll)
{
    logOn(clerk, "pw", "");
    run("VW_TEST", [&](tablewizardoracle* w) {
        QTest::mouseClick(w->NoselectAll(), Qt::LeftButton);
        EXPECT_EQ(lines(w), (QStringList{" Дата рождения", " ФИО", " Сумма", " Примечание"}));
        QTest::mouseClick(w->OkCancel()->cmdOk(), Qt::LeftButton);
    });
    EXPECT_EQ(stored(clerk), "0,0,0,0|150,80,60,90|2,1,3,4");
    run("VW_TEST", [&](tablewizardoracle* w) {
        EXPECT_EQ(w->grid()->model()->rowCount(), 4);
        QTest::mouseClick(w->SelectAll(), Qt::LeftButton);
        EXPECT_EQ(lines(w), (QStringList{"+Дата рождения", "+ФИО", "+Сумма", "+Примечание"}));
        QTest::mouseClick(w->OkCancel()->cmdOk(), Qt::LeftButton);
    });
    EXPECT_EQ(stored(clerk), "1,1,1,1|150,80,60,90|2,1,3,4");
}

TEST_F(OracleColumnSetup, NothingIsWrittenWithoutAChangeOrWithoutColumns)
{
    logOn(clerk, "pw", "");
    // Stored with blanks around: any write would rewrite them without.
    ASSERT_TRUE(db.exec("UPDATE ViewFieldDesign SET Visible = ' 1,0,1,1 ' WHERE NameUser = ?",
                        {Value::text(clerk.toUpper())}));
    struct Case
    {
        const char* name;
        std::function<void(tablewizardoracle*)> step;
    } cases[] = {
        {"saved as it was", [](tablewizardoracle* w) { QTest::mouseClick(w->OkCancel()->cmdOk(), Qt::LeftButton); }},
        {"flipped twice",
         [](tablewizardoracle* w) {
             clickCell(w, 1, 0);
             clickCell(w, 1, 0);
             QTest::mouseClick(w->OkCancel()->cmdOk(), Qt::LeftButton);
         }},
        {"closed", [](tablewizardoracle* w) { w->close(); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(run("VW_TEST", c.step)) << c.name;
        EXPECT_EQ(stored(clerk), " 1,0,1,1 |150,80,60,90|2,1,3,4") << c.name;
    }
    // A view that has no metadata lists nothing and keeps the stored layout.
    design(clerk, "VW_NONE", "1,1", "10,10", "1,2");
    EXPECT_FALSE(run("VW_None", [](tablewizardoracle* w) {
        EXPECT_EQ(w->grid()->model()->rowCount(), 0);
        QTest::mouseClick(w->OkCancel()->cmdOk(), Qt::LeftButton);
    }));
    EXPECT_EQ(stored(clerk, "VW_NONE"), "1,1|10,10|1,2");
}

TEST_F(OracleColumnSetup, AFailedMetadataQueryOpensNoWindow)
{
    logOn(clerk, "pw", "");
    ASSERT_TRUE(db.exec("DROP TABLE ListViewField"));
    bool opened = false;
    uitest::whenModal([&](QWidget* m) {
        opened = true;
        m->close();
    }, 20);
    EXPECT_FALSE(ui::openForm("tablewizardoracle", {"VW_TEST"}).toBool());
    QTest::qWait(300);
    EXPECT_FALSE(opened);
    EXPECT_EQ(stored(clerk), "1,0,1,1|150,80,60,90|2,1,3,4");
}
