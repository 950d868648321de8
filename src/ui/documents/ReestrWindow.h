#pragma once
// The window of a fixed register over a period: the date boxes "с" and "по" with a calendar picture
// beside each, the offender-kind boxes "Несовершеннолетние", "Взрослые", "Прочие", the window's own
// template buttons and the exit button. The period starts as the current month.
#include "ui/controls/cmdword.h"
#include "ui/forms/oform.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class QGridLayout;
class QHBoxLayout;

namespace ui {

class chk;
class cmdexit;
class read_textbox;
class PictureButton;

// A template button whose fill reports its result: the document is made, filled by the hook and
// shown, and `lastResult` is true only when all three went through.
class ReestrButton : public cmdword
{
    Q_OBJECT
  public:
    explicit ReestrButton(QWidget* parent = nullptr, const QString& name = QString());
    std::function<bool()> FillHook;
    bool lastResult = false;
    void Click() override;
    bool Run();
};

class ReestrWindow : public oform
{
    Q_OBJECT
  public:
    static inline const QString kFrom = QStringLiteral("с");
    static inline const QString kTo = QStringLiteral("по");
    static inline const QString kChildren = QStringLiteral("Несовершеннолетние");
    static inline const QString kAdult = QStringLiteral("Взрослые");
    static inline const QString kOther = QStringLiteral("Прочие");
    static inline const QString kCalendarTip = QStringLiteral("Календарь");

    ReestrWindow(const QString& name, const QString& caption, bool kindsTicked, QWidget* parent = nullptr);

    read_textbox* txtDateBegin = nullptr;
    read_textbox* txtDateEnd = nullptr;
    PictureButton* imgDateBegin = nullptr;
    PictureButton* imgDateEnd = nullptr;
    chk* chkChildren = nullptr;
    chk* chkAdult = nullptr;
    chk* chkOther = nullptr;
    cmdexit* cmdExit = nullptr;

    QDate dateBegin() const;
    QDate dateEnd() const;
    // The ticked offender kinds (1 minors, 2 adults, 3 others).
    QList<int> kinds() const;

  protected:
    // Adds a template button to the button row, before the exit button.
    ReestrButton* addButton(const QString& name, const QString& caption, const QString& tip,
                            const QString& nameDot);

  private:
    QHBoxLayout* buttons_ = nullptr;
};

} // namespace ui
