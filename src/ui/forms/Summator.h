#pragma once
// The adding machine at hand in every window built directly on the base form: a Ctrl+click on a
// grid cell adds the cell's amount to a running list, a Ctrl+Shift+click adds the amounts of the
// rows after the last single pick down to the clicked one, and the window "Сумматор" shows the
// list with its total `pnSummator`, where amounts are corrected, added and removed.
//
// The list is the cursor `Summator` (one column `Summa`), shared by every window while it exists;
// removed amounts are rows marked deleted and count nowhere.
#include "ui/forms/oform.h"

class QTableView;

namespace ui {

class read_textbox;
class SummatorModel;

// The collecting that oform::Summator runs for a click on `cell` of a grid of `form`.
void summatorPick(oform& form, int nButton, int nShift, const SummatorCell& cell);
// The total of the list's rows not marked deleted, stored in `pnSummator`.
double summatorTotal();

class SummatorForm : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmSummator");
    static inline const QString kCaption = QStringLiteral("Сумматор");
    static inline const QString kCursor = QStringLiteral("Summator");
    static inline const QString kTooLarge = QStringLiteral("Сумма не помещается в сумматор");

    explicit SummatorForm(QWidget* parent = nullptr);
    ~SummatorForm() override;

    // Reads the list again and shows the total.
    void refreshList();
    void Add();
    void Delete();
    void DeleteAll();

    QTableView* list() const { return grid_; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QTableView* grid_;
    SummatorModel* model_;
    read_textbox* total_;
};

// The open summator window, or nullptr.
SummatorForm* openSummatorWindow();

} // namespace ui
