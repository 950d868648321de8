#pragma once
// The detail rows of the window's current master row: a grid of the detail alias, buttons to add
// and delete rows, and the master's total of the details' amounts in a box that turns red while
// the window's check on the master fails.
//
// The detail table has the key `Id`, the link column "Id" + master alias and the amount `Sum`;
// the master has the total column "Sum" + detail alias (and `Summa` for the default check).
#include "ui/controls/manipulatedbffull.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace engine {
class Alias;
}

namespace ui {

class inscription;
class ogrid;
class read_textbox;

class slavebase : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kTipAdd = QStringLiteral("Добавить");
    static inline const QString kTipDel = QStringLiteral("Удалить");
    static inline const QString kCaption = QStringLiteral("Заголовок");
    static inline const QString kItog = QStringLiteral("Итого:");
    static inline const QString kAmountField = QStringLiteral("Sum");
    static inline const QColor kCheckPassed = QColor(0, 0, 0);
    static inline const QColor kCheckFailed = QColor(255, 0, 0);

    explicit slavebase(QWidget* parent = nullptr, const QString& name = QStringLiteral("slavebase"));

    QString NameBase;       // the detail alias
    QString ParentNameBase; // the master alias; empty = the window's NameBase
    // The check on the master; while it gives false the total is shown red. Empty at Init: the
    // master's `Summa` must equal its total.
    std::function<bool()> CheckError;
    // The window's step after every recalculation of the total.
    std::function<void()> FoundError;
    qint64 RecNo = 0;

    ogrid* ogGrid;
    GroupButton* cmdAdd;
    GroupButton* cmdDel;
    inscription* txtCaption;
    read_textbox* txtShowItog;
    inscription* txtItog;

    // Takes the defaults once the properties are set: the master alias, the check, the total box
    // bound to the master's total column, the grid over the detail alias.
    void Init();

    QString masterAlias() const;
    QString linkField() const { return QStringLiteral("Id") + masterAlias(); }
    QString totalField() const { return kAmountField + NameBase.trimmed(); }
    // The default check: the master's `Summa` equals its total (true without a master row).
    bool defaultCheck() const;

    // Recomputes the master's total when the detail row has a pending change.
    void Calculate();
    // F6 adds, F8 deletes; true when the key was taken.
    bool KeyPress(int nKeyCode, int nShiftAltCtrl);
    // Button states, the total box and its colour, the grid.
    Q_INVOKABLE void Refresh();
    // Whether rows may be added and deleted now: a master row not marked deleted, and not a
    // closed month that is read-only.
    bool canChange() const;

    virtual void AddClick();
    // "RecAll" or "Delete" as the record group answers; empty when nothing changed.
    virtual QString DelClick();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    engine::Alias* master() const;
    engine::Alias* detail() const;
    // The total over the master row's undeleted details, written into the master and committed.
    void recalculate();
    void refreshTotal();
};

} // namespace ui
