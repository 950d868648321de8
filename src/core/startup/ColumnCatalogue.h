#pragma once
// The column catalogue `ImageReports`: per list code, the columns of that list's cursor that a
// user may show in the list and put into a register. The program keeps it complete itself: every
// start adds the seed rows that are missing and never changes a row that is there.
#include <QString>
#include <QVector>

namespace core {

// The list codes as the seeding writes them into `Type`; readers compare them in capitals.
inline const QString kListIncoming = QStringLiteral("ВХОДЯЩИЙ МАТЕРИАЛ");
inline const QString kListAdults = QStringLiteral("СПИСОК ВЗРОСЛЫХ");
inline const QString kListMinors = QStringLiteral("СПИСОК НС");
inline const QString kListOthers = QStringLiteral("СПИСОК ПРОЧИХ");
inline const QString kListGroups = QStringLiteral("Группа правонарушителей");

// One seed row of the catalogue.
struct CatalogueRow
{
    QString type;      // list code
    QString fieldName; // column of the list cursor, in capitals
    QString fieldType; // one type letter
    QString caption;
    QString visible; // "+" shown in a new layout, empty offered but hidden
    int width = 0;   // pixels
};

// True when `Person.BirthDay` is a text column (the person lists then show `CBIRTHDAY`); false
// when it is a date or `Person` is not open.
bool personBirthdayIsText();

// The seed rows in the order they are added: list by list, each list's rows in column order.
QVector<CatalogueRow> catalogueRows(bool birthdayIsText);

// Adds the catalogue row (`ltcType` as given, `ltcField` in capitals) unless a row of that list
// code and field name is stored already, marked deleted or not, letter case and outer blanks
// ignored. An existing row is never changed. False when the row was missing and could not be
// added.
bool chkField(const QString& ltcType, const QString& ltcField, const QString& ltcFieldType,
              const QString& ltcCaption, const QString& ltcVisible, double ltnWidth);

// Seeds `ImageReports` with every missing catalogue row, in one transaction; the selected alias
// is kept. True when the catalogue is complete afterwards. False when `ImageReports` is not open,
// or rows are missing and this workstation may not change data, or a row could not be added;
// nothing is added then.
bool createimagereports();

} // namespace core
