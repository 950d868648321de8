/*
 * Collects placeholder replacements and works out how to carry them out in one go. The list keeps
 * the first request for each placeholder, and its order counts further on. For a document search,
 * searchRuns cuts the placeholders into groups free of overlaps and searchPattern turns one group
 * into a single expression. For plain text, replaceAllOnce does the whole work itself, without
 * patterns.
 */
#include "office/Placeholders.h"

namespace office {

void PendingReplacements::add(const QString& placeholder, const QString& value)
{
    if (placeholder.isEmpty() || indexOf(placeholder) >= 0) return;
    list_.append({placeholder, value});
}

int PendingReplacements::indexOf(const QString& placeholder) const
{
    for (qsizetype i = 0; i < list_.size(); ++i)
        if (list_[i].placeholder == placeholder) return static_cast<int>(i);
    return -1;
}

bool placeholdersOverlap(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty()) return false;
    if (a.contains(b) || b.contains(a)) return true;
    // Containment is settled above, so only partial overlaps shorter than both remain. With "aba"
    // and "bac", k = 2 finds "ba" at the end of one and the start of the other.
    const qsizetype shorter = std::min(a.size(), b.size());
    for (qsizetype k = 1; k < shorter; ++k) {
        if (a.endsWith(QStringView(b).left(k)) || b.endsWith(QStringView(a).left(k))) return true;
    }
    return false;
}

QList<QStringList> searchRuns(const QStringList& placeholders)
{
    QList<QStringList> runs;
    QStringList current;
    for (const QString& p : placeholders) {
        bool clash = false;
        for (const QString& q : current)
            clash = clash || placeholdersOverlap(p, q);
        // A clash closes the run for good, and later placeholders are not tried against it, which
        // keeps the order asked. "a", "ab", "c" give the runs {"a"} and {"ab", "c"}.
        if (clash) {
            runs << current;
            current.clear();
        }
        current << p;
    }
    if (!current.isEmpty()) runs << current;
    return runs;
}

QString searchPattern(const QStringList& placeholders)
{
    QString pattern;
    for (const QString& p : placeholders) {
        if (p.isEmpty()) continue;
        if (!pattern.isEmpty()) pattern += QLatin1Char('|');
        // Every ASCII sign is quoted, so that brackets, points and the like stand for themselves;
        // letters and digits are never quoted, since a quoted letter is a class or an escape.
        for (const QChar ch : p) {
            const char16_t u = ch.unicode();
            // Spaces and control characters stay unquoted as well: "[a b]" becomes "\[a b\]".
            if (u < 0x80 && !ch.isLetterOrNumber() && u > 0x20) pattern += QLatin1Char('\\');
            pattern += ch;
        }
    }
    return pattern;
}

QString replaceAllOnce(const QString& text, const QList<Replacement>& replacements)
{
    struct Segment
    {
        QString text;
        bool searchable;
    };
    // The text is kept as pieces, and a piece put in is marked unsearchable. With a→b and then
    // b→c, "ab" becomes "bc": the first b came from a replacement and is passed over.
    QList<Segment> segments{{text, true}};
    for (const Replacement& r : replacements) {
        if (r.placeholder.isEmpty()) continue;
        QList<Segment> next;
        for (const Segment& s : segments) {
            if (!s.searchable) {
                next << s;
                continue;
            }
            qsizetype from = 0;
            for (qsizetype at; (at = s.text.indexOf(r.placeholder, from, Qt::CaseSensitive)) >= 0;
                 from = at + r.placeholder.size()) {
                if (at > from) next << Segment{s.text.mid(from, at - from), true};
                next << Segment{r.value, false};
            }
            // The rest behind the last hit stays searchable for later replacements. When from is
            // still 0 nothing was found, and the piece is passed on whole.
            if (from < s.text.size()) next << Segment{from == 0 ? s.text : s.text.mid(from), true};
        }
        segments = next;
    }
    QString out;
    for (const Segment& s : segments)
        out += s.text;
    return out;
}

} // namespace office
