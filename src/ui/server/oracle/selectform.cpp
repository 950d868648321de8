#include "ui/server/oracle/selectform.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/server/StoredText.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/print/GoPrint.h"
#include "ui/server/oracle/ogrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ui::oracle {

namespace {

const QString kErrorTitle = QStringLiteral("Ошибка");
const QString kBuildFailed = QStringLiteral("Не удалось выбрать строки из %1: %2");
const QString kNoSource = QStringLiteral("Таблица %1 не открыта");
const QString kBadColumn = QStringLiteral("Недопустимое имя столбца: %1");
const QString kBadCondition = QStringLiteral("Недопустимое условие: %1");
const QString kNoTarget = QStringLiteral("Некуда записать выбранное значение: %1");
const QString kNoResultField = QStringLiteral("В выборке нет поля %1");
const QString kPrefix = QStringLiteral("SelectBase.");

// The cells of a picker row take the row's text colour, selected or not.
class ForeColorDelegate final : public QStyledItemDelegate
{
  public:
    explicit ForeColorDelegate(selectform* form) : QStyledItemDelegate(form), form_(form) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor c = form_->rowTextColor(index.row());
        option->palette.setColor(QPalette::Text, c);
        option->palette.setColor(QPalette::HighlightedText, c);
    }

  private:
    selectform* form_;
};

engine::Value valueOf(const QVariant& v)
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
    case QMetaType::Bool:
        return engine::Value::logical(v.toBool());
    case QMetaType::QString:
        return engine::Value::text(v.toString());
    default:
        return v.isValid() ? engine::Value::text(v.toString()) : engine::Value::number(0);
    }
}

// The globals a "Variable" result may be written into by name.
struct GlobalTarget
{
    const char* name;
    std::function<void(const engine::Value&)> set;
};

const QVector<GlobalTarget>& globalTargets()
{
    static const QVector<GlobalTarget> targets{
        {"pReturnForm", [](const engine::Value& v) { core::globals().pReturnForm = v.toString().trimmed(); }},
        {"pnIdHB", [](const engine::Value& v) { core::globals().pnIdHB = v.toDouble(); }},
        {"pnIdEdit", [](const engine::Value& v) { core::globals().pnIdEdit = v.toDouble(); }},
        {"cLocate", [](const engine::Value& v) { core::globals().cLocate = v.toString(); }},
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

// The field of the alias a checked name stands for, as the schema spells it; empty when none.
QString fieldOf(const engine::Alias* a, const QString& name)
{
    if (!a || name.isEmpty()) return {};
    const engine::Field* f = a->schema().find(name);
    return f ? f->name : QString();
}

// A comma list of checked column names of `a` (each optionally followed by Asc/Desc when
// `directions`), quoted; false with the offending item.
bool columnList(const QString& text, const engine::Alias* a, const QString& table, bool directions,
                QString* sql, QString* bad)
{
    QStringList out;
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        QString direction;
        if (directions) {
            static const QRegularExpression dir(QStringLiteral("\\s+(asc|desc)$"),
                                                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = dir.match(item);
            if (m.hasMatch()) {
                direction = m.captured(1).toUpper() == QLatin1String("DESC") ? QStringLiteral(" DESC")
                                                                             : QStringLiteral(" ASC");
                item = item.left(m.capturedStart()).trimmed();
            }
        }
        const QString field = fieldOf(a, pickerColumnName(item, table));
        if (field.isEmpty()) {
            *bad = raw.trimmed();
            return false;
        }
        out << engine::quoteId(field) + direction;
    }
    *sql = out.join(QStringLiteral(", "));
    return true;
}

// A parsed condition over the columns of `a`, its literals bound into `params`.
bool conditionSql(const QString& text, const engine::Alias* a, const QString& table, QString* sql,
                  QVector<engine::Value>* params, QString* error)
{
    core::StoredCondition c;
    if (!core::parseStoredCondition(text, &c, error)) return false;
    return core::storedConditionSql(
        c,
        [a, &table](const QString& name) {
            const QString f = fieldOf(a, pickerColumnName(name, table));
            return f.isEmpty() ? QString() : engine::quoteId(f);
        },
        sql, params, error);
}

} // namespace

QString pickerColumnName(const QString& item, const QString& table)
{
    QString s = item.trimmed();
    if (s.startsWith(QLatin1Char('!'))) s = s.mid(1).trimmed();
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString owner = s.left(dot).trimmed();
        if (owner.compare(selectform::kCursor, Qt::CaseInsensitive) != 0 &&
            (table.isEmpty() || owner.compare(table.trimmed(), Qt::CaseInsensitive) != 0))
            return {};
        s = s.mid(dot + 1).trimmed();
    }
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return ident.match(s).hasMatch() ? s : QString();
}

selectform::selectform(QWidget* parent) : oform(kWindowPrefix, parent)
{
    setWindowTitle(kCaption);
    MemorySize = true;
    deferOpeningSteps(); // Init runs them once the window has its name
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    txtShowSearch = new ui::read_textbox(this, QStringLiteral("txtShowSearch"));
    txtShowSearch->setEnabled(false);
    txtShowSearch->setRightClickEnabled(false);
    txtShowSearch->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(txtShowSearch);

    oGrid = new ogrid(this, QStringLiteral("oGrid"));
    oGrid->NameCommandButton.clear();
    oGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oGrid->aliasModel()->setEditable(false);
    oGrid->verticalHeader()->hide();
    oGrid->horizontalHeader()->setMinimumSectionSize(kMarkWidth);
    QFont cells = oGrid->font();
    cells.setPointSize(11);
    cells.setBold(true);
    oGrid->setFont(cells);
    oGrid->setItemDelegate(new ForeColorDelegate(this));
    oGrid->installEventFilter(this);
    oGrid->viewport()->installEventFilter(this);
    connect(oGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) Ok();
    });
    layout->addWidget(oGrid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    cmdOk = new QPushButton(kOk, this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(kCancel, this);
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
    connect(cmdOk, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });

    resize(kGridBase + kDefaultWidth + 20, 400);
}

selectform::~selectform()
{
    closeCursor();
}

void selectform::refuse(const QString& why)
{
    core::ui().message(kBuildFailed.arg(Dbf_Out.trimmed(), why), kErrorTitle, core::Icon::Stop);
}

bool selectform::Init(const engine::Value& tnIdBegin, const QString& ltcDbf_Out, const QString& ltcField_In,
                      const QString& ltcField_Out, const QString& ltcField_Select,
                      const QString& ltcField_Show, const QString& ltcStore_Type, const QString& ltcFilter,
                      const QString& ltcIndex, const QString& ltcColumn_Length,
                      const QString& ltcHeader_Caption, const QString& ltcColor)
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
    setObjectName(kWindowPrefix + Dbf_Out.trimmed());
    opener_ = activeForm();
    runOpeningSteps();

    if (!buildCursor(ltcColor)) return false;
    oGrid->setRecordSource(kCursor);
    position();

    QStringList shown;
    for (const QString& item : Field_Show.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty()) shown << item.trimmed();
    if (MultiMark) shown << QStringLiteral("!") + kTmpMark;

    QString lengths = ltcColumn_Length.trimmed().isEmpty() ? Column_Length : ltcColumn_Length;
    if (lengths.trimmed().isEmpty()) {
        QStringList fifty;
        for (int i = 0; i < shown.size(); ++i)
            fifty << QString::number(kDefaultWidth);
        lengths = fifty.join(QLatin1Char(','));
    }
    const QStringList widths = lengths.split(QLatin1Char(','));
    const QStringList captions =
        (ltcHeader_Caption.isEmpty() ? Header_Caption : ltcHeader_Caption).split(QLatin1Char(','));
    columns_.clear();
    gridWidth_ = kGridBase + (MultiMark ? kMarkWidth : 0);
    for (int n = 1; n <= shown.size(); ++n) {
        double w = 0;
        if (!engine::parseNumber(widths.value(n - 1).trimmed(), &w)) w = 0;
        gridWidth_ += int(w);
        if (!Column(n, shown.at(n - 1), int(w), captions.value(n - 1).trimmed())) {
            refuse(kBadColumn.arg(shown.at(n - 1)));
            return false;
        }
    }
    oGrid->HeaderProp();

    resize(gridWidth_ + 20, height());
    const bool empty = !oGrid->alias() || oGrid->alias()->count() == 0;
    oGrid->setEnabled(!empty);
    cmdOk->setEnabled(!empty);
    if (!empty) oGrid->setFocus(Qt::OtherFocusReason);
    oGrid->syncToAlias();

    AfterInit();
    update();
    return true;
}

bool selectform::buildCursor(const QString& ltcColor)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString name = Dbf_Out.trimmed();
    engine::Alias* src = name.isEmpty() ? nullptr : s.alias(name);
    if (!src) {
        refuse(kNoSource.arg(name));
        return false;
    }
    const QString from = src->container()->storageName(src->tableName()) + QStringLiteral(" AS ") +
                         engine::quoteId(src->name());
    QString fields, bad;
    if (Field_Select.trimmed().isEmpty() || Field_Select.trimmed() == QLatin1String("*")) {
        QStringList all;
        for (const engine::Field& f : src->schema().fields())
            all << engine::quoteId(f.name);
        fields = all.join(QStringLiteral(", "));
    } else if (!columnList(Field_Select, src, name, false, &fields, &bad)) {
        refuse(kBadColumn.arg(bad));
        return false;
    }
    QVector<engine::Value> params;
    QString sql = QStringLiteral("SELECT 0 AS %1, ' ' AS %2, 0 AS %3, %4 FROM %5 WHERE %6._deleted = 0")
                      .arg(kIdAdd, kTmpMark, kForeColor, fields, from, engine::quoteId(src->name()));
    if (!Filter.trimmed().isEmpty()) {
        QString where, error;
        if (!conditionSql(Filter, src, name, &where, &params, &error)) {
            refuse(kBadCondition.arg(Filter.trimmed()) +
                   (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')));
            return false;
        }
        sql += QStringLiteral(" AND (%1)").arg(where);
    }
    if (!Field_Group.trimmed().isEmpty()) {
        QString group;
        if (!columnList(Field_Group, src, name, false, &group, &bad)) {
            refuse(kBadColumn.arg(bad));
            return false;
        }
        sql += QStringLiteral(" GROUP BY ") + group;
    }
    if (!Index.trimmed().isEmpty()) {
        QString order;
        if (!columnList(Index, src, name, true, &order, &bad)) {
            refuse(kBadColumn.arg(bad));
            return false;
        }
        sql += QStringLiteral(" ORDER BY ") + order;
    }
    engine::Schema hints;
    hints.append(engine::Field::make(kIdAdd, engine::FieldType::Numeric, 4));
    hints.append(engine::Field::make(kTmpMark, engine::FieldType::Character, 1));
    hints.append(engine::Field::make(kForeColor, engine::FieldType::Numeric, 10));
    engine::Alias* c = s.query(sql, kCursor, params, hints);
    if (!c) {
        refuse(s.lastError());
        return false;
    }
    cursorOpen_ = true;
    if (!ltcColor.trimmed().isEmpty()) {
        // The red-row rule is a parsed condition over the picker's own columns, set after the
        // rows are read.
        QString where, error;
        QVector<engine::Value> colorParams{engine::Value::integer(kRed)};
        QVector<engine::Value> condParams;
        if (!conditionSql(ltcColor, c, kCursor, &where, &condParams, &error)) {
            refuse(kBadCondition.arg(ltcColor.trimmed()));
            return false;
        }
        colorParams += condParams;
        const QString update =
            QStringLiteral("UPDATE %1 AS SelectBase SET %2 = ? WHERE _deleted = 0 AND (%3)")
                .arg(c->container()->storageName(c->tableName()), kForeColor, where);
        if (!s.execute(update, colorParams)) refuse(s.lastError());
        s.bump();
        c->refresh();
    }
    c->goTop();
    return true;
}

void selectform::position()
{
    engine::Alias* c = core::session().alias(kCursor);
    if (!c) return;
    c->goTop();
    const QString out = fieldOf(c, pickerColumnName(Field_Out, Dbf_Out));
    if (IdBegin.isNull() || IdBegin.isEmpty() || out.isEmpty()) return;
    if (!c->locate(engine::quoteId(out) + QStringLiteral(" = ?"), {IdBegin}) || !c->found()) c->goTop();
}

bool selectform::Column(int n, const QString& field, int width, const QString& caption)
{
    if (n < 1) return true;
    engine::Alias* c = core::session().alias(kCursor);
    const QString name = fieldOf(c, pickerColumnName(field, Dbf_Out));
    if (name.isEmpty()) return false;
    const int i = n - 1;
    if (i >= columns_.size()) columns_.resize(i + 1);
    ShownColumn& col = columns_[i];
    col.field = name;
    col.caption = caption;
    col.mark = name.compare(kTmpMark, Qt::CaseInsensitive) == 0;
    col.width = col.mark ? kMarkWidth : width;
    applyColumns();
    return true;
}

void selectform::applyColumns()
{
    engine::Alias* c = core::session().alias(kCursor);
    oGrid->clearDesignedColumns();
    for (const ShownColumn& col : columns_) {
        // Alignment by the data: numbers right, logicals and the mark centred, the rest left.
        int alignment = 0;
        if (col.mark) {
            alignment = 2;
        } else if (const engine::Field* f = c ? c->schema().find(col.field) : nullptr) {
            if (engine::isNumericType(f->type))
                alignment = 1;
            else if (f->type == engine::FieldType::Logical)
                alignment = 2;
        }
        oGrid->addColumn(kPrefix + col.field, col.caption, col.width, alignment);
    }
    for (int i = 0; i < columns_.size(); ++i) {
        // A column without a width shows nothing, as a column of no pixels would.
        oGrid->setColumnHidden(i, columns_.at(i).width <= 0);
        if (columns_.at(i).width > 0) oGrid->setColumnWidth(i, columns_.at(i).width);
    }
}

QString selectform::columnField(int n) const
{
    return n >= 1 && n <= columns_.size() ? columns_.at(n - 1).field : QString();
}

QColor selectform::rowTextColor(int row) const
{
    return AliasModel::fromRgbNumber(oGrid->aliasModel()->fieldValue(row, kForeColor).toInt());
}

void selectform::Insert(bool ltlDnArrow)
{
    engine::Session& s = core::session();
    engine::Alias* c = s.alias(kCursor);
    if (!c || c->eof()) return;
    {
        engine::Session::SelectGuard guard(s);
        if (c->field(kTmpMark).toString().trimmed() == kMark) {
            c->setField(kTmpMark, engine::Value::text(QStringLiteral(" ")));
        } else {
            c->setFields(
                {{kTmpMark, engine::Value::text(kMark)}, {kIdAdd, engine::Value::number(Nomer + 1)}});
            ++Nomer;
        }
    }
    if (ltlDnArrow) {
        const qint64 at = c->recNo();
        if (!c->skip(1) || c->eof()) c->go(at);
    }
    oGrid->aliasModel()->invalidateRows();
    oGrid->syncToAlias();
}

void selectform::GoPrint()
{
    ui::GoPrint(NameReport, QString(), WidPrint);
}

bool selectform::Ok()
{
    if (!cmdOk->isEnabled()) return false;
    engine::Session& s = core::session();
    engine::Alias* c = s.alias(kCursor);
    if (!c || c->eof()) return false;
    const QString out = fieldOf(c, pickerColumnName(Field_Out, Dbf_Out));
    if (out.isEmpty()) {
        core::ui().message(kNoResultField.arg(Field_Out.trimmed()), kErrorTitle, core::Icon::Stop);
        return false;
    }
    const engine::Value v = c->field(out);
    {
        engine::Session::SelectGuard guard(s);
        if (!storeResult(v)) return false;
        chosen_ = true;
        result_ = v;
        if (!OtherReplace.trimmed().isEmpty()) {
            // A name of the registry, never text run as code.
            s.select(kCursor);
            runCommand(OtherReplace.trimmed());
        }
    }
    if (ReleaseForm) Release();
    return true;
}

void selectform::Cancel()
{
    Release();
}

bool selectform::storeResult(const engine::Value& v)
{
    if (Store_Type.trimmed().compare(QStringLiteral("Field"), Qt::CaseInsensitive) != 0)
        return assignVariable(Field_In.trimmed(), v);
    const QString target = Field_In.trimmed();
    const int dot = target.indexOf(QLatin1Char('.'));
    engine::Alias* t = dot > 0 ? core::session().alias(target.left(dot).trimmed()) : nullptr;
    const QString field = t ? fieldOf(t, pickerColumnName(target.mid(dot + 1))) : QString();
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

bool selectform::assignVariable(const QString& target, const engine::Value& v)
{
    if (StoreVariable) {
        StoreVariable(v);
        return true;
    }
    for (const GlobalTarget& g : globalTargets())
        if (target.compare(QLatin1String(g.name), Qt::CaseInsensitive) == 0) {
            g.set(v);
            return true;
        }
    // An object path: "Thisform" is the window the picker was opened from, any other first part
    // a window by name; the last part is the property that takes the value.
    const QStringList parts = target.split(QLatin1Char('.'));
    if (parts.size() >= 2) {
        QObject* o = parts.first().trimmed().compare(QLatin1String("Thisform"), Qt::CaseInsensitive) == 0
                         ? static_cast<QObject*>(opener_.data())
                         : static_cast<QObject*>(findWindow(parts.first().trimmed()));
        for (int i = 1; o && i < parts.size() - 1; ++i)
            o = memberNamed(o, parts.at(i).trimmed());
        const QString property = parts.last().trimmed();
        if (o && !property.isEmpty()) {
            if (auto* box = qobject_cast<ui::read_textbox*>(o);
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

bool selectform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == oGrid && event->type() == QEvent::KeyPress && oGrid->isEnabled()) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const KeyCode k = keyCodeOf(ke);
        if (k.code == 0) return false; // a modifier alone is no key of the search
        if (k.code == keys::CtrlEnter && (k.shift & keys::ShiftCtrl)) {
            Ok();
            return true;
        }
        engine::Alias* c = core::session().alias(kCursor);
        if (!c || c->count() == 0) return false;
        if (k.code == keys::Ins && k.shift == keys::ShiftNone) {
            Insert(true);
            return true;
        }
        const int column = oGrid->currentIndex().isValid() ? oGrid->currentIndex().column() : 0;
        if (ChangeTxtSearch(k.code, k.shift, kCursor, columnField(column + 1))) {
            oGrid->syncToAlias();
            return true;
        }
        return false;
    }
    if (watched == oGrid->viewport() && event->type() == QEvent::MouseButtonPress && oGrid->isEnabled()) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // The clicked row is the one whose mark flips.
            const QModelIndex at = oGrid->indexAt(me->position().toPoint());
            if (!at.isValid()) return true;
            oGrid->setFocus(Qt::MouseFocusReason);
            oGrid->setCurrentIndex(at);
            Insert(false);
            return true;
        }
    }
    return oform::eventFilter(watched, event);
}

void selectform::closeEvent(QCloseEvent* e)
{
    oform::closeEvent(e);
    if (e->isAccepted()) closeCursor();
}

void selectform::closeCursor()
{
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    if (oGrid) oGrid->setRecordSource(QString());
    if (core::session().alias(kCursor)) core::session().close(kCursor);
}

QVariant openOracleSelectForm(const FormArgs& args)
{
    selectform form(mainWindow());
    auto text = [&args](int i) { return args.value(i).toString(); };
    if (!form.Init(valueOf(args.value(0)), text(1), text(2), text(3), text(4), text(5), text(6), text(7),
                   text(8), text(9), text(10), text(11)))
        return {};
    form.ShowModal();
    return form.chosen() ? toVariant(form.result()) : QVariant();
}

void registerOraclePickerForms()
{
    registerForm(QStringLiteral("SelectFormOracle"), selectform::kWindowPrefix, openOracleSelectForm);
}

} // namespace ui::oracle
