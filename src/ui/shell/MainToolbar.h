#pragma once
// The main toolbar "Главная панель" (class `maintoolbar`), docked at the top of the main window:
// the password change, the calculator and calendar, the clipboard and undo keys, the font panel
// of the active grid, the five record lists, the commission's details, help, the developer's
// site, and at the right end the logged-in user (with the progress line of long jobs) and the
// date. Its refresh enables each guarded button exactly while none of its windows exists.
#include "core/Percent.h"
#include "ui/controls/Frames.h"

#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QVector>

class QFrame;
class QMainWindow;
class QToolButton;

namespace ui {

class gridnavigator;

inline const QString kToolbarCaption = QStringLiteral("Главная панель");
inline const QString kSiteNotSet = QStringLiteral("Адрес сайта разработчика не задан в настройках программы");
// The settings key of the developer's site address, and its value when the settings have none.
inline const QString kDeveloperSiteKey = QStringLiteral("DeveloperSite");
inline const QString kDefaultDeveloperSite = QString();

// The picture of a menu bar or button by the file name the program knows it by ("help.bmp",
// "ico/faces063.bmp"): the file of the picture folder when it is there, else a drawing of our
// own, so that buttons without captions are never blank.
QIcon programPicture(const QString& file);

// The user panel: the sunken frame with the user's name, and inside it the progress line
// `shpLineProcent` that Percent draws while a long job runs.
class CurrentUserPanel : public pitwithtext, public core::ProgressView
{
    Q_OBJECT
  public:
    explicit CurrentUserPanel(QWidget* parent = nullptr);
    ~CurrentUserPanel() override;
    QFrame* shpLineProcent() const { return m_line; }

    // core::ProgressView
    int panelWidth() const override { return width(); }
    int barWidth() const override;
    void setBar(int left, int width) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    QFrame* m_line;
};

// The invisible spacer `Label1`: it pushes the user and date boxes to the right end; a middle
// click puts the placeholders of the last Word or Writer fill on the clipboard, one a line.
class ToolbarSpacer : public QLabel
{
    Q_OBJECT
  public:
    explicit ToolbarSpacer(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    // Drawn in the toolbar's own colour: nothing of it shows.
    void paintEvent(QPaintEvent*) override {}
};

class maintoolbar : public QToolBar
{
    Q_OBJECT
  public:
    explicit maintoolbar(QWidget* parent = nullptr);
    ~maintoolbar() override;

    // Every guarded button enabled exactly while none of its windows exists; the grid panel by
    // its own rule.
    void Refresh();

    // The developer's site address from the program's settings.
    static QString developerSite();

    QToolButton* cmdNewPassword;
    QToolButton* cmdCalculator;
    QToolButton* Command2;
    QToolButton* cmdCut;
    QToolButton* cmdCopy;
    QToolButton* cmdPaste;
    QToolButton* cmdUnDo;
    QToolButton* cmdReDo;
    gridnavigator* Gridnavigator;
    QToolButton* cmdListAdult;
    QToolButton* cmdListChildren;
    QToolButton* cmdListOther;
    QToolButton* cmdListGroup;
    QToolButton* cmdListPrikaz;
    QToolButton* cmdMyForm;
    QToolButton* Command1;
    QToolButton* Command3;
    ToolbarSpacer* Label1;
    CurrentUserPanel* CurrentUser;
    pitwithtext* Pitwithtext2;

  private:
    struct Guarded
    {
        QPointer<QToolButton> button;
        QStringList windows;
    };
    QToolButton* addButton(const QString& name, const QString& picture, const QString& tip);
    QToolButton* addFormButton(const QString& name, const QString& picture, const QString& tip,
                               const QString& form, const QStringList& windows);
    void openSite();

    QVector<Guarded> guarded_;
};

// The start-up's toolbar steps for the main window: made after the log-in, docked at the top,
// shown and refreshed, kept as `otlb` while the program runs; shut-down hides it. A second
// creation replaces the first toolbar.
maintoolbar* createMainToolbar(QMainWindow* window);
void hideMainToolbar();
// The toolbar while it exists (the global `otlb`); nullptr when there is none.
maintoolbar* otlb();

// The logged-in user as the user panel shows him: the printed name of his ListUser row, else
// his log-in name, trimmed.
QString currentUserText();
// Today's date as the date box shows it: "dd.mm.yyyy г.".
QString toolbarDateText(const QDate& date);

} // namespace ui
