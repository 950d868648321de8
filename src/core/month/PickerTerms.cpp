/*
 * Turns condition texts and column lists into SQL checked against a table's schema. parseCondition
 * runs a recursive-descent Parser over the text: names become quoted schema columns, and each
 * literal becomes a "?" with its value appended to a parameter list, so the n-th "?" belongs to
 * the n-th parameter. inlined goes the other way for callers that need one plain string, writing
 * the parameters back as literals. columnList handles comma-separated columns, with sort
 * directions if asked. parseCondition and columnList return false and put a reason in `error` when
 * they meet something they can't resolve.
 */
#include "core/month/PickerTerms.h"

#include <QDate>
#include <QStringList>

namespace core::month {

using engine::Value;

namespace {

// The column of the schema a name stands for (an alias in front dropped); empty when none.
QString columnOf(QString name, const engine::Schema& schema)
{
    // The alias goes before the quotes do, so `t."name"` and `t.name` both look up name. What
    // comes back is the schema's own spelling, not the caller's.
    name = name.trimmed();
    if (const int dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0) name = name.mid(dot + 1);
    if (name.size() > 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    const engine::Field* f = schema.find(name);
    return f ? f->name : QString();
}

// Undotted keywords arrive as Name, just like columns, while .AND., .OR. and .NOT. arrive as Op;
// the grammar decides by position which words act as keywords.
enum class Tok { End, Name, Number, Text, Logical, Date, Op, LParen, RParen, Comma, Error };

struct Token
{
    // For Text the token holds the content without its outer quotes and with doubled quotes
    // undone, for Date what stands between the braces without a leading ^, and for Error a message
    // or the unreadable characters.
    Tok kind = Tok::End;
    QString text;
};

// Recursive descent with one token of lookahead: cur_ is the first token not yet used, and each
// grammar method consumes its own part and leaves cur_ on what follows. Precedence comes from the
// nesting: disjunction calls conjunction, which calls unary, then comparison, then operand. An
// instance parses one text, since position, parameters and error are not reset.
class Parser
{
  public:
    Parser(const QString& text, const engine::Schema& schema) : s_(text), schema_(schema) { next(); }

    bool parse(SqlTerm* out, QString* error)
    {
        QString sql;
        // A valid condition followed by anything else must fail, or the rest would be silently
        // ignored: `a = 1 b` stops at b.
        const bool ok = disjunction(&sql) &&
                        (cur_.kind == Tok::End || fail(QStringLiteral("лишний текст: ") + cur_.text));
        if (!ok) {
            *error = error_;
            return false;
        }
        // The output is written on success alone, so a failed parse leaves the caller's term as it
        // was.
        out->sql = sql;
        out->params = params_;
        return true;
    }

  private:
    bool fail(const QString& why)
    {
        // The first reason is kept, as it lies nearest the cause.
        if (error_.isEmpty()) error_ = why;
        return false;
    }
    bool isWord(const char* w) const
    {
        // Quoted text is excluded, so the literal 'and' can't act as an operator. Stripping the
        // outer dots makes .AND. and and the same word.
        if (cur_.kind != Tok::Name && cur_.kind != Tok::Op) return false;
        QString t = cur_.text;
        if (t.size() > 2 && t.startsWith(QLatin1Char('.')) && t.endsWith(QLatin1Char('.')))
            t = t.mid(1, t.size() - 2);
        return t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void next()
    {
        while (pos_ < s_.size() && s_.at(pos_).isSpace())
            ++pos_;
        // The default token is End, so calling this again at the end of the text keeps returning
        // End.
        cur_ = Token();
        if (pos_ >= s_.size()) return;
        const QChar c = s_.at(pos_);
        const auto take = [&](Tok k, int n) {
            cur_ = {k, s_.mid(pos_, n)};
            pos_ += n;
        };
        if (c == QLatin1Char('(')) return take(Tok::LParen, 1);
        if (c == QLatin1Char(')')) return take(Tok::RParen, 1);
        if (c == QLatin1Char(',')) return take(Tok::Comma, 1);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            int i = pos_ + 1;
            for (; i < s_.size(); ++i) {
                if (s_.at(i) == c) {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
                    // The other kind of quote needs no doubling.
                    if (i + 1 < s_.size() && s_.at(i + 1) == c) {
                        text += c;
                        ++i;
                        continue;
                    }
                    break;
                }
                text += s_.at(i);
            }
            if (i >= s_.size()) {
                cur_ = {Tok::Error, QStringLiteral("незакрытая строка")};
                // Jumping to the end stops the remains of an unclosed string from being read as
                // further tokens.
                pos_ = int(s_.size());
                return;
            }
            cur_ = {Tok::Text, text};
            pos_ = i + 1;
            return;
        }
        if (c == QLatin1Char('{')) {
            const int end = int(s_.indexOf(QLatin1Char('}'), pos_));
            if (end < 0) return take(Tok::Error, int(s_.size()) - pos_);
            QString d = s_.mid(pos_ + 1, end - pos_ - 1).trimmed();
            if (d.startsWith(QLatin1Char('^'))) d = d.mid(1);
            cur_ = {Tok::Date, d};
            pos_ = end + 1;
            return;
        }
        if (c == QLatin1Char('.')) {
            // A leading dot may open a dotted word or a fraction. Only the listed words are taken
            // here; .5 falls through to the number branch below.
            const int end = int(s_.indexOf(QLatin1Char('.'), pos_ + 1));
            const QString word = end > pos_ ? s_.mid(pos_, end - pos_ + 1) : QString();
            const QString up = word.toUpper();
            if (up == QStringLiteral(".T.") || up == QStringLiteral(".F."))
                return take(Tok::Logical, int(word.size()));
            if (up == QStringLiteral(".AND.") || up == QStringLiteral(".OR.") ||
                up == QStringLiteral(".NOT."))
                return take(Tok::Op, int(word.size()));
        }
        // The minus sign is part of the number, as the grammar has no arithmetic: -5 is one token.
        // The loop accepts several dots, so 1.2.3 is also one token, which value() then rejects.
        if (c.isDigit() || (c == QLatin1Char('-') && pos_ + 1 < s_.size() && s_.at(pos_ + 1).isDigit()) ||
            (c == QLatin1Char('.') && pos_ + 1 < s_.size() && s_.at(pos_ + 1).isDigit())) {
            int i = pos_ + 1;
            while (i < s_.size() && (s_.at(i).isDigit() || s_.at(i) == QLatin1Char('.')))
                ++i;
            return take(Tok::Number, i - pos_);
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            int i = pos_ + 1;
            // Dots belong to the name, so alias.column is a single token and columnOf cuts the
            // alias off.
            while (i < s_.size() && (s_.at(i).isLetterOrNumber() || s_.at(i) == QLatin1Char('_') ||
                                     s_.at(i) == QLatin1Char('.')))
                ++i;
            return take(Tok::Name, i - pos_);
        }
        // Two-character operators must come first; otherwise <= would be read as < followed by a
        // stray =.
        for (const char* op : {"<=", ">=", "<>", "!=", "==", "=", "<", ">", "#"}) {
            const QString o = QString::fromLatin1(op);
            if (s_.mid(pos_, o.size()) == o) return take(Tok::Op, int(o.size()));
        }
        take(Tok::Error, 1);
    }

    bool disjunction(QString* sql)
    {
        if (!conjunction(sql)) return false;
        // Equal operators group from the left, and AND is already gathered in the operands: `a = 1
        // OR b = 2 AND c = 3` becomes (a = ? OR (b = ? AND c = ?)).
        while (isWord("OR")) {
            next();
            QString rhs;
            if (!conjunction(&rhs)) return false;
            *sql = QStringLiteral("(%1 OR %2)").arg(*sql, rhs);
        }
        return true;
    }
    bool conjunction(QString* sql)
    {
        if (!unary(sql)) return false;
        while (isWord("AND")) {
            next();
            QString rhs;
            if (!unary(&rhs)) return false;
            *sql = QStringLiteral("(%1 AND %2)").arg(*sql, rhs);
        }
        return true;
    }
    bool unary(QString* sql)
    {
        if (isWord("NOT")) {
            next();
            QString inner;
            // Recursing here allows repeated NOT and makes it cover a whole comparison: `NOT a = 1
            // AND b = 2` negates the first comparison alone.
            if (!unary(&inner)) return false;
            *sql = QStringLiteral("(NOT %1)").arg(inner);
            return true;
        }
        if (cur_.kind == Tok::LParen) {
            // A parenthesised condition; a parenthesised operand is not needed by the pickers.
            next();
            // The bracket content is read as a full condition, so `(a) = 1` fails: (a) is already
            // complete and the = is left over as extra text.
            if (!disjunction(sql)) return false;
            if (cur_.kind != Tok::RParen) return fail(QStringLiteral("нет закрывающей скобки"));
            next();
            *sql = QLatin1Char('(') + *sql + QLatin1Char(')');
            return true;
        }
        return comparison(sql);
    }
    // Accepts literals alone and binds them instead of writing them into the SQL. Parameters are
    // appended in reading order, which must match the order of the "?" marks.
    bool value(QString* sql)
    {
        switch (cur_.kind) {
        case Tok::Number: {
            bool ok = false;
            const double d = cur_.text.toDouble(&ok);
            if (!ok) return fail(QStringLiteral("не число: ") + cur_.text);
            // A dot in the spelling decides the type: 5 is bound as an integer, 5.0 as a
            // floating-point number.
            params_ << (cur_.text.contains(QLatin1Char('.')) ? Value::number(d) : Value::integer(qint64(d)));
            break;
        }
        case Tok::Text:
            params_ << Value::text(cur_.text);
            break;
        case Tok::Logical:
            // Logical literals are bound as 1 and 0, in line with the `<> 0` test used for a
            // column standing alone.
            params_ << Value::integer(cur_.text.toUpper() == QStringLiteral(".T.") ? 1 : 0);
            break;
        case Tok::Date: {
            // The first ten characters are the date, so a time after it is dropped: {^2024-01-31
            // 10:00} binds 2024-01-31. Empty braces are allowed and bind an empty text.
            const QDate d = QDate::fromString(cur_.text.left(10), QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid() && !cur_.text.isEmpty()) return fail(QStringLiteral("не дата: ") + cur_.text);
            params_ << Value::text(d.isValid() ? d.toString(Qt::ISODate) : QString());
            break;
        }
        default:
            return fail(QStringLiteral("ожидается значение"));
        }
        *sql = QStringLiteral("?");
        next();
        return true;
    }
    bool operand(QString* sql)
    {
        static const QStringList kFunctions{QStringLiteral("trim"),  QStringLiteral("ltrim"),
                                            QStringLiteral("rtrim"), QStringLiteral("upper"),
                                            QStringLiteral("lower"), QStringLiteral("length"),
                                            QStringLiteral("abs")};
        if (cur_.kind != Tok::Name) return value(sql);
        const QString name = cur_.text;
        next();
        // A name followed by a bracket is a function call, with or without a blank between. Just
        // the listed one-argument functions pass, and the name written out comes from the list,
        // not from the input. Calls nest, as in upper(trim(name)).
        if (cur_.kind == Tok::LParen) {
            const int f = int(kFunctions.indexOf(name.toLower()));
            if (f < 0) return fail(QStringLiteral("неизвестная функция: ") + name);
            next();
            QString inner;
            if (!operand(&inner)) return false;
            if (cur_.kind != Tok::RParen) return fail(QStringLiteral("нет закрывающей скобки"));
            next();
            *sql = kFunctions.at(f) + QLatin1Char('(') + inner + QLatin1Char(')');
            return true;
        }
        const QString col = columnOf(name, schema_);
        if (col.isEmpty()) return fail(QStringLiteral("нет поля ") + name);
        *sql = engine::quoteId(col);
        return true;
    }
    bool comparison(QString* sql)
    {
        QString lhs;
        if (!operand(&lhs)) return false;
        if (isWord("IS")) {
            next();
            bool neg = false;
            if (isWord("NOT")) {
                neg = true;
                next();
            }
            if (!isWord("NULL")) return fail(QStringLiteral("ожидается NULL"));
            next();
            *sql = lhs + (neg ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
            return true;
        }
        bool neg = false;
        // NOT after the left operand belongs to LIKE, IN or BETWEEN; a NOT in front of the
        // condition is handled by unary().
        if (isWord("NOT")) {
            neg = true;
            next();
        }
        const QString notText = neg ? QStringLiteral(" NOT") : QString();
        if (isWord("LIKE")) {
            next();
            QString rhs;
            if (!operand(&rhs)) return false;
            *sql = lhs + notText + QStringLiteral(" LIKE ") + rhs;
            return true;
        }
        if (isWord("IN")) {
            next();
            if (cur_.kind != Tok::LParen) return fail(QStringLiteral("ожидается список"));
            next();
            QStringList items;
            for (;;) {
                QString v;
                // List items are literals, so a column name here fails, and so does an empty list
                // because value() meets the closing bracket.
                if (!value(&v)) return false;
                items << v;
                if (cur_.kind == Tok::Comma) {
                    next();
                    continue;
                }
                break;
            }
            if (cur_.kind != Tok::RParen) return fail(QStringLiteral("нет закрывающей скобки"));
            next();
            *sql =
                lhs + notText + QStringLiteral(" IN (") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
            return true;
        }
        if (isWord("BETWEEN")) {
            next();
            QString a, b;
            if (!operand(&a)) return false;
            // BETWEEN consumes its own AND before conjunction() can see it: in `a BETWEEN 1 AND 5
            // AND b = 2` the first AND separates the bounds and the second joins the conditions.
            if (!isWord("AND")) return fail(QStringLiteral("ожидается AND"));
            next();
            if (!operand(&b)) return false;
            *sql = lhs + notText + QStringLiteral(" BETWEEN ") + a + QStringLiteral(" AND ") + b;
            return true;
        }
        // The NOT has already been consumed, so going on with `a NOT = 1` would lose the negation.
        if (neg) return fail(QStringLiteral("ожидается LIKE, IN или BETWEEN"));
        if (cur_.kind != Tok::Op) {
            // A logical column alone is a condition of its own.
            *sql = QStringLiteral("(%1 <> 0)").arg(lhs);
            return true;
        }
        QString op = cur_.text;
        // Alternative spellings are reduced to one: == becomes =, while # and != become <>.
        if (op == QStringLiteral("==")) op = QStringLiteral("=");
        if (op == QStringLiteral("#") || op == QStringLiteral("!=")) op = QStringLiteral("<>");
        next();
        QString rhs;
        if (!operand(&rhs)) return false;
        *sql = lhs + QLatin1Char(' ') + op + QLatin1Char(' ') + rhs;
        return true;
    }

    QString s_;
    // Held by reference, so the schema must outlive the parser.
    const engine::Schema& schema_;
    int pos_ = 0;
    Token cur_;
    QVector<Value> params_;
    QString error_;
};

} // namespace

QString inlined(const SqlTerm& term)
{
    QString out;
    int k = 0;
    for (QChar c : term.sql) {
        // Each "?" takes the next parameter, and surplus marks stay as they are. Inserted text
        // goes to `out` and isn't scanned again, so a "?" inside a value does no harm.
        if (c != QLatin1Char('?') || k >= term.params.size()) {
            out += c;
            continue;
        }
        const Value& v = term.params.at(k++);
        // Quotes inside a text are doubled, so O'Neil comes out as 'O''Neil'. Other kinds are
        // written as numbers with 17 significant digits, enough to restore the same double.
        if (v.kind() == Value::Kind::Text)
            out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        else
            out += QString::number(v.toDouble(), 'g', 17);
    }
    return out;
}

bool columnList(const QString& text, const engine::Schema& schema, bool orderBy, QString* sql, QString* error)
{
    QStringList out;
    // Empty pieces are skipped, so stray commas are tolerated and an empty list succeeds with
    // empty SQL. With orderBy, `t.name desc, code` gives name DESC, code; without it, the second
    // word makes the entry an error.
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = raw.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        QString direction;
        if (orderBy && words.size() == 2) {
            const QString d = words.at(1).toUpper();
            if (d == QStringLiteral("ASC") || d == QStringLiteral("DESC"))
                direction = QLatin1Char(' ') + d;
            else
                words << QString(); // two words with no direction are no column
        }
        const QString col =
            words.size() <= (direction.isEmpty() ? 1 : 2) ? columnOf(words.first(), schema) : QString();
        // One unknown column refuses the whole list, and *sql keeps its former value.
        if (col.isEmpty()) {
            *error = QStringLiteral("нет поля ") + raw.trimmed();
            return false;
        }
        out << engine::quoteId(col) + direction;
    }
    *sql = out.join(QStringLiteral(", "));
    return true;
}

bool parseCondition(const QString& text, const engine::Schema& schema, SqlTerm* out, QString* error)
{
    *out = SqlTerm();
    // Blank text means no condition and counts as success with an empty term. The term was cleared
    // just before, so it is empty after a failure too.
    if (text.trimmed().isEmpty()) return true;
    Parser p(text, schema);
    return p.parse(out, error);
}

} // namespace core::month
