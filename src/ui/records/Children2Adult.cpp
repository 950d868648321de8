#include "ui/records/Children2Adult.h"
#include "ui/records/RecordSql.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/forms/workarea.h"
#include "ui/shell/Windows.h"

#include <QObject>
#include <QStringList>

namespace ui {

namespace {

using engine::Value;

const QString kPerson = QStringLiteral("Person");
const QString kId = QStringLiteral("Id");
const QString kCopyPerson = QStringLiteral("CopyPerson");
const QString kAskCopy = QStringLiteral("Копировать несовершеннолетнего в журнал взрослых?");
const QString kHasCopy =
    QStringLiteral("Этот несовершеннолетний уже скопирован в журнал взрослых. Открыть его копию?");
const QString kQuestionTitle = QStringLiteral("Вопрос");
const QString kAdultEditor = QStringLiteral("ListEditAdult");
const QString kAdultWindow = QStringLiteral("ofrmListEditAdult");

// The table's columns over `p`, as a select list: the cursor gets exactly the table's fields.
QString columnList(const engine::Alias& a)
{
    QStringList cols;
    for (const engine::Field& f : a.schema().fields())
        cols << QStringLiteral("p.\"%1\"").arg(f.name);
    return cols.join(QStringLiteral(", "));
}

// The not-deleted rows of `table` that meet `where` (over `p`, with `params`) in stored order,
// in the writable cursor `cursor`; nullptr when the table is not open or the query fails.
engine::Alias* readRows(const QString& table, const QString& cursor, const QString& where,
                        const QVector<Value>& params)
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(table);
    if (!a) return nullptr;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 p WHERE p._deleted = 0 AND %3 ORDER BY p.rowid")
                            .arg(columnList(*a), storedTable(table), where);
    engine::Alias* c = s.query(sql, cursor, params);
    if (c) c->setBuffering(engine::Buffering::None);
    return c;
}

// Closes a working cursor when the copy ends, however it ends.
struct CursorCloser
{
    QString name;
    ~CursorCloser()
    {
        if (!name.isEmpty() && core::session().alias(name)) core::session().close(name);
    }
};

// The work of CopyFromDbf: the number of rows made, the last new Id in `last`.
int copyRows(const QString& table, const QString& cursor, qint64* last)
{
    *last = 0;
    engine::Session& s = core::session();
    engine::Alias* source = s.alias(cursor);
    engine::Alias* target = s.alias(table);
    if (!source || !target) return 0;
    // The fields both have, but the key and the list's mark colour.
    QStringList fields;
    for (const engine::Field& f : source->schema().fields()) {
        const QString upper = f.name.toUpper();
        if (upper == QStringLiteral("ID") || upper == QStringLiteral("GRIDFORECOLOR")) continue;
        if (target->has(f.name)) fields << f.name;
    }
    QObject owner;
    owner.setObjectName(QStringLiteral("CopyFromDbf"));
    int made = 0;
    for (source->goTop(); !source->eof(); source->skip()) {
        QVector<QPair<QString, Value>> values;
        for (const QString& f : fields)
            values.append({f, source->field(f)});
        qint64 id = 0;
        {
            engine::Session::SelectGuard guard(s);
            id = core::NewRecord(table);
        }
        if (id == 0) continue;
        *last = id;
        const QString name = openWorkArea(table, &owner, id);
        engine::Alias* row = name.isEmpty() ? nullptr : s.alias(name);
        if (!row || row->eof() || row->field(kId).toInt() != id) continue;
        if (row->setFields(values) && core::UpdateRecord(*row)) ++made;
    }
    return made;
}

// Whether the person's not-deleted row exists.
bool personExists(qint64 id, const QString& extra = QString())
{
    const QString stored = storedTable(kPerson);
    if (stored.isEmpty() || id == 0) return false;
    return core::session()
               .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND \"Id\" = ?%2")
                           .arg(stored, extra),
                       {Value::integer(id)})
               .toInt() > 0;
}

// Copies the not-deleted history rows of the minor to the adult; false when one was not made.
bool copyHistory(const QString& table, qint64 minor, qint64 adult)
{
    engine::Session& s = core::session();
    if (!s.alias(table)) return true; // a folder without that history has nothing to copy
    const QString cursor = QStringLiteral("Copy") + table;
    CursorCloser closer{cursor};
    engine::Alias* c = readRows(table, cursor, QStringLiteral("p.\"IdPerson\" = ?"), {Value::integer(minor)});
    if (!c) return false;
    const qint64 rows = c->count();
    for (c->goTop(); !c->eof(); c->skip())
        if (!c->setField(QStringLiteral("IdPerson"), Value::integer(adult))) return false;
    qint64 last = 0;
    return copyRows(table, cursor, &last) == rows;
}

} // namespace

qint64 CopyFromDbf(const QString& table, const QString& cursor)
{
    qint64 last = 0;
    copyRows(table.trimmed(), cursor.trimmed(), &last);
    return last;
}

qint64 adultCopyOf(qint64 minorId)
{
    const QString stored = storedTable(kPerson);
    if (stored.isEmpty() || minorId == 0) return 0;
    engine::Session& s = core::session();
    const qint64 named =
        s.scalar(QStringLiteral(
                     "SELECT coalesce(\"IdLinkPerson\", 0) FROM %1 WHERE _deleted = 0 AND \"Id\" = ? LIMIT 1")
                     .arg(stored),
                 {Value::integer(minorId)})
            .toInt();
    if (named != 0 && named != minorId && personExists(named, QStringLiteral(" AND \"Children\" = 2")))
        return named;
    return s
        .scalar(QStringLiteral(
                    "SELECT \"Id\" FROM %1 WHERE _deleted = 0 AND \"Children\" = 2 AND \"IdLinkPerson\" = ? "
                    "ORDER BY \"Id\" DESC LIMIT 1")
                    .arg(stored),
                {Value::integer(minorId)})
        .toInt();
}

qint64 copyMinorToAdults(qint64 minorId, const QString& workArea)
{
    engine::Session& s = core::session();
    if (!s.alias(kPerson) || !personExists(minorId)) return 0;
    CursorCloser closer{kCopyPerson};
    engine::Alias* copy =
        readRows(kPerson, kCopyPerson, QStringLiteral("p.\"Id\" = ?"), {Value::integer(minorId)});
    if (!copy || copy->eof()) return 0;

    // What is typed into the minor's editor goes into the copy, and stays pending there.
    engine::Alias* typed = workArea.isEmpty() ? nullptr : s.alias(workArea);
    if (typed && !typed->eof() && typed->field(kId).toInt() == minorId && typed->hasPendingChange()) {
        for (const engine::Field& f : typed->schema().fields()) {
            const engine::FieldState st = typed->fieldState(f.name);
            if ((st == engine::FieldState::Changed || st == engine::FieldState::NewChanged) &&
                copy->has(f.name))
                copy->setField(f.name, typed->field(f.name));
        }
    }
    copy->setFields({{QStringLiteral("IdLinkPerson"), Value::integer(minorId)},
                     {QStringLiteral("Children"), Value::number(2)}});

    // All of the copy or none of it: a row that could not be made takes the others back with it.
    if (!s.begin()) return 0;
    qint64 adult = 0;
    bool ok = copyRows(kPerson, kCopyPerson, &adult) == 1 && adult > 0;
    ok = ok && copyHistory(QStringLiteral("Employment"), minorId, adult);
    ok = ok && copyHistory(QStringLiteral("Adress"), minorId, adult);
    if (ok) {
        // Only the minor's link is written, through a work area of its own, so that whatever his
        // editor holds pending stays pending.
        QObject owner;
        owner.setObjectName(QStringLiteral("Children2Adult"));
        const QString name = openWorkArea(kPerson, &owner, minorId);
        engine::Alias* minor = name.isEmpty() ? nullptr : s.alias(name);
        ok = minor && !minor->eof() && minor->field(kId).toInt() == minorId &&
             minor->setField(QStringLiteral("IdLinkPerson"), Value::integer(adult)) &&
             core::UpdateRecord(*minor);
    }
    if (!ok) {
        s.rollback();
        return 0;
    }
    if (!s.commitTransaction()) {
        s.rollback();
        return 0;
    }
    return adult;
}

bool Children2Adult(qint64 minorId, const QString& workArea)
{
    if (!personExists(minorId)) return false;
    // A second copy would leave the first one behind, linked to nobody: the first one is offered.
    if (const qint64 existing = adultCopyOf(minorId); existing != 0) {
        if (core::ui().question(kHasCopy, kQuestionTitle, core::Icon::Question, false)) {
            if (windowExists(kAdultWindow))
                core::ui().beep();
            else
                openForm(kAdultEditor, {existing});
        }
        return false;
    }
    if (!core::ui().question(kAskCopy, kQuestionTitle, core::Icon::Question, false)) return false;
    return copyMinorToAdults(minorId, workArea) > 0;
}

} // namespace ui
