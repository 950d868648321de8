#pragma once
// What the lookup combos of the local and the server windows share: a drop-down over the rows of a
// private copy of a handbook (the cursor "cbo_" and eight characters, one per control) that stores
// the chosen row's key in a target. Typed text must name a row (letter case aside when one row
// alone has that name); Ctrl+Del clears the target, Esc brings back the stored row's text, F2
// opens the list, Enter stores and moves on. Each combo reads its copy its own way.
#include "engine/Value.h"
#include "ui/controls/Binding.h"
#include "ui/controls/select.h"

#include <QComboBox>
#include <QPointer>
#include <functional>

class QLineEdit;

namespace ui {

class ComboCore : public QComboBox, public BoundControl
{
    Q_OBJECT
  public:
    ~ComboCore() override;

    // Where the two combos part ways.
    struct Behaviour
    {
        bool arrowsStore = true;   // an arrow in the closed combo stores the row it moves to
        bool keepStoredRow = true; // a fresh list keeps the entry that was current
    };

    static inline const QString kMessageNotFound = QStringLiteral("Объект не найден");
    static inline const QString kTitle = QStringLiteral("Внимание");
    static inline const QString kCursorPrefix = QStringLiteral("cbo_");
    static inline const QString kEraseQuestion = QStringLiteral("Вы хотите удалить значение");

    // Settings the windows give each instance ("!" standing for the handbook).
    QString Dbf_Out;      // the handbook copied
    QString Field_In;     // the target of the key
    QString Field_Out;    // the key column (default Id)
    QString Field_Select; // the columns copied
    QString Field_Show;   // the shown column ("!Name")
    QString Store_Type = QStringLiteral("Field");
    QString MessageNotFound = kMessageNotFound;
    QString Filter;           // a condition on the handbook's rows
    QString Index;            // the order of the copied rows
    QString NameSelect;       // the private cursor's name
    bool ShowWarning = false; // ask before replacing or clearing a set value
    int OldValue = 0;         // the row number shown at the last refresh (0: none)
    int Style = 0;            // 0: text may be typed (it must name a row); 2: choose only

    // Takes the settings, the copy of the handbook and shows the target's row; runs on first
    // show when the window did not call it.
    void Init();
    // The row number shown (0: none).
    int Value() const { return currentIndex() + 1; }
    // The key of a row (1-based); null outside the rows.
    engine::Value keyOf(int row) const;
    // The typed text names a row (it becomes the private cursor's current row); false after the
    // message.
    bool Found();
    // Clears the target (asking first with ShowWarning).
    void Erase();
    // Stores the chosen row's key; false keeps the focus in the combo.
    bool Valid();
    // Runs after a change was stored and after every clearing.
    virtual void AfterValid();
    std::function<void()> AfterValidHook;
    // A target the window gives itself instead of Field_In.
    void setTarget(const Binding& b) { target_.setBinding(b); }

    // BoundControl
    bool writeBack() override { return Valid(); }
    void Refresh() override;

    void showPopup() override;

  protected:
    struct Row
    {
        engine::Value key;
        QString shown;       // the shown value as the list shows it
        bool number = false; // a number shown is not quoted back in the change question
    };

    ComboCore(QWidget* parent, const QString& name, const Behaviour& behaviour);

    // Steps of Init before the copy is taken.
    virtual void prepare() {}
    // Takes the copy into the private cursor and rows_, then loadItems; false when it failed.
    virtual bool fill() = 0;
    // Takes the copy again when the handbook changed since it was taken.
    virtual void freshen() = 0;
    // The key the target holds.
    virtual engine::Value storedValue() const { return target_.read(); }
    // Run before typed text is looked up among the rows.
    virtual void beforeFind() {}
    // Run when Refresh shows row `row` (0: none).
    virtual void showRow(int row) { Q_UNUSED(row); }

    // The list made again from rows_, the typed text kept.
    void loadItems();

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

    lookup::Target target_;
    QVector<Row> rows_;
    bool inited_ = false;

  private:
    QString changeQuestion(int row) const;
    void colour(const QColor& c);

    Behaviour behaviour_;
    bool validating_ = false;
    bool arrowMoving_ = false; // a key is moving the closed combo through its rows
    int chosenIndex_ = -1;     // the entry picked from the list, while its text stands
    int foundRow_ = 0;
    QPointer<QLineEdit> connectedEdit_;
};

} // namespace ui
