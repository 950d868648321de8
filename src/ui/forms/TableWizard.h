#pragma once
// The column set-up dialog "Настройка колонок": for one grid and the current user, the rows of
// the column layout `ShowColumn` in their order, where the user marks the shown columns, edits
// their header captions, steps their alignment and moves them up and down. Every change is
// committed at once, so the calling list finds it in `ShowColumn` when the dialog closes; the
// restriction the dialog puts on the table is lifted on closing.
#include "ui/forms/oform.h"

class QTableView;

namespace ui {

class order;
class PictureButton;
class TableWizardModel;

// The text of the alignment column: " <-- " left (0), " --> " right (1), "-><-" centre (2).
QString alignmentText(int alignment);
// The next alignment of a click: 0 to 1, 1 to 2, anything else to 0.
int nextAlignment(int alignment);

class TableWizard : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmTableWizard");
    static inline const QString kCaption = QStringLiteral("Настройка колонок");
    static inline const QString kTable = QStringLiteral("ShowColumn");
    static inline const QString kOrderTag = QStringLiteral("Order");
    static inline const QString kMark = QStringLiteral("Ц");
    static inline const QString kTipMarkAll = QStringLiteral("Пометить все");
    static inline const QString kTipUnmarkAll = QStringLiteral("Убрать пометку со всего");
    // The grid's columns.
    enum Column { ColShow = 0, ColCaption = 1, ColAlignment = 2 };

    // `codeGrid` is the key of the grid whose columns are set up.
    explicit TableWizard(const QString& codeGrid, QWidget* parent = nullptr);
    ~TableWizard() override;

    QString CodeGrid() const { return codeGrid_; }
    QTableView* grid() const { return grid_; }
    order* orderButtons() const { return order_; }

    // The actions of the grid and the buttons, on a row of the grid.
    void ToggleShow(int row);
    void StepAlignment(int row);
    bool SetCaption(int row, const QString& caption);
    // "Пометить все" (true) and "Убрать пометку со всего" (false); the current row stays.
    void MarkAll(bool show);
    // Reads the rows again and puts the grid on the table's current row.
    void RefreshGrid();

    void KeyPress(int nKeyCode, int nShiftAltCtrl) override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    engine::Alias* table() const;
    void openRows();
    void liftRestriction();
    void cellClicked(const QModelIndex& index);
    void currentRowChanged(int row);

    QString codeGrid_;
    QTableView* grid_;
    TableWizardModel* model_;
    order* order_;
    PictureButton* markAll_;
    PictureButton* unmarkAll_;
    PictureButton* exit_;
    bool openedTable_ = false;
    bool restricted_ = false;
    bool syncing_ = false;
    QString previousOrder_;
    QString previousFilter_;
};

// Registers the dialog in the form registry as "TableWizard" (argument: the grid code; modal).
void registerTableWizardForm();

} // namespace ui
