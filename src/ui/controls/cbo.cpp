#include "ui/controls/cbo.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Proc.h"
#include "core/SqlErrorLog.h"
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

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

cbo::cbo(QWidget* parent, const QString& name) : QComboBox(parent), Dostup(core::globals().pnDostup)
{
    if (!name.isEmpty()) setObjectName(name);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    connect(this, &QComboBox::activated, this, [this](int index) {
        chosenIndex_ = index;
        if (!validating_) Valid();
    });
}

cbo::~cbo()
{
    // The private copy lives as long as the control.
    engine::Session& s = core::session();
    if (engine::Alias* a = s.alias(NameSelect); a && a->isCursor() && NameSelect.startsWith(kCursorPrefix)) {
        engine::Session::SelectGuard keep(s);
        s.close(NameSelect);
    }
}

void cbo::Init()
{
    ReadOnlyStory = !isEnabled();
    setEditable(Style == 0);
    if (QLineEdit* edit = lineEdit(); edit && edit != connectedEdit_) {
        // Typed text is checked against the rows on leaving; nothing completes it behind the user.
        setCompleter(nullptr);
        connect(edit, &QLineEdit::textEdited, this, [this] { chosenIndex_ = -1; });
        connectedEdit_ = edit;
    }
    target_.set(Field_In, Store_Type, this);
    if (!NameSelect.startsWith(kCursorPrefix)) NameSelect = kCursorPrefix + core::CasualName().mid(1, 8);
    inited_ = true;
    build();
    Refresh();
}

void cbo::showEvent(QShowEvent* e)
{
    QComboBox::showEvent(e);
    if (!inited_) Init();
}

QString cbo::sourceSql() const
{
    const QString src = lookup::sourceOf(Dbf_Out);
    if (src.isEmpty()) return {};
    const QString table = engine::quoteId(Dbf_Out.trimmed());
    QString columns = lookup::expandBang(Field_Select.trimmed(), Dbf_Out);
    if (columns.isEmpty() || columns == QStringLiteral("*")) {
        // Every column of the handbook, not its deletion mark.
        QStringList names;
        for (const engine::Field& f : core::session().alias(Dbf_Out.trimmed())->schema().fields())
            names << table + QLatin1Char('.') + engine::quoteId(f.name);
        columns = names.join(QStringLiteral(", "));
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3._deleted = 0").arg(columns, src, table);
    if (!Filter.trimmed().isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(lookup::expandBang(Filter, Dbf_Out));
    const QString order = lookup::expandBang(Index.trimmed(), Dbf_Out);
    sql += QStringLiteral(" ORDER BY ") + (order.isEmpty() ? table + QStringLiteral(".rowid") : order);
    return sql;
}

QVector<QVector<engine::Value>> cbo::sourceRows(bool* ok) const
{
    const QString sql = sourceSql();
    if (sql.isEmpty()) {
        *ok = false;
        return {};
    }
    return lookup::rows(sql, {}, ok);
}

cbo::Stamp cbo::stamp() const
{
    engine::Session& s = core::session();
    Stamp st;
    st.serial = s.serial();
    // Commits of other workstations change the file's data version.
    if (engine::Alias* a = s.alias(Dbf_Out.trimmed())) {
        bool ok = false;
        const engine::Value v = s.scalar(
            QStringLiteral("PRAGMA %1.data_version").arg(engine::quoteId(a->container()->schemaName())), {},
            &ok);
        if (ok) st.dataVersion = v.toInt();
    }
    return st;
}

bool cbo::build()
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard keep(s);
    bool ok = false;
    snapshot_ = sourceRows(&ok);
    rows_.clear();
    if (!ok) {
        s.close(NameSelect);
        loadItems();
        stamp_ = stamp();
        return false;
    }
    const QString sql = sourceSql();
    if (!s.query(sql, NameSelect)) {
        core::SQLError(sql, s.lastError());
        loadItems();
        stamp_ = stamp();
        return false;
    }
    // The shown value and the key of each copied row, in the copy's row order.
    const QString show =
        lookup::expandBang(Field_Show.trimmed().isEmpty() ? QStringLiteral("!Name") : Field_Show, NameSelect);
    const QString key = Field_Out.trimmed().isEmpty() ? QStringLiteral("Id") : Field_Out.trimmed();
    const auto got =
        lookup::rows(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4.rowid")
                         .arg(show, key, lookup::sourceOf(NameSelect), engine::quoteId(NameSelect)),
                     {});
    const engine::Field* keyField = s.alias(NameSelect) ? s.alias(NameSelect)->schema().find(key) : nullptr;
    for (const QVector<engine::Value>& r : got) {
        engine::Value k = r.value(1);
        if (keyField && keyField->type == engine::FieldType::Date)
            k = engine::Value::date(engine::dateFromIso(k.toString()));
        rows_.append(Row{k, r.value(0)});
    }
    loadItems();
    stamp_ = stamp();
    return true;
}

void cbo::loadItems()
{
    const QString typed = isEditable() ? currentText() : QString();
    const engine::Value stored = keyOf(currentIndex() + 1);
    const QSignalBlocker block(this);
    clear();
    for (const Row& r : std::as_const(rows_)) {
        QString text = r.shown.toDisplay();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        addItem(text);
    }
    setCurrentIndex(-1);
    for (int i = 0; i < rows_.size() && !stored.isNull(); ++i)
        if (rows_.at(i).key == stored) {
            setCurrentIndex(i);
            break;
        }
    if (isEditable()) setEditText(typed);
    chosenIndex_ = -1;
}

void cbo::checkFresh()
{
    engine::Alias* copy = core::session().alias(NameSelect);
    if (!copy || !copy->isCursor()) {
        build();
        return;
    }
    const Stamp now = stamp();
    if (now == stamp_) return;
    bool ok = false;
    const auto current = sourceRows(&ok);
    if (ok && current != snapshot_) {
        build();
        return;
    }
    stamp_ = now;
}

engine::Value cbo::keyOf(int row) const
{
    if (row < 1 || row > rows_.size()) return {};
    return rows_.at(row - 1).key;
}

void cbo::Refresh()
{
    if (!inited_) {
        Init();
        return;
    }
    checkFresh();
    const engine::Value v = target_.read();
    int row = 0;
    for (int i = 0; i < rows_.size() && !v.isNull(); ++i)
        if (rows_.at(i).key == v) {
            row = i + 1;
            break;
        }
    const QSignalBlocker block(this);
    setCurrentIndex(row - 1);
    if (row == 0 && isEditable()) setEditText(QString());
    if (isEditable() && lineEdit()) lineEdit()->setCursorPosition(0);
    OldValue = row;
    chosenIndex_ = -1;
}

bool cbo::Found()
{
    foundRow_ = currentIndex() + 1;
    if (Style != 0 || !isEditable()) return true;
    const QString text = currentText().trimmed();
    if (text.isEmpty()) return true;
    checkFresh();
    // The entry picked from the list, or the row shown, is that row, whatever other rows share
    // its name; only other text is looked up by name.
    const int picked = chosenIndex_ >= 0 ? chosenIndex_ : currentIndex();
    if (picked >= 0 && picked < count() && itemText(picked).trimmed() == text) {
        foundRow_ = picked + 1;
    } else {
        foundRow_ = 0;
        for (int i = 0; i < count() && !foundRow_; ++i)
            if (itemText(i).trimmed() == text) foundRow_ = i + 1;
        if (!foundRow_) {
            // Another letter case: taken only when one row alone has the name.
            const QString upper = text.toUpper();
            int match = 0, matches = 0;
            for (int i = 0; i < count(); ++i)
                if (itemText(i).trimmed().toUpper() == upper) {
                    match = i + 1;
                    ++matches;
                }
            if (matches == 1) foundRow_ = match;
        }
    }
    if (!foundRow_) {
        core::ui().message(MessageNotFound, kTitle, core::Icon::Question);
        return false;
    }
    if (engine::Alias* copy = core::session().alias(NameSelect)) copy->go(foundRow_);
    return true;
}

QString cbo::changeQuestion(int row) const
{
    QString before;
    if (OldValue >= 1 && OldValue <= rows_.size() && !rows_.at(OldValue - 1).shown.isNumber())
        before = quoted(rows_.at(OldValue - 1).shown.toDisplay().trimmed());
    const QString after = quoted(itemText(row - 1).trimmed());
    return QStringLiteral("Вы хотите поменять\n\nстарое значение ") + before +
           QStringLiteral("\n\nна новое значение ") + after;
}

bool cbo::Valid()
{
    if (validating_) return true;
    QScopedValueRollback guard(validating_, true);
    if (isEditable() && currentText().trimmed().isEmpty()) {
        if (OldValue != 0) {
            Erase();
        } else {
            Refresh();
        }
        return true;
    }
    if (!Found()) return false;
    const int row = foundRow_;
    bool changed = false;
    if (row > 0 && row != OldValue) {
        const bool go = !ShowWarning || OldValue == 0 ||
                        core::ui().question(changeQuestion(row), kTitle, core::Icon::Question);
        if (go) {
            QString error;
            if (target_.write(keyOf(row), &error))
                changed = true;
            else if (!error.isEmpty())
                core::ui().message(error, QStringLiteral("Ошибка"), core::Icon::Stop);
        }
    }
    Refresh();
    if (changed) AfterValid();
    return true;
}

void cbo::Erase()
{
    if (ShowWarning && !core::ui().question(kEraseQuestion, kTitle, core::Icon::Question)) {
        Refresh();
        return;
    }
    QString error;
    if (!target_.write(target_.emptyValue(), &error)) {
        if (!error.isEmpty()) core::ui().message(error, QStringLiteral("Ошибка"), core::Icon::Stop);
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

void cbo::AfterValid()
{
    if (AfterValidHook) AfterValidHook();
}

void cbo::showPopup()
{
    if (inited_) checkFresh();
    QComboBox::showPopup();
}

void cbo::keyPressEvent(QKeyEvent* e)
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
    if (k.code == keys::F2 && k.shift == keys::ShiftNone) {
        e->accept();
        showPopup();
        return;
    }
    if (k.code == keys::Enter && k.shift == keys::ShiftNone) {
        e->accept();
        if (Valid()) focusNextChild();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void cbo::colour(const QColor& c)
{
    setBoxColor(this, c);
    if (QLineEdit* edit = lineEdit()) setBoxColor(edit, c);
}

void cbo::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    colour(kFocusColor);
}

void cbo::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason) return;
    colour(kRestColor);
    if (validating_) return;
    if (!Valid() && e->reason() != Qt::ActiveWindowFocusReason) {
        // Typed text that names no row: back into the box with it.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

} // namespace ui
