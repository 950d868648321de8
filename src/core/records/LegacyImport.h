#pragma once
// The one-off imports of the lists kept before this program: the older table set of minors and
// parents (DBF files `S_Resh`, `S_Sch`, `S_Org`, `S_St`, `S_Ul`, `S_Work`, `Roditel`, `Nesover`,
// `Doc`, `SVZ_Addr`, `SVZ_Work`, `SVZ_Sch`, `SVZ_Prix`, `SVZ_Rod`) and a town's two workbooks
// (minors in "дети.xls", parents in "Взрослые.xls").
//
// Each replaces what it imports: the rows of every table it fills are marked deleted first. So
// each runs only after the user said yes to a question that names those tables, and only after
// an archive of the data folder was made. Every new row takes its key from the key counter, the
// older codes being mapped to the new keys, so no key meets a row marked deleted or a key taken
// later. Everything is written in one transaction: a failure or a stop leaves the data as it was.
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace core::records {

// Progress: step n of total with its notice; false stops the import (nothing is kept).
using ImportProgress = std::function<bool(int n, int total, const QString& notice)>;

// Reads a workbook's sheet as rows of cell texts from the first row and column; false with `error`.
using SheetReader = std::function<bool(const QString& path, const QString& sheet, QVector<QStringList>* rows,
                                       QString* error)>;

struct LegacyImportResult
{
    bool ran = false;       // false: nothing was changed
    bool refused = false;   // the user said no to the question
    bool cancelled = false; // the progress asked to stop
    QString error;          // why it did not run or failed
    QString archive;        // the archive made before the import
    int persons = 0, materials = 0, addresses = 0, employment = 0, links = 0, handbookRows = 0;
    int skipped = 0; // source rows that named a person or document not in the sources
};

// The tables each import replaces, as "caption (Table)", for the question and the report.
QStringList legacyReplacedTables();
QStringList zrlReplacedTables();

// The question asked before an import.
QString legacyQuestion(const QString& folder, const QStringList& tables);
inline const QString kImportTitle = QStringLiteral("Импорт");
inline const QString kImportDone = QStringLiteral("Импорт окончен");

// The older table set in `folder` (file names in any letter case). `town`, when given, becomes
// the town of the imported addresses and streets. The case tables must be open.
LegacyImportResult importLegacy(const QString& folder, const QString& town,
                                const ImportProgress& progress = {});

// The workbooks "дети.xls" (sheet "База данных по малолеткам") and "Взрослые.xls" (sheet
// "Родители") in `folder`, read through `reader`, of the town `town` (required): it begins every
// imported address, and an inspector's name that holds it counts as no inspector.
LegacyImportResult importZrl(const QString& folder, const QString& town, const SheetReader& reader,
                             const ImportProgress& progress = {});

inline const QString kChildrenBook = QStringLiteral("дети.xls");
inline const QString kChildrenSheet = QStringLiteral("База данных по малолеткам");
inline const QString kParentsBook = QStringLiteral("Взрослые.xls");
inline const QString kParentsSheet = QStringLiteral("Родители");

} // namespace core::records
