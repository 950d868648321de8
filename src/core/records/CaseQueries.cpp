/*
 * Builds the SQL of the lists of persons, groups and Protokol rows, and finds the address and
 * employment that hold on a given date. A list function puts the caller's condition into a CTE
 * over the stored table, adds computed columns with a type hint for each, and hands the text to
 * fill, which binds the parameters and runs it into the cursor. holdingRowSql picks the dated row
 * both for the joins of the Protokol list and for addressOn and employmentOn, so all of them
 * follow one rule. Those two in turn feed the text functions and the copies written into Person.
 */
#include "core/records/CaseQueries.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"

namespace core {

using engine::Alias;
using engine::Field;
using engine::FieldType;
using engine::Schema;
using engine::Session;
using engine::Value;

namespace {

// May give null, so callers test the result: without its main table a list fails with an error,
// while a missing handbook only blanks the names taken from it.
Alias* openTable(const QString& name)
{
    return session().alias(name);
}

// The stored table (every row, the deletion mark in `_deleted`).
QString stored(const Alias* a)
{
    return a->container()->storageName(a->tableName());
}

// The table as the deleted-rows setting shows it.
QString shown(const Alias* a)
{
    return a->container()->viewName(a->tableName());
}

QString q(const QString& name)
{
    return engine::quoteId(name);
}

// A handbook's Name for a key expression; empty when the handbook or its row is missing.
QString handbookName(const QString& handbook, const QString& keyExpr)
{
    const Alias* hb = openTable(handbook);
    // An empty SQL literal stands in for the subquery, so the statement stays valid and the column
    // still exists.
    if (!hb || !hb->has(QStringLiteral("Name"))) return QStringLiteral("''");
    // A scalar subquery with LIMIT 1 instead of a join: two handbook rows with the same Id cannot
    // double a row of the list. The coalesce covers both a missing row and a NULL Name.
    return QStringLiteral("coalesce((SELECT hb.\"Name\" FROM %1 hb WHERE hb.\"Id\" = %2 LIMIT 1), '')")
        .arg(shown(hb), keyExpr);
}

// The columns of a table in table order, each qualified.
QStringList columnsOf(const Alias* a, const QString& qualifier)
{
    QStringList out;
    for (const Field& f : a->schema().fields()) out << qualifier + QLatin1Char('.') + q(f.name);
    return out;
}

// True when the logged-in user's row of ListUser asks for ages in the lists.
bool showYear()
{
    const Alias* users = openTable(QStringLiteral("ListUser"));
    if (!users || !users->has(QStringLiteral("ShowYear"))) return false;
    bool ok = false;
    // Names are compared trimmed and in upper case, because stored texts may carry padding. A
    // failed query leaves ok false and counts as not asking for ages.
    const Value v = session().scalar(
        QStringLiteral("SELECT \"ShowYear\" FROM %1 WHERE upper(trim(\"Name\")) = upper(trim(?)) LIMIT 1")
            .arg(shown(users)),
        {Value::text(globals().pcNameUser)}, &ok);
    return ok && v.toBool();
}

// The birth date of `expr` as ISO text: a date column as it is stored, an eight-digit text
// (ddmmyyyy) rearranged; empty when not set.
QString birthIso(const QString& expr, bool text)
{
    if (!text) return QStringLiteral("coalesce(%1, '')").arg(expr);
    // "05032010" becomes "2010-03-05": the year from position 5, the month from 3, the day from 1.
    // A text of any other length gives the empty date, which dottedOf and ageOf both test for.
    return QStringLiteral("CASE WHEN length(trim(coalesce(%1, ''))) = 8 THEN substr(%1, 5, 4) || '-' || "
                          "substr(%1, 3, 2) || '-' || substr(%1, 1, 2) ELSE '' END")
        .arg(expr);
}

// dd.mm.yyyy of an ISO date expression; empty for the empty date.
QString dottedOf(const QString& iso)
{
    return QStringLiteral("CASE WHEN %1 = '' THEN '' ELSE substr(%1, 9, 2) || '.' || substr(%1, 6, 2) || '.' || "
                          "substr(%1, 1, 4) END")
        .arg(iso);
}

// The age in full years on :today of an ISO birth date; 0 for none, never below 0. Born on 29
// February, a person is a year older on 1 March of a common year.
QString ageOf(const QString& iso)
{
    // The comparison of the mm-dd parts yields 1 while this year's birthday is still ahead. Born
    // 2010-03-05, on 2024-03-04 the age is 2024 - 2010 - 1 = 13; a day later the comparison gives
    // 0 and the age is 14.
    return QStringLiteral("CASE WHEN %1 = '' THEN 0 ELSE max(0, CAST(substr(:today, 1, 4) AS INTEGER) - "
                          "CAST(substr(%1, 1, 4) AS INTEGER) - (substr(:today, 6, 5) < substr(%1, 6, 5))) END")
        .arg(iso);
}

// The SQL twin of AddressOnDate::text, for the columns of the table alias given. A change of
// layout belongs in both, or the list and the single lookup show the same address differently.
QString addressText(const QString& a)
{
    return QStringLiteral("trim(coalesce(%1.\"Town\", '')) || ' ' || trim(coalesce(%1.\"Street\", '')) || ' ' || "
                          "CASE WHEN trim(coalesce(%1.\"House\", '')) <> '' THEN 'д.' || trim(%1.\"House\") ELSE '' END || "
                          "CASE WHEN trim(coalesce(%1.\"Flat\", '')) <> '' THEN ' кв.' || trim(%1.\"Flat\") ELSE '' END")
        .arg(a);
}

// With a condition of the caller (a panel, or the one-row refresh by key) the list's order comes
// from a sort ("+" keeps the planner off the index of the order, which it would otherwise walk
// through every row of the kind); the whole list is read in the index's order.
QString sortMark(const QString& extra)
{
    return extra.trimmed().isEmpty() ? QString() : QStringLiteral("+");
}

// The BirthDay column may be a date or a text, depending on the open table's schema, and birthIso
// needs to know which. A schema without the column counts as not text.
bool isTextBirthDay(const Alias* person)
{
    const Field* f = person->schema().find(QStringLiteral("BirthDay"));
    return f && engine::isTextType(f->type);
}

// Runs the statement into the cursor; the caller's parameters come first (its condition stands
// first in the statement), then :today.
bool fill(const QString& sql, const QString& cursor, const QVector<Value>& params, const Schema& hints)
{
    // SQLite numbers plain "?" marks and named parameters in one sequence, by first appearance.
    // With two marks in the caller's condition, :today becomes number 3, and its later uses share
    // that number. A :today placed ahead of the condition would shift the caller's values.
    QVector<Value> all = params;
    // Bound only when the text uses it: a list without ages has no such parameter, and the extra
    // value would have no place to go.
    if (sql.contains(QStringLiteral(":today")))
        all << Value::text(QDate::currentDate().toString(Qt::ISODate));
    Session::SelectGuard guard(session());
    return session().query(sql, cursor, all, hints) != nullptr;
}

// The common body of the three person lists. The kind is matched against Person's Children column:
// 1 for SelectChildren, 2 for SelectAdult, 3 for SelectOther. Kind 1 also gets the columns HB_Men2
// to HB_Men5 and Year.
bool selectPersons(int kind, const QString& cursor, const QString& extra, const QVector<Value>& params)
{
    const Alias* person = openTable(QStringLiteral("Person"));
    if (!person) {
        session().setError(QStringLiteral("Таблица Person не открыта"));
        return false;
    }
    const bool text = isTextBirthDay(person);
    const bool minors = kind == 1;
    const bool ages = minors && showYear();
    QStringList cols = columnsOf(person, QStringLiteral("p"));
    cols << handbookName(QStringLiteral("HB_School"), QStringLiteral("p.\"IdHB_School\"")) + QStringLiteral(" AS School")
         << handbookName(QStringLiteral("HB_Work"), QStringLiteral("p.\"IdHB_Work\"")) + QStringLiteral(" AS Work");
    // Holds the computed columns only. They are SQL expressions, which have no declared type in
    // SQLite, so each one added to cols needs its hint here under the same name.
    Schema hints;
    hints.append(Field::make(QStringLiteral("School"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("Work"), FieldType::Character, 200));
    if (minors) {
        for (int i = 2; i <= 5; ++i) {
            const QString name = QStringLiteral("HB_Men%1").arg(i);
            cols << handbookName(QStringLiteral("HB_Men"), QStringLiteral("p.\"IdHB_Men%1\"").arg(i)) +
                        QStringLiteral(" AS ") + name;
            hints.append(Field::make(name, FieldType::Character, 100));
        }
    }
    // A NULL OnAccount is not true in SQL, so it takes the ELSE branch and shows a blank.
    cols << QStringLiteral("CASE WHEN p.\"OnAccount\" THEN '+' ELSE ' ' END AS COnAccount");
    hints.append(Field::make(QStringLiteral("COnAccount"), FieldType::Character, 1));
    const QString iso = birthIso(QStringLiteral("p.\"BirthDay\""), text);
    if (minors) {
        // The column is there even when ages are not asked for, filled with 0, so the cursor has
        // the same structure for every user.
        cols << (ages ? ageOf(iso) : QStringLiteral("0")) + QStringLiteral(" AS Year");
        hints.append(Field::make(QStringLiteral("Year"), FieldType::Numeric, 4));
    }
    // Filled only when the birth date is stored as text. A real date column already reaches the
    // cursor through the table's own columns.
    cols << (text ? dottedOf(iso) : QStringLiteral("''")) + QStringLiteral(" AS CBIRTHDAY");
    hints.append(Field::make(QStringLiteral("CBIRTHDAY"), FieldType::Character, 10));
    cols << QStringLiteral("%1 AS GridForeColor").arg(kWhiteMark);
    hints.append(Field::make(QStringLiteral("GridForeColor"), FieldType::Integer));

    // The caller's condition is appended directly after the Children test, so it must bring its
    // own leading " AND ". The rowid is carried out of the CTE as _rid and settles the order of
    // persons with equal FIO, which keeps the list stable between runs.
    const QString sql = QStringLiteral("WITH p AS (SELECT p.rowid AS _rid, * FROM %1 AS p WHERE p._deleted = 0 AND p.\"Children\" = %2%3) "
                                       "SELECT %4 FROM p ORDER BY %5p.\"FIO\", p._rid")
                            .arg(stored(person))
                            .arg(kind)
                            .arg(extra, cols.join(QStringLiteral(", ")), sortMark(extra));
    return fill(sql, cursor, params, hints);
}

} // namespace

// Gives a subquery for the rowid of the row in force: the latest one dated on or before the date,
// the higher Id winning a tie. With rows of 2020-01-01 and 2022-06-01, the date 2021-05-05 picks
// the first; an empty date picks the second, as no upper bound applies. An undated row counts as
// the oldest. The date expression is inserted twice, so a parameter in it must be numbered or
// named; a plain "?" would take two values.
QString holdingRowSql(const QString& table, const QString& personExpr, const QString& dateExpr)
{
    const Alias* a = openTable(table);
    // Comparing a rowid with NULL matches nothing, so the caller's statement still runs and finds
    // no row.
    if (!a) return QStringLiteral("NULL");
    return QStringLiteral("(SELECT h.rowid FROM %1 h WHERE h.\"IdPerson\" = %2 AND h._deleted = 0 AND "
                          "(coalesce(%3, '') = '' OR coalesce(h.\"Date\", '') <= %3) "
                          "ORDER BY coalesce(h.\"Date\", '') DESC, h.\"Id\" DESC LIMIT 1)")
        .arg(stored(a), personExpr, dateExpr);
}

bool SelectChildren(const QString& cursor, const QString& extra, const QVector<Value>& params)
{
    return selectPersons(1, cursor, extra, params);
}

bool SelectAdult(const QString& cursor, const QString& extra, const QVector<Value>& params)
{
    return selectPersons(2, cursor, extra, params);
}

bool SelectOther(const QString& cursor, const QString& extra, const QVector<Value>& params)
{
    return selectPersons(3, cursor, extra, params);
}

// Groups need no dates or handbooks: the stored columns and the colour mark are enough, and the
// statement has no :today.
bool SelectGroups(const QString& cursor, const QString& extra, const QVector<Value>& params)
{
    const Alias* groups = openTable(QStringLiteral("Groups"));
    if (!groups) {
        session().setError(QStringLiteral("Таблица Groups не открыта"));
        return false;
    }
    Schema hints;
    hints.append(Field::make(QStringLiteral("GridForeColor"), FieldType::Integer));
    const QString sql = QStringLiteral("WITH p AS (SELECT p.rowid AS _rid, * FROM %1 AS p WHERE p._deleted = 0%2) "
                                       "SELECT %3, %4 AS GridForeColor FROM p ORDER BY %5p.\"Name\", p._rid")
                            .arg(stored(groups), extra, columnsOf(groups, QStringLiteral("p")).join(QStringLiteral(", ")))
                            .arg(kWhiteMark)
                            .arg(sortMark(extra));
    return fill(sql, cursor, params, hints);
}

// The widest list: each Protokol row with its person, parent, handbook names, and the address and
// employment holding on its date. All joins are left joins, so a row whose person is missing stays
// in the list with blank texts.
bool SelectProtokol(const QString& cursor, const QString& extra, const QVector<Value>& params)
{
    const Alias* protokol = openTable(QStringLiteral("Protokol"));
    const Alias* person = openTable(QStringLiteral("Person"));
    if (!protokol || !person) {
        session().setError(QStringLiteral("Таблица Protokol или Person не открыта"));
        return false;
    }
    const bool text = isTextBirthDay(person);
    const bool ages = showYear();
    const QString iso = birthIso(QStringLiteral("pe.\"BirthDay\""), text);
    // The date on which a material's address and employment are taken: its hearing date, today
    // when it has none.
    const QString onDate = QStringLiteral("CASE WHEN coalesce(p.\"KomissDate\", '') = '' THEN :today ELSE p.\"KomissDate\" END");
    // Either table may be null. Its join is then left out, and the columns below must not mention
    // its SQL alias.
    const Alias* adress = openTable(QStringLiteral("Adress"));
    const Alias* employment = openTable(QStringLiteral("Employment"));

    QStringList cols = columnsOf(protokol, QStringLiteral("p"));
    Schema hints;
    auto hint = [&hints](const QString& name, FieldType t, int w = 0) { hints.append(Field::make(name, t, w)); };
    cols << QStringLiteral("coalesce(pe.\"FIO\", '') AS FIO") << QStringLiteral("coalesce(pe.\"Sex\", '') AS Sex");
    hint(QStringLiteral("FIO"), FieldType::Character, 100);
    hint(QStringLiteral("Sex"), FieldType::Character, 1);
    cols << dottedOf(iso) + QStringLiteral(" AS BirthDay");
    hint(QStringLiteral("BirthDay"), FieldType::Character, 10);
    cols << (ages ? ageOf(iso) : QStringLiteral("0")) + QStringLiteral(" AS Year");
    hint(QStringLiteral("Year"), FieldType::Numeric, 4);
    cols << QStringLiteral("coalesce(pe.\"BirthPlace\", '') AS BirthPlace");
    hint(QStringLiteral("BirthPlace"), FieldType::Memo);
    // With no address row for the date, the text kept in the person's own Adress column is shown
    // instead. An address from the history is cut to 50 characters; the fallback is not.
    cols << (adress ? QStringLiteral("CASE WHEN a.rowid IS NULL THEN coalesce(pe.\"Adress\", '') ELSE substr(%1, 1, 50) END")
                          .arg(addressText(QStringLiteral("a")))
                    : QStringLiteral("coalesce(pe.\"Adress\", '')")) +
                QStringLiteral(" AS Adress");
    hint(QStringLiteral("Adress"), FieldType::Character, 150);
    cols << QStringLiteral("coalesce(pe.\"Phone\", '') AS Phone");
    hint(QStringLiteral("Phone"), FieldType::Character, 50);
    cols << QStringLiteral("CASE WHEN pe.\"OnAccount\" THEN '+' ELSE ' ' END AS OnAccount");
    hint(QStringLiteral("OnAccount"), FieldType::Character, 1);
    // The first two and the last two characters are taken, so "0930" and "09:30" both give
    // "09:30".
    cols << QStringLiteral("CASE WHEN trim(coalesce(p.\"QuorvelTime\", '')) <> '' THEN substr(p.\"QuorvelTime\", 1, 2) || "
                           "':' || substr(p.\"QuorvelTime\", -2, 2) ELSE '' END AS Quorvel_Time");
    hint(QStringLiteral("Quorvel_Time"), FieldType::Character, 5);
    // The codes are the kinds that selectPersons filters by; the labels are padded to the three
    // characters of the hint.
    cols << QStringLiteral("CASE pe.\"Children\" WHEN 1 THEN 'н/с' WHEN 2 THEN 'в  ' WHEN 3 THEN 'пр ' ELSE '   ' END AS "
                           "cChildren");
    hint(QStringLiteral("cChildren"), FieldType::Character, 3);
    if (employment) {
        // The two names are joined without a separator, unlike PARWORKSCHOOL below, which puts a
        // space between them.
        cols << QStringLiteral("substr(trim(%1) || trim(%2), 1, 200) AS Work")
                    .arg(handbookName(QStringLiteral("HB_Work"), QStringLiteral("e.\"IdHB_Work\"")),
                         handbookName(QStringLiteral("HB_School"), QStringLiteral("e.\"IdHB_School\"")))
             << QStringLiteral("coalesce(e.\"Dolvn\", '') AS Dolvn");
    } else {
        cols << QStringLiteral("'' AS Work") << QStringLiteral("'' AS Dolvn");
    }
    hint(QStringLiteral("Work"), FieldType::Character, 200);
    hint(QStringLiteral("Dolvn"), FieldType::Character, 100);
    const QStringList handbooks{QStringLiteral("HB_Statya"), QStringLiteral("HB_ProtokolName"), QStringLiteral("HB_Reshenie"),
                                QStringLiteral("HB_Oplata"),  QStringLiteral("HB_From"),         QStringLiteral("HB_MakeFor")};
    // The key column is the handbook's name with "Id" in front: HB_Statya is looked up through
    // p."IdHB_Statya", and the resulting column is called HB_Statya again.
    for (const QString& hb : handbooks) {
        cols << handbookName(hb, QStringLiteral("p.") + q(QStringLiteral("Id") + hb)) + QStringLiteral(" AS ") + hb;
        hint(hb, FieldType::Character, 200);
    }
    cols << QStringLiteral("coalesce(par.\"FIO\", '') AS PARENTFIO")
         << QStringLiteral("CASE WHEN par.\"Id\" IS NULL THEN '' ELSE trim(%1) || ' ' || trim(%2) END AS PARWORKSCHOOL")
                .arg(handbookName(QStringLiteral("HB_Work"), QStringLiteral("par.\"IdHB_Work\"")),
                     handbookName(QStringLiteral("HB_School"), QStringLiteral("par.\"IdHB_School\"")))
         << QStringLiteral("coalesce(par.\"Dolvn\", '') AS PARDOLVN");
    hint(QStringLiteral("PARENTFIO"), FieldType::Character, 100);
    hint(QStringLiteral("PARWORKSCHOOL"), FieldType::Character, 254);
    hint(QStringLiteral("PARDOLVN"), FieldType::Character, 100);
    cols << QStringLiteral("%1 AS GridForeColor").arg(kWhiteMark);
    hint(QStringLiteral("GridForeColor"), FieldType::Integer);

    // An id of 0 means no person, and the extra test keeps it from matching a Person row whose Id
    // is 0. Person is read through the view, so whether a deleted person still shows here follows
    // the deleted-rows setting.
    QString joins = QStringLiteral(" LEFT JOIN %1 pe ON pe.\"Id\" = p.\"IdPerson\" AND p.\"IdPerson\" <> 0"
                                   " LEFT JOIN %1 par ON par.\"Id\" = p.\"IdParent\" AND p.\"IdParent\" <> 0")
                        .arg(shown(person));
    // Joined by rowid to the single row the subquery names, so a person with several addresses
    // does not multiply the Protokol row. The same holds for employment.
    if (adress)
        joins += QStringLiteral(" LEFT JOIN %1 a ON a.rowid = %2")
                     .arg(stored(adress), holdingRowSql(QStringLiteral("Adress"), QStringLiteral("p.\"IdPerson\""), onDate));
    if (employment)
        joins += QStringLiteral(" LEFT JOIN %1 e ON e.rowid = %2")
                     .arg(stored(employment),
                          holdingRowSql(QStringLiteral("Employment"), QStringLiteral("p.\"IdPerson\""), onDate));
    // The condition stays inside the CTE, where only Protokol's columns are in sight; outside,
    // names such as "Id" would be ambiguous among the joined tables. Rows without a KomissDate
    // sort first, as the empty text precedes every date.
    const QString sql =
        QStringLiteral("WITH p AS (SELECT p.rowid AS _rid, * FROM %1 AS p WHERE p._deleted = 0%2) SELECT %3 FROM p%4 "
                       "ORDER BY coalesce(p.\"KomissDate\", ''), coalesce(p.\"QuorvelDate\", ''), p._rid")
            .arg(stored(protokol), extra, cols.join(QStringLiteral(", ")), joins);
    return fill(sql, cursor, params, hints);
}

// Maps a program name, in whatever case and with outer blanks ignored, to its list function. A
// false result has two meanings, told apart by known: false for a name not in the table, true for
// a query that was started and failed. The pointer may be null.
bool runListQuery(const QString& program, const QString& cursor, const QString& extra,
                  const QVector<Value>& params, bool* known)
{
    using Query = bool (*)(const QString&, const QString&, const QVector<Value>&);
    static const QVector<QPair<QString, Query>> programs{
        {QStringLiteral("SELECTPROTOKOL"), &SelectProtokol}, {QStringLiteral("SELECTCHILDREN"), &SelectChildren},
        {QStringLiteral("SELECTADULT"), &SelectAdult},       {QStringLiteral("SELECTOTHER"), &SelectOther},
        {QStringLiteral("SELECTGROUPS"), &SelectGroups}};
    const QString name = program.trimmed().toUpper();
    for (const auto& p : programs) {
        if (p.first != name) continue;
        if (known) *known = true;
        return p.second(cursor, extra, params);
    }
    if (known) *known = false;
    session().setError(QStringLiteral("Неизвестная программа выборки: ") + program);
    return false;
}

// --- Address and employment on a date ---

QString AddressOnDate::text() const
{
    // House and flat get their prefix only when filled: "A", "B", "5", "12" give "A B д.5 кв.12".
    // The blanks after town and street are always written, so an empty address is two spaces, not
    // an empty text.
    QString t = town.trimmed() + QLatin1Char(' ') + street.trimmed() + QLatin1Char(' ');
    if (!house.trimmed().isEmpty()) t += QStringLiteral("д.") + house.trimmed();
    if (!flat.trimmed().isEmpty()) t += QStringLiteral(" кв.") + flat.trimmed();
    return t;
}

namespace {

// An invalid date turns into an empty text, which holdingRowSql reads as no upper bound.
QString isoOrEmpty(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// The first row of a query as values; empty when none.
QVector<Value> firstRow(const QString& sql, const QVector<Value>& params)
{
    engine::Session& s = session();
    Session::SelectGuard guard(s);
    const QString scratch = QStringLiteral("_qv_onDate");
    QVector<Value> out;
    Alias* c = s.query(sql, scratch, params);
    // A failed query and a query without rows both come back as an empty list, so callers need
    // only check the size.
    if (!c) return out;
    // The values are copied out before the scratch cursor is closed, since they cannot be read
    // from it afterwards.
    if (c->goTop(); !c->eof())
        for (int i = 0; i < c->schema().size(); ++i) out << c->field(i);
    s.close(scratch);
    return out;
}

} // namespace

// Finds the person's address row in force on the date, or the latest one when the date is invalid.
// Person 0, a table that is not open and no matching row all leave found false.
AddressOnDate addressOn(qint64 person, const QDate& date)
{
    AddressOnDate r;
    const Alias* a = openTable(QStringLiteral("Adress"));
    if (person == 0 || !a) return r;
    // The numbered parameters matter: ?2 occurs twice inside the subquery, yet only two values are
    // bound.
    const QVector<Value> row = firstRow(
        QStringLiteral("SELECT \"Id\", \"Index\", \"Town\", \"Street\", \"House\", \"Flat\" FROM %1 WHERE rowid = %2")
            .arg(stored(a), holdingRowSql(QStringLiteral("Adress"), QStringLiteral("?1"), QStringLiteral("?2"))),
        {Value::integer(person), Value::text(isoOrEmpty(date))});
    if (row.size() < 6) return r;
    r.found = true;
    r.id = row.at(0).toInt();
    r.index = row.at(1).toString().trimmed();
    r.town = row.at(2).toString().trimmed();
    r.street = row.at(3).toString().trimmed();
    r.house = row.at(4).toString().trimmed();
    r.flat = row.at(5).toString().trimmed();
    return r;
}

// Works like addressOn, on the employment history, and also resolves the school and work ids to
// their handbook names.
EmploymentOnDate employmentOn(qint64 person, const QDate& date)
{
    EmploymentOnDate r;
    const Alias* e = openTable(QStringLiteral("Employment"));
    if (person == 0 || !e) return r;
    // The two names are the last columns of the SELECT, so they arrive as values 4 and 5, after
    // the ids and Dolvn.
    const QVector<Value> row = firstRow(
        QStringLiteral("SELECT e.\"Id\", e.\"IdHB_School\", e.\"IdHB_Work\", e.\"Dolvn\", %3, %4 FROM %1 e WHERE e.rowid = %2")
            .arg(stored(e), holdingRowSql(QStringLiteral("Employment"), QStringLiteral("?1"), QStringLiteral("?2")),
                 handbookName(QStringLiteral("HB_School"), QStringLiteral("e.\"IdHB_School\"")),
                 handbookName(QStringLiteral("HB_Work"), QStringLiteral("e.\"IdHB_Work\""))),
        {Value::integer(person), Value::text(isoOrEmpty(date))});
    if (row.size() < 6) return r;
    r.found = true;
    r.id = row.at(0).toInt();
    r.school = row.at(1).toInt();
    r.work = row.at(2).toInt();
    r.dolvn = row.at(3).toString().trimmed();
    r.schoolName = row.at(4).toString().trimmed();
    r.workName = row.at(5).toString().trimmed();
    return r;
}

namespace {

// The first of the words that the part contains, by the order given; "ALL" for an empty part.
QString partWord(const QString& part, const QStringList& words)
{
    const QString p = part.trimmed();
    if (p.isEmpty()) return QStringLiteral("ALL");
    // The order of the list decides, not the order in the text: "Дом, Улица" gives "Улица",
    // because that word is tried earlier. A part with none of the words gives an empty text, for
    // which GetAdress and GetEmp return nothing.
    for (const QString& w : words)
        if (p.contains(w, Qt::CaseInsensitive)) return w;
    return QString();
}

} // namespace

// The id arrives as a double and loses any fraction. Person 0 gives an empty text, while a real id
// without an address row gives kNoAddress, so callers can tell the two apart.
QString GetAdress(double person, const QDate& date, const QString& part)
{
    const qint64 id = qint64(person);
    if (id == 0) return QString();
    const AddressOnDate a = addressOn(id, date);
    if (!a.found) return kNoAddress;
    const QString w = partWord(part, {QStringLiteral("ALL"), QStringLiteral("Индекс"), QStringLiteral("Нас.пункт"),
                                      QStringLiteral("Улица"), QStringLiteral("Дом"), QStringLiteral("Квартира")});
    if (w == QStringLiteral("ALL")) return a.text();
    if (w == QStringLiteral("Индекс")) return a.index;
    if (w == QStringLiteral("Нас.пункт")) return a.town;
    if (w == QStringLiteral("Улица")) return a.street;
    if (w == QStringLiteral("Дом")) return a.house.isEmpty() ? QString() : QStringLiteral("д.") + a.house;
    // The prefix keeps its leading blank here, as in the full address, whereas the house prefix
    // has none.
    if (w == QStringLiteral("Квартира")) return a.flat.isEmpty() ? QString() : QStringLiteral(" кв.") + a.flat;
    return QString();
}

// Unlike GetAdress, a person without an employment row gives an empty text, the same as person 0.
// The full form joins school and work with " / ", and the separator stays even when one of them is
// empty.
QString GetEmp(double person, const QDate& date, const QString& part)
{
    const qint64 id = qint64(person);
    if (id == 0) return QString();
    const EmploymentOnDate e = employmentOn(id, date);
    if (!e.found) return QString();
    const QString w =
        partWord(part, {QStringLiteral("ALL"), QStringLiteral("School"), QStringLiteral("Work"), QStringLiteral("Dolvn")});
    if (w == QStringLiteral("ALL")) return e.schoolName + QStringLiteral(" / ") + e.workName;
    if (w == QStringLiteral("School")) return e.schoolName;
    if (w == QStringLiteral("Work")) return e.workName;
    if (w == QStringLiteral("Dolvn")) return e.dolvn;
    return QString();
}

// --- Birth dates and the person's copies ---

QDate readBirthDay(const Value& v)
{
    // A value that converts to a date is taken as it is; otherwise exactly eight characters are
    // read as ddmmyyyy, so "05032010" is 5 March 2010. An impossible day such as "31022010" gives
    // an invalid date.
    if (v.isNull()) return QDate();
    const QDate d = v.toDate();
    if (d.isValid()) return d;
    const QString t = v.toString().trimmed();
    if (t.size() != 8) return QDate();
    return QDate::fromString(t, QStringLiteral("ddMMyyyy"));
}

QString birthDayText(const Value& v)
{
    const QDate d = readBirthDay(v);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Collects the address text and employment ids that Person holds as copies. Where no row is found,
// the members keep their initial values. The trim turns the two blanks of an empty address into an
// empty text.
PersonCopies personCopies(qint64 person)
{
    PersonCopies c;
    const AddressOnDate a = addressOn(person);
    if (a.found) c.adress = a.text().trimmed();
    const EmploymentOnDate e = employmentOn(person);
    if (e.found) {
        c.school = e.school;
        c.work = e.work;
        c.dolvn = e.dolvn;
    }
    return c;
}

// The alias must stand on the row to update; before the first or past the last row nothing is
// written. All four fields are set in one call, so a person whose history has no row gets the
// initial values of PersonCopies in place of the old copies.
bool writePersonCopies(Alias& person)
{
    if (person.eof() || person.bof()) return false;
    const PersonCopies c = personCopies(person.field(QStringLiteral("Id")).toInt());
    return person.setFields({{QStringLiteral("Adress"), Value::text(c.adress)},
                             {QStringLiteral("IdHB_School"), Value::integer(c.school)},
                             {QStringLiteral("IdHB_Work"), Value::integer(c.work)},
                             {QStringLiteral("Dolvn"), Value::text(c.dolvn)}});
}

} // namespace core
