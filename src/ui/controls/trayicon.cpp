/*
 * Shows a window's icon in the notification area and makes it blink by stepping through a list of
 * icons on a timer. The constructor fills the list and creates both timers without starting them;
 * Start shows the icon and runs the first timer, and Stop undoes both. The icon is reached through
 * a TrayComponent, so the same steps work with the Qt one made here or with one passed in. Start
 * and Message first ask whether a notification area exists and otherwise fall back to a notice.
 */
#include "ui/controls/trayicon.h"

#include "core/UserInterface.h"

#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace ui {

namespace {

const QString kTrayToolTip = QStringLiteral("Веларис");

class SystemTrayComponent : public TrayComponent
{
  public:
    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void setToolTip(const QString& tip) override { m_icon.setToolTip(tip); }
    void setIcon(const QIcon& icon) override { m_icon.setIcon(icon); }
    void setVisible(bool visible) override { m_icon.setVisible(visible); }
    bool isVisible() const override { return m_icon.isVisible(); }
    void showMessage(const QString& text, const QString& caption, int type) override
    {
        static const QSystemTrayIcon::MessageIcon kIcons[] = {
            QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information, QSystemTrayIcon::Warning,
            QSystemTrayIcon::Critical};
        // A type outside 0 to 3 must not index the table: 2 gives the warning icon, while 4 or -1
        // gives none.
        const QSystemTrayIcon::MessageIcon icon =
            type >= 0 && type <= 3 ? kIcons[type] : QSystemTrayIcon::NoIcon;
        // The balloon stays for the desktop's usual time.
        m_icon.showMessage(caption, text, icon);
    }

  private:
    QSystemTrayIcon m_icon;
};

// Turns a loosely typed argument into a number: the text "2" gives 2, while blank or non-numeric
// text gives 0. The range is checked later, in showMessage.
int messageType(const QVariant& type)
{
    if (!type.isValid() || type.isNull()) return 0;
    if (type.typeId() == QMetaType::QString && type.toString().trimmed().isEmpty()) return 0;
    bool ok = false;
    const int t = type.toInt(&ok);
    return ok ? t : 0;
}

} // namespace

std::unique_ptr<TrayComponent> makeSystemTrayComponent()
{
    return std::make_unique<SystemTrayComponent>();
}

trayicon::trayicon(QWidget* parent, std::unique_ptr<TrayComponent> component)
    : QWidget(parent), m_component(component ? std::move(component) : makeSystemTrayComponent())
{
    hide();
    m_component->setToolTip(kTrayToolTip);
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(500);
    connect(m_timer1, &QTimer::timeout, this, [this] { nextIcon(); });
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(60000);
    connect(m_timer2, &QTimer::timeout, this, [this] { Check(); });
    // The list has to be filled before the first icon is taken from it.
    Init();
    if (!m_icons.isEmpty()) m_component->setIcon(m_icons.first());
}

trayicon::~trayicon()
{
    // The timers are children of this widget and the component is a member, so both still exist
    // while this body runs.
    Stop();
}

void trayicon::Init()
{
    // ListFile appends, so without clearing a second Init would double the list. The position goes
    // back to 0 to stay inside the new list.
    m_icons.clear();
    m_current = 0;
    ListFile();
}

void trayicon::ListFile()
{
    m_icons << QIcon::fromTheme(QStringLiteral("mail-unread"),
                                style()->standardIcon(QStyle::SP_MessageBoxInformation))
            << QIcon::fromTheme(QStringLiteral("mail-read"), style()->standardIcon(QStyle::SP_FileIcon));
}

void trayicon::Start()
{
    if (!m_component->available()) {
        if (!m_toldUnavailable) core::ui().notice(kTrayUnavailable);
        m_toldUnavailable = true;
        return;
    }
    // The icon is set before it is shown, so the notification area never gets an empty one. Stop
    // keeps the position, so blinking resumes with the icon it stopped at.
    if (!m_icons.isEmpty()) m_component->setIcon(m_icons.at(m_current % m_icons.size()));
    m_component->setVisible(true);
    m_timer1->start();
}

void trayicon::Stop()
{
    m_timer1->stop();
    if (m_component->isVisible()) m_component->setVisible(false);
}

void trayicon::Message(const QString& text, const QString& caption, const QVariant& type)
{
    if (!m_component->available()) {
        // No balloon without a notification area: the text still reaches the user.
        core::ui().notice(caption.trimmed().isEmpty() ? text : caption + QLatin1Char('\n') + text);
        return;
    }
    m_component->showMessage(text, caption, messageType(type));
}

bool trayicon::isBlinking() const
{
    return m_timer1->isActive();
}

bool trayicon::isShown() const
{
    return m_component->isVisible();
}

void trayicon::nextIcon()
{
    if (m_icons.isEmpty()) return;
    // Wraps at the end of the list: with two icons the position runs 0, 1, 0.
    m_current = (m_current + 1) % int(m_icons.size());
    m_component->setIcon(m_icons.at(m_current));
}

} // namespace ui
