/*
 * Keeps a drop-down list in step with the table it is read from. fill() runs the same generated
 * SELECT twice, once for a snapshot of the values and once into a private cursor, then builds the
 * shown rows from that cursor. freshen() avoids needless refills: a changed stamp only says that
 * something may have changed, and the list is rebuilt when a new read differs from the snapshot or
 * the cursor is gone.
 */
#include "ui/controls/cbo.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/SqlErrorLog.h"
#include "engine/Session.h"

namespace ui {

namespace {

// The local combo: an arrow in the closed list stores its row, a fresh list keeps its entry.
const ComboCore::Behaviour kLocal{true, true};

} // namespace

cbo::cbo(QWidget* parent, const QString& name)
    : ComboCore(parent, name, kLocal), Dostup(core::globals().pnDostup)
{
    NameSelect = QStringLiteral("Имя курсора");
}

cbo::~cbo() = default;

void cbo::prepare()
{
    ReadOnlyStory = !isEnabled();
}

QString cbo::sourceSql() const
{
    const QString src = lookup::sourceOf(Dbf_Out);
    if (src.isEmpty()) return {};
    const QString table = engine::quoteId(Dbf_Out.trimmed());
    QString columns = lookup::expandBang(Field_Select.trimmed(), Dbf_Out);
    if (columns.isEmpty() || columns == QStringLiteral("*")) {
        // Every column of the handbook, not its deletion mark.
        QStringList names;
        for (const engine::Field& f : core::session().alias(Dbf_Out.trimmed())->schema().fields())
            names << table + QLatin1Char('.') + engine::quoteId(f.name);
        columns = names.join(QStringLiteral(", "));
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3._deleted = 0").arg(columns, src, table);
    // The brackets keep an OR inside the filter from bypassing the deletion test: "a = 1 OR b = 2"
    // joins the AND as one condition.
    if (!Filter.trimmed().isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(lookup::expandBang(Filter, Dbf_Out));
    const QString order = lookup::expandBang(Index.trimmed(), Dbf_Out);
    sql += QStringLiteral(" ORDER BY ") + (order.isEmpty() ? table + QStringLiteral(".rowid") : order);
    return sql;
}

// `ok` is written without a test when there is no source, so it must not be null.
QVector<QVector<engine::Value>> cbo::sourceRows(bool* ok) const
{
    const QString sql = sourceSql();
    if (sql.isEmpty()) {
        *ok = false;
        return {};
    }
    return lookup::rows(sql, {}, ok);
}

cbo::Stamp cbo::stamp() const
{
    engine::Session& s = core::session();
    Stamp st;
    st.serial = s.serial();
    // Commits of other workstations change the file's data version.
    if (engine::Alias* a = s.alias(Dbf_Out.trimmed())) {
        bool ok = false;
        const engine::Value v = s.scalar(
            QStringLiteral("PRAGMA %1.data_version").arg(engine::quoteId(a->container()->schemaName())), {},
            &ok);
        if (ok) st.dataVersion = v.toInt();
    }
    return st;
}

bool cbo::fill()
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard keep(s);
    bool ok = false;
    snapshot_ = sourceRows(&ok);
    rows_.clear();
    if (!ok) {
        // Closes the old cursor, so that freshen(), finding none, tries the fill again.
        s.close(NameSelect);
        loadItems();
        stamp_ = stamp();
        return false;
    }
    const QString sql = sourceSql();
    if (!s.query(sql, NameSelect)) {
        core::SQLError(sql, s.lastError());
        loadItems();
        stamp_ = stamp();
        return false;
    }
    // The shown value and the key of each copied row, in the copy's row order.
    const QString show =
        lookup::expandBang(Field_Show.trimmed().isEmpty() ? QStringLiteral("!Name") : Field_Show, NameSelect);
    const QString key = Field_Out.trimmed().isEmpty() ? QStringLiteral("Id") : Field_Out.trimmed();
    const auto got =
        lookup::rows(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4.rowid")
                         .arg(show, key, lookup::sourceOf(NameSelect), engine::quoteId(NameSelect)),
                     {});
    const engine::Field* keyField = s.alias(NameSelect) ? s.alias(NameSelect)->schema().find(key) : nullptr;
    for (const QVector<engine::Value>& r : got) {
        engine::Value k = r.value(1);
        // A date key is read back as ISO text here; it is turned into a date value again to keep
        // the type of the key field.
        if (keyField && keyField->type == engine::FieldType::Date)
            k = engine::Value::date(engine::dateFromIso(k.toString()));
        QString text = r.value(0).toDisplay();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        rows_.append(Row{k, text, r.value(0).isNumber()});
    }
    loadItems();
    // Taken last, so that any change the copying itself makes to the serial is not mistaken for a
    // change of the handbook.
    stamp_ = stamp();
    return true;
}

void cbo::freshen()
{
    engine::Alias* copy = core::session().alias(NameSelect);
    if (!copy || !copy->isCursor()) {
        fill();
        return;
    }
    const Stamp now = stamp();
    if (now == stamp_) return;
    bool ok = false;
    const auto current = sourceRows(&ok);
    if (ok && current != snapshot_) {
        fill();
        return;
    }
    // This stamp was taken before the read, so a commit arriving during the read still shows as a
    // difference next time. Equal rows, or a failed read, keep the present list.
    stamp_ = now;
}

} // namespace ui
