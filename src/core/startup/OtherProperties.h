#pragma once
// The post-open step: run after the tables are open and the user has logged in (and again after
// every re-opening of the data). It makes the column-filter cursor, limits the grid design to the
// user, seeds the column catalogue, reads the office choice, makes the card templates' folder and
// brings data of an older version up to the program's version, each version step once per
// database.
#include "engine/Schema.h"

#include <QString>

namespace core {

// The column filters of every grid, shared by all windows while the program runs.
inline const QString kFilterView = QStringLiteral("FilterView");
// Its index tag: the grid's key, a "|" and the column's field expression, both trimmed.
inline const QString kFilterViewTag = QStringLiteral("idx");

// The data versions the upgrade steps bring the data to.
inline const QString kVersion020700 = QStringLiteral("02.07.00");
inline const QString kVersion020800 = QStringLiteral("02.08.00");
inline const QString kVersion021100 = QStringLiteral("02.11.00");
// The notice shown while a version step runs, followed by the version.
inline const QString kUpgradeNotice = QStringLiteral("Идет обновление до версии ");
// The list code that registers without one belonged to.
inline const QString kIncomingMaterialType = QStringLiteral("ВХОДЯЩИЙ МАТЕРИАЛ");

// The whole step. True when every part of it went through; false when a version step could not
// be committed (it is then left undone and runs again at the next start) or the catalogue could
// not be completed. Its only output to the user is the notices of the version steps.
bool OtherProperties();

// --- The steps, in the order OtherProperties runs them ---

// The columns of `FilterView`, in order.
engine::Schema filterViewSchema();
// Makes `FilterView` anew and empty (replacing an earlier one) with its tag `idx`; `id` is
// numbered by the cursor itself from 1 as rows are added (a row just appended shows its `id`
// once the alias has moved or been refreshed). The selected alias is kept.
bool createFilterView();
// Limits `GridDesign`, and a table open under the alias `CreateColumn`, to the rows of the
// logged-in user: trimmed `NameUser` equal to the trimmed `pcNameUser`, letter case ignored.
void restrictGridDesign();
// `plOpenOffice` from `My.OpenOffice` of the row in use (false when `My` has no row).
void readOfficeChoice();
// The card templates' folder `Шаблоны/Карточки` of the data root, made when missing.
bool createCardFolder();
// The version steps: 02.07.00 and 02.08.00 on the older settings table `MyKomiss`, the row of
// `My`, 02.11.00, and the program's version. A workstation that may not change data runs none of
// them (the data wait for one that may). False when a step failed; later steps are then skipped.
bool upgradeData();

// --- Pieces of the steps ---

// True when version `a` is lower than `b`: compared as texts of two-digit groups, outer blanks
// ignored; the empty version is lower than every other.
bool versionLower(const QString& a, const QString& b);
// The data version: `Ver_Program` of the row in use of `My`, or of `MyKomiss` while `My` has no
// row; empty when neither has one.
QString dataVersion();
// The data root: `pcPath`, or the current folder while it is not set; with a trailing "/".
QString dataRoot();

// A register's field list with the field names of the older version renamed (PROTOKOLNAME to
// HB_PROTOKOLNAME, WORKSCHOOL to WORK, PROTOKOLST to HB_STATYA, RESHENIE to HB_RESHENIE, OPLATA to
// HB_OPLATA, PROTOKOLFROM to HB_FROM, MAKEFOR to HB_MAKEFOR): whole comma-separated entries,
// letter case and outer blanks ignored; the other entries and the commas stay as they are.
QString renameRegisterFields(const QString& sqlText);

} // namespace core
