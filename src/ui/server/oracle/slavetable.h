#pragma once
// The child rows of the record a server window edits, read by the container itself into a cursor
// named as the child table, edited in place in an editing grid whose marker column `Edit` keeps
// what became of each row ("Add", "Edit", "Del"). Nothing reaches the server before `Save` (the
// window's Save, or its closing with Save): then every changed row is updated, every row marked
// for deletion deleted and every new row inserted, as one unit (inside the caller's transaction
// when one is open), and the rows are read again.
#include "ui/server/oracle/slavebase.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace ui {
class GroupButton;
}

namespace ui::oracle {

class gridforedit;

class slavetable : public QWidget
{
    Q_OBJECT
  public:
    // The texts shown are those of the other child-row container.
    static inline const QString& kTipAdd = slavebase::kTipAdd;
    static inline const QString& kTipDel = slavebase::kTipDel;
    static inline const QString& kErrorTitle = slavebase::kErrorTitle;
    static inline const QString& kSaveFailed = slavebase::kSaveFailed;
    static inline const QString& kBadSetting = slavebase::kBadSetting;
    static inline const QString kMarker = QStringLiteral("Edit");
    // The grid's designed columns.
    static constexpr int kDesignedColumns = 10;

    explicit slavetable(QWidget* parent = nullptr, const QString& name = QStringLiteral("slavetable"));
    ~slavetable() override;

    QString NameTable;       // the child table on the server and the name of its cursor
    int ColumnCount = 1;     // grid columns used
    QString NameTableParent; // the master table; its cursor holds the current master row
    // Fields written back by Save, comma-separated ("*": every field of the cursor but the marker).
    QString NameFieldSave = QStringLiteral("Id");
    // Column sources in column order, comma-separated: "!" stands for the cursor and a point, ";"
    // inside an item for a comma. The first is the marker column.
    QString NameFieldShow = QStringLiteral("Edit,");
    // The designed widths of the ten columns and the captions of the columns after the marker
    // (a column without one is captioned with its field's name).
    QVector<int> ColumnWidths{20, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    QStringList ColumnCaptions;

    ui::GroupButton* cmdAdd;
    ui::GroupButton* cmdDel;
    gridforedit* oGrid;

    // Reads the child rows of the record `pnIdEdit` names (every column and the marker of ten
    // blanks) into the cursor `NameTable`; false when the names do not pass or the read failed.
    bool Select();
    // The grid's start-up once the properties are set: the rows read, the columns laid out. When
    // the read fails the grid is not made (it stays hidden, the buttons disabled) and the result
    // is false.
    bool Init();

    void AddClick();
    void DelClick();

    // Writes every marked row with the fields of NameFieldSave as one unit and reads the rows
    // again. False when the server refused any of it: nothing of it stays on the server, the
    // rows and their markers stay as typed, and the server's message has been shown.
    bool Save();
    // Whether any row carries a marker.
    bool hasUnsent() const;
    QString lastError() const { return lastError_; }

    // The column sources as the grid takes them: "!" expanded, ";" turned into ",".
    QStringList columnSources() const;
    // The fields Save writes: NameFieldSave checked against the cursor ("*" expanded); empty,
    // with the bad name in `bad`, when a name is not a field of the cursor or `Id` is missing.
    QStringList fieldsToSave(QString* bad = nullptr) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void layColumns();
    bool inited_ = false;
    QString lastError_;
};

} // namespace ui::oracle
