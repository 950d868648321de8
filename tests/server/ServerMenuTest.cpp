// The stored main menu on the private MariaDB: the rows the user's rights (own or a group's) let
// through, everything for the owner, the full-access rows for everyone, the window pad before
// "EXIT", separators, skip conditions and commands that are names, and the two-pad menu when
// the menu table cannot be read.
#include "ServerUiSupport.h"

#include "core/Globals.h"
#include "core/server/ServerRights.h"
#include "core/server/StoredText.h"
#include "ui/server/ServerMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using engine::Value;
using servertest::ServerUiTest;

namespace {

// Each test gets fresh accounts and menu rows from SetUp, logs on as one of them through build(),
// and then checks the pads, popups and actions of the menu bar it gets back. The registered probes
// report back through exits, opened and skip.
class ServerMenu : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        holder = std::make_unique<QMainWindow>();
        owner = db.createUser("kdn", "pw");
        clerk = db.createUser("clerk", "pw");
        guest = db.createUser("guest", "pw");
        ASSERT_TRUE(db.exec("INSERT INTO ListUser (Id, NetName) VALUES (1, ?), (2, ?), (3, ?)",
                            {Value::text(owner), Value::text(clerk), Value::text(guest)}));
        ASSERT_TRUE(db.exec("INSERT INTO ListUserGroup (Id, Name) VALUES (10, 'Operators')"));
        // Links ListUser 2, the clerk, to group 10, so he gets rights by both routes; the guest
        // gets no group and no right of his own.
        ASSERT_TRUE(db.exec("INSERT INTO UserGroup (Id, IdListUser, IdListUserGroup) VALUES (0, 2, 10)"));
        // Rights: the group may use the handbooks pad and its towns bar; the clerk himself the
        // streets bar; a right of another kind counts for nothing here.
        ASSERT_TRUE(db.exec("INSERT INTO Security (Id, Type, NameGroup, Name) VALUES (0, 'Menu', 'operators', 'HB'), "
                            "(0, 'Menu', 'OPERATORS', 'HB_TOWN'), (0, 'Menu', ?, 'hb_street'), "
                            "(0, 'Report', ?, 'TOOLS')",
                            {Value::text(clerk), Value::text(clerk)}));
        // A pad's Popup names the LevelName of its rows: 'pHB' on the HB pad gathers HB_TOWN and
        // HB_STREET. Only EXIT has FullAccess set, and only HB_TOWN asks for a separator.
        ASSERT_TRUE(db.exec(
            "INSERT INTO TopLevelMenu (Id, Name, Prompt, LevelName, ItemNum, KeyName, KeyLabel, Command, Popup, "
            "SkipFor, `Separator`, FullAccess) VALUES "
            "(0, 'HB', 'Справочники', '_MSYSMENU', 0, 'ALT+S', 'Alt+S', '', 'pHB', '', '', ''),"
            "(0, 'TOOLS', 'Сервис', '_MSYSMENU', 0, '', '', '', 'pTools', '', '', ''),"
            "(0, 'EXIT', 'Выход', '_MSYSMENU', 0, '', '', 'ExitProbe', '', '', '', '1'),"
            "(0, 'HB_TOWN', 'Населенные пункты', 'pHB', 1, '', '', 'Do Form TownProbe With ''HB_Town''', '', '', '-', ''),"
            "(0, 'HB_STREET', 'Улицы', 'pHB', 2, '', '', 'MissingProgram', '', 'pProbeSkip', '', ''),"
            "(0, 'FONT', 'Шрифт меню', 'pTools', 1, '', '', 'SetFontMenuOracle', '', '', '', '')"))
            << db.error().toStdString();
        core::registerStoredProgram("ExitProbe", [this](const QVector<Value>&) { ++exits; });
        // The lambda reads skip at each evaluation, so a test can flip the flag after the menu is
        // built.
        core::registerStoredValue("pProbeSkip", [this] { return Value::logical(skip); });
        ui::registerForm("TownProbe", "ofrmTownProbe", [this](const ui::FormArgs& a) {
            opened << a.value(0).toString();
            return QVariant(true);
        });
    }
    // The logon must come first, because the rows that MenuCreate lets through depend on the
    // current user and on whether he is the owner.
    QMenuBar* build(const QString& user, const QString& ownerBox)
    {
        logOn(user, "pw", ownerBox);
        return ui::MenuCreate(holder.get());
    }
    // Object names in bar order. The window pad has none, so it appears as an empty string in the
    // expected lists.
    QStringList pads(QMenuBar* bar)
    {
        QStringList out;
        for (QAction* a : bar->actions())
            out << a->objectName();
        return out;
    }
    // Popups are found by the upper-case form of the stored name: 'pHB' in the table is "PHB"
    // here.
    QMenu* popup(QMenuBar* bar, const QString& name) { return bar->findChild<QMenu*>(name); }
    QAction* bar(QMenu* m, const QString& name)
    {
        for (QAction* a : m->actions())
            if (a->objectName() == name) return a;
        return nullptr;
    }

    std::unique_ptr<QMainWindow> holder;
    QString owner, clerk, guest;
    int exits = 0;
    bool skip = false;
    QStringList opened;
};

} // namespace

TEST_F(ServerMenu, TheOwnerSeesEveryRowAndTheWindowPadStandsBeforeExit)
{
    QMenuBar* b = build(owner, owner);
    holder->resize(600, 200);
    holder->show();
    uitest::screenshot(holder.get(), "ServerMenuOwner");
    EXPECT_EQ(pads(b), (QStringList{"HB", "TOOLS", "", "EXIT"}));
    EXPECT_EQ(b->actions().at(2)->text(), "Окна");
    ASSERT_NE(popup(b, "PHB"), nullptr);
    EXPECT_EQ(popup(b, "PHB")->title(), "Справочники");
    QMenu* hb = popup(b, "PHB");
    // Two rows plus the separator that HB_TOWN asks for, which lands at index 1 between them.
    ASSERT_EQ(hb->actions().size(), 3) << "a separator after the towns";
    EXPECT_TRUE(hb->actions().at(1)->isSeparator());
    // The separator has its own number, 1001, while the towns row it follows has ItemNum 1.
    EXPECT_EQ(hb->actions().at(1)->property("ItemNum").toInt(), 1001);
    EXPECT_EQ(b->actions().at(0)->shortcut(), QKeySequence("Alt+S"));
    EXPECT_EQ(core::session().alias("CurrentSecurity"), nullptr);
}

TEST_F(ServerMenu, AUserSeesWhatHisOwnAndHisGroupsRightsGiveAndTheFullAccessRows)
{
    QMenuBar* b = build(clerk, "KDN");
    // TOOLS is missing although the clerk has a right of that name: its type is 'Report', not
    // 'Menu'. EXIT comes from FullAccess alone.
    EXPECT_EQ(pads(b), (QStringList{"HB", "", "EXIT"}));
    QMenu* hb = popup(b, "PHB");
    ASSERT_NE(hb, nullptr);
    EXPECT_NE(bar(hb, "HB_TOWN"), nullptr);
    EXPECT_NE(bar(hb, "HB_STREET"), nullptr);
    EXPECT_EQ(popup(b, "PTOOLS"), nullptr);
}

TEST_F(ServerMenu, AUserWithoutRightsSeesOnlyTheFullAccessRows)
{
    QMenuBar* b = build(guest, "KDN");
    EXPECT_EQ(pads(b), (QStringList{"", "EXIT"}));
    // Index 0 is the window pad, so index 1 is EXIT; its stored command runs ExitProbe.
    b->actions().at(1)->trigger();
    EXPECT_EQ(exits, 1);
}

TEST_F(ServerMenu, CommandsAreRegisteredNamesAndSkipConditionsAreEvaluated)
{
    QMenuBar* b = build(clerk, "KDN");
    QMenu* hb = popup(b, "PHB");
    ASSERT_NE(hb, nullptr);
    bar(hb, "HB_TOWN")->trigger();
    // The quoted argument reaches the form with its letter case kept.
    EXPECT_EQ(opened, (QStringList{"HB_Town"}));
    QAction* streets = bar(hb, "HB_STREET");
    EXPECT_TRUE(streets->isEnabled());
    ui.messages.clear();
    // An unregistered command leaves its row enabled; the message appears only when the row is
    // triggered.
    streets->trigger();
    EXPECT_EQ(ui.messages, (QStringList{core::kUnknownCommand + "MissingProgram"}));
    skip = true;
    // Emitted by hand in place of opening the popup: the skip condition is evaluated again at this
    // signal, on the existing action.
    emit hb->aboutToShow();
    EXPECT_FALSE(streets->isEnabled());
}

TEST_F(ServerMenu, AMenuTableThatCannotBeReadGivesTheTwoPadMenu)
{
    // build() is not used here because the table has to vanish between the logon and MenuCreate.
    logOn(owner, "pw", owner);
    ASSERT_TRUE(db.exec("DROP TABLE TopLevelMenu"));
    QMenuBar* b = ui::MenuCreate(holder.get());
    ASSERT_EQ(b->actions().size(), 2);
    EXPECT_EQ(b->actions().at(0)->text(), "Программирование");
    EXPECT_EQ(b->actions().at(1)->text(), "Выход");
}

TEST_F(ServerMenu, RightsAreReadWithTheUserNameBound)
{
    logOn(clerk, "pw", "KDN");
    ASSERT_TRUE(core::Security("Menu"));
    // 'hb_street' is stored in lower case but comes back in upper case, and the group's rows match
    // although their case differs from 'Operators'.
    EXPECT_EQ(core::currentRights(), (QSet<QString>{"HB", "HB_TOWN", "HB_STREET"}));
    // Spliced into the SQL, this text would match every row; bound, it is a name nobody has, so
    // the call succeeds with an empty set.
    ASSERT_TRUE(core::Security("Menu", "x' OR '1'='1"));
    EXPECT_TRUE(core::currentRights().isEmpty());
    ASSERT_TRUE(core::Security("Report"));
    // Each call replaces the previous set, so no Menu rights remain beside TOOLS.
    EXPECT_EQ(core::currentRights(), (QSet<QString>{"TOOLS"}));
}
