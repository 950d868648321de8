#pragma once
// Files of the user's own opened in LibreOffice: a document or workbook shown in a visible office
// window and left open there, and the cells of one sheet of a workbook read as the texts the
// sheet shows (for the one-off imports of older lists).
#include <QString>
#include <QStringList>
#include <QVector>

namespace office {

// Opens the file itself (a template too, not a new document from it) for editing in a visible
// office window and lets go of it. False with `error` when the office is missing, cannot show a
// window here (no display) or does not open the file.
bool openVisibleDocument(const QString& path, QString* error = nullptr);

// Reads the used area of the sheet `sheet` of a workbook, row by row from the first row, each
// cell as the text the sheet shows ("12" for the number 12, a date as it is formatted). The
// workbook is opened hidden and read-only and closed again. False with `error` when the file or
// the sheet cannot be read.
bool readSheetTexts(const QString& path, const QString& sheet, QVector<QStringList>* rows,
                    QString* error = nullptr);

} // namespace office
