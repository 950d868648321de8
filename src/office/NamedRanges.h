#pragma once
// Values written into the defined names of the workbook being filled (between ExcelCreate and
// ExcelPrint). A name the workbook does not define is skipped without a message, so one filler
// serves templates that carry only some of its names.
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace office {

using NamedValues = QVector<QPair<QString, QString>>;

// Writes each text into the first cell of the range of that name, in the order given. The names
// the workbook lacks go to `missing` when given. False when the office call itself failed.
bool setNamedRanges(const NamedValues& values, QStringList* missing = nullptr);

// The defined names of the workbook being filled; empty when none is open.
QStringList namedRanges();

} // namespace office
