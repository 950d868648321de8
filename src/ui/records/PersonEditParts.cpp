/*
 * Builds and feeds the shared controls of the editors. A grid is usually served in order:
 * queryGridRows fills a named cursor and picks its row, showGridRows puts the grid over that
 * cursor, and cursorValue reads the current row back. Changes to a single table row go through a
 * work area of their own in commitRowChange. The sex box carries its value to and from its bound
 * field.
 */
#include "ui/records/PersonEditParts.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

using engine::Value;

SexBox::SexBox(QWidget* parent, const QString& source) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cboSex"));
    addItems({QString(), QStringLiteral("М"), QStringLiteral("Ж")});
    binding_ = Binding::parse(source, this);
    // activated fires on a user's choice and not on setCurrentIndex, so filling the box from the
    // row does not write back.
    connect(this, &QComboBox::activated, this, [this] { writeBack(); });
}

// Returns true when there is nothing to write. The stored value is compared trimmed, so a padded
// "М " equals the shown "М" and the row is not touched for it.
bool SexBox::writeBack()
{
    if (refreshing_ || binding_.read().toString().trimmed() == currentText()) return true;
    return binding_.write(Value::text(currentText()));
}

void SexBox::Refresh()
{
    refreshing_ = true;
    // A stored value outside the list gives -1 and is shown as the blank first entry.
    const int at = findText(binding_.read().toString().trimmed());
    setCurrentIndex(at < 0 ? 0 : at);
    refreshing_ = false;
}

int dateWidth(const QWidget* grid)
{
    // The 14 pixels are room around the text: a date 70 pixels wide gives 84, one 50 pixels wide
    // gives 64 and is raised to 70.
    return qMax(70, grid->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 14);
}

QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& tip,
                           QStyle::StandardPixmap pixmap)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(pixmap));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(false);
    return b;
}

QVBoxLayout* gridButtons(QWidget* owner, const QList<GridButton>& buttons, bool tabStops)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    for (const GridButton& g : buttons) {
        QToolButton* b = pictureButton(owner, g.name, g.tip, g.pixmap);
        if (!tabStops) b->setFocusPolicy(Qt::NoFocus);
        column->addWidget(b);
        // With owner as the context object, the connection ends when owner is destroyed, so run is
        // not called on a dead window.
        QObject::connect(b, &QToolButton::clicked, owner, g.run);
    }
    return column;
}

QHBoxLayout* gridBeside(ogrid* grid, QLayout* buttons)
{
    auto* row = new QHBoxLayout;
    row->addWidget(grid, 1);
    row->addLayout(buttons);
    return row;
}

engine::Alias* queryGridRows(const QString& sql, const QString& cursor, const QVector<Value>& params,
                             const engine::Schema& hints, qint64 id)
{
    engine::Session& s = core::session();
    engine::Alias* c = s.query(sql, cursor, params, hints);
    if (!c) {
        core::ui().message(s.lastError(), personedit::kErrorTitle, core::Icon::Stop);
        return nullptr;
    }
    c->setBuffering(engine::Buffering::None);
    // The order of the tests matters: an id of 0 skips the search, and a search that fails or
    // finds nothing falls back to the first row.
    if (id == 0 || !c->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)}) || !c->found()) c->goTop();
    return c;
}

void showGridRows(ogrid* grid, const QString& cursor, const QList<GridField>& columns)
{
    grid->setRecordSource(cursor);
    // The source must be set before this test, and columns already present are kept, with their
    // widths, when the query is run again.
    if (grid->aliasModel()->columns().isEmpty())
        for (const GridField& c : columns)
            grid->addColumn(cursor + QLatin1Char('.') + c.field, c.caption, c.width, c.alignment);
    grid->Refresh();
}

qint64 cursorValue(const QString& cursor, const QString& field)
{
    engine::Alias* c = core::session().alias(cursor);
    return c && !c->eof() ? c->field(field).toInt() : 0;
}

bool commitRowChange(QObject* owner, const QString& table, qint64 id,
                     const std::function<bool(engine::Alias&)>& change)
{
    const QString name = openWorkArea(table, owner, id);
    engine::Alias* a = name.isEmpty() ? nullptr : core::session().alias(name);
    // The Id is compared again so that change is not applied to some other row the area happens to
    // stand on.
    if (!a || a->eof() || a->field(personedit::kId).toInt() != id) return false;
    // A change that returns false stops here, before UpdateRecord is reached.
    return change(*a) && core::UpdateRecord(*a);
}

bool takeGridDoubleClick(ogrid* grid, QObject* watched, QEvent* e, const std::function<void()>& run)
{
    if (e->type() != QEvent::MouseButtonDblClick || !grid || watched != grid->viewport()) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    // indexAt expects viewport coordinates, which the event has because it was sent to the
    // viewport.
    const QModelIndex at = grid->indexAt(me->position().toPoint());
    if (me->button() != Qt::LeftButton || !at.isValid()) return true;
    // The row must be current before run, which may read the cursor's current row.
    if (at != grid->currentIndex()) grid->setCurrentIndex(at);
    run();
    return true;
}

void chainTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* before = nullptr;
    for (QWidget* w : widgets) {
        if (before && before != w) QWidget::setTabOrder(before, w);
        before = w;
    }
}

} // namespace ui
