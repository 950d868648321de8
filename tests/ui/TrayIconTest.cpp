// The notification-area icon of a window: shown and blinking after Start, gone after Stop or
// when its window goes, balloon messages, and a desktop without a notification area.
#include "UiTestSupport.h"

#include "ui/controls/trayicon.h"

#include <QPointer>
#include <QTimer>

namespace {

// What the stand-in notification area saw; it outlives the container.
struct TrayLog
{
    bool available = true;
    bool visible = false;
    QString toolTip;
    QList<qint64> icons; // cache keys of the icons set, in order
    struct Balloon
    {
        QString text, caption;
        int type;
    };
    QList<Balloon> balloons;
};

// Every call goes straight into the TrayLog behind the raw pointer and the object keeps nothing
// itself. The tray component is handed over in a unique_ptr and may die in the middle of a test,
// so its state has to be readable from elsewhere.
class FakeTray : public ui::TrayComponent
{
  public:
    explicit FakeTray(TrayLog* log) : m_log(log) {}
    bool available() const override { return m_log->available; }
    void setToolTip(const QString& tip) override { m_log->toolTip = tip; }
    // QIcon copies share one cache key, so equal keys mean the same picture and no pixels need
    // comparing.
    void setIcon(const QIcon& icon) override { m_log->icons << icon.cacheKey(); }
    void setVisible(bool visible) override { m_log->visible = visible; }
    bool isVisible() const override { return m_log->visible; }
    void showMessage(const QString& text, const QString& caption, int type) override
    {
        m_log->balloons.append({text, caption, type});
    }

  private:
    TrayLog* m_log;
};

class TrayIconTest : public uitest::UiTest
{
  protected:
    ui::trayicon* makeTray(QWidget* parent)
    {
        return new ui::trayicon(parent, std::make_unique<FakeTray>(&log));
    }
    // A member of the fixture, so it is destroyed after the windows and trays local to a test
    // body, which may still write to it while they go.
    TrayLog log;
};

} // namespace

TEST_F(TrayIconTest, CreatedWithTwoIconsAndNothingInTheNotificationArea)
{
    QWidget w;
    ui::trayicon* tray = makeTray(&w);
    w.show();
    EXPECT_FALSE(tray->isVisible());
    EXPECT_EQ(tray->iconCount(), 2);
    EXPECT_FALSE(log.visible);
    EXPECT_FALSE(log.toolTip.isEmpty());
    EXPECT_EQ(tray->Count(), 0);
    EXPECT_TRUE(tray->TxtMessage().isEmpty());
    auto* t1 = child<QTimer>(tray, "Timer1");
    auto* t2 = child<QTimer>(tray, "Timer2");
    // child() reports a missing timer but still returns null, so the test must end here before the
    // pointers are used.
    ASSERT_TRUE(t1 && t2);
    EXPECT_EQ(t1->interval(), 500);
    EXPECT_EQ(t2->interval(), 60000);
    EXPECT_FALSE(t1->isActive());
    EXPECT_FALSE(t2->isActive());
    tray->Init();
    EXPECT_EQ(tray->iconCount(), 2) << "Init refills the list, it does not add to it";
}

TEST_F(TrayIconTest, StartBlinksAndStopLeavesNothingBehind)
{
    QWidget w;
    ui::trayicon* tray = makeTray(&w);
    tray->Start();
    EXPECT_TRUE(log.visible);
    EXPECT_TRUE(tray->isShown());
    EXPECT_TRUE(tray->isBlinking());
    // Drops the icons recorded up to and including Start, so that positions 0 and 1 below come
    // from blinking.
    log.icons.clear();
    // Ticks are due at 500 and 1000 ms, which leaves 150 ms to spare for the second one.
    QTest::qWait(1150);
    ASSERT_GE(log.icons.size(), 2) << "the icon changes every half second";
    EXPECT_NE(log.icons.at(0), log.icons.at(1));
    // A third change is optional: if there is one it must equal the first, and with only two
    // entries the default value makes the comparison hold.
    EXPECT_EQ(log.icons.at(0), log.icons.value(2, log.icons.at(0))) << "two icons in turn";

    tray->Stop();
    EXPECT_FALSE(log.visible);
    EXPECT_FALSE(tray->isShown());
    EXPECT_FALSE(tray->isBlinking());
    const int changes = int(log.icons.size());
    // Longer than one 500 ms interval, so a timer left running would add an icon.
    QTest::qWait(600);
    EXPECT_EQ(log.icons.size(), changes);
}

TEST_F(TrayIconTest, ClosingTheWindowWhileTheIconBlinksRemovesIt)
{
    auto* w = new QWidget;
    // Closing then deletes the window through a deferred delete, which is why it is created with
    // new and not on the stack.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ui::trayicon> tray = makeTray(w);
    w->show();
    tray->Start();
    ASSERT_TRUE(log.visible);
    w->close();
    // The test body runs no event loop, so the deferred delete has to be delivered by hand;
    // without this the tray would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tray.isNull());
    EXPECT_FALSE(log.visible);
}

TEST_F(TrayIconTest, MessageShowsABalloonWithTypeZeroWhenEmpty)
{
    QWidget w;
    ui::trayicon* tray = makeTray(&w);
    struct Case
    {
        QVariant type;
        int expected;
    };
    // An invalid variant, an empty string and a string of blanks all give 0, while a number passes
    // through and the text "3" becomes 3.
    const Case cases[] = {{QVariant(), 0}, {QString(""), 0}, {QString("  "), 0},
                          {1, 1},          {2, 2},           {QString("3"), 3}};
    for (const Case& c : cases)
        tray->Message("Новое письмо", "Почта", c.type);
    // Has to hold before the loop, which uses the balloon's index to read cases[i] as well.
    ASSERT_EQ(log.balloons.size(), int(std::size(cases)));
    for (int i = 0; i < log.balloons.size(); ++i) {
        EXPECT_EQ(log.balloons.at(i).type, cases[i].expected) << i;
        EXPECT_EQ(log.balloons.at(i).text, "Новое письмо");
        EXPECT_EQ(log.balloons.at(i).caption, "Почта");
    }
    EXPECT_FALSE(log.visible) << "a message does not put the icon up";
}

TEST_F(TrayIconTest, TimerTwoCallsTheWindowsCheck)
{
    class Checking : public ui::trayicon
    {
      public:
        using trayicon::trayicon;
        void Check() override
        {
            ++checks;
            // The timer keeps firing, so later ticks find the icon blinking and only count.
            if (!isBlinking()) Start();
        }
        int checks = 0;
    };
    QWidget w;
    auto* tray = new Checking(&w, std::make_unique<FakeTray>(&log));
    // Cut from a minute to 20 ms. The 100 ms wait leaves room for about five ticks, but one is
    // enough to pass on a slow machine.
    tray->Timer2()->setInterval(20);
    tray->Timer2()->start();
    QTest::qWait(100);
    tray->Timer2()->stop();
    EXPECT_GE(tray->checks, 1);
    EXPECT_TRUE(tray->isBlinking());
}

TEST_F(TrayIconTest, WithoutANotificationAreaStartSaysSoOnceAndDoesNothing)
{
    QWidget w;
    log.available = false;
    ui::trayicon* tray = makeTray(&w);
    tray->Start();
    tray->Start();
    EXPECT_EQ(ui.notices, QStringList{"Область уведомлений недоступна"});
    EXPECT_FALSE(tray->isShown());
    EXPECT_FALSE(tray->isBlinking());
    EXPECT_FALSE(log.visible);
    // The balloon's text still reaches the user.
    tray->Message("Новое письмо", "Почта");
    EXPECT_TRUE(log.balloons.isEmpty());
    // One notice from the two Start calls plus one from Message; the check also guards at(1).
    ASSERT_EQ(ui.notices.size(), 2);
    EXPECT_TRUE(ui.notices.at(1).contains("Новое письмо"));
    tray->Stop();
    EXPECT_FALSE(log.visible);

    // The desktop's own facility under the offscreen platform has no notification area either.
    ui.notices.clear();
    // Built without a FakeTray, so it uses the real facility. Declared after w, it is destroyed
    // first and leaves its parent's child list; in the other order w would delete an object on the
    // stack.
    ui::trayicon desktop(&w);
    desktop.Start();
    EXPECT_EQ(ui.notices, QStringList{"Область уведомлений недоступна"});
    EXPECT_FALSE(desktop.isShown());
    EXPECT_FALSE(desktop.isBlinking());
}
