/*
 * Asks for a value and moves a table to a row whose column, or expression, matches it. The
 * constructor learns the kind of the column, and that kind decides how the start value is read,
 * how it is written as text and which SQL conditions tests returns for Find. Two globals carry the
 * state from one window to the next: cLocate keeps the last text, and lNextLocate says whether
 * another match follows. A caller can therefore open the window again and again while openLocate
 * returns true. On closing, the table selected before the window opened is selected again.
 */
#include "ui/forms/Locate.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPushButton>
#include <QRegularExpression>

namespace ui {

namespace {

const QString kTrue = QStringLiteral(".T.");
const QString kFalse = QStringLiteral(".F.");

// The field named by a column reference: "People.Name" or "Name" when the table has it.
QString fieldOf(const engine::Alias& a, const QString& reference)
{
    QString f = reference.trimmed();
    const int dot = f.indexOf(QLatin1Char('.'));
    if (dot > 0 && f.left(dot).compare(a.name(), Qt::CaseInsensitive) == 0) f = f.mid(dot + 1).trimmed();
    // The name comes back as the schema spells it. An empty result tells the callers to treat the
    // reference as an expression.
    return a.has(f) ? a.schema().find(f)->name : QString();
}

} // namespace

locate::locate(const QString& ltcAlias, const QString& ltcField, const QString& ltcCaption, const QString& ltcMask,
               QWidget* parent)
    : oform(kWindowName, parent)
{
    core::Globals& g = core::globals();
    setWindowTitle(ltcCaption.trimmed().isEmpty() ? kCaption
                                                  : kCaption + QStringLiteral(" (") + ltcCaption.trimmed() +
                                                        QStringLiteral(")"));
    Alias = ltcAlias.trimmed();
    FieldLocate = ltcField.trimmed();
    // Remembered before anything else touches the tables, so that closeEvent can select it again.
    BackAlias = core::session().selectedName();
    AutoCenter = true;
    setModal(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(10);
    txtLocate = new read_textbox(this, QStringLiteral("txtLocate"));
    txtLocate->setRightClickEnabled(false);
    cmdFind = new QPushButton(kFind, this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setAutoDefault(true); // Enter on the focused button continues the search
    cmdCancel = new QPushButton(kCancel, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(true);
    layout->addWidget(txtLocate, 0, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    layout->addWidget(cmdFind, 1, 1);
    layout->addWidget(cmdCancel, 1, 2);
    setTabOrder(txtLocate, cmdFind);
    setTabOrder(cmdFind, cmdCancel);
    connect(cmdFind, &QPushButton::clicked, this, [this] { Find(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });

    // The kind has to be known before startValue and textOf, which both depend on it.
    learnKind();
    const engine::Value start = startValue();
    txtLocate->setValue(start);
    if (!ltcMask.trimmed().isEmpty()) txtLocate->setInputMask(qtInputMask(ltcMask.trimmed()));
    g.cLocate = textOf(start, kind_);
    // Find compares the typed text with this one to tell a continued search from a new one.
    OldTextLocate = g.cLocate;
    txtLocate->KeyPressHook = [this](int code, int shift) {
        if (code != keys::Enter || shift != keys::ShiftNone) return false;
        Find();
        return true;
    };

    // Read once at opening, since Find overwrites the global. When the last search left a further
    // match, the focus goes to the button, so Enter alone moves on to it.
    next_ = g.lNextLocate;
    if (next_) cmdFind->setFocus(Qt::OtherFocusReason);
    else txtLocate->setFocus(Qt::OtherFocusReason);
    resize(qMax(380, sizeHint().width()), sizeHint().height());
}

locate::~locate() = default;

void locate::learnKind()
{
    kind_ = Kind::Text;
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(Alias);
    if (!a) return;
    const QString field = fieldOf(*a, FieldLocate);
    if (!field.isEmpty()) {
        const engine::FieldType t = a->schema().find(field)->type;
        if (engine::isNumericType(t)) kind_ = Kind::Number;
        else if (t == engine::FieldType::Date || t == engine::FieldType::DateTime) kind_ = Kind::Date;
        else if (t == engine::FieldType::Logical) kind_ = Kind::Logical;
        return;
    }
    // An expression: its value on the current row tells its type.
    if (a->eof() || a->recNo() <= 0) return;
    // Without a current row the expression stays Text. With one it becomes Number or stays Text,
    // also when its value is NULL; an expression is never searched as a date or a logical.
    bool ok = false;
    const engine::Value v =
        s.scalar(QStringLiteral("SELECT (%1) FROM %2 WHERE rowid = ?")
                     .arg(columnSql(*a), a->container()->storageName(a->tableName())),
                 {engine::Value::integer(a->recNo())}, &ok);
    if (ok && v.isNumber()) kind_ = Kind::Number;
}

engine::Value locate::startValue() const
{
    // The kept text is shared by all columns and may come from a search on another one, so the
    // date and logical cases use it only if it can be read as their type.
    const QString kept = core::globals().cLocate;
    switch (kind_) {
    case Kind::Date: {
        // An empty date to type into, unless a date was searched before.
        QDate d;
        if (!kept.trimmed().isEmpty() && engine::parseDate(kept, &d) && d.isValid()) return engine::Value::date(d);
        return engine::Value::date(QDate());
    }
    case Kind::Logical: {
        engine::Value v;
        if (!kept.trimmed().isEmpty() && engine::Value::fromDisplay(kept.trimmed(), engine::FieldType::Logical, &v))
            return v;
        return engine::Value::logical(true);
    }
    default: return engine::Value::text(kept);
    }
}

QString locate::textOf(const engine::Value& v, Kind kind)
{
    switch (kind) {
    case Kind::Date: return engine::formatDate(v.toDate());
    case Kind::Logical: return v.toBool() ? kTrue : kFalse;
    default: return v.toString();
    }
}

QString locate::columnSql(engine::Alias& a) const
{
    const QString field = fieldOf(a, FieldLocate);
    if (!field.isEmpty()) return engine::quoteId(field);
    // An expression of the program's own, its columns read from the table itself.
    QString e = FieldLocate;
    // Drops the table's own prefix, since the SQL reads the storage table under another name: with
    // the alias People, "People.Price * People.Count" becomes "(Price * Count)". The parentheses
    // keep the expression whole inside a comparison.
    e.replace(QRegularExpression(QStringLiteral("\\b%1\\.").arg(QRegularExpression::escape(a.name())),
                                 QRegularExpression::CaseInsensitiveOption),
              QString());
    return QLatin1Char('(') + e + QLatin1Char(')');
}

QVector<locate::Test> locate::tests(const engine::Value& typed) const
{
    engine::Alias* a = core::session().alias(Alias);
    if (!a) return {};
    const QString col = columnSql(*a);
    switch (kind_) {
    case Kind::Text: {
        // The typed text is a bound parameter; only its length is written into the condition.
        const QString key = typed.toString().trimmed().toUpper();
        // The order matters, as Find stops at the first test that finds a row. Typing " iva "
        // gives the key IVA of length 3: a value starting with it, such as "Ivanov", is preferred,
        // and "Sivakov" is found only by the second test.
        return {{QStringLiteral("substr(upper(trim(%1)), 1, %2) = ?").arg(col).arg(key.size()), engine::Value::text(key)},
                {QStringLiteral("instr(upper(trim(%1)), ?) > 0").arg(col), engine::Value::text(key)}};
    }
    case Kind::Number: {
        double n = 0;
        // Text that cannot be read as a number is searched as 0.
        if (!engine::parseNumber(typed.toString().trimmed(), &n)) n = 0;
        return {{QStringLiteral("%1 = ?").arg(col), engine::Value::number(n)}};
    }
    case Kind::Date: {
        const QString field = fieldOf(*a, FieldLocate);
        // A date with time is compared by its first ten characters, the ISO date, so 2024-03-05
        // matches at whatever hour the row holds.
        if (!field.isEmpty() && a->schema().find(field)->type == engine::FieldType::DateTime)
            return {{QStringLiteral("substr(coalesce(%1, ''), 1, 10) = ?").arg(col),
                     engine::Value::text(engine::isoDate(typed.toDate()))}};
        return {{QStringLiteral("coalesce(%1, '') = ?").arg(col), engine::Value::date(typed.toDate())}};
    }
    case Kind::Logical: return {{QStringLiteral("%1 = ?").arg(col), engine::Value::logical(typed.toBool())}};
    }
    return {};
}

void locate::Find()
{
    core::Globals& g = core::globals();
    engine::Value typed;
    switch (kind_) {
    case Kind::Date:
        typed = txtLocate->Value();
        // An unusable date leaves the window open with the globals untouched, so the user can
        // correct it.
        if (typed.isNull()) {
            core::ui().message(read_textbox::kBadDate, QStringLiteral("Ошибка"), core::Icon::Stop);
            txtLocate->setFocus(Qt::OtherFocusReason);
            return;
        }
        break;
    case Kind::Logical:
        // Text that cannot be read as a logical value is searched as true.
        if (!engine::Value::fromDisplay(txtLocate->text().trimmed(), engine::FieldType::Logical, &typed))
            typed = engine::Value::logical(true);
        break;
    default: typed = engine::Value::text(txtLocate->text()); break;
    }
    const QString text = textOf(typed, kind_);
    // A new value searches the whole table again; the beep says so.
    const bool changed = text.trimmed() != OldTextLocate.trimmed();
    if (changed) core::ui().beep();
    g.cLocate = text;
    // Continuing needs both a further match left by the last search and an unchanged text;
    // otherwise the search starts at the top.
    const bool fromNext = next_ && !changed;

    engine::Alias* a = core::session().alias(Alias);
    // Zero means there is no current row: nothing to continue from and nothing to return to.
    const qint64 start = a && !a->eof() ? a->recNo() : 0;
    bool found = false;
    if (a) {
        for (const Test& t : tests(typed)) {
            // With matches in rows 3, 8 and 12 and row 8 current, locate() sets the condition but
            // lands on 3, go() returns to 8, and continueLocate() reaches 12. Without go() the
            // search would stop at row 8 again.
            if (fromNext && start > 0) {
                // From the row after the current one onward.
                found = a->locate(t.condition, {t.param}) && a->go(start) && a->continueLocate() && a->found();
            } else {
                found = a->locate(t.condition, {t.param}) && a->found();
            }
            if (found) break;
        }
    }
    if (!found) {
        core::ui().beep();
        g.lNextLocate = false;
        core::ui().message(kNotFound, kNotFoundTitle, core::Icon::Stop);
        // The failed search has moved the table, so the row that was current is restored.
        if (a && start > 0) a->go(start);
    } else {
        // A further match by the same test keeps the caller's loop going.
        const qint64 at = a->recNo();
        const bool further = a->continueLocate() && a->found();
        a->go(at);
        g.lNextLocate = further;
    }
    // Set before Release(), so that closeEvent keeps the lNextLocate decided above instead of
    // clearing it.
    searched_ = true;
    Release();
}

void locate::Cancel()
{
    core::globals().lNextLocate = false;
    Release();
}

void locate::closeEvent(QCloseEvent* e)
{
    oform::closeEvent(e);
    // A refused close leaves the window in use, so neither the global nor the selected table may
    // change yet.
    if (!e->isAccepted()) return;
    // Closed without a search (Esc, the close box): the caller's loop ends.
    if (!searched_) core::globals().lNextLocate = false;
    // The selection is restored once, even if another close event arrives, and only if that table
    // is still open.
    if (!restored_) {
        restored_ = true;
        engine::Session& s = core::session();
        if (!BackAlias.isEmpty() && s.alias(BackAlias)) s.select(BackAlias);
    }
}

// Turns a field mask into Qt's form, using the optional mask characters so that a shorter text is
// accepted. "99!A" becomes "##>x!a": two digits, one character forced to upper case, then a letter
// with the forcing switched off.
QString qtInputMask(const QString& mask)
{
    if (mask.startsWith(QLatin1Char('@'))) return {}; // a format code, not a mask
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    QString out;
    bool upper = false;
    for (QChar c : mask) {
        const bool bang = c == QLatin1Char('!');
        // Qt's case switches last until the next one, so one is written only where the need for
        // upper case changes: "!!" gives ">xx".
        if (bang != upper) {
            out += bang ? QLatin1Char('>') : QLatin1Char('!');
            upper = bang;
        }
        switch (c.unicode()) {
        case '9':
        case '#': out += QLatin1Char('#'); break;
        case 'X':
        case '!':
        case 'L': out += QLatin1Char('x'); break;
        case 'A': out += QLatin1Char('a'); break;
        case 'N': out += QLatin1Char('n'); break;
        default:
            // A literal that Qt would read as a mask character is escaped, so "B" becomes "\B",
            // while "/" passes as it is.
            if (special.contains(c)) out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

QVariant openLocate(const FormArgs& args)
{
    locate dialog(args.value(0).toString(), args.value(1).toString(), args.value(2).toString(),
                  args.value(3).toString(), mainWindow());
    dialog.ShowModal();
    // Read after the window has closed, when Find, Cancel or closeEvent has settled the flag.
    return core::globals().lNextLocate;
}

} // namespace ui
