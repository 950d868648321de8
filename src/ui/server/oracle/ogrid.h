#pragma once
// The grid of every server window: the local grid with a grid code formed from its object path,
// the user's fonts and heights in the server table `GridDesign`, the columns of a server view
// built from `ListView`/`ListViewField` with the user's shown columns, widths and order from the
// server table `ViewFieldDesign`, every view column registered in the column filter cursor
// `FilterView`, marks kept across a requery and the export of all or the marked rows.
#include "ui/grid/ogrid.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace ui::oracle {

// The metadata cursor that lives while the columns are built.
inline const QString kCreateColumnCursor = QStringLiteral("tmpCreateColumn");
inline const QString kViewFieldDesign = QStringLiteral("ViewFieldDesign");
inline const QString kServerGridDesign = QStringLiteral("GridDesign");
// The mark colour of a marked list row, as the run time's RGB number of (0, 140, 255).
constexpr qint64 kMarkedColor = 0 + 140 * 256 + 255 * 65536;

// The one rule by which a view's name matches the names stored for it (metadata, the users'
// design rows, `FilterView`): blanks around ignored, letter case ignored.
bool sameViewName(const QString& a, const QString& b);
// A view's or user's name as the design rows store it: trimmed and upper-cased.
QString viewKey(const QString& name);

// One column of a view: its metadata row, with the user's design merged in.
struct ViewColumn
{
    qint64 id = 0;   // ListViewField.Id
    QString name;    // the column's name in the view
    QString caption; // trimmed; empty when null
    bool captionNull = false;
    int visible = 1; // 1 shown, 0 hidden
    int width = 0;
    int orders = 0; // place number
    int recNo = 0;  // 1-based position among the view's metadata rows (the list item)
};

// The metadata rows of a view in ascending ListViewField.Orders (equal values by Id); false when
// the query failed (logged by the data access).
bool readViewColumns(const QString& view, QVector<ViewColumn>* out);

// The user's design row of a view as stored.
struct ViewDesignRow
{
    qint64 id = -1;                 // -1: no row could be read
    QString visible, width, orders; // the stored comma lists
    QString names;                  // the column names the lists were written for
    bool namesKept = false;         // the server table has the column `Names`
};
// Reads the user's row of the view (the first by Id, names compared by sameViewName); when there
// is none and `insert`, a row is inserted and read back with empty lists. False when the read or
// the insert failed: the failure is reported and `out->id` stays −1.
bool readViewDesign(const QString& view, ViewDesignRow* out, bool insert = true);
// Merges the stored lists into `columns`. With stored names, each item follows its column by
// name, so a column added to or dropped from the metadata adds or drops only its own items: a new
// column takes its metadata values and its place after the last stored one. Without names, lists
// whose item count matches the metadata are taken by position. True when the stored lists must be
// rewritten (empty, changed metadata, or no names kept alongside yet).
bool mergeViewDesign(const ViewDesignRow& row, QVector<ViewColumn>* columns);
// The three stored lists (and the names, when the table keeps them) of the columns.
QString joinVisible(const QVector<ViewColumn>& columns);
QString joinWidth(const QVector<ViewColumn>& columns);
QString joinOrders(const QVector<ViewColumn>& columns);
QString joinNames(const QVector<ViewColumn>& columns);
// Writes the columns' lists into the user's row `id`; false, sending nothing, for a key below 1,
// and false when the server refused the update.
bool writeViewDesign(qint64 id, const QVector<ViewColumn>& columns, bool namesKept);
// For the column set-up: the view's metadata with the user's design merged in (the merged lists
// stored again when they had to be rebuilt). False when the metadata or the design row could
// not be read (reported).
bool loadViewDesign(const QString& view, QVector<ViewColumn>* columns, qint64* designId = nullptr);
// Stores the columns' visibility, widths and order (and names) as the user's design of the view.
bool saveViewDesign(const QString& view, const QVector<ViewColumn>& columns);

// A server transaction that nests: a begin outside any transaction starts one, a begin inside one
// (opened here or by anyone else on the connection) sets a save point; commit and rollback end the
// innermost level (the level that started the transaction commits or rolls back the whole). So the
// grid's write-back joins a save-point group's transaction around it. A refused commit rolls back.
bool serverBegin();
bool serverCommit();
bool serverRollback();
int serverTransactionLevel();

class ogrid : public ui::ogrid
{
    Q_OBJECT
  public:
    explicit ogrid(QWidget* parent = nullptr, const QString& name = QStringLiteral("oGrid"));
    ~ogrid() override;

    // The server view that CreateColumn shows; empty: CreateColumn builds nothing from a view.
    QString NameView;
    // The server table of in-grid updates and deletions (the editing grid); empty: the table.
    QString UpdateTable;
    // Marks (`GridForeColor`) of rows still there after a requery are put back.
    bool KeepMarks = true;

    // The grid code: the names from the nearest form down to the grid, joined by ".", upper-cased;
    // fixed once the grid stands on its form, so a later rename of the form keeps it.
    QString CodeGrid() const override;

    // The start-up steps: the grid code, the user's fonts and heights, and with SaveColumn the
    // navigator and the header look. Run once when the grid is first shown, or by the host.
    void Init();
    // The closing steps: the column design and the grid design stored, the navigator refreshed.
    // Run by the destructor when the host has not run it.
    void Destroy();

    // The user's `GridDesign` row: applied, or inserted with the present fonts and heights when
    // missing. False when the query failed (nothing applied, nothing inserted).
    bool LoadGridDesign();
    // Stores the present fonts and heights when the heights differ from the stored row.
    bool SaveGridDesign();

    // Builds the columns of NameView: the metadata, the view queried with `where` (as SQLSelect
    // takes it, "@" asking for the user's column filters) into the view cursor named as the view,
    // the cursor on the row with `Id` (the first row when none), the user's design merged, one
    // column per shown metadata row in their order. True when there is no view or the columns
    // were built; false when a query failed (the grid keeps what it showed).
    bool CreateColumn(const QString& where, qint64 Id = 0) { return CreateColumn(where, Id, {}); }
    // The same with the values of the condition's "?" marks, in order, bound by the server (never
    // written into the statement).
    virtual bool CreateColumn(const QString& where, qint64 Id, const QVector<engine::Value>& params);
    // The same query again with the last condition and its values, standing on `Id` (the current
    // row's key when 0 is not wanted: pass currentId()).
    bool Requery(qint64 Id = 0);
    // GridColumns: rebuilds from the view (the last condition, the current row), or, without a
    // view, from the columns the host designed.
    void CreateColumn() override;
    QString lastWhere() const { return lastWhere_; }
    const QVector<engine::Value>& lastParams() const { return lastParams_; }

    // The user's design merged into the metadata cursor and the view's columns registered in
    // `FilterView`; false without a view.
    bool ViewFieldDesignLoad();
    enum class SaveResult { NoView, Saved, NothingSaved };
    // The shown columns' widths (and their shown flag) stored in the user's lists.
    SaveResult ViewFieldDesignSave();
    void SaveColumns() override { ViewFieldDesignSave(); }

    // The metadata record number of a built column (its item in the design lists); 0 when none.
    int RecNoView(int column) const;
    // The view's columns as the last CreateColumn built them (metadata with the design merged).
    const QVector<ViewColumn>& viewColumns() const { return viewColumns_; }

    // The key of the current row of the record source; 0 when none.
    qint64 currentId() const;
    // Marks of the record source: key -> colour, for the rows that are not white.
    QHash<qint64, qint64> marks() const;
    void restoreMarks(const QHash<qint64, qint64>& marks);

    // The row change as the server grid runs it (the command group, the commit, the hooks, the
    // navigator); public so that hosts moving the cursor by code can run it.
    void BeforeRowColChange(int column);
    bool AfterRowColChange(int column);

    // Exports all rows, or only the marked ones, to a new workbook; false when none was made.
    // The workbook is shown (PrintMode empty), or handed to ExcelPrint with PrintMode and PrintFile.
    bool Print(bool marked);
    QString PrintMode;
    QString PrintFile;

  protected:
    void showEvent(QShowEvent* e) override;
    void beforeRowColChange(int column) override { BeforeRowColChange(column); }
    void afterRowColChange(int column) override { AfterRowColChange(column); }

  private:
    bool readGridDesign(qint64* id, QHash<QString, engine::Value>* row, bool* found) const;
    void registerFilterView(const QVector<ViewColumn>& columns);
    void onSectionResized(int logical, int oldSize, int newSize);

    QVector<ViewColumn> viewColumns_;
    QVector<int> columnRecNo_; // built column -> metadata record number
    QString lastWhere_;
    QVector<engine::Value> lastParams_;
    mutable QString codeFixed_;
    bool inited_ = false;
    bool destroyed_ = false;
    bool building_ = false;
};

// The grid registers no form of its own; kept so the server forms are wired the same way.
void registerOracleGridForms();

} // namespace ui::oracle
