#pragma once
// The rows of an open table or cursor as a grid shows them: in the alias's current order and
// filter, read a page at a time as the view asks for them (never every row at once), with the
// pending change of the current row shown as typed. Cells are edited through the alias's row
// buffer: an edit moves the record pointer to its row first, so leaving a changed row commits it.
// Any write through the session (a commit by whoever made it) drops the rows read so far, so the
// grid always shows what is stored.
#include "engine/Alias.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QVector>
#include <functional>
#include <memory>

namespace ui {

class CellExpression;

struct GridColumn
{
    QString source;      // the column's expression as registered ("VW_Children.FIO", "Trim(VW_X.Name)")
    QString caption;
    int fieldIndex = -1; // the alias's column it shows; -1: an expression or no source
    bool memo = false;   // a long text shows its first 240 characters
    int alignment = 0;   // 0 left, 1 right, 2 centre
    int width = 0;       // 0: fitted to the content
    QString fieldName() const;
};

class AliasModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit AliasModel(QObject* parent = nullptr);

    void setAlias(const QString& alias);
    const QString& aliasName() const { return alias_; }
    engine::Alias* alias() const;

    void setColumns(const QVector<GridColumn>& columns);
    const QVector<GridColumn>& columns() const { return columns_; }
    // Resolves a column expression against the alias: "alias.field", "field"; -1 when none.
    int fieldIndexOf(const QString& source) const;
    // Whether a column's source reads as an expression over the row (a plain field aside); a
    // column whose source is neither shows empty.
    bool isExpressionColumn(int column) const;

    // Reads the rows again (count and pages) after the data or the order changed.
    void reload();
    // Drops the pages read so far but keeps the row count (after an edit of shown rows).
    void invalidateRows();
    // Drops the pages and repaints when anything was written since they were read; true then.
    bool refreshIfChanged();

    qint64 recnoAt(int row) const;
    // The row of a record, or -1 when the order and filter leave it out.
    int rowOf(qint64 recno) const;
    engine::Value value(int row, int column) const;
    engine::Value fieldValue(int row, const QString& field) const;

    // Painting: the current row in `color` when shading is on, marked rows of a list cursor in
    // their `GridForeColor`.
    void setCurrentRecno(qint64 recno);
    void setRowShading(bool on, const QColor& color);
    void setEditable(bool on) { editable_ = on; }

    static constexpr int kPageSize = 128;
    static constexpr int kMemoShown = 240;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Display text of a value in the program's environment.
    static QString displayText(const engine::Value& v, const engine::Field* f, bool memo);
    // A colour kept as the run time's RGB number (red + green·256 + blue·65536).
    static QColor fromRgbNumber(qint64 n);
    static qint64 rgbNumber(const QColor& c);

  private:
    const engine::Alias::RowView* rowView(int row) const;
    void pendingOverlay(int row, int column, engine::Value* v) const;
    void dropStalePages() const;
    void resolveColumns();

    QString alias_;
    QVector<GridColumn> columns_;
    mutable qint64 count_ = 0;
    mutable QHash<qint64, QVector<engine::Alias::RowView>> pages_;
    mutable QVector<qint64> pageOrder_;
    mutable quint64 pagesSerial_ = 0; // the session's write count when the pages were read
    quint64 notifiedSerial_ = 0;      // ... when the view was last told to repaint
    QVector<std::shared_ptr<const CellExpression>> expressions_; // per column; null for a field
    qint64 currentRecno_ = 0;
    bool shading_ = false;
    QColor shade_;
    int markColumn_ = -1;
    bool editable_ = true;
};

} // namespace ui
