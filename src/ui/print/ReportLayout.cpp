/*
 * Turns the JSON text of a report layout into a ReportLayout and handles the {name} and
 * {name:argument} placeholders in its lines. load reads the file and hands it to parse, which
 * checks keys, types and ranges and stops at the first error with a message for the user. One
 * brace scanner serves three purposes: checking placeholders at load, collecting the fields to
 * total in sumFields, and filling in values through expandReportText. Whether a named field exists
 * is not decided here, as no table is known yet.
 */
#include "ui/print/ReportLayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

namespace ui {

namespace {

// checkKeys lets this key through in the root, in lines and in columns, so a layout can carry
// notes; its value is not read.
const QString kComment = QStringLiteral("comment");

// Walks the text, handing each placeholder's name and argument to `onField` and each piece of
// plain text to `onText`; false (with the reason) when a brace is left open or stands alone.
bool scan(const QString& text, const std::function<void(const QString&)>& onText,
          const std::function<void(const QString&, const QString&)>& onField, QString* error)
{
    // Plain text is collected here and handed over in one piece when a placeholder or the end is
    // reached.
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Tested before single braces, so a doubled brace stands for one literal brace: "{{a}}
        // {page}" gives the plain text "{a} " and then the field "page". The extra step skips the
        // second brace of the pair.
        if ((c == u'{' || c == u'}') && i + 1 < text.size() && text.at(i + 1) == c) {
            plain += c;
            ++i;
            continue;
        }
        if (c == u'}') {
            if (error) *error = QStringLiteral("лишняя «}» в тексте «%1»").arg(text);
            return false;
        }
        if (c != u'{') {
            plain += c;
            continue;
        }
        // The first closing brace ends the placeholder, so neither name nor argument can contain
        // one.
        const qsizetype end = text.indexOf(u'}', i + 1);
        if (end < 0) {
            if (error) *error = QStringLiteral("не закрыта «{» в тексте «%1»").arg(text);
            return false;
        }
        // Flushed before the field is reported, which keeps the pieces in text order. It also
        // means the callbacks may have run before a later brace error makes the scan fail.
        if (!plain.isEmpty()) onText(plain);
        plain.clear();
        const QString inner = text.mid(i + 1, end - i - 1);
        // Only the first colon separates: "sum: A:B" gives the name "sum" and the argument "A:B",
        // both trimmed.
        const qsizetype colon = inner.indexOf(u':');
        onField(colon < 0 ? inner.trimmed() : inner.left(colon).trimmed(),
                colon < 0 ? QString() : inner.mid(colon + 1).trimmed());
        i = end;
    }
    if (!plain.isEmpty()) onText(plain);
    return true;
}

// page, pages, date and count take no argument and sum needs one, so "{page:2}" and "{sum}" are
// refused. Case does not matter, and only the first wrong placeholder is reported.
bool checkPlaceholders(const QString& text, QString* error)
{
    QString bad;
    const bool ok = scan(
        text, [](const QString&) {},
        [&bad](const QString& name, const QString& arg) {
            const QString n = name.toLower();
            const bool plain = n == QLatin1String("page") || n == QLatin1String("pages") ||
                               n == QLatin1String("date") || n == QLatin1String("count");
            if (!(plain && arg.isEmpty()) && !(n == QLatin1String("sum") && !arg.isEmpty()) && bad.isEmpty())
                bad = arg.isEmpty() ? name : name + QLatin1Char(':') + arg;
        },
        error);
    if (!ok) return false;
    if (!bad.isEmpty()) {
        if (error) *error = QStringLiteral("неизвестная подстановка «{%1}»").arg(bad);
        return false;
    }
    return true;
}

// A misspelt key is an error rather than being ignored, so a typing mistake does not quietly fall
// back to a default. Key names are case-sensitive.
bool checkKeys(const QJsonObject& o, const QStringList& known, const QString& where, QString* error)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == kComment || known.contains(it.key())) continue;
        if (error) *error = QStringLiteral("неизвестный ключ «%1» в %2").arg(it.key(), where);
        return false;
    }
    return true;
}

// A value that is not a string reads as empty text and is refused like an unknown word. `out` is
// left alone on failure.
bool readAlign(const QJsonValue& v, ReportAlign* out, const QString& where, QString* error)
{
    const QString a = v.toString().trimmed().toLower();
    if (a == QLatin1String("left"))
        *out = ReportAlign::Left;
    else if (a == QLatin1String("center"))
        *out = ReportAlign::Center;
    else if (a == QLatin1String("right"))
        *out = ReportAlign::Right;
    else {
        if (error)
            *error = QStringLiteral("выравнивание «%1» в %2: ждём left, center или right").arg(a, where);
        return false;
    }
    return true;
}

// Accepts JSON numbers only, so "10" in quotes is refused. The minimum itself is allowed.
bool readNumber(const QJsonValue& v, double min, double* out, const QString& what, QString* error)
{
    if (!v.isDouble() || v.toDouble() < min) {
        if (error) *error = QStringLiteral("«%1» должно быть числом не меньше %2").arg(what).arg(min);
        return false;
    }
    *out = v.toDouble();
    return true;
}

// Only the JSON literals count: 1 or "true" in quotes is refused.
bool readBool(const QJsonValue& v, bool* out, const QString& what, QString* error)
{
    if (!v.isBool()) {
        if (error) *error = QStringLiteral("«%1» должно быть true или false").arg(what);
        return false;
    }
    *out = v.toBool();
    return true;
}

// Reads one band of text lines. A missing band is no error and leaves `out` as it is.
bool readLines(const QJsonObject& root, const QString& band, QVector<ReportText>* out, QString* error)
{
    if (!root.contains(band)) return true;
    const QJsonValue v = root.value(band);
    // A single string or object is treated as a list of one, so a one-line title needs no
    // brackets.
    const QJsonArray lines = v.isArray() ? v.toArray() : QJsonArray{v};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Counted from 1, as the place is shown to the user.
        const QString where = QStringLiteral("«%1», строка %2").arg(band).arg(i + 1);
        ReportText line;
        const QJsonValue item = lines.at(i);
        if (item.isString()) {
            line.text = item.toString();
        } else if (item.isObject()) {
            const QJsonObject o = item.toObject();
            if (!checkKeys(o, {"text", "align", "bold", "italic", "size"}, where, error)) return false;
            if (!o.value("text").isString()) {
                if (error) *error = QStringLiteral("нет текста «text» в %1").arg(where);
                return false;
            }
            line.text = o.value("text").toString();
            if (o.contains("align") && !readAlign(o.value("align"), &line.align, where, error)) return false;
            if (o.contains("bold") && !readBool(o.value("bold"), &line.bold, "bold", error)) return false;
            if (o.contains("italic") && !readBool(o.value("italic"), &line.italic, "italic", error))
                return false;
            if (o.contains("size") && !readNumber(o.value("size"), 1, &line.size, "size", error))
                return false;
        } else {
            if (error) *error = QStringLiteral("%1: ждём текст или объект").arg(where);
            return false;
        }
        QString reason;
        // Checked at load, so a bad placeholder stops the report before any row is read. The
        // separate `reason` lets the band and line be put in front of the message.
        if (!checkPlaceholders(line.text, &reason)) {
            if (error) *error = QStringLiteral("%1: %2").arg(where, reason);
            return false;
        }
        out->append(line);
    }
    return true;
}

// The one required part of a layout: a missing key, a value that is not an array and an empty
// array all end in the same message.
bool readColumns(const QJsonObject& root, QVector<ReportColumn>* out, QString* error)
{
    const QJsonArray columns = root.value("columns").toArray();
    if (columns.isEmpty()) {
        if (error) *error = QStringLiteral("нет колонок «columns»");
        return false;
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString where = QStringLiteral("колонке %1").arg(i + 1);
        const QJsonObject o = columns.at(i).toObject();
        if (!columns.at(i).isObject()) {
            if (error) *error = QStringLiteral("%1: ждём объект").arg(where);
            return false;
        }
        if (!checkKeys(o, {"caption", "value", "width", "align", "decimals"}, where, error)) return false;
        ReportColumn c;
        // The caption may be missing; the renderer leaves out the header row when all captions are
        // blank.
        c.caption = o.value("caption").toString();
        // The value is kept as text: readReportRows later decides whether it is the ordinal sign,
        // a field name or an expression.
        c.value = o.value("value").toString().trimmed();
        if (c.value.isEmpty()) {
            if (error) *error = QStringLiteral("нет значения «value» в %1").arg(where);
            return false;
        }
        // One expression, never a chain of statements.
        if (c.value.contains(u';')) {
            if (error) *error = QStringLiteral("«;» в значении %1").arg(where);
            return false;
        }
        // The minimum above zero keeps the sum of widths positive, and ReportRenderer::columnEdges
        // divides by that sum.
        if (o.contains("width") && !readNumber(o.value("width"), 0.01, &c.width, "width", error))
            return false;
        // Left unset when the key is missing, which is different from "left": readReportRows then
        // chooses by the kind of data.
        if (o.contains("align")) {
            ReportAlign a = ReportAlign::Left;
            if (!readAlign(o.value("align"), &a, where, error)) return false;
            c.align = a;
        }
        if (o.contains("decimals")) {
            double d = 0;
            if (!readNumber(o.value("decimals"), 0, &d, "decimals", error)) return false;
            // A fraction is cut off, so 2.7 becomes 2.
            c.decimals = int(d);
        }
        out->append(c);
    }
    return true;
}

} // namespace

// Lists each totalled field once, in the order title, page header, summary, footer, and with the
// spelling met first: {sum:Total} in the title and {sum:TOTAL} {sum:Qty} in the summary give Total
// and Qty. The order matters because ReportRows keeps its total texts in parallel with it.
QStringList ReportLayout::sumFields() const
{
    QStringList fields;
    QSet<QString> seen;
    for (const QVector<ReportText>* band : {&title, &pageHeader, &summary, &pageFooter})
        for (const ReportText& line : *band)
            scan(
                line.text, [](const QString&) {},
                [&](const QString& name, const QString& arg) {
                    if (name.compare(QLatin1String("sum"), Qt::CaseInsensitive) != 0 || arg.isEmpty()) return;
                    if (seen.contains(arg.toUpper())) return;
                    seen.insert(arg.toUpper());
                    fields << arg;
                },
                nullptr);
    return fields;
}

// Everything is gathered in a local layout and copied to `out` at the end, so a failed parse does
// not leave a half-filled one behind. Keys that are absent keep the defaults of ReportLayout.
bool ReportLayout::parse(const QByteArray& json, ReportLayout* out, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("ошибка JSON в позиции %1: %2").arg(pe.offset).arg(pe.errorString());
        return false;
    }
    if (!doc.isObject()) {
        if (error) *error = QStringLiteral("макет должен быть объектом JSON");
        return false;
    }
    const QJsonObject root = doc.object();
    if (!checkKeys(root,
                   {"paper", "orientation", "margins", "font", "fontSize", "grid", "title", "pageHeader",
                    "columns", "summary", "pageFooter"},
                   QStringLiteral("макете"), error))
        return false;
    ReportLayout l;
    if (root.contains("paper")) {
        l.paper = root.value("paper").toString().trimmed();
        static const QStringList papers{"A4", "A3", "A5", "Letter"};
        bool known = false;
        for (const QString& p : papers)
            if (l.paper.compare(p, Qt::CaseInsensitive) == 0) {
                // Stores the canonical spelling, because the renderer compares paper names
                // exactly.
                l.paper = p;
                known = true;
            }
        if (!known) {
            if (error) *error = QStringLiteral("неизвестный формат бумаги «%1»").arg(l.paper);
            return false;
        }
    }
    if (root.contains("orientation")) {
        const QString o = root.value("orientation").toString().trimmed().toLower();
        if (o != QLatin1String("portrait") && o != QLatin1String("landscape")) {
            if (error) *error = QStringLiteral("ориентация «%1»: ждём portrait или landscape").arg(o);
            return false;
        }
        l.landscape = o == QLatin1String("landscape");
    }
    if (root.contains("margins") && !readNumber(root.value("margins"), 0, &l.margins, "margins", error))
        return false;
    if (root.contains("font")) l.fontFamily = root.value("font").toString().trimmed();
    if (root.contains("fontSize") && !readNumber(root.value("fontSize"), 1, &l.fontSize, "fontSize", error))
        return false;
    if (root.contains("grid") && !readBool(root.value("grid"), &l.grid, "grid", error)) return false;
    // The chain stops at the first band that fails, so its message is not overwritten by a later
    // one.
    if (!readLines(root, "title", &l.title, error) || !readLines(root, "pageHeader", &l.pageHeader, error) ||
        !readLines(root, "summary", &l.summary, error) ||
        !readLines(root, "pageFooter", &l.pageFooter, error) || !readColumns(root, &l.columns, error))
        return false;
    *out = l;
    return true;
}

// A file that cannot be opened gives the system's reason as the error; `out` is not touched in
// that case.
bool ReportLayout::load(const QString& path, ReportLayout* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    return parse(f.readAll(), out, error);
}

// Replaces each placeholder by what `value` returns for it, passing the name in lower case and the
// argument as written: "{PAGE} / {pages}" asks for "page" and "pages".
QString expandReportText(const QString& text,
                         const std::function<QString(const QString&, const QString&)>& value)
{
    QString result;
    const bool ok = scan(
        text, [&result](const QString& plain) { result += plain; },
        [&](const QString& name, const QString& arg) { result += value(name.toLower(), arg); }, nullptr);
    // With unbalanced braces the result may be cut short, so the original text is returned whole
    // instead.
    return ok ? result : text;
}

} // namespace ui
