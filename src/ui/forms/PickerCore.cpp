/*
 * Runs a modal picker on a form handed to it: rows of a source are read into one session cursor,
 * shown in a grid, and the result field of the chosen row is written to a table field, a global or
 * a property of a window. buildWindow has to run before initPicker, which fills the settings, the
 * cursor and the columns; runForm then shows the window and returns the value. The current row is
 * that of the cursor, looked up by kCursor at each use, so code that moves it syncs the grid
 * afterwards. Keys and clicks arrive through gridEvent, and closeCursor ends the cursor's life.
 */
#include "ui/forms/PickerCore.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/oform.h"
#include "ui/grid/ogrid.h"
#include "ui/print/GoPrint.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString kErrorTitle = QStringLiteral("Ошибка");
const QString kBuildFailed = QStringLiteral("Не удалось выбрать строки из %1: %2");
const QString kNoTarget = QStringLiteral("Некуда записать выбранное значение: %1");
const QString kNoResultField = QStringLiteral("В выборке нет поля %1");
const QString kPrefix = QStringLiteral("SelectBase.");

// The cells of a picker row take the row's text colour, selected or not.
class ForeColorDelegate final : public QStyledItemDelegate
{
  public:
    ForeColorDelegate(const PickerCore* picker, QObject* parent)
        : QStyledItemDelegate(parent), picker_(picker)
    {
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the model, palette included, so the row colour has
        // to be set after it or it would be overwritten. HighlightedText gets the same colour,
        // which keeps a coloured row recognisable while it is selected.
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor c = picker_->rowTextColor(index.row());
        option->palette.setColor(QPalette::Text, c);
        option->palette.setColor(QPalette::HighlightedText, c);
    }

  private:
    const PickerCore* picker_;
};

// Turns a form argument into an engine value by its Qt type. Whole numbers stay integers and do
// not pass through a double, which could round a large id. A date with time stays one only when
// dateTimes is set, else it becomes text. An argument left out arrives as an invalid QVariant and
// gives the number 0.
engine::Value valueOf(const QVariant& v, bool dateTimes)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return engine::Value::integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return engine::Value::number(v.toDouble());
    case QMetaType::QDate:
        return engine::Value::date(v.toDate());
    case QMetaType::QDateTime:
        if (dateTimes) return engine::Value::dateTime(v.toDateTime());
        return engine::Value::text(v.toString());
    case QMetaType::Bool:
        return engine::Value::logical(v.toBool());
    case QMetaType::QString:
        return engine::Value::text(v.toString());
    default:
        return v.isValid() ? engine::Value::text(v.toString()) : engine::Value::number(0);
    }
}

// The globals a picker may write its result into by name.
struct GlobalTarget
{
    const char* name;
    std::function<void(const engine::Value&)> set;
};

// The table is built once, at the first call. Each setter converts the value to the type of its
// global, so a numeric key sent to cLocate is stored as text; pReturnForm alone is also trimmed.
// assignVariable compares the names without regard to case.
const QVector<GlobalTarget>& globalTargets()
{
    static const QVector<GlobalTarget> targets{
        {"pReturnForm", [](const engine::Value& v) { core::globals().pReturnForm = v.toString().trimmed(); }},
        {"cLocate", [](const engine::Value& v) { core::globals().cLocate = v.toString(); }},
        {"pcNumberReport", [](const engine::Value& v) { core::globals().pcNumberReport = v.toString(); }},
        {"pnIdHB", [](const engine::Value& v) { core::globals().pnIdHB = v.toDouble(); }},
        {"pnIdEdit", [](const engine::Value& v) { core::globals().pnIdEdit = v.toDouble(); }},
        {"CalculatorValue", [](const engine::Value& v) { core::globals().CalculatorValue = v.toDouble(); }},
        {"CalendarDate", [](const engine::Value& v) { core::globals().CalendarDate = v.toDate(); }},
    };
    return targets;
}

// The window the user worked in before the picker came up.
QWidget* activeForm()
{
    if (QWidget* f = QApplication::focusWidget()) return formOf(f);
    QWidget* w = QApplication::activeWindow();
    if (!w) return nullptr;
    if (auto* area = w->findChild<QMdiArea*>())
        if (QMdiSubWindow* sub = area->activeSubWindow()) return sub->widget();
    return w;
}

} // namespace

// Only keeps the form and the style; grid_, cmdOk and the other widgets exist from buildWindow on.
PickerCore::PickerCore(oform* form, const Style& style) : form_(form), style_(style) {}

PickerCore::~PickerCore() = default;

void PickerCore::buildWindow(const std::function<ogrid*()>& makeGrid)
{
    form_->setWindowTitle(kCaption);
    form_->MemorySize = true;
    form_->deferOpeningSteps(); // Init runs them once the window has its name
    form_->setModal(true);

    auto* layout = new QVBoxLayout(form_);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    txtShowSearch = new read_textbox(form_, QStringLiteral("txtShowSearch"));
    txtShowSearch->setEnabled(false);
    txtShowSearch->setRightClickEnabled(false);
    txtShowSearch->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(txtShowSearch);

    grid_ = makeGrid();
    grid_->NameCommandButton.clear();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->aliasModel()->setEditable(false);
    grid_->verticalHeader()->hide();
    // The header's own minimum can be wider than the mark column and would stretch it, so the
    // minimum is lowered to the mark's width.
    grid_->horizontalHeader()->setMinimumSectionSize(kMarkWidth);
    QFont cells = grid_->font();
    if (!style_.fontFamily.isEmpty()) cells.setFamily(style_.fontFamily);
    cells.setPointSize(11);
    cells.setBold(true);
    grid_->setFont(cells);
    // A view does not take ownership of its delegate, so the form is given as the parent that
    // deletes it.
    grid_->setItemDelegate(new ForeColorDelegate(this, form_));
    // The grid itself receives the keys and its viewport the mouse presses, so both need the
    // filter; gridEvent tells them apart by the watched object.
    grid_->installEventFilter(form_);
    grid_->viewport()->installEventFilter(form_);
    QObject::connect(grid_, &QAbstractItemView::doubleClicked, form_, [this](const QModelIndex& index) {
        if (index.isValid()) Ok();
    });
    layout->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    cmdOk = new QPushButton(kOk, form_);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(kCancel, form_);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdOk, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFocusPolicy(Qt::NoFocus); // no tab stop: the focus stays in the grid
    }
    buttons->addWidget(cmdOk);
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    QObject::connect(cmdOk, &QPushButton::clicked, form_, [this] { Ok(); });
    QObject::connect(cmdCancel, &QPushButton::clicked, form_, [this] { Cancel(); });

    form_->resize(kGridBase + kDefaultWidth + 20, 400);
}

// Both texts go into one arg call, which fills the places in a single pass: a "%2" inside the
// source name is then left as it is and not replaced by the reason.
void PickerCore::refuse(const QString& why) const
{
    core::ui().message(kBuildFailed.arg(Dbf_Out.trimmed(), why), kErrorTitle, core::Icon::Stop);
}

// Prepares everything the window shows; false, after a message for a bad column, means it must not
// be shown. An argument of blanks leaves the property as it was set before, so defaults can be put
// in the properties first. The order matters: settings, window name, opening steps, cursor, then
// the columns that read the cursor's schema.
bool PickerCore::initPicker(const engine::Value& tnIdBegin, const QString& ltcDbf_Out,
                            const QString& ltcField_In, const QString& ltcField_Out,
                            const QString& ltcField_Select, const QString& ltcField_Show,
                            const QString& ltcStore_Type, const QString& ltcFilter, const QString& ltcIndex,
                            const QString& ltcColumn_Length, const QString& ltcHeader_Caption,
                            const QString& ltcColor)
{
    auto take = [](QString& property, const QString& arg) {
        if (!arg.trimmed().isEmpty()) property = arg.trimmed();
    };
    if (!tnIdBegin.isNull() && !tnIdBegin.isEmpty()) IdBegin = tnIdBegin;
    take(Dbf_Out, ltcDbf_Out);
    take(Field_In, ltcField_In);
    take(Field_Out, ltcField_Out);
    take(Field_Select, ltcField_Select);
    take(Field_Show, ltcField_Show);
    take(Store_Type, ltcStore_Type);
    take(Filter, ltcFilter);
    take(Index, ltcIndex);
    NameSelect = kCursor;

    // One picker window per source, each with its own remembered place and size.
    form_->setObjectName(kWindowPrefix + Dbf_Out.trimmed());
    // Taken before this window is shown; afterwards the active window would be the picker itself,
    // and a "Thisform" target would lead back to it.
    opener_ = activeForm();
    form_->runOpeningSteps();

    shown_.clear();
    for (const QString& item : Field_Show.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty()) shown_.append(item.trimmed());
    // The mark column comes last, after the fields asked for, so the numbers of the data columns
    // are the same with and without marking.
    if (MultiMark) shown_.append(QStringLiteral("!") + kTmpMark);

    columns_.clear();
    if (!buildCursor(ltcColor)) return false;
    grid_->setRecordSource(kCursor);
    position();

    // Widths come from the argument, else from the property, else kDefaultWidth is used for each
    // column.
    QString lengths = ltcColumn_Length.trimmed().isEmpty() ? Column_Length : ltcColumn_Length;
    if (lengths.trimmed().isEmpty()) {
        QStringList fifty;
        for (int i = 0; i < shown_.size(); ++i)
            fifty << QString::number(kDefaultWidth);
        lengths = fifty.join(QLatin1Char(','));
    }
    const QStringList widths = lengths.split(QLatin1Char(','));
    const QStringList captions =
        (ltcHeader_Caption.isEmpty() ? Header_Caption : ltcHeader_Caption).split(QLatin1Char(','));
    // The window follows the sum of the widths: "50,120" for two columns without marks gives
    // kGridBase + 170, and 20 more for the margins on both sides. A missing or unreadable width
    // counts as 0, and applyColumns hides such a column unless it is the mark.
    gridWidth_ = kGridBase + (MultiMark ? kMarkWidth : 0);
    for (int n = 1; n <= shown_.size(); ++n) {
        double w = 0;
        if (!engine::parseNumber(widths.value(n - 1).trimmed(), &w)) w = 0;
        gridWidth_ += int(w);
        if (!Column(n, shown_.at(n - 1), int(w), captions.value(n - 1).trimmed())) {
            refuse(kBadColumn.arg(shown_.at(n - 1)));
            return false;
        }
    }
    grid_->HeaderProp();

    form_->resize(gridWidth_ + 20, form_->height());
    const bool empty = !grid_->alias() || grid_->alias()->count() == 0;
    // Without rows both the grid and "Ок" are switched off. gridEvent then takes no keys or clicks
    // and Ok() returns at once, which leaves "Отмена" as the way out.
    grid_->setEnabled(!empty);
    cmdOk->setEnabled(!empty);
    if (!empty) grid_->setFocus(Qt::OtherFocusReason);
    grid_->syncToAlias();

    AfterInit();
    form_->update();
    return true;
}

// Opens the cursor under kCursor. The hints give the type and length of the three helper columns:
// marking number, mark and text colour. Null after a message when the query fails; cursorOpen_ is
// then not set here.
engine::Alias* PickerCore::openCursor(const QString& sql, const QVector<engine::Value>& params)
{
    engine::Session& s = core::session();
    engine::Schema hints;
    hints.append(engine::Field::make(kIdAdd, engine::FieldType::Numeric, 4));
    hints.append(engine::Field::make(kTmpMark, engine::FieldType::Character, 1));
    hints.append(engine::Field::make(kForeColor, engine::FieldType::Numeric, 10));
    engine::Alias* c = s.query(sql, kCursor, params, hints);
    if (!c) {
        refuse(s.lastError());
        return nullptr;
    }
    cursorOpen_ = true;
    return c;
}

// Colours the rows that meet the condition. `where` is SQL text placed into the statement as it
// stands, so values belong in `params`, in the order of its question marks; the colour is bound
// ahead of them because SET comes before WHERE. Rows marked deleted are left out.
void PickerCore::paintRed(engine::Alias* c, const QString& where, const QVector<engine::Value>& params)
{
    engine::Session& s = core::session();
    const QString update = QStringLiteral("UPDATE %1 AS SelectBase SET %2 = ? WHERE _deleted = 0 AND (%3)")
                               .arg(c->container()->storageName(c->tableName()), kForeColor, where);
    if (!s.execute(update, QVector<engine::Value>{engine::Value::integer(kRed)} + params))
        refuse(s.lastError());
    // The UPDATE went to the table and not through the alias, so the alias is refreshed to show
    // the new colours. This is done after a refusal too.
    s.bump();
    c->refresh();
}

// The arguments are, in order, the start key (0), eleven texts (1 to 11) and the mark switch (12),
// which counts only if the style allows it. An invalid QVariant is returned both when the
// preparation fails and when the window closes without a choice.
QVariant PickerCore::runForm(const FormArgs& args)
{
    auto text = [&args](int i) { return args.value(i).toString(); };
    // Set before initPicker, which adds the mark column and its width by this flag.
    if (style_.markArgument && args.value(12).toBool()) MultiMark = true;
    if (!initPicker(valueOf(args.value(0), style_.dateTimeStart), text(1), text(2), text(3), text(4), text(5),
                    text(6), text(7), text(8), text(9), text(10), text(11)))
        return {};
    form_->ShowModal();
    return chosen() ? toVariant(result()) : QVariant();
}

// Puts the cursor on the row whose result field equals the start key. The first row is the
// fallback for no key, no result field, a failed search or a key not found.
void PickerCore::position()
{
    engine::Alias* c = core::session().alias(kCursor);
    if (!c) return;
    c->goTop();
    const QString out = resultField(c);
    if (IdBegin.isNull() || IdBegin.isEmpty() || out.isEmpty()) return;
    // The start key is a value of the program's, compared as a bound parameter.
    if (!c->locate(engine::quoteId(out) + QStringLiteral(" = ?"), {IdBegin}) || !c->found()) c->goTop();
}

// Sets the column with number n, counted from 1, and rebuilds the grid's columns. A number below 1
// is ignored and counts as success; false means the field could not be resolved, and the columns
// stay unchanged. The mark column keeps its fixed width whatever width is passed.
bool PickerCore::Column(int n, const QString& field, int width, const QString& caption)
{
    if (n < 1) return true;
    ShownColumn resolved;
    if (!resolveColumn(field, &resolved)) return false;
    const int i = n - 1;
    if (i >= columns_.size()) columns_.resize(i + 1);
    ShownColumn& col = columns_[i];
    col = resolved;
    col.caption = caption;
    col.width = col.mark ? kMarkWidth : width;
    applyColumns();
    return true;
}

// Clears and adds all the columns again, in the order of columns_. Hiding and widths follow in a
// second loop, once every grid column has its index.
void PickerCore::applyColumns()
{
    engine::Alias* c = core::session().alias(kCursor);
    grid_->clearDesignedColumns();
    for (const ShownColumn& col : columns_) {
        int alignment = 0; // by the data type: numbers right, logicals and the mark centred
        if (col.mark) {
            alignment = 2;
        } else if (const engine::Field* f = c ? c->schema().find(col.field) : nullptr) {
            if (engine::isNumericType(f->type))
                alignment = 1;
            else if (f->type == engine::FieldType::Logical)
                alignment = 2;
        }
        grid_->addColumn(kPrefix + col.field, col.caption, col.width, alignment);
    }
    for (int i = 0; i < columns_.size(); ++i) {
        // A column without a width shows nothing, as a column of no pixels would.
        grid_->setColumnHidden(i, columns_.at(i).width <= 0);
        if (columns_.at(i).width > 0) grid_->setColumnWidth(i, columns_.at(i).width);
    }
}

QString PickerCore::columnField(int n) const
{
    return n >= 1 && n <= columns_.size() ? columns_.at(n - 1).field : QString();
}

QColor PickerCore::rowTextColor(int row) const
{
    return AliasModel::fromRgbNumber(grid_->aliasModel()->fieldValue(row, kForeColor).toInt());
}

// Flips the mark of the cursor's current row. Nomer only grows, so kIdAdd keeps the order of
// marking: starting from 0, marking A and B gives 1 and 2; clearing A leaves the count at 2, and
// marking A again gives it 3, after B. At the end of the cursor nothing happens.
void PickerCore::Insert(bool ltlDnArrow)
{
    engine::Session& s = core::session();
    engine::Alias* c = s.alias(kCursor);
    if (!c || c->eof()) return;
    {
        engine::Session::SelectGuard guard(s);
        if (c->field(kTmpMark).toString().trimmed() == kMark) {
            c->setField(kTmpMark, engine::Value::text(style_.blankMark));
        } else {
            c->setFields(
                {{kTmpMark, engine::Value::text(kMark)}, {kIdAdd, engine::Value::number(Nomer + 1)}});
            ++Nomer;
        }
    }
    if (ltlDnArrow) {
        // Down as the key would move: the last row stays current.
        const qint64 at = c->recNo();
        if (!c->skip(1) || c->eof()) c->go(at);
    }
    // The mark was written straight into the cursor, so the model has to drop the rows it holds
    // before the grid is brought to the current record.
    grid_->aliasModel()->invalidateRows();
    grid_->syncToAlias();
}

void PickerCore::GoPrint()
{
    ui::GoPrint(NameReport, QString(), WidPrint);
}

// Takes the current row as the choice; true once its value is stored. After any failure the window
// stays open and chosen_ is not set.
bool PickerCore::Ok()
{
    // A double-click and Ctrl+Enter come here without passing the button, so its state is checked
    // for them as well.
    if (!cmdOk->isEnabled()) return false;
    engine::Session& s = core::session();
    engine::Alias* c = s.alias(kCursor);
    if (!c || c->eof()) return false;
    const QString out = resultField(c);
    if (out.isEmpty()) {
        core::ui().message(kNoResultField.arg(Field_Out.trimmed()), kErrorTitle, core::Icon::Stop);
        return false;
    }
    // Copied before anything is written: a store or a command that moves the cursor cannot change
    // the value kept in result_.
    const engine::Value v = c->field(out);
    {
        engine::Session::SelectGuard guard(s);
        if (!storeResult(v)) return false;
        chosen_ = true;
        result_ = v;
        // Runs after the value is stored and result_ is set, with the picker's cursor selected, so
        // the command can work with both the target and the chosen row.
        if (!OtherReplace.trimmed().isEmpty()) {
            // A command of the registry, never text run as code.
            s.select(kCursor);
            runCommand(OtherReplace.trimmed());
        }
    }
    // With ReleaseForm off the window stays open after a successful choice, and a later one
    // replaces result_.
    if (ReleaseForm) form_->Release();
    return true;
}

void PickerCore::Cancel()
{
    form_->Release();
}

// Store_Type "Field", in any letter case, writes into a field of an open alias; every other type
// goes to assignVariable. For "orders.id" the dot is at 6, so the alias is "orders" and the field
// "id". No dot (-1), a leading dot (0), an alias that is not open or an unknown field all end in
// the same message and false.
bool PickerCore::storeResult(const engine::Value& v)
{
    if (Store_Type.trimmed().compare(QStringLiteral("Field"), Qt::CaseInsensitive) != 0)
        return assignVariable(Field_In.trimmed(), v);
    const QString target = Field_In.trimmed();
    const int dot = target.indexOf(QLatin1Char('.'));
    engine::Alias* t = dot > 0 ? core::session().alias(target.left(dot).trimmed()) : nullptr;
    const QString field = t ? targetField(t, target.mid(dot + 1)) : QString();
    if (field.isEmpty()) {
        core::ui().message(kNoTarget.arg(target), kErrorTitle, core::Icon::Stop);
        return false;
    }
    if (!t->setField(field, v)) {
        core::ui().message(kNoTarget.arg(target) + QLatin1Char('\n') + t->lastError(), kErrorTitle,
                           core::Icon::Stop);
        return false;
    }
    return true;
}

// Tries the targets in a fixed order: the StoreVariable callback, which takes the value whatever
// the target is called, then the globals, then an object path. The message and false come only
// when none of them fits.
bool PickerCore::assignVariable(const QString& target, const engine::Value& v)
{
    if (StoreVariable) {
        StoreVariable(v);
        return true;
    }
    for (const GlobalTarget& g : globalTargets()) {
        const QString name = QLatin1String(g.name);
        // A style may limit the globals it writes to; an empty list allows the whole table. The
        // list has to spell the names as the table does, while the target may differ in letter
        // case.
        if (!style_.globals.isEmpty() && !style_.globals.contains(name)) continue;
        if (target.compare(name, Qt::CaseInsensitive) == 0) {
            g.set(v);
            return true;
        }
    }
    // An object path: "Thisform" is the window the picker was opened from, any other first part
    // a window by name; the last part is the property that takes the value.
    const QStringList parts = target.split(QLatin1Char('.'));
    if (parts.size() >= 2) {
        QObject* o = parts.first().trimmed().compare(QLatin1String("Thisform"), Qt::CaseInsensitive) == 0
                         ? static_cast<QObject*>(opener_.data())
                         : static_cast<QObject*>(findWindow(parts.first().trimmed()));
        // Walks the parts between the first and the last. "Thisform.txtCode.Value" has three, so
        // one step finds txtCode and "Value" remains as the property; with two parts the loop does
        // not run and the property belongs to the window itself. A part that is not found makes o
        // null and leads to the message.
        for (int i = 1; o && i < parts.size() - 1; ++i)
            o = memberNamed(o, parts.at(i).trimmed());
        const QString property = parts.last().trimmed();
        if (o && !property.isEmpty()) {
            if (auto* box = qobject_cast<read_textbox*>(o);
                box && property.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0)
                box->setValue(v);
            else
                o->setProperty(property.toLatin1().constData(), toVariant(v));
            return true;
        }
    }
    core::ui().message(kNoTarget.arg(target), kErrorTitle, core::Icon::Stop);
    return false;
}

// True means the event was dealt with here, false that a key was looked at and not taken, and
// nullopt that the event is none of the picker's.
std::optional<bool> PickerCore::gridEvent(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress && grid_->isEnabled()) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const KeyCode k = keyCodeOf(ke);
        if (k.code == 0) return false; // a modifier alone is no key of the search
        if (k.code == keys::CtrlEnter && (k.shift & keys::ShiftCtrl)) {
            Ok();
            return true;
        }
        // For styles that ask for it, keys on an empty cursor are left alone before marking or
        // searching. Ctrl+Enter was dealt with above, where Ok() makes its own checks.
        if (style_.keysNeedRows) {
            engine::Alias* c = core::session().alias(kCursor);
            if (!c || c->count() == 0) return false;
        }
        if (k.code == keys::Ins && k.shift == keys::ShiftNone) {
            Insert(true);
            return true;
        }
        // The search works in the column the grid stands on, or the first when there is no current
        // cell. Grid columns count from 0 and columnField from 1, hence the + 1.
        const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
        if (form_->ChangeTxtSearch(k.code, k.shift, kCursor, columnField(column + 1))) {
            grid_->syncToAlias();
            return true;
        }
        return false;
    }
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress && grid_->isEnabled()) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // The clicked row is the one whose mark flips.
            const QModelIndex at = grid_->indexAt(me->position().toPoint());
            // A right click below the rows is swallowed without flipping a mark.
            if (!at.isValid()) return true;
            grid_->setFocus(Qt::MouseFocusReason);
            // Insert works on the current record and takes no row number, so the clicked row is
            // made current first.
            grid_->setCurrentIndex(at);
            Insert(false);
            return true;
        }
    }
    return std::nullopt;
}

// May be called more than once: the flag is cleared first, and later calls return at once. The
// grid lets go of the cursor before it is closed, so it does not read from a closed alias.
void PickerCore::closeCursor()
{
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    if (grid_) grid_->setRecordSource(QString());
    if (core::session().alias(kCursor)) core::session().close(kCursor);
}

} // namespace ui
