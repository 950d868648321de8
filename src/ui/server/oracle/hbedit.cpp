/*
 * Builds a modal edit form for the current row of a handbook table from that table's metadata, one
 * label and one bound text box per shown field. Init reads the extra buttons and the field list,
 * matches the fields against the cursor already open under the table's name, fills `fields_`, and
 * then creates the boxes, numeric masks, tab order and buttons from that list. The boxes are tied
 * to the cursor by their control source, and the Save/Cancel control is given the same alias, so
 * both work on the same row. Closing the window goes through that control's cancel step.
 */
#include "ui/server/oracle/hbedit.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "core/server/StoredText.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"
#include "ui/server/oracle/hb.h"
#include "ui/server/oracle/okcancel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ui::oracle {

namespace {

using engine::Value;

QString ownerTable(const QString& table) { return core::globals().pcOwner.trimmed() + table; }

// An index past the end of the row yields a default Value here instead of an out-of-range access.
QString text(const QVector<Value>& row, int i) { return row.value(i).isNull() ? QString() : row.value(i).toString(); }

// A button of the metadata: a caption and the stored command it runs, then the form refreshes.
class addbutton : public QPushButton
{
  public:
    addbutton(const QString& caption, const QString& action, QWidget* parent) : QPushButton(caption, parent), Action(action)
    {
        // In a dialog an auto-default button can be pressed by Enter, so typing Enter in a box
        // could otherwise run the stored command.
        setAutoDefault(false);
    }
    QString Action;
};

// The decimal columns of a table as the server's catalogue describes them (upper-cased column ->
// precision and scale): the masks of a table whose metadata keeps no types.
QHash<QString, QPair<int, int>> catalogueNumerics(const QString& table)
{
    QHash<QString, QPair<int, int>> out;
    const bool oracle = core::serverKind() == core::ServerKind::Oracle;
    QString sql;
    QVector<Value> params{Value::text(table.trimmed().toUpper())};
    if (oracle) {
        // Columns declared without a precision are left out, so they get no mask from here.
        sql = QStringLiteral("SELECT COLUMN_NAME, DATA_PRECISION, DATA_SCALE FROM ALL_TAB_COLUMNS WHERE "
                             "UPPER(TABLE_NAME) = ? AND DATA_TYPE = 'NUMBER' AND DATA_PRECISION IS NOT NULL");
        QString owner = core::globals().pcOwner.trimmed();
        // `pcOwner` is put directly before table names and so may end in a dot, while the
        // catalogue holds the bare owner: "ABC." has to be compared as "ABC".
        if (owner.endsWith(QLatin1Char('.'))) owner.chop(1);
        if (!owner.isEmpty()) {
            sql += QStringLiteral(" AND OWNER = ?");
            params << Value::text(owner.toUpper());
        }
    } else {
        sql = QStringLiteral("SELECT COLUMN_NAME, NUMERIC_PRECISION, NUMERIC_SCALE FROM information_schema.COLUMNS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = ? AND "
                             "DATA_TYPE IN ('decimal', 'numeric')");
    }
    core::ServerResult r;
    // A failed query gives an empty map: the form still opens, only without these masks.
    if (!core::serverRows(sql, params, &r)) return out;
    for (const QVector<Value>& row : r.rows)
        out.insert(text(row, 0).trimmed().toUpper(), {int(row.value(1).toInt()), int(row.value(2).toInt())});
    return out;
}

} // namespace

// Accepts NUMERIC with optional precision and scale, in any letter case: "NUMERIC(8,2)" gives 8
// and 2, "NUMERIC(5)" gives 5 and 0, a bare "numeric" gives 10 and 0. "NUMERIC(2,5)" is refused
// because the scale exceeds the precision. On false the outputs are left untouched, so the caller
// has to set them itself.
bool parseNumericType(const QString& type, int* precision, int* scale)
{
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*NUMERIC\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = numeric.match(type);
    if (!m.hasMatch()) return false;
    const int p = m.captured(1).isEmpty() ? 10 : m.captured(1).toInt();
    const int s = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    if (p < 1 || s < 0 || s > p) return false;
    *precision = p;
    *scale = s;
    return true;
}

hbedit::hbedit(QWidget* parent) : oform(kName, parent)
{
    MemorySize = false;
    setWindowTitle(kCaption);
    setModal(true);
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    form_ = new QFormLayout;
    form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    outer->addLayout(form_);
    outer->addStretch(1);

    auto* bar = new QHBoxLayout;
    // addExtraButtons finds this row by its object name; with a different name the extra buttons
    // would be created but not placed in the layout.
    bar->setObjectName(QStringLiteral("buttonRow"));
    outer->addLayout(bar);
    OkCancel = new okcancel(this);
    bar->addStretch(1);
    bar->addWidget(OkCancel);
}

hbedit::~hbedit() = default;

// Returns false for an empty table name, a failed field query, no open cursor under the table's
// name, or no metadata field that matches a cursor column. The cursor must therefore be open
// before this is called.
bool hbedit::Init(const QString& table)
{
    NameTable = table.trimmed().toUpper();
    AddButton.clear();
    if (NameTable.isEmpty()) return false;

    // The table's buttons.
    core::ServerResult r;
    // A failed query or a missing row only leaves `AddButton` empty; the form opens without extra
    // buttons.
    if (core::serverRows(QStringLiteral("SELECT AddButton FROM %1 WHERE UPPER(TRIM(Name)) = ? ORDER BY Id")
                             .arg(ownerTable(QStringLiteral("ListTable"))),
                         {Value::text(NameTable)}, &r) &&
        !r.rows.isEmpty())
        AddButton = text(r.rows.first(), 0).trimmed();

    // The shown fields, with their types when the metadata keeps them.
    QString listFieldName;
    QHash<QString, QString> listFieldColumns;
    serverTableColumns(QStringLiteral("ListField"), &listFieldName, &listFieldColumns);
    // Without this column the query returns three values per row, so index 3 may be read only when
    // `typed` is true.
    const bool typed = listFieldColumns.contains(QStringLiteral("TYPE"));
    const QString sql = QStringLiteral("SELECT Name, Caption, HB_Width%1 FROM %2 WHERE TRIM(HB_Field) = '+' AND "
                                       "UPPER(TRIM(Parent)) = ? ORDER BY Id")
                            .arg(typed ? QStringLiteral(", ") + core::quoteServerName(listFieldColumns.value("TYPE"),
                                                                                     core::serverKind())
                                       : QString(),
                                 ownerTable(QStringLiteral("ListField")));
    core::ServerResult f;
    if (!core::serverRows(sql, {Value::text(NameTable)}, &f)) return false;

    engine::Alias* a = core::session().alias(NameTable);
    if (!a) return false;
    // The user's widths, as the handbook keeps them.
    const QHash<QString, int> widths = handbookWidths(NameTable);
    // A field whose metadata row names no type takes the server's own precision and scale.
    const QHash<QString, QPair<int, int>> numerics = catalogueNumerics(NameTable);
    fields_.clear();
    for (const QVector<Value>& row : f.rows) {
        const engine::Field* column = a->schema().find(text(row, 0).trimmed());
        if (!column) continue; // a metadata row naming no column of the table
        HbEditField e;
        e.name = column->name;
        e.caption = text(row, 1).trimmed();
        // The user's width wins, then the metadata row's own HB_Width; zero or negative widths
        // become 1.
        e.width = qMax(1, widths.value(column->name.toUpper(), int(row.value(2).toInt())));
        e.type = typed ? text(row, 3).trimmed() : QString();
        if (e.type.isEmpty() && numerics.contains(column->name.toUpper())) {
            const QPair<int, int> ps = numerics.value(column->name.toUpper());
            e.type = QStringLiteral("NUMERIC(%1,%2)").arg(ps.first).arg(ps.second);
        }
        // Zero precision marks a field without a numeric mask; the box loop below tests for it.
        if (!parseNumericType(e.type, &e.precision, &e.scale)) e.precision = e.scale = 0;
        fields_.append(e);
    }
    if (fields_.isEmpty()) return false;

    for (int i = 0; i < fields_.size(); ++i) {
        const HbEditField& e = fields_.at(i);
        auto* label = new inscription(this, QStringLiteral("Label%1").arg(i + 1), e.caption);
        // A caption wider than the label column wraps within it.
        const int natural = label->sizeHint().width();
        // The natural width is measured before wrapping is switched on, since wrapping changes the
        // size hint.
        label->setWordWrap(natural > kMaxLabelWidth);
        auto* box = new read_textbox(this, QStringLiteral("TextBox%1").arg(i + 1));
        box->setControlSource(NameTable + QLatin1Char('.') + e.name);
        if (e.precision > 0) {
            // Whole digits up to the precision less the scale, then the scale's decimals.
            const int whole = e.precision - e.scale;
            // For NUMERIC(8,2) `whole` is 6: "-123456,78" and "123456.7" fit, "1234567" does not.
            // Either decimal sign is accepted, and an empty box also matches, so a value can be
            // cleared.
            const QString pattern =
                e.scale > 0 ? QStringLiteral("^-?[0-9]{0,%1}([.,][0-9]{0,%2})?$").arg(whole).arg(e.scale)
                            : QStringLiteral("^-?[0-9]{0,%1}$").arg(whole);
            box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
        }
        // A box is never narrower than a few characters, whatever width the column was given.
        box->setFixedWidth(qBound(qMax(60, box->fontMetrics().horizontalAdvance(QStringLiteral("0000000"))), e.width, 800));
        form_->addRow(label, box);
        labels.append(label);
        boxes.append(box);
    }
    for (QLabel* l : labels)
        l->setMaximumWidth(kMaxLabelWidth);

    OkCancel->Alias = NameTable;
    QString spelled;
    QHash<QString, QString> columns;
    // Falls back to the upper-cased name when the catalogue lookup fails.
    OkCancel->AliasUpdate =
        QStringLiteral("!") + (serverTableColumns(NameTable, &spelled, &columns) ? spelled : NameTable);
    OkCancel->cmdOk()->setEnabled(true);
    OkCancel->cmdCancel()->setEnabled(true);

    addExtraButtons(this);

    // The natural tab order: the boxes top to bottom, the extra buttons, Save, Cancel.
    QWidget* previous = nullptr;
    auto chain = [&previous, this](QWidget* w) {
        if (previous) setTabOrder(previous, w);
        previous = w;
    };
    for (QLineEdit* b : boxes)
        chain(b);
    for (QPushButton* b : addButtons)
        chain(b);
    chain(OkCancel->cmdOk());
    chain(OkCancel->cmdCancel());

    adjustSize();
    setMinimumSize(sizeHint());
    // `boxes` cannot be empty here: `fields_` was checked above and each field added one box.
    boxes.first()->setFocus(Qt::OtherFocusReason);
    return true;
}

// `AddButton` holds items separated by "|", each a caption and a command split at the first "/",
// so the command itself may contain further slashes. An item without a slash has an empty command
// and goes through the same check as the others.
void hbedit::addExtraButtons(QWidget* host)
{
    if (AddButton.isEmpty()) return;
    auto* bar = host->findChild<QHBoxLayout*>(QStringLiteral("buttonRow"));
    int j = 0;
    for (const QString& item : AddButton.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const int slash = item.indexOf(QLatin1Char('/'));
        const QString caption = (slash < 0 ? item : item.left(slash)).trimmed();
        const QString action = slash < 0 ? QString() : item.mid(slash + 1).trimmed();
        if (caption.isEmpty() && action.isEmpty()) continue;
        // Only a registered stored command becomes a button; anything else is reported.
        core::StoredCommand cmd;
        QString error;
        if (!core::parseStoredCommand(action, &cmd, &error)) {
            core::ui().notice(kBadButton + item.trimmed());
            continue;
        }
        auto* b = new addbutton(caption, action, host);
        // `j` grows only for accepted items, so names stay consecutive and `j - 1` places the
        // buttons in metadata order, left of the stretch and Save/Cancel.
        b->setObjectName(QStringLiteral("AddButton%1").arg(++j));
        connect(b, &QPushButton::clicked, this, [this, b] {
            b->setFocus(Qt::OtherFocusReason);
            // What was typed must be committed before the command runs; if that fails, the command
            // is not run. The refresh comes last so the boxes show whatever the command changed.
            if (!commitFocusedEdit(this)) return;
            core::runStoredCommand(b->Action);
            refreshBound(this);
        });
        if (bar) bar->insertWidget(j - 1, b);
        addButtons.append(b);
        actions_.append(action);
    }
}

// Init binds the boxes but does not call this itself.
void hbedit::showValues() { refreshBound(this); }

bool hbedit::confirmClose()
{
    // The close box runs Cancel: the window stays when the user chooses to stay.
    if (!OkCancel || OkCancel->Alias.trimmed().isEmpty()) return true;
    return OkCancel->confirmCancel(); // it takes what was typed into every box first
}

} // namespace ui::oracle
