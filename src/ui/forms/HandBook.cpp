/*
 * Edits one reference table in a grid whose columns, order, help, report and checks come from a
 * description table on disk, and can also serve as a picker that hands a value back. The
 * constructor builds the controls; `Init` must then succeed before the window is shown, as it
 * binds the table, defines the columns and sets `initialized_`, on which the event handlers
 * depend. Edits are written through `UpdateRecord` before steps that read, print or leave the row.
 * Closing runs once, guarded by `closingDone_`: it lifts the filter, stores column widths and
 * lists duplicates.
 */
#include "ui/forms/HandBook.h"

#include "ui/controls/Binding.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/Proc.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/manipulatedbf.h"
#include "ui/controls/scandir.h"
#include "ui/controls/select.h"
#include "ui/forms/HandBookPrint.h"
#include "ui/forms/KeyCodes.h"
#include "ui/grid/ogrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

using engine::Value;

const QString kShowColumn = QStringLiteral("ShowColumn");
const QString kListArh = QStringLiteral("ListArh");
const QString kRemoved = QStringLiteral("Removed");

// The run time's empty test: null, blank text, zero, the empty date.
bool isEmptyValue(const Value& v)
{
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Null:
        return true;
    case K::Text:
        return v.toString().trimmed().isEmpty();
    case K::Number:
    case K::Integer:
        return v.toDouble() == 0;
    case K::Date:
        return !v.toDate().isValid();
    case K::DateTime:
        return !v.toDateTime().isValid();
    // Kinds not named above, such as a logical value, count as filled, so a false is not taken for
    // a missing value.
    default:
        return false;
    }
}

QString imageText(const engine::dbf::DbfRow& row, int index)
{
    // A column the description table lacks has a negative index; it reads as empty text instead of
    // running past the row.
    if (index < 0 || index >= row.size()) return {};
    return row.at(index).toString();
}

// A help text that is exactly the decimal form of a whole number names a context number.
bool helpNumber(const QString& text, int* number)
{
    // Nine digits at most keep the number within an int: 999999999 still fits. "12" is a number,
    // while "012" and "12a" stay topic names.
    static const QRegularExpression decimal(QStringLiteral("^(0|[1-9][0-9]{0,8})$"));
    if (!decimal.match(text).hasMatch()) return false;
    *number = text.toInt();
    return true;
}

QString user()
{
    return core::globals().pcNetName.trimmed();
}

// The table's file and database as the opened-tables list gives them for an alias (letter case
// ignored); empty when the list has no row for it.
bool listArhRow(const QString& alias, QString* file, QString* base)
{
    engine::Session& s = core::session();
    engine::Alias* list = s.alias(kListArh);
    if (!list) return false;
    engine::Session::SelectGuard guard(s);
    // The search goes through SQL, so the list's own current row does not move. The rowid found
    // here then serves both reads below, and the outputs stay untouched when nothing is found.
    const Value found =
        s.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE _deleted = 0 AND upper(trim(Alias)) = ?")
                     .arg(list->container()->storageName(list->tableName())),
                 {Value::text(alias.trimmed().toUpper())});
    if (found.isNull()) return false;
    engine::Value f = s.scalar(QStringLiteral("SELECT File FROM %1 WHERE rowid = ?")
                                   .arg(list->container()->storageName(list->tableName())),
                               {found});
    engine::Value b = s.scalar(QStringLiteral("SELECT Base FROM %1 WHERE rowid = ?")
                                   .arg(list->container()->storageName(list->tableName())),
                               {found});
    *file = f.toString().trimmed();
    *base = b.toString().trimmed();
    return true;
}

// The read-only window of the duplicate groups; the closing of the handbook waits for it.
void showDuplicateWindow(const QString& caption, const QVector<QPair<QString, QString>>& columns)
{
    oform w(handbook::kDuplicatesWindow, mainWindow());
    w.setWindowTitle(caption);
    auto* grid = new ogrid(&w, QStringLiteral("grdHBDoubleField"));
    grid->NameCommandButton.clear();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->aliasModel()->setEditable(false);
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(grid);
    for (const auto& c : columns)
        grid->addColumn(handbook::kDuplicatesCursor + QLatin1Char('.') + c.first, c.second);
    grid->setRecordSource(handbook::kDuplicatesCursor);
    grid->HeaderProp();
    w.resize(640, 320);
    w.ShowModal();
}

} // namespace

// Builds controls that are not yet tied to a table; a window whose `Init` refused can be deleted
// without any closing work.
handbook::handbook(QWidget* parent) : oform(kDesignName, parent)
{
    MemorySize = true;
    setWindowTitle(kCaption);

    ogHandBook = new ogrid(this, QStringLiteral("ogHandBook"));
    ogHandBook->NameCommandButton.clear();
    ogHandBook->RowColor = QStringLiteral("212,208,200");
    // The grid's key is taken while the window bears its design name, so every handbook window
    // shares one grid design.
    ogHandBook->CodeGrid();

    cmgManipulateDbf = new manipulatedbf(this, QStringLiteral("cmgManipulateDbf"));
    cmgManipulateDbf->Add = [this] { Add(); };
    cmgManipulateDbf->Del = [this] { Delete(); };
    cmgManipulateDbf->Ok = [this] { Accept(); };
    cmgManipulateDbf->Help = [this] { Help(); };
    cmgManipulateDbf->PrintStep = [this](const QString&) { ogHandBook->Print(false); };
    // The button's own connection is cut first, otherwise one click would start two searches.
    // `Search` calls `LocateClick` itself once it has filled in the search fields.
    disconnect(cmgManipulateDbf->cmbLocate, nullptr, cmgManipulateDbf, nullptr);
    connect(cmgManipulateDbf->cmbLocate, &QPushButton::clicked, this, [this] { Search(); });

    cmdEditForm = new PictureButton(this);
    cmdEditForm->setObjectName(QStringLiteral("cmdEditForm"));
    cmdEditForm->setPicture(QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView);
    cmdEditForm->setToolTip(kTipEdit);
    cmdEditForm->setText(QString());
    cmdEditForm->setFixedSize(28, 28);
    cmdEditForm->setFocusPolicy(Qt::ClickFocus);
    cmdEditForm->hide();
    connect(cmdEditForm, &QPushButton::clicked, this, [this] { OpenEditForm(); });

    // Lets other code print through the `Prn` object: the first argument is the mode, with a blank
    // one taken as "Print", and the second the file name.
    Prn = new custom_in_visible(this, QStringLiteral("Prn"), [this](const QVariantList& args) {
        const QString mode = args.value(0).toString().trimmed();
        return QVariant(PrintList(mode.isEmpty() ? QStringLiteral("Print") : mode, args.value(1).toString()));
    });
    ScanDir = new scandir(this, QStringLiteral("ScanDir"));
    ScanDir->hide();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(ogHandBook, 0, 0, 1, 3);
    layout->addWidget(cmdEditForm, 1, 0, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    layout->addWidget(cmgManipulateDbf, 1, 2, Qt::AlignRight);
    layout->setRowStretch(0, 1);
    resize(560, 420);

    // The filter sits on the application, not on this window, so that keys are seen before a cell
    // editor gets them. In return `eventFilter` has to sort out events of other windows itself.
    qApp->installEventFilter(this);
}

handbook::~handbook()
{
    qApp->removeEventFilter(this);
    // A window refused by `Init` has no table to write, and one already closed has done this work.
    if (initialized_ && !closingDone_) {
        // Destroyed without a close (the program ends): the quiet part of the closing.
        closingDone_ = true;
        if (engine::Alias* a = table()) {
            UpdateRecord(a->name());
            a->setFilter(QString());
        }
        saveWidths();
    }
}

// The alias is looked up by name at each call and not kept as a pointer, because it may be closed
// while the window lives. Callers have to expect null.
engine::Alias* handbook::table() const
{
    if (NameBase.trimmed().isEmpty()) return nullptr;
    return core::session().alias(NameBase.trimmed());
}

// Returns false so that `Init` can tell the user and give up in a single statement.
bool handbook::refuse(const QString& text, const QString& title)
{
    core::ui().message(text, title, core::Icon::Stop);
    return false;
}

bool handbook::hasType() const
{
    return !isEmptyValue(Type);
}

// Takes positional arguments: 0 the alias, 1 the type value, 3 the receiver that makes this a
// picker, 4 the expression to return, 5 the id to stand on, 6 the field the type applies to. The
// checks come first, so a refusal leaves table and window unchanged. False means the window must
// not be shown.
bool handbook::Init(const FormArgs& args)
{
    const QVariant first = args.value(0);
    if (first.isValid() && first.typeId() != QMetaType::QString) return refuse(kBadParameter);
    const QString alias = first.toString().trimmed();
    if (alias.isEmpty()) return refuse(kNoParameter);
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(alias);
    if (!a) return refuse(kNoTable);
    // The object name acts as the lock: it is set further down to this same prefix and alias, so a
    // second window on the alias is found here.
    if (windowExists(kWindowPrefix + alias)) return refuse(kAlreadyOpen);
    // The user list holds the log-in names and passwords: only an administrator edits it.
    if (alias.compare(kUserList, Qt::CaseInsensitive) == 0 && core::globals().pcUserAdmin.trimmed().isEmpty())
        return refuse(kAdminOnly, kRightsTitle);

    Type = fromVariant(args.value(1));
    if (QObject* r = args.value(3).value<QObject*>()) {
        receiver_ = r;
        picker_ = true;
        if (auto* w = qobject_cast<QWidget*>(r)) Ref = w;
    }
    lReturn = args.value(4).toString().trimmed();
    const QVariant id = args.value(5);
    // A text in this place is ignored; a number, zero included, is looked for as an id.
    if (id.isValid() && !id.isNull() && id.typeId() != QMetaType::QString) {
        hasFindId_ = true;
        findId_ = id.toLongLong();
    }
    const QString filterField = args.value(6).toString().trimmed();
    if (!filterField.isEmpty()) Filter = filterField;

    engine::Session::SelectGuard guard(s);
    // A filter left on the alias would hide rows from this window; `applyType` sets the new one
    // once the columns stand.
    a->setFilter(QString());
    NameBase = a->name();
    setObjectName(kWindowPrefix + alias);
    ogHandBook->setRecordSource(NameBase);
    ogHandBook->RealName = NameBase;

    // `DefColumn` has to run before the order is set, since it reads `order_` from the image, and
    // before the saved grid design is loaded over its columns.
    DefColumn(NameBase);
    if (!order_.isEmpty()) a->setOrder(order_);
    ogHandBook->HeaderProp();
    ogHandBook->LoadGridDesign();
    UpdateHB();
    applyType();

    // The window opens wide enough for its columns; the user's own size comes from the window memory.
    int wanted = 60;
    for (int i = 0; i < ogHandBook->aliasModel()->columnCount(); ++i)
        wanted += ogHandBook->columnWidth(i);
    // Example: three columns of 100 make 60 + 300 = 360, raised to 420; columns summing to 1200
    // make 1260, cut to 1000.
    preferred_ = QSize(qBound(420, wanted, 1000), 420);
    resize(preferred_);

    bool stood = false;
    // The row asked for is looked up by `Id`; if it is missing, or lies outside the type filter,
    // the window opens on the first row.
    if (hasFindId_) stood = a->seek(Value::integer(findId_), QStringLiteral("Id")) && a->found() && !a->eof();
    if (stood && hasType()) {
        // A row outside the type filter cannot be the grid's row.
        stood = ogHandBook->aliasModel()->rowOf(a->recNo()) >= 0;
    }
    if (!stood) a->goTop();
    refreshGrid();

    const QString comment = a->isCursor() ? QString() : a->container()->comment(a->tableName()).trimmed();
    setWindowTitle(comment.isEmpty() ? kCaption : comment);

    if (picker_) {
        cmgManipulateDbf->cmbOk->setPicture(QStringLiteral("dialog-ok-apply"), QStyle::SP_DialogApplyButton);
        cmgManipulateDbf->cmbOk->setToolTip(kTipAccept);
        cmgManipulateDbf->cmbExit->setPicture(QStringLiteral("dialog-cancel"), QStyle::SP_DialogCancelButton);
        // A double-click chooses the row instead of editing its cell.
        ogHandBook->setEditTriggers(ogHandBook->editTriggers() & ~QAbstractItemView::DoubleClicked);
        setModal(true);
    }
    // Set last: until now the key, activation and close handlers ignore their events, so none of
    // them works on a half-prepared window.
    initialized_ = true;
    refreshButtons();
    return true;
}

// Reads the table's description: the first record carries settings for the whole window, and
// records marked "+" each add a column to `shown`. False means that the alias or the description
// file could not be opened; the settings then keep their former values.
bool handbook::readImage(const QString& alias, QVector<ImageColumn>* shown)
{
    engine::Alias* a = core::session().alias(alias);
    if (!a) return false;
    QString file, base;
    // A table missing from the opened-tables list goes by its own name and schema, or by the
    // general base name if it has no container.
    if (!listArhRow(alias, &file, &base)) {
        file = a->tableName();
        base = a->container() ? a->container()->schemaName() : core::globals().pcBriefName;
    }
    ogHandBook->RealName = file.isEmpty() ? a->name() : file;
    ogHandBook->Databases = base;
    QString root = QDir::fromNativeSeparators(core::globals().pcPath);
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    // With the root "/data", base "Main" and file "Goods" the path asked for is
    // "/data/IMAGE/Main/Goods.dbf".
    const QString path = core::resolveCase(root + QStringLiteral("IMAGE/") + base + QLatin1Char('/') + file +
                                           QStringLiteral(".dbf"));
    engine::dbf::DbfTable img;
    if (!img.open(path, true)) return false;
    const auto col = [&img](const char* name) { return img.fieldIndex(QString::fromLatin1(name)); };
    const int iName = col("FIELD_NAME"), iCaption = col("CAPTION"), iShown = col("HB_Field"),
              iWidth = col("HB_Width"), iOrder = col("HB_Order"), iUpdate = col("HB_UpDate"),
              iHelp = col("HB_Help"), iReport = col("HB_Report"), iDouble = col("DoublField"),
              iCheck = col("chkTable"), iEdit = col("EditForm");
    engine::dbf::DbfRow row;
    for (qint64 r = 0; r < img.recordCount(); ++r) {
        bool deleted = false;
        if (!img.read(r, row, &deleted)) break;
        // The settings are taken from the first record even if it is marked deleted or shows no
        // column, because both tests come after this block.
        if (r == 0) {
            order_ = imageText(row, iOrder).trimmed();
            // The flag is stored the other way round: a true in the image turns `HB_UpDate` off,
            // and a missing column leaves it on.
            HB_UpDate = !(iUpdate >= 0 && row.at(iUpdate).toBool());
            const QString help = imageText(row, iHelp).trimmed();
            int number = 0;
            // A number and a topic exclude each other: zero in `HelpContextID` sends `Help` on to
            // the topic text.
            if (helpNumber(help, &number)) {
                HelpContextID = number;
            } else {
                HelpContextID = 0;
                HelpTopic = help;
            }
            Report = imageText(row, iReport).trimmed();
            EditForm = iEdit >= 0 ? imageText(row, iEdit).trimmed() : QString();
            chkTable = iCheck >= 0 ? imageText(row, iCheck).trimmed() : QString();
            doubleFields_.clear();
            for (const QString& f : imageText(row, iDouble).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!f.trimmed().isEmpty()) doubleFields_ << f.trimmed();
        }
        if (deleted) continue;
        if (imageText(row, iShown) != QStringLiteral("+")) continue;
        const QString field = imageText(row, iName).trimmed();
        // The password is never shown, whatever an image says.
        if (field.isEmpty() || !a->has(field) || field.compare(kPasswordField, Qt::CaseInsensitive) == 0)
            continue;
        ImageColumn c;
        // The name is taken in the schema's own spelling, so that sources and width keys do not
        // vary with the letter case used in the image.
        c.field = a->schema().find(field)->name;
        c.caption = imageText(row, iCaption).trimmed();
        c.width = qMax(1, iWidth >= 0 ? int(row.at(iWidth).toDouble()) : 1);
        shown->append(c);
    }
    return true;
}

// Turns the image's columns into grid columns, with the user's stored widths in place of the
// image's where there are some. It goes on when no image was read, with `Id` as the single column.
void handbook::DefColumn(const QString& alias)
{
    QVector<ImageColumn> shown;
    readImage(alias, &shown);
    engine::Alias* a = core::session().alias(alias);
    if (!a) return;
    // With an edit form, rows are changed there and not in the cells, so both the view's triggers
    // and the model's editing are switched off.
    if (!EditForm.isEmpty()) {
        cmdEditForm->show();
        ogHandBook->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ogHandBook->aliasModel()->setEditable(false);
    }
    ogHandBook->clearDesignedColumns();
    // Kept in step with the grid columns by index; `saveWidths` compares against it to tell
    // whether the user changed a width.
    imageWidths_.clear();
    if (shown.isEmpty()) {
        const QString caption =
            a->isCursor() ? QString() : a->container()->caption(a->tableName(), QStringLiteral("Id"));
        shown.append({QStringLiteral("Id"),
                      caption.trimmed().isEmpty() ? QStringLiteral("Id") : caption.trimmed(), kIdWidth});
    }
    QVector<GridColumn> cols;
    for (const ImageColumn& c : shown) {
        const QString source = a->name() + QLatin1Char('.') + c.field;
        const int width = userWidth(source, c.width);
        imageWidths_.append(c.width);
        GridColumn g;
        g.source = source;
        g.caption = c.caption;
        g.alignment = c.field.compare(kRemoved, Qt::CaseInsensitive) == 0 ? 2 : 0;
        g.width = width;
        cols.append(g);
    }
    AliasModel* m = ogHandBook->aliasModel();
    m->setColumns(cols);
    m->reload();
    QHeaderView* h = ogHandBook->horizontalHeader();
    // The header would otherwise widen narrow sections to the style's minimum, and an image width
    // of 1 could not be kept.
    h->setMinimumSectionSize(1);
    for (int i = 0; i < cols.size(); ++i) {
        h->setSectionResizeMode(i, QHeaderView::Interactive);
        ogHandBook->setColumnWidth(i, cols.at(i).width);
    }
}

// Looks the width up under grid code, column source and user name joined together, the same key
// `saveWidths` searches by. Without a stored row, or with a width below 1, the image's width
// holds.
int handbook::userWidth(const QString& source, int fallback) const
{
    engine::Session& s = core::session();
    engine::Alias* sc = s.alias(kShowColumn);
    if (!sc) return fallback;
    engine::Session::SelectGuard guard(s);
    const QString key = ogHandBook->CodeGrid().trimmed() + source + user();
    if (!sc->seek(Value::text(key), QStringLiteral("Code")) || !sc->found()) return fallback;
    const int w = int(sc->field(QStringLiteral("Width")).toInt());
    return w >= 1 ? w : fallback;
}

// Stores the column widths per user. Example with an image width of 80: left at 80, no row is
// made; dragged to 120, a row with 120 appears; dragged back to 80 later, the existing row is
// updated to 80.
void handbook::saveWidths()
{
    engine::Session& s = core::session();
    engine::Alias* sc = s.alias(kShowColumn);
    if (!sc || !ogHandBook) return;
    engine::Session::SelectGuard guard(s);
    const QString code = ogHandBook->CodeGrid().trimmed();
    const QVector<GridColumn>& cols = ogHandBook->aliasModel()->columns();
    for (int i = 0; i < cols.size(); ++i) {
        const QString source = cols.at(i).source;
        const int width = qMax(1, ogHandBook->columnWidth(i));
        const bool found =
            sc->seek(Value::text(code + source + user()), QStringLiteral("Code")) && sc->found();
        if (found) {
            // An unchanged width is not written again, which spares a record update for columns
            // nobody touched.
            if (sc->field(QStringLiteral("Width")).toInt() == width) continue;
            sc->setField(QStringLiteral("Width"), Value::number(width));
            core::UpdateRecord(*sc);
            continue;
        }
        // Only a width the user changed gets a row of his own.
        if (width == imageWidths_.value(i, width)) continue;
        // Zero means no row was added; going on would write this column's values into whatever row
        // is current.
        if (core::NewRecord(kShowColumn) == 0) continue;
        sc->setFields({{QStringLiteral("CodeGrid"), Value::text(code)},
                       {QStringLiteral("NameField"), Value::text(source)},
                       {QStringLiteral("Caption"), Value::text(cols.at(i).caption)},
                       {QStringLiteral("Show"), Value::logical(true)},
                       {QStringLiteral("Width"), Value::number(width)},
                       {QStringLiteral("Alignment"), Value::number(cols.at(i).alignment)},
                       {QStringLiteral("User"), Value::text(user())},
                       {QStringLiteral("Order"), Value::number(i + 1)}});
        core::UpdateRecord(*sc);
    }
}

int handbook::columnOf(const QString& field) const
{
    const QVector<GridColumn>& cols = ogHandBook->aliasModel()->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).fieldName().compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void handbook::UpdateHB()
{
    // The merge of the month folders' copies applies only while the data are split into months,
    // which this program never does.
    if (!core::globals().plSplitMonth || !HB_UpDate) return;
}

// Narrows the table to rows of the given type; without a type or without the column in the table
// it stays whole. A text is compared with trailing blanks removed on both sides, so a type "A "
// finds a field padded as "A   ".
void handbook::applyType()
{
    engine::Alias* a = table();
    if (!a || !hasType() || !a->has(Filter)) return;
    const QString column = engine::quoteId(a->schema().find(Filter)->name);
    if (Type.kind() == Value::Kind::Text)
        a->setFilter(QStringLiteral("rtrim(%1) = ?").arg(column), {Value::text(Type.toString().trimmed())});
    else
        a->setFilter(QStringLiteral("%1 = ?").arg(column), {Type});
}

void handbook::refreshGrid()
{
    ogHandBook->Refresh();
}

void handbook::refreshButtons()
{
    engine::Alias* a = table();
    const bool rows = a && a->recCount() > 0;
    cmgManipulateDbf->cmbAdd->setEnabled(a != nullptr);
    cmgManipulateDbf->cmbDel->setEnabled(rows);
    cmgManipulateDbf->cmbPreview->setEnabled(rows);
    cmgManipulateDbf->cmbLocate->setEnabled(rows);
    // Accepting a row makes sense only for a picker; in plain editing the button stays off, and
    // `Accept` itself returns at once.
    cmgManipulateDbf->cmbOk->setEnabled(picker_);
}

void handbook::selectTable()
{
    if (table()) core::session().select(NameBase);
}

// Returns the new row's id, or 0 when the user has no right to edit, the table is gone or no
// record could be made. The pending row is written first, because the new record becomes the
// current one.
qint64 handbook::Add()
{
    if (!core::globals().plEditHB) {
        core::ui().message(kNoRights, kRightsTitle, core::Icon::Stop);
        return 0;
    }
    engine::Alias* a = table();
    if (!a) return 0;
    UpdateRecord(NameBase);
    const qint64 id = core::NewRecord(NameBase);
    if (id == 0) {
        refreshGrid();
        return 0;
    }
    // The type value goes in as a value of the row, never as command text.
    if (hasType() && a->has(Filter)) {
        // The value is fitted to the column's type, so that the new row passes the type filter and
        // stays visible in the grid. Types other than number and text get it as it came.
        const engine::Field* f = a->schema().find(Filter);
        Value v = Type;
        if (engine::isNumericType(f->type))
            v = Value::number(Type.toDouble());
        else if (engine::isTextType(f->type))
            v = Value::text(Type.toString().trimmed());
        a->setField(f->name, v);
    }
    UpdateRecord(NameBase);
    refreshGrid();
    refreshButtons();
    ogHandBook->setFocus(Qt::OtherFocusReason);
    const QModelIndex current = ogHandBook->currentIndex();
    // The cursor goes to the first column of the new row, so typing can begin there.
    if (current.isValid()) ogHandBook->setCurrentIndex(ogHandBook->model()->index(current.row(), 0));
    return id;
}

// Counts the rows of another table that point at `id`. The link column is found by convention: for
// a handbook "Goods" it is "IdGoods", and a table without such a column counts as 0.
qint64 handbook::referenceCount(const QString& referencing, qint64 id)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString column = QStringLiteral("Id") + NameBase;
    engine::Alias* r = s.alias(referencing);
    QString temporary;
    if (!r) {
        // Not open: read it under an alias of its own for the check.
        QString file, base;
        if (!listArhRow(referencing, &file, &base)) file = referencing;
        temporary = QStringLiteral("chk") + referencing;
        if (!base.isEmpty()) r = s.use(file, temporary, base);
        if (!r) r = s.use(file, temporary);
        if (!r) return 0; // no such table: nothing can refer to the row
    }
    qint64 count = 0;
    if (r->has(column)) {
        // The query reads the stored table and not the alias, so a filter set on an open alias
        // cannot hide references. Rows marked deleted do not count.
        count = s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND %2 = ?")
                             .arg(r->container()->storageName(r->tableName()), engine::quoteId(column)),
                         {Value::integer(id)})
                    .toInt();
    }
    // `temporary` is filled only when the table was opened here; a table that was already open
    // stays open.
    if (!temporary.isEmpty()) s.close(temporary);
    return count;
}

// Checks the tables named in `chkTable`, separated by commas, and stops at the first one with
// references, whose name stays in `refusedBy_`. For "Orders, Stock" with a link in Orders, Stock
// is not looked at. An empty list allows the deletion.
bool handbook::linksAllow(qint64 id)
{
    refusedBy_.clear();
    for (const QString& part : chkTable.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString referencing = part.trimmed();
        if (referencing.isEmpty()) continue;
        if (referenceCount(referencing, id) > 0) {
            refusedBy_ = referencing;
            core::ui().message(kLinked + kLinkedTable.arg(referencing), kLinkedTitle,
                               core::Icon::Information);
            return false;
        }
    }
    return true;
}

// Works both ways: a live row is marked deleted, a marked one is restored, in either case after a
// question. No row, or a position past the end, gives a beep.
void handbook::Delete()
{
    if (!core::globals().plEditHB) {
        core::ui().message(kNoRights, kRightsTitle, core::Icon::Stop);
        return;
    }
    engine::Alias* a = table();
    if (!a || a->recCount() == 0 || a->eof()) {
        core::ui().beep();
        return;
    }
    UpdateRecord(NameBase);
    // Remembered before the change, since the question's text, the action and the move afterwards
    // all depend on the state the row had.
    const bool marked = a->isDeleted();
    // A restore makes references valid again; only a deletion is checked.
    if (!marked && !linksAllow(a->field(QStringLiteral("Id")).toInt())) {
        ogHandBook->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (core::ui().question(marked ? kRestoreQuestion : kDeleteQuestion, kQuestionTitle, core::Icon::Question,
                            false)) {
        if (marked)
            a->recall();
        else
            a->deleteRow();
        UpdateRecord(NameBase);
        if (!marked && !core::session().showDeleted()) {
            // The row leaves the grid: the next one becomes current.
            if (!a->skip(1) || a->eof()) a->goBottom();
        }
    }
    refreshGrid();
    refreshButtons();
    ogHandBook->setFocus(Qt::OtherFocusReason);
}

// Gives the picked value from the current row: `Id` by default, a field if `lReturn` names one,
// otherwise the result of an expression. Past the end of the table it is a null value.
Value handbook::returnValue()
{
    engine::Alias* a = table();
    if (!a || a->eof()) return Value();
    const QString expr = lReturn.trimmed();
    if (expr.isEmpty()) return a->field(QStringLiteral("Id"));
    QString field = expr;
    // The prefix is cut only if it is this alias: on "Goods", "goods.Name" becomes "Name", while
    // "Other.Name" is kept whole and goes on as an expression.
    if (const int dot = field.indexOf(QLatin1Char('.'));
        dot > 0 && field.left(dot).compare(a->name(), Qt::CaseInsensitive) == 0)
        field = field.mid(dot + 1);
    if (a->has(field)) return a->field(field);
    // An expression of the opener's code over the row's columns.
    engine::Session& s = core::session();
    // The table is given the alias's name in the query, so an expression that writes "Goods.Price"
    // still resolves.
    return s.scalar(QStringLiteral("SELECT %1 FROM %2 AS %3 WHERE rowid = ?")
                        .arg(expr, a->container()->storageName(a->tableName()), engine::quoteId(a->name())),
                    {Value::integer(a->recNo())});
}

// Finishes a pick: the edit is written, the value is read, the receiver gets it, and the window
// closes. If the cell editor or the record refuses, the window stays open with nothing delivered.
void handbook::Accept()
{
    if (!picker_) return;
    // The focus leaves the grid so that a cell being edited is taken.
    cmgManipulateDbf->cmbOk->setFocus(Qt::OtherFocusReason);
    if (QWidget* editor = QApplication::focusWidget();
        editor && editor != ogHandBook && ogHandBook->isAncestorOf(editor))
        return; // the cell editor kept the focus: its text did not read
    if (!UpdateRecord(NameBase)) return;
    engine::Alias* a = table();
    if (!a || a->eof()) {
        core::ui().beep();
        return;
    }
    // Read while the row is still current; closing lifts the filter and may pack the table, after
    // which the position could not be relied on.
    result_ = returnValue();
    accepted_ = true;
    const qint64 recno = a->recNo();
    if (receiver_) deliverPick(QVariant::fromValue(receiver_.data()), toVariant(result_), recno);
    closeForm(this);
}

// Searches in the column the cursor stands in, or the first one if there is no current cell. The
// search works through the `tSearch` fields of the button group, so they must be filled before
// `LocateClick`.
void handbook::Search()
{
    engine::Alias* a = table();
    if (!a) return;
    ogHandBook->setFocus(Qt::OtherFocusReason);
    const QModelIndex current = ogHandBook->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    const QVector<GridColumn>& cols = ogHandBook->aliasModel()->columns();
    if (column < 0 || column >= cols.size()) return;
    cmgManipulateDbf->tSearch1 = NameBase;
    cmgManipulateDbf->tSearch2 = cols.at(column).fieldName();
    cmgManipulateDbf->tSearch3 = cols.at(column).caption;
    cmgManipulateDbf->tSearch4.clear();
    cmgManipulateDbf->tObjectShow = QStringLiteral("ogHandBook");
    cmgManipulateDbf->LocateClick();
    // The search moves the table's position, not the grid's cursor; this brings the cursor to the
    // row found.
    ogHandBook->syncToAlias();
    ogHandBook->setFocus(Qt::OtherFocusReason);
}

// The context number comes first, then the topic from the image, then the general handbook topic.
void handbook::Help()
{
    if (HelpContextID != 0)
        showHelp(HelpContextID);
    else if (!HelpTopic.trimmed().isEmpty())
        showHelp(HelpTopic.trimmed());
    else
        showHelp(kHelpTopic);
}

void handbook::OpenEditForm()
{
    if (EditForm.trimmed().isEmpty()) return;
    // The pending edit is written first so that the form reads current data; the refresh
    // afterwards shows what the form changed.
    UpdateRecord(NameBase);
    openForm(EditForm.trimmed());
    refreshGrid();
}

bool handbook::PrintList(const QString& mode, const QString& fileName)
{
    // A report command from the image takes the place of the built-in print; `mode` and `fileName`
    // are not passed to it.
    if (!Report.trimmed().isEmpty()) {
        bool ok = false;
        runCommand(Report.trimmed(), {}, &ok);
        return ok;
    }
    engine::Alias* a = table();
    if (!a) return false;
    UpdateRecord(NameBase);
    return printHandbookRows(a, ogHandBook->aliasModel()->columns(), windowTitle(), mode, fileName);
}

void handbook::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    using namespace keys;
    if (nShiftAltCtrl == ShiftNone) {
        switch (nKeyCode) {
        case F1:
            Help();
            return;
        case F5:
            PrintList(QStringLiteral("Print"));
            return;
        case F6:
        case F7:
        case F8:
            cmgManipulateDbf->KeyPress(nKeyCode, nShiftAltCtrl);
            return;
        case F10:
            closeForm(this);
            return;
        default:
            break;
        }
    }
    if (nKeyCode == CtrlEnter && nShiftAltCtrl == ShiftCtrl) {
        Accept();
        return;
    }
    oform::KeyPress(nKeyCode, nShiftAltCtrl);
}

// Sees the events of the whole application. It takes a double-click in a picker's grid and a few
// keys meant for this window, and lets the rest pass.
bool handbook::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && ogHandBook && watched == ogHandBook->viewport() &&
        picker_ && initialized_ && !closingDone_) {
        // A double-click on a cell accepts its row (taken here: the grid's own signal is lost when
        // the first click of the pair moved to another row).
        const QModelIndex at = ogHandBook->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        // A double-click below the last row hits no cell and must not accept the row that happens
        // to be current.
        if (!at.isValid()) return false;
        if (ogHandBook->currentIndex() != at) ogHandBook->setCurrentIndex(at);
        Accept();
        return true;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys count only if they belong to a control of this window while it is active and not
    // closing; otherwise F5 in another window would print this list.
    if (!w || !initialized_ || isReleasing() || closingDone_ || oformOf(w) != this || !isActiveWindow())
        return false;
    const KeyCode k = keyCodeOf(static_cast<QKeyEvent*>(e));
    using namespace keys;
    const bool plain = k.shift == ShiftNone && (k.code == F5 || k.code == F6 || k.code == F7 || k.code == F8);
    const bool accept = k.code == CtrlEnter && k.shift == ShiftCtrl;
    if (!plain && !accept) return false;
    // The window takes these keys before its controls, a cell editor included.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt send the key on as a normal key press instead of firing
        // a shortcut; the work is then done once, on that press.
        e->accept();
        return true;
    }
    KeyPress(k.code, k.shift);
    return true;
}

void handbook::changeEvent(QEvent* e)
{
    oform::changeEvent(e);
    // On activation the handbook's table becomes the selected one again, as another window may
    // have changed that. On leaving, the edit in progress is written so that others see it.
    if (e->type() != QEvent::ActivationChange || !initialized_ || closingDone_) return;
    if (isActiveWindow())
        selectTable();
    else if (table())
        UpdateRecord(NameBase);
}

void handbook::closeEvent(QCloseEvent* e)
{
    if (initialized_ && !closingDone_ && table()) UpdateRecord(NameBase);
    oform::closeEvent(e);
    // The base may refuse the close; the closing steps must then wait, as the window goes on being
    // used.
    if (!e->isAccepted() || !initialized_ || closingDone_) return;
    runClosing();
}

void handbook::runClosing()
{
    // Set before anything else: the duplicates window below runs its own event loop, and events
    // that arrive meanwhile must not start a second closing.
    closingDone_ = true;
    engine::Alias* a = table();
    if (!a) return;
    engine::Session& s = core::session();
    {
        engine::Session::SelectGuard guard(s);
        a->setFilter(QString());
        const QString comment = a->isCursor() ? QString() : a->container()->comment(a->tableName()).trimmed();
        // Packs only a table open for exclusive use; the shared tables of this program stay as they are.
        core::PackDbf(NameBase, QStringLiteral("Yes"), comment);
    }
    saveWidths();
    showDuplicates();
}

// Lists rows that agree in the fields named by the image. With the field Name and the rows Ann,
// Ann, Bob, one line appears for Ann with a count of 2. Without such groups no window opens.
void handbook::showDuplicates()
{
    engine::Alias* a = table();
    if (!a || doubleFields_.isEmpty()) return;
    // Only columns of the table group the rows: names from the image are never run as text.
    QStringList group;
    for (const QString& f : doubleFields_) {
        const engine::Field* field = a->schema().find(f);
        // One unknown name drops the whole check: grouping by the fields left over would report
        // rows as duplicates that differ in the missing one.
        if (!field) return;
        group << engine::quoteId(field->name);
    }
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    QStringList all;
    QVector<QPair<QString, QString>> columns{{QStringLiteral("FieldCount"), kFieldCountCaption}};
    for (const engine::Field& f : a->schema().fields()) {
        all << engine::quoteId(f.name);
        const QString caption =
            a->isCursor() ? QString() : a->container()->caption(a->tableName(), f.name).trimmed();
        columns.append({f.name, caption.isEmpty() ? f.name : caption});
    }
    const QString sql =
        QStringLiteral("SELECT count(*) AS FieldCount, %1 FROM %2 WHERE _deleted = 0 GROUP BY %3 "
                       "HAVING count(*) > 1 ORDER BY %3")
            .arg(all.join(QStringLiteral(", ")), a->container()->storageName(a->tableName()),
                 group.join(QStringLiteral(", ")));
    // The count is a computed column with no type in the table's schema, so its type is given
    // here.
    engine::Schema hints;
    hints.append(engine::Field::make(QStringLiteral("FieldCount"), engine::FieldType::Integer));
    engine::Alias* groups = s.query(sql, kDuplicatesCursor, {}, hints);
    if (!groups) return;
    if (groups->recCount() > 0) {
        groups->goTop();
        const QString comment = a->isCursor() ? a->name() : a->container()->comment(a->tableName()).trimmed();
        showDuplicateWindow(kDuplicatesCaption.arg(comment.isEmpty() ? a->name() : comment), columns);
    }
    // Closed after the modal window has ended, since its grid reads this cursor.
    s.close(kDuplicatesCursor);
}

// Opens the handbook from its form arguments. A picker runs modal and returns the chosen value, or
// an invalid QVariant if it was closed without a choice. A plain handbook is shown and the call
// returns at once with nothing.
QVariant openHandBook(const FormArgs& args)
{
    // Without a parent the editor becomes a subwindow of the main window's area.
    auto* form = new handbook();
    if (!form->Init(args)) {
        delete form;
        return {};
    }
    if (form->pickerMode()) {
        // The dialog flag keeps it a window of its own; with a parent alone it would be drawn
        // inside the main window.
        if (QWidget* m = mainWindow()) form->setParent(m, form->windowFlags() | Qt::Dialog);
        form->ShowModal();
        // The result is copied out before the form is handed over for deletion.
        const QVariant result = form->accepted() ? toVariant(form->result()) : QVariant();
        form->deleteLater();
        return result;
    }
    form->Show();
    return {};
}

} // namespace ui
