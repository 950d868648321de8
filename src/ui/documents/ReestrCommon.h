#pragma once
// What the fixed documents share: the report header values, the commission's composition on a
// date, the executor's printed name, the work-and-study text of the registers and the names of
// the copies the registers leave in the data root's TEMP folder.
#include <QDate>
#include <QString>

namespace engine {
class Alias;
class Value;
}

namespace documents {

// "[период]": the date dd.mm.yyyy when both ends are one day, else "период с " + start + " по " + end.
QString periodText(const QDate& from, const QDate& to);
// "[Дата заполнения]" of the registers: today in words followed by " г.".
QString fillDateText();
// The trimmed `PrintName` of the logged-in user's `ListUser` row; empty when there is none.
QString executorName();

// The commission's composition valid on a date: the undeleted `HB_Komiss` row with the latest
// `DateBeg` not after it (an empty date: the latest row of all).
struct Composition
{
    bool found = false;
    QString predsedatel, sekretar, chlens, prisutstvovali;
};
Composition compositionOn(const QDate& date);

// The work place's and the study place's names of a register row, joined by " / " when both are
// there, cut to 200 characters.
QString workAndStudy(const QString& work, const QString& study);

// A file in the data root's TEMP folder (made when missing) for a register's copy: the template's
// name, the user, the moment and the suite's extension, so that no two runs share one.
QString tempCopyPath(const QString& templateName, bool openOffice);

// The stored table of an open alias for SQL (every row, the deletion mark in `_deleted`); empty
// when the alias is not open.
QString storedTable(const QString& alias);
// The name of the undeleted handbook row whose `Id` is the key expression, as SQL; '' when the
// handbook is not open.
QString handbookName(const QString& handbook, const QString& keyExpr);
// A stored date, whether the column keeps a date or its yyyy-mm-dd text.
QDate dateOf(const engine::Value& v);

} // namespace documents
