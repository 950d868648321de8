#pragma once
// The server lookup combo: a drop-down over a private copy of a server handbook (the cursor
// "cbo_" and eight characters, one per control) that stores the chosen row's key in a target.
// The copies of one handbook, condition and order are taken from one read of the server that
// every combo shares, read again only after the handbook changed (handbookChanged, or a handbook
// window "HB" over it closed) or when no combo holds it any more. Typed text must name a row; Ctrl+Del clears
// the target, Esc brings back the stored row's text, F2 opens the list.
#include "engine/Value.h"
#include "ui/controls/Binding.h"
#include "ui/controls/select.h"

#include <QComboBox>
#include <QPointer>
#include <functional>
#include <memory>

class QLineEdit;

namespace ui::oracle {

// Tells the combos that the rows of a server handbook changed: each combo over it reads the one
// fresh copy at its next refresh. The closing of a handbook window over the table (where rows may
// have been added, edited or deleted) does this by itself. Letter case and a leading "!" are
// ignored.
void handbookChanged(const QString& table);
// How many times the server was read for combo copies since the program started (for tests and
// the developer console).
int handbookReads();

class cbo : public QComboBox, public BoundControl
{
    Q_OBJECT
  public:
    explicit cbo(QWidget* parent = nullptr, const QString& name = QString());
    ~cbo() override;

    static inline const QString kMessageNotFound = QStringLiteral("Объект не найден");
    static inline const QString kTitle = QStringLiteral("Внимание");
    static inline const QString kCursorPrefix = QStringLiteral("cbo_");
    static inline const QString kEraseQuestion = QStringLiteral("Вы хотите удалить значение");

    // Settings the windows give each instance: names of server columns ("!" standing for the
    // handbook), Filter a parsed condition of names and literals.
    QString Dbf_Out;      // the handbook table on the server
    QString Field_In;     // the target of the key
    QString Field_Out;    // the key column (default Id)
    QString Field_Select; // taken over from the lookup; not read
    QString Field_Show;   // the shown column ("!Name")
    QString Store_Type = QStringLiteral("Field");
    QString MessageNotFound = kMessageNotFound;
    QString Filter;           // a condition on the handbook's rows
    QString Index;            // the columns of the rows' order, comma-separated
    QString NameSelect;       // the private cursor's name
    bool ShowWarning = false; // ask before replacing or clearing a set value
    int OldValue = 0;         // the row number before the change (0: none)
    int Style = 0;            // 0: text may be typed (it must name a row); 2: choose only

    // Takes the settings, the copy of the handbook and shows the target's row; runs on first
    // show when the window did not call it.
    void Init();
    bool isInited() const { return inited_; }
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
    // Runs after a successful validation and after a clearing.
    virtual void AfterValid();
    std::function<void()> AfterValidHook;
    // A target the window gives itself instead of Field_In.
    void setTarget(const Binding& b) { target_.setBinding(b); }
    // True when the last fill found the handbook (false: the read failed or a name was refused).
    bool hasRows() const { return loaded_; }

    // BoundControl
    bool writeBack() override { return Valid(); }
    void Refresh() override;

    void showPopup() override;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

  public:
    struct Copy; // one read of a handbook, shared by the combos over it

  private:
    struct Row
    {
        engine::Value key;
        QString shown;
    };
    // Takes the shared copy (reading it when it is missing or stale) into the private cursor.
    bool fill();
    void freshen();
    void loadItems();
    QString changeQuestion(int row) const;
    void colour(const QColor& c);

    lookup::Target target_;
    std::shared_ptr<const Copy> copy_;
    QVector<Row> rows_;
    bool inited_ = false;
    bool loaded_ = false;
    bool validating_ = false;
    bool arrowMoving_ = false; // a key is moving the closed combo through its rows
    int chosenIndex_ = -1;     // the entry picked from the list, while its text stands
    int foundRow_ = 0;
    QPointer<QLineEdit> connectedEdit_;
};

} // namespace ui::oracle
