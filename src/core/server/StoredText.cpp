/*
 * Turns stored texts into checked structures, then acts on those structures and not on the text.
 * Lexer cuts a text into tokens, Parser reads them with one token of look-ahead, and the two parse
 * functions build a condition or a command. A condition goes on to storedConditionSql, which
 * writes it as statement text, or is worked out in memory by evalStoredCondition; a command goes
 * through runStoredCommand to a program or to the form opener. Programs, values and the opener
 * live in process-wide registries, which have to be filled before a text that relies on them is
 * run.
 */
#include "core/server/StoredText.h"

#include "core/UserInterface.h"

#include <QHash>

namespace core {

using engine::Value;

namespace {

// Bad marks input that no rule accepts. Neither operand nor the joiner and end checks take it, so
// one such token makes the whole text fail to parse.
struct Token
{
    enum Kind { End, Name, Number, Text, Op, Open, Close, Comma, Bad } kind = End;
    QString text;
};

// Holds a reference to the text, not a copy, so the string must outlive the lexer. Once the text
// is used up, next keeps returning End.
class Lexer
{
  public:
    Lexer(const QString& s, bool brackets) : s_(s), brackets_(brackets) {}

    Token next()
    {
        while (i_ < s_.size() && s_.at(i_).isSpace())
            ++i_;
        if (i_ >= s_.size()) return {Token::End, {}};
        const QChar c = s_.at(i_);
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype b = i_;
            // A dot joins the name only when a letter or underscore follows, so "Table.Column"
            // comes out as one token while a closing dot is left outside it.
            while (i_ < s_.size() && (s_.at(i_).isLetterOrNumber() || s_.at(i_) == QLatin1Char('_') ||
                                      (s_.at(i_) == QLatin1Char('.') && i_ + 1 < s_.size() &&
                                       (s_.at(i_ + 1).isLetter() || s_.at(i_ + 1) == QLatin1Char('_')))))
                ++i_;
            return {Token::Name, s_.mid(b, i_ - b)};
        }
        // A minus belongs to the number only when a digit follows at once. There is no arithmetic,
        // so a minus anywhere else ends up as Bad.
        if (c.isDigit() || (c == QLatin1Char('-') && i_ + 1 < s_.size() && s_.at(i_ + 1).isDigit())) {
            const qsizetype b = i_++;
            while (i_ < s_.size() && (s_.at(i_).isDigit() || s_.at(i_) == QLatin1Char('.')))
                ++i_;
            return {Token::Number, s_.mid(b, i_ - b)};
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || (brackets_ && c == QLatin1Char('['))) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString out;
            for (++i_; i_ < s_.size(); ++i_) {
                if (s_.at(i_) == close) {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
                    // Brackets have no such doubling, and the first "]" closes the text.
                    if (close != QLatin1Char(']') && i_ + 1 < s_.size() && s_.at(i_ + 1) == close) {
                        out += close;
                        ++i_;
                        continue;
                    }
                    ++i_;
                    return {Token::Text, out};
                }
                out += s_.at(i_);
            }
            return {Token::Bad, QStringLiteral("незакрытая строка")};
        }
        if (c == QLatin1Char('.') && s_.mid(i_, 3).compare(QLatin1String(".T."), Qt::CaseInsensitive) == 0) {
            i_ += 3;
            return {Token::Name, QStringLiteral(".T.")};
        }
        if (c == QLatin1Char('.') && s_.mid(i_, 3).compare(QLatin1String(".F."), Qt::CaseInsensitive) == 0) {
            i_ += 3;
            return {Token::Name, QStringLiteral(".F.")};
        }
        // Two-character operators stand before their one-character beginnings; with "<" first,
        // "<=" would be cut into "<" and "=". The other spellings are folded here, "!=" and "#" to
        // "<>" and "==" to "=", so later code meets only six comparison signs.
        static const QStringList ops{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                     QStringLiteral("!="), QStringLiteral("=="), QStringLiteral("="),
                                     QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("#")};
        for (const QString& op : ops)
            if (s_.mid(i_, op.size()) == op) {
                i_ += op.size();
                if (op == QLatin1String("!=") || op == QLatin1String("#")) return {Token::Op, QStringLiteral("<>")};
                if (op == QLatin1String("==")) return {Token::Op, QStringLiteral("=")};
                return {Token::Op, op};
            }
        // Steps past the character before deciding what it is, so that an unexpected one cannot be
        // read again without end.
        ++i_;
        if (c == QLatin1Char('(')) return {Token::Open, {}};
        if (c == QLatin1Char(')')) return {Token::Close, {}};
        if (c == QLatin1Char(',')) return {Token::Comma, {}};
        return {Token::Bad, QString(c)};
    }

  private:
    const QString& s_;
    bool brackets_;
    qsizetype i_ = 0;
};

// Only Name tokens can match, so a quoted 'And' stays a text and is never taken for the joiner.
bool isWord(const Token& t, const char* word)
{
    return t.kind == Token::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// t_ is the token not yet consumed: peek shows it, take returns it and reads the one after. The
// constructor loads the first token, so peek is valid from the start.
class Parser
{
  public:
    Parser(const QString& s, bool brackets) : lex_(s, brackets) { t_ = lex_.next(); }
    Token peek() const { return t_; }
    Token take()
    {
        Token t = t_;
        t_ = lex_.next();
        return t;
    }
    // Consumes a token only when it begins a literal; on other tokens the parser stays where it
    // was, which lets operand try a name next. A malformed number such as 1.2.3 is consumed and
    // then refused.
    bool literal(Value* out)
    {
        if (t_.kind == Token::Text) {
            *out = Value::text(take().text);
            return true;
        }
        if (t_.kind == Token::Number) {
            const QString n = take().text;
            bool ok = false;
            // Whole numbers stay integers while they fit 64 bits. A longer one, such as
            // 99999999999999999999, fails toLongLong and is taken as a double instead.
            if (!n.contains(QLatin1Char('.'))) {
                const qint64 i = n.toLongLong(&ok);
                if (ok) {
                    *out = Value::integer(i);
                    return true;
                }
            }
            const double d = n.toDouble(&ok);
            *out = Value::number(d);
            return ok;
        }
        if (isWord(t_, ".T.") || isWord(t_, "True")) {
            take();
            *out = Value::logical(true);
            return true;
        }
        if (isWord(t_, ".F.") || isWord(t_, "False")) {
            take();
            *out = Value::logical(false);
            return true;
        }
        if (isWord(t_, "Null")) {
            take();
            *out = Value();
            return true;
        }
        return false;
    }
    // Literals are tried first, which is why True, False and Null never reach the name branch.
    bool operand(StoredOperand* out)
    {
        if (literal(&out->literal)) {
            out->isName = false;
            return true;
        }
        if (t_.kind == Token::Name && !isReserved(t_)) {
            out->isName = true;
            out->name = take().text;
            return true;
        }
        return false;
    }
    // Keeps the words of the condition grammar from being read as names, so "A = And B" is refused
    // at And and does not compare A with a column of that name.
    static bool isReserved(const Token& t)
    {
        for (const char* w : {"And", "Or", "Not", "Is", "Like", "Null"})
            if (isWord(t, w)) return true;
        return false;
    }

  private:
    Lexer lex_;
    Token t_;
};

// Created on first use, so a registration made while other static objects are still being built
// finds a ready map.
QHash<QString, StoredProgram>& programs()
{
    static QHash<QString, StoredProgram> p;
    return p;
}

QHash<QString, std::function<Value()>>& values()
{
    static QHash<QString, std::function<Value()>> v;
    return v;
}

std::function<bool(const QString&, const QVector<Value>&)>& formOpener()
{
    static std::function<bool(const QString&, const QVector<Value>&)> f;
    return f;
}

// Writes a value into statement text when it is not bound as a parameter. Quotes and backslashes
// inside a text are doubled, so O'Neil becomes 'O''Neil'. Kinds without a case of their own are
// written as quoted text.
QString literalSql(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return QStringLiteral("NULL");
    case Value::Kind::Integer:
        return QString::number(v.toInt());
    case Value::Kind::Number:
        return QString::number(v.toDouble(), 'g', 15);
    case Value::Kind::Logical:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                       .replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
}

// Compares two values as the run time does: numbers as numbers, anything else as trimmed text.
int compareValues(const Value& a, const Value& b)
{
    // A logical counts as a number here. If only one side is numeric, both are compared as text,
    // where "10" sorts before "9".
    if ((a.isNumber() || a.kind() == Value::Kind::Logical) && (b.isNumber() || b.kind() == Value::Kind::Logical)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString().trimmed(), b.toString().trimmed(), Qt::CaseSensitive);
}

} // namespace

// An empty or blank text is a valid condition without terms. On failure `out` is emptied again, so
// no half-read chain is left behind. Parentheses are not part of the grammar, so a text that uses
// them for grouping is refused.
bool parseStoredCondition(const QString& text, StoredCondition* out, QString* error, bool bracketQuotes)
{
    *out = StoredCondition();
    Parser p(text, bracketQuotes);
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        *out = StoredCondition();
        return false;
    };
    if (p.peek().kind == Token::End) return true;
    for (;;) {
        StoredTerm term;
        // Every term after the first must open with its joiner; the first keeps an empty one,
        // which both the SQL writer and the evaluator rely on.
        if (!out->terms.isEmpty()) {
            const Token j = p.take();
            if (isWord(j, "And"))
                term.joiner = QStringLiteral("And");
            else if (isWord(j, "Or"))
                term.joiner = QStringLiteral("Or");
            else
                return fail(QStringLiteral("ожидается And или Or"));
        }
        // Not covers just the term it precedes: in "Not A = 1 And B" it negates A = 1 and leaves B
        // alone.
        if (isWord(p.peek(), "Not")) {
            p.take();
            term.negated = true;
        }
        if (!p.operand(&term.left)) return fail(QStringLiteral("ожидается имя или значение"));
        const Token t = p.peek();
        if (t.kind == Token::Op) {
            term.op = p.take().text;
            if (!p.operand(&term.right)) return fail(QStringLiteral("ожидается имя или значение"));
        } else if (isWord(t, "Like")) {
            p.take();
            term.op = QStringLiteral("Like");
            if (!p.operand(&term.right)) return fail(QStringLiteral("ожидается значение"));
        } else if (isWord(t, "Is")) {
            p.take();
            bool no = false;
            if (isWord(p.peek(), "Not")) {
                p.take();
                no = true;
            }
            if (!isWord(p.take(), "Null")) return fail(QStringLiteral("ожидается Null"));
            term.op = no ? QStringLiteral("Is Not Null") : QStringLiteral("Is Null");
        } else if (!term.left.isName) {
            return fail(QStringLiteral("ожидается оператор"));
        }
        out->terms.append(term);
        if (p.peek().kind == Token::End) return true;
    }
}

// Terms are written left to right, so `params` is filled in the order of the "?" marks. "Not A = 5
// Or B Is Null" becomes NOT (A = ?) OR B IS NULL with 5 in `params`, the names as `name` returns
// them. The result has no outer brackets, so a caller adding it to another condition must bracket
// it. On failure `sql` is untouched, but `params` may already hold values of earlier terms.
bool storedConditionSql(const StoredCondition& c, const std::function<QString(const QString&)>& name,
                        QString* sql, QVector<Value>* params, QString* error)
{
    QStringList parts;
    auto side = [&](const StoredOperand& o, QString* text) {
        if (o.isName) {
            *text = name(o.name);
            if (text->isEmpty()) {
                if (error) *error = QStringLiteral("Неизвестное поле: ") + o.name;
                return false;
            }
            return true;
        }
        // A null is written as NULL even when parameters are collected, so it adds no "?" and no
        // entry to `params`.
        if (params && !o.literal.isNull()) {
            params->append(o.literal);
            *text = QStringLiteral("?");
        } else {
            *text = literalSql(o.literal);
        }
        return true;
    };
    for (const StoredTerm& t : c.terms) {
        QString left, right;
        if (!side(t.left, &left)) return false;
        QString term = left;
        if (t.op.startsWith(QLatin1String("Is"))) {
            term += QLatin1Char(' ') + t.op.toUpper();
        } else if (!t.op.isEmpty()) {
            if (!side(t.right, &right)) return false;
            term += QLatin1Char(' ') + (t.op == QLatin1String("Like") ? QStringLiteral("LIKE") : t.op) +
                    QLatin1Char(' ') + right;
        }
        if (t.negated) term = QStringLiteral("NOT (") + term + QLatin1Char(')');
        if (!t.joiner.isEmpty()) parts << t.joiner.toUpper();
        parts << term;
    }
    *sql = parts.join(QLatin1Char(' '));
    return true;
}

// Do is optional. Arguments come either in parentheses or after With, not both: whatever follows
// the closing parenthesis is refused as extra text. `out` may be partly filled on failure, so it
// is meaningful only after true.
bool parseStoredCommand(const QString& text, StoredCommand* out, QString* error)
{
    *out = StoredCommand();
    Parser p(text, false);
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (isWord(p.peek(), "Do")) p.take();
    if (isWord(p.peek(), "Form")) {
        p.take();
        out->form = true;
    }
    if (p.peek().kind != Token::Name) return fail(QStringLiteral("ожидается имя"));
    out->name = p.take().text;
    // Reads literals separated by commas and succeeds only if the list stops at `until`. A
    // trailing comma fails, because a literal must follow each comma; a name as an argument fails
    // too.
    auto args = [&](Token::Kind until) {
        for (;;) {
            Value v;
            if (!p.literal(&v)) return false;
            out->args.append(v);
            if (p.peek().kind == Token::Comma) {
                p.take();
                continue;
            }
            return p.peek().kind == until;
        }
    };
    if (p.peek().kind == Token::Open) {
        p.take();
        // "Name()" is accepted and has no arguments; the take below then consumes the closing
        // parenthesis.
        if (p.peek().kind != Token::Close && !args(Token::Close)) return fail(QStringLiteral("ожидается значение"));
        p.take();
    } else if (isWord(p.peek(), "With")) {
        p.take();
        if (!args(Token::End)) return fail(QStringLiteral("ожидается значение"));
    }
    if (p.peek().kind != Token::End) return fail(QStringLiteral("лишний текст"));
    return true;
}

// The key is trimmed and put in capitals, and look-ups must fold a name the same way to find it.
// Registering a name again replaces its program. The function must not be empty, since calling an
// empty std::function throws.
void registerStoredProgram(const QString& name, StoredProgram program)
{
    programs().insert(name.trimmed().toUpper(), std::move(program));
}

bool hasStoredProgram(const QString& name)
{
    return programs().contains(name.trimmed().toUpper());
}

void setStoredFormOpener(std::function<bool(const QString&, const QVector<Value>&)> opener)
{
    formOpener() = std::move(opener);
}

bool runStoredCommand(const QString& text)
{
    StoredCommand c;
    QString why;
    if (!parseStoredCommand(text, &c, &why)) {
        ui().message(kUnknownCommand + text.trimmed(), QStringLiteral("Ошибка"), Icon::Stop);
        return false;
    }
    if (c.form) {
        // With no opener installed, or when the opener returns false, control falls through to the
        // same message an unknown program gets.
        if (formOpener() && formOpener()(c.name, c.args)) return true;
    } else if (auto it = programs().constFind(c.name.toUpper()); it != programs().constEnd()) {
        (*it)(c.args);
        return true;
    }
    ui().message(kUnknownCommand + c.name, QStringLiteral("Ошибка"), Icon::Stop);
    return false;
}

// The function is stored, not its result: it is called whenever a term reads the name, so a
// condition sees the value of that moment.
void registerStoredValue(const QString& name, std::function<Value()> value)
{
    values().insert(name.trimmed().toUpper(), std::move(value));
}

bool evalStoredCondition(const QString& text, bool whenUnknown)
{
    StoredCondition c;
    QString why;
    if (!parseStoredCondition(text, &c, &why)) {
        ui().message(kUnknownCondition + text.trimmed(), QStringLiteral("Ошибка"), Icon::Stop);
        return whenUnknown;
    }
    // An empty condition gives false, not `whenUnknown`: nothing was stored, so nothing failed.
    if (c.isEmpty()) return false;
    bool unknown = false;
    auto valueOf = [&](const StoredOperand& o) -> Value {
        if (!o.isName) return o.literal;
        auto it = values().constFind(o.name.toUpper());
        if (it == values().constEnd()) {
            // Only the first unknown name is reported. Evaluation goes on with a null in its
            // place, and the final return discards the result in favour of `whenUnknown`.
            if (!unknown) ui().message(kUnknownCondition + o.name, QStringLiteral("Ошибка"), Icon::Stop);
            unknown = true;
            return Value();
        }
        return (*it)();
    };
    // And binds before Or: the chain is a disjunction of conjunctions.
    bool any = false, all = true;
    // `all` holds the current And group and `any` the groups already closed by an Or. For "A Or B
    // And Not C" with A false, B true and C false, the Or stores false and restarts `all` at true;
    // B and Not C keep it true, so the result is true. There is no early exit, so later terms are
    // read even when the outcome is settled.
    for (const StoredTerm& t : c.terms) {
        if (t.joiner == QLatin1String("Or")) {
            any = any || all;
            all = true;
        }
        const Value l = valueOf(t.left);
        bool r = false;
        if (t.op.isEmpty()) {
            r = l.toBool();
        } else if (t.op == QLatin1String("Is Null")) {
            r = l.isNull();
        } else if (t.op == QLatin1String("Is Not Null")) {
            r = !l.isNull();
        } else {
            const Value rv = valueOf(t.right);
            const int cmp = compareValues(l, rv);
            if (t.op == QLatin1String("=")) r = cmp == 0;
            else if (t.op == QLatin1String("<>")) r = cmp != 0;
            else if (t.op == QLatin1String("<")) r = cmp < 0;
            else if (t.op == QLatin1String(">")) r = cmp > 0;
            else if (t.op == QLatin1String("<=")) r = cmp <= 0;
            else if (t.op == QLatin1String(">=")) r = cmp >= 0;
            else r = l.toString().trimmed().startsWith(rv.toString().trimmed().remove(QLatin1Char('%')));
        }
        if (t.negated) r = !r;
        all = all && r;
    }
    // The last group has no Or after it, so it is folded in here.
    any = any || all;
    return unknown ? whenUnknown : any;
}

} // namespace core
