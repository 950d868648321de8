// Person cards: a template copy per person, filled with the person, the parents and the photos.
#include "ui/documents/PersonCard.h"

#include "ui/documents/TotalStr.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "core/text/CaseFIO.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/Records.h"

#include <utility>

namespace documents {

namespace {

using engine::Value;

// Prints person cards by walking a cursor of persons and filling one template copy for each row.
// prnPersonCard prepares the field catalogue, the record cursor and the document, then calls
// prnOnePerson per row, which gathers texts through personValues, fills the current copy and then
// places the photos. The steps share the current row of the record cursor, so nothing called
// inside the loop may move it. A failure in the office calls ends the loop and the document is
// discarded.
const QString kNoTemplate = QStringLiteral("Шаблон не задан");

QString trimmedText(const Value& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// One linked parent: name, phone and work place.
struct Parent {
    bool found = false;
    QString fio, phone, work;
};

// The first linked adult of each sex ("Ж" the mother, "М" the father).
void parentsOf(qint64 person, Parent* mother, Parent* father)
{
    const QString links = storageOf(QStringLiteral("AdultChildren"));
    const QString persons = storageOf(QStringLiteral("Person"));
    // Without either table both parents stay unfound, and their placeholders are then filled with
    // empty text.
    if (links.isEmpty() || persons.isEmpty())
        return;
    const QString works = storageOf(QStringLiteral("HB_Work"));
    engine::Session& s = core::session();
    auto guard = s.guard();
    const QString scratch = QStringLiteral("_qv_parents");
    // An empty literal stands in for the work name when there is no HB_Work table, so the result
    // still has four columns and field(3) stays valid.
    const QString workName = works.isEmpty() ? QStringLiteral("''") : QStringLiteral("w.\"Name\"");
    // The deleted test sits in the join condition, not in WHERE: a deleted work place gives a null
    // name instead of dropping the adult.
    const QString workJoin =
        works.isEmpty() ? QString()
                        : QStringLiteral(" LEFT JOIN %1 w ON w.\"Id\" = a.\"IdHB_Work\" AND w._deleted = 0").arg(works);
    engine::Alias* c = s.query(QStringLiteral("SELECT upper(trim(coalesce(a.\"Sex\", ''))), a.\"FIO\", a.\"Phone\", %1 "
                                              "FROM %2 l JOIN %3 a ON a.\"Id\" = l.\"IdAdult\"%4 "
                                              "WHERE l.\"IdChildren\" = ? AND l._deleted = 0 ORDER BY l.rowid")
                                   .arg(workName, links, persons, workJoin),
                               scratch, {Value::integer(person)});
    if (!c)
        return;
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1)) {
        const QString sex = trimmedText(c->field(0));
        // With links in the order Ж, Ж, М the first row fills the mother, the second is skipped
        // because she is found, and the third fills the father. Any other sex text gives a null
        // pointer and the row is passed over.
        Parent* p = sex == QStringLiteral("Ж") ? mother : sex == QStringLiteral("М") ? father : nullptr;
        if (!p || p->found)
            continue;
        p->found = true;
        p->fio = trimmedText(c->field(1));
        p->phone = trimmedText(c->field(2));
        p->work = trimmedText(c->field(3));
    }
    s.close(scratch);
}

void closeCursors()
{
    engine::Session& s = core::session();
    // An early return can come before either cursor is opened, hence the check before closing.
    for (const QString& c : {kRecordCursor, kCatalogueCursor})
        if (s.isOpen(c))
            s.close(c);
}

} // namespace

bool buildPersonList(const QList<qint64>& ids, const QString& cursor)
{
    engine::Session& s = core::session();
    engine::Alias* person = s.alias(QStringLiteral("Person"));
    if (!person)
        return false;
    QStringList columns;
    // Fields whose names begin with an underscore, such as _deleted, are left out of the cursor.
    for (const engine::Field& f : person->schema().fields())
        if (!f.name.startsWith(QLatin1Char('_')))
            columns << QStringLiteral("pe.\"%1\" AS \"%1\"").arg(f.name);
    QStringList rows;
    QVector<Value> params;
    // Positions start at 1 and the ids are bound as parameters. For ids 7, 3, 7 the list is (1,
    // ?), (2, ?), (3, ?), which gives three rows in that order, the repeated person twice; an id
    // without a Person row drops out in the inner join.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        rows << QStringLiteral("(%1, ?)").arg(i + 1);
        params << Value::integer(ids[i]);
    }
    // VALUES needs at least one row, so an empty list becomes id 0, which is expected to match no
    // person and leave the cursor empty.
    if (rows.isEmpty())
        rows << QStringLiteral("(1, 0)");
    auto guard = s.guard();
    return s.query(QStringLiteral("WITH ids(pos, id) AS (VALUES %1) SELECT %2 FROM ids JOIN %3 pe ON pe.\"Id\" = ids.id "
                                  "ORDER BY ids.pos")
                       .arg(rows.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")),
                            storageOf(QStringLiteral("Person"))),
                   cursor, params, person->schema()) != nullptr;
}

void personValues(office::PendingReplacements& values)
{
    engine::Alias* rec = core::session().alias(kRecordCursor);
    if (!rec || rec->eof())
        return;
    // Taken once, so the employment and the address are looked up for the same day.
    const QDate today = QDate::currentDate();
    const qint64 id = rec->field(QStringLiteral("Id")).toInt();
    const QString fio = trimmedText(rec->field(QStringLiteral("FIO")));
    QString sex = trimmedText(rec->field(QStringLiteral("Sex"))).toUpper();
    // Anything but М or Ж in the record, an empty field included, falls back to what the name
    // tells.
    if (sex != QStringLiteral("М") && sex != QStringLiteral("Ж"))
        sex = core::getFIOtoSex(fio).trimmed().toUpper();

    // 1 is a minor and 2 a parent; any other number empties the placeholder.
    const int kind = int(rec->field(QStringLiteral("Children")).toDouble());
    putValue(values, QStringLiteral("[н/с-взрослый]"),
             kind == 1 ? QStringLiteral("несовершеннолетнего") : kind == 2 ? QStringLiteral("родителя") : QString());
    static const char* const kCases[][2] = {{"[ФИО.ИП]", "И"}, {"[ФИО.РП]", "Р"}, {"[ФИО.ДП]", "Д"},
                                            {"[ФИО.ВП]", "В"}, {"[ФИО.ТП]", "Т"}, {"[ФИО.ПП]", "П"}};
    for (const auto& c : kCases)
        putValue(values, QString::fromUtf8(c[0]),
                 fio.isEmpty() ? QString() : core::CaseFIO(fio, QString(), QString(), sex, QString::fromUtf8(c[1])));
    putValue(values, QStringLiteral("[ФИО]"), fio);
    const PersonOnDate place(id, today);
    putValue(values, QStringLiteral("[Место работы]"), place.emp(QStringLiteral("Work")).trimmed());
    putValue(values, QStringLiteral("[Место учебы]"), place.emp(QStringLiteral("School")).trimmed());
    putValue(values, QStringLiteral("[Должность]"), place.emp(QStringLiteral("Dolvn")).trimmed());
    putValue(values, QStringLiteral("[д. рождения]"), core::birthDayText(rec->field(QStringLiteral("BirthDay"))));

    putAddress(values, place, today);

    Parent mother, father;
    parentsOf(id, &mother, &father);
    // A parent that was not found still has its three placeholders queued, with empty text, so
    // they do not stay in the printed card.
    for (const auto& [prefix, parent] : {std::pair{QStringLiteral("мать"), &mother}, std::pair{QStringLiteral("отец"), &father}}) {
        putValue(values, QLatin1Char('[') + prefix + QStringLiteral(".ФИО]"), parent->fio);
        putValue(values, QLatin1Char('[') + prefix + QStringLiteral(".телефон]"), parent->phone);
        putValue(values, QLatin1Char('[') + prefix + QStringLiteral(".место работы]"), parent->work);
    }

    // The caption-driven fields are queued last, behind the named placeholders above.
    prnTotalStr(values, QString());
}

QList<CardPhoto> personPhotos()
{
    QList<CardPhoto> photos;
    engine::Alias* rec = core::session().alias(kRecordCursor);
    if (!rec || rec->eof())
        return photos;
    // A field missing from the cursor gives an empty file name; the photo entry is still returned,
    // so its placeholder reaches WordPicture.
    const auto file = [rec](const char* field) {
        const QString name = QString::fromLatin1(field);
        return rec->has(name) ? trimmedText(rec->field(name)) : QString();
    };
    photos.append({QStringLiteral("[Фото (фас)]"), file("Foto_Face")});
    photos.append({QStringLiteral("[Фото (профиль)]"), file("Foto_Profile")});
    return photos;
}

bool prnOnePerson(const office::PendingReplacements& extra)
{
    // A copy, because personValues adds to it: the caller passes the same set for each card, and
    // one person's values must not carry over to the next.
    office::PendingReplacements values = extra;
    personValues(values);
    if (!office::WordFillCopy(values))
        return false;
    for (const CardPhoto& photo : personPhotos())
        if (!office::WordPicture(photo.placeholder, photo.file))
            return false;
    return true;
}

bool prnPersonCard(const QVariant& ltcListId, const QString& ltcDot)
{
    engine::Session& s = core::session();
    auto guard = s.guard();
    // Runs on every return below. It is declared after the guard, so the cursors are closed while
    // the guard is still held.
    struct Done {
        ~Done() { closeCursors(); }
    } done;
    TotalStrScope scope;

    openFieldCatalogue({QStringLiteral("Person")});
    if (!buildPersonList(idList(ltcListId)))
        return false;
    if (ltcDot.trimmed().isEmpty()) {
        core::ui().message(kNoTemplate, QString(), core::Icon::Information);
        return false;
    }
    if (!office::WordCreate(ltcDot.trimmed()))
        return false;

    // Every card carries the date it was filled.
    office::PendingReplacements dated;
    putValue(dated, QStringLiteral("[Дата заполнения]"), core::DateLitere(QDate::currentDate()));
    engine::Alias* rec = s.alias(kRecordCursor);
    bool ok = true;
    int n = 0;
    for (bool more = rec->goTop(); more && !rec->eof() && ok; more = rec->skip(1)) {
        // The first person uses the copy WordCreate made, so three persons need two appended
        // copies.
        if (++n > 1)
            ok = office::WordAppendCopy();
        ok = ok && prnOnePerson(dated);
    }
    // No person matched: the single copy gets only the filling date and is still shown.
    if (n == 0)
        ok = office::WordFillCopy(dated);
    if (!ok) {
        office::WordPrint(0, QStringLiteral("Discard"));
        return false;
    }
    return showWordDocument();
}

} // namespace documents
