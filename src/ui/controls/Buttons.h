#pragma once
// The library's standard buttons: close, help, print, the command button whose action is a
// command name kept in data, and the column set-up button of a grid. Each button's click is
// the virtual Click(), so a window may override it or connect to clicked() instead.
#include <QPushButton>
#include <QString>

namespace ui {

inline const QString kTipExit = QStringLiteral("Выход");
inline const QString kTipHelp = QStringLiteral("Помощь");
inline const QString kTipPrint = QStringLiteral("Вывод на печать");
inline const QString kTipPreview = QStringLiteral("Предварительный просмотр");

// A picture-only command button: the theme icon, or the style's standard picture when the
// desktop has no icon theme.
class PictureButton : public QPushButton
{
    Q_OBJECT
  public:
    explicit PictureButton(QWidget* parent = nullptr);
    void setPicture(const QString& themeIcon, int standardPixmap);
    // Click of the class; the default does nothing.
    virtual void Click() {}

  protected:
    // Moves the focus to the button so that the control that had it runs its focus-loss
    // handling and validation first. False when that control kept the focus (its check
    // refused the value); the click then does not go on.
    bool takeFocus();
};

// Close button: the window closes through its own close handling, which may keep it open.
class cmdexit : public PictureButton
{
    Q_OBJECT
  public:
    explicit cmdexit(QWidget* parent = nullptr);
    void Click() override;
};

// Help button: the help file at the window's help context id, or at the named topic a window
// sets in HelpTopic ("Справочники", "Архивация"), which takes precedence when it is not empty.
class cmdhelp : public PictureButton
{
    Q_OBJECT
    Q_PROPERTY(QString HelpTopic READ HelpTopic WRITE setHelpTopic)
  public:
    explicit cmdhelp(QWidget* parent = nullptr);
    QString HelpTopic() const { return m_helpTopic; }
    void setHelpTopic(const QString& topic) { m_helpTopic = topic; }
    void Click() override;

  private:
    QString m_helpTopic;
};

// Print button: the picture and the tool tip; the window supplies the click.
class cmdprint : public PictureButton
{
    Q_OBJECT
  public:
    explicit cmdprint(QWidget* parent = nullptr);
};

// Command button made at run time from data: a click runs the command named by Action through
// the command registry (never as code), then refreshes the button's container. An empty
// Action makes the click do nothing at all.
class addbutton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString Action READ Action WRITE setAction)
  public:
    explicit addbutton(QWidget* parent = nullptr);
    QString Action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    virtual void Click();

  private:
    QString m_action;
};

// Column set-up of a grid: NameGrid names the grid as an object path from the button
// ("This.Parent.oGrid" is the sibling oGrid); the grid must implement GridColumns.
class cmdtablewizard : public PictureButton
{
    Q_OBJECT
    Q_PROPERTY(QString NameGrid READ NameGrid WRITE setNameGrid)
  public:
    explicit cmdtablewizard(QWidget* parent = nullptr);
    QString NameGrid() const { return m_nameGrid; }
    void setNameGrid(const QString& path) { m_nameGrid = path; }
    void Click() override;

  private:
    QString m_nameGrid = QStringLiteral("This.Parent.oGrid");
};

// Refreshes a container: its own Refresh() when it has one, else a repaint.
void refreshContainer(QWidget* container);

} // namespace ui
