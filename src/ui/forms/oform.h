#pragma once
// The base of nearly every window of the program: its position and size remembered per user and
// window name in `SizeForm`, its place in the count of open windows and the main toolbar's
// refresh when it opens and closes, the routing of F1, Ctrl+F2..Ctrl+F9, F10, Ctrl+Home,
// Ctrl+Up, Ctrl+Down and Ctrl+End to its key handler while it is active, the incremental search
// in grids (`ChangeTxtSearch`), the summing of grid cells (`Summator`) and the properties of the
// hand-over between a list window and its record editor.
//
// A window is closed two ways: released by the program (`Release`, the Save and Cancel buttons)
// or closed by the user (close box, Esc, an exit button). A user's close first runs the Cancel
// question of the window's Save/Cancel container, whatever the container is named, so no edit
// stays pending unseen; the window stays open when the user chooses to stay.
#include "engine/Value.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>

namespace engine {
class Alias;
}

namespace ui {

class okcancel;

// A grid cell that a mouse press with Ctrl picked for the summator: the grid's table, the
// column's field, the 1-based grid row and the cell's value.
struct SummatorCell
{
    QString alias;
    QString field;
    qint64 row = 0;
    engine::Value value;
};

class oform : public QDialog
{
    Q_OBJECT
  public:
    // `name` is the window's name ("ofrmViewerListChildren"); it becomes the object name.
    explicit oform(const QString& name, QWidget* parent = nullptr);
    ~oform() override;

    static inline const QString kDefaultCaption = QStringLiteral("Заголовок формы");

    // The hand-over and state properties other windows read and set.
    QString cSearch;
    QString NametxtShowSearch = QStringLiteral("txtShowSearch");
    QString cLastColumnSearch;
    qint64 SummatorRow = 0;
    bool MemorySize = false;
    qint64 Id = 0;
    QPointer<oform> RefFormParent;
    QString ChildrenFormEdit;
    QString FormEdit;
    QString Exit = QStringLiteral("NoSave");
    QPointer<QWidget> Ref;
    bool ShowTipsPrn = false;
    QString NameBase;
    bool AutoCenter = false;
    int HelpContextID = 0;

    // Shows the window modeless: as a subwindow of the main window's MDI area when there is one.
    void Show();
    // Shows the window modal and returns once it is closed; the dialog result.
    int ShowModal();
    // Closes the window as the program does: no question, nothing reverted.
    void Release();
    bool isReleasing() const { return releasing_; }

    // The opening steps (window memory, the count of open windows, the toolbar). They run when the
    // window is first shown, unless the window said it runs them itself (`deferOpeningSteps`).
    void deferOpeningSteps() { deferOpening_ = true; }
    void runOpeningSteps();
    bool openingStepsDone() const { return opened_; }

    // The key handler of the routed keys (codes of KeyCodes.h). Windows override it.
    virtual void KeyPress(int nKeyCode, int nShiftAltCtrl);

    // One step of the incremental search over `ltcAlias` in the column `ltcField` (a field of the
    // table, with or without the alias in front); true when the key was taken.
    virtual bool ChangeTxtSearch(int nKeyCode, int nShiftAltCtrl, const QString& ltcAlias, const QString& ltcField,
                                 int ltuNoNumeric = 0);
    // The search result's colour: black found by prefix, blue by substring, red not found.
    QColor searchColor() const { return searchColor_; }
    static inline const QColor kSearchFound = QColor(0, 0, 0);
    static inline const QColor kSearchContains = QColor(0, 0, 250);
    static inline const QColor kSearchNotFound = QColor(250, 0, 0);

    // Commits the table's pending change through the program's commit; the commit's real result.
    virtual bool UpdateRecord(const QString& ltcAlias);
    // Puts the table of the Save/Cancel container on the row whose Id is the window's Id.
    void SeekId();
    // The cell summing of a Ctrl (shift 2) or Ctrl+Shift (shift 3) click with the left button (1).
    virtual void Summator(int nButton, int nShift, const SummatorCell& cell);

    // Whether the grids of the window send Ctrl+clicks on cells to the summator: windows built
    // directly on this class do; the library's list, handbook and picker classes say no.
    virtual bool summatorOnCells() const { return true; }

    // The window's Save/Cancel container: the member named `OkCancel`, else the first one found.
    okcancel* saveCancel() const;
    // The widget that carries the window's geometry (its MDI subwindow, or itself).
    QWidget* frame() const;

    // The route of keys to active windows (installed once for the application).
    static bool isRoutedKey(int code, int shift);

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override; // Esc closes as the close box does
    void keyPressEvent(QKeyEvent* e) override;

    // The closing steps: the window memory written back, the count lowered, the name changed so
    // that look-ups no longer find the window, the toolbar refreshed. Run once.
    void runClosingSteps();

    // What the opening and closing steps do, once each; a window that keeps its memory elsewhere
    // (the server's windows) replaces them. A class replacing the closing one runs
    // runClosingSteps() in its own destructor, while its override is still in place.
    virtual void openWindowSteps();
    virtual void closeWindowSteps();
    // Keeps the search's colour and shows the search text in that colour in the search box.
    void showSearch(const QColor& c);

  private:
    void loadSize();
    void saveSize();
    engine::Alias* sizeRow(bool add);
    bool finishClose();

    bool deferOpening_ = false;
    bool opened_ = false;
    bool closed_ = false;
    bool releasing_ = false;
    QColor searchColor_ = kSearchFound;
    bool lastSearchFound_ = false;
    QString rangeAlias_, rangeOrder_, rangeField_; // what the range condition below was made for
    QString rangeCondition_; // the prefix search through the order's index, when it has one
};

// The nearest window of this class that holds the widget; nullptr when none.
oform* oformOf(QWidget* w);

} // namespace ui
