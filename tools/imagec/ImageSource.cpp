/*
 * Parses the text source of a table image into an ImageSource and checks a set of them against
 * each other. parseImageSource hands each line that is neither blank nor a comment to Parser:
 * "KEY: value" lines set table properties, other lines describe columns. Parser::finish then makes
 * the checks that need the whole table and fills in a missing alias, which checkImageSet relies on
 * later. A bad line is reported and parsing goes on, so one pass can show several problems.
 */
#include "imagec/ImageSource.h"

#include "engine/dbf/Dbf.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace imagec {

namespace {

// Widths of the image's own text columns that hold table-level values.
constexpr int kAliasWidth = 20;   // the alias keys the id counter (20 characters)
constexpr int kTableWidth = 25;   // the opened-tables list keeps the table name in 25
constexpr int kCaptionWidth = 90; // CAPTION C(90)
constexpr int kNameWidth = 128;   // FIELD_NAME C(128)
constexpr int kHbOrderWidth = 15;
constexpr int kHbHelpWidth = 30;
constexpr int kHbReportWidth = 30;
constexpr int kDoublFieldWidth = 30;
constexpr int kChkTableWidth = 50;
constexpr int kEditFormWidth = 50;
// The messages of checkText spell out 1251, so they must change together with this value.
constexpr int kCodePage = 1251;

// The expression is compiled once, at the first call. It admits ASCII letters only, so a name with
// Cyrillic letters is refused.
const QRegularExpression& identifier()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

bool isIdentifier(const QString& s)
{
    return identifier().match(s).hasMatch();
}

// A word of a column line: quotes removed and escapes resolved; `quoted` tells whether any
// part of it stood in double quotes.
struct Token
{
    QString text;
    bool quoted = false;
};

// Splits at white space outside quotes. Quotes may begin inside a word, so rule="Id > 0" is a
// single token with the text rule=Id > 0 and `quoted` set. On failure `tokens` may already hold
// the words before the open quote.
bool tokenize(const QString& line, QVector<Token>* tokens, QString* error)
{
    Token cur;
    bool inToken = false;
    bool inQuote = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuote) {
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                const QChar n = line.at(i + 1);
                if (n == QLatin1Char('"') || n == QLatin1Char('\\')) {
                    cur.text += n;
                    ++i;
                    continue;
                }
            }
            if (c == QLatin1Char('"')) {
                inQuote = false;
                continue;
            }
            cur.text += c;
            continue;
        }
        if (c.isSpace()) {
            if (inToken) {
                *tokens << cur;
                cur = Token();
                inToken = false;
            }
            continue;
        }
        // Set before the quote is looked at, so that "" gives an empty token instead of none;
        // otherwise the later words of the line would move up one place.
        inToken = true;
        if (c == QLatin1Char('"')) {
            inQuote = true;
            cur.quoted = true;
            continue;
        }
        cur.text += c;
    }
    if (inQuote) {
        *error = QStringLiteral("unterminated quoted text");
        return false;
    }
    // The last word has no space after it to end it inside the loop.
    if (inToken) *tokens << cur;
    return true;
}

// Case and outer spaces do not matter, and an empty value means no. With any other word the result
// is false and `out` is left alone.
bool parseYesNo(const QString& v, bool* out)
{
    const QString s = v.trimmed().toLower();
    if (s == QLatin1String("yes") || s == QLatin1String("true")) {
        *out = true;
        return true;
    }
    if (s == QLatin1String("no") || s == QLatin1String("false") || s.isEmpty()) {
        *out = false;
        return true;
    }
    return false;
}

bool parseInt(const QString& s, int* out)
{
    bool ok = false;
    const int n = s.toInt(&ok);
    // Text that is no number or does not fit an int fails in toInt, and negative numbers are
    // refused here. In both cases `out` keeps its value.
    if (!ok || n < 0) return false;
    *out = n;
    return true;
}

// Text that the image's code page cannot hold would come back as something else.
bool fitsCodePage(const QString& text)
{
    if (text.isEmpty()) return true;
    return engine::dbf::decode(engine::dbf::encode(text, kCodePage), kCodePage) == text;
}

// Parts are trimmed and empty ones dropped: "A, ,B," gives A and B.
QStringList splitList(const QString& list)
{
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Takes the command apart: "Index On Upper(FIO) Tag Fio For Id > 0 Descending" gives the
// expression Upper(FIO), the tag Fio, the condition Id > 0 and descending order. `out` is filled
// only when the whole text matches.
bool parseIndexCommand(const QString& text, IndexCommand* out, QString* error)
{
    // The condition is matched lazily, so that a closing "Descending" goes to its own group and
    // does not become part of the condition.
    static const QRegularExpression re(
        QStringLiteral("^index\\s+on\\s+(.+?)\\s+tag\\s+([A-Za-z_][A-Za-z0-9_]*)"
                       "(?:\\s+for\\s+(.+?))?(\\s+descending)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Checked first, because a semicolon could otherwise pass as part of the expression or the
    // condition.
    if (text.contains(QLatin1Char(';'))) {
        *error = QStringLiteral("an index command holds no semicolon (the engine drops every one)");
        return false;
    }
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) {
        *error = QStringLiteral("not an index command \"Index On <expressions> Tag <name> [For <condition>] "
                                "[Descending]\": %1")
                     .arg(text);
        return false;
    }
    // The full command is kept beside its parts, since indexText puts the original lines together
    // again.
    out->text = text.trimmed();
    out->expression = m.captured(1).trimmed();
    out->tag = m.captured(2);
    out->condition = m.captured(3).trimmed();
    out->descending = !m.captured(4).isEmpty();
    return true;
}

// A new entry needs its spelling in keys() and a case in Parser::keyLine, whose switch has no
// default.
enum class Key {
    TableName,
    TableCmt,
    Index,
    TableRule,
    TableErr,
    InsTrig,
    UpdTrig,
    DelTrig,
    Saldo,
    HbOrder,
    HbHelp,
    HbReport,
    HbUpDate,
    SaldoExpr,
    DoublField,
    ChkTable,
    EditForm,
};

// The spellings are in upper case because the lookup upper-cases what it read. Returning a
// reference to one static table also lets the caller compare constFind with constEnd, which must
// come from the same hash.
const QHash<QString, Key>& keys()
{
    static const QHash<QString, Key> k{
        {QStringLiteral("TABLE_NAME"), Key::TableName},  {QStringLiteral("TABLE_CMT"), Key::TableCmt},
        {QStringLiteral("INDEX"), Key::Index},           {QStringLiteral("TABLE_RULE"), Key::TableRule},
        {QStringLiteral("TABLE_ERR"), Key::TableErr},    {QStringLiteral("INS_TRIG"), Key::InsTrig},
        {QStringLiteral("UPD_TRIG"), Key::UpdTrig},      {QStringLiteral("DEL_TRIG"), Key::DelTrig},
        {QStringLiteral("SALDO"), Key::Saldo},           {QStringLiteral("HB_ORDER"), Key::HbOrder},
        {QStringLiteral("HB_HELP"), Key::HbHelp},        {QStringLiteral("HB_REPORT"), Key::HbReport},
        {QStringLiteral("HB_UPDATE"), Key::HbUpDate},    {QStringLiteral("SALDOEXPR"), Key::SaldoExpr},
        {QStringLiteral("DOUBLFIELD"), Key::DoublField}, {QStringLiteral("CHKTABLE"), Key::ChkTable},
        {QStringLiteral("EDITFORM"), Key::EditForm},
    };
    return k;
}

// Collects one table into `out_`. It owns neither `out_` nor `diags_`, so both must outlive it;
// `diags_` may be null, `out_` may not.
class Parser
{
  public:
    Parser(const QString& fileName, ImageSource* out, QVector<Diagnostic>* diagnostics)
        : file_(fileName), out_(out), diags_(diagnostics)
    {
    }

    // Only records the problem, so the caller has to return by itself where it must not go on.
    // Nothing sets `ok_` back to true, and it is right even without a list of diagnostics.
    void fail(int line, const QString& reason)
    {
        ok_ = false;
        if (diags_) *diags_ << Diagnostic{file_, line, reason};
    }
    bool ok() const { return ok_; }

    void keyLine(int line, const QString& name, Key key, const QString& value);
    void columnLine(int line, const QString& text);
    void finish(int lastLine);

  private:
    // Reports at most one problem per text, the length before the characters. A width of 0 means
    // no limit. An alias of 21 characters fails against 20 and the caller then leaves its field
    // unset.
    bool checkText(int line, const QString& what, const QString& value, int width = 0)
    {
        if (width > 0 && value.size() > width) {
            fail(line, QStringLiteral("%1 is %2 characters long; the image holds %3")
                           .arg(what)
                           .arg(value.size())
                           .arg(width));
            return false;
        }
        if (!fitsCodePage(value)) {
            fail(line, QStringLiteral("%1 holds characters that code page 1251 cannot hold").arg(what));
            return false;
        }
        return true;
    }
    void column(int line, const QVector<Token>& tokens);

    QString file_;
    ImageSource* out_;
    QVector<Diagnostic>* diags_;
    bool ok_ = true;
    // Upper-cased names of the keys already met, INDEX excepted, as it may be repeated.
    QSet<QString> keysSeen_;
    QHash<QString, int> keyLines_; // first line of each key, for later checks
};

// Stores one "KEY: value" line. A text that fails its check is reported and not stored, so the
// field keeps its default.
void Parser::keyLine(int line, const QString& name, Key key, const QString& raw)
{
    const QString value = raw.trimmed();
    const QString upper = name.toUpper();
    if (key != Key::Index) {
        if (keysSeen_.contains(upper)) {
            fail(line, QStringLiteral("%1 is given twice").arg(name));
            return;
        }
        // Entered before the value is checked, so a second line with the same key is a repetition
        // even if the first one was refused.
        keysSeen_.insert(upper);
    }
    // Only INDEX can get here more than once, and its first line is the one kept.
    if (!keyLines_.contains(upper)) keyLines_.insert(upper, line);

    bool flag = false;
    switch (key) {
    case Key::TableName:
        if (!isIdentifier(value)) {
            fail(line, QStringLiteral("TABLE_NAME \"%1\" is not a name").arg(value));
            return;
        }
        if (checkText(line, QStringLiteral("TABLE_NAME"), value, kAliasWidth)) out_->alias = value;
        // Lets checkImageSet point at this line when two sources share an alias.
        out_->aliasLine = line;
        return;
    case Key::TableCmt:
        if (checkText(line, QStringLiteral("TABLE_CMT"), value)) out_->comment = value;
        return;
    case Key::Index: {
        IndexCommand cmd;
        QString error;
        if (!parseIndexCommand(value, &cmd, &error)) {
            fail(line, error);
            return;
        }
        if (!checkText(line, QStringLiteral("the index command"), value)) return;
        // Tags are compared without regard to case, so Id and ID are the same tag.
        if (out_->index(cmd.tag)) {
            fail(line, QStringLiteral("tag %1 is defined twice").arg(cmd.tag));
            return;
        }
        cmd.line = line;
        out_->indexes << cmd;
        return;
    }
    case Key::TableRule:
        if (checkText(line, name, value)) out_->tableRule = value;
        return;
    case Key::TableErr:
        if (checkText(line, name, value)) out_->tableError = value;
        return;
    case Key::InsTrig:
        if (checkText(line, name, value)) out_->insertTrigger = value;
        return;
    case Key::UpdTrig:
        if (checkText(line, name, value)) out_->updateTrigger = value;
        return;
    case Key::DelTrig:
        if (checkText(line, name, value)) out_->deleteTrigger = value;
        return;
    case Key::Saldo:
    case Key::HbUpDate:
        if (!parseYesNo(value, &flag)) {
            fail(line, QStringLiteral("%1 takes yes or no, not \"%2\"").arg(name, value));
            return;
        }
        (key == Key::Saldo ? out_->saldo : out_->hbUpdate) = flag;
        return;
    case Key::HbOrder:
        if (checkText(line, name, value, kHbOrderWidth)) out_->hbOrder = value;
        return;
    case Key::HbHelp:
        if (checkText(line, name, value, kHbHelpWidth)) out_->hbHelp = value;
        return;
    case Key::HbReport:
        if (checkText(line, name, value, kHbReportWidth)) out_->hbReport = value;
        return;
    case Key::SaldoExpr:
        if (checkText(line, name, value)) out_->saldoExpr = value;
        return;
    case Key::DoublField:
        if (checkText(line, name, value, kDoublFieldWidth)) out_->doublField = value;
        return;
    case Key::ChkTable:
        if (!checkText(line, name, value, kChkTableWidth)) return;
        // Only the form of the names is checked here. Whether such tables exist is left to
        // checkImageSet, because the other sources may not have been read yet.
        for (const QString& t : splitList(value)) {
            if (!isIdentifier(t)) {
                fail(line, QStringLiteral("chkTable names \"%1\", which is not a table name").arg(t));
                return;
            }
        }
        out_->chkTable = value;
        out_->chkTableLine = line;
        return;
    case Key::EditForm:
        if (checkText(line, name, value, kEditFormWidth)) out_->editForm = value;
        return;
    }
}

void Parser::columnLine(int line, const QString& text)
{
    QVector<Token> tokens;
    QString error;
    if (!tokenize(text, &tokens, &error)) {
        fail(line, error);
        return;
    }
    column(line, tokens);
}

// Reads one column, for example: FIO C(100) "Name" hb=200 null. That gives the name FIO, type C
// with width 100, the caption, a handbook width of 200 and a nullable column. The column is built
// in a local and appended at the very end, so a refused line leaves nothing half filled.
void Parser::column(int line, const QVector<Token>& tokens)
{
    if (tokens.size() < 3) {
        fail(line, QStringLiteral("a column line is: name, type, \"caption\" and options"));
        return;
    }
    ImageColumn c;
    c.line = line;
    c.name = tokens.at(0).text;
    // A quoted name is refused even if its text would be a valid one.
    if (tokens.at(0).quoted || !isIdentifier(c.name) || c.name.size() > kNameWidth) {
        fail(line, QStringLiteral("\"%1\" is not a column name").arg(c.name));
        return;
    }
    // The lookup ignores case, so FIO and Fio count as the same column.
    if (out_->column(c.name)) {
        fail(line, QStringLiteral("column %1 is defined twice").arg(c.name));
        return;
    }

    // N(12,2) gives the letter, 12 and 2, and a plain D gives the letter alone. Spaces are not
    // possible inside the brackets, because the tokenizer would already have split N(12, 2) into
    // two words.
    static const QRegularExpression typeRe(QStringLiteral("^([A-Za-z])(?:\\((\\d+)(?:,(\\d+))?\\))?$"));
    const auto m = typeRe.match(tokens.at(1).text);
    if (tokens.at(1).quoted || !m.hasMatch()) {
        fail(line,
             QStringLiteral("\"%1\" is not a type: a letter with its width and decimals, as C(30) or N(12,2)")
                 .arg(tokens.at(1).text));
        return;
    }
    c.type = m.captured(1).toUpper().at(0).toLatin1();
    const bool hasWidth = !m.captured(2).isEmpty();
    const bool hasDecimals = !m.captured(3).isEmpty();
    // A width too large for an int is read as 0, which the checks below refuse for every known
    // type.
    int width = hasWidth ? m.captured(2).toInt() : 0;
    int decimals = hasDecimals ? m.captured(3).toInt() : 0;
    const QString typeText = tokens.at(1).text;
    switch (c.type) {
    case 'C':
        if (!hasWidth || width < 1 || width > 254) {
            fail(line, QStringLiteral("column %1: a C column is 1 to 254 wide (%2)").arg(c.name, typeText));
            return;
        }
        if (decimals != 0) {
            fail(line, QStringLiteral("column %1: a C column has no decimals (%2)").arg(c.name, typeText));
            return;
        }
        break;
    case 'N':
    case 'F':
        if (!hasWidth || width < 1 || width > 20) {
            fail(line, QStringLiteral("column %1: an %2 column is 1 to 20 wide (%3)")
                           .arg(c.name, QString(QLatin1Char(c.type)), typeText));
            return;
        }
        // N(5,4) passes and N(5,5) does not.
        if (decimals >= width) {
            fail(line, QStringLiteral("column %1: decimals must be fewer than the width (%2)")
                           .arg(c.name, typeText));
            return;
        }
        break;
    case 'I':
    case 'Y':
    case 'D':
    case 'T':
    case 'L':
    case 'M':
    case 'B':
    case 'G':
        // For these types the width may be left out or must be the fixed one: D and D(8) both give
        // 8, while D(10) is refused.
        if (hasWidth && width != fixedWidth(c.type)) {
            fail(line, QStringLiteral("column %1: a %2 column is %3 wide (%4)")
                           .arg(c.name, QString(QLatin1Char(c.type)))
                           .arg(fixedWidth(c.type))
                           .arg(typeText));
            return;
        }
        width = fixedWidth(c.type);
        if (c.type == 'B') {
            // B keeps the decimals it was given, so B(8,2) has width 8 and 2 decimals, whereas the
            // other types of this group take none but 0.
            if (decimals > 18) {
                fail(line, QStringLiteral("column %1: a B column has at most 18 decimals (%2)")
                               .arg(c.name, typeText));
                return;
            }
        } else if (hasDecimals && decimals != 0) {
            fail(line, QStringLiteral("column %1: a %2 column has no decimals (%3)")
                           .arg(c.name, QString(QLatin1Char(c.type)), typeText));
            return;
        }
        // The run time lists a currency column with its four fixed decimals.
        if (c.type == 'Y') decimals = 4;
        break;
    default:
        fail(line, QStringLiteral("column %1: unknown type letter %2 (C N F I Y D T L M B G)")
                       .arg(c.name, QString(QLatin1Char(c.type))));
        return;
    }
    c.width = width;
    c.decimals = decimals;

    if (!tokens.at(2).quoted) {
        fail(line, QStringLiteral("column %1: the caption stands in double quotes").arg(c.name));
        return;
    }
    // Trimmed before the test, so a caption made of spaces counts as missing.
    c.caption = tokens.at(2).text.trimmed();
    if (c.caption.isEmpty()) {
        fail(line, QStringLiteral("column %1 has no caption").arg(c.name));
        return;
    }
    if (!checkText(line, QStringLiteral("the caption of %1").arg(c.name), c.caption, kCaptionWidth)) return;

    // The remaining words are options in any order. If one is repeated, the later value replaces
    // the earlier one.
    for (int i = 3; i < tokens.size(); ++i) {
        const QString opt = tokens.at(i).text;
        // Split at the first equals sign only, so rule=a=b has the value a=b.
        const int eq = opt.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? opt : opt.left(eq)).toLower();
        const QString value = eq < 0 ? QString() : opt.mid(eq + 1);
        if (key == QLatin1String("hb")) {
            c.shownInHandbook = true;
            // A plain hb only shows the column, and hb=120 sets its width as well. The option
            // hbwidth sets the width without showing the column.
            if (eq >= 0 && !parseInt(value, &c.handbookWidth)) {
                fail(line,
                     QStringLiteral("column %1: hb takes a width in pixels, not \"%2\"").arg(c.name, value));
                return;
            }
        } else if (key == QLatin1String("hbwidth")) {
            if (!parseInt(value, &c.handbookWidth)) {
                fail(line, QStringLiteral("column %1: hbwidth takes a width in pixels, not \"%2\"")
                               .arg(c.name, value));
                return;
            }
        } else if (key == QLatin1String("null") && eq < 0) {
            // Flags take no value: null=yes falls through to the unknown option below. The options
            // that carry text need the equals sign, but the text after it may be empty.
            c.nullable = true;
        } else if (key == QLatin1String("nocp") && eq < 0) {
            c.noCodePage = true;
        } else if (key == QLatin1String("default") && eq >= 0) {
            c.defaultExpr = value;
        } else if (key == QLatin1String("rule") && eq >= 0) {
            c.rule = value;
        } else if (key == QLatin1String("error") && eq >= 0) {
            c.ruleError = value;
        } else {
            fail(line, QStringLiteral("column %1: unknown option \"%2\"").arg(c.name, opt));
            return;
        }
        // The value is already in `c` at this point, but a failure drops the whole column.
        if (!checkText(line, QStringLiteral("option %1 of %2").arg(key, c.name), value)) return;
    }
    // Checked once after the loop, because both hb and hbwidth can set this value.
    if (c.handbookWidth > 9999) {
        fail(line, QStringLiteral("column %1: HB_Width holds at most 4 digits").arg(c.name));
        return;
    }
    out_->columns << c;
}

// Runs after the last line, as these checks depend on lines that may stand in any order.
void Parser::finish(int lastLine)
{
    const int at = lastLine > 0 ? lastLine : 1;
    if (out_->columns.isEmpty()) {
        fail(at, QStringLiteral("the image has no column"));
        // Without columns the checks below would only add messages that follow from this one.
        return;
    }
    if (out_->comment.isEmpty())
        fail(keyLines_.value(QStringLiteral("TABLE_CMT"), 1), QStringLiteral("TABLE_CMT is missing"));
    // From here on the alias is filled, by default with the table name, and checkImageSet uses it
    // as its key.
    if (out_->alias.isEmpty()) out_->alias = out_->table;

    const IndexCommand* id = out_->index(QStringLiteral("Id"));
    // The tag Id must be a plain index on the column Id. An expression such as Str(Id) or a For
    // condition is refused.
    if (!id) {
        fail(keyLines_.value(QStringLiteral("INDEX"), 1), QStringLiteral("the image has no index tag Id"));
    } else if (id->expression.compare(QLatin1String("Id"), Qt::CaseInsensitive) != 0 ||
               !id->condition.isEmpty()) {
        fail(id->line, QStringLiteral("the tag Id is \"Index On Id Tag Id\""));
    }
    if (!out_->column(QStringLiteral("Id"))) fail(at, QStringLiteral("the image has no column Id"));

    const int orderLine = keyLines_.value(QStringLiteral("HB_ORDER"), 1);
    // An empty HB_ORDER is allowed; otherwise it must name one of the tags defined above or below
    // it.
    if (!out_->hbOrder.isEmpty() && !out_->index(out_->hbOrder))
        fail(orderLine, QStringLiteral("HB_Order names %1, which is no tag of the table").arg(out_->hbOrder));

    const int doublLine = keyLines_.value(QStringLiteral("DOUBLFIELD"), 1);
    for (const QString& f : splitList(out_->doublField)) {
        if (!out_->column(f))
            fail(doublLine, QStringLiteral("DoublField names %1, which is no column of the table").arg(f));
    }
}

} // namespace

QString Diagnostic::toString() const
{
    if (line <= 0) return QStringLiteral("%1: %2").arg(file, reason);
    return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason);
}

// Ignores case and returns null when there is no such column. The pointer leads into `columns`, so
// it must not be kept while columns are added.
const ImageColumn* ImageSource::column(const QString& name) const
{
    for (const ImageColumn& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The same lookup for index tags, with the same limit on how long the pointer can be kept.
const IndexCommand* ImageSource::index(const QString& tag) const
{
    for (const IndexCommand& i : indexes)
        if (i.tag.compare(tag, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

// Joins the commands in source order with CR LF between them and none at the end. No index gives
// an empty string.
QString ImageSource::indexText() const
{
    QStringList lines;
    for (const IndexCommand& i : indexes)
        lines << i.text;
    return lines.join(QStringLiteral("\r\n"));
}

// Width in bytes of the types that leave no choice. The 0 covers C, N and F, whose width comes
// from the source, and unknown letters.
int fixedWidth(char type)
{
    switch (type) {
    case 'I':
    case 'M':
    case 'G':
        return 4;
    case 'D':
    case 'T':
    case 'B':
    case 'Y':
        return 8;
    case 'L':
        return 1;
    default:
        return 0;
    }
}

// Fills `out` from scratch, so nothing of an earlier parse remains. When the result is false,
// `out` may hold part of the table.
bool parseImageSource(const QString& text, const QString& fileName, const QString& database, ImageSource* out,
                      QVector<Diagnostic>* diagnostics)
{
    *out = ImageSource();
    out->file = fileName;
    out->database = database;
    out->table = QFileInfo(fileName).completeBaseName();
    Parser p(fileName, out, diagnostics);
    // A bad file name is reported but does not stop the parse, so problems inside the file show up
    // in the same run.
    if (!isIdentifier(out->table) || out->table.size() > kTableWidth) {
        p.fail(1, QStringLiteral("the file name \"%1\" is no table name of at most %2 characters")
                      .arg(out->table)
                      .arg(kTableWidth));
    }
    // Decoding UTF-8 puts this character in place of bytes it cannot read, so finding it shows a
    // source saved in another encoding. A source that really contains the character is refused
    // too.
    if (text.contains(QChar::ReplacementCharacter))
        p.fail(1, QStringLiteral("the source is not valid UTF-8"));

    // A key line starts with letters or underscores followed directly by a colon, with spaces
    // allowed before it. A colon inside a caption does not count, since the name and the type
    // stand before it.
    static const QRegularExpression keyRe(QStringLiteral("^([A-Za-z_]+)\\s*:(.*)$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    int last = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        // Lines are counted from 1. Blank lines and comments do not move this value, so finish
        // names the last line with content.
        last = i + 1;
        const auto m = keyRe.match(trimmed);
        if (m.hasMatch()) {
            const auto k = keys().constFind(m.captured(1).toUpper());
            if (k == keys().constEnd()) {
                p.fail(i + 1, QStringLiteral("unknown key %1").arg(m.captured(1)));
                continue;
            }
            p.keyLine(i + 1, m.captured(1), k.value(), m.captured(2));
            continue;
        }
        p.columnLine(i + 1, trimmed);
    }
    p.finish(last);
    return p.ok();
}

// Needs sources that have been through parseImageSource, as it relies on their aliases. The maps
// hold pointers into `sources`, which stays unchanged during the call.
bool checkImageSet(const QVector<ImageSource>& sources, QVector<Diagnostic>* diagnostics)
{
    bool ok = true;
    auto fail = [&](const ImageSource& s, int line, const QString& reason) {
        ok = false;
        if (diagnostics) *diagnostics << Diagnostic{s.file, line, reason};
    };
    // Every table of every database is open under its alias in one session.
    QHash<QString, const ImageSource*> byAlias;
    QHash<QString, const ImageSource*> byTable;
    for (const ImageSource& s : sources) {
        const QString a = s.alias.toUpper();
        // The first source keeps the alias and the later one is reported, with the name of the
        // first file.
        if (const ImageSource* other = byAlias.value(a)) {
            fail(s, s.aliasLine,
                 QStringLiteral("alias %1 is also the alias of %2").arg(s.alias, other->file));
            continue;
        }
        byAlias.insert(a, &s);
        // The database is part of the key, so two databases may each have a table of the same name
        // under different aliases. Upper case makes Person and PERSON in one database collide.
        const QString t = s.database.toUpper() + QLatin1Char('/') + s.table.toUpper();
        if (const ImageSource* other = byTable.value(t)) {
            fail(s, 1, QStringLiteral("table %1 is also written by %2").arg(s.table, other->file));
            continue;
        }
        byTable.insert(t, &s);
    }
    // A second pass, because chkTable may name a source that stands later in the list.
    for (const ImageSource& s : sources) {
        for (const QString& t : splitList(s.chkTable)) {
            // Looked up by alias, not by the table name.
            const ImageSource* ref = byAlias.value(t.toUpper());
            if (!ref) {
                fail(s, s.chkTableLine, QStringLiteral("chkTable names %1, which has no image").arg(t));
                continue;
            }
            // The named table must point back to this one: if the alias is Person and chkTable is
            // Orders, then Orders needs a column IdPerson.
            const QString link = QStringLiteral("Id") + s.alias;
            if (!ref->column(link))
                fail(s, s.chkTableLine,
                     QStringLiteral("chkTable names %1, which has no column %2").arg(t, link));
        }
    }
    return ok;
}

} // namespace imagec
