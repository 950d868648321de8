/*
 * Lets the user set conditions on the columns of a list and turns each stored choice into a
 * condition for the server in use. open() builds the window, Init() makes the working copy that
 * the grid shows, and DoFormEditValue() runs the editor for the current line, after which
 * serverTermOf() and literalTerm() rewrite that line's `term`. Apply() copies the working copy
 * back, while Cancel() closes without doing so. viewConditions() reads the stored rows and joins
 * their terms with bound values. Both the text form and the bound form come from serverTerm(), so
 * they follow the same rules.
 */
#include "ui/server/oracle/filterview.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/ServerBackend.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"
#include "ui/forms/FilterTerms.h"
#include "ui/forms/FilterViewEditors.h"
#include "ui/forms/FilterWindowCore.h"
#include "ui/server/oracle/okcancel.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/Windows.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>

namespace ui::oracle {

namespace {

using engine::Value;

const QString kFilterView = QStringLiteral("FilterView");

bool onMySql() { return core::serverKind() == core::ServerKind::MySQL; }

QString columnOf(const QString& field)
{
    return core::quoteServerName(filter::columnName(field), core::serverKind());
}

// A text compared letter for letter: MySQL's usual collations ignore case, so the exact rule is
// asked for; Oracle compares exactly already.
QString exactText(const QString& expr)
{
    return onMySql() ? QStringLiteral("CONVERT(%1 USING utf8mb4) COLLATE utf8mb4_bin").arg(expr) : expr;
}

// Drops the time of day, so a row stamped 14:30 still equals its date and does not count as later
// than it.
QString datePart(const QString& column)
{
    return onMySql() ? QStringLiteral("CAST(%1 AS DATE)").arg(column) : QStringLiteral("TRUNC(%1)").arg(column);
}

// Counts the characters after the first point, or after the first comma when there is no point:
// "12,50" gives 5 - 2 - 1 = 2, and "12" gives 0.
int decimalsOf(const QString& number)
{
    const QString t = number.trimmed();
    int sep = t.indexOf(QLatin1Char('.'));
    if (sep < 0) sep = t.indexOf(QLatin1Char(','));
    return sep < 0 ? 0 : int(t.size() - sep - 1);
}

// Collects conditions and their values. The values of each part must come in the order of its "?"
// marks, because result() hands over both lists in the order they were added.
struct Builder
{
    QStringList parts;
    QVector<Value> params;
    void add(const QString& sql, const QVector<Value>& values = {})
    {
        parts << sql;
        params += values;
    }
    ServerTerm result() const
    {
        if (parts.isEmpty()) return {};
        // A single part stays without brackets, so a caller that joins the result with other
        // conditions has to add them, as viewConditions() does. Two parts become "(A > ?) And (B <
        // ?)".
        if (parts.size() == 1) return {parts.first(), params};
        QStringList bracketed;
        for (const QString& p : parts)
            bracketed << QLatin1Char('(') + p + QLatin1Char(')');
        return {bracketed.join(QStringLiteral(" And ")), params};
    }
};

// Builds the condition for a text column from the trimmed value. LIKE and equality put both sides
// in upper case unless `exact` is set; the ordering comparisons use neither UPPER nor exactText(),
// so there the server's own collation decides.
ServerTerm textTerm(const QString& column, int code, const QString& value, bool exact)
{
    const QString t = value.trimmed();
    const QString f = QStringLiteral("COALESCE(TRIM(%1), '')").arg(column);
    const QString left = exact ? exactText(f) : QStringLiteral("UPPER(%1)").arg(f);
    const QString right = exact ? QStringLiteral("?") : QStringLiteral("UPPER(?)");
    // LENGTH of a null is null, and COALESCE turns that into 0, so null and blank texts count
    // alike. On Oracle an empty string is itself null and ends up as 0 the same way.
    const QString filled = QStringLiteral("COALESCE(LENGTH(TRIM(%1)), 0)").arg(column);
    auto compare = [&](const char* op) {
        // On MySQL an empty text sorts before any other, so without the length test "less than B"
        // would also return the rows that have nothing in the column.
        return ServerTerm{QStringLiteral("%1 > 0 AND %2 %3 ?").arg(filled, f, QLatin1String(op)), {Value::text(t)}};
    };
    switch (code) {
    case filter::kLike:
        // The escape character given to likePattern() and the one in the ESCAPE clause must stay
        // the same, or the escaped characters of the value would act as wildcards again.
        return {QStringLiteral("%1 LIKE %2 ESCAPE '!'").arg(left, right), {Value::text(filter::likePattern(t, QLatin1Char('!')))}};
    case filter::kNotLike:
        return {QStringLiteral("NOT (%1 LIKE %2 ESCAPE '!')").arg(left, right), {Value::text(filter::likePattern(t, QLatin1Char('!')))}};
    case filter::kTextEqual:
        return {QStringLiteral("%1 = %2").arg(left, right), {Value::text(t)}};
    case filter::kTextGreater:
        return compare(">");
    case filter::kTextGreaterEqual:
        return compare(">=");
    case filter::kTextLess:
        return compare("<");
    case filter::kTextLessEqual:
        return compare("<=");
    case filter::kTextEmpty:
        return {filled + QStringLiteral(" = 0"), {}};
    case filter::kTextNotEmpty:
        return {filled + QStringLiteral(" > 0"), {}};
    default:
        return {};
    }
}

} // namespace

// Text uses only the first entry; dates and numbers can carry two comparisons, so a range from 10
// to 20 can become "(COL >= ?) And (COL <= ?)" with the values 10 and 20. A value that does not
// parse drops the whole condition, since half a range would return more rows than the user asked
// for.
ServerTerm serverTerm(const QString& type, const QString& field, const QString& value1, int term1,
                      const QString& value2, int term2, bool reg1)
{
    const QString t = type.trimmed().toUpper();
    if (filter::columnName(field).isEmpty()) return {};
    const QString column = columnOf(field);
    if (t == QLatin1String("C")) return textTerm(column, term1, value1, reg1);

    const bool date = t == QLatin1String("D") || t == QLatin1String("T");
    if (!date && t != QLatin1String("N")) return {};
    Builder b;
    // An empty number is 0 or null, an empty date only null. These codes need no value, and the
    // second entry is not looked at.
    if (term1 == filter::kEmpty || term1 == filter::kNotEmpty) {
        const bool empty = term1 == filter::kEmpty;
        if (date)
            b.add(column + (empty ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL")));
        else
            b.add(empty ? QStringLiteral("%1 = 0 OR %1 IS NULL").arg(column)
                        : QStringLiteral("%1 <> 0 AND %1 IS NOT NULL").arg(column));
        return b.result();
    }
    // One comparison of the column with a value: false when the value does not read.
    auto compare = [&](int code, const QString& text) {
        const QString op = filter::compareOperator(code);
        // No operator or no text means there is nothing to compare, which counts as success: a
        // range with only one end filled in gives one part.
        if (op.isEmpty() || text.trimmed().isEmpty()) return true;
        if (date) {
            QDate d;
            if (!engine::parseDate(text.trimmed(), &d) || !d.isValid()) return false;
            b.add(QStringLiteral("%1 %2 ?").arg(datePart(column), op), {Value::date(d)});
            return true;
        }
        // For equality with "12.5" decimalsOf() gives 1, so ROUND(COL, 1) = 12.5 also finds a
        // stored 12.46. The other operators compare the unrounded column.
        double n = 0;
        if (!engine::parseNumber(text.trimmed(), &n)) return false;
        // Equality on the value as the editor showed it, rounded to its decimals.
        if (code == filter::kEqual)
            b.add(QStringLiteral("ROUND(%1, %2) = ?").arg(column).arg(decimalsOf(text)), {Value::number(n)});
        else
            b.add(QStringLiteral("%1 %2 ?").arg(column, op), {Value::number(n)});
        return true;
    };
    if (!compare(term1, value1)) return {};
    // 0 means that the second entry holds no comparison; value2 is then not parsed and cannot
    // spoil the first one.
    if (const int second = filter::secondAsCompare(term2); second != 0 && !compare(second, value2)) return {};
    return b.result();
}

// Reads the row the alias stands on and does not move it; before the first or after the last row
// the term is empty.
ServerTerm serverTermOf(engine::Alias& row)
{
    if (row.eof() || row.bof()) return {};
    return serverTerm(row.field(QStringLiteral("type")).toString(), row.field(QStringLiteral("field")).toString(),
                      row.field(QStringLiteral("value1")).toString(), int(row.field(QStringLiteral("term1")).toDouble()),
                      row.field(QStringLiteral("value2")).toString(), int(row.field(QStringLiteral("term2")).toDouble()),
                      row.field(QStringLiteral("reg1")).toBool());
}

namespace {

QString quotedText(const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Writes one value as text for the server. An invalid date and the kinds without a case of their
// own become NULL.
QString literal(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Text: {
        const QString s = v.toString();
        if (!onMySql() || !s.contains(QLatin1Char('\\'))) return quotedText(s);
        // MySQL reads a backslash in a literal as an escape (unless told otherwise): the
        // backslashes are given as characters, so the text means the same in either mode.
        QStringList pieces;
        // The split gives the texts between the backslashes, and empty ones are left out: a\b
        // becomes CONCAT('a', CHAR(92 USING utf8mb4), 'b').
        const QStringList parts = s.split(QLatin1Char('\\'));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) pieces << QStringLiteral("CHAR(92 USING utf8mb4)");
            if (!parts.at(i).isEmpty()) pieces << quotedText(parts.at(i));
        }
        return QStringLiteral("CONCAT(%1)").arg(pieces.join(QStringLiteral(", ")));
    }
    case Value::Kind::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? QStringLiteral("DATE '%1'").arg(d.toString(QStringLiteral("yyyy-MM-dd"))) : QStringLiteral("NULL");
    }
    case Value::Kind::Integer:
        return QString::number(v.toInt());
    case Value::Kind::Number: {
        // The fixed format keeps large and small numbers free of an exponent. Trailing zeros then
        // go, and the point with them: 12.5000000000 becomes 12.5, and 100.0000000000 becomes 100,
        // where the loop stops because no point is left.
        QString n = QString::number(v.toDouble(), 'f', 10);
        while (n.contains(QLatin1Char('.')) && (n.endsWith(QLatin1Char('0')) || n.endsWith(QLatin1Char('.')))) n.chop(1);
        return n;
    }
    default:
        return QStringLiteral("NULL");
    }
}

} // namespace

QString literalTerm(const ServerTerm& t)
{
    QString out;
    int next = 0;
    // Set while the scan is inside a quoted literal, so a question mark there is copied and takes
    // no value. A doubled apostrophe closes and reopens the literal, which leaves the state right.
    // Only the template is scanned, so a "?" within an inserted value stays text.
    QChar quote;
    for (const QChar c : t.sql) {
        if (quote.isNull()) {
            if (c == QLatin1Char('?')) {
                out += literal(t.params.value(next++));
                continue;
            }
            if (c == QLatin1Char('\'')) quote = c;
        } else if (c == quote) {
            quote = QChar();
        }
        out += c;
    }
    return out;
}

ServerTerm viewConditions(const QString& view)
{
    engine::Session& s = core::session();
    engine::Alias* fv = s.alias(kFilterView);
    if (!fv) return {};
    Builder b;
    engine::Session::SelectGuard guard(s);
    // The loop moves the shared cursor, so its record number is kept and restored afterwards; 0
    // stands for a cursor that was at its end, which is not put back.
    const qint64 at = fv->eof() ? 0 : fv->recNo();
    for (bool more = fv->goTop() && !fv->eof(); more; more = fv->skip() && !fv->eof()) {
        if (!sameViewName(fv->field(QStringLiteral("view")).toString(), view)) continue;
        const ServerTerm t = serverTermOf(*fv);
        // A row without a usable condition is passed over, as it would otherwise add an empty pair
        // of brackets.
        if (!t.isEmpty()) b.add(t.sql, t.params);
    }
    if (at > 0 && at <= fv->recCount()) fv->go(at);
    ServerTerm r = b.result();
    // Builder leaves a single part bare. The empty test of a number reads "COL = 0 OR COL IS
    // NULL", and after another condition and an And its second half would apply on its own without
    // these brackets.
    if (b.parts.size() == 1) r.sql = QLatin1Char('(') + r.sql + QLatin1Char(')');
    return r;
}

// --- the window ---

filterview::filterview(QWidget* parent) : oformeditrecord(kWindowName, QString(), parent)
{
    setWindowTitle(kCaption);
    setWindowIcon(programPicture(QStringLiteral("filter.ico")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    AutoCenter = true;
    MemorySize = true; // resizable: the value column follows the window's width

    grid_ = new ogrid(this, QStringLiteral("oGrid"));
    grid_->NameCommandButton.clear();
    grid_->RowHeight = 21;
    // Cells are not edited in place: the double click below and the keys taken in eventFilter()
    // open the condition editor instead.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->verticalHeader()->setVisible(false);
    // eventFilter() looks for focus on the grid itself but for size changes on its viewport, so it
    // has to watch both.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) DoFormEditValue();
    });

    okcancel* oc = OkCancel();
    filter::setUpButtons(oc, kApply, kCancel, [this] { Apply(); }, [this] { Cancel(); });
    oc->cmdOk()->setEnabled(true);
    oc->cmdCancel()->setEnabled(true);
    command1_ = new QPushButton(kClear, this);
    command1_->setObjectName(QStringLiteral("Command1"));
    // Enter in a dialog can press an auto-default button; turning that off keeps Enter from
    // clearing all conditions.
    command1_->setAutoDefault(false);
    connect(command1_, &QPushButton::clicked, this, &filterview::ClearAll);
    filter::layOutWindow(this, grid_, command1_, oc, oc->cmdOk(), oc->cmdCancel());
}

// The columns are laid out even when no working copy could be made, but the grid then gets no
// record source and the result is false, on which open() gives up before showing the window.
bool filterview::Init(const QString& view, const QString& cursorName)
{
    NameView = view.trimmed();
    NameAlias = cursorName.trimmed();
    ready_ = filter::makeWorkingCopy(NameView) != nullptr;
    grid_->clearDesignedColumns();
    grid_->addColumn(filter::kWorkingCopy + QStringLiteral(".Caption"), kCaptionColumn, 270);
    // The width of 10 is only a start value; fitColumns() below widens the column.
    grid_->addColumn(filter::kWorkingCopy + QStringLiteral(".TermShow"), kValueColumn, 10);
    if (ready_) grid_->setRecordSource(filter::kWorkingCopy);
    grid_->HeaderProp();
    if (engine::Alias* copy = ready_ ? grid_->alias() : nullptr) copy->goTop();
    grid_->syncToAlias();
    fitColumns();
    keepValueColumn();
    return ready_;
}

void filterview::openWindowSteps()
{
    // No stored place: the window opens centred on the main window.
    centreOnMainWindow(this);
    refreshToolbar();
    grid_->setFocus(Qt::OtherFocusReason);
}

// A resize can arrive before the grid or its columns exist, hence the test. A viewport 600 wide
// leaves 600 - 270 = 330 for the values; one narrower than 280 still leaves 10, and the columns
// then run past its edge.
void filterview::fitColumns()
{
    if (!grid_ || grid_->model()->columnCount() < 2) return;
    // The value column takes the rest of the grid's width.
    grid_->setColumnWidth(0, 270);
    grid_->setColumnWidth(1, qMax(10, grid_->viewport()->width() - grid_->columnWidth(0)));
}

void filterview::resizeEvent(QResizeEvent* e)
{
    oformeditrecord::resizeEvent(e);
    fitColumns();
}

void filterview::keepValueColumn()
{
    filter::keepValueColumn(grid_);
}

void filterview::redraw()
{
    filter::redraw(grid_);
}

bool filterview::eventFilter(QObject* watched, QEvent* e)
{
    const filter::WindowKeys keys{[this] { Apply(); }, [this] { ClearLine(); },
                                  [this](const QString& typed) { DoFormEditValue(typed); }};
    // A key handled here goes no further, so the grid does not act on it a second time.
    if (filter::takeKey(watched, e, grid_, keys)) return true;
    if (e->type() == QEvent::FocusIn && watched == grid_) keepValueColumn();
    if (e->type() == QEvent::Resize && watched == grid_->viewport()) fitColumns();
    return oformeditrecord::eventFilter(watched, e);
}

// The working copy's current line gives the type and the column. The list cursor, or the one named
// after the view when the first is not open, gives the field's description and a start value. An
// unknown type opens no editor.
void filterview::DoFormEditValue(const QString& typed)
{
    engine::Session& s = core::session();
    engine::Alias* copy = s.alias(filter::kWorkingCopy);
    if (!copy || copy->eof()) return;
    const QString type = copy->field(QStringLiteral("type")).toString().trimmed().toUpper();
    const QString column = filter::columnName(copy->field(QStringLiteral("field")).toString());
    engine::Alias* list = NameAlias.isEmpty() ? nullptr : s.alias(NameAlias);
    if (!list) list = NameView.isEmpty() ? nullptr : s.alias(NameView);
    const engine::Field* f = list ? list->schema().find(column) : nullptr;
    // A typed character wins over the value in the list. With neither, for example when the list
    // is at its end, the editor gets an empty value.
    Value start;
    if (!typed.isEmpty())
        start = Value::text(typed);
    else if (list && f && !list->eof())
        start = list->field(column);
    bool applied = false;
    {
        engine::Session::SelectGuard guard(s);
        if (type == QLatin1String("C")) {
            FilterView_C e(filter::textStart(start), NameAlias, this);
            applied = filter::runEditor(e);
        } else if (type == QLatin1String("D") || type == QLatin1String("T")) {
            QDate d;
            if (start.kind() == Value::Kind::Date || start.kind() == Value::Kind::DateTime)
                d = start.toDate();
            else if (start.kind() == Value::Kind::Text && !engine::parseDate(start.toString(), &d))
                d = QDate(); // a single typed character is no date: the editor starts empty
            FilterView_D e(d, this);
            applied = filter::runEditor(e);
        } else if (type == QLatin1String("N")) {
            int width = 12, decimals = 0;
            filter::numberSize(f, &width, &decimals);
            FilterView_N e(filter::numberStart(start), width, decimals, this);
            applied = filter::runEditor(e);
        }
    }
    // The row is looked up again because an editor ran in between. A choice that yields no server
    // term gives an empty text, which replaces the old `term`.
    if (applied) {
        // The editors write a term for the local tables; the server's own is made from the
        // choice they stored.
        if (engine::Alias* row = s.alias(filter::kWorkingCopy); row && !row->eof())
            row->setField(QStringLiteral("term"), Value::text(literalTerm(serverTermOf(*row))));
    }
    redraw();
}

void filterview::ClearLine()
{
    filter::clearWorking(false);
    redraw();
}

void filterview::ClearAll()
{
    filter::clearWorking(true);
    redraw();
    grid_->setFocus(Qt::OtherFocusReason);
}

// When the copy back fails, the window stays open with the conditions still in the working copy.
// `Exit` gets its value before Release(), so the outcome is known when the window goes.
bool filterview::Apply()
{
    if (ready_ && !filter::copyBack()) return false;
    Exit = QStringLiteral("Save");
    Release();
    return true;
}

void filterview::Cancel()
{
    Exit = QStringLiteral("NoSave");
    Release();
}

// False means either that there was nothing to show or that the user left without applying.
bool filterview::open(const QString& view, const QString& cursorName)
{
    filterview w(mainWindow());
    if (!w.Init(view, cursorName)) return false;
    return w.ShowModal() == QDialog::Accepted;
}

} // namespace ui::oracle
