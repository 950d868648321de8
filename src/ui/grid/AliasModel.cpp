/*
 * Serves the rows of an alias to a Qt view and takes edits back. A cell request goes through
 * value() to rowView(), which reads pages into a bounded cache, and then to pendingOverlay(),
 * which lays the unsaved fields of the current record on top. A column either maps to a field or
 * carries an expression evaluated over the same row values; resolveColumns() settles which. Cached
 * pages hold only while the session's write count stands still, and a second copy of that count
 * records what the view has been told.
 */
#include "ui/grid/AliasModel.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/UserInterface.h"
#include "engine/Session.h"

#include <cmath>
#include <iterator>

namespace ui {

namespace {
// With 128 rows to a page, at most 64 * 128 = 8192 rows are held at a time.
constexpr int kPagesKept = 64;
}

// A column source that is an expression over the row: the alias's fields, text and number
// literals, "+" and "-", brackets, and a checked set of the run time's functions (Trim, Alltrim,
// Str, Dtoc, Ttod, ...). Parsed once per column and evaluated by the grid over the row's values;
// none of it ever reaches SQL. A source outside this set does not parse and shows empty.
class CellExpression
{
  public:
    using Resolve = std::function<int(const QString&)>;
    using FieldAt = std::function<engine::Value(int)>;

    // Returns null when any part of the text does not parse, so a caller never holds half a tree.
    // The resolver is used only during the call and turns a name into a field index, negative for
    // unknown.
    static std::shared_ptr<const CellExpression> parse(const QString& text, const Resolve& resolve);
    engine::Value eval(const FieldAt& field) const { return eval(root_, field); }

  private:
    // The args are one operand for Neg, two for Add and Sub (left, then right) and the arguments
    // for Call. Nodes own their children by value, so a finished tree can be shared read-only.
    struct Node
    {
        enum class Kind { Literal, Field, Call, Add, Sub, Neg } kind = Kind::Literal;
        engine::Value literal;
        int field = -1;
        int function = -1; // index into the function table
        QVector<Node> args;
    };
    class Parser;
    static engine::Value eval(const Node& n, const FieldAt& field);
    Node root_;
};

namespace {

using engine::Value;
using Args = QVector<Value>;

qint64 clampTo(qint64 v, qint64 low, qint64 high)
{
    return v < low ? low : (v > high ? high : v);
}

QString rightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

QString leftTrimmed(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

// STR(n[, length[, decimals]]): right-aligned in `length` (10), rounded to `decimals` (0); fewer
// decimals when the number does not fit, asterisks when even its whole part does not.
Value str(const Args& a)
{
    const int length = a.size() > 1 ? int(clampTo(a.at(1).toInt(), 1, 255)) : 10;
    int decimals = a.size() > 2 ? int(clampTo(a.at(2).toInt(), 0, 18)) : 0;
    QString t = engine::formatNumber(a.at(0).toDouble(), decimals);
    // Str(123.456, 5, 2) first gives 123.46, six characters for five places, so one decimal is
    // dropped and 123.5 fits. Each try formats the original number again, so rounding does not
    // pile up.
    while (t.size() > length && decimals > 0)
        t = engine::formatNumber(a.at(0).toDouble(), --decimals);
    if (t.size() > length) return Value::text(QString(length, QLatin1Char('*')));
    return Value::text(t.rightJustified(length, QLatin1Char(' ')));
}

// A text longer than length is cut and keeps its left end, for Padl as well as Padr. Only the
// first character of the third argument fills, a blank when it is empty or left out.
Value pad(const Args& a, bool left)
{
    const int length = int(clampTo(a.at(1).toInt(), 0, 65535));
    const QString with = a.size() > 2 ? a.at(2).toString() : QString();
    const QChar fill = with.isEmpty() ? QLatin1Char(' ') : with.at(0);
    const QString t = a.at(0).kind() == Value::Kind::Text ? a.at(0).toString() : a.at(0).toDisplay();
    if (t.size() >= length) return Value::text(t.left(length));
    return Value::text(left ? t.rightJustified(length, fill) : t.leftJustified(length, fill));
}

// The parser checks the argument count against minArgs and maxArgs, so run may read the first
// minArgs arguments unchecked but must test the size for optional ones.
struct Function
{
    const char* name;
    int minArgs, maxArgs;
    bool nullIn; // true: a null argument is passed in; false: it gives null
    Value (*run)(const Args&);
};

// With nullIn false an entry need not think of null, as eval answers before run is called; nvl is
// the one that takes null in.
const Function kFunctions[] = {
    {"trim", 1, 1, false, [](const Args& a) { return Value::text(rightTrimmed(a.at(0).toString())); }},
    {"rtrim", 1, 1, false, [](const Args& a) { return Value::text(rightTrimmed(a.at(0).toString())); }},
    {"ltrim", 1, 1, false, [](const Args& a) { return Value::text(leftTrimmed(a.at(0).toString())); }},
    {"alltrim", 1, 1, false, [](const Args& a) { return Value::text(a.at(0).toString().trimmed()); }},
    {"upper", 1, 1, false, [](const Args& a) { return Value::text(a.at(0).toString().toUpper()); }},
    {"lower", 1, 1, false, [](const Args& a) { return Value::text(a.at(0).toString().toLower()); }},
    {"str", 1, 3, false, str},
    {"dtoc", 1, 1, false, [](const Args& a) { return Value::text(engine::formatDate(a.at(0).toDate())); }},
    {"dtos", 1, 1, false,
     [](const Args& a) {
         const QDate d = a.at(0).toDate();
         // An invalid date gives eight blanks, so the result is eight characters wide either way.
         return Value::text(d.isValid() ? d.toString(QStringLiteral("yyyyMMdd"))
                                        : QString(8, QLatin1Char(' ')));
     }},
    {"ttod", 1, 1, false, [](const Args& a) { return Value::date(a.at(0).toDate()); }},
    {"left", 2, 2, false,
     [](const Args& a) { return Value::text(a.at(0).toString().left(qMax<qint64>(0, a.at(1).toInt()))); }},
    {"right", 2, 2, false,
     [](const Args& a) { return Value::text(a.at(0).toString().right(qMax<qint64>(0, a.at(1).toInt()))); }},
    {"substr", 2, 3, false,
     [](const Args& a) {
         // Positions count from 1: Substr("abcdef", 2, 3) has from = 1 and gives "bcd". A start
         // below 1 is read as 1 and a negative length as 0.
         const qint64 from = qMax<qint64>(1, a.at(1).toInt()) - 1;
         const QString t = a.at(0).toString();
         return Value::text(a.size() > 2 ? t.mid(from, qMax<qint64>(0, a.at(2).toInt())) : t.mid(from));
     }},
    {"padl", 2, 3, false, [](const Args& a) { return pad(a, true); }},
    {"padr", 2, 3, false, [](const Args& a) { return pad(a, false); }},
    {"len", 1, 1, false, [](const Args& a) { return Value::integer(a.at(0).toString().size()); }},
    {"val", 1, 1, false,
     [](const Args& a) {
         double n = 0;
         return Value::number(engine::parseNumber(a.at(0).toString().trimmed(), &n) ? n : 0);
     }},
    {"round", 2, 2, false,
     [](const Args& a) {
         // Negative places round left of the point: Round(1234, -2) has scale 0.01, rounds 12.34
         // to 12 and divides back to 1200. The clamp keeps scale finite and above zero.
         const double scale = std::pow(10.0, double(clampTo(a.at(1).toInt(), -15, 15)));
         return Value::number(std::round(a.at(0).toDouble() * scale) / scale);
     }},
    {"int", 1, 1, false,
     [](const Args& a) { return Value::integer(qint64(std::trunc(a.at(0).toDouble()))); }},
    {"transform", 1, 1, false, [](const Args& a) { return Value::text(a.at(0).toDisplay()); }},
    {"nvl", 2, 2, true, [](const Args& a) { return a.at(0).isNull() ? a.at(1) : a.at(0); }},
};

int functionIndex(const QString& name)
{
    for (int i = 0; i < int(std::size(kFunctions)); ++i)
        if (name.compare(QLatin1String(kFunctions[i].name), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Recursive descent with at_ as the only cursor. A method that returns false may leave at_ and its
// output half changed, and nothing backtracks, so a failure has to end the whole parse. Text and
// resolver are held by reference and must outlive the parser, as they do inside
// CellExpression::parse.
class CellExpression::Parser
{
  public:
    Parser(const QString& text, const Resolve& resolve) : t_(text), resolve_(resolve) {}

    bool parse(Node* out)
    {
        if (!sum(out)) return false;
        skipBlanks();
        // Text left over after a complete sum is an error: "Name Other" is refused and not shown
        // as Name.
        return at_ == t_.size();
    }

  private:
    void skipBlanks()
    {
        while (at_ < t_.size() && t_.at(at_).isSpace())
            ++at_;
    }
    bool take(QChar c)
    {
        skipBlanks();
        if (at_ < t_.size() && t_.at(at_) == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // sum := unary (("+" | "-") unary)*
    bool sum(Node* out)
    {
        // Each bracket or function argument enters sum again, so depth_ bounds the nesting at 64
        // levels.
        if (++depth_ > kMaxDepth || !unary(out)) return false;
        for (;;) {
            Node::Kind kind;
            if (take(QLatin1Char('+')))
                kind = Node::Kind::Add;
            else if (take(QLatin1Char('-')))
                kind = Node::Kind::Sub;
            else
                break;
            Node right;
            if (!unary(&right)) return false;
            Node joined;
            joined.kind = kind;
            // The tree grows to the left, so 10 - 3 - 2 becomes (10 - 3) - 2 = 5.
            joined.args = {std::move(*out), std::move(right)};
            *out = std::move(joined);
        }
        --depth_;
        return true;
    }
    bool unary(Node* out)
    {
        // Takes one minus at most, and a primary must follow, so "--5" does not parse while
        // "-(-5)" does.
        if (take(QLatin1Char('-'))) {
            Node inner;
            if (!primary(&inner)) return false;
            out->kind = Node::Kind::Neg;
            out->args = {std::move(inner)};
            return true;
        }
        return primary(out);
    }
    bool primary(Node* out)
    {
        skipBlanks();
        if (at_ >= t_.size()) return false;
        const QChar c = t_.at(at_);
        if (c == QLatin1Char('(')) {
            ++at_;
            return sum(out) && take(QLatin1Char(')'));
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            // A literal runs to the first closing mark. There is no escape, so a text holding one
            // kind of quote has to be written in another.
            const qsizetype end = t_.indexOf(close, at_ + 1);
            if (end < 0) return false;
            out->kind = Node::Kind::Literal;
            out->literal = Value::text(t_.mid(at_ + 1, end - at_ - 1));
            at_ = end + 1;
            return true;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && at_ + 1 < t_.size() && t_.at(at_ + 1).isDigit())) {
            const qsizetype from = at_;
            while (at_ < t_.size() && (t_.at(at_).isDigit() || t_.at(at_) == QLatin1Char('.')))
                ++at_;
            bool ok = false;
            const double n = t_.mid(from, at_ - from).toDouble(&ok);
            if (!ok) return false;
            out->kind = Node::Kind::Literal;
            // A whole value becomes an Integer, 5.0 included, so that 2 + 3 is added in integers.
            // Below 1e15 a double holds whole numbers exactly and the cast loses nothing.
            out->literal =
                n == std::trunc(n) && std::abs(n) < 1e15 ? Value::integer(qint64(n)) : Value::number(n);
            return true;
        }
        if (!isNameStart(c)) return false;
        // A name: a field ("Name", "Alias.Name") or a function ("Trim(").
        const qsizetype from = at_;
        while (at_ < t_.size() && (isNamePart(t_.at(at_)) || t_.at(at_) == QLatin1Char('.')))
            ++at_;
        const QString name = t_.mid(from, at_ - from);
        // The bracket decides between function and field, so a field that shares a function's name
        // is still reachable without one.
        if (take(QLatin1Char('('))) {
            const int fn = functionIndex(name);
            if (fn < 0) return false;
            out->kind = Node::Kind::Call;
            out->function = fn;
            // Empty brackets parse as no arguments and are then turned down by the count check
            // below, as each function in the table needs at least one.
            if (!take(QLatin1Char(')'))) {
                do {
                    Node arg;
                    if (!sum(&arg)) return false;
                    out->args.append(std::move(arg));
                } while (take(QLatin1Char(',')));
                if (!take(QLatin1Char(')'))) return false;
            }
            const Function& f = kFunctions[fn];
            return out->args.size() >= f.minArgs && out->args.size() <= f.maxArgs;
        }
        const int field = resolve_(name);
        if (field < 0) return false;
        out->kind = Node::Kind::Field;
        out->field = field;
        return true;
    }

    static constexpr int kMaxDepth = 64;
    const QString& t_;
    const Resolve& resolve_;
    qsizetype at_ = 0;
    int depth_ = 0;
};

std::shared_ptr<const CellExpression> CellExpression::parse(const QString& text, const Resolve& resolve)
{
    auto e = std::make_shared<CellExpression>();
    Parser p(text, resolve);
    if (!p.parse(&e->root_)) return nullptr;
    return e;
}

// There is no error path: operands that do not fit together give null, which passes up through the
// operators and functions until nvl or the cell takes it.
Value CellExpression::eval(const Node& n, const FieldAt& field)
{
    switch (n.kind) {
    case Node::Kind::Literal:
        return n.literal;
    case Node::Kind::Field:
        return field(n.field);
    case Node::Kind::Call: {
        const Function& f = kFunctions[n.function];
        Args args;
        for (const Node& a : n.args) {
            args.append(eval(a, field));
            if (!f.nullIn && args.last().isNull()) return {};
        }
        return f.run(args);
    }
    case Node::Kind::Neg: {
        const Value v = eval(n.args.at(0), field);
        if (v.kind() == Value::Kind::Integer) return Value::integer(-v.toInt());
        return v.isNumber() ? Value::number(-v.toDouble()) : Value();
    }
    case Node::Kind::Add:
    case Node::Kind::Sub: {
        const Value l = eval(n.args.at(0), field), r = eval(n.args.at(1), field);
        const bool add = n.kind == Node::Kind::Add;
        using K = Value::Kind;
        // Text joins only with text, so a number has to go through Str first; text minus text ends
        // as null.
        if (l.kind() == K::Text && r.kind() == K::Text && add)
            return Value::text(l.toString() + r.toString());
        // Tested ahead of the general number case, which would return a Number and lose the
        // integer kind.
        if (l.kind() == K::Integer && r.kind() == K::Integer)
            return Value::integer(add ? l.toInt() + r.toInt() : l.toInt() - r.toInt());
        if (l.isNumber() && r.isNumber())
            return Value::number(add ? l.toDouble() + r.toDouble() : l.toDouble() - r.toDouble());
        if (l.kind() == K::Date && r.isNumber() && l.toDate().isValid())
            return Value::date(l.toDate().addDays(add ? r.toInt() : -r.toInt()));
        // Two dates give the days between them, positive when the left one is later: 10 March - 1
        // March = 9.
        if (l.kind() == K::Date && r.kind() == K::Date && !add && l.toDate().isValid() &&
            r.toDate().isValid())
            return Value::integer(r.toDate().daysTo(l.toDate()));
        return {};
    }
    }
    return {};
}

QString GridColumn::fieldName() const
{
    const int dot = source.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? source.mid(dot + 1) : source).trimmed();
}

AliasModel::AliasModel(QObject* parent) : QAbstractTableModel(parent) {}

void AliasModel::setAlias(const QString& alias)
{
    alias_ = alias.trimmed();
    reload();
}

// Looked up by name on each call, so the model keeps no pointer that could outlive the alias.
// Callers must expect null.
engine::Alias* AliasModel::alias() const
{
    return alias_.isEmpty() ? nullptr : core::session().alias(alias_);
}

int AliasModel::fieldIndexOf(const QString& source) const
{
    engine::Alias* a = alias();
    if (!a) return -1;
    QString s = source.trimmed();
    const int dot = s.indexOf(QLatin1Char('.'));
    // A qualified name counts only for this model's own alias; "Other.FIO" gives -1 even when the
    // alias has a field FIO.
    if (dot > 0) {
        if (s.left(dot).compare(alias_, Qt::CaseInsensitive) != 0) return -1;
        s = s.mid(dot + 1);
    }
    return a->schema().indexOf(s);
}

bool AliasModel::isExpressionColumn(int column) const
{
    return column >= 0 && column < expressions_.size() && expressions_.at(column) != nullptr;
}

// Tries each source as a field first and parses it as an expression only when that fails, so a
// column never has both. The field indexes belong to the present schema, which is why setColumns
// and reload both come through here.
void AliasModel::resolveColumns()
{
    engine::Alias* a = alias();
    expressions_.fill(nullptr, columns_.size());
    for (int i = 0; i < columns_.size(); ++i) {
        GridColumn& c = columns_[i];
        c.fieldIndex = fieldIndexOf(c.source);
        if (a && c.fieldIndex >= 0)
            c.memo = a->schema().at(c.fieldIndex).type == engine::FieldType::Memo;
        else if (a && !c.source.trimmed().isEmpty())
            expressions_[i] =
                CellExpression::parse(c.source, [this](const QString& name) { return fieldIndexOf(name); });
    }
}

void AliasModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    resolveColumns();
    endResetModel();
}

// Everything drawn from the alias is taken anew inside one reset: count, pages, colour column and
// field indexes. The reset makes the view forget its current cell, so the grid has to put it back
// afterwards.
void AliasModel::reload()
{
    beginResetModel();
    pages_.clear();
    pageOrder_.clear();
    pagesSerial_ = notifiedSerial_ = core::session().serial();
    engine::Alias* a = alias();
    count_ = a ? a->count() : 0;
    markColumn_ = a ? a->schema().indexOf(core::kGridForeColor) : -1;
    resolveColumns();
    endResetModel();
}

// Announces changed data instead of a reset, so the view keeps its current cell.
void AliasModel::invalidateRows()
{
    pages_.clear();
    pageOrder_.clear();
    pagesSerial_ = notifiedSerial_ = core::session().serial();
    if (count_ > 0) emit dataChanged(index(0, 0), index(int(count_) - 1, qMax(0, int(columns_.size()) - 1)));
}

// Compared with notifiedSerial_ and not pagesSerial_: a read may already have dropped the stale
// pages without the view being told to repaint.
bool AliasModel::refreshIfChanged()
{
    if (core::session().serial() == notifiedSerial_) return false;
    invalidateRows();
    return true;
}

// Runs inside const reads, so it emits nothing and leaves notifiedSerial_ behind for
// refreshIfChanged to notice.
void AliasModel::dropStalePages() const
{
    // The session counts every write (a commit, an append, a statement); rows read before one
    // may be out of date, whoever wrote.
    const quint64 now = core::session().serial();
    if (now == pagesSerial_) return;
    pages_.clear();
    pageOrder_.clear();
    pagesSerial_ = now;
}

// Row 300 lies in page 300 / 128 = 2, read from position 256, at offset 44. The pointer leads into
// the cache and holds only until its page is dropped or evicted, so it must not be kept across a
// read of another row.
const engine::Alias::RowView* AliasModel::rowView(int row) const
{
    if (row < 0 || row >= count_) return nullptr;
    dropStalePages();
    const qint64 page = row / kPageSize;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        engine::Alias* a = alias();
        if (!a) return nullptr;
        QVector<engine::Alias::RowView> rows;
        if (!a->readOrdered(page * kPageSize, kPageSize, &rows)) return nullptr;
        // Room is made only after a successful read, so a failed one costs no cached page. The
        // page read longest ago goes first, however recently it was used.
        if (pageOrder_.size() >= kPagesKept) pages_.remove(pageOrder_.takeFirst());
        pageOrder_.append(page);
        it = pages_.insert(page, std::move(rows));
    }
    const int at = row % kPageSize;
    return at < it->size() ? &it->at(at) : nullptr;
}

qint64 AliasModel::recnoAt(int row) const
{
    const engine::Alias::RowView* r = rowView(row);
    return r ? r->recno : 0;
}

int AliasModel::rowOf(qint64 recno) const
{
    engine::Alias* a = alias();
    if (!a || recno <= 0) return -1;
    dropStalePages();
    // The pages already read answer without asking the file.
    for (auto it = pages_.cbegin(); it != pages_.cend(); ++it)
        for (int i = 0; i < it->size(); ++i)
            if (it->at(i).recno == recno) return int(it.key() * kPageSize + i);
    // A position at or past count_ is a row the view does not know yet, as the count changes only
    // in reload.
    const qint64 pos = a->positionOf(recno);
    return pos < 0 || pos >= count_ ? -1 : int(pos);
}

// The pages hold the rows as read, while unsaved values live with the alias's current record. Only
// the row with that record number takes its field from there, so an edit shows before it is
// committed.
void AliasModel::pendingOverlay(int row, int column, engine::Value* v) const
{
    engine::Alias* a = alias();
    if (!a || !a->hasPendingChange() || a->eof()) return;
    const engine::Alias::RowView* r = rowView(row);
    if (r && r->recno == a->recNo()) *v = a->field(column);
}

engine::Value AliasModel::fieldValue(int row, const QString& field) const
{
    engine::Alias* a = alias();
    const engine::Alias::RowView* r = rowView(row);
    if (!a || !r) return {};
    const int i = a->schema().indexOf(field);
    if (i < 0 || i >= r->values.size()) return {};
    engine::Value v = r->values.at(i);
    pendingOverlay(row, i, &v);
    return v;
}

engine::Value AliasModel::value(int row, int column) const
{
    if (column < 0 || column >= columns_.size()) return {};
    const GridColumn& c = columns_.at(column);
    const engine::Alias::RowView* r = rowView(row);
    if (!r) return {};
    if (c.fieldIndex < 0) {
        if (!isExpressionColumn(column)) return {};
        // The expression over the row's values, the pending change of the current row included.
        return expressions_.at(column)->eval([&](int i) {
            engine::Value v = i < r->values.size() ? r->values.at(i) : engine::Value();
            pendingOverlay(row, i, &v);
            return v;
        });
    }
    if (c.fieldIndex >= r->values.size()) return {};
    engine::Value v = r->values.at(c.fieldIndex);
    pendingOverlay(row, c.fieldIndex, &v);
    return v;
}

QString AliasModel::displayText(const engine::Value& v, const engine::Field* f, bool memo)
{
    using K = engine::Value::Kind;
    switch (v.kind()) {
    case K::Null: return {};
    case K::Logical: return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case K::Number:
    case K::Integer:
        return engine::formatNumber(v.toDouble(), f && f->type != engine::FieldType::Integer ? f->decimals : -1);
    case K::Text: {
        // Trimmed before the cut, so leading blanks do not use up the 240 characters.
        if (memo) return v.toString().trimmed().left(kMemoShown);
        return v.toString();
    }
    default: return v.toDisplay();
    }
}

// The lowest byte is red: 65535 = 255 + 255 * 256 gives red 255, green 255 and blue 0, which is
// yellow.
QColor AliasModel::fromRgbNumber(qint64 n) { return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF)); }

qint64 AliasModel::rgbNumber(const QColor& c) { return c.red() + c.green() * 256 + qint64(c.blue()) * 65536; }

void AliasModel::setCurrentRecno(qint64 recno)
{
    if (recno == currentRecno_) return;
    // The old row is looked up before currentRecno_ changes, and then just the two rows concerned
    // are repainted. With shading off the number is still stored, so shading switched on later
    // finds the right row.
    const int before = rowOf(currentRecno_);
    currentRecno_ = recno;
    if (!shading_) return;
    const int after = rowOf(recno);
    const int last = qMax(0, int(columns_.size()) - 1);
    if (before >= 0) emit dataChanged(index(before, 0), index(before, last), {Qt::BackgroundRole});
    if (after >= 0) emit dataChanged(index(after, 0), index(after, last), {Qt::BackgroundRole});
}

// Stores the settings and signals nothing; the caller has to bring about the repaint.
void AliasModel::setRowShading(bool on, const QColor& color)
{
    shading_ = on;
    shade_ = color;
}

int AliasModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(count_); }

int AliasModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant AliasModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const GridColumn& c = columns_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        engine::Alias* a = alias();
        const engine::Field* f = a && c.fieldIndex >= 0 ? &a->schema().at(c.fieldIndex) : nullptr;
        const engine::Value v = value(index.row(), index.column());
        // The editor must start from the full memo; given the 240 shown characters it would write
        // the shortened text back.
        if (role == Qt::EditRole && f && f->type == engine::FieldType::Memo) return v.toString();
        return displayText(v, f, c.memo);
    }
    case Qt::TextAlignmentRole:
        switch (c.alignment) {
        case 1: return int(Qt::AlignRight | Qt::AlignVCenter);
        case 2: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::BackgroundRole: {
        const engine::Alias::RowView* r = rowView(index.row());
        if (!r) return {};
        // The shade of the current row wins over a mark. A mark of 0 or white counts as no colour.
        if (shading_ && r->recno == currentRecno_) return shade_;
        if (markColumn_ >= 0 && markColumn_ < r->values.size()) {
            const qint64 mark = r->values.at(markColumn_).toInt();
            if (mark != core::kGridForeColorWhite && mark != 0) return fromRgbNumber(mark);
        }
        return {};
    }
    default: return {};
    }
}

QVariant AliasModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && section >= 0 && section < columns_.size()) {
        if (role == Qt::DisplayRole) return columns_.at(section).caption;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    }
    if (o == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags AliasModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // An expression column stays read-only, as it has no single field to write to.
    if (editable_ && index.isValid() && columns_.at(index.column()).fieldIndex >= 0) f |= Qt::ItemIsEditable;
    return f;
}

bool AliasModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) return false;
    const GridColumn& c = columns_.at(index.column());
    engine::Alias* a = alias();
    if (!a || c.fieldIndex < 0) return false;
    const qint64 recno = recnoAt(index.row());
    if (recno <= 0) return false;
    // The field is set on the alias's current record, so the pointer must stand on the edited row
    // first. If the move is refused, nothing is written.
    if (a->recNo() != recno && !a->go(recno)) return false;
    const engine::Field& f = a->schema().at(c.fieldIndex);
    engine::Value v;
    if (!engine::Value::fromDisplay(value.toString(), f.type, &v)) {
        core::ui().message(QStringLiteral("Неверное значение: ") + value.toString(), QStringLiteral("Ошибка"),
                           core::Icon::Stop);
        return false;
    }
    if (!a->setField(f.name, v)) {
        core::ui().message(a->lastError(), QStringLiteral("Ошибка"), core::Icon::Stop);
        return false;
    }
    // The whole row is announced, since expression columns may depend on the edited field.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), int(columns_.size()) - 1));
    return true;
}

} // namespace ui
