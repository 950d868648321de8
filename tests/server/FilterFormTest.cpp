// The saved filter dialogs on the private MariaDB: a dialog's controls registered per user and
// dialog, their stored values shown again and written back on closing, and control names that
// name no control of the dialog never reaching the server.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/server/ServerFilter.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/server/filterform.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using engine::Value;
using servertest::ServerUiTest;

namespace {

// A concrete dialog: a text, a number with two decimals, a date and a switch.
class TownFilter : public ui::filterform
{
  public:
    // The object names link the widgets to the names in LoadControlList; "NAME" and "Name" match
    // because letter case is ignored. A widget without a matching object name would not be
    // registered.
    explicit TownFilter(const QString& form = "FltTown") : filterform(form)
    {
        name = new QLineEdit(this);
        name->setObjectName("NAME");
        summa = new QDoubleSpinBox(this);
        summa->setObjectName("SUMMA");
        summa->setDecimals(2);
        summa->setRange(-1e6, 1e6);
        born = new QDateEdit(this);
        born->setObjectName("BORN");
        born->setMinimumDate(QDate(1900, 1, 1));
        born->setDisplayFormat("dd.MM.yyyy");
        // Qt shows this text while the date equals the minimum, so 1900-01-01 serves as the empty
        // date.
        born->setSpecialValueText(" ");
        minor = new QCheckBox("Несовершеннолетний", this);
        minor->setObjectName("MINOR");
        auto* l = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(summa), static_cast<QWidget*>(born),
                           static_cast<QWidget*>(minor)})
            l->addWidget(w);
        l->addWidget(cmdExit, 0, Qt::AlignRight);
    }
    // The types decide how a value is written as text, and may be in lower case, as c(40) is. The
    // names in extras are read here too, so a test must fill that list before calling Load().
    void LoadControlList() override
    {
        LoadControl("Name", "c(40)");
        LoadControl("Summa", "N(10,2)");
        LoadControl("Born", "D");
        LoadControl("Minor", "L");
        for (const QString& extra : extras)
            LoadControl(extra, "C(10)");
    }
    QLineEdit* name;
    QDoubleSpinBox* summa;
    QDateEdit* born;
    QCheckBox* minor;
    QStringList extras;
};

class FilterForm : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        clerk = db.createUser("clerk", "pw");
        other = db.createUser("other", "pw");
    }
    // COALESCE makes a value never written readable as <null>, so it cannot be confused with an
    // empty text that was stored.
    QString stored(const QString& user, const QString& form, const QString& control)
    {
        const Value v = db.scalar("SELECT COALESCE(Value, '<null>') FROM FilterForm WHERE Users = ? AND Form = ? AND "
                                  "Control = ?",
                                  {Value::text(user), Value::text(form), Value::text(control)});
        return v.toString();
    }
    QString clerk, other;
};

} // namespace

TEST_F(FilterForm, TheFirstOpeningMakesARowPerControlAndClosingStoresTheValues)
{
    logOn(clerk, "pw", "");
    {
        TownFilter f;
        ASSERT_TRUE(f.Load());
        f.show();
        uitest::screenshot(&f, "FilterForm");
        EXPECT_EQ(f.windowTitle(), "FilterForm");
        // Opening alone registers the four controls, with no value yet; the values are written on
        // closing.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM FilterForm WHERE Value IS NULL").toInt(), 4);
        EXPECT_EQ(db.scalar("SELECT Type FROM FilterForm WHERE Control = 'SUMMA'").toString(), "N(10,2)");
        EXPECT_TRUE(f.name->text().isEmpty());
        EXPECT_FALSE(f.minor->isChecked());
        engine::Alias* c = core::session().alias(core::kFilterFormCursor);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->field("Id").toInt(), 1);
        uitest::typeText(f.name, "O'Hara");
        f.summa->setValue(12.5);
        f.born->setDate(QDate(2010, 3, 4));
        QTest::mouseClick(f.minor, Qt::LeftButton);
        // The exit button takes the same path as a user: it stores the values and closes the
        // cursor, which the next check confirms.
        QTest::mouseClick(f.cmdExit, Qt::LeftButton);
        EXPECT_EQ(core::session().alias(core::kFilterFormCursor), nullptr);
    }
    EXPECT_EQ(stored(clerk, "FLTTOWN", "NAME"), "O'Hara");
    // Values are stored as text by the control's type: 12.5 under N(10,2) becomes 12.50, the date
    // is written as day, month and year, and the switch as .T.
    EXPECT_EQ(stored(clerk, "FLTTOWN", "SUMMA"), "12.50");
    EXPECT_EQ(stored(clerk, "FLTTOWN", "BORN"), "04.03.2010");
    EXPECT_EQ(stored(clerk, "FLTTOWN", "MINOR"), ".T.");
    // The next opening shows them again.
    TownFilter again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.name->text(), "O'Hara");
    EXPECT_DOUBLE_EQ(again.summa->value(), 12.5);
    EXPECT_EQ(again.born->date(), QDate(2010, 3, 4));
    EXPECT_TRUE(again.minor->isChecked());
    // Still 4 after the second opening: existing rows are reused, not added again.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM FilterForm").toInt(), 4);
}

TEST_F(FilterForm, UsersAndDialogsKeepTheirOwnValues)
{
    logOn(clerk, "pw", "");
    {
        TownFilter f;
        ASSERT_TRUE(f.Load());
        f.name->setText("первый");
        f.close();
    }
    {
        // Same user and same controls under another dialog name. The empty text box shows that the
        // first dialog's value does not carry over.
        TownFilter f("FltStreet");
        ASSERT_TRUE(f.Load());
        EXPECT_TRUE(f.name->text().isEmpty());
        f.name->setText("второй");
        f.close();
    }
    logOn(other, "pw", "");
    {
        TownFilter f;
        ASSERT_TRUE(f.Load());
        EXPECT_TRUE(f.name->text().isEmpty());
        f.close();
    }
    EXPECT_EQ(stored(clerk, "FLTTOWN", "NAME"), "первый");
    EXPECT_EQ(stored(clerk, "FLTSTREET", "NAME"), "второй");
    EXPECT_EQ(stored(other, "FLTTOWN", "NAME"), "");
    // This user changed nothing, but closing still writes each control's current state, so the
    // rows hold an empty text, .F. and 0.00 instead of NULL.
    EXPECT_EQ(stored(other, "FLTTOWN", "MINOR"), ".F.");
    EXPECT_EQ(stored(other, "FLTTOWN", "SUMMA"), "0.00");
}

TEST_F(FilterForm, ControlNamesMustNameTheDialogsOwnControls)
{
    logOn(clerk, "pw", "");
    TownFilter f;
    // Three kinds of name to refuse: one that matches no widget, one that carries SQL, and Id,
    // which is a column of the cursor itself.
    f.extras = {"NoSuchControl", "Name` = 1; DROP TABLE FilterForm; --", "Id"};
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM FilterForm").toInt(), 4);
    // A stored row that names no control of the dialog never becomes a column.
    ASSERT_TRUE(db.exec("INSERT INTO FilterForm (Id, Users, Form, Control, Type) VALUES (0, ?, 'FLTTOWN', "
                        "'X) ; DROP TABLE HB_Town', 'C(5)')",
                        {Value::text(clerk)}));
    ASSERT_TRUE(f.CreateTmpTable());
    engine::Alias* c = core::session().alias(core::kFilterFormCursor);
    ASSERT_NE(c, nullptr);
    // Five columns are Id and the four controls; the row added by hand gives none.
    EXPECT_EQ(c->schema().size(), 5);
    f.close();
}

TEST(FilterValues, TypesAndTheirTexts)
{
    core::FilterType t;
    // Width and decimals come from the type text, so 2.5 under n(8,3) is written as 2.500.
    EXPECT_TRUE(core::parseFilterType("n(8,3)", &t));
    EXPECT_EQ(core::filterValueText(Value::number(2.5), t), "2.500");
    EXPECT_EQ(core::filterValueText(Value::number(0), t), "0.000");
    EXPECT_TRUE(core::parseFilterType("N(4)", &t));
    EXPECT_EQ(core::filterValueText(Value::number(7), t), "7");
    EXPECT_TRUE(core::parseFilterType("D", &t));
    // The day comes first: 01.02.2003 is the first of February.
    EXPECT_EQ(core::filterValueOf("01.02.2003", t).toDate(), QDate(2003, 2, 1));
    EXPECT_TRUE(core::parseFilterType("L", &t));
    EXPECT_TRUE(core::filterValueOf(".t.", t).toBool());
    // Refused are an unknown letter, a text without a width, a zero width, a width on a date,
    // anything after the closing bracket, and as many decimals as the whole width.
    for (const char* bad : {"X", "C", "N(0)", "D(8)", "C(10); DROP", "N(5,5)"})
        EXPECT_FALSE(core::parseFilterType(bad, &t)) << bad;
}
