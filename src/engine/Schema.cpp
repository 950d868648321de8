/*
 * Holds the rules for field values and the column list of a table. A Field turns an incoming value
 * into the form its type stores, pads it again for fixed-width use and writes its own SQL column
 * definition. A Schema finds fields by name through two maps that are built on the first lookup
 * and then kept in step by appending. Text widths are counted in Unicode code points, not in
 * UTF-16 units.
 */
#include "engine/Schema.h"

#include <QTextBoundaryFinder>
#include <cmath>

namespace engine {

// A surrogate pair counts as one, so a single emoji outside the basic plane has width 1 although
// it takes two units. An unpaired surrogate also counts as one.
int textWidth(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

// The result may be shorter than the width, because a cluster that does not fit whole is left out:
// "e" with a combining accent, followed by "x", cut to width 1 gives an empty string.
QString cutToWidth(const QString& text, int width)
{
    if (width <= 0) return QString();
    // Fewer UTF-16 units than the width: nothing to cut (the common case, checked first).
    if (text.size() <= width) return text;
    // The position after `width` characters, then back to the last boundary of a whole
    // character as the reader sees it (grapheme cluster) at or before it.
    qsizetype end = 0;
    for (int n = 0; n < width && end < text.size(); ++n) {
        if (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ++end;
        ++end;
    }
    if (end >= text.size()) return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(end);
    if (!graphemes.isAtBoundary()) end = graphemes.toPreviousBoundary();
    // The boundary finder answers -1 when there is no earlier boundary; the lower limit of 0
    // matters because left() with a negative count returns the whole text.
    return text.left(qMax<qsizetype>(0, end));
}

// The given width counts only for types that fall to the default branch, where zero or less
// becomes 10. The others get a fixed width whatever the caller passes, and Currency has 4 decimals
// in the same way.
Field Field::make(const QString& name, FieldType type, int width, int decimals)
{
    Field f;
    f.name = name;
    f.type = type;
    f.decimals = decimals;
    switch (type) {
    case FieldType::Integer:
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob: f.width = 4; break;
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Double:
    case FieldType::Currency: f.width = 8; break;
    case FieldType::Logical: f.width = 1; break;
    default: f.width = width > 0 ? width : 10; break;
    }
    if (type == FieldType::Currency) f.decimals = 4;
    return f;
}

namespace {
QString typeName(FieldType t)
{
    switch (t) {
    case FieldType::Character: return QStringLiteral("C");
    default: return QString(QChar(letterOf(t)));
    }
}

QString mismatch(const Field& f)
{
    return QStringLiteral("Несоответствие типа данных поля %1 (%2)").arg(f.name, typeName(f.type));
}
} // namespace

// A case that does not accept the value's kind breaks out of the switch to the shared mismatch
// error at the end. The output is written only on success, so after a refusal it still holds what
// the caller put there.
bool Field::coerce(const Value& in, Value* out, QString* error) const
{
    if (in.isNull()) {
        if (!nullable) {
            if (error) *error = QStringLiteral("Поле %1 не допускает пустых (NULL) значений").arg(name);
            return false;
        }
        *out = Value();
        return true;
    }
    using K = Value::Kind;
    switch (type) {
    case FieldType::Character:
    case FieldType::Varchar: {
        if (in.kind() != K::Text) break;
        // Cutting comes before trimming, so spaces that the cut leaves at the end go too: "ab  cd"
        // at width 4 becomes "ab  " and then "ab". Both text types are stored without trailing
        // spaces; padded() puts them back for Character.
        QString s = cutToWidth(in.toString(), width);
        int n = s.size();
        while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
        s.truncate(n);
        *out = Value::text(s);
        return true;
    }
    case FieldType::Memo:
        if (in.kind() != K::Text) break;
        *out = in;
        return true;
    case FieldType::Integer:
        if (!in.isNumber() && in.kind() != K::Logical) break;
        *out = Value::integer(in.toInt());
        return true;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Currency: {
        if (!in.isNumber()) break;
        // Rounds to the field's decimals, halves away from zero: with 2 decimals 12.346 becomes
        // 1234.6, then 1235, then 12.35.
        const double scale = std::pow(10.0, decimals);
        double n = in.toDouble();
        n = std::round(n * scale) / scale;
        *out = Value::number(n);
        return true;
    }
    case FieldType::Double:
        if (!in.isNumber()) break;
        *out = Value::number(in.toDouble());
        return true;
    case FieldType::Date:
        if (in.kind() != K::Date && in.kind() != K::DateTime) break;
        *out = Value::date(in.toDate());
        return true;
    case FieldType::DateTime:
        if (in.kind() != K::Date && in.kind() != K::DateTime) break;
        *out = Value::dateTime(in.toDateTime());
        return true;
    case FieldType::Logical:
        if (in.kind() != K::Logical) break;
        *out = in;
        return true;
    case FieldType::General:
    case FieldType::Blob:
    case FieldType::Varbinary:
        if (in.kind() != K::Binary && in.kind() != K::Text) break;
        *out = Value::binary(in.toBinary());
        return true;
    }
    if (error) *error = mismatch(*this);
    return false;
}

// Only Character is filled up, counted by textWidth() so that it agrees with the cut in coerce().
// "ab" in a field of width 5 gets three spaces; a longer value is returned whole.
QString Field::padded(const Value& v) const
{
    QString s = v.toString();
    if (type == FieldType::Character) {
        const int w = textWidth(s);
        if (w < width) s += QString(width - w, QLatin1Char(' '));
    }
    return s;
}

// Every type has a default that is not NULL, which SQLite requires when a NOT NULL column is added
// to an existing table. A nullable column has the same default, so an insert that omits it stores
// that value and not NULL. A Numeric field "Qty" without decimals gives "Qty" INTEGER NOT NULL
// DEFAULT 0.
QString Field::sqlDefinition() const
{
    QString decl;
    QString def;
    switch (type) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Memo: decl = QStringLiteral("TEXT"); def = QStringLiteral("''"); break;
    case FieldType::Integer:
    case FieldType::Logical: decl = QStringLiteral("INTEGER"); def = QStringLiteral("0"); break;
    case FieldType::Numeric:
    case FieldType::Float:
        decl = decimals > 0 ? QStringLiteral("REAL") : QStringLiteral("INTEGER");
        def = QStringLiteral("0");
        break;
    case FieldType::Currency:
    case FieldType::Double: decl = QStringLiteral("REAL"); def = QStringLiteral("0"); break;
    case FieldType::Date:
    case FieldType::DateTime: decl = QStringLiteral("TEXT"); def = QStringLiteral("''"); break;
    case FieldType::General:
    case FieldType::Blob:
    case FieldType::Varbinary: decl = QStringLiteral("BLOB"); def = QStringLiteral("x''"); break;
    }
    QString s = quoteId(name) + QLatin1Char(' ') + decl;
    if (!nullable) s += QStringLiteral(" NOT NULL");
    s += QStringLiteral(" DEFAULT ") + def;
    return s;
}

Schema::Schema(QVector<Field> fields) : fields_(std::move(fields)) {}

// The exact spelling is tried first, which spares the trimming and upper-casing; only a miss falls
// back to the name without regard to case and outer spaces. An unknown name gives -1.
int Schema::indexOf(const QString& name) const
{
    if (!indexed_) reindex();
    auto it = byExact_.constFind(name);
    if (it != byExact_.constEnd()) return *it;
    return byName_.value(name.trimmed().toUpper(), -1);
}

// The pointer leads into the field list itself, so do not keep it across an append, which may move
// the fields.
const Field* Schema::find(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &fields_.at(i);
}

void Schema::append(const Field& f)
{
    fields_.append(f);
    // Maps not built yet are left alone, since the first lookup will read the whole list, this
    // field included.
    if (!indexed_) return;
    byName_.insert(f.name.toUpper(), int(fields_.size()) - 1);
    byExact_.insert(f.name, int(fields_.size()) - 1);
}

void Schema::reindex() const
{
    byName_.clear();
    byExact_.clear();
    for (int i = 0; i < fields_.size(); ++i) {
        // Of names that differ only in case the later field takes this entry, while the exact map
        // still tells them apart.
        byName_.insert(fields_.at(i).name.toUpper(), i);
        byExact_.insert(fields_.at(i).name, i);
    }
    indexed_ = true;
}

// Inner quotes are doubled, so a"b becomes "a""b" and the name cannot end early in the SQL text.
QString quoteId(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString quoteText(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace engine
