#pragma once
// The handbook lookup: a reference to a handbook row kept as the row's key in a target (a field
// of the edited row, or a window property) while the control shows the row's name. The user
// types the name (with a type-ahead list of matching rows), clears it with the erase picture or
// by emptying the text, or opens a picker with the pick picture or F2.
//
// Hand-over from a picker (HandBook, HandBookTree or another window opened with a receiver):
// the lookup passes its text box as the receiver, a QVariant holding a QObject*. On acceptance
// only, the picker calls
//     ui::deliverPick(receiver, value, recNo)
// with `value` its return expression evaluated on the chosen row and `recNo` that row's record
// number in the picker's table (the alias the lookup named; 0 when the picker has none). The
// receiver's invokable `takePick(QVariant, qint64)` then takes exactly that row: the lookup
// stores the row's key, never the key of another row of the same name. Closing the picker any
// other way calls nothing, and the lookup leaves its key alone and runs no AfterChange. A
// picker that writes the key into the target itself (SelectForm and other grid pickers) does so
// on acceptance only; the lookup sees the changed key.
#include "engine/Value.h"
#include "ui/controls/Binding.h"
#include "ui/controls/read_textbox.h"

#include <QFrame>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QVariant>
#include <functional>
#include <optional>

namespace engine {
class Alias;
}

namespace ui {

class inscription;
class select;

// Hands a picker's chosen row to its receiver (see above); false when the receiver is gone or
// takes nothing. A receiver without `takePick` gets `value` in its property "Value".
bool deliverPick(const QVariant& receiver, const QVariant& value, qint64 recNo = 0);
inline QVariant receiverArg(QObject* receiver)
{
    return QVariant::fromValue(receiver);
}

// Pieces the lookup and the lookup combo box share.
namespace lookup {

// The shown expression or condition with each "!" that starts a name read as `table` and a
// point ("!Name" -> "HB_Men".Name; unquoted for a server). The expressions are written in the
// code, never taken from data.
QString expandBang(const QString& expr, const QString& table, bool quote = true);
// The expression with every "!" removed: the column a picker returns ("!Name" -> "Name").
QString withoutBang(const QString& expr);
// "<stored table> AS <quoted name>" for an open alias, so that expressions may name the rows as
// `name`.columns; empty when the alias is not open.
QString sourceOf(const QString& aliasName);
// The rows of a query, one value per selected expression; `ok` false and the error logged when the
// query fails.
QVector<QVector<engine::Value>> rows(const QString& sql, const QVector<engine::Value>& params,
                                     bool* ok = nullptr);

// A handbook on the server as the lookups read it. The settings are checked before anything is
// sent: the table, the key column and the shown column must be plain names (a "!" or the table's
// own name and a point in front are taken off); the condition is parsed into terms of plain
// column names and literals, the literals bound as parameters.
struct ServerSource
{
    QString table;                           // the owner's table followed by its own name as alias
    QString key;                             // the key column
    QString show;                            // the shown column
    QString where = QStringLiteral("1 = 1"); // the condition, "?" for each of `params`
    QVector<engine::Value> params;
};
// False with the reason in `error` when a name or the condition does not pass.
bool serverSource(const QString& table, const QString& keyColumn, const QString& show, const QString& filter,
                  ServerSource* out, QString* error);
// A column setting ("!Name", "HB_Men.Name", "Name") as the plain column name; empty when it is not
// one.
QString serverColumn(const QString& setting, const QString& table);

// Where a lookup keeps its key: with the store type "Field" the field of an alias's current row
// ("Protokol.IdHB_Men"), otherwise a property of the control's window ("Thisform.IdMen", or the
// bare name "IdMen"); or any binding a window gives (a global variable through Binding::custom).
class Target
{
  public:
    void set(const QString& fieldIn, const QString& storeType, QWidget* control);
    void setBinding(const Binding& b) { custom_ = b; }
    bool isDefined() const;
    engine::Value read() const;
    // Writes the value (a pending change of a field); false with `error` when refused.
    bool write(const engine::Value& v, QString* error = nullptr) const;
    // The empty value of the key's type: "" for text, 0 for a number, the empty date, false.
    engine::Value emptyValue() const;

  private:
    QObject* propertyHolder() const;

    QString fieldIn_;
    bool field_ = true;
    QPointer<QWidget> control_;
    std::optional<Binding> custom_;
    QByteArray property_;
};

} // namespace lookup

// The lookup's text box: typing, the type-ahead keys, F2, and the receiver of picks.
class selecttextbox : public read_textbox
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ text WRITE setPickedText)
  public:
    selecttextbox(select* owner, const QString& name);

    // A picker's chosen row (see the hand-over above); true when taken.
    Q_INVOKABLE bool takePick(const QVariant& value, qint64 recNo);
    void setPickedText(const QString& text) { takePick(text, 0); }

    // BoundControl: the box hands its text to the lookup (Valid) and shows the stored key.
    bool writeBack() override;
    void Refresh() override;

  protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    select* owner_;
    bool lastValid_ = true;
};

// The type-ahead list under a lookup's box: the rows whose name begins with the typed text
// (letter case ignored), else those containing it, each with its row's key. The keyboard stays
// in the box: Up and Down move through the list, Enter takes the entry, Esc hides the list;
// a click takes an entry.
class selectlist : public QListWidget
{
    Q_OBJECT
  public:
    explicit selectlist(QWidget* parent);
    QPointer<select> Ref;        // the lookup the list serves
    QVector<engine::Value> Keys; // the key of each row
    bool Entered = false;        // the keyboard has reached the list since it was filled
    // Moves the highlight by `step` rows and gives the entry's text.
    QString move(int step);
    void clearRows();
};

class select : public QFrame
{
    Q_OBJECT
  public:
    explicit select(QWidget* parent = nullptr, const QString& name = QString());
    ~select() override;

    static inline const QString kMessageNotFound = QStringLiteral("Объект не найден");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");

    // Settings the windows give each instance (Field_Show and Filtr are SQL written in the code).
    QString Table_Out;       // the handbook alias
    QString Field_In;        // the target of the key
    QString Field_Out;       // the key column of Table_Out
    QString Field_Select;    // the columns the grid picker takes
    QString Field_Show;      // the shown expression, "!" standing for Table_Out and a point
    QString Filtr;           // a condition on the offered and accepted rows (empty: all)
    QString Field_Index;     // the grid picker's order
    QString Form_Field_Show; // the grid picker's columns
    QString Form_Name = QStringLiteral("HandBook"); // "HandBook", "HandBookTree", "" (SelectForm) or a form
    QString Store_Type = QStringLiteral("Field");
    QString Form_Column_Length;
    QString Form_Header_Caption;
    QString RedColor;
    QString MessageNotFound = kMessageNotFound;
    engine::Value OldValue;        // the key before the latest clearing, typed change or pick
    bool ShowAutoComplete = false; // the last key in the box was a typing character

    inscription* lblCaption = nullptr;
    QToolButton* imgErase = nullptr;
    selecttextbox* txtShow = nullptr;
    QToolButton* imgSelect = nullptr;

    // The caption label's text; the label is hidden while it is empty.
    void setCaption(const QString& caption);
    // A target the window gives itself instead of Field_In (a global variable, say).
    void setTarget(const Binding& b);
    // A read-only lookup shows its row; typing and both pictures do nothing.
    void setReadOnly(bool ro);
    bool isReadOnly() const;

    // Takes the settings (target, placeholder tool tip) and shows the key; runs on first show
    // when the window did not call it.
    virtual void Init();
    // Shows the current key's row.
    virtual void Refresh();
    // The current key: the value of the target.
    engine::Value currentKey() const;

    // The typed text turned into a key; false when it names no row (the message was shown and
    // the box keeps the focus).
    bool Valid();
    // Clears the reference (the erase picture, an emptied box).
    void Erase();
    // Opens the picker (the pick picture, F2) and takes its choice.
    virtual void Pick();

    // Fills the type-ahead list for the typed text and shows or hides it.
    void Select();
    void RefreshAutoComplete();
    selectlist* autoCompleteList() const { return list_; }

    // Runs after every clearing, every accepted typed text and every accepted pick.
    virtual void AfterChange();
    std::function<void()> AfterChangeHook;

  protected:
    friend class selecttextbox;
    friend class selectlist;

    // What the older lookup leaves out.
    bool typeAhead_ = true;
    bool handbookPickers_ = true;
    bool serverBranch_ = true;
    bool tipOnInit_ = true;

    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    // The text the box had when it took the focus, or after the latest refresh or pick.
    QString compareText_;
    // A row the user took from the list or a picker handed over, while its text stands unedited.
    struct Chosen
    {
        engine::Value key;
        QString text;
    };
    std::optional<Chosen> chosen_;
    bool picked_ = false;

    void setPictures(const QString& eraseTip, const QString& selectTip);
    void boxKeyPressed(QKeyEvent* e, bool* handled);
    void boxTextEdited(const QString& text);
    void takeListEntry(QListWidgetItem* item);
    bool takeRecord(qint64 recNo, const QVariant& value);

    // True when the lookup reads the server (server mode, and not the older lookup).
    bool server() const;
    // The window's one suggestion list, made when the window has none.
    selectlist* ensureList();
    // The shown text of a key's row; `found` false when no row has the key.
    QString shownText(const engine::Value& key, bool* found) const;

  private:
    QString showExpr() const; // Field_Show read over Table_Out
    QString keyColumn() const;
    engine::Value typedKey(const engine::Value& raw) const; // a key read back in its column's type
    bool writeKey(const engine::Value& key);
    // The key of the row the text names (exact first, then the one row equal ignoring case).
    std::optional<engine::Value> findText(const QString& text) const;
    QString rowCondition() const; // local: undeleted rows meeting Filtr (and leaves for a tree)
    // The server's handbook from the settings; false (logged) when a setting does not pass.
    bool serverHandbook(lookup::ServerSource* out) const;
    void placeList();
    void hideList();

    lookup::Target target_;
    bool inited_ = false;
    bool inValid_ = false;
    mutable bool refusedLogged_ = false; // a server setting that did not pass was logged
    QPointer<selectlist> list_;
};

} // namespace ui
