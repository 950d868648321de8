/*
 * Runs SQL typed by an administrator against the program's own session. The text is cut into
 * statements, and each in turn is checked by its first word, compiled by SQLite to learn its
 * shape, and only then run, either as a query into the named cursor or as a plain execution. The
 * run stops at the first refusal or error; the statements before it have already taken effect and
 * are counted, and nothing here undoes them.
 */
#include "core/Console.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"

#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace core {

namespace {

// The first word of a statement after blanks and comments, in capitals.
QString firstWord(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^(?:\\s+|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*([A-Za-z]+)"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(statement);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

const QSet<QString>& refusedWords()
{
    // These words control transactions or the set of attached files on a connection the whole
    // program shares, so their effect would outlast the statement. A trigger's BEGIN and END pass,
    // because its first word is CREATE.
    static const QSet<QString> words{QStringLiteral("BEGIN"),     QStringLiteral("COMMIT"),
                                     QStringLiteral("END"),       QStringLiteral("ROLLBACK"),
                                     QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
                                     QStringLiteral("ATTACH"),    QStringLiteral("DETACH")};
    return words;
}

const QSet<QString>& queryWords()
{
    static const QSet<QString> words{QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                     QStringLiteral("VALUES")};
    return words;
}

// What SQLite says of a statement without running it.
struct Shape
{
    bool ok = false;
    // Stays true for an empty or faulty statement; it means something only when ok is set and
    // empty is not.
    bool readOnly = true;
    // Above 0 also for a writing statement with a RETURNING clause, so it does not prove a query
    // by itself.
    int columns = 0;
    bool empty = false;
    QString error;
};

Shape shapeOf(const QString& statement)
{
    Shape s;
    sqlite3* db = session().db();
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = statement.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        // The message belongs to the connection and later calls may replace it, so it is copied at
        // once.
        s.error = QString::fromUtf8(sqlite3_errmsg(db));
        if (st) sqlite3_finalize(st);
        return s;
    }
    s.ok = true;
    if (!st) {
        s.empty = true; // nothing but comments
        return s;
    }
    s.readOnly = sqlite3_stmt_readonly(st) != 0;
    s.columns = sqlite3_column_count(st);
    sqlite3_finalize(st);
    return s;
}

} // namespace

bool consoleAllowed()
{
    return !globals().pcUserAdmin.trimmed().isEmpty();
}

QStringList splitStatements(const QString& text)
{
    QStringList out;
    const auto flush = [&out](QString piece) {
        piece = piece.trimmed();
        // Strips repeated semicolons, so "SELECT 1;; SELECT 2" gives two statements: the piece
        // holding only ";" becomes empty and is dropped.
        while (piece.endsWith(QLatin1Char(';')))
            piece = piece.chopped(1).trimmed();
        if (!piece.isEmpty()) out << piece;
    };
    // A semicolon ends a statement only outside quotes and comments, and only when SQLite sees
    // the statement complete (a trigger's body holds semicolons of its own).
    enum class In { Code, Quote, LineComment, BlockComment };
    In in = In::Code;
    QChar close;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        switch (in) {
        case In::Code:
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
                in = In::Quote;
                close = c;
            } else if (c == QLatin1Char('[')) {
                in = In::Quote;
                close = QLatin1Char(']');
            } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                in = In::LineComment;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                in = In::BlockComment;
                ++i;
            } else if (c == QLatin1Char(';')) {
                const QString piece = text.mid(start, i + 1 - start);
                // For "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; END;" the first
                // semicolon is not complete, so start stays put and the piece grows up to the one
                // after END.
                if (sqlite3_complete(piece.toUtf8().constData())) {
                    flush(piece);
                    start = i + 1;
                }
            }
            break;
        case In::Quote:
            if (c == close) in = In::Code; // a doubled quote closes and opens again
            break;
        case In::LineComment:
            if (c == QLatin1Char('\n')) in = In::Code;
            break;
        case In::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                in = In::Code;
                // Skips the slash, which could otherwise open a new comment together with a
                // following star.
                ++i;
            }
            break;
        }
    }
    // The last statement needs no semicolon; an unclosed quote or comment also ends up here, with
    // all the text after it.
    flush(text.mid(start));
    return out;
}

ConsoleRun runConsole(const QString& text, const QString& cursor)
{
    ConsoleRun run;
    if (!consoleAllowed()) {
        run.error = kConsoleAdminOnly;
        return run;
    }
    engine::Session& s = session();
    auto guard = s.guard();
    for (const QString& statement : splitStatements(text)) {
        // Set before the checks, so each early return below names the statement that stopped the
        // run.
        run.failed = statement;
        const QString word = firstWord(statement);
        if (refusedWords().contains(word)) {
            run.error = QStringLiteral("Оператор %1 в консоли не выполняется").arg(word);
            return run;
        }
        // Compiled just before its turn, not all in advance, so a statement can use a table that
        // an earlier one created.
        const Shape shape = shapeOf(statement);
        if (!shape.ok) {
            run.error = shape.error;
            return run;
        }
        // A piece of comments alone is skipped and not counted as done.
        if (shape.empty) continue;
        if (!shape.readOnly) {
            const QString refusal = writeRefusal();
            if (!refusal.isEmpty()) {
                run.error = refusal;
                return run;
            }
        }
        // All three conditions are needed: WITH can also lead into a DELETE, which is not
        // read-only, and a read-only EXPLAIN returns columns but is not among the query words.
        // Both are executed without filling the cursor.
        if (shape.columns > 0 && shape.readOnly && queryWords().contains(word)) {
            if (!s.query(statement, cursor)) {
                run.error = s.lastError();
                return run;
            }
            run.rows = true;
        } else {
            // The tables are written through their views' triggers, whose rows only the total counts.
            const qint64 before = sqlite3_total_changes64(s.db());
            if (!s.execute(statement)) {
                run.error = s.lastError();
                return run;
            }
            // The total runs for the life of the connection, so the difference is added: 120
            // before and 123 after add 3.
            if (!shape.readOnly) run.changes += sqlite3_total_changes64(s.db()) - before;
        }
        ++run.done;
    }
    // Reached only when no statement stopped the run, so failed is empty exactly when ok is true
    // or the user was refused at the start.
    run.failed.clear();
    run.ok = true;
    return run;
}

} // namespace core
