/*
 * Shows one server table or view as a handbook window: a grid over a local cursor named after the
 * table, with buttons to add, edit, delete, print and pick a row. Init resolves the caller's names
 * against the server's column list, builds the condition, order and presets, and then DefColumn
 * loads the cursor and lays out the grid; Add and Delete change the server first and call
 * DefColumn again. A picked row goes back through the receiving control or through the global
 * pnIdHB, which openHandbook returns after the modal run. Column widths are kept per user and must
 * be saved before the grid loses its columns.
 */
#include "ui/server/oracle/hb.h"
#include "ui/server/oracle/hb1.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/ServerBackend.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "core/server/ServerFilter.h"
#include "core/server/StoredText.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/HandBookPrint.h"
#include "ui/forms/KeyCodes.h"
#include "ui/server/oracle/hbedit.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/shell/MainToolbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>

namespace ui::oracle {

namespace {

using engine::Value;

// A table whose name starts with this is treated as a view: adding, editing and deleting are off,
// and its caption, order and columns come from ListView and ListViewField instead of ListTable and
// ListField.
const QString kViewPrefix = QStringLiteral("VW_");
// Stored width rows are found by this prefix plus the table name, so changing it would orphan the
// widths users already have.
const QString kDesignPrefix = QStringLiteral("HB.");

core::ServerKind kind() { return core::serverKind(); }

QString quoted(const QString& name) { return core::quoteServerName(name, kind()); }

// A metadata or data table as the statements name it: the owner prefix, then the name.
QString ownerTable(const QString& table) { return core::globals().pcOwner.trimmed() + table; }

// Trimmed and upper-cased because the queries compare it with UPPER(TRIM(...)) of the stored user
// name; a key in another form would match nothing.
QString userKey() { return core::globals().pcNameUser.trimmed().toUpper(); }

// A value as a literal of the data-access insert lists: numbers with a point, texts quoted with
// their quotes doubled, dates as ctod(), logicals as .T./.F.
QString literalOf(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return QStringLiteral(".NULL.");
    case Value::Kind::Number:
        // Six decimals are written and the trailing zeros cut, with the point when nothing is left
        // after it: 12.5 goes 12.500000 to 12.5, and 100 goes 100.000000 to 100, its own zeros
        // kept because the match must reach the end of the text. Digits past the sixth decimal are
        // rounded away.
        return QString::number(v.toDouble(), 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    case Value::Kind::Integer:
        return QString::number(v.toInt());
    case Value::Kind::Logical:
        return v.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    case Value::Kind::Date:
    case Value::Kind::DateTime:
        // The time of day is dropped, and an invalid date becomes the null literal rather than an
        // empty ctod().
        return v.toDate().isValid()
                   ? QStringLiteral("ctod('%1')").arg(v.toDate().toString(QStringLiteral("dd.MM.yyyy")))
                   : QStringLiteral(".NULL.");
    default:
        break;
    }
    // Doubling the quotes keeps the text one literal inside a comma-separated list: O'Neil becomes
    // 'O''Neil'.
    return QLatin1Char('\'') + QString(v.toString()).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The rows of a query with bound values into memory; false when it failed (logged).
bool rows(const QString& sql, const QVector<Value>& params, core::ServerResult* out)
{
    return core::serverRows(sql, params, out);
}

QString text(const QVector<Value>& row, int i) { return row.value(i).isNull() ? QString() : row.value(i).toString(); }

// A key as the caller gave it, in the run time's types.
Value keyOf(const QVariant& v, bool* number)
{
    *number = false;
    // A missing key is logical false and does not count as a number, so by itself it does not turn
    // the window into a picker.
    if (!v.isValid() || v.isNull()) return Value::logical(false);
    const Value key = ui::fromVariant(v);
    *number = key.kind() == Value::Kind::Integer || key.kind() == Value::Kind::Number;
    // A moment given as a key stands for its day.
    return key.kind() == Value::Kind::DateTime ? Value::date(key.toDate()) : key;
}

// The receiving control of a picker, when the argument holds one.
QObject* objectOf(const QVariant& v)
{
    if (!v.isValid()) return nullptr;
    if (v.canConvert<QObject*>()) return v.value<QObject*>();
    return nullptr;
}

// The grid of the handbook: moving between rows commits nothing and calls no command group;
// the navigator's after-move work stays.
class HandbookGrid : public ogrid
{
  public:
    using ogrid::ogrid;

  protected:
    void beforeRowColChange(int) override {}
};

// Builds a toolbar button that shows a picture and no text; the tooltip is what tells the user its
// purpose. Auto-default is off so that Enter in the dialog does not press whichever button has the
// focus.
PictureButton* pictureButton(QWidget* parent, const QString& name, const QString& theme, QStyle::StandardPixmap sp,
                             const QString& tip)
{
    auto* b = new PictureButton(parent);
    b->setObjectName(name);
    b->setPicture(theme, sp);
    b->setText(QString());
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::ClickFocus); // the buttons are skipped by Tab
    b->setAutoDefault(false);
    b->setFixedSize(30, 30);
    return b;
}

} // namespace

// --- Helpers shared with the edit form ---

bool serverTableColumns(const QString& table, QString* spelled, QHash<QString, QString>* columns)
{
    // Both results are cleared first, so a caller that gets false holds no columns of an earlier
    // table.
    columns->clear();
    spelled->clear();
    // Callers may pass the name with the "!" mark used for the data-access calls; it is no part of
    // the name in the server's dictionary.
    const QString name = QString(table).remove(QLatin1Char('!')).trimmed().toUpper();
    if (!core::isPlainIdentifier(name)) return false;
    core::ServerResult r;
    const bool oracle = kind() == core::ServerKind::Oracle;
    QString sql;
    QVector<Value> params;
    if (oracle) {
        QString owner = core::globals().pcOwner.trimmed();
        // The owner prefix is written in front of table names and so carries its point, while the
        // dictionary stores the bare name: "SALES." is looked up as SALES.
        if (owner.endsWith(QLatin1Char('.'))) owner.chop(1);
        sql = QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE UPPER(TABLE_NAME) = ?");
        params << Value::text(name);
        if (!owner.isEmpty()) {
            sql += QStringLiteral(" AND OWNER = ?");
            params << Value::text(owner.toUpper());
        }
        sql += QStringLiteral(" ORDER BY COLUMN_ID");
    } else {
        sql = QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = ? ORDER BY ORDINAL_POSITION");
        params << Value::text(name);
    }
    // A failed query and an unknown table give the same answer here, so false means no more than
    // that the columns could not be had.
    if (!rows(sql, params, &r) || r.rows.isEmpty()) return false;
    *spelled = text(r.rows.first(), 0).trimmed();
    for (const QVector<Value>& row : r.rows) {
        // One spelling only: another table spelled in other letters is not this one.
        if (text(row, 0).trimmed() != *spelled) continue;
        const QString c = text(row, 1).trimmed();
        // Maps the upper-cased name to the server's own spelling. The rest of the window looks
        // names up here in any case and puts the found spelling into statements, so a name that is
        // not a column never gets into the SQL.
        columns->insert(c.toUpper(), c);
    }
    return true;
}

// Turns an order list from the caller or the metadata into SQL. A column name cannot be a bound
// parameter, so the list is rebuilt from known columns: "name desc, id" becomes the quoted server
// spellings of both, the first followed by DESC. An empty list is accepted and gives empty SQL; on
// a refusal the SQL stays empty and the error holds the offending item.
bool checkedOrder(const QString& list, const QHash<QString, QString>& columns, QString* sql, QString* error)
{
    sql->clear();
    static const QRegularExpression item(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(?:\\s+([A-Za-z]+))?\\s*$"));
    QStringList parts;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty()) continue;
        const QRegularExpressionMatch m = item.match(part);
        const QString column = m.hasMatch() ? columns.value(m.captured(1).toUpper()) : QString();
        const QString dir = m.hasMatch() ? m.captured(2).toUpper() : QString();
        // An expression or a column number does not match the pattern, leaves the column empty and
        // is refused here together with unknown names and directions other than ASC and DESC.
        if (column.isEmpty() || (!dir.isEmpty() && dir != QLatin1String("ASC") && dir != QLatin1String("DESC"))) {
            if (error) *error = part.trimmed();
            return false;
        }
        parts << quoted(column) + (dir.isEmpty() ? QString() : QLatin1Char(' ') + dir);
    }
    *sql = parts.join(QStringLiteral(", "));
    return true;
}

// Gives the name under which a user's widths are stored: " city " becomes HB.CITY. Reading and
// saving both go through it, so they meet on the same row.
QString handbookDesignName(const QString& table) { return kDesignPrefix + table.trimmed().toUpper(); }

namespace {

// The user's stored widths row: its key and its items (upper-cased column -> width).
bool readUserWidths(const QString& table, qint64* id, QHash<QString, int>* widths)
{
    *id = 0;
    core::ServerResult r;
    if (!rows(QStringLiteral("SELECT Id, Width FROM %1 WHERE UPPER(TRIM(NameUser)) = ? AND UPPER(TRIM(NameView)) = ? "
                             "ORDER BY Id")
                  .arg(ownerTable(kViewFieldDesign)),
              {Value::text(userKey()), Value::text(handbookDesignName(table))}, &r))
        return false;
    // No stored row is a success with key 0, which tells saveHandbookWidths to insert one; false
    // is kept for a failed query. When there are several rows, the one with the lowest Id counts.
    if (r.rows.isEmpty()) return true;
    *id = r.rows.first().value(0).toInt();
    for (const QString& item : text(r.rows.first(), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // An item has the form NAME:120. One with no name before the colon or no whole number
        // after it is skipped, and the remaining items still count.
        const int colon = item.lastIndexOf(QLatin1Char(':'));
        if (colon <= 0) continue;
        bool ok = false;
        const int w = item.mid(colon + 1).trimmed().toInt(&ok);
        if (ok) widths->insert(item.left(colon).trimmed().toUpper(), w);
    }
    return true;
}

} // namespace

// Lays two layers of widths over each other: the common ones from ListField, then the user's own,
// which win. With a common 80 and an own 150 the column gets 150. A layer that cannot be read is
// left out, so the result may be empty.
QHash<QString, int> handbookWidths(const QString& table)
{
    QHash<QString, int> out;
    core::ServerResult r;
    if (rows(QStringLiteral("SELECT Name, HB_Width FROM %1 WHERE UPPER(TRIM(Parent)) = ? AND TRIM(HB_Field) = '+'")
                 .arg(ownerTable(QStringLiteral("ListField"))),
             {Value::text(table.trimmed().toUpper())}, &r)) {
        for (const QVector<Value>& row : r.rows)
            out.insert(text(row, 0).trimmed().toUpper(), int(row.value(1).toInt()));
    }
    qint64 id = 0;
    QHash<QString, int> own;
    if (readUserWidths(table, &id, &own))
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            out.insert(it.key(), it.value());
    return out;
}

// Writes the widths of the shown columns into the user's row for this table, creating the row when
// there is none. An empty list counts as success and writes nothing.
bool saveHandbookWidths(const QString& table, const QVector<QPair<QString, int>>& widths)
{
    if (widths.isEmpty()) return true;
    qint64 id = 0;
    QHash<QString, int> stored;
    // Going on after a failed read would leave the key at 0, so a second row would be inserted and
    // the stored widths of hidden columns lost.
    if (!readUserWidths(table, &id, &stored)) return false;
    // The columns not shown now keep their stored widths.
    QStringList names;
    for (const auto& w : widths)
        names << w.first.toUpper();
    QStringList items, visible, orders;
    int n = 0;
    for (const auto& w : widths) {
        // The three lists run in parallel for the shown columns: NAME at 120 and CODE at 0 give
        // widths "NAME:120,CODE:1", visible "1,1" and orders "1,2". Zero is raised to 1. Hidden
        // columns are appended to the widths alone, so that list may be the longer one.
        items << w.first.toUpper() + QLatin1Char(':') + QString::number(qMax(1, w.second));
        visible << QStringLiteral("1");
        orders << QString::number(++n);
    }
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        if (!names.contains(it.key())) items << it.key() + QLatin1Char(':') + QString::number(it.value());
    const QVector<Value> values{Value::text(visible.join(QLatin1Char(','))), Value::text(items.join(QLatin1Char(','))),
                                Value::text(orders.join(QLatin1Char(',')))};
    if (id <= 0) {
        // The new row gets just its user and view name; the update below then fills it in the same
        // way as an existing one.
        id = core::SQLInsert(QStringLiteral("!") + kViewFieldDesign, QStringLiteral("NameUser, NameView"),
                             literalOf(Value::text(userKey())) + QLatin1Char(',') +
                                 literalOf(Value::text(handbookDesignName(table))));
        if (id <= 0) return false;
    }
    // The key is bound last because its placeholder stands after the three value placeholders.
    return core::SQLExecMy(QStringLiteral("UPDATE %1 SET Visible = ?, Width = ?, Orders = ? WHERE Id = ?")
                               .arg(ownerTable(kViewFieldDesign)),
                           values + QVector<Value>{Value::integer(id)}, QString());
}

// --- The handbook ---

hb::hb(QWidget* parent) : oform(kWindowPrefix, parent)
{
    MemorySize = true;
    setWindowTitle(kCaption);
    setWindowIcon(programPicture(QStringLiteral("books.ico")));
    setMinimumSize(150, 277);

    txtShowSearch = new read_textbox(this, QStringLiteral("txtShowSearch"));
    txtShowSearch->setEnabled(false);
    txtShowSearch->setFocusPolicy(Qt::NoFocus);

    cmdEdit = pictureButton(this, QStringLiteral("cmdEdit"), QStringLiteral("document-edit"),
                            QStyle::SP_FileDialogInfoView, kTipEdit);
    cmdAdd = pictureButton(this, QStringLiteral("cmdAdd"), QStringLiteral("list-add"), QStyle::SP_FileDialogNewFolder,
                           kTipAdd);
    cmdDel = pictureButton(this, QStringLiteral("cmdDel"), QStringLiteral("list-remove"), QStyle::SP_TrashIcon,
                           kTipDel);
    cmdPreview = pictureButton(this, QStringLiteral("cmdPreview"), QStringLiteral("x-office-spreadsheet"),
                               QStyle::SP_FileDialogContentsView, kTipPreview);
    cmdPrint = pictureButton(this, QStringLiteral("cmdPrint"), QStringLiteral("document-print"),
                             QStyle::SP_FileDialogDetailedView, kTipPrint);
    cmdHelp = pictureButton(this, QStringLiteral("cmdHelp"), QStringLiteral("help-contents"),
                            QStyle::SP_MessageBoxQuestion, kTipHelp);
    cmdOk = pictureButton(this, QStringLiteral("cmdOk"), QStringLiteral("application-exit"),
                          QStyle::SP_DialogCloseButton, kTipExit);
    cmdCancel = pictureButton(this, QStringLiteral("cmdCancel"), QStringLiteral("dialog-cancel"),
                              QStyle::SP_DialogCancelButton, kTipCancel);
    // Stays hidden until Init finds that the window was opened to pick a row; a plain handbook has
    // nothing to cancel.
    cmdCancel->hide();

    // Lets other code start the print through a control: the first argument is the mode, with
    // Preview when it is blank, and the second is the file name.
    Prn = new custom_in_visible(this, QStringLiteral("Prn"), [this](const QVariantList& args) {
        const QString mode = args.value(0).toString().trimmed();
        return QVariant(PrnActions(mode.isEmpty() ? QStringLiteral("Preview") : mode, args.value(1).toString()));
    });

    connect(cmdEdit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { Delete(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { PrnActions(QStringLiteral("Preview")); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrnActions(QStringLiteral("Print")); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (HelpContextID != 0) showHelp(HelpContextID);
        else showHelp(HelpTopic.trimmed().isEmpty() ? QStringLiteral("Справочники") : HelpTopic.trimmed());
    });
    connect(cmdOk, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });

    auto* layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("hbLayout"));
    layout->setContentsMargins(6, 6, 6, 6);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(3);
    for (QWidget* b : {static_cast<QWidget*>(cmdEdit), static_cast<QWidget*>(cmdAdd), static_cast<QWidget*>(cmdDel),
                       static_cast<QWidget*>(cmdPreview), static_cast<QWidget*>(cmdPrint),
                       static_cast<QWidget*>(cmdHelp)})
        bar->addWidget(b);
    bar->addWidget(txtShowSearch, 1);
    bar->addWidget(cmdOk);
    bar->addWidget(cmdCancel);
    // The bar takes row 1; row 0 is left free for the grid, which makeGrid adds once Init knows
    // the table.
    layout->addLayout(bar, 1, 0);
    layout->setRowStretch(0, 1);
}

void hb::makeGrid()
{
    // Made once the window bears its name: the grid's design key (fonts, heights) is taken under
    // it, so every handbook has its own grid design per user.
    oGrid = new HandbookGrid(this, QStringLiteral("oGrid"));
    oGrid->NameCommandButton.clear();
    // Cells are read-only both in the view and in the model; rows are changed through the HBEdit
    // form instead.
    oGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oGrid->aliasModel()->setEditable(false);
    oGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    oGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (auto* layout = qobject_cast<QGridLayout*>(this->layout())) layout->addWidget(oGrid, 0, 0);
    setTabOrder(oGrid, cmdOk);
    // Two filters are needed because key presses arrive at the grid itself, while mouse double
    // clicks arrive at its viewport.
    oGrid->installEventFilter(this);
    oGrid->viewport()->installEventFilter(this);
}

hb::~hb()
{
    if (!closing_ && !NameTable.isEmpty() && oGrid) {
        // Destroyed without a close: the cursor goes with the window.
        closing_ = true;
        // The columns go before the cursor is closed, so the model does not keep sources that
        // point into a closed cursor. The widths are not saved on this path.
        oGrid->aliasModel()->setColumns({});
        core::session().close(NameTable);
    }
}

QSize hb::sizeHint() const
{
    // Starts from 40 pixels beside the columns and keeps the sum between 360 and 1000: three
    // columns of 100 give 340 and so 360, ten of 120 give 1240 and so 1000. Without a grid the
    // result is 360 wide.
    int wanted = 40;
    for (int i = 0; oGrid && i < oGrid->aliasModel()->columnCount(); ++i)
        wanted += oGrid->columnWidth(i);
    return QSize(qBound(360, wanted, 1000), 420);
}

// Prepares the window in a fixed order: table name, server columns, condition and presets, order
// and captions, key, grid, rows. Later steps use the results of earlier ones. On false
// openHandbook deletes the window without showing it; the reasons reported through refuse show an
// error message first.
bool hb::Init(const FormArgs& args)
{
    auto refuse = [](const QString& text) {
        core::ui().message(text, kErrorTitle, core::Icon::Stop);
        return false;
    };
    const QVariant first = args.value(kHbTable);
    if (first.typeId() != QMetaType::QString) return refuse(kBadParameter);
    const QString name = first.toString().trimmed().toUpper();
    // The cursor bears the table's name, so a second window over the same table would reload, and
    // at its end close, the cursor the first one is showing.
    if (!name.isEmpty() && windowExists(kWindowPrefix + name)) return refuse(kAlreadyOpen);
    if (name.isEmpty()) return refuse(kNoParameter);
    NameTable = name;
    view_ = NameTable.startsWith(kViewPrefix);

    const bool older = olderClass();
    InsertField = args.value(kHbInsertField).toString().trimmed();
    InsertValue = args.value(kHbInsertValue).toString().trimmed();
    HelpTopic = args.value(kHbHelp).toString().trimmed();
    // The older class takes neither a return field nor a receiving control, so its choice is
    // reported through pnIdHB alone.
    if (!older) {
        lReturn = args.value(kHbReturn).toString().trimmed();
        if (QObject* r = objectOf(args.value(kHbRef))) {
            receiver_ = r;
            Ref = qobject_cast<QWidget*>(r);
        }
    }

    // Must run before the condition, presets, order and column lists are read, because all of them
    // are checked against the spellings collected here.
    if (!serverTableColumns(NameTable, &spelled_, &columnSpelling_)) {
        core::ui().message(kNotFound, kErrorTitle, core::Icon::Stop);
        return false;
    }

    // The caller's condition and preset columns: names of the table's own columns, values bound.
    const QString filter = args.value(kHbFilter).toString().trimmed();
    QString error;
    if (!filter.isEmpty() && !buildCondition(filter, &error)) return refuse(kBadCondition + error);
    Filter = filter;
    if (!buildInsertLists(InsertField, InsertValue, &error)) return refuse(kBadCondition + error);

    const QString showField = args.value(kHbShowField).toString().trimmed();
    const QString showWidth = args.value(kHbShowWidth).toString().trimmed();
    const QString showOrder = args.value(kHbShowOrder).toString().trimmed();
    QString orderSql;
    QString filterForm;
    // The caller's own column list counts when both names and widths are given; with one of them
    // missing the metadata is used. In this mode ListView and ListTable are not read, so their
    // order and filter dialog do not apply.
    if (!showField.isEmpty() && !showWidth.isEmpty()) {
        choice_ = true;
        setWindowTitle(kChoiceCaption);
        if (!showOrder.isEmpty() && !checkedOrder(showOrder, columnSpelling_, &orderSql, &error))
            return refuse(kBadCondition + error);
        const QStringList fields = showField.split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QStringList widths = showWidth.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < fields.size(); ++i) {
            const QString c = columnSpelling_.value(fields.at(i).trimmed().toUpper());
            if (c.isEmpty()) return refuse(kBadCondition + fields.at(i).trimmed());
            // The column name doubles as the caption. A missing or unreadable width becomes 0 and
            // is raised to 1 in DefColumn: fields "Code,Name" with widths "60" give 60 and 1.
            choiceColumns_.append({c, c, widths.value(i).trimmed().toInt()});
        }
    } else {
        core::ServerResult r;
        const QString sql =
            view_ ? QStringLiteral("SELECT Description, Orders, FilterForm FROM %1 WHERE UPPER(TRIM(Name)) = ? ORDER BY Id")
                        .arg(ownerTable(QStringLiteral("ListView")))
                  : QStringLiteral("SELECT Description, Orders, FilterForm FROM %1 WHERE UPPER(TRIM(Name)) = ? ORDER BY Id")
                        .arg(ownerTable(QStringLiteral("ListTable")));
        QString caption;
        // A table without a metadata row still opens, with an empty caption, no order and no
        // filter dialog.
        if (rows(sql, {Value::text(NameTable)}, &r) && !r.rows.isEmpty()) {
            const QVector<Value>& row = r.rows.first();
            caption = text(row, 0).trimmed();
            const QString orders = text(row, 1).trimmed();
            if (!orders.isEmpty() && !checkedOrder(orders, columnSpelling_, &orderSql, &error))
                return refuse(kBadCondition + error);
            filterForm = text(row, 2).trimmed();
        }
        setWindowTitle(caption);
    }
    Orders = orderSql.isEmpty() ? QString() : QStringLiteral(" Order By ") + orderSql;
    orderSql_ = orderSql;

    if (view_) {
        cmdAdd->setEnabled(false);
        cmdDel->setEnabled(false);
        cmdEdit->setEnabled(false);
    }

    bool number = false;
    key_ = keyOf(args.value(kHbKey), &number);
    // Any numeric key makes the window a picker, 0 included, since a caller with nothing chosen
    // yet still expects a key back. A text or date key does so only together with a receiving
    // control.
    picker_ = number || (!older && receiver_);
    if (picker_) {
        cmdOk->setPicture(QStringLiteral("dialog-ok-apply"), QStyle::SP_DialogApplyButton);
        cmdOk->setToolTip(kTipAccept);
        cmdCancel->show();
        setModal(true);
    }
    // An empty key: the empty value of its type (the older class: 0).
    if (older && key_.isEmpty()) key_ = Value::integer(0);
    // Sets the answer for a window left without a choice: opened with key 15 and cancelled, the
    // picker returns 15. A key that is not a number gives 0.
    core::globals().pnIdHB = key_.isNumber() ? key_.toDouble() : 0;

    setObjectName(kWindowPrefix + NameTable);
    makeGrid();
    // The filter dialog is run only when the caller gave no condition, because FilterProp replaces
    // the condition and the presets with the saved ones.
    if (filter.isEmpty() && !filterForm.isEmpty() && !FilterProp(filterForm)) return false;

    if (!DefColumn(key_)) return false;
    return true;
}

// Turns the caller's condition text into SQL with bound values. The members are cleared at the
// start and set after both steps have succeeded, so a refusal leaves no half-built condition
// behind; the error then holds the reason or, lacking one, the text itself.
bool hb::buildCondition(const QString& textIn, QString* error)
{
    whereSql_.clear();
    whereParams_.clear();
    core::StoredCondition c;
    QString why;
    if (!core::parseStoredCondition(textIn, &c, &why)) {
        *error = why.isEmpty() ? textIn : why;
        return false;
    }
    // Resolves a name of the condition for this table. In the handbook CITY both "Name" and
    // "City.Name" give the quoted column Name, while "Street.Name" gives an empty text, as an
    // unknown column does.
    const auto name = [this](const QString& n) -> QString {
        QString column = n.trimmed();
        const int dot = column.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            // "Table.Column" only for this table.
            if (column.left(dot).trimmed().toUpper() != NameTable) return QString();
            column = column.mid(dot + 1);
        }
        const QString spelled = columnSpelling_.value(column.trimmed().toUpper());
        return spelled.isEmpty() ? QString() : quoted(spelled);
    };
    QString sql;
    QVector<Value> params;
    if (!core::storedConditionSql(c, name, &sql, &params, &why)) {
        *error = why.isEmpty() ? textIn : why;
        return false;
    }
    whereSql_ = sql;
    whereParams_ = params;
    return true;
}

// Pairs the preset columns with their values for new rows: fields "IdCity, Name" with values "5,
// 'North'" give two pairs by position. The numbers of names and values must agree, and each name
// must be a column of the table. Two empty lists mean no presets.
bool hb::buildInsertLists(const QString& fields, const QString& values, QString* error)
{
    insertColumns_.clear();
    insertParams_.clear();
    if (fields.isEmpty() && values.isEmpty()) return true;
    const QStringList names = core::parseNameList(fields);
    QVector<Value> parsed;
    QString why;
    if (!core::parseLiteralList(values, &parsed, &why) || parsed.size() != names.size()) {
        *error = why.isEmpty() ? values : why;
        return false;
    }
    for (int i = 0; i < names.size(); ++i) {
        const QString c = columnSpelling_.value(names.at(i).toUpper());
        if (c.isEmpty()) {
            *error = names.at(i);
            return false;
        }
        insertColumns_ << c;
        insertParams_ << parsed.at(i);
    }
    return true;
}

// Runs the filter dialog and then builds the condition from the values stored on the server for
// this user and form. The same values become presets, so a row added under the filter fits the
// filter and stays in the list.
bool hb::FilterProp(const QString& dialogName)
{
    const QString form = dialogName.trimmed();
    // The dialog's result is not looked at: what counts are the rows found in the FilterForm table
    // afterwards.
    openForm(form);
    Filter.clear();
    InsertField.clear();
    InsertValue.clear();
    whereSql_.clear();
    whereParams_.clear();
    insertColumns_.clear();
    insertParams_.clear();
    core::ServerResult r;
    if (!rows(QStringLiteral("SELECT Control, Type, Value FROM %1 WHERE UPPER(TRIM(Users)) = ? AND "
                             "UPPER(TRIM(Form)) = ? ORDER BY Id")
                  .arg(ownerTable(QStringLiteral("FilterForm"))),
              {Value::text(userKey()), Value::text(form.toUpper())}, &r))
        return true; // the list is read without the saved values
    QStringList shown, terms, fieldsList, valuesList;
    for (const QVector<Value>& row : r.rows) {
        const QString control = text(row, 0).trimmed();
        const QString column = columnSpelling_.value(control.toUpper());
        core::FilterType t;
        // A control that bears no column's name, or whose type cannot be read, adds no term.
        if (column.isEmpty() || !core::parseFilterType(text(row, 1).trimmed(), &t)) continue;
        const Value v = core::filterValueOf(text(row, 2).trimmed(), t);
        const QChar letter = t.letter.toUpper();
        Value bound, preset;
        QString term;
        // The compared value and the preset are kept apart because they may differ. For a text "
        // North " the condition compares with NORTH in upper case, while a new row gets North; a
        // logical is compared as 1 or 0 and preset as .T. or .F.
        if (letter == QLatin1Char('N')) {
            term = quoted(column) + QStringLiteral(" = ?");
            bound = preset = Value::number(v.toDouble());
        } else if (letter == QLatin1Char('C')) {
            term = QStringLiteral("UPPER(TRIM(%1)) = ?").arg(quoted(column));
            bound = Value::text(v.toString().trimmed().toUpper());
            preset = Value::text(v.toString().trimmed());
        } else if (letter == QLatin1Char('D')) {
            // An empty date restricts nothing; a set one is the column's value.
            if (!v.toDate().isValid()) continue;
            term = quoted(column) + QStringLiteral(" = ?");
            bound = preset = Value::date(v.toDate());
        } else if (letter == QLatin1Char('L')) {
            term = quoted(column) + QStringLiteral(" = ?");
            bound = Value::integer(v.toBool() ? 1 : 0);
            preset = Value::logical(v.toBool());
        } else {
            continue;
        }
        terms << term;
        // Values must be appended in the order of their terms, since the placeholders are matched
        // by position. Columns and presets likewise grow together, as Add passes them on as two
        // parallel lists.
        whereParams_ << bound;
        shown << column + QStringLiteral(" = ") + literalOf(preset);
        insertColumns_ << column;
        insertParams_ << preset;
        fieldsList << column;
        valuesList << literalOf(preset);
    }
    whereSql_ = terms.join(QStringLiteral(" And "));
    Filter = shown.join(QStringLiteral(" And "));
    InsertField = fieldsList.join(QLatin1Char(','));
    InsertValue = valuesList.join(QLatin1Char(','));
    return true;
}

// Loads the rows anew and rebuilds the grid; Init, Add and Delete all end up here. The old content
// of the cursor is replaced, so pending edits must have been sent before. The key chooses the row
// to stand on; an empty one means the first row. False means the rows or the column list could not
// be read.
bool hb::DefColumn(const Value& key)
{
    QString sql = QStringLiteral("SELECT * FROM %1").arg(ownerTable(quoted(spelled_)));
    if (!whereSql_.isEmpty()) sql += QStringLiteral(" WHERE ") + whereSql_;
    if (!orderSql_.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderSql_;
    if (!core::serverSelectInto(sql, whereParams_, NameTable)) {
        core::ui().message(kNotFound, kErrorTitle, core::Icon::Stop);
        return false;
    }
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    engine::Alias* a = s.alias(NameTable);
    if (!a) return false;
    // Edits of the editor stay pending in the row until its Save sends them to the server.
    a->setBuffering(engine::Buffering::OptimisticRow);
    a->goTop();

    // The current row.
    const bool hasKey = !key.isNull() && !key.isEmpty();
    // A zero, an empty text and a null are no key to look for, so the cursor stays on the first
    // row.
    if (hasKey && a->recCount() > 0) {
        bool found = false;
        const QString retColumn = lReturn.isEmpty() ? QString() : returnField();
        // The key is sought in Id when no usable return field was given; a field named for another
        // table counts as none, because returnField then gives an empty name.
        if (retColumn.isEmpty() || olderClass()) {
            found = a->locate(QStringLiteral("%1 = ?").arg(engine::quoteId(QStringLiteral("Id"))),
                              {Value::integer(key.toInt())});
        } else if (key.kind() == Value::Kind::Text) {
            // A text key is a search rather than an exact match: letter case is ignored and the
            // text may stand anywhere, so "ort" stops at the first row in the list's order that
            // holds it, such as North.
            found = a->locate(QStringLiteral("instr(upper(%1), ?) > 0").arg(engine::quoteId(retColumn)),
                              {Value::text(key.toString().trimmed().toUpper())});
        } else {
            found = a->locate(QStringLiteral("%1 = ?").arg(engine::quoteId(retColumn)), {key});
        }
        // An unknown key is no error: the list opens on its first row.
        if (!found || a->eof()) a->goTop();
    }

    // The columns.
    struct Shown
    {
        QString field, caption;
        int width = 1;
    };
    QVector<Shown> shown;
    if (choice_) {
        for (const ChoiceColumn& c : choiceColumns_)
            shown.append({c.field, c.caption, qMax(1, c.width)});
    } else if (view_) {
        core::ServerResult r;
        const QString q = QStringLiteral("SELECT f.Name, f.Caption, f.Width FROM %1 f, %2 v WHERE f.Parent = v.Id AND "
                                         "UPPER(TRIM(v.Name)) = ? AND f.Visible = 1 ORDER BY f.Orders, f.Id")
                              .arg(ownerTable(QStringLiteral("ListViewField")), ownerTable(QStringLiteral("ListView")));
        // The cursor is already open at this point. When this happens during Init, openHandbook
        // deletes the window and the destructor closes the cursor, since the grid exists by then.
        if (!rows(q, {Value::text(NameTable)}, &r)) return false;
        for (const QVector<Value>& row : r.rows) {
            const QString c = columnSpelling_.value(text(row, 0).trimmed().toUpper());
            if (c.isEmpty()) continue;
            shown.append({c, text(row, 1).trimmed(), qMax<int>(1, int(row.value(2).toInt()))});
        }
    } else {
        core::ServerResult r;
        const QString q = QStringLiteral("SELECT Name, Caption, HB_Width FROM %1 WHERE UPPER(TRIM(Parent)) = ? AND "
                                         "TRIM(HB_Field) = '+' ORDER BY Id")
                              .arg(ownerTable(QStringLiteral("ListField")));
        if (!rows(q, {Value::text(NameTable)}, &r)) return false;
        qint64 designId = 0;
        QHash<QString, int> own;
        // The result is not checked: when the user's widths cannot be read, the common widths from
        // HB_Width are used.
        readUserWidths(NameTable, &designId, &own);
        for (const QVector<Value>& row : r.rows) {
            const QString c = columnSpelling_.value(text(row, 0).trimmed().toUpper());
            if (c.isEmpty()) continue; // a metadata row that names no column of the table
            const int width = own.value(c.toUpper(), int(row.value(2).toInt()));
            shown.append({c, text(row, 1).trimmed(), qMax(1, width)});
        }
    }

    QVector<GridColumn> cols;
    shownFields_.clear();
    if (shown.isEmpty()) {
        // With no usable column description the table is still shown, with the cursor's fields
        // under their own names except the row colour field. shownFields_ stays empty then, so
        // SaveWidthColumn stores nothing for this layout.
        core::ui().notice(kNoColumns);
        for (const engine::Field& f : a->schema().fields()) {
            if (f.name.compare(core::kGridForeColor, Qt::CaseInsensitive) == 0) continue;
            GridColumn g;
            g.source = NameTable + QLatin1Char('.') + f.name;
            g.caption = f.name;
            cols.append(g);
        }
    } else {
        for (const Shown& c : shown) {
            GridColumn g;
            g.source = NameTable + QLatin1Char('.') + c.field;
            g.caption = c.caption;
            g.width = c.width;
            cols.append(g);
            // Filled in step with the grid columns: SaveWidthColumn takes the width of column i
            // for entry i.
            shownFields_ << c.field;
        }
    }
    // The source and the columns come first, because the header has no sections to size until the
    // model has columns.
    oGrid->setRecordSource(NameTable);
    AliasModel* m = oGrid->aliasModel();
    m->setColumns(cols);
    m->reload();
    QHeaderView* h = oGrid->horizontalHeader();
    // Lets the user narrow a column down to one pixel, the same lower limit the stored widths
    // have.
    h->setMinimumSectionSize(1);
    h->setDefaultAlignment(Qt::AlignCenter);
    QFont hf = h->font();
    hf.setPointSize(10);
    h->setFont(hf);
    for (int i = 0; i < cols.size(); ++i) {
        h->setSectionResizeMode(i, QHeaderView::Interactive);
        if (!shown.isEmpty()) oGrid->setColumnWidth(i, cols.at(i).width);
    }
    if (shown.isEmpty()) oGrid->resizeColumnsToContents();
    oGrid->syncToAlias();
    return true;
}

// Reduces the caller's return field to a column of this table: in the handbook CITY "City.Name"
// gives Name. A field of another table or an unknown column gives an empty text, and the callers
// then fall back to Id.
QString hb::returnField() const
{
    QString field = lReturn.trimmed();
    field.remove(QLatin1Char('!'));
    const int dot = field.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        if (field.left(dot).trimmed().toUpper() != NameTable) return QString();
        field = field.mid(dot + 1);
    }
    return columnSpelling_.value(field.trimmed().toUpper());
}

// Looked up by name at each use instead of being kept in a member, because DefColumn loads the
// cursor anew under the same name.
engine::Alias* hb::cursor() const
{
    return NameTable.isEmpty() ? nullptr : core::session().alias(NameTable);
}

// Gives 0 when there is no current row; Delete takes that as nothing to delete, and Add as no row
// to return to.
qint64 hb::currentId() const
{
    engine::Alias* a = cursor();
    if (!a || a->recCount() == 0 || a->eof() || a->bof()) return 0;
    return a->field(QStringLiteral("Id")).toInt();
}

// Keeps the current row and moves to its first column; without a current cell the first row is
// taken. An empty list just gets the focus.
void hb::focusFirstColumn()
{
    oGrid->setFocus(Qt::OtherFocusReason);
    const QModelIndex current = oGrid->currentIndex();
    if (oGrid->model()->rowCount() > 0)
        oGrid->setCurrentIndex(oGrid->model()->index(current.isValid() ? current.row() : 0, 0));
}

// The row is made on the server first, with the presets, and then opened in the editor, so the
// editor works on a row that already has its key. Leaving the editor without Save deletes that row
// again. The result is the new key, or 0 when no row was kept.
qint64 hb::Add()
{
    if (view_) return 0;
    cmdAdd->setFocus(Qt::OtherFocusReason);
    engine::Alias* a = cursor();
    const qint64 previous = currentId();
    QStringList literals;
    for (const Value& v : insertParams_)
        literals << literalOf(v);
    const qint64 id = core::SQLInsert(QStringLiteral("!") + spelled_, insertColumns_.join(QLatin1Char(',')),
                                      literals.join(QLatin1Char(',')));
    if (id <= 0) return 0;
    // Changes still pending in the current row are sent now, because the reload below replaces the
    // cursor and would drop them.
    if (a && a->hasPendingChange()) {
        core::SQLUpdate(NameTable, QStringLiteral("!") + spelled_);
        a->commit(true);
    }
    if (!DefColumn(Value::integer(id))) return 0;
    focusFirstColumn();
    if (Edit()) return id;
    // Left without saving: the row made for the editor goes again.
    core::SQLDelete(QStringLiteral("!") + spelled_, id);
    // Returns to the row that was current before; with none, to the first.
    DefColumn(previous > 0 ? Value::integer(previous) : Value());
    focusFirstColumn();
    return 0;
}

bool hb::Edit()
{
    if (view_) return false;
    engine::Alias* a = cursor();
    if (!a || a->recCount() == 0 || a->eof()) {
        core::ui().beep();
        return false;
    }
    SaveWidthColumn();
    // The form gives back its Exit text. Any answer other than "Save" counts as left without
    // saving, and on that Add removes the new row.
    const QVariant result = openForm(QStringLiteral("HBEdit"), {NameTable});
    // The editor works on the same cursor, so the grid has to drop the row values it holds and
    // draw them anew.
    oGrid->aliasModel()->invalidateRows();
    oGrid->viewport()->update();
    oGrid->setFocus(Qt::OtherFocusReason);
    return result.toString() == QLatin1String("Save");
}

// Looks for rows of other tables that use the key. A reference is recognised by the field name:
// for CITY the fields called IDCITY in ListField are followed. True means the check was carried
// out, with the tables in use listed in refusal; false means it could not be completed, and Delete
// then refuses.
bool hb::referenceCheck(qint64 id, QString* refusal)
{
    refusal->clear();
    core::ServerResult r;
    // The left join keeps a table that has no ListTable row; it is then reported under its server
    // name instead of a description.
    const QString sql =
        QStringLiteral("SELECT DISTINCT f.Parent, t.Description FROM %1 f LEFT JOIN %2 t ON UPPER(TRIM(t.Name)) = "
                       "UPPER(TRIM(f.Parent)) WHERE UPPER(TRIM(f.Name)) = ? ORDER BY f.Parent")
            .arg(ownerTable(QStringLiteral("ListField")), ownerTable(QStringLiteral("ListTable")));
    if (!rows(sql, {Value::text(QStringLiteral("ID") + NameTable)}, &r)) return false;
    QStringList seen;
    QStringList lines;
    for (const QVector<Value>& row : r.rows) {
        const QString parent = text(row, 0).trimmed().toUpper();
        // Names that differ in case or spaces are distinct to the query but the same table here,
        // so a table is counted and listed once.
        if (parent.isEmpty() || seen.contains(parent)) continue;
        seen << parent;
        QString spelled;
        QHash<QString, QString> columns;
        if (!serverTableColumns(parent, &spelled, &columns)) continue; // no such table: nothing refers
        const QString column = columns.value(QStringLiteral("ID") + NameTable);
        if (column.isEmpty()) continue;
        core::ServerResult count;
        // A count that fails must not pass for zero, or a row still in use could be deleted.
        if (!rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                      .arg(ownerTable(quoted(spelled)), quoted(column)),
                  {Value::integer(id)}, &count))
            return false;
        if (count.rows.isEmpty() || count.rows.first().value(0).toInt() <= 0) continue;
        const QString description = text(row, 1).trimmed();
        lines << (description.isEmpty() ? spelled : description);
    }
    // Each line starts with a line break because Delete puts its own heading in front of the list.
    for (const QString& l : lines)
        *refusal += QLatin1Char('\n') + l;
    return true;
}

// Asks the user only after the reference check has passed, so a row in use is refused without a
// question. The reason for such a refusal, or for a failed check, stays in refusal_ after the
// message is closed; the next call clears it.
bool hb::Delete()
{
    refusal_.clear();
    if (view_) return false;
    const qint64 id = currentId();
    if (id == 0) {
        core::ui().beep();
        return false;
    }
    QString refusal;
    if (!referenceCheck(id, &refusal)) {
        refusal_ = kCheckFailed;
        core::ui().message(kCheckFailed, kLinkedTitle, core::Icon::Stop);
        oGrid->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!refusal.isEmpty()) {
        refusal_ = kLinked + refusal;
        core::ui().message(refusal_, kLinkedTitle, core::Icon::Information);
        oGrid->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, false)) {
        oGrid->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const bool deleted = core::SQLDelete(QStringLiteral("!") + spelled_, id);
    // The list is reloaded whether or not the deletion succeeded, so it shows what the server
    // holds now, and stands on the first row.
    DefColumn(Value());
    focusFirstColumn();
    return deleted;
}

// Hands over the current row and closes. With a receiving control its value goes there, and an
// empty list only beeps and keeps the window open. Otherwise the key goes into pnIdHB, and the
// window closes in any case.
void hb::Accept()
{
    engine::Alias* a = cursor();
    if (receiver_ && !olderClass()) {
        cmdOk->setFocus(Qt::OtherFocusReason);
        if (!a || a->recCount() == 0 || a->eof()) {
            core::ui().beep();
            return;
        }
        const QString field = returnField();
        Value v = field.isEmpty() ? a->field(QStringLiteral("Id")) : a->field(field);
        if (v.kind() == Value::Kind::Text) v = Value::text(v.toString().trimmed());
        QObject* r = receiver_.data();
        // The kinds of receiver are tried from the most specific: the program's own text box, then
        // an object that has a Value property, declared or dynamic, then a plain line edit.
        if (auto* box = qobject_cast<read_textbox*>(r)) {
            box->setValue(v);
        } else if (r->metaObject()->indexOfProperty("Value") >= 0 || r->property("Value").isValid()) {
            r->setProperty("Value", toVariant(v));
        } else if (auto* line = qobject_cast<QLineEdit*>(r)) {
            line->setText(v.toString());
        } else {
            // For an object without such a property Qt creates a dynamic one, so the owner can
            // still read the choice from it.
            r->setProperty("Value", toVariant(v));
        }
        accepted_ = true;
        closeForm(this);
        return;
    }
    const qint64 id = currentId();
    // An empty list leaves pnIdHB at the value Init gave it, and the window then does not count as
    // accepted.
    if (id != 0 || (a && a->recCount() > 0)) {
        core::globals().pnIdHB = double(id);
        accepted_ = true;
    }
    closeForm(this);
}

// Touches neither the receiver nor pnIdHB, so the caller gets back the key it came with.
void hb::Cancel() { closeForm(this); }

// Stores the grid's present widths for this user. Nothing is written for a view or for the
// fallback layout, in which shownFields_ is empty.
void hb::SaveWidthColumn()
{
    if (view_ || NameTable.isEmpty() || shownFields_.isEmpty()) return;
    QVector<QPair<QString, int>> widths;
    for (int i = 0; i < shownFields_.size(); ++i)
        widths.append({shownFields_.at(i), qMax(1, oGrid->columnWidth(i))});
    saveHandbookWidths(NameTable, widths);
}

// Prints the rows of the cursor with the grid's present columns and the window title as heading,
// so the printout follows the list's condition and order. Without a cursor the result is false.
bool hb::PrnActions(const QString& mode, const QString& fileName)
{
    engine::Alias* a = cursor();
    if (!a) return false;
    return printHandbookRows(a, oGrid->aliasModel()->columns(), windowTitle().trimmed(), mode, fileName);
}

void hb::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    // Handles Ctrl+Enter when the focus is outside the grid; in the grid eventFilter takes it
    // first. The bit test lets it work with further modifier keys held as well.
    if (nKeyCode == keys::CtrlEnter && (nShiftAltCtrl & keys::ShiftCtrl)) {
        Accept();
        return;
    }
    oform::KeyPress(nKeyCode, nShiftAltCtrl);
}

bool hb::eventFilter(QObject* o, QEvent* e)
{
    // The grid is made late in Init, and events may arrive before that.
    if (!oGrid) return oform::eventFilter(o, e);
    if (o == oGrid->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex at = oGrid->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        if (!at.isValid()) return false;
        // Accept reads the cursor's current row, so the clicked cell has to become current first.
        // A double click on the empty area is left to the grid.
        if (oGrid->currentIndex() != at) oGrid->setCurrentIndex(at);
        Accept();
        return true;
    }
    if (o == oGrid && e->type() == QEvent::KeyPress) {
        const KeyCode k = keyCodeOf(static_cast<QKeyEvent*>(e));
        if (k.code == 0) return false;
        if (k.code == keys::CtrlEnter && (k.shift & keys::ShiftCtrl)) {
            Accept();
            return true;
        }
        engine::Alias* a = cursor();
        if (!a || a->recCount() == 0) return false;
        // Ins asks for a row mark, which this window does not keep: the key is taken and ignored.
        if (k.code == keys::Ins && k.shift == keys::ShiftNone) return true;
        const QModelIndex current = oGrid->currentIndex();
        const int column = current.isValid() ? current.column() : 0;
        const QVector<GridColumn>& cols = oGrid->aliasModel()->columns();
        if (column < 0 || column >= cols.size()) return false;
        // The typed key searches in the column of the current cell. When it was taken as search
        // input, the grid is moved to the row the cursor now stands on; other keys go on to the
        // grid.
        if (ChangeTxtSearch(k.code, k.shift, NameTable, cols.at(column).fieldName())) {
            oGrid->syncToAlias();
            return true;
        }
        return false;
    }
    return oform::eventFilter(o, e);
}

void hb::closeWindowSteps()
{
    if (!closing_ && !NameTable.isEmpty() && oGrid) {
        // Set before the work starts, so a repeated close or the destructor does not close the
        // cursor a second time.
        closing_ = true;
        // Must come before the columns are removed: without them the grid reports width 0, and 1
        // would be stored for each shown column.
        SaveWidthColumn();
        oGrid->aliasModel()->setColumns({});
        core::session().close(NameTable);
    }
    oform::closeWindowSteps();
}

// --- Registration ---

namespace {

// Opens a handbook of either class. A picker runs modally and returns the key from pnIdHB; a plain
// handbook is shown and left to itself, with an empty result at once, as it is when Init refuses.
template <class Form> QVariant openHandbook(const FormArgs& args)
{
    auto* form = new Form();
    if (!form->Init(args)) {
        delete form;
        return {};
    }
    if (form->pickerMode()) {
        // Makes the picker a dialog of the main window. Changing the parent hides a widget in Qt,
        // so this is done before it is shown.
        if (QWidget* m = mainWindow()) form->setParent(m, form->windowFlags() | Qt::Dialog);
        // The size hint adds up the grid's columns, so it is right only after Init has laid them
        // out.
        form->resize(form->sizeHint());
        form->ShowModal();
        form->deleteLater();
        // pnIdHB is shared by the handbooks, so it is read as soon as the modal run ends.
        return QVariant(core::globals().pnIdHB);
    }
    form->resize(form->sizeHint());
    form->Show();
    return {};
}

} // namespace

void registerOracleHandbookForms()
{
    registerForm(QStringLiteral("HB"), hb::kWindowPrefix, openHandbook<hb>);
    registerForm(QStringLiteral("HB1"), hb::kWindowPrefix, openHandbook<hb1>);
    registerForm(QStringLiteral("HBEdit"), hbedit::kName, [](const FormArgs& args) -> QVariant {
        auto* form = new hbedit(mainWindow());
        form->setWindowFlags(form->windowFlags() | Qt::Dialog);
        form->Init(args.value(0).toString());
        form->ShowModal();
        // The Exit text is the editor's whole answer: hb::Edit compares it with "Save" to learn
        // whether the row was kept.
        const QString exit = form->Exit;
        form->deleteLater();
        return QVariant(exit);
    });
}

} // namespace ui::oracle
