// The log-on form " Соединение с сервером" against the private MariaDB: the right and wrong
// passwords, three failures, passwords that hold the connection string's own characters, what is
// remembered (never the password), and a second log-on that replaces the first connection.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Login.h"
#include "engine/Session.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/Buttons.h"
#include "ui/server/Connect.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

using engine::Value;
using servertest::ServerUiTest;

namespace {

// Each test gets its own database through the base fixture, and db is a separate channel to the
// server: what the form did is checked there or in the globals, not only in what the form shows.
class ConnectForm : public ServerUiTest
{
  protected:
    // Types the four values into the form and presses "Ок" with the mouse.
    void press(ui::Connect& f, const QString& owner, const QString& user, const QString& password)
    {
        // The boxes are cleared first because prepare() fills them from the last log-on and an
        // earlier press leaves its text behind; typing would then add to the old text. Real key
        // strokes are used so that the boxes' own handling, such as turning letters to upper case,
        // takes part in the test.
        f.txtServer->clear();
        f.txtOwner->clear();
        f.txtUser->clear();
        f.txtPassword->clear();
        uitest::typeText(f.txtServer, db.name());
        uitest::typeText(f.txtOwner, owner);
        uitest::typeText(f.txtUser, user);
        uitest::typeText(f.txtPassword, password);
        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
    }
    QString processCount(double)
    {
        return db.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = ?",
                         {Value::text(user)})
            .toString();
    }
    // The account name as createUser returned it, in upper case. The short name passed to
    // createUser is not the name to log on with, so tests must use this one.
    QString user;
};

} // namespace

TEST_F(ConnectForm, TheRightPasswordConnectsAndSetsTheIdentity)
{
    user = db.createUser("admin", "Tайна;}x");
    // The row holds the name in lower case while the form sends it in upper case. Finding Id 5 in
    // pnIdListUser later shows that the two still match.
    ASSERT_TRUE(db.exec("INSERT INTO ListUser (Id, NetName) VALUES (5, ?)", {Value::text(user.toLower())}));
    ui::Connect f;
    f.prepare();
    f.show();
    uitest::screenshot(&f, "Connect");
    EXPECT_EQ(f.windowTitle(), " Соединение с сервером");
    // Nothing remembered yet: the focus stays in the first box.
    EXPECT_TRUE(f.txtServer->text().isEmpty());
    // Owner and user are the same name here, which is what makes plOwner true further down; with a
    // different owner it stays false.
    press(f, user.toLower(), user.toLower(), "Tайна;}x");
    EXPECT_EQ(f.txtUser->text(), user) << "typed letters turn to upper case";
    EXPECT_TRUE(f.connected()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(f.attempt(), 1);
    const core::Globals& g = core::globals();
    // A handle of 0 or more means connected; -1 is the value after a refused log-on.
    EXPECT_GE(g.pnConnect, 0);
    EXPECT_EQ(g.pcNameUser, user);
    EXPECT_EQ(g.pcOwner, "") << "no owner prefix on MySQL";
    EXPECT_TRUE(g.plOwner);
    EXPECT_EQ(g.pnIdListUser, 5);
    EXPECT_EQ(core::serverSID(), db.name().toUpper());
    // The password kept in the globals is an upper-case copy, while the server gets it exactly as
    // typed. Nothing that needs the real password can use this copy.
    EXPECT_EQ(g.pcOldPassword, "TАЙНА;}X");
    EXPECT_EQ(core::serverBackend(), &core::odbcServer());
    EXPECT_TRUE(f.txtPassword->text().isEmpty());
}

TEST_F(ConnectForm, PasswordsWithTheStringsOwnCharactersConnect)
{
    // Each password would break a string built by plain joining: a semicolon ends a value, a
    // closing brace ends a braced one, [UID] looks like a template marker, and the last one would
    // add a DATABASE setting of its own.
    for (const QString& pw : {QStringLiteral("a;b"), QStringLiteral("p}q}}"), QStringLiteral("x[UID]y"),
                              QStringLiteral("{z}"), QStringLiteral("semi;DATABASE=mysql")}) {
        SCOPED_TRACE(pw.toStdString());
        // The hash remainder gives an account name from p0 to p999, so the account name itself
        // holds none of the special characters under test.
        user = db.createUser(QStringLiteral("p%1").arg(qHash(pw) % 1000), pw);
        ui::Connect f;
        f.prepare();
        press(f, "", user, pw);
        EXPECT_TRUE(f.connected()) << ui.messages.join("|").toStdString();
        core::ServerResult r;
        // The server itself is asked who is logged on and where. A password that leaked into the
        // string as a setting could still connect, but DATABASE() would then name mysql instead of
        // the test's database.
        ASSERT_TRUE(core::odbcServer().query("SELECT CURRENT_USER(), DATABASE()", {}, &r));
        EXPECT_EQ(r.rows.at(0).at(0).toString(), user + "@localhost");
        EXPECT_EQ(r.rows.at(0).at(1).toString().toUpper(), db.name().toUpper());
    }
}

TEST_F(ConnectForm, AWrongPasswordIsRefusedAndTheThirdFailureGivesUp)
{
    user = db.createUser("clerk", "Right1");
    ui::Connect f;
    f.prepare();
    f.show();
    // The account was made with "Right1". A refusal here shows that the form does not change the
    // case of the password before sending it, although it does so with the user name.
    press(f, "", user, "right1"); // the letter case counts
    EXPECT_FALSE(f.connected());
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0), core::kBadLogon);
    EXPECT_EQ(ui.titles.at(0), "Ошибка");
    EXPECT_EQ(core::globals().pnConnect, -1);
    press(f, "", user, "wrong");
    EXPECT_TRUE(f.isVisible());
    press(f, "", user, "wrong again");
    EXPECT_EQ(f.attempt(), 3);
    EXPECT_FALSE(f.isVisible());
    // Three tries give four messages: one refusal for each try, then the final one at index 3 when
    // the form gives up and hides. So the third press alone shows two.
    ASSERT_EQ(ui.messages.size(), 4);
    EXPECT_EQ(ui.messages.at(3), core::kNotConnected);
    EXPECT_EQ(ui.titles.at(3), "Отмена");
    EXPECT_EQ(core::globals().pnConnect, -1);
}

TEST_F(ConnectForm, TheStartEndsAfterThreeFailedTries)
{
    user = db.createUser("late", "pw");
    int presses = 0;
    // The function hands itself to whenModal again as long as the form is still visible, so each
    // press prepares the next one. It captures itself by reference and must therefore outlive
    // serverStart(), which it does as a local of the test.
    std::function<void(QWidget*)> step = [&](QWidget* m) {
        auto* f = qobject_cast<ui::Connect*>(m);
        if (!f) return;
        ++presses;
        f->txtUser->setText(user);
        f->txtPassword->setText("nope");
        QTest::mouseClick(f->cmdOk, Qt::LeftButton);
        if (f->isVisible()) uitest::whenModal(step);
    };
    // This has to come before serverStart(), which runs the form modally and returns only when the
    // form is finished; a step set up afterwards would never get its turn.
    uitest::whenModal(step);
    EXPECT_FALSE(ui::serverStart());
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(ui.messages.last(), core::kNotConnected);
}

TEST_F(ConnectForm, ANotherKindOfRefusalShowsTheDriversMessage)
{
    // The socket path does not exist, so the driver fails before any password is checked. That is
    // why user X needs no account, and why the message differs from the one for a bad password.
    core::setServerTemplateOption("DRIVER={" + servertest::driverPath() + "};SOCKET={/nonexistent/sock};UID=[UID];PWD=[PWD]");
    ui::Connect f;
    f.prepare();
    press(f, "", "X", "y");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.at(0).startsWith(core::kNotConnected + "\n")) << ui.messages.at(0).toStdString();
    // The extra five characters make sure that real driver text follows the line break, not just
    // an empty second line.
    EXPECT_GT(ui.messages.at(0).size(), core::kNotConnected.size() + 5);
    EXPECT_FALSE(ui.messages.at(0).contains('\r'));
}

TEST_F(ConnectForm, TheLastLogOnIsRememberedWithoutThePassword)
{
    user = db.createUser("keeper", "Pa55word-Unique");
    {
        // The inner block destroys the first form before the second is made, so the second can
        // only know the values from what was stored.
        ui::Connect f;
        f.prepare();
        press(f, "kdn", user, "Pa55word-Unique");
        ASSERT_TRUE(f.connected());
        // The owner typed as "kdn" never reaches pcOwner, yet it comes back as "KDN" in the next
        // form. What is remembered is the box's content, not the global.
        EXPECT_EQ(core::globals().pcOwner, "") << "MySQL has no owner prefix";
        EXPECT_FALSE(core::globals().plOwner);
        f.close();
    }
    engine::Alias* c = core::session().alias("Connect");
    EXPECT_EQ(c, nullptr) << "the form closes the table";
    ui::Connect again;
    again.prepare();
    again.show();
    EXPECT_EQ(again.txtServer->text(), db.name().toUpper());
    EXPECT_EQ(again.txtOwner->text(), "KDN");
    EXPECT_EQ(again.txtUser->text(), user);
    EXPECT_TRUE(again.txtPassword->text().isEmpty());
    // With the other boxes filled, the password is the one thing left to enter, so the focus goes
    // there instead of to the first box.
    EXPECT_EQ(again.focusWidget(), again.txtPassword);
    again.close();
    QFile file(core::connectPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("Pa55word")) << "no password in Connect";
    // The upper-case form is searched for as well, because the globals keep such a copy of the
    // password and writing that one would slip past the check above.
    EXPECT_FALSE(bytes.contains("PA55WORD"));
}

TEST_F(ConnectForm, ASecondLogOnClosesTheFirstConnection)
{
    user = db.createUser("twice", "pw");
    logOn(user, "pw", "");
    core::ServerResult r;
    ASSERT_TRUE(core::odbcServer().query("SELECT CONNECTION_ID()", {}, &r));
    // CONNECTION_ID() is the server's own number for this connection. It lets the process list
    // tell the old connection from the new one, which a user name could not, as both belong to the
    // same account.
    const qint64 first = r.rows.at(0).at(0).toInt();
    logOn(user, "pw", "");
    auto alive = [&](qint64 id) {
        return db.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?", {Value::integer(id)})
                   .toInt() > 0;
    };
    EXPECT_FALSE(alive(first));
    ASSERT_TRUE(core::odbcServer().query("SELECT CONNECTION_ID()", {}, &r));
    const qint64 second = r.rows.at(0).at(0).toInt();
    EXPECT_TRUE(alive(second));
    // A failed log-on leaves nothing open either.
    core::ServerLogon l;
    l.open();
    // The old connection is given up even though the new log-on fails: the earlier user is not
    // kept, and pnConnect goes back to -1.
    EXPECT_EQ(l.Ok(db.name(), "", user, "bad"), core::ServerLogon::Result::TryAgain);
    EXPECT_FALSE(alive(second));
    EXPECT_EQ(core::globals().pnConnect, -1);
}

TEST(ConnectTemplate, MarkersTakeBracedValuesInOnePass)
{
    // Values are put in braces and a closing brace inside them is doubled, so a;b}c becomes
    // {a;b}}c}. The opening brace and the semicolon need no change inside braces.
    struct Case
    {
        QString tpl, server, user, password, expected;
    } cases[] = {
        {"DSN=x;UID=[UID];PWD=[PWD];DATABASE=[DATABASE]", "Q", "IVANOV", "a;b}c", "DSN=x;UID={IVANOV};PWD={a;b}}c};DATABASE={Q}"},
        // A password that holds a marker keeps it: the markers are replaced once, in the template only.
        {"UID=[UID];PWD=[PWD]", "S", "U", "[UID][DATABASE]", "UID={U};PWD={[UID][DATABASE]}"},
        // A marker the template already braces gets the escaped value between those braces.
        {"PWD={[PWD]};UID=[UID]", "S", "U", "x}y", "PWD={x}}y};UID={U}"},
        {"UID=[UID];UID2=[UID]", "S", "U", "", "UID={U};UID2={U}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::fillConnectTemplate(c.tpl, c.server, c.user, c.password), c.expected) << c.tpl.toStdString();
    // Only the first 200 bytes of the template count.
    const QString longTpl = QString(196, 'a') + "[UID]xyz";
    // 196 letters and the five characters of [UID] make 201, so the cut at 200 takes the closing
    // bracket. What is left is no longer a marker and stays as plain text.
    EXPECT_EQ(core::fillConnectTemplate(longTpl, "S", "U", "P"), QString(196, 'a') + "[UID");
    // With 195 letters the marker ends exactly at 200 and is still replaced; only xyz is lost.
    EXPECT_EQ(core::fillConnectTemplate(QString(195, 'a') + "[UID]xyz", "S", "U", "P"), QString(195, 'a') + "{U}");
}

TEST(ConnectOption, TheStartOptionTakesTheTemplateAndSetsTheKind)
{
    QStringList args{"quorvel", "--server", "DRIVER=x;UID=[UID]", "/data"};
    // The option and the value after it are removed from the list in place, so later code sees
    // just the program name and the data folder.
    EXPECT_TRUE(core::takeServerOption(&args));
    EXPECT_EQ(args, (QStringList{"quorvel", "/data"}));
    EXPECT_EQ(core::serverTemplateOption(), "DRIVER=x;UID=[UID]");
    // The reset shows that the template is kept apart from the globals: it survives, and
    // applyServerOption() can set the kind from it again.
    core::globals().reset();
    EXPECT_TRUE(core::applyServerOption());
    EXPECT_EQ(core::globals().pcServer, "MySQL");
    // An empty template means no server: applyServerOption() returns false and the kind is
    // "Local".
    core::setServerTemplateOption(QString());
    core::globals().reset();
    EXPECT_FALSE(core::applyServerOption());
    EXPECT_EQ(core::globals().pcServer, "Local");
    QStringList none{"quorvel"};
    EXPECT_FALSE(core::takeServerOption(&none));
}

TEST_F(ConnectForm, EnterInAFilledPasswordBoxAndADoubleClickLogOn)
{
    // The password of this account is its own name, as the double click types it.
    user = db.createUser("keys", "x");
    // The password can be set only now, since the full account name is not known until createUser
    // returns it.
    ASSERT_TRUE(db.exec(QString("ALTER USER '%1'@'localhost' IDENTIFIED BY '%1'").arg(user)));
    {
        ui::Connect f;
        f.prepare();
        f.show();
        f.txtServer->setText(db.name());
        f.txtUser->setText(user);
        f.txtPassword->setFocus();
        // Enter on an empty password box must not count as a try, or a user tabbing through with
        // Enter would use up one of the three.
        QTest::keyClick(f.txtPassword, Qt::Key_Return);
        EXPECT_EQ(f.attempt(), 0) << "an empty box only moves on";
        uitest::typeText(f.txtPassword, user);
        QTest::keyClick(f.txtPassword, Qt::Key_Return);
        EXPECT_TRUE(f.connected()) << ui.messages.join("|").toStdString();
    }
    // A double click puts the user name into the password box and presses "Ок".
    ui::Connect g;
    g.prepare();
    g.show();
    // The double click copies this box into the password box, so the remembered user name has to
    // be there first; otherwise the log-on below would fail for another reason.
    ASSERT_EQ(g.txtUser->text(), user);
    QTest::mouseDClick(g.txtPassword, Qt::LeftButton);
    EXPECT_TRUE(g.connected()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(g.attempt(), 1);
}
