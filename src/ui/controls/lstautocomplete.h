#pragma once
// The type-ahead list: one hidden list per container (a window or a page), shared by every
// type-ahead box in it, showing the rows of the program-wide cursor `AutoComplete` (column
// `Name`) under the box being typed in, or above it when there is no room below. The box's
// query fills the cursor; the user steps into the list with Up or Down and takes an entry with
// Enter or a double-click.
#include "engine/Value.h"

#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class QFocusEvent;
class QKeyEvent;

namespace ui {

class lstautocomplete;

// The cursor every type-ahead query fills, and the member name of the shared list.
inline const QString kAutoCompleteCursor = QStringLiteral("AutoComplete");
inline const QString kAutoCompleteList = QStringLiteral("lstAutoComplete");

// Fills `AutoComplete` with the texts of `column` of `table` for the typed text: the texts that
// begin with it, letter case ignored; only when there are none (and `containsStep` is on), those
// that contain it. Rows marked deleted are never offered. `condition` is an extra SQL condition
// written in the code, its values bound from `params`; the typed text is bound, never spliced.
// False when the query failed (it is logged); `AutoComplete` then holds no rows.
bool fillAutoComplete(const QString& table, const QString& column, const QString& typed,
                      const QString& condition = QString(), const QVector<engine::Value>& params = {},
                      bool containsStep = true);

// The container a box's list lives in: the nearest window, dialog or page of a page frame
// (a page of a stacked or tab widget) that holds the box.
QWidget* autoCompleteContainer(QWidget* box);

// The type-ahead behaviour shared by the text box and the edit box: creation of the shared
// list, focus, the keys, the text change and the placing of the list.
class AutoCompleteBox
{
  public:
    virtual ~AutoCompleteBox() = default;

    // True when the last key pressed in the box was a typing character; the list shows only then.
    bool ShowAutoComplete = false;

    // The window's query for the typed text: fills `AutoComplete` and returns true when the
    // cursor now holds this box's candidates. Without it the box offers nothing.
    std::function<bool(const QString& text)> SelectHook;

    // Fills `AutoComplete` for the current text; false when nothing was filled for this box.
    virtual bool Select();
    // Shows or hides the shared list and places it under (or above) the box.
    void RefreshAutoComplete();
    // Finds or makes the container's list; runs on first show when the window did not call it.
    void Init();

    lstautocomplete* autoCompleteList() const { return list_; }
    bool listShown() const;

    // What the list needs of its box.
    virtual QWidget* boxWidget() = 0;
    virtual QString boxText() const = 0;
    // The box's value becomes the text (an edit of the box, handed to its source by Valid).
    virtual void setBoxText(const QString& text) = 0;
    // The box hands its value to its source; false when it refused it.
    virtual bool Valid() = 0;

    // The characters that make the list show: `AllLetter` and the digits, ".", "," and "-".
    static bool isTypingCharacter(const QKeyEvent* e);

  protected:
    enum class KeyOutcome {
        Ordinary,  // the box handles the key as ever
        Handled,   // the key has no further effect
        EnterTook, // Enter took the list's entry; the box decides what Enter does next
    };
    lstautocomplete* ensureList();
    // Focus: the list serves this box and hides; `width` sets it to the box's width. The window
    // coming back to the box it had left changes nothing.
    void autoCompleteFocusIn(QFocusEvent* e, bool width, bool emptyRows);
    // Leaving the box for anything but the list hides the list.
    void autoCompleteFocusOut(QFocusEvent* e);
    KeyOutcome autoCompleteKey(QKeyEvent* e);
    // After the user changed the text: the query and the list, or nothing for an empty text.
    void InteractiveChange();
    // F2: clicks the sibling named "sel" followed by the box's name from its fourth character.
    void clickSelSibling();

  private:
    void placeList(lstautocomplete* l);

    QPointer<lstautocomplete> list_;
    bool selected_ = false; // the last Select() filled the cursor for this box
};

class lstautocomplete : public QListWidget
{
    Q_OBJECT
  public:
    explicit lstautocomplete(QWidget* container);

    // Design size: the width until a box sets its own, and the most rows shown without scrolling.
    static constexpr int kDesignWidth = 200;
    static constexpr int kRowsShown = 8;

    QPointer<QWidget> Ref; // the box that last took the focus; the list writes its value
    AutoCompleteBox* owner() const;

    // The rows and the highlighted one; no box is written while the list is filled.
    void setRows(const QStringList& rows, int current);
    void clearRows();
    // The height the rows need, up to kRowsShown of them.
    int neededHeight() const;

  protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    // The highlighted text into the box and its validation.
    void takeHighlighted();
    // Back to the box, the list hidden and emptied.
    void leave();

    bool filling_ = false;
};

} // namespace ui
