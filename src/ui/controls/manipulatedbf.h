#pragma once
// The seven-button command group of the handbook window: add, delete, preview, OK, close, help
// and search. The group itself runs the search loop, the preview frame around its Print and the
// close; the handbook supplies add, delete, OK, help and the print.
#include "ui/controls/manipulatedbffull.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace ui {

class manipulatedbf : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kTipAdd = QStringLiteral("Добавить");
    static inline const QString kTipDel = QStringLiteral("Удалить");
    static inline const QString kTipLocate = QStringLiteral("Поиск");
    static constexpr int kCornerGap = 15;

    explicit manipulatedbf(QWidget* parent = nullptr,
                           const QString& name = QStringLiteral("cmgManipulateDbf"));
    ~manipulatedbf() override;

    QString HelpTopic;
    // The search arguments the host sets before its search runs.
    QString tSearch1, tSearch2, tSearch3, tSearch4, tObjectShow;

    GroupButton* cmbAdd;
    GroupButton* cmbDel;
    GroupButton* cmbPreview;
    GroupButton* cmbOk;
    GroupButton* cmbExit;
    GroupButton* cmbHelp;
    GroupButton* cmbLocate;

    // The host's steps; a button whose step is missing beeps.
    std::function<void()> Add;
    std::function<void()> Del;
    std::function<void()> Ok;
    std::function<void()> Help;
    // The group's Print(ltcWidPrint): the host's listing of its grid.
    std::function<void(const QString& ltcWidPrint)> PrintStep;

    // Places the group in the window's bottom-right corner, 15 pixels from both edges. Only a
    // host that wants it calls it.
    void Resize();

    virtual void Print(const QString& ltcWidPrint);

    // The handbook's keys: F6 add, F8 delete, F7 search, Ctrl+Enter OK. True when taken.
    virtual bool KeyPress(int nKeyCode, int nShiftAltCtrl);

    virtual void AddClick();
    virtual void DelClick();
    virtual void PreviewClick();
    virtual void OkClick();
    virtual void ExitClick();
    virtual void HelpClick();
    virtual void LocateClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void watchWindow();
    QPointer<QWidget> watched_;
};

} // namespace ui
