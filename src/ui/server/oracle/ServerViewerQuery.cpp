/*
 * Prepares the conditions of the server list and reads the user's column filters. Condition text
 * is parsed into SQL with "?" marks and a parallel list of values, and pieces are joined with both
 * kept in step. Filter rows are copied from the open local cursor into plain structures, which the
 * other functions test and describe without touching the cursor again.
 */
#include "ui/server/oracle/ServerViewerQuery.h"

#include "core/Data.h"
#include "core/server/ServerCommands.h"
#include "core/server/StoredText.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "engine/Sql.h"
#include "ui/server/oracle/filterview.h"
#include "ui/server/oracle/ogrid.h"

namespace ui::oracle {

using core::ServerKind;
using engine::Value;

namespace {

const QString kFilterView = QStringLiteral("FilterView");

// A name of the condition, each dotted part a plain identifier, quoted for the server.
QString quotedName(const QString& name, ServerKind kind)
{
    QStringList out;
    for (const QString& part : name.trimmed().split(QLatin1Char('.'))) {
        // One unacceptable part rejects the whole name by returning an empty string. Parts are
        // quoted separately, so in "T.Name" the point stays outside the quotes.
        if (!core::isPlainIdentifier(part)) return QString();
        out << core::quoteServerName(part, kind);
    }
    return out.join(QLatin1Char('.'));
}

} // namespace

BoundCondition joinConditions(const QVector<BoundCondition>& parts)
{
    BoundCondition out;
    QStringList sql;
    for (const BoundCondition& p : parts) {
        if (p.isEmpty()) continue;
        // The brackets keep an OR inside its own piece: "a = ? OR b = ?" joined with "c = ?" gives
        // "(a = ? OR b = ?) AND (c = ?)". Values are appended in the same order as the text, since
        // the marks are matched by position.
        sql << QLatin1Char('(') + p.sql.trimmed() + QLatin1Char(')');
        out.params += p.params;
    }
    out.sql = sql.join(QStringLiteral(" AND "));
    return out;
}

QString upperOutsideQuotes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Holds the character that ends the current literal, null while outside one. For name = 'Abc'
    // the letters of NAME are raised and Abc is copied as it stands. A literal left open runs to
    // the end of the text.
    QChar close;
    for (const QChar c : text) {
        if (close.isNull()) {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) close = c;
            else if (c == QLatin1Char('[')) close = QLatin1Char(']');
            out += close.isNull() ? c.toUpper() : c;
        } else {
            if (c == close) close = QChar(); // a doubled quote closes and opens again
            out += c;
        }
    }
    return out;
}

bool fixedCondition(const QString& text, ServerKind kind, BoundCondition* out, QString* error)
{
    *out = BoundCondition();
    // Blank text means no restriction and succeeds with an empty condition.
    if (text.trimmed().isEmpty()) return true;
    core::StoredCondition c;
    if (!core::parseStoredCondition(text, &c, error, true)) return false;
    return core::storedConditionSql(
        c, [kind](const QString& name) { return quotedName(name, kind); }, &out->sql, &out->params, error);
}

QVector<ColumnFilter> columnFilters(const QString& view)
{
    QVector<ColumnFilter> out;
    engine::Session& s = core::session();
    engine::Alias* fv = s.alias(kFilterView);
    if (!fv || !fv->has(QStringLiteral("view"))) return out;
    // The scratch query may change the selected work area; the guard puts the caller's selection
    // back on return.
    engine::Session::SelectGuard guard(s);
    const QString scratch = QStringLiteral("_qv_listfilters");
    engine::Alias* rows = s.query(
        QStringLiteral("SELECT * FROM %1 WHERE upper(trim(\"view\")) = upper(trim(?1)) ORDER BY \"orders\", \"id\"")
            .arg(engine::quoteId(kFilterView)),
        scratch, {Value::text(view)});
    if (!rows) return out;
    // A column absent from the cursor reads as empty text, or as 0 in the numeric helper below, so
    // cursors with fewer columns still load.
    auto text = [&](const char* name) {
        const QString n = QString::fromLatin1(name);
        return rows->has(n) ? rows->field(n).toString() : QString();
    };
    auto number = [&](const char* name) {
        const QString n = QString::fromLatin1(name);
        return rows->has(n) ? int(rows->field(n).toInt()) : 0;
    };
    for (bool ok = rows->goTop(); ok && !rows->eof(); ok = rows->skip(1)) {
        ColumnFilter f;
        f.id = rows->field(QStringLiteral("id")).toInt();
        f.view = text("view").trimmed();
        f.field = text("field").trimmed();
        f.caption = text("caption").trimmed();
        f.type = text("type").trimmed().toUpper();
        f.termShow = text("termshow").trimmed();
        f.term = text("term").trimmed();
        f.visible = number("visible");
        f.orders = number("orders");
        f.term1 = number("term1");
        f.term2 = number("term2");
        // The two values are kept untrimmed, unlike the names and terms above, so blanks the user
        // stored are not lost.
        f.value1 = text("value1");
        f.value2 = text("value2");
        f.reg1 = rows->has(QStringLiteral("reg1")) && rows->field(QStringLiteral("reg1")).toBool();
        out << f;
    }
    s.close(scratch);
    return out;
}

QString filterColumnName(const QString& field)
{
    const QString f = field.trimmed();
    // "T.Name" yields "Name". Without a point lastIndexOf gives -1, so the cut starts at 0 and the
    // whole text is returned.
    return f.mid(f.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
}

bool hasCondition(const ColumnFilter& f)
{
    // The filter editor's own rule of what a stored choice means.
    return !serverTerm(f.type, f.field, f.value1, f.term1, f.value2, f.term2, f.reg1).isEmpty() || !f.term.isEmpty();
}

QString hiddenConditionsNote(const QVector<ColumnFilter>& filters)
{
    QStringList items;
    for (const ColumnFilter& f : filters) {
        // Any visible value other than 1 counts as hidden, and rows without a condition add
        // nothing.
        if (f.visible == 1 || !hasCondition(f)) continue;
        const QString caption = f.caption.isEmpty() || f.caption == QLatin1String("*") ? filterColumnName(f.field)
                                                                                         : f.caption;
        // The readable form of the condition is preferred, with the first value as the fallback. A
        // hidden column captioned City with no shown term and the value 5 gives " [City: 5]"; the
        // leading blank lets the note be appended straight to a caption.
        const QString shown = f.termShow.isEmpty() ? f.value1.trimmed() : f.termShow;
        items << caption + QStringLiteral(": ") + shown.trimmed();
    }
    return items.isEmpty() ? QString() : QStringLiteral(" [") + items.join(QStringLiteral("; ")) + QLatin1Char(']');
}

} // namespace ui::oracle
