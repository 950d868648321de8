/*
 * Shows rows_ as a drop-down and stores the key of the chosen row in target_. Init sets up the
 * edit and the target, then the derived fill() loads the rows and Refresh() shows the one whose
 * key the target holds. A pick, Enter or the loss of focus leads to Valid(), which has Found()
 * turn the text into a row, writes its key and refreshes from the target. OldValue, the row last
 * shown, decides whether anything changed, and validating_ stops Valid() from entering itself. Row
 * numbers are 1-based with 0 for none, while list indexes start at 0.
 */
#include "ui/controls/ComboCore.h"

#include "core/Data.h"
#include "core/Proc.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>

namespace ui {

namespace {

const QString kErrorTitle = QStringLiteral("Ошибка");

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

ComboCore::ComboCore(QWidget* parent, const QString& name, const Behaviour& behaviour)
    : QComboBox(parent), behaviour_(behaviour)
{
    if (!name.isEmpty()) setObjectName(name);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    connect(this, &QComboBox::activated, this, [this](int index) {
        chosenIndex_ = index;
        // A row taken from the open list is stored at once; where arrows in the closed combo only
        // move, the row is stored when the user leaves or presses Enter.
        if (!validating_ && !arrowMoving_) Valid();
    });
}

ComboCore::~ComboCore()
{
    // The private copy lives as long as the control.
    engine::Session& s = core::session();
    // Only a cursor under the private prefix is closed, so an alias of another name put into
    // NameSelect stays open.
    if (engine::Alias* a = s.alias(NameSelect); a && a->isCursor() && NameSelect.startsWith(kCursorPrefix)) {
        engine::Session::SelectGuard keep(s);
        s.close(NameSelect);
    }
}

void ComboCore::Init()
{
    prepare();
    setEditable(Style == 0);
    // Init may run again; remembering the edit keeps the same one from being connected twice.
    if (QLineEdit* edit = lineEdit(); edit && edit != connectedEdit_) {
        // Typed text is checked against the rows on leaving; nothing completes it behind the user.
        setCompleter(nullptr);
        connect(edit, &QLineEdit::textEdited, this, [this] { chosenIndex_ = -1; });
        connectedEdit_ = edit;
    }
    target_.set(Field_In, Store_Type, this);
    // A name that already has the prefix is kept, so a repeated Init reuses its cursor.
    if (!NameSelect.startsWith(kCursorPrefix)) NameSelect = kCursorPrefix + core::CasualName().mid(1, 8);
    // Set before Refresh(), which would otherwise call Init again without end.
    inited_ = true;
    fill();
    Refresh();
}

void ComboCore::showEvent(QShowEvent* e)
{
    QComboBox::showEvent(e);
    if (!inited_) Init();
}

void ComboCore::loadItems()
{
    const QString typed = isEditable() ? currentText() : QString();
    const engine::Value stored = behaviour_.keepStoredRow ? keyOf(currentIndex() + 1) : engine::Value();
    const QSignalBlocker block(this);
    clear();
    for (const Row& r : std::as_const(rows_))
        addItem(r.shown);
    // Adding to an empty combo can make the first entry current by itself, so the selection is
    // cleared before a row is looked for.
    setCurrentIndex(-1);
    for (int i = 0; i < rows_.size() && !stored.isNull(); ++i)
        if (rows_.at(i).key == stored) {
            setCurrentIndex(i);
            break;
        }
    // Last, because changing the current index overwrites the edit's text.
    if (isEditable()) setEditText(typed);
    chosenIndex_ = -1;
}

engine::Value ComboCore::keyOf(int row) const
{
    if (row < 1 || row > rows_.size()) return {};
    return rows_.at(row - 1).key;
}

void ComboCore::Refresh()
{
    if (!inited_) {
        Init();
        return;
    }
    freshen();
    const engine::Value v = storedValue();
    int row = 0;
    // The first row with an equal key wins. A null value skips the loop and leaves row 0, which
    // becomes index -1 below.
    for (int i = 0; i < rows_.size() && !v.isNull(); ++i)
        if (rows_.at(i).key == v) {
            row = i + 1;
            break;
        }
    showRow(row);
    const QSignalBlocker block(this);
    setCurrentIndex(row - 1);
    // Index -1 may already be current, and setting it again would leave typed text standing, so
    // the text is emptied here.
    if (row == 0 && isEditable()) setEditText(QString());
    if (isEditable() && lineEdit()) lineEdit()->setCursorPosition(0);
    OldValue = row;
    chosenIndex_ = -1;
}

// Tries the picked or shown row first, then the first exact name, then a unique name in another
// letter case. Blank text and a choose-only combo pass with the current row. The result is left in
// foundRow_ for Valid().
bool ComboCore::Found()
{
    foundRow_ = currentIndex() + 1;
    if (Style != 0 || !isEditable()) return true;
    const QString text = currentText().trimmed();
    if (text.isEmpty()) return true;
    beforeFind();
    // The entry picked from the list, or the row shown, is that row, whatever other rows share
    // its name; only other text is looked up by name.
    const int picked = chosenIndex_ >= 0 ? chosenIndex_ : currentIndex();
    // With "Main" in rows 2 and 5 and the second one picked, index 4 gives row 5, where a search
    // by name would stop at row 2.
    if (picked >= 0 && picked < rows_.size() && rows_.at(picked).shown.trimmed() == text) {
        foundRow_ = picked + 1;
    } else {
        foundRow_ = 0;
        for (int i = 0; i < rows_.size() && !foundRow_; ++i)
            if (rows_.at(i).shown.trimmed() == text) foundRow_ = i + 1;
        if (!foundRow_) {
            // Another letter case: taken only when one row alone has the name.
            const QString upper = text.toUpper();
            int match = 0, matches = 0;
            for (int i = 0; i < rows_.size(); ++i)
                if (rows_.at(i).shown.trimmed().toUpper() == upper) {
                    match = i + 1;
                    ++matches;
                }
            // With rows "Oak" and "OAK", typing "oak" counts two matches and is refused as not
            // found.
            if (matches == 1) foundRow_ = match;
        }
    }
    if (!foundRow_) {
        core::ui().message(MessageNotFound, kTitle, core::Icon::Question);
        return false;
    }
    // The row number serves as the record number, so fill() must keep rows_ in the record order of
    // the private cursor.
    if (engine::Alias* own = core::session().alias(NameSelect)) own->go(foundRow_);
    return true;
}

QString ComboCore::changeQuestion(int row) const
{
    QString before;
    if (OldValue >= 1 && OldValue <= rows_.size() && !rows_.at(OldValue - 1).number)
        before = quoted(rows_.at(OldValue - 1).shown.trimmed());
    const QString after = quoted(rows_.value(row - 1).shown.trimmed());
    return QStringLiteral("Вы хотите поменять\n\nстарое значение ") + before +
           QStringLiteral("\n\nна новое значение ") + after;
}

// Returns false only when the text names no row. A declined question or a refused write still
// returns true, and Refresh() puts the stored row back.
bool ComboCore::Valid()
{
    // A message box opened below takes the focus from the combo, which could bring the call back
    // here.
    if (validating_) return true;
    QScopedValueRollback guard(validating_, true);
    if (isEditable() && currentText().trimmed().isEmpty()) {
        // Emptied text clears the target only if a row was shown; otherwise there is nothing to
        // clear.
        if (OldValue != 0)
            Erase();
        else
            Refresh();
        return true;
    }
    if (!Found()) return false;
    const int row = foundRow_;
    bool changed = false;
    // Leaving the combo with the same row writes nothing, so it causes no pending change.
    if (row > 0 && row != OldValue) {
        const bool go = !ShowWarning || OldValue == 0 ||
                        core::ui().question(changeQuestion(row), kTitle, core::Icon::Question);
        if (go) {
            QString error;
            if (target_.write(keyOf(row), &error))
                changed = true;
            else if (!error.isEmpty())
                core::ui().message(error, kErrorTitle, core::Icon::Stop);
        }
    }
    // Comes before AfterValid() so that the hook finds the new row and OldValue in place.
    Refresh();
    if (changed) AfterValid();
    return true;
}

void ComboCore::Erase()
{
    if (ShowWarning && !core::ui().question(kEraseQuestion, kTitle, core::Icon::Question)) {
        Refresh();
        return;
    }
    QString error;
    if (!target_.write(target_.emptyValue(), &error)) {
        if (!error.isEmpty()) core::ui().message(error, kErrorTitle, core::Icon::Stop);
        Refresh();
        return;
    }
    {
        const QSignalBlocker block(this);
        setCurrentIndex(-1);
    }
    OldValue = 0;
    Refresh();
    AfterValid();
}

void ComboCore::AfterValid()
{
    if (AfterValidHook) AfterValidHook();
}

void ComboCore::showPopup()
{
    // The rows are brought up to date before the list opens, so the user picks from current ones.
    if (inited_) freshen();
    QComboBox::showPopup();
}

void ComboCore::keyPressEvent(QKeyEvent* e)
{
    const KeyCode k = keyCodeOf(e);
    if (k.code == keys::CtrlDel && k.shift == keys::ShiftCtrl) {
        e->accept();
        Erase();
        return;
    }
    if (k.code == keys::Esc && k.shift == keys::ShiftNone) {
        e->accept();
        Refresh();
        return;
    }
    // F2 opens the choice, which for the combo is its drop-down list.
    if (k.code == keys::F2 && k.shift == keys::ShiftNone) {
        e->accept();
        showPopup();
        return;
    }
    if (k.code == keys::Enter && k.shift == keys::ShiftNone) {
        e->accept();
        // Moving on triggers focusOutEvent and Valid() again; by then the row equals OldValue, so
        // it is not stored twice.
        if (Valid()) focusNextChild();
        return;
    }
    // The activated signal fires inside the base handler, where this flag holds back storing;
    // chosenIndex_ is still set for the later Valid().
    QScopedValueRollback moving(arrowMoving_, !behaviour_.arrowsStore);
    QComboBox::keyPressEvent(e);
}

void ComboCore::colour(const QColor& c)
{
    setBoxColor(this, c);
    if (QLineEdit* edit = lineEdit()) setBoxColor(edit, c);
}

void ComboCore::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    colour(kFocusColor);
}

void ComboCore::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // Opening a popup, such as the combo's own list, is not leaving the control.
    if (e->reason() == Qt::PopupFocusReason) return;
    colour(kRestColor);
    if (validating_) return;
    // When the user switches to another window, the focus is not pulled back.
    if (!Valid() && e->reason() != Qt::ActiveWindowFocusReason) {
        // Typed text that names no row: back into the combo with it.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

} // namespace ui
