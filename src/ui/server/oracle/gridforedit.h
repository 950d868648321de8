#pragma once
// The grid that edits the rows of a server child table in place: the rows live in a local cursor
// with the marker column `Edit` ("Add" new, "Edit" changed, "Del" to delete), shown as a picture
// in the first column; nothing reaches the server until the window is saved, and then every
// update, deletion and insert goes in one server transaction: all of them or none.
#include "ui/server/oracle/ogrid.h"

#include <QString>
#include <QVector>

namespace ui::oracle {

class gridforedit : public ogrid
{
    Q_OBJECT
  public:
    explicit gridforedit(QWidget* parent = nullptr, const QString& name = QStringLiteral("GridForEdit"));
    ~gridforedit() override;

    // The marker column and its values.
    static inline const QString kMarker = QStringLiteral("Edit");
    static inline const QString kAdd = QStringLiteral("Add");
    static inline const QString kEditMark = QStringLiteral("Edit");
    static inline const QString kDel = QStringLiteral("Del");
    // The marker pictures.
    static inline const QString kPictureAdd = QStringLiteral("zap_add.bmp");
    static inline const QString kPictureEdit = QStringLiteral("minipencil.bmp");
    static inline const QString kPictureDel = QStringLiteral("zap_del.bmp");
    static inline const QString kPictureNone = QStringLiteral("empty.bmp");

    // The fields written back when the form closes with Save ("*": every field but `Edit`);
    // empty: the close writes nothing.
    QString FieldList;

    // The start-up: header look, EditInGrid, then the server grid's start-up. The host has set the
    // record source, RealName and the columns before (the first column is the marker column).
    void Init();
    // Every typed change of a cell runs MetkaEdit.
    void EditInGrid();
    // A row with a key (Id not 0) becomes "Edit" (also from "Del"); a row without one keeps its
    // marker ("Add" stays "Add").
    void MetkaEdit();

    // Host operations: a new row ("Add") with the given values, the current row marked "Del".
    bool AddRow(const QVector<QPair<QString, engine::Value>>& values = {});
    bool DeleteRow();

    // Writes the cursor back to the server: updates of the "Edit" rows (into UpdateTable when
    // set, else `table`), deletions of the "Del" rows with a key, inserts of the "Add" rows into
    // `table` (a new key, then every listed field), all in one server transaction. On a failure
    // everything is rolled back, the cursor and its markers stay as they were, the server's
    // message is shown and the result is false. `table` defaults to the record source and
    // `fieldList` to "*" (every field but `Edit`; the list must hold `Id`).
    bool UpdateRecord(const QString& table = QString(), const QString& fieldList = QStringLiteral("*"));

    // The close step: when the form's Exit is "Save" and a field list is given, UpdateRecord into
    // RealName; on success (or with nothing to write) the cursor is closed and true returned. A
    // failed write keeps the cursor (the window may stay open with the edits) and returns false.
    // Closing the form after Save runs it with FieldList (a failed write keeps the form open);
    // a grid released without it closes its cursor and writes nothing.
    bool Destroy(const QString& fieldList);
    bool Destroy() { return Destroy(FieldList); }

    // The message shown when the write-back failed, before the server's own text.
    static inline const QString kSaveFailed = QStringLiteral("Изменения не сохранены:");

  protected:
    void commitData(QWidget* editor) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void onCellWritten(const QModelIndex& topLeft);
    bool closed_ = false;
    bool committing_ = false;
    bool editInGrid_ = false;
    bool watching_ = false;
};

} // namespace ui::oracle
