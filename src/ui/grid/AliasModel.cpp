#include "ui/grid/AliasModel.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/UserInterface.h"
#include "engine/Session.h"

namespace ui {

namespace {
constexpr int kPagesKept = 64;
}

QString GridColumn::fieldName() const
{
    const int dot = source.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? source.mid(dot + 1) : source).trimmed();
}

AliasModel::AliasModel(QObject* parent) : QAbstractTableModel(parent) {}

void AliasModel::setAlias(const QString& alias)
{
    alias_ = alias.trimmed();
    reload();
}

engine::Alias* AliasModel::alias() const { return alias_.isEmpty() ? nullptr : core::session().alias(alias_); }

int AliasModel::fieldIndexOf(const QString& source) const
{
    engine::Alias* a = alias();
    if (!a) return -1;
    QString s = source.trimmed();
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        if (s.left(dot).compare(alias_, Qt::CaseInsensitive) != 0) return -1;
        s = s.mid(dot + 1);
    }
    return a->schema().indexOf(s);
}

void AliasModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

void AliasModel::reload()
{
    beginResetModel();
    pages_.clear();
    pageOrder_.clear();
    engine::Alias* a = alias();
    count_ = a ? a->count() : 0;
    markColumn_ = a ? a->schema().indexOf(core::kGridForeColor) : -1;
    for (GridColumn& c : columns_) {
        c.fieldIndex = fieldIndexOf(c.source);
        if (a && c.fieldIndex >= 0) c.memo = a->schema().at(c.fieldIndex).type == engine::FieldType::Memo;
    }
    endResetModel();
}

void AliasModel::invalidateRows()
{
    pages_.clear();
    pageOrder_.clear();
    if (count_ > 0) emit dataChanged(index(0, 0), index(int(count_) - 1, qMax(0, int(columns_.size()) - 1)));
}

const engine::Alias::RowView* AliasModel::rowView(int row) const
{
    if (row < 0 || row >= count_) return nullptr;
    const qint64 page = row / kPageSize;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        engine::Alias* a = alias();
        if (!a) return nullptr;
        QVector<engine::Alias::RowView> rows;
        if (!a->readOrdered(page * kPageSize, kPageSize, &rows)) return nullptr;
        if (pageOrder_.size() >= kPagesKept) pages_.remove(pageOrder_.takeFirst());
        pageOrder_.append(page);
        it = pages_.insert(page, std::move(rows));
    }
    const int at = row % kPageSize;
    return at < it->size() ? &it->at(at) : nullptr;
}

qint64 AliasModel::recnoAt(int row) const
{
    const engine::Alias::RowView* r = rowView(row);
    return r ? r->recno : 0;
}

int AliasModel::rowOf(qint64 recno) const
{
    engine::Alias* a = alias();
    if (!a || recno <= 0) return -1;
    // The pages already read answer without asking the file.
    for (auto it = pages_.cbegin(); it != pages_.cend(); ++it)
        for (int i = 0; i < it->size(); ++i)
            if (it->at(i).recno == recno) return int(it.key() * kPageSize + i);
    const qint64 pos = a->positionOf(recno);
    return pos < 0 || pos >= count_ ? -1 : int(pos);
}

void AliasModel::pendingOverlay(int row, int column, engine::Value* v) const
{
    engine::Alias* a = alias();
    if (!a || !a->hasPendingChange() || a->eof()) return;
    const engine::Alias::RowView* r = rowView(row);
    if (r && r->recno == a->recNo()) *v = a->field(column);
}

engine::Value AliasModel::fieldValue(int row, const QString& field) const
{
    engine::Alias* a = alias();
    const engine::Alias::RowView* r = rowView(row);
    if (!a || !r) return {};
    const int i = a->schema().indexOf(field);
    if (i < 0 || i >= r->values.size()) return {};
    engine::Value v = r->values.at(i);
    pendingOverlay(row, i, &v);
    return v;
}

engine::Value AliasModel::value(int row, int column) const
{
    if (column < 0 || column >= columns_.size()) return {};
    const GridColumn& c = columns_.at(column);
    const engine::Alias::RowView* r = rowView(row);
    if (!r || c.fieldIndex < 0 || c.fieldIndex >= r->values.size()) return {};
    engine::Value v = r->values.at(c.fieldIndex);
    pendingOverlay(row, c.fieldIndex, &v);
    return v;
}

QString AliasModel::displayText(const engine::Value& v, const engine::Field* f, bool memo)
{
    using K = engine::Value::Kind;
    switch (v.kind()) {
    case K::Null: return {};
    case K::Logical: return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case K::Number:
    case K::Integer:
        return engine::formatNumber(v.toDouble(), f && f->type != engine::FieldType::Integer ? f->decimals : -1);
    case K::Text: {
        if (memo) return v.toString().trimmed().left(kMemoShown);
        return v.toString();
    }
    default: return v.toDisplay();
    }
}

QColor AliasModel::fromRgbNumber(qint64 n) { return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF)); }

qint64 AliasModel::rgbNumber(const QColor& c) { return c.red() + c.green() * 256 + qint64(c.blue()) * 65536; }

void AliasModel::setCurrentRecno(qint64 recno)
{
    if (recno == currentRecno_) return;
    const int before = rowOf(currentRecno_);
    currentRecno_ = recno;
    if (!shading_) return;
    const int after = rowOf(recno);
    const int last = qMax(0, int(columns_.size()) - 1);
    if (before >= 0) emit dataChanged(index(before, 0), index(before, last), {Qt::BackgroundRole});
    if (after >= 0) emit dataChanged(index(after, 0), index(after, last), {Qt::BackgroundRole});
}

void AliasModel::setRowShading(bool on, const QColor& color)
{
    shading_ = on;
    shade_ = color;
}

int AliasModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(count_); }

int AliasModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant AliasModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const GridColumn& c = columns_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        engine::Alias* a = alias();
        const engine::Field* f = a && c.fieldIndex >= 0 ? &a->schema().at(c.fieldIndex) : nullptr;
        const engine::Value v = value(index.row(), index.column());
        if (role == Qt::EditRole && f && f->type == engine::FieldType::Memo) return v.toString();
        return displayText(v, f, c.memo);
    }
    case Qt::TextAlignmentRole:
        switch (c.alignment) {
        case 1: return int(Qt::AlignRight | Qt::AlignVCenter);
        case 2: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::BackgroundRole: {
        const engine::Alias::RowView* r = rowView(index.row());
        if (!r) return {};
        if (shading_ && r->recno == currentRecno_) return shade_;
        if (markColumn_ >= 0 && markColumn_ < r->values.size()) {
            const qint64 mark = r->values.at(markColumn_).toInt();
            if (mark != core::kGridForeColorWhite && mark != 0) return fromRgbNumber(mark);
        }
        return {};
    }
    default: return {};
    }
}

QVariant AliasModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && section >= 0 && section < columns_.size()) {
        if (role == Qt::DisplayRole) return columns_.at(section).caption;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    }
    if (o == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags AliasModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid() && columns_.at(index.column()).fieldIndex >= 0) f |= Qt::ItemIsEditable;
    return f;
}

bool AliasModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) return false;
    const GridColumn& c = columns_.at(index.column());
    engine::Alias* a = alias();
    if (!a || c.fieldIndex < 0) return false;
    const qint64 recno = recnoAt(index.row());
    if (recno <= 0) return false;
    if (a->recNo() != recno && !a->go(recno)) return false;
    const engine::Field& f = a->schema().at(c.fieldIndex);
    engine::Value v;
    if (!engine::Value::fromDisplay(value.toString(), f.type, &v)) {
        core::ui().message(QStringLiteral("Неверное значение: ") + value.toString(), QStringLiteral("Ошибка"),
                           core::Icon::Stop);
        return false;
    }
    if (!a->setField(f.name, v)) {
        core::ui().message(a->lastError(), QStringLiteral("Ошибка"), core::Icon::Stop);
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), int(columns_.size()) - 1));
    return true;
}

} // namespace ui
