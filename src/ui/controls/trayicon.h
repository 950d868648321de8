#pragma once
// The notification-area icon of a window: two mail icons, shown or removed, blinking by
// switching icons every half second, and balloon messages. The icon itself is a small
// component (QSystemTrayIcon by default) so that another facility can stand in for it.
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <memory>

class QTimer;

namespace ui {

inline const QString kTrayUnavailable = QStringLiteral("Область уведомлений недоступна");

// What the container needs of a notification-area icon.
class TrayComponent
{
  public:
    virtual ~TrayComponent() = default;
    // Whether the desktop has a notification area at all.
    virtual bool available() const = 0;
    virtual void setToolTip(const QString& tip) = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // type: 0 no icon, 1 information, 2 warning, 3 critical.
    virtual void showMessage(const QString& text, const QString& caption, int type) = 0;
};

// The component over QSystemTrayIcon.
std::unique_ptr<TrayComponent> makeSystemTrayComponent();

// Invisible, borderless container holding the icon component and the timers Timer1 (500 ms,
// switches to the next icon while the icon blinks) and Timer2 (one minute, calls Check();
// nothing here switches it on). Ending the container removes the icon.
class trayicon : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count WRITE setCount)
    Q_PROPERTY(QString TxtMessage READ TxtMessage WRITE setTxtMessage)
  public:
    explicit trayicon(QWidget* parent = nullptr, std::unique_ptr<TrayComponent> component = nullptr);
    ~trayicon() override;

    int Count() const { return m_count; }
    void setCount(int c) { m_count = c; }
    QString TxtMessage() const { return m_txtMessage; }
    void setTxtMessage(const QString& t) { m_txtMessage = t; }

    // Clears the icon list and fills it again (ListFile).
    void Init();
    // Adds the two mail icons to the list, in that order.
    void ListFile();
    // Puts the icon into the notification area and starts the blinking. Without a
    // notification area the user is told so once, and nothing else happens.
    void Start();
    // Removes the icon and stops the blinking.
    void Stop();
    // A window's own test, what Timer2 would call once a minute; empty here.
    virtual void Check() {}
    // A balloon from the icon; an empty type (null, invalid or blank text) is 0.
    void Message(const QString& text, const QString& caption, const QVariant& type = QVariant());

    bool isBlinking() const;
    bool isShown() const;
    int iconCount() const { return int(m_icons.size()); }
    int currentIcon() const { return m_current; }
    TrayComponent* component() const { return m_component.get(); }
    QTimer* Timer1() const { return m_timer1; }
    QTimer* Timer2() const { return m_timer2; }

  private:
    void nextIcon();

    std::unique_ptr<TrayComponent> m_component;
    QList<QIcon> m_icons;
    int m_current = 0;
    int m_count = 0;
    QString m_txtMessage;
    bool m_toldUnavailable = false;
    QTimer* m_timer1;
    QTimer* m_timer2;
};

} // namespace ui
