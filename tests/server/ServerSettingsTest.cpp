// The per-user row of `Tools` on the private MariaDB: the menu font at log-on (and the row made on
// the first one), the font form, and the developer console, which runs statements for the
// administrator only and keeps its text per user.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/server/ServerSettings.h"
#include "engine/Session.h"
#include "ui/server/ServerConsole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using engine::Value;
using servertest::ServerUiTest;

namespace {

// Creates two accounts before each test, so the same code can be tried as the administrator and as
// an ordinary user. A test logs one of them in, lets core::Tools() make or read that user's row,
// works on the globals or a form, and then compares them with what db reads back from the table.
class ServerSettings : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first, because createUser() below works through the db it
        // provides.
        ServerUiTest::SetUp();
        owner = db.createUser("kdn", "pw");
        clerk = db.createUser("clerk", "pw");
    }
    // The names as createUser() returned them; the tests log on and search NAMEUSER with these,
    // not with the literals above.
    QString owner, clerk;
};

} // namespace

TEST_F(ServerSettings, TheFirstLogOnMakesTheRowAndKeepsTheDefaultsForThisRun)
{
    logOn(clerk, "pw", "");
    ASSERT_TRUE(core::Tools());
    const core::Globals& g = core::globals();
    // The call that makes the row leaves size 10 in the globals while the row already holds 11, so
    // the two differ until Tools() runs again.
    EXPECT_EQ(g.pcFontNameMenu, "Arial");
    EXPECT_EQ(g.pnFontSizeMenu, 10);
    EXPECT_EQ(g.pcFontStyleMenu, "B");
    // CONCAT gives NULL when one part is NULL, so this one comparison also shows that all three
    // columns were filled.
    EXPECT_EQ(db.scalar("SELECT CONCAT(MNameFont, '/', MSizeFont, '/', MStyleFont) FROM Tools WHERE NAMEUSER = ?",
                        {Value::text(clerk)})
                  .toString(),
              "Arial/11/B");
    // The next start reads the row; the name matches whatever its letter case and blanks.
    ASSERT_TRUE(db.exec("UPDATE Tools SET NAMEUSER = ?, MNameFont = 'Courier', MStyleFont = 'I'",
                        {Value::text(clerk.toLower() + "  ")}));
    // The UPDATE did not touch the size, so 11 now comes from the row made above; g is a reference
    // and shows the new values without being fetched again.
    ASSERT_TRUE(core::Tools());
    EXPECT_EQ(g.pcFontNameMenu, "Courier");
    EXPECT_EQ(g.pnFontSizeMenu, 11);
    EXPECT_EQ(g.pcFontStyleMenu, "I");
    // Had the lower-case name with two blanks after it not matched, a second row would stand here.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Tools").toInt(), 1);
}

TEST_F(ServerSettings, CustomerListsTheFontsInNameOrder)
{
    // Four entries give three: the repeated "Times" is dropped and " Arial " loses its blanks.
    // "courier" before "Times" shows that letter case is ignored, since a binary order would put
    // it last.
    ASSERT_TRUE(core::Customer({"Times", " Arial ", "courier", "Times"}));
    engine::Alias* f = core::session().alias("FontName");
    ASSERT_NE(f, nullptr);
    QStringList names;
    for (f->goTop(); !f->eof(); f->skip())
        names << f->field("Name").toString().trimmed();
    EXPECT_EQ(names, (QStringList{"Arial", "courier", "Times"}));
}

TEST_F(ServerSettings, TheFontFormStoresTheStyleLettersAndTheGlobals)
{
    logOn(clerk, "pw", "");
    ASSERT_TRUE(core::Tools());
    ASSERT_TRUE(core::Customer({"Arial", "DejaVu Sans"}));
    ui::SetFontMenuOracle f;
    f.show();
    uitest::screenshot(&f, "SetFontMenuOracle");
    EXPECT_EQ(f.windowTitle(), "Шрифт меню");
    EXPECT_EQ(f.objectName(), "ofrmStyleMenu");
    ASSERT_TRUE(f.hasRow());
    // The new row holds the style "B", so Bold starts checked and Italic does not.
    EXPECT_TRUE(f.chkBold->isChecked());
    EXPECT_FALSE(f.chkItalic->isChecked());
    // On a combo box that is not editable, setCurrentText() selects nothing unless the entry
    // exists, so Customer() above was given this font.
    f.cboFont->setCurrentText("DejaVu Sans");
    f.spnSize->setValue(14);
    // The click unchecks Bold, and the property follows at once, before OK stores anything.
    QTest::mouseClick(f.chkBold, Qt::LeftButton);
    EXPECT_FALSE(f.property("mFontBold").toBool());
    QTest::mouseClick(f.cmdOk, Qt::LeftButton);
    EXPECT_EQ(ui.messages, (QStringList{ui::SetFontMenuOracle::kRestart}));
    EXPECT_EQ(core::globals().pcFontNameMenu, "DejaVu Sans");
    EXPECT_EQ(core::globals().pnFontSizeMenu, 14);
    EXPECT_EQ(core::globals().pcFontStyleMenu, "");
    // COALESCE would turn a NULL style into "-"; the bare slash at the end shows that an empty
    // string was stored.
    EXPECT_EQ(db.scalar("SELECT CONCAT(MNameFont, '/', MSizeFont, '/', COALESCE(MStyleFont, '-')) FROM Tools")
                  .toString(),
              "DejaVu Sans/14/");
}

TEST_F(ServerSettings, CancellingAChangedFontAsksFirst)
{
    logOn(clerk, "pw", "");
    ASSERT_TRUE(core::Tools());
    ui::SetFontMenuOracle f;
    f.show();
    f.spnSize->setValue(20);
    // The scripted answer false keeps the window open with its change; true, given below, closes
    // it.
    ui.answers = {false};
    QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(f.isVisible());
    ui.answers = {true};
    QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    // 11 is the size the row was made with; the 20 was dropped.
    EXPECT_EQ(db.scalar("SELECT MSizeFont FROM Tools").toInt(), 11);
}

TEST_F(ServerSettings, TheConsoleRunsStatementsForTheAdministratorAndKeepsItsText)
{
    // The third argument equals the user here and Run is enabled; the last test logs the clerk on
    // with another name there and finds it disabled.
    logOn(owner, "pw", owner);
    ASSERT_TRUE(core::Tools());
    {
        ui::ProgrammerOracle f;
        f.show();
        uitest::screenshot(&f, "ProgrammerOracle");
        EXPECT_EQ(f.windowTitle(), "Программирование");
        EXPECT_TRUE(f.edtProgrammer->toPlainText().isEmpty());
        EXPECT_TRUE(f.cmdRun->isEnabled());
        // The semicolon inside the quotes must not split the text: the result line counts two
        // statements, and the one row is that of the SELECT.
        f.edtProgrammer->setPlainText("INSERT INTO HB_Town (Id, Name) VALUES (0, 'a;b');\nSELECT * FROM HB_Town");
        QTest::mouseClick(f.cmdRun, Qt::LeftButton);
        EXPECT_EQ(f.lblResult->text(), ui::ProgrammerOracle::kDone.arg(2) + ", строк: 1");
        EXPECT_EQ(db.scalar("SELECT Name FROM HB_Town").toString(), "a;b");
        f.close();
    }
    EXPECT_EQ(db.scalar("SELECT Programmer FROM Tools").toString(),
              "INSERT INTO HB_Town (Id, Name) VALUES (0, 'a;b');\nSELECT * FROM HB_Town");
    // Opening again shows the text and runs nothing.
    ui::ProgrammerOracle again;
    // The constructor alone has loaded the text; this window is never shown.
    EXPECT_TRUE(again.edtProgrammer->toPlainText().startsWith("INSERT"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM HB_Town").toInt(), 1);
}

TEST_F(ServerSettings, TheConsoleRunsNothingForAnotherUser)
{
    logOn(clerk, "pw", "KDN");
    ASSERT_TRUE(core::Tools());
    // Planted so that a console which ran the stored text would drop the table looked up at the
    // end.
    ASSERT_TRUE(db.exec("UPDATE Tools SET Programmer = 'DROP TABLE HB_Town'"));
    ui::ProgrammerOracle f;
    f.show();
    EXPECT_FALSE(f.cmdRun->isEnabled());
    // Calling Run() directly goes round the disabled button, so the method has to refuse by
    // itself.
    EXPECT_FALSE(f.Run());
    EXPECT_EQ(ui.messages, (QStringList{ui::ProgrammerOracle::kAdminOnly}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_NAME = "
                        "'hb_town'",
                        {Value::text(db.name())})
                  .toInt(),
              1);
    f.close();
}
