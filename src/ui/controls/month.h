#pragma once
// The month picker: the month folders of the program's database folder ("yyyy_mm" under
// DATE/<brief name>/, the 1990s before the 2000s, each in name order; today's month alone when
// there is none) in the list `lstAllMonth` over the cursor `selMonth` (`Litere` C(15) shown,
// `ID` C(7) the folder name), with "Выбрать" and "Отмена".
//
// How a host window uses it: embed one `month` (it is an ordinary widget with its own layout),
// give the window the caption month::kCaption, call Init(default folder, this year only) and
// show the window modal. The result is the global `pReturnForm`: Init puts the default there,
// "Выбрать" (the button, Enter or a double click in the list) the chosen folder name, "Отмена"
// (the button, Esc in the list) leaves the default. Either button then closes the cursor and
// the window the picker stands on (an oform is released, another dialog done with Accepted or
// Rejected, any other window closed); with ClosesWindow false it leaves the window to the host,
// which can follow the signals chosen and cancelled.
//
// showMonthPicker is such a window ready made; installMonthPicker makes the form `Month` use it.
#include <QString>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace engine {
class Alias;
}

namespace ui {

class custom_in_visible;

class month : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral(" Выбор месяца");
    static inline const QString kOk = QStringLiteral("Выбрать");
    static inline const QString kCancel = QStringLiteral("Отмена");
    static inline const QString kCursor = QStringLiteral("selMonth");
    static constexpr int kLitereWidth = 15;
    static constexpr int kIdWidth = 7;

    explicit month(QWidget* parent = nullptr, const QString& name = QStringLiteral("Month"));
    // Closes `selMonth` when it is still open.
    ~month() override;

    // Builds the list (`Actions(ltlThisYear)`); a window may replace it by one that fills
    // `selMonth` itself.
    custom_in_visible* ReadDir = nullptr;
    QListWidget* lstAllMonth = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    bool ClosesWindow = true;

    // `ltcDefault` is the folder to stand on (empty: the working month `pcWorkDir`);
    // `ltlThisYear` offers only the months of the working year. Sets `pReturnForm` to the default.
    void Init(const QString& ltcDefault, bool ltlThisYear);
    // The default list: the month folders on disk into `selMonth`.
    void defaultReadDir(bool ltlThisYear);
    // Shows the rows of `selMonth`, standing on its current row; the list and "Выбрать" are
    // enabled only when there is a row to choose.
    void Refresh();

    // "Выбрать" and "Отмена".
    void Ok();
    void Cancel();

    QString Default() const { return default_; }

  signals:
    void chosen(const QString& folder);
    void cancelled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void standOnCurrentRow(int row);
    void closeCursor();
    void closeWindow(bool accepted);

    QString default_;
    engine::Alias* cursor_ = nullptr; // the `selMonth` the list shows
    bool refreshing_ = false;
};

// The picker's own window "ofrmMonth": caption month::kCaption, centred, modal, on top of the
// others and without a close box; returns once a month was chosen or the choice cancelled.
void showMonthPicker(const QString& ltcDefault, bool ltlThisYear);
// Makes the form `Month` open showMonthPicker.
void installMonthPicker();

} // namespace ui
