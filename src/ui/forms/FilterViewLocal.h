#pragma once
// The filter window of a list grid: its columns with their conditions from the working copy
// `ShowFilterView`, a condition editor per line by the column's type, "Очистить" for every line,
// and "Применить" that writes the working copy back into `FilterView`; "Отмена" and the close
// box drop it.
#include "ui/forms/oformseditrecord.h"

#include <QString>

class QPushButton;

namespace ui {

class ogrid;

class FilterView_Local : public oformseditrecord
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("FilterView_Local");
    static inline const QString kCaption = QStringLiteral("Фильтр");
    static inline const QString kApply = QStringLiteral("Применить");
    static inline const QString kCancel = QStringLiteral("Отмена");
    static inline const QString kClear = QStringLiteral("Очистить");
    static inline const QString kCaptionColumn = QStringLiteral("Наименование реквизита");
    static inline const QString kValueColumn = QStringLiteral("Значение");

    // `view` is the grid's full object path, `cursorName` the list cursor's name.
    FilterView_Local(const QString& view, const QString& cursorName, QWidget* parent = nullptr);

    ogrid* grid() const { return grid_; }
    QPushButton* cmdClear() const { return cmdClear_; }
    // False when there was no `FilterView` to show.
    bool isReady() const { return ready_; }

    // Opens the condition editor of the current line: the typed character, or else the
    // column's value in the list's current row, is the start value.
    void DoFormEditValue(const QString& typed = QString());
    // Del: the current line loses its condition (its case option stays).
    void ClearLine();
    // "Очистить": every line loses its condition; the same line stays current.
    void ClearAll();
    // "Применить": the working copy goes back into `FilterView`; the window closes.
    bool Apply();
    // "Отмена": closes; the working copy is dropped.
    void Cancel();

    // Opens the window modal; true when the user applied it.
    static bool open(const QString& view, const QString& cursorName);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void redraw();
    void keepValueColumn();

    QString view_;
    QString cursor_;
    ogrid* grid_ = nullptr;
    QPushButton* cmdClear_ = nullptr;
    bool ready_ = false;
    bool centred_ = false;
};

// Registers "FilterView_Local", "FilterView_C", "FilterView_D" and "FilterView_N".
void registerFilterForms();

} // namespace ui
