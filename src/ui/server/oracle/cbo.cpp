#include "ui/server/oracle/cbo.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Proc.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/server/oracle/hb.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>

namespace ui::oracle {

// One read of a handbook's rows for a condition and an order, as the server gave them.
struct cbo::Copy
{
    QString table;          // upper-cased table name
    double connection = -1; // the connection it was read on
    quint64 generation = 0; // the table's change count at the read
    bool ok = false;        // false: the read failed (logged)
    int keyColumn = -1;     // positions of the key and shown columns in the result
    int showColumn = -1;
    core::ServerResult result;
};

namespace {

const QString kErrorTitle = QStringLiteral("Ошибка");

QString tableKey(const QString& table)
{
    QString t = table.trimmed();
    if (t.startsWith(QLatin1Char('!'))) t = t.mid(1);
    return t.trimmed().toUpper();
}

// The copies alive (held by at least one combo) by statement, and each table's change count.
struct CopyStore
{
    QHash<QString, std::weak_ptr<const cbo::Copy>> copies;
    QHash<QString, quint64> generations;
    int reads = 0;
};

CopyStore& store()
{
    static CopyStore s;
    return s;
}

int columnIndex(const engine::Schema& columns, const QString& name)
{
    const QVector<engine::Field>& fields = columns.fields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The order setting as checked column names: "Name", "!Name, Kod Desc".
bool orderSql(const QString& index, const QString& table, QString* out)
{
    QStringList parts;
    for (const QString& item : index.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = item.simplified().split(QLatin1Char(' '));
        QString dir;
        if (words.size() == 2 && (words.last().compare(QLatin1String("Desc"), Qt::CaseInsensitive) == 0 ||
                                  words.last().compare(QLatin1String("Asc"), Qt::CaseInsensitive) == 0))
            dir = QLatin1Char(' ') + words.takeLast().toUpper();
        if (words.size() != 1) return false;
        const QString column = lookup::serverColumn(words.first(), table);
        if (column.isEmpty()) return false;
        parts << column + dir;
    }
    *out = parts.join(QStringLiteral(", "));
    return true;
}

// Closing a handbook window (where rows may have been added, edited or deleted) makes the combos
// over its table read it again.
class HandbookWatcher : public QObject
{
  public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close && o->isWidgetType())
            if (auto* h = qobject_cast<hb*>(o); h && !h->NameTable.isEmpty()) handbookChanged(h->NameTable);
        return false;
    }
};

void watchHandbooks()
{
    static HandbookWatcher* watcher = nullptr;
    if (watcher || !qApp) return;
    watcher = new HandbookWatcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
}

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

void handbookChanged(const QString& table)
{
    ++store().generations[tableKey(table)];
}

int handbookReads()
{
    return store().reads;
}

cbo::cbo(QWidget* parent, const QString& name) : QComboBox(parent)
{
    if (!name.isEmpty()) setObjectName(name);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    connect(this, &QComboBox::activated, this, [this](int index) {
        chosenIndex_ = index;
        // A row taken from the open list is stored at once; arrows in the closed combo only
        // move, and the row is stored when the user leaves or presses Enter.
        if (!validating_ && !arrowMoving_) Valid();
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
    setEditable(Style == 0);
    if (QLineEdit* edit = lineEdit(); edit && edit != connectedEdit_) {
        // Typed text is checked against the rows on leaving; nothing completes it behind the user.
        setCompleter(nullptr);
        connect(edit, &QLineEdit::textEdited, this, [this] { chosenIndex_ = -1; });
        connectedEdit_ = edit;
    }
    target_.set(Field_In, Store_Type, this);
    watchHandbooks();
    if (!NameSelect.startsWith(kCursorPrefix)) NameSelect = kCursorPrefix + core::CasualName().mid(1, 8);
    inited_ = true;
    fill();
    Refresh();
}

void cbo::showEvent(QShowEvent* e)
{
    QComboBox::showEvent(e);
    if (!inited_) Init();
}

bool cbo::fill()
{
    copy_.reset();
    rows_.clear();
    loaded_ = false;
    const QString table = tableKey(Dbf_Out);
    CopyStore& st = store();
    const double connection = core::globals().pnConnect;
    const quint64 generation = st.generations.value(table);

    lookup::ServerSource src;
    QString why, order;
    const bool named = lookup::serverSource(Dbf_Out.trimmed().remove(QLatin1Char('!')), Field_Out, Field_Show,
                                            Filter, &src, &why);
    if (!named || !orderSql(Index, Dbf_Out.trimmed().remove(QLatin1Char('!')), &order)) {
        // A setting that does not pass never reaches the server.
        core::SQLError(Dbf_Out + QStringLiteral(": ") + Field_Show + QLatin1Char(' ') + Filter +
                           QLatin1Char(' ') + Index,
                       named ? QStringLiteral("Недопустимый порядок: ") + Index : why);
        loadItems();
        return false;
    }
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(src.table, src.where) +
                        (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
    QStringList keyParts{QString::number(connection, 'f', 0), sql};
    for (const engine::Value& p : std::as_const(src.params))
        keyParts << QString::number(int(p.kind())) + QLatin1Char(':') + p.toDisplay();
    const QString key = keyParts.join(QChar(0x1f));

    std::shared_ptr<const Copy> copy = st.copies.value(key).lock();
    if (!copy || copy->generation != generation || copy->connection != connection) {
        auto fresh = std::make_shared<Copy>();
        fresh->table = table;
        fresh->connection = connection;
        fresh->generation = generation;
        ++st.reads;
        fresh->ok = core::serverRows(sql, src.params, &fresh->result);
        if (fresh->ok) {
            fresh->keyColumn = columnIndex(fresh->result.columns, src.key);
            fresh->showColumn = columnIndex(fresh->result.columns, src.show);
            if (fresh->keyColumn < 0 || fresh->showColumn < 0) {
                core::SQLError(sql,
                               QStringLiteral("Нет поля ") + (fresh->keyColumn < 0 ? src.key : src.show));
                fresh->ok = false;
            }
        }
        copy = fresh;
        st.copies.insert(key, copy);
    }
    copy_ = copy;

    engine::Session& s = core::session();
    engine::Session::SelectGuard keep(s);
    if (!copy->ok) {
        s.close(NameSelect);
        loadItems();
        return false;
    }
    // The private cursor: the rows whose shown value is not null, every column.
    core::ServerResult own;
    own.columns = copy->result.columns;
    for (const QVector<engine::Value>& r : copy->result.rows) {
        const engine::Value shown = r.value(copy->showColumn);
        if (shown.isNull()) continue;
        own.rows.append(r);
        QString text = shown.toDisplay();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        rows_.append(Row{r.value(copy->keyColumn), text});
    }
    if (!core::serverResultCursor(own, NameSelect)) core::SQLError(sql, s.lastError());
    loaded_ = true;
    loadItems();
    return true;
}

void cbo::freshen()
{
    const Copy* c = copy_.get();
    if (c && c->generation == store().generations.value(tableKey(Dbf_Out)) &&
        c->connection == core::globals().pnConnect)
        return;
    fill();
}

void cbo::loadItems()
{
    const QString typed = isEditable() ? currentText() : QString();
    const QSignalBlocker block(this);
    clear();
    for (const Row& r : std::as_const(rows_))
        addItem(r.shown);
    setCurrentIndex(-1);
    if (isEditable()) setEditText(typed);
    chosenIndex_ = -1;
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
    freshen();
    const engine::Value v = target_.isDefined() ? target_.read() : engine::Value();
    int row = 0;
    for (int i = 0; i < rows_.size() && !v.isNull(); ++i)
        if (rows_.at(i).key == v) {
            row = i + 1;
            break;
        }
    if (row > 0)
        if (engine::Alias* own = core::session().alias(NameSelect)) own->go(row);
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
    // The entry taken from the list, or the row shown, is that row, whatever other rows share its
    // name; only other text is looked up by name.
    const int picked = chosenIndex_ >= 0 ? chosenIndex_ : currentIndex();
    if (picked >= 0 && picked < rows_.size() && rows_.at(picked).shown.trimmed() == text) {
        foundRow_ = picked + 1;
    } else {
        foundRow_ = 0;
        for (int i = 0; i < rows_.size() && !foundRow_; ++i)
            if (rows_.at(i).shown.trimmed() == text) foundRow_ = i + 1;
        if (!foundRow_) {
            // Another letter case: taken only when one row alone has the name, as the lookup does.
            const QString upper = text.toUpper();
            int match = 0, matches = 0;
            for (int i = 0; i < rows_.size(); ++i)
                if (rows_.at(i).shown.trimmed().toUpper() == upper) {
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
    if (engine::Alias* own = core::session().alias(NameSelect)) own->go(foundRow_);
    return true;
}

QString cbo::changeQuestion(int row) const
{
    QString before;
    if (OldValue >= 1 && OldValue <= rows_.size()) {
        const Copy* c = copy_.get();
        // A number shown is not quoted back to the user.
        bool number = false;
        if (c && c->showColumn >= 0)
            number = engine::isNumericType(c->result.columns.fields().at(c->showColumn).type);
        if (!number) before = quoted(rows_.at(OldValue - 1).shown.trimmed());
    }
    const QString after = quoted(rows_.value(row - 1).shown.trimmed());
    return QStringLiteral("Вы хотите поменять\n\nстарое значение ") + before +
           QStringLiteral("\n\nна новое значение ") + after;
}

bool cbo::Valid()
{
    if (validating_) return true;
    QScopedValueRollback guard(validating_, true);
    if (isEditable() && currentText().trimmed().isEmpty()) {
        if (OldValue != 0)
            Erase();
        else
            Refresh();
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
                core::ui().message(error, kErrorTitle, core::Icon::Stop);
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

void cbo::AfterValid()
{
    if (AfterValidHook) AfterValidHook();
}

void cbo::showPopup()
{
    if (inited_) freshen();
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
    // F2 opens the choice, which for the combo is its drop-down list.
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
    QScopedValueRollback moving(arrowMoving_, true);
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
        // Typed text that names no row: back into the combo with it.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

} // namespace ui::oracle
