/*
 * Holds the behaviour of a filter window that does not depend on where its list comes from: which
 * keys do what, how the grid's cursor is held in the second column, and how list values become
 * start values for the editors. Windows pass their actions in as callbacks, and `takeKey` picks
 * the one to run.
 */
#include "ui/forms/FilterWindowCore.h"

#include "core/Globals.h"
#include "engine/Schema.h"
#include "ui/grid/ogrid.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::filter {

bool isCtrlEnter(const QKeyEvent* k)
{
    // Enter on the numeric pad carries the keypad modifier, so that is masked out before the test;
    // Ctrl+Shift+Enter still fails it.
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

void numberSize(const engine::Field* f, int* width, int* decimals)
{
    *width = 12;
    *decimals = 0;
    if (!f) return;
    switch (f->type) {
    case engine::FieldType::Numeric:
    case engine::FieldType::Float:
        // A field without a width keeps 12 and 0, and its decimals are then ignored too.
        if (f->width > 0) {
            *width = f->width;
            *decimals = qMax(0, f->decimals);
        }
        break;
    case engine::FieldType::Integer:
        *width = 10;
        break;
    case engine::FieldType::Currency:
        *width = 15;
        *decimals = 4;
        break;
    case engine::FieldType::Double:
        *width = 15;
        *decimals = qMax(0, f->decimals);
        break;
    default:
        break;
    }
}

QString textStart(const engine::Value& start)
{
    if (start.isNull()) return {};
    return start.kind() == engine::Value::Kind::Text ? start.toString() : start.toDisplay();
}

QVariant numberStart(const engine::Value& start)
{
    // A null leaves the box empty: no number.
    if (start.kind() == engine::Value::Kind::Text) return start.toString();
    if (start.isNumber()) return start.toDouble();
    return {};
}

bool takeKey(QObject* watched, QEvent* e, const QObject* grid, const WindowKeys& keys)
{
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (isCtrlEnter(k)) {
        keys.apply();
        return true;
    }
    // Ctrl+Enter was handled above for whatever control has the focus; the remaining keys count in
    // the grid alone, so Del still edits text elsewhere.
    if (watched != grid) return false;
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    if (k->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
        keys.clearLine();
        return true;
    }
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        keys.edit(QString());
        return true;
    }
    const QString t = k->text();
    // Shift is let through, so capitals start an edit as well; Ctrl and Alt combinations stay free
    // for shortcuts.
    if (t.size() == 1 && !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
        core::globals().AllLetter.contains(t.at(0))) {
        keys.edit(t);
        return true;
    }
    return false;
}

void keepValueColumn(ogrid* grid)
{
    if (grid->model()->columnCount() < 2) return;
    const QModelIndex i = grid->currentIndex();
    // Without a current line the first one is taken; -1 stands for an empty grid, which is left
    // alone.
    const int row = i.isValid() ? i.row() : (grid->model()->rowCount() > 0 ? 0 : -1);
    if (row < 0 || (i.isValid() && i.column() == 1)) return;
    grid->setCurrentIndex(grid->model()->index(row, 1));
}

void redraw(ogrid* grid)
{
    grid->Refresh();
    keepValueColumn(grid);
    grid->viewport()->update();
}

void layOutWindow(QDialog* w, QWidget* grid, QPushButton* clear, QWidget* buttons, QPushButton* ok,
                  QPushButton* cancel)
{
    auto* column = new QVBoxLayout(w);
    column->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(clear);
    row->addStretch(1);
    row->addWidget(buttons);
    column->addLayout(row);
    w->resize(620, 420);
    QWidget::setTabOrder(grid, clear);
    QWidget::setTabOrder(clear, ok);
    QWidget::setTabOrder(ok, cancel);

    // This comes after the layouts have made the controls children of `w`: a widget added later
    // would not have its keys filtered.
    w->installEventFilter(w);
    for (QWidget* child : w->findChildren<QWidget*>())
        child->installEventFilter(w);
}

} // namespace ui::filter
