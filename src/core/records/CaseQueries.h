#pragma once
// The queries of the record lists, and a person's address and employment on a date.
//
// Each list query fills a read-write cursor with one row per undeleted row of its main table
// (aliased `p`), in one SQL statement: the look-ups of handbook names, of the material's person
// and representative and of the address and employment on the hearing date are joins, never
// calls per row. The extra condition starts with " And " and may hold `?` placeholders, whose
// values come in `params`; nothing typed by a user is spliced into the statement.
#include "engine/Value.h"

namespace engine {
class Alias;
}

#include <QDate>
#include <QString>
#include <QVector>

namespace core {

// The mark value of an unmarked list row (white).
inline constexpr qint64 kWhiteMark = 16777215;

bool SelectProtokol(const QString& cursor, const QString& extra = QString(),
                    const QVector<engine::Value>& params = {});
bool SelectChildren(const QString& cursor, const QString& extra = QString(),
                    const QVector<engine::Value>& params = {});
bool SelectAdult(const QString& cursor, const QString& extra = QString(), const QVector<engine::Value>& params = {});
bool SelectOther(const QString& cursor, const QString& extra = QString(), const QVector<engine::Value>& params = {});
bool SelectGroups(const QString& cursor, const QString& extra = QString(),
                  const QVector<engine::Value>& params = {});

// Runs a list query by its program name ("SelectChildren", ...; letter case ignored). False for
// an unknown name, with `known` false.
bool runListQuery(const QString& program, const QString& cursor, const QString& extra = QString(),
                  const QVector<engine::Value>& params = {}, bool* known = nullptr);

// The text "Адрес не задан" that the address look-up shows when no address holds on the date.
inline const QString kNoAddress = QStringLiteral("Адрес не задан");

// The row of a person's history that holds on a date: among his rows not marked deleted dated on
// or before the date (an undated row counts as earlier than every date; no date given: every
// row), the one with the latest date, of equal dates the one with the greatest Id.
struct AddressOnDate
{
    bool found = false; // false: no row holds (the person has no address on that date)
    qint64 id = 0;
    QString index, town, street, house, flat;
    // Town, street, "д." + house, " кв." + flat, each trimmed, joined as the lists show them.
    QString text() const;
};
struct EmploymentOnDate
{
    bool found = false;
    qint64 id = 0;
    qint64 school = 0, work = 0;
    QString schoolName, workName, dolvn; // names trimmed; empty when not set or not found
};
AddressOnDate addressOn(qint64 person, const QDate& date = QDate());
EmploymentOnDate employmentOn(qint64 person, const QDate& date = QDate());

// The address of a person on a date, whole or one part ("ALL", "Индекс", "Нас.пункт", "Улица",
// "Дом", "Квартира"; the first word the part contains decides, case ignored; empty = "ALL").
// Person 0 gives an empty text; no address on the date gives `kNoAddress` (a display text: code
// that stores or tests an address uses `addressOn`). The caller's selected table and rows stay.
QString GetAdress(double person, const QDate& date = QDate(), const QString& part = QString());
// The study and work place of a person on a date ("ALL" = study place, " / ", work place;
// "School", "Work", "Dolvn"). Empty when nothing holds.
QString GetEmp(double person, const QDate& date = QDate(), const QString& part = QString());

// A birth date as `Person` holds it: a date, or a text of eight digits (ddmmyyyy). The invalid
// date when it is empty or does not read.
QDate readBirthDay(const engine::Value& v);
// The same as the lists and documents show it: dd.mm.yyyy, or an empty text.
QString birthDayText(const engine::Value& v);

// The copies that `Person` keeps of a person's histories: the current address as one text (empty
// when he has no address row: "Адрес не задан" is only ever shown, never stored) and the study
// place, work place and position of his latest employment row (0, 0 and empty without one).
struct PersonCopies
{
    QString adress;
    qint64 school = 0, work = 0;
    QString dolvn;
};
PersonCopies personCopies(qint64 person);
// Writes the copies into the current row of `person` (an alias over Person standing on that
// person) as a pending change, for the editor that holds the row to store or drop. False when the
// alias has no current row.
bool writePersonCopies(engine::Alias& person);

// The holding row of `table` (Adress or Employment) for the person given by the SQL expression
// `personExpr` on the date given by the SQL expression `dateExpr` (ISO text; empty or null = no
// date): an SQL scalar subquery giving that row's rowid in the stored table. Used by the joins of
// the list queries and by the look-ups above, so both follow one rule.
QString holdingRowSql(const QString& table, const QString& personExpr, const QString& dateExpr);

} // namespace core
