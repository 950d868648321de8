#include "ui/controls/lstautocomplete.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/SqlErrorLog.h"
#include "engine/Session.h"
#include "ui/forms/KeyCodes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStackedWidget>

namespace ui {

using engine::Value;

namespace {

// More than anyone reads through; the typed text narrows the rest.
constexpr int kCandidateLimit = 200;

const QString kExtraTyping = QStringLiteral("0123456789.,-");

bool windowSwitch(const QFocusEvent* e)
{
    return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

// The part of `area` that its ancestors up to the window leave visible, in its own coordinates.
QRect visibleArea(QWidget* area)
{
    QRect r = area->rect();
    for (QWidget* w = area; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        QWidget* p = w->parentWidget();
        r &= QRect(area->mapFrom(p, QPoint(0, 0)), p->size());
    }
    return r;
}

// A click as the user gives it: a button's click, an object's own Click, or a mouse click.
void clickWidget(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->click();
        return;
    }
    if (w->metaObject()->indexOfMethod("Click()") >= 0) {
        QMetaObject::invokeMethod(w, "Click");
        return;
    }
    const QPointF c = QRectF(w->rect()).center();
    const QPointF g = w->mapToGlobal(c);
    QMouseEvent press(QEvent::MouseButtonPress, c, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, c, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// An empty `AutoComplete`, so that no reader finds the rows of an earlier query.
void emptyAutoComplete()
{
    engine::Schema schema;
    schema.append(engine::Field::make(QStringLiteral("Name"), engine::FieldType::Character, 254));
    core::session().createCursor(kAutoCompleteCursor, schema);
}

} // namespace

bool fillAutoComplete(const QString& table, const QString& column, const QString& typed,
                      const QString& condition, const QVector<Value>& params, bool containsStep)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString col = engine::quoteId(column.trimmed());
    QString source;
    QStringList where;
    if (engine::Alias* a = s.alias(table.trimmed())) {
        // The stored rows, so that rows marked deleted stay out whatever the deleted-rows setting.
        source = a->container()->storageName(a->tableName());
        where << QStringLiteral("_deleted = 0");
    } else {
        source = engine::quoteId(table.trimmed());
    }
    if (!condition.trimmed().isEmpty()) where << QLatin1Char('(') + condition + QLatin1Char(')');
    QVector<Value> binds = params;
    binds.append(Value::text(typed.trimmed()));

    auto run = [&](const QString& match) -> engine::Alias* {
        QStringList w = where;
        w << QStringLiteral("instr(upper(trim(%1)), upper(?)) %2").arg(col, match);
        const QString sql =
            QStringLiteral("SELECT DISTINCT %1 AS \"Name\" FROM %2 WHERE %3 ORDER BY 1 LIMIT %4")
                .arg(col, source, w.join(QStringLiteral(" AND ")))
                .arg(kCandidateLimit);
        engine::Alias* got = s.query(sql, kAutoCompleteCursor, binds);
        if (!got) {
            core::SQLError(sql, s.lastError());
            emptyAutoComplete();
        }
        return got;
    };
    engine::Alias* got = run(QStringLiteral("= 1"));
    if (!got) return false;
    if (containsStep && got->recCount() == 0) {
        got = run(QStringLiteral("> 0"));
        if (!got) return false;
    }
    got->goTop();
    return true;
}

QWidget* autoCompleteContainer(QWidget* box)
{
    if (!box) return nullptr;
    for (QWidget* w = box->parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<QDialog*>(w)) return w;
        QWidget* p = w->parentWidget();
        if (qobject_cast<QStackedWidget*>(p) || qobject_cast<QMdiSubWindow*>(p)) return w;
    }
    return nullptr;
}

// --- the boxes' side -----------------------------------------------------------------------------

bool AutoCompleteBox::Select()
{
    if (!SelectHook) return false;
    return SelectHook(boxText());
}

bool AutoCompleteBox::isTypingCharacter(const QKeyEvent* e)
{
    const QString t = e->text();
    if (t.size() != 1 || t.at(0).unicode() < 32) return false;
    const QChar c = t.at(0);
    return core::globals().AllLetter.contains(c, Qt::CaseInsensitive) || kExtraTyping.contains(c);
}

void AutoCompleteBox::Init()
{
    ensureList();
}

lstautocomplete* AutoCompleteBox::ensureList()
{
    QWidget* container = autoCompleteContainer(boxWidget());
    if (!container) return nullptr;
    if (list_ && list_->parentWidget() == container) return list_;
    list_ = container->findChild<lstautocomplete*>(kAutoCompleteList, Qt::FindDirectChildrenOnly);
    if (!list_) list_ = new lstautocomplete(container);
    return list_;
}

bool AutoCompleteBox::listShown() const
{
    return list_ && list_->Ref == const_cast<AutoCompleteBox*>(this)->boxWidget() && list_->isVisible() &&
           list_->count() > 0;
}

void AutoCompleteBox::autoCompleteFocusIn(QFocusEvent* e, bool width, bool emptyRows)
{
    lstautocomplete* l = ensureList();
    if (!l || (windowSwitch(e) && l->Ref == boxWidget())) return;
    l->Ref = boxWidget();
    l->hide();
    if (width) l->resize(boxWidget()->width(), l->height());
    if (emptyRows) l->clearRows();
}

void AutoCompleteBox::autoCompleteFocusOut(QFocusEvent* e)
{
    if (!list_ || list_->Ref != boxWidget() || windowSwitch(e)) return;
    // Into the list (Up, Down, a click on it) the list stays; anywhere else it would stand over
    // controls the user has moved to.
    if (QApplication::focusWidget() == list_) return;
    list_->hide();
}

AutoCompleteBox::KeyOutcome AutoCompleteBox::autoCompleteKey(QKeyEvent* e)
{
    const KeyCode k = keyCodeOf(e);
    ShowAutoComplete = isTypingCharacter(e);
    const bool shown = listShown();
    if (shown && (k.code == keys::Down || k.code == keys::Up)) {
        list_->setFocus(Qt::OtherFocusReason);
        return KeyOutcome::Handled;
    }
    if (k.code == keys::F2 && k.shift == keys::ShiftNone) {
        clickSelSibling();
        return KeyOutcome::Handled;
    }
    if (shown && k.code == keys::Enter) {
        if (QListWidgetItem* item = list_->currentItem()) setBoxText(item->text());
        list_->hide();
        return KeyOutcome::EnterTook;
    }
    if (shown && k.code == keys::Esc) {
        // The list goes; the window stays open and the typed text stays.
        list_->hide();
        return KeyOutcome::Handled;
    }
    return KeyOutcome::Ordinary;
}

void AutoCompleteBox::InteractiveChange()
{
    if (boxText().trimmed().isEmpty()) {
        // Nothing typed offers nothing; the list of the text before goes.
        if (list_ && list_->Ref == boxWidget()) list_->hide();
        return;
    }
    if (!Select()) {
        // The cursor holds nothing of this box (no query, or a failed one): no list of other rows.
        if (lstautocomplete* l = ensureList()) {
            l->Ref = boxWidget();
            l->hide();
        }
        return;
    }
    RefreshAutoComplete();
}

void AutoCompleteBox::RefreshAutoComplete()
{
    lstautocomplete* l = ensureList();
    if (!l) return;
    l->Ref = boxWidget();
    QStringList rows;
    int current = 0;
    engine::Alias* a = core::session().alias(kAutoCompleteCursor);
    const int nameColumn = a ? a->schema().indexOf(QStringLiteral("Name")) : -1;
    if (ShowAutoComplete && nameColumn >= 0) {
        const qint64 at = a->recNo();
        QVector<engine::Alias::RowView> got;
        if (a->readOrdered(0, kCandidateLimit, &got)) {
            for (const engine::Alias::RowView& r : std::as_const(got)) {
                if (r.deleted) continue;
                if (r.recno == at) current = int(rows.size());
                rows << r.values.value(nameColumn).toDisplay().trimmed();
            }
        }
    }
    if (!rows.isEmpty()) l->setRows(rows, current);
    placeList(l);
    if (!rows.isEmpty()) {
        l->show();
        l->raise();
    } else {
        l->hide();
    }
    l->update();
}

void AutoCompleteBox::placeList(lstautocomplete* l)
{
    QWidget* area = l->parentWidget();
    QWidget* box = boxWidget();
    const QPoint top = box->mapTo(area, QPoint(0, 0));
    const QRect visible = visibleArea(area);
    const int below = top.y() + box->height();
    int h = l->neededHeight();
    int y = below;
    if (below + h > visible.bottom() + 1) {
        const int roomBelow = visible.bottom() + 1 - below;
        const int roomAbove = top.y() - visible.top();
        if (roomAbove >= h) {
            y = top.y() - h;
        } else if (roomBelow >= roomAbove) {
            // Room on neither side: the larger one, the rest reached by scrolling.
            h = qMax(roomBelow, 0);
        } else {
            h = roomAbove;
            y = visible.top();
        }
    }
    l->setGeometry(top.x(), y, l->width(), h);
}

void AutoCompleteBox::clickSelSibling()
{
    QWidget* box = boxWidget();
    const QString rest = box->objectName().mid(3);
    if (rest.isEmpty()) return;
    const QString name = QStringLiteral("sel") + rest;
    auto named = [&](QWidget* w) {
        return w && w != box && w->objectName().compare(name, Qt::CaseInsensitive) == 0;
    };
    QWidget* target = nullptr;
    if (QWidget* parent = box->parentWidget()) {
        for (QObject* o : parent->children())
            if (auto* w = qobject_cast<QWidget*>(o); named(w)) {
                target = w;
                break;
            }
        // A layout may have put the two in frames of their own within one container.
        if (!target)
            if (QWidget* container = autoCompleteContainer(box))
                for (QWidget* w : container->findChildren<QWidget*>())
                    if (named(w)) {
                        target = w;
                        break;
                    }
    }
    if (target) clickWidget(target);
}

// --- the list ------------------------------------------------------------------------------------

lstautocomplete::lstautocomplete(QWidget* container) : QListWidget(container)
{
    setObjectName(kAutoCompleteList);
    // Reached by Up and Down from its box or a click, never by Tab.
    setFocusPolicy(Qt::ClickFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    hide();
    resize(kDesignWidth, neededHeight());
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        // A move of the highlight by the user writes the entry into the box.
        if (!filling_ && hasFocus()) takeHighlighted();
    });
}

AutoCompleteBox* lstautocomplete::owner() const
{
    return Ref ? dynamic_cast<AutoCompleteBox*>(Ref.data()) : nullptr;
}

void lstautocomplete::setRows(const QStringList& rows, int current)
{
    filling_ = true;
    clear();
    addItems(rows);
    if (!rows.isEmpty()) setCurrentRow(qBound(0, current, int(rows.size()) - 1));
    filling_ = false;
}

void lstautocomplete::clearRows()
{
    filling_ = true;
    clear();
    filling_ = false;
}

int lstautocomplete::neededHeight() const
{
    const int rows = qBound(1, count(), kRowsShown);
    const int rowHeight = count() > 0 ? qMax(sizeHintForRow(0), 1) : fontMetrics().height() + 4;
    return rows * rowHeight + 2 * frameWidth();
}

void lstautocomplete::takeHighlighted()
{
    AutoCompleteBox* box = owner();
    QListWidgetItem* item = currentItem();
    if (!box || !item) return;
    box->setBoxText(item->text());
    box->Valid();
}

void lstautocomplete::leave()
{
    // The box first: hiding the focused list would hand the focus to whatever comes next.
    if (Ref) Ref->setFocus(Qt::OtherFocusReason);
    hide();
    clearRows();
}

void lstautocomplete::focusInEvent(QFocusEvent* e)
{
    QListWidget::focusInEvent(e);
    if (!windowSwitch(e)) takeHighlighted();
}

void lstautocomplete::focusOutEvent(QFocusEvent* e)
{
    QListWidget::focusOutEvent(e);
    if (windowSwitch(e)) return;
    // An empty list left standing would only cover the controls under it.
    hide();
    clearRows();
}

void lstautocomplete::keyPressEvent(QKeyEvent* e)
{
    const KeyCode k = keyCodeOf(e);
    if (owner() && k.code == keys::Enter) {
        e->accept();
        takeHighlighted();
        leave();
        return;
    }
    if (owner() && k.code == keys::Esc) {
        // The box keeps the entry the highlight last put there, and is checked on it.
        e->accept();
        if (AutoCompleteBox* box = owner()) box->Valid();
        leave();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void lstautocomplete::mouseDoubleClickEvent(QMouseEvent* e)
{
    QListWidget::mouseDoubleClickEvent(e);
    if (!owner() || !itemAt(e->position().toPoint())) return;
    takeHighlighted();
    leave();
}

} // namespace ui
