#pragma once
// The grid of every list, handbook, picker and detail table: a view over an alias (AliasModel)
// with a stable grid code `CodeGrid` under which each user's column layout (`ShowColumn`) and
// fonts and heights (`GridDesign`) are kept, a row of the column-filter cursor `FilterView` per
// shown column, yellow bold headers captioned from the database, the commit of a changed row
// before the user leaves it (with the calls of its command group around each row change), the
// current row's shade and the toolbar's row counter, the cell summator, and the export of all or
// the marked rows to a spreadsheet.
#include "ui/controls/GridColumns.h"
#include "ui/grid/AliasModel.h"

#include <QTableView>
#include <functional>

namespace ui {

class oform;

// What a grid calls on its record command group around a row change.
class GridPartner
{
  public:
    virtual ~GridPartner() = default;
    virtual void SelectDbf() = 0;
    virtual void RefreshGo() = 0;
};

// The main toolbar's grid navigator as grids see it; installed by the toolbar.
class GridNavigatorSink
{
  public:
    virtual ~GridNavigatorSink() = default;
    virtual void setCodeGrid(const QString& code) = 0;
    virtual void Refresh() = 0;
    virtual void setRecNoText(const QString& text) = 0;
};
void setGridNavigator(GridNavigatorSink* sink);
GridNavigatorSink* gridNavigator();

class ogrid : public QTableView, public GridColumns
{
    Q_OBJECT
  public:
    explicit ogrid(QWidget* parent = nullptr, const QString& name = QStringLiteral("oGrid"));
    ~ogrid() override;

    static inline const QString kHeaderDefault = QStringLiteral("Header1");

    QString NameCommandButton = QStringLiteral("ManipulateDbfFull");
    bool SaveColumn = false;
    QString RealName;
    QString Databases;
    QString RowColor = QStringLiteral("212,208,200");
    qint64 RecNo = 0;
    int HeaderHeight = 23;
    int RowHeight = 23;

    // The record source: an open alias. The grid follows its record pointer.
    void setRecordSource(const QString& alias);
    QString RecordSource() const { return model_->aliasName(); }
    engine::Alias* alias() const { return model_->alias(); }
    AliasModel* aliasModel() const { return model_; }

    // The columns the grid was designed with, offered by ListColumns() without arguments.
    void addColumn(const QString& source, const QString& caption, int width = 0, int alignment = 0,
                   bool shown = true);
    void clearDesignedColumns() { designed_.clear(); }

    // GridColumns
    QString CodeGrid() const override;
    void SaveColumns() override;
    void CreateColumn() override;
    void HeaderProp() override { HeaderProp(false); }
    QWidget* gridWidget() override { return this; }

    void HeaderProp(bool ltlAllHeader);
    // Offers the grid's columns to the user's layout; a host overrides it to offer others.
    virtual bool ListColumns();
    // Registers one column for the user when he has no row for it; -1 order: after the last.
    bool ListColumns(const QString& ltcNameField, const QString& ltcCaption, bool ltlShow, int ltnWidth,
                     int ltnAlignment, int ltnOrder = -1, const QString& ltcAlias = QString());
    void LoadGridDesign();
    // Exports all rows, or the marked ones, to a new spreadsheet; false when nothing was made.
    bool Print(bool ltlMark);

    // Reads the rows again and stands on the alias's current row.
    void Refresh();
    // Puts the grid's current row on the alias's record pointer (after a move made by code).
    void syncToAlias();

    std::function<void(int)> BeforeRowCol;
    std::function<void(int)> AfterRowCol;

    // The value a cell exports: a time of day (five characters, ":" third) and other texts
    // trimmed, dates as dd.mm.yyyy, others unchanged.
    static QVariant exportValue(const engine::Value& v);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // The steps around a change of row or column (the command group, the commit, the hooks, the
    // navigator); a derived grid may add its own around them.
    virtual void beforeRowColChange(int column);
    virtual void afterRowColChange(int column);

  private:
    oform* form() const;
    GridPartner* partner() const;
    void applyColumns(const QVector<GridColumn>& columns);
    void updateFilterView(const QVector<GridColumn>& columns, const QVector<int>& orders);
    QColor rowColor() const;

    struct Designed
    {
        QString source, caption;
        int width = 0, alignment = 0;
        bool shown = true;
    };
    AliasModel* model_;
    QVector<Designed> designed_;
    QStringList offered_; // what ListColumns registered during CreateColumn
    bool creating_ = false;
    mutable QString code_;
    bool syncing_ = false;
    bool summator_ = false;
    int fontSize_ = 0;
};

} // namespace ui
