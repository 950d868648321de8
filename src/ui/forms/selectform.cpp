#include "ui/forms/selectform.h"

#include "ui/controls/Binding.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/Locate.h"
#include "ui/forms/MonthForm.h"
#include "ui/grid/ogrid.h"
#include "ui/print/GoPrint.h"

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

namespace ui {

namespace {

const QString kErrorTitle = QStringLiteral("Ошибка");
const QString kBuildFailed = QStringLiteral("Не удалось выбрать строки из %1: %2");
const QString kNoSource = QStringLiteral("Таблица %1 не найдена");
const QString kNoTarget = QStringLiteral("Некуда записать выбранное значение: %1");
const QString kNoResultField = QStringLiteral("В выборке нет поля %1");
const QString kIdAdd = QStringLiteral("IdAdd");
const QString kTmpMark = QStringLiteral("tmpMark");
const QString kForeColor = QStringLiteral("SelectForeColor");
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

// A plain column name: the name unquoted; empty for anything else.
QString plainName(QString s)
{
    s = s.trimmed();
    if (s.startsWith(kPrefix, Qt::CaseInsensitive)) s = s.mid(kPrefix.size()).trimmed();
    if (s.size() > 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) s = s.mid(1, s.size() - 2);
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return ident.match(s).hasMatch() ? s : QString();
}

engine::Value valueOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return engine::Value::integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return engine::Value::number(v.toDouble());
    case QMetaType::QDate: return engine::Value::date(v.toDate());
    case QMetaType::QDateTime: return engine::Value::dateTime(v.toDateTime());
    case QMetaType::Bool: return engine::Value::logical(v.toBool());
    case QMetaType::QString: return engine::Value::text(v.toString());
    default: return v.isValid() ? engine::Value::text(v.toString()) : engine::Value::number(0);
    }
}


// The globals a picker may write its result into by name.
struct GlobalTarget
{
    const char* name;
    std::function<void(const engine::Value&)> set;
};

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

selectform::selectform(QWidget* parent) : oform(kWindowPrefix, parent)
{
    setWindowTitle(kCaption);
    MemorySize = true;
    deferOpeningSteps(); // Init runs them once the window has its name
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    txtShowSearch = new read_textbox(this, QStringLiteral("txtShowSearch"));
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
    cells.setFamily(QStringLiteral("Arial"));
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

selectform::~selectform() { closeCursor(); }

QString selectform::expand(const QString& item, bool apostrophes)
{
    QString s = item;
    if (apostrophes) s.replace(QLatin1Char('\''), QLatin1Char(','));
    // "!" before a name is the cursor's prefix; "!=" stays the operator.
    static const QRegularExpression bang(QStringLiteral("!(?=[A-Za-z_\"])"));
    s.replace(bang, kPrefix);
    return s.trimmed();
}

bool selectform::Init(const engine::Value& tnIdBegin, const QString& ltcDbf_Out, const QString& ltcField_In,
                      const QString& ltcField_Out, const QString& ltcField_Select, const QString& ltcField_Show,
                      const QString& ltcStore_Type, const QString& ltcFilter, const QString& ltcIndex,
                      const QString& ltcColumn_Length, const QString& ltcHeader_Caption, const QString& ltcColor,
                      bool ltlMultiMark)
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
    if (ltlMultiMark) MultiMark = true;
    NameSelect = kCursor;

    // One picker window per source, each with its own remembered place and height.
    setObjectName(kWindowPrefix + Dbf_Out.trimmed());
    opener_ = activeForm();
    runOpeningSteps();

    shown_.clear();
    for (const QString& item : Field_Show.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty()) shown_.append(item.trimmed());
    if (MultiMark) shown_.append(QStringLiteral("!") + kTmpMark);

    columns_.clear();
    if (!buildCursor(ltcColor)) return false;
    oGrid->setRecordSource(kCursor);
    position();

    QString lengths = ltcColumn_Length.trimmed().isEmpty() ? Column_Length : ltcColumn_Length;
    if (lengths.trimmed().isEmpty()) {
        QStringList fifty;
        for (int i = 0; i < shown_.size(); ++i) fifty << QString::number(kDefaultWidth);
        lengths = fifty.join(QLatin1Char(','));
    }
    const QStringList widths = lengths.split(QLatin1Char(','));
    const QStringList captions =
        (ltcHeader_Caption.isEmpty() ? Header_Caption : ltcHeader_Caption).split(QLatin1Char(','));
    gridWidth_ = kGridBase + (MultiMark ? kMarkWidth : 0);
    for (int n = 1; n <= shown_.size(); ++n) {
        double w = 0;
        if (!engine::parseNumber(widths.value(n - 1).trimmed(), &w)) w = 0;
        gridWidth_ += int(w);
        Column(n, shown_.at(n - 1), int(w), captions.value(n - 1).trimmed());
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

QString selectform::sourceTable(QString* error)
{
    engine::Session& s = core::session();
    const QString name = Dbf_Out.trimmed();
    engine::Alias* a = s.alias(name);
    if (!a && !name.isEmpty()) {
        engine::Session::SelectGuard guard(s);
        a = s.use(name);
    }
    if (!a) {
        *error = kNoSource.arg(name);
        return {};
    }
    return a->container()->storageName(a->tableName()) + QStringLiteral(" AS ") + engine::quoteId(a->name());
}

bool selectform::buildCursor(const QString& ltcColor)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    QString error;
    const QString from = sourceTable(&error);
    if (from.isEmpty()) {
        core::ui().message(kBuildFailed.arg(Dbf_Out.trimmed(), error), kErrorTitle, core::Icon::Stop);
        return false;
    }
    QString fields = Field_Select.trimmed();
    if (fields.isEmpty() || fields == QStringLiteral("*")) {
        QStringList all;
        for (const engine::Field& f : s.alias(Dbf_Out.trimmed())->schema().fields()) all << engine::quoteId(f.name);
        fields = all.join(QStringLiteral(", "));
    }
    // Filter, grouping and order are the program's own SQL over the source's columns.
    QString sql = QStringLiteral("SELECT 0 AS %1, '' AS %2, 0 AS %3, %4 FROM %5 WHERE _deleted = 0")
                      .arg(kIdAdd, kTmpMark, kForeColor, fields, from);
    if (!Filter.trimmed().isEmpty()) sql += QStringLiteral(" AND (%1)").arg(Filter.trimmed());
    if (!Field_Group.trimmed().isEmpty()) sql += QStringLiteral(" GROUP BY ") + Field_Group.trimmed();
    if (!Index.trimmed().isEmpty()) sql += QStringLiteral(" ORDER BY ") + Index.trimmed();
    engine::Schema hints;
    hints.append(engine::Field::make(kIdAdd, engine::FieldType::Numeric, 4));
    hints.append(engine::Field::make(kTmpMark, engine::FieldType::Character, 1));
    hints.append(engine::Field::make(kForeColor, engine::FieldType::Numeric, 10));
    engine::Alias* c = s.query(sql, kCursor, {}, hints);
    if (!c) {
        core::ui().message(kBuildFailed.arg(Dbf_Out.trimmed(), s.lastError()), kErrorTitle, core::Icon::Stop);
        return false;
    }
    cursorOpen_ = true;
    if (!ltcColor.trimmed().isEmpty()) {
        // The colour condition is the program's own SQL over the cursor's columns.
        const QString update = QStringLiteral("UPDATE %1 AS SelectBase SET %2 = %3 WHERE _deleted = 0 AND (%4)")
                                   .arg(c->container()->storageName(c->tableName()), kForeColor)
                                   .arg(kRed)
                                   .arg(expand(ltcColor, false));
        if (!s.execute(update))
            core::ui().message(kBuildFailed.arg(Dbf_Out.trimmed(), s.lastError()), kErrorTitle, core::Icon::Stop);
        s.bump();
        c->refresh();
    }
    // Shown items that are expressions become columns of their own, computed once.
    computed_.clear();
    QStringList computed;
    for (const QString& item : shown_) {
        const QString source = expand(item);
        const QString plain = plainName(source);
        if ((plain.isEmpty() || !c->has(plain)) && !computed.contains(source, Qt::CaseInsensitive))
            computed.append(source);
    }
    if (!computed.isEmpty() && !addComputed(computed)) return false;
    c = s.alias(kCursor);
    if (c) c->goTop();
    return c != nullptr;
}

bool selectform::addComputed(const QStringList& sources)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    engine::Alias* c = s.alias(kCursor);
    if (!c) return false;
    const qint64 at = c->eof() ? 0 : c->recNo();
    QStringList list;
    for (const engine::Field& f : c->schema().fields()) list << QStringLiteral("SelectBase.") + engine::quoteId(f.name);
    QStringList names;
    for (const QString& source : sources) {
        QString name = QStringLiteral("Show_%1").arg(computed_.size() + names.size() + 1);
        for (int k = 2; c->has(name) || names.contains(name, Qt::CaseInsensitive); ++k)
            name = QStringLiteral("Show_%1_%2").arg(computed_.size() + names.size() + 1).arg(k);
        names << name;
        list << QStringLiteral("(%1) AS %2").arg(source, engine::quoteId(name));
    }
    // The cursor read again in its record order, with a column for each expression.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 AS SelectBase WHERE _deleted = 0 ORDER BY rowid")
                            .arg(list.join(QStringLiteral(", ")), c->container()->storageName(c->tableName()));
    engine::Alias* made = s.query(sql, kCursor);
    if (!made) {
        core::ui().message(kBuildFailed.arg(Dbf_Out.trimmed(), s.lastError()), kErrorTitle, core::Icon::Stop);
        return false;
    }
    for (int k = 0; k < sources.size(); ++k) computed_.insert(sources.at(k).toUpper(), names.at(k));
    if (at > 0) made->go(at);
    oGrid->setRecordSource(kCursor);
    return true;
}

void selectform::position()
{
    engine::Alias* c = core::session().alias(kCursor);
    if (!c) return;
    c->goTop();
    if (IdBegin.isNull() || IdBegin.isEmpty() || Field_Out.trimmed().isEmpty() || !c->has(Field_Out.trimmed()))
        return;
    // The start key is a value of the program's, compared as a bound parameter.
    if (!c->locate(engine::quoteId(Field_Out.trimmed()) + QStringLiteral(" = ?"), {IdBegin}) || !c->found())
        c->goTop();
}

bool selectform::Column(int ltnNumberColumn, const QString& ltnNameField, int ltnWidth, const QString& ltcHeaderCaption)
{
    if (ltnNumberColumn < 1) return true;
    const int i = ltnNumberColumn - 1;
    if (i >= columns_.size()) columns_.resize(i + 1);
    ShownColumn& col = columns_[i];
    const QString source = expand(ltnNameField);
    engine::Alias* c = core::session().alias(kCursor);
    const QString plain = plainName(source);
    if (c && !plain.isEmpty() && c->has(plain)) {
        col.field = c->schema().find(plain)->name;
    } else {
        // An expression not computed yet gets a column of the cursor.
        if (!computed_.contains(source.toUpper())) addComputed({source});
        col.field = computed_.value(source.toUpper());
    }
    col.source = source;
    col.caption = ltcHeaderCaption;
    col.width = source.compare(kMarkSource, Qt::CaseInsensitive) == 0 ? kMarkWidth : ltnWidth;
    applyColumns();
    return true;
}

void selectform::applyColumns()
{
    engine::Alias* c = core::session().alias(kCursor);
    oGrid->clearDesignedColumns();
    for (const ShownColumn& col : columns_) {
        int alignment = 0; // by the data type: numbers right, logicals and the mark centred
        if (col.source.compare(kMarkSource, Qt::CaseInsensitive) == 0) {
            alignment = 2;
        } else if (const engine::Field* f = c ? c->schema().find(col.field) : nullptr) {
            if (engine::isNumericType(f->type)) alignment = 1;
            else if (f->type == engine::FieldType::Logical) alignment = 2;
        }
        oGrid->addColumn(kPrefix + col.field, col.caption, col.width, alignment);
    }
    for (int i = 0; i < columns_.size(); ++i) {
        // A column without a width shows nothing, as a column of no pixels would.
        oGrid->setColumnHidden(i, columns_.at(i).width <= 0);
        if (columns_.at(i).width > 0) oGrid->setColumnWidth(i, columns_.at(i).width);
    }
}

QString selectform::columnSource(int n) const { return n >= 1 && n <= columns_.size() ? columns_.at(n - 1).source : QString(); }

QString selectform::columnField(int n) const { return n >= 1 && n <= columns_.size() ? columns_.at(n - 1).field : QString(); }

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
        const bool marked = c->field(kTmpMark).toString().trimmed() == kMark;
        if (marked) {
            c->setField(kTmpMark, engine::Value::text(QString()));
        } else {
            c->setFields({{kTmpMark, engine::Value::text(kMark)}, {kIdAdd, engine::Value::number(Nomer + 1)}});
            ++Nomer;
        }
    }
    if (ltlDnArrow) {
        // Down as the key would move: the last row stays current.
        const qint64 at = c->recNo();
        if (!c->skip(1) || c->eof()) c->go(at);
    }
    oGrid->aliasModel()->invalidateRows();
    oGrid->syncToAlias();
}

void selectform::GoPrint() { ui::GoPrint(NameReport, QString(), WidPrint); }

bool selectform::Ok()
{
    if (!cmdOk->isEnabled()) return false;
    engine::Session& s = core::session();
    engine::Alias* c = s.alias(kCursor);
    if (!c || c->eof()) return false;
    const QString out = Field_Out.trimmed();
    if (!c->has(out)) {
        core::ui().message(kNoResultField.arg(out), kErrorTitle, core::Icon::Stop);
        return false;
    }
    const engine::Value v = c->field(out);
    {
        engine::Session::SelectGuard guard(s);
        if (!storeResult(v)) return false;
        chosen_ = true;
        result_ = v;
        if (!OtherReplace.trimmed().isEmpty()) {
            // A command of the registry, never text run as code.
            s.select(kCursor);
            runCommand(OtherReplace.trimmed());
        }
    }
    if (ReleaseForm) Release();
    return true;
}

void selectform::Cancel() { Release(); }

bool selectform::storeResult(const engine::Value& v)
{
    if (Store_Type.trimmed().compare(QStringLiteral("Field"), Qt::CaseInsensitive) != 0)
        return assignVariable(Field_In.trimmed(), v);
    const QString target = Field_In.trimmed();
    const int dot = target.indexOf(QLatin1Char('.'));
    engine::Alias* t = dot > 0 ? core::session().alias(target.left(dot).trimmed()) : nullptr;
    const QString field = dot > 0 ? target.mid(dot + 1).trimmed() : QString();
    if (!t || !t->has(field)) {
        core::ui().message(kNoTarget.arg(target), kErrorTitle, core::Icon::Stop);
        return false;
    }
    if (!t->setField(field, v)) {
        core::ui().message(kNoTarget.arg(target) + QStringLiteral("\n") + t->lastError(), kErrorTitle,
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
        QObject* o = nullptr;
        if (parts.first().trimmed().compare(QLatin1String("Thisform"), Qt::CaseInsensitive) == 0) o = opener_.data();
        else o = findWindow(parts.first().trimmed());
        for (int i = 1; o && i < parts.size() - 1; ++i) o = memberNamed(o, parts.at(i).trimmed());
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
            // The clicked row is the one marked.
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

QVariant openSelectForm(const FormArgs& args)
{
    selectform form(mainWindow());
    auto text = [&args](int i) { return args.value(i).toString(); };
    if (!form.Init(valueOf(args.value(0)), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8),
                   text(9), text(10), text(11), args.value(12).toBool()))
        return {};
    form.ShowModal();
    return form.chosen() ? toVariant(form.result()) : QVariant();
}

void registerPickerForms()
{
    // The picker's window is "Select" followed by its source table, one per source.
    registerForm(QStringLiteral("SelectForm"), selectform::kWindowPrefix, openSelectForm);
    registerForm(QStringLiteral("Locate"), locate::kWindowName, openLocate);
    registerForm(QStringLiteral("Month"), kMonthWindowName, openMonth);
}

} // namespace ui
