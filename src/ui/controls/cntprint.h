#pragma once
// The print button bar (print, help, preview, close) and the empty toolbar container.
#include <QString>
#include <QWidget>
#include <functional>

namespace ui {

class cmdexit;
class cmdhelp;
class cmdprint;

// A borderless row of Cmdprint1, Cmdhelp1, Cmdprint2 (preview) and Cmdexit1. Print(mode) is
// the placing window's: it overrides it or installs a function; mode is "Print" or "Preview".
class cntprint : public QWidget
{
    Q_OBJECT
  public:
    using PrintStep = std::function<void(const QString& mode)>;

    explicit cntprint(QWidget* parent = nullptr);

    // The window's print; without one a click only beeps, so that it is not taken for a
    // print that went through.
    virtual void Print(const QString& mode);
    void setPrint(PrintStep step) { m_print = std::move(step); }

    // The preview sequence of the print buttons: the main menu's exit is held off while the
    // preview runs, and the menu is defined again afterwards.
    void Preview();

    cmdprint* Cmdprint1() const { return m_print1; }
    cmdhelp* Cmdhelp1() const { return m_help; }
    cmdprint* Cmdprint2() const { return m_print2; }
    cmdexit* Cmdexit1() const { return m_exit; }

  private:
    PrintStep m_print;
    cmdprint* m_print1;
    cmdhelp* m_help;
    cmdprint* m_print2;
    cmdexit* m_exit;
};

// An empty borderless container kept for windows that look for a toolbar member of this kind.
class doptoolbar : public QWidget
{
    Q_OBJECT
  public:
    explicit doptoolbar(QWidget* parent = nullptr);
};

} // namespace ui
