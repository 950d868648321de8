/*
 * Turns the text of an index command into an IndexTag. The parser works from left to right: it
 * passes the head, finds Tag, reads the name, parts the condition from the trailing words and last
 * splits the key list. Its two scanning helpers track quotes and bracket depth, so a comma or
 * keyword inside a string or a call does not count.
 */
#include "engine/IndexCommand.h"

#include <QRegularExpression>

namespace engine {

// Separators count only at depth 0 outside quotes, so "f(a,b), c" gives "f(a,b)" and "c". A
// doubled quote inside a string closes it and reopens it at once, which leaves the scan in the
// right state.
QStringList splitTopLevel(const QString& list, QChar separator)
{
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString cur;
    for (const QChar c : list) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            cur += c;
            continue;
        }
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (c == separator && depth == 0) {
            parts << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // An empty list gives no parts, but after a separator the last part is added even when empty:
    // "a," gives "a" and "". The parser needs that empty part to refuse a dangling comma.
    if (!cur.trimmed().isEmpty() || !parts.isEmpty()) parts << cur.trimmed();
    return parts;
}

namespace {

// Finds a keyword as a whole word outside brackets and quotes, from `from`; -1 when absent.
int findKeyword(const QString& s, const QString& word, int from)
{
    int depth = 0;
    QChar quote;
    for (int i = from; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        // A match inside brackets is passed over: in "f(tag) Tag x" the result is 7, not 2.
        if (depth != 0) continue;
        if (s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0) continue;
        const bool startOk = i == 0 || !s.at(i - 1).isLetterOrNumber();
        const int end = i + int(word.size());
        const bool endOk = end >= s.size() || !(s.at(end).isLetterOrNumber() || s.at(end) == QLatin1Char('_'));
        if (startOk && endOk) return i;
    }
    return -1;
}

} // namespace

// The result is built in a local tag and copied out only at the end, so a refused command leaves
// the caller's tag as it was.
bool parseIndexCommand(const QString& command, IndexTag* tag, QString* error)
{
    QString s = command.trimmed();
    s.remove(QLatin1Char(';'));
    static const QRegularExpression head(QStringLiteral("^index\\s+on\\s+"), QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(s);
    if (!m.hasMatch()) {
        if (error) *error = QStringLiteral("not an index command: %1").arg(command);
        return false;
    }
    const int exprStart = int(m.capturedLength());
    const int tagPos = findKeyword(s, QStringLiteral("tag"), exprStart);
    if (tagPos < 0) {
        if (error) *error = QStringLiteral("index command without Tag: %1").arg(command);
        return false;
    }
    IndexTag t;
    t.expression = s.mid(exprStart, tagPos - exprStart).trimmed();
    QString rest = s.mid(tagPos + 3).trimmed();
    // The tag name, then optional clauses.
    static const QRegularExpression nameRe(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)"));
    const auto nm = nameRe.match(rest);
    if (!nm.hasMatch() || t.expression.isEmpty()) {
        if (error) *error = QStringLiteral("index command without a tag name or key: %1").arg(command);
        return false;
    }
    t.name = nm.captured(1);
    rest = rest.mid(nm.capturedLength()).trimmed();
    // "Of <file>" names the index file of the older format; there is one set of tags per table.
    static const QRegularExpression ofRe(QStringLiteral("^of\\s+\\S+"), QRegularExpression::CaseInsensitiveOption);
    // This must go before the words are checked, or the file name would be refused as an
    // unexpected word.
    rest.remove(ofRe);
    rest = rest.trimmed();
    const int forPos = findKeyword(rest, QStringLiteral("for"), 0);
    QString tail = rest;
    if (forPos >= 0) {
        QString cond = rest.mid(forPos + 3);
        tail = rest.left(forPos);
        // Trailing words after the condition.
        for (const QString& w : {QStringLiteral("descending"), QStringLiteral("ascending"), QStringLiteral("unique"),
                                 QStringLiteral("candidate"), QStringLiteral("additive"), QStringLiteral("compact")}) {
            // Each word found moves to the tail with all that follows it, so the order of the
            // words does not matter. From "x > 0 unique descending" the first pass takes
            // "descending", a later one "unique", and "x > 0" stays as the condition.
            const int p = findKeyword(cond, w, 0);
            if (p >= 0) {
                tail += QLatin1Char(' ') + cond.mid(p);
                cond = cond.left(p);
            }
        }
        t.condition = cond.trimmed();
    }
    const QStringList words = tail.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& w : words) {
        const QString lw = w.toLower();
        if (lw == QStringLiteral("descending")) t.descending = true;
        else if (lw == QStringLiteral("ascending") || lw == QStringLiteral("unique") ||
                 lw == QStringLiteral("candidate") || lw == QStringLiteral("additive") ||
                 lw == QStringLiteral("compact")) {
        } else {
            if (error) *error = QStringLiteral("unexpected word '%1' in index command: %2").arg(w, command);
            return false;
        }
    }
    t.keys = splitTopLevel(t.expression);
    // An empty string equals a null QString here, so "a,,b" is refused as well as a trailing
    // comma.
    if (t.keys.isEmpty() || t.keys.contains(QString())) {
        if (error) *error = QStringLiteral("empty key in index command: %1").arg(command);
        return false;
    }
    *tag = t;
    return true;
}

} // namespace engine
