#pragma once
// The users' own registers: a definition of `ReportsList` names the columns of a list cursor
// (`SQLText`, checked against the column catalogue `ImageReports`) that are printed from the
// rows the list shows, in its query order, into a spreadsheet or word-processor template kept in
// "Шаблоны\Реестры\<list code>\".
#include <QString>
#include <QStringList>

namespace documents {

inline const QString kReportsTable = QStringLiteral("ReportsList");
inline const QString kCatalogueTable = QStringLiteral("ImageReports");
inline const QString kErrorTitle = QStringLiteral("Ошибка");

// The catalogue's fields for a list code (trimmed, letter case ignored; an empty code: every
// row), upper case, with their captions, in catalogue order.
struct CatalogueField
{
    QString name;
    QString caption;
};
QVector<CatalogueField> catalogueFields(const QString& listCode);

// Splits a register's column list at commas and checks each item: a plain column name (letters,
// digits, "_") that the catalogue offers for the list code. True with the upper-cased names in
// `columns`; false with a message text naming the first bad item in `error`. An empty list is
// valid and means every column of the list query.
bool checkRegisterColumns(const QString& listCode, const QString& sqlText, QStringList* columns,
                          QString* error);

// A template name is a plain file name inside the register folder: no separators, no "..", no
// drive. An empty name is allowed (a definition not yet given one).
bool isTemplateFileName(const QString& name);

// The query program behind a list cursor name ("VW_Protokol" → "Protokol"); empty when unknown.
QString queryOfCursor(const QString& cursorName);

// Prints the register `id` over the rows of the list cursor `listCursor`, reading them afresh
// through the query program of `queryCursor`. True when the document was made and shown.
bool printRegister(qint64 id, const QString& listCursor, const QString& queryCursor);

} // namespace documents

namespace ui {

// Registers `Reports` (the register print, run from a list's print menu).
void registerReportsPrint();

} // namespace ui
