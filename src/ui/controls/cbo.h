#pragma once
// The lookup combo box: a drop-down over a private copy of a handbook (the cursor "cbo_" and
// eight characters, one per control) that stores the chosen row's key in a target, as the
// lookup control does. The copy is read again whenever the handbook changed since it was taken,
// so rows added or deleted while the window is open are offered or withdrawn. Typed text must
// name a row (letter case aside when one row alone has that name); Ctrl+Del clears the target,
// Esc brings back the stored row's text, F2 opens the list.
#include "engine/Value.h"
#include "ui/controls/Binding.h"
#include "ui/controls/select.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <functional>

namespace ui {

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

    // Settings the windows give each instance (SQL written in the code, "!" standing for the
    // private cursor in Field_Show and for Dbf_Out in Filter and Index).
    QString Dbf_Out;      // the handbook alias copied
    QString Field_Select; // the columns copied ("Id,Name"); empty: every column
    QString Filter;       // a condition on the rows copied
    QString Index;        // the order of the copied rows; empty: record order
    QString Field_Show;   // the shown column ("!Name")
    QString Field_Out;    // the key column
    QString Field_In;     // the target
    QString Store_Type = QStringLiteral("Field");
    QString MessageNotFound = kMessageNotFound;
    bool ShowWarning = false; // ask before changing a set value and before clearing
    QString NameSelect = QStringLiteral("Имя курсора");
    QString ShowEmptyMessage;
    double Dostup;
    bool ReadOnlyStory = false;
    int OldValue = 0; // the row number shown at the last refresh (0: none)
    int Style = 0;    // 0: text may be typed; 2: pick from the list only

    // Builds the private copy and shows the target's row; runs on first show when the window
    // did not call it.
    void Init();
    // The row number shown (0: none).
    int Value() const { return currentIndex() + 1; }
    // The typed text names a row (it becomes the chosen one); false after the message.
    bool Found();
    // Clears the target (asking first with ShowWarning).
    void Erase();
    // Stores the chosen row's key; false keeps the focus in the box.
    bool Valid();
    // Runs after a change was stored and after every clearing.
    virtual void AfterValid();
    std::function<void()> AfterValidHook;
    // A target the window gives itself instead of Field_In.
    void setTarget(const Binding& b) { target_.setBinding(b); }
    // The key of a row (1-based); null outside the rows.
    engine::Value keyOf(int row) const;

    // BoundControl
    bool writeBack() override { return Valid(); }
    void Refresh() override;

    void showPopup() override;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    struct Stamp
    {
        quint64 serial = 0;
        qint64 dataVersion = -1;
        bool operator==(const Stamp&) const = default;
    };
    struct Row
    {
        engine::Value key;
        engine::Value shown;
    };

    QString sourceSql() const;
    QVector<QVector<engine::Value>> sourceRows(bool* ok) const;
    Stamp stamp() const;
    bool build();
    void loadItems();
    // Reads the copy again when the handbook changed since it was taken.
    void checkFresh();
    QString changeQuestion(int row) const;
    void colour(const QColor& c);

    lookup::Target target_;
    QVector<Row> rows_;
    QVector<QVector<engine::Value>> snapshot_;
    Stamp stamp_;
    bool inited_ = false;
    bool validating_ = false;
    int chosenIndex_ = -1; // the entry picked from the list, while its text stands
    int foundRow_ = 0;
    QPointer<QLineEdit> connectedEdit_;
};

} // namespace ui
