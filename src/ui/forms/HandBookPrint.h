#pragma once
// The handbooks' printed list, shared by the local and the server handbook: the undeleted rows
// of the cursor in its order, the grid's columns with their captions as a bordered table in a new
// workbook, the window's title above; the cursor's row is left where it was.
#include <QString>
#include <QVector>

namespace engine {
class Alias;
}

namespace ui {

struct GridColumn;

// Writes and prints (or shows, as `mode` says) the workbook; false when none was made.
bool printHandbookRows(engine::Alias* a, const QVector<GridColumn>& cols, const QString& title,
                       const QString& mode, const QString& fileName);

} // namespace ui
