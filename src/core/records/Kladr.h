#pragma once
// Towns and streets from the tables of the Russian address classifier KLADR (`Kladr.dbf`,
// `Street.dbf`) into the handbooks `HB_Town` and `HB_Street`.
//
// Codes: characters 1-2 region, 3-5 district, 6-8 town, 9-11 settlement. A region row has eleven
// zeros after its two characters; a row with only zeros from the sixth character on is a region
// or a district; any other row is a place. A place's streets are the `Street.dbf` rows whose code
// begins with the place's first 11 characters.
#include <QString>
#include <QVector>
#include <functional>

namespace core::kladr {

inline const QString kRegions = QStringLiteral("ShowKLADRObl");  // cursor: Name, Code
inline const QString kPlaces = QStringLiteral("ShowKLADRPunkt"); // cursor: Name, Index, Code
inline const QString kLog = QStringLiteral("LogFile");           // cursor: Text (one row)

// The classifier's files in a folder, found regardless of letter case; empty when missing.
QString kladrFile(const QString& folder);
QString streetFile(const QString& folder);

bool isRegion(const QString& code);
bool isRegionOrDistrict(const QString& code);

// Fills `kRegions` with the region rows (region text "NAME SOCR", code), ordered by the text.
// False, the cursor left as it was, when the folder holds no readable `Kladr.dbf`.
bool loadRegions(const QString& folder, bool dos);
// Fills `kPlaces` with every row whose code begins with the region's two characters (place text
// "SOCR. NAME", trimmed INDEX, code), ordered by code, then text.
bool loadPlaces(const QString& folder, const QString& regionCode, bool dos);

struct Place
{
    QString code, text, index;
};

struct Result
{
    bool ran = false;       // false: nothing was done (no Street.dbf, no choice, refused)
    bool cancelled = false; // the user stopped it: everything it added was rolled back
    bool failed = false;    // a statement failed: everything it added was rolled back
    int towns = 0, streets = 0;
    QString log;   // one line per entry, each ended by a carriage return
    QString error; // the reason of a failure
};

// Progress of the import: the place n of total with its notice text; false stops the import.
using Progress = std::function<bool(int n, int total, const QString& notice)>;

// Imports the choice: a region's own row or a district takes the places of its first five code
// characters, a place those of its first eleven; the places come from `places` (the rows of the
// place list, in its order). Missing towns and streets are added inside one transaction, which is
// rolled back when the progress asks to stop or a statement fails. A second import of the same
// choice adds nothing. The log is also left in the cursor `kLog`.
Result importChoice(const QString& folder, const Place& choice, const QVector<Place>& places, bool dos,
                    const Progress& progress = {});

} // namespace core::kladr
