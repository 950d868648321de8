// The period report dialog on the private MariaDB: the month it proposes, the own organisation's
// cursor it opens and closes, and the rows of the period (both ends included) read with the dates
// bound.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "ui/controls/read_textbox.h"
#include "ui/server/prnforperiod.h"

#include <QLabel>

using engine::Value;
using servertest::ServerUiTest;

namespace {

class PeriodReport : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        user = db.createUser("clerk", "pw");
        ASSERT_TRUE(db.exec("CREATE TABLE Prikaz (Famil VARCHAR(30), Imya VARCHAR(30), Otches VARCHAR(30), "
                            "NomerPrikaz VARCHAR(10), `Begin` DATE)"));
        ASSERT_TRUE(db.exec("CREATE VIEW VW_Prikaz3 AS SELECT Famil, Imya, Otches, NomerPrikaz, `Begin` FROM Prikaz"));
        ASSERT_TRUE(db.exec("INSERT INTO Prikaz VALUES ('Петров', 'Пётр', 'П', NULL, '2026-03-01'), "
                            "('Иванов', 'Иван', 'И', '12', '2026-03-31'), ('Сидоров', 'С', 'С', '1', '2026-04-01'), "
                            "('Алексеев', 'А', 'А', '2', '2026-03-01')"));
        logOn(user, "pw", "");
    }
    QString user;
};

} // namespace

TEST_F(PeriodReport, ProposesTheCurrentMonth)
{
    ui::prnforperiod f;
    f.show();
    uitest::screenshot(&f, "PeriodReport");
    EXPECT_EQ(f.windowTitle(), "Печать отчета за период");
    const QDate today = QDate::currentDate();
    EXPECT_EQ(f.txtDate1->Value().toDate(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(f.txtDate2->Value().toDate(), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_EQ(f.Inscription1->text(), "За период");
    EXPECT_TRUE(f.property("OpenMyOrgan").toBool());
    EXPECT_NE(core::session().alias("MyOrgan"), nullptr);
}

TEST_F(PeriodReport, ReadsTheRowsOfThePeriodBothEndsIncluded)
{
    {
        ui::prnforperiod f;
        f.txtDate1->setValue(Value::date(QDate(2026, 3, 1)));
        f.txtDate2->setValue(Value::date(QDate(2026, 3, 31)));
        ASSERT_TRUE(f.readRows());
        engine::Alias* c = core::session().alias(ui::prnforperiod::kRowsCursor);
        ASSERT_NE(c, nullptr);
        QStringList names;
        for (c->goTop(); !c->eof(); c->skip())
            names << c->field("Famil").toString();
        EXPECT_EQ(names, (QStringList{"Алексеев", "Петров", "Иванов"}));
    }
    EXPECT_EQ(core::session().alias("MyOrgan"), nullptr) << "the dialog closes what it opened";
}
