/*
 * Moves the current row of an alias one place by exchanging its order value with that of the
 * neighbouring shown row. A button click selects the alias, hands it to moveRow and then runs the
 * common end of the click, whatever the move returned. moveRow works on a snapshot of the shown
 * rows: it reads them, removes ties, takes the two values and only then writes them. The snapshot
 * has to stay in shown order and in step with the table, since both the neighbour and the values
 * come from it.
 */
#include "ui/controls/order.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"

#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

struct Place
{
    qint64 recno = 0;
    double order = 0;
};

// The shown rows of the alias in its current order and filter, with their `Order`.
bool shownRows(engine::Alias& a, QVector<Place>* out)
{
    for (bool ok = a.goTop(); !a.eof(); ok = a.skip(1)) {
        if (!ok) return false;
        out->append({a.recNo(), a.field(order::kOrderField).toDouble()});
    }
    return true;
}

bool writeOrder(engine::Alias& a, qint64 recno, double value)
{
    return a.go(recno) && a.setField(order::kOrderField, engine::Value::number(value));
}

// Rows sharing an `Order` give no defined place to move to: the rows are numbered 1, 2, 3...
// by their `Order`, ties kept in their shown order. Only changed values are written.
bool renumberWhenTied(engine::Alias& a, QVector<Place>* rows)
{
    // Sorts indexes and leaves `rows` itself in shown order, because moveRow finds the neighbour
    // by its position there.
    QVector<int> byOrder(rows->size());
    for (int i = 0; i < rows->size(); ++i)
        byOrder[i] = i;
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [rows](int l, int r) { return rows->at(l).order < rows->at(r).order; });
    bool tied = false;
    // Equal values stand side by side after the sort, so comparing each with the one before finds
    // every tie.
    for (int k = 1; k < byOrder.size(); ++k)
        if (rows->at(byOrder[k]).order == rows->at(byOrder[k - 1]).order) tied = true;
    if (!tied) return true;
    // Orders 1, 1, 3 become 1, 2, 3 with one write: the first and third rows already hold their
    // number.
    for (int k = 0; k < byOrder.size(); ++k) {
        Place& p = (*rows)[byOrder[k]];
        const double value = k + 1;
        if (p.order == value) continue;
        if (!writeOrder(a, p.recno, value)) return false;
        // Keeps the snapshot equal to the table; moveRow takes the values to exchange from it.
        p.order = value;
    }
    return true;
}

} // namespace

order::order(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    up_ = new PictureButton(this);
    up_->setObjectName(QStringLiteral("cmdUp"));
    up_->setPicture(QStringLiteral("go-up"), QStyle::SP_ArrowUp);
    up_->setToolTip(kTipUp);
    down_ = new PictureButton(this);
    down_->setObjectName(QStringLiteral("cmdDown"));
    down_->setPicture(QStringLiteral("go-down"), QStyle::SP_ArrowDown);
    down_->setToolTip(kTipDown);
    connect(up_, &QPushButton::clicked, this, [this] { UpClick(); });
    connect(down_, &QPushButton::clicked, this, [this] { DownClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    setTabOrder(up_, down_);
}

void order::UpClick()
{
    click(-1);
}
void order::DownClick()
{
    click(+1);
}

engine::Alias* order::table() const
{
    engine::Session& s = core::session();
    const QString name = m_nameTable.trimmed();
    return name.isEmpty() ? s.selected() : s.alias(name);
}

void order::click(int step)
{
    {
        // The inner block ends the guard before finishClick, so `AfterValid` runs outside its
        // scope.
        engine::Session::SelectGuard guard(core::session());
        if (engine::Alias* a = table()) {
            core::session().select(a->name());
            moveRow(*a, step);
        }
    }
    finishClick();
}

bool order::moveRow(engine::Alias& a, int step)
{
    if (!a.has(kOrderField) || a.eof()) return false;
    // A new row gets its record number from its commit, which any move would run anyway.
    if (a.recNo() < 0 && !core::session().runCommitHook(a)) return false;
    const qint64 current = a.recNo();
    if (current <= 0) return false;

    QVector<Place> rows;
    const bool read = shownRows(a, &rows);
    // Every exit after the rows are read goes through here, as reading and writing move the record
    // pointer.
    auto back = [&a, current](bool result) {
        if (a.eof() || a.recNo() != current) a.go(current);
        return result;
    };
    if (!read) return back(false);
    int at = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).recno == current) at = i;
    const int other = at + step;
    // A row that is not shown has at = -1, and step +1 would then make `other` 0, a valid place;
    // hence the separate test of `at`.
    if (at < 0 || other < 0 || other >= rows.size()) return back(false);

    if (!renumberWhenTied(a, &rows)) return back(false);
    // Copied after the renumbering, which may have changed both. With 1, 2, 3 and the second row
    // moving up, the first row gets 2 and the current one gets 1.
    const Place mine = rows.at(at);
    const Place theirs = rows.at(other);
    if (!writeOrder(a, theirs.recno, mine.order)) return back(false);
    if (!a.go(current)) {
        // The neighbour's change could not be committed: it is dropped, so nothing moved.
        a.revert();
        return back(false);
    }
    a.setField(kOrderField, engine::Value::number(theirs.order));
    return back(true);
}

void order::finishClick()
{
    if (QWidget* host = parentWidget()) {
        QWidget* grid = host->findChild<QWidget*>(m_nameGrid.trimmed(), Qt::FindDirectChildrenOnly);
        if (!grid) grid = host->findChild<QWidget*>(m_nameGrid.trimmed());
        // The search starts at the parent, so it can also find this widget when the names agree.
        if (grid && grid != this) grid->setFocus(Qt::OtherFocusReason);
    }
    if (AfterValid) AfterValid();
}

} // namespace ui
