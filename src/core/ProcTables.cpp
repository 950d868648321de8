// The procedures of the library that work on open tables.
#include "core/Data.h"
#include "core/Dates.h"
#include "core/Proc.h"
#include "core/UserInterface.h"
#include "engine/Sql.h"

#include <sqlite3.h>

namespace core {

using engine::Alias;
using engine::Value;

// The action runs while the first table is selected and its new row is current, so it can fill
// that row; the second alias is selected only afterwards. With no table selected no row is added,
// yet the action still runs.
void AddZapis(const QString& first, const QString& second, const std::function<void()>& action)
{
    engine::Session& s = session();
    if (!first.trimmed().isEmpty()) s.select(first);
    if (Alias* a = s.selected()) a->appendBlank();
    if (action) action();
    if (!second.trimmed().isEmpty()) s.select(second);
}

void DelZapis(const QString& first, const QString& second)
{
    engine::Session& s = session();
    if (!first.trimmed().isEmpty()) s.select(first);
    // Past the last row there is nothing to mark, so only the selection changes.
    if (Alias* a = s.selected(); a && !a->eof()) {
        if (a->isDeleted()) a->recall();
        else a->deleteRow();
    }
    if (!second.trimmed().isEmpty()) s.select(second);
}

bool PackDbf(const QString& tSelect, const QString& tShowWait, const QString& tNameFile)
{
    engine::Session& s = session();
    auto guard = s.guard();
    // A named table that cannot be selected ends the call here; otherwise the previously selected
    // table would be packed instead.
    if (!tSelect.trimmed().isEmpty() && !s.select(tSelect)) return true;
    Alias* a = s.selected();
    // Tables opened shared are never packed here.
    if (!a || !a->isExclusive()) return true;
    // This setting belongs to the whole session. The paths below run on to the line that restores
    // it, so an early return added in between would leave deleted rows showing.
    const bool shown = s.showDeleted();
    s.setShowDeleted(true);
    const Value count =
        s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 1").arg(a->container()->storageName(a->tableName())));
    const qint64 marked = count.toInt();
    if (marked > 0) {
        bool pack = true;
        if (tShowWait.trimmed().toUpper() != QStringLiteral("NO")) {
            // The question's title is the first text that is not blank: the stored comment of the
            // table, then the name passed in, then the alias.
            QString comment = a->container()->comment(tNameFile.trimmed().isEmpty() ? a->tableName() : tNameFile.trimmed());
            if (comment.trimmed().isEmpty()) comment = tSelect.trimmed().isEmpty() ? a->name() : tSelect.trimmed();
            const QString text = QStringLiteral("Помечено на удаление ") + QString::number(marked) +
                                 QStringLiteral(" записей \nУдалить ли помеченные записи ");
            pack = ui().question(text, QLatin1Char('"') + comment.trimmed() + QLatin1Char('"'), Icon::Question, true);
        }
        if (pack) {
            // Pending changes are committed before the table is compacted. The refresh and the
            // move to the top follow even if compacting fails, because the old position may have
            // been a removed row.
            a->commit(true);
            if (a->container()->compact(a->tableName())) s.bump();
            a->refresh();
            a->goTop();
        }
    }
    s.setShowDeleted(shown);
    return true;
}

bool OpenForm(const QString& ltcNameForm)
{
    engine::Session& s = session();
    Alias* a = s.alias(QStringLiteral("SizeForm"));
    if (!a || !a->has(QStringLiteral("OpenForm"))) return false;
    auto guard = s.guard();
    const QString saved = a->order();
    bool result = false;
    // The older remembered-window table finds a form through its tag NameForm.
    if (a->setOrder(QStringLiteral("NameForm"))) {
        a->seek(Value::text(ltcNameForm.trimmed()));
        result = a->found() && a->field(QStringLiteral("OpenForm")).toBool();
        // The order is put back only when it was changed; nothing here returns the row pointer to
        // its former place.
        a->setOrder(saved);
    }
    return result;
}

bool ChangeToRecord(const QString& ltcAlias)
{
    Alias* a = session().alias(ltcAlias);
    return a && a->hasPendingChange();
}

namespace {
std::function<void()>& arhiveHandler()
{
    // A static inside a function is built on first use, so a handler can be installed even while
    // other globals are still being initialised.
    static std::function<void()> h;
    return h;
}
} // namespace

void setArhiveHandler(std::function<void()> handler) { arhiveHandler() = std::move(handler); }

bool Arhive()
{
    if (arhiveHandler()) arhiveHandler()();
    return true;
}

// Finds the row in force on a date, the one with the latest date not after it: with rows of 1 and
// 10 March, 5 March gives the row of 1 March. Among equal dates the highest rowid wins. The
// separate SQL statement leaves the alias's row pointer alone.
Value DateSearch(const QDate& ltdDate, const QString& ltcNameFieldDate, const QString& ltcAlias, const QString& ltcField)
{
    engine::Session& s = session();
    auto guard = s.guard();
    Alias* a = s.alias(ltcAlias);
    if (!a) return Value();
    const engine::Field* wanted = a->schema().find(ltcField);
    const engine::Field* dateField = a->schema().find(ltcNameFieldDate);
    if (!wanted || !dateField) return Value();
    const QString text =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 <= ? AND (_deleted = 0 OR qv_showdel()) ORDER BY %3 DESC, rowid DESC LIMIT 1")
            .arg(engine::quoteId(wanted->name), a->container()->storageName(a->tableName()),
                 engine::quoteId(dateField->name));
    engine::sql::Statement st(s.db(), text);
    if (!st.ok()) return Value();
    // For a DateTime column the key is the last second of the day, so an entry made at 14:30 on
    // the date itself still counts.
    const Value key = dateField->type == engine::FieldType::DateTime ? Value::dateTime(QDateTime(ltdDate, QTime(23, 59, 59)))
                                                                      : Value::date(ltdDate);
    st.bind(1, key);
    if (st.step() == SQLITE_ROW) return st.column(0, *wanted);
    // No row early enough gives the column's empty value, while a missing table or column gives a
    // null.
    return Value::emptyOf(wanted->type);
}

} // namespace core
