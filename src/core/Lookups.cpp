/*
 * Answers look-ups on open tables, builds data file paths, moves a table to a row and fills a row
 * from a stored template. The table functions find their tables by alias in the shared session;
 * those that select a table or run a query take a guard first. The look-ups still move the row
 * pointer of the table they search. FullNameFile assembles a path from its arguments and the
 * globals, then hands it to resolveCase, which fits it to the names on disk. DefaultValue turns
 * template texts into typed values with the small helpers above it.
 */
#include "core/Lookups.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

namespace core {

using engine::Alias;
using engine::FieldType;
using engine::Value;

Value FromHB(double ltiId, const QString& ltcAlias, const QString& ltcField)
{
    engine::Session& s = session();
    Alias* a = s.alias(ltcAlias);
    if (!a) return Value();
    auto guard = s.guard();
    s.select(a->name());
    const engine::Field* f = a->schema().find(ltcField);
    if (!f) return Value();
    Value empty;
    // The empty value is made before the seek because it depends only on the column: a character
    // column 10 wide gives ten blanks. Types without a case of their own, DateTime among them,
    // give false.
    switch (f->type) {
    case FieldType::Character:
    case FieldType::Varchar: empty = Value::text(QString(f->width, QLatin1Char(' '))); break;
    case FieldType::Memo: empty = Value::text(QString()); break;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Double: empty = Value::number(0); break;
    case FieldType::Date: empty = Value::date(QDate()); break;
    default: empty = Value::logical(false); break;
    }
    // The key is cut to a whole number, so 12.7 seeks Id 12.
    if (!a->seek(Value::integer(qint64(ltiId)), QStringLiteral("Id")) || !a->found()) return empty;
    const Value v = a->field(f->name);
    // Only fixed-width character columns are padded; a Varchar comes back as stored, and a value
    // that is not text, such as a null, passes unchanged.
    if (f->type == FieldType::Character && v.kind() == Value::Kind::Text) return Value::text(f->padded(v));
    return v;
}

double FromHBId(const Value& ltuSeek, const QString& ltcAlias, const QString& ltcField)
{
    engine::Session& s = session();
    Alias* a = s.alias(ltcAlias);
    if (!a) return 0;
    auto guard = s.guard();
    s.select(a->name());
    const engine::Field* f = a->schema().find(ltcField);
    if (!f) return 0;
    bool ok;
    // The column name cannot be a bound parameter, so it is taken from the schema and quoted,
    // while the sought value is bound. A key that is not text is compared as it is, without
    // trimming.
    if (ltuSeek.kind() == Value::Kind::Text)
        ok = a->locate(QStringLiteral("upper(trim(%1)) = ?").arg(engine::quoteId(f->name)),
                       {Value::text(ltuSeek.toString().trimmed().toUpper())});
    else
        ok = a->locate(QStringLiteral("%1 = ?").arg(engine::quoteId(f->name)), {ltuSeek});
    // 0 also stands for "no such row", so callers cannot tell a missing row from one whose Id is
    // 0.
    if (!ok || !a->found()) return 0;
    return a->field(QStringLiteral("Id")).toDouble();
}

// Blank arguments fall back to the globals. With pcPath "C:\Data", database "Sales", month
// splitting on, work folder "2024", parameter "5" and table "Goods" the path is
// C:/Data/DATE/Sales/2024/5/Goods.dbf.
QString FullNameFile(const QString& ltcTable, const QString& ltcBase, const QString& ltcWorkDir,
                     const QString& ltcParametr, const std::optional<QString>& ltcExtension)
{
    const Globals& g = globals();
    const QString base = ltcBase.trimmed().isEmpty() ? g.pcBriefName : ltcBase.trimmed();
    const QString ext = ltcExtension.value_or(QStringLiteral(".dbf"));
    QString root = QDir::fromNativeSeparators(g.pcPath);
    // An empty root gets no slash; otherwise a relative path would turn into one from the top of
    // the disk.
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    // Image databases leave here, so the month folder and the parameter have no effect on them.
    if (base.startsWith(QStringLiteral("Image"), Qt::CaseInsensitive))
        return resolveCase(root + QStringLiteral("IMAGE/") + base + QLatin1Char('/') + ltcTable + ext);
    QString month;
    if (g.plSplitMonth) {
        const QString wd = ltcWorkDir.trimmed().isEmpty() ? g.pcWorkDir : ltcWorkDir.trimmed();
        month = wd + QLatin1Char('/');
    }
    QString param;
    const QString p = ltcParametr.trimmed();
    // The argument wins over pcParametr, and with both blank the folder level is dropped. Passing
    // "-" is how a caller suppresses a parameter set in the globals.
    if (!base.startsWith(QStringLiteral("Public"), Qt::CaseInsensitive) && p != QStringLiteral("-") &&
        !(p.isEmpty() && g.pcParametr.trimmed().isEmpty()))
        param = (p.isEmpty() ? g.pcParametr.trimmed() : p) + QLatin1Char('/');
    return resolveCase(root + QStringLiteral("DATE/") + base + QLatin1Char('/') + month + param + ltcTable + ext);
}

bool BackRecNo(double ltnRecNo, const QString& ltcAlias)
{
    Alias* a = session().alias(ltcAlias);
    if (!a) return true;
    const qint64 n = qint64(ltnRecNo);
    // The comparison with the original number rejects fractions: 3.5 leaves the table where it
    // stands, as does a number past the last row.
    if (n == ltnRecNo && n >= 1 && n <= a->recCount()) a->go(n);
    return true;
}

namespace {

// The auto-fill expressions a template value may name after "=".
using Producer = std::function<Value()>;
// Keys are in capitals because DefaultValue looks them up with toUpper(). The entries are
// functions, not values, so the date and the globals are read when a template is applied and not
// when this static table is first built.
const QHash<QString, Producer>& autoFill()
{
    static const QHash<QString, Producer> table{
        {QStringLiteral("DATE()"), [] { return Value::date(QDate::currentDate()); }},
        {QStringLiteral("DATETIME()"), [] { return Value::dateTime(QDateTime::currentDateTime()); }},
        {QStringLiteral("YEAR(DATE())"), [] { return Value::number(QDate::currentDate().year()); }},
        {QStringLiteral("MONTH(DATE())"), [] { return Value::number(QDate::currentDate().month()); }},
        {QStringLiteral(".T."), [] { return Value::logical(true); }},
        {QStringLiteral(".F."), [] { return Value::logical(false); }},
        {QStringLiteral("PCNAMEUSER"), [] { return Value::text(globals().pcNameUser); }},
        {QStringLiteral("PCNETNAME"), [] { return Value::text(globals().pcNetName); }},
        {QStringLiteral("PCWORKDIR"), [] { return Value::text(globals().pcWorkDir); }},
    };
    return table;
}

// The number that the leading characters of a text make, with a decimal comma; 0 when none.
double leadingNumber(const QString& text)
{
    // Reading stops at the first character that does not fit: "12,5 kg" gives 12.5 and "1 234"
    // gives 1. At least one digit must come before the separator, so ",5" gives 0.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?\\d+(?:[,.]\\d*)?)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return 0;
    QString n = m.captured(1);
    n.replace(QLatin1Char(','), QLatin1Char('.'));
    return n.toDouble();
}

// The text a ticked check box leaves in a template; a box bound to a 0/1 number reads it as 1.
bool yes(const QString& text)
{
    return text.trimmed().toUpper() == QStringLiteral("ДА");
}

} // namespace

void DefaultValue(const QString& ltcTable, double ltnId)
{
    engine::Session& s = session();
    Alias* target = s.alias(ltcTable.trimmed());
    Alias* tpl = s.alias(QStringLiteral("DefaultValue"));
    // Both the target and the template table must already be open; nothing is opened here.
    if (!target || !tpl) return;
    auto guard = s.guard();
    // The template's values as stored, in the order they were added; values marked deleted are
    // not applied whatever the deleted-rows setting, and the table's name is compared as the
    // template list compares it, without regard to letter case.
    QVector<QPair<QString, QString>> items;
    // The order by rowid decides the result when a template names a field twice: the later value
    // overwrites the earlier one.
    const QString sql = QStringLiteral("SELECT \"Field\", \"Value\" FROM %1 WHERE _deleted = 0 AND "
                                       "upper(trim(\"Table\")) = upper(?) AND \"IdListDefaultValue\" = ? "
                                       "ORDER BY rowid")
                            .arg(tpl->container()->storageName(tpl->tableName()));
    const QString scratch = QStringLiteral("tmpDefaultValueItems");
    Alias* rows = s.query(sql, scratch, {Value::text(ltcTable.trimmed()), Value::number(ltnId)});
    if (!rows) return;
    for (rows->goTop(); !rows->eof(); rows->skip()) {
        const QString value = rows->field(1).toString();
        // A blank template value means "leave the field alone", so a template cannot be used to
        // blank a field.
        if (value.trimmed().isEmpty()) continue;
        items.append({rows->field(0).toString().trimmed(), value});
    }
    // The rows were copied into `items`, so the scratch cursor can be closed before the target is
    // written or a message is shown.
    s.close(scratch);
    for (const auto& [fieldName, value] : items) {
        const engine::Field* f = target->schema().find(fieldName);
        // Template fields that the target does not have are passed over without a message.
        if (!f) continue;
        const QString t = value.trimmed();
        if (t.startsWith(QLatin1Char('='))) {
            const QString expr = t.mid(1).trimmed();
            auto it = autoFill().constFind(expr.toUpper());
            if (it == autoFill().constEnd()) {
                ui().message(QStringLiteral("Неизвестное выражение шаблона: ") + expr, QStringLiteral("Ошибка"),
                             Icon::Exclamation);
                continue;
            }
            Value v;
            // The produced value must fit the column's type; when coerce refuses it, the field
            // keeps its value.
            if (f->coerce((*it)(), &v)) target->setField(f->name, v);
            continue;
        }
        switch (f->type) {
        case FieldType::Character:
        case FieldType::Varchar:
        case FieldType::Memo: target->setField(f->name, Value::text(t)); break;
        case FieldType::Numeric:
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Double: target->setField(f->name, Value::number(yes(t) ? 1 : leadingNumber(t))); break;
        // The fraction is dropped, not rounded: "7,9" is stored as 7.
        case FieldType::Integer: target->setField(f->name, Value::integer(yes(t) ? 1 : qint64(leadingNumber(t)))); break;
        case FieldType::Date: {
            QDate d;
            // A text that is not a date still writes the field, as an empty date.
            if (!engine::parseDate(t, &d)) d = QDate();
            target->setField(f->name, Value::date(d));
            break;
        }
        case FieldType::Logical:
            // Any word other than these two leaves the logical field unchanged.
            if (yes(t)) target->setField(f->name, Value::logical(true));
            else if (t.toUpper() == QStringLiteral("НЕТ")) target->setField(f->name, Value::logical(false));
            break;
        // The remaining types, DateTime among them, are filled only through an "=" expression.
        default: break;
        }
    }
}

QString resolveCase(const QString& path)
{
    const QString p = QDir::fromNativeSeparators(path);
    // An exact hit needs no directory listing, which keeps the usual case cheap.
    if (p.isEmpty() || QFileInfo::exists(p)) return p;
    const bool absolute = p.startsWith(QLatin1Char('/'));
    const bool trailing = p.endsWith(QLatin1Char('/'));
    // Splitting drops empty parts, so the leading and trailing slashes are noted beforehand and
    // put back by hand.
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString cur = absolute ? QStringLiteral("/") : QString();
    bool found = true;
    for (const QString& part : parts) {
        QString next = cur.isEmpty() ? part : (cur.endsWith(QLatin1Char('/')) ? cur + part : cur + QLatin1Char('/') + part);
        // A component that exists as written is kept; the folder is listed only when it does not,
        // and the first entry differing just in case is taken.
        if (found && !QFileInfo::exists(next)) {
            const QDir dir(cur.isEmpty() ? QStringLiteral(".") : cur);
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            QString match;
            for (const QString& e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    match = e;
                    break;
                }
            // After the first component without a match, the rest is appended as given and the
            // disk is no longer asked. Parts already matched keep their disk spelling: with only
            // /data/DATE on disk, /data/date/New/x.dbf becomes /data/DATE/New/x.dbf.
            if (match.isEmpty()) found = false;
            else next = cur.isEmpty() ? match : (cur.endsWith(QLatin1Char('/')) ? cur + match : cur + QLatin1Char('/') + match);
        }
        cur = next;
    }
    if (trailing && !cur.endsWith(QLatin1Char('/'))) cur += QLatin1Char('/');
    return cur;
}

} // namespace core
