/*
 * Builds modal pickers that turn a user's choice into a stored value or a path. The cursor pickers
 * first check their text settings against the source table's schema, then query a private cursor
 * under a unique name, and the session's current record in that cursor is the state shared by
 * list, marks and result. A picker's Init() or Load() must therefore succeed before its choosing
 * methods have a row to work on. In `select`, list events move the cursor, Insert() marks its
 * record, and Ok() reads the key from it, stores it and may release the form. `selectedit` hands
 * its checked settings to its base class, while `selectdisk` uses no cursor and passes its result
 * on through `SelectDisk` and `Action`.
 */
#include "ui/month/ListPickers.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/month/PickerTerms.h"
#include "engine/Session.h"
#include "ui/grid/ogrid.h"
#include "ui/print/GoPrint.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStorageInfo>
#include <QUuid>
#include <QVBoxLayout>

namespace ui::forms {

using engine::Value;

namespace {

// These two columns are added to the picker cursor in front of the source's own: the first holds
// the number a row got when it was marked, the second the mark itself.
const QString kIdAdd = QStringLiteral("IdAdd");
const QString kTmpMark = QStringLiteral("tmpMark");

// Eight characters of a unique name, as the run time's unique names give them.
QString uniqueEight()
{
    // Id128 gives 32 hex digits without braces or dashes, so the first eight are plain letters and
    // digits that can go straight into a cursor name: "3f2504e0..." becomes "3F2504E0".
    return QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
}

// Finds the source table among the open aliases or opens it on demand. The guard keeps the
// caller's work area selected while use() runs. Returns null for a blank name that matches no
// alias or when opening fails, so callers must test the result. The pickers close only their own
// cursors, so a table opened here stays open after them.
engine::Alias* sourceAlias(const QString& name)
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(name.trimmed());
    if (!a && !name.trimmed().isEmpty()) {
        engine::Session::SelectGuard guard(s);
        a = s.use(name.trimmed());
    }
    return a;
}

// Returns false in every case, so a failed check can report itself and leave the caller in one
// statement: return bad(...).
bool bad(const QString& setting, const QString& why)
{
    core::ui().message(kBadSetting.arg(setting, why), kPickerErrorTitle, core::Icon::Stop);
    return false;
}

// A shown item: "!Name", "Alias.Name" or "trim(!Name)" (upper and lower too) over the cursor.
bool shownItem(const QString& item, const engine::Schema& schema, QString* column, QString* function)
{
    // Traced for "trim(!Name)": the opening part "trim(" has 5 characters and the text 11, so
    // mid(5, 5) leaves "!Name", and dropping the "!" gives "Name". "Alias.Name" is cut after its
    // last dot to the same result. The alias part is not compared with anything; only the column
    // must exist in the schema.
    QString s = item.trimmed();
    function->clear();
    for (const char* f : {"trim", "upper", "lower", "alltrim"}) {
        const QString open = QString::fromLatin1(f) + QLatin1Char('(');
        if (s.startsWith(open, Qt::CaseInsensitive) && s.endsWith(QLatin1Char(')'))) {
            *function = QString::fromLatin1(f);
            // One function at most is unwrapped. A nested call would leave its parentheses in the
            // text, which then has to match a column name as it stands.
            s = s.mid(open.size(), s.size() - open.size() - 1).trimmed();
            break;
        }
    }
    if (s.startsWith(QLatin1Char('!'))) s = s.mid(1);
    if (const int dot = s.lastIndexOf(QLatin1Char('.')); dot >= 0) s = s.mid(dot + 1);
    // The name is taken from the schema rather than from the setting, so later lookups use the
    // column's own spelling.
    const engine::Field* f = schema.find(s.trimmed());
    if (!f) return false;
    *column = f->name;
    return true;
}

} // namespace

namespace {

// Pairs a global's name with the code that converts a value to that global's type. The setters
// capture nothing, which is what lets the lambdas be held as plain function pointers. A new target
// needs an entry in the table below, since lookups go nowhere else.
struct DeclaredVariable
{
    const char* name;
    void (*set)(const Value&);
};

// The globals a picker may store its key into by name.
const DeclaredVariable kDeclared[] = {
    {"pReturnForm", [](const Value& v) { core::globals().pReturnForm = v.toString().trimmed(); }},
    {"cLocate", [](const Value& v) { core::globals().cLocate = v.toString(); }},
    {"pcNumberReport", [](const Value& v) { core::globals().pcNumberReport = v.toString(); }},
    {"pnIdHB", [](const Value& v) { core::globals().pnIdHB = v.toDouble(); }},
    {"pnIdEdit", [](const Value& v) { core::globals().pnIdEdit = v.toDouble(); }},
};

// Compares without regard to case or surrounding blanks. The pointer refers to the static table,
// so it stays valid for the whole run; null means the name is not declared.
const DeclaredVariable* declared(const QString& name)
{
    for (const DeclaredVariable& d : kDeclared)
        if (name.trimmed().compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

} // namespace

// Lets `selectedit` refuse an unknown target while it is being set up. `select` makes no such
// check in Init() and learns of it only when Ok() tries to store.
bool isDeclaredVariable(const QString& name)
{
    return declared(name) != nullptr;
}

// False means that nothing was stored because the name is not in the table. Conversion to the
// global's type happens inside the setter and is not reported here.
bool storeDeclaredVariable(const QString& name, const Value& v)
{
    const DeclaredVariable* d = declared(name);
    if (!d) return false;
    d->set(v);
    return true;
}

// --- select ---

select::select(QWidget* parent, const QString& name) : oform(name, parent)
{
    setWindowTitle(kCaption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lstSelect = new QListWidget(this);
    lstSelect->setObjectName(QStringLiteral("lstSelect"));
    lstSelect->setTextElideMode(Qt::ElideRight);
    // Two filters are needed because key presses go to the list widget itself, while mouse presses
    // go to its viewport.
    lstSelect->installEventFilter(this);
    lstSelect->viewport()->installEventFilter(this);
    layout->addWidget(lstSelect, 1);
    auto* buttons = new QHBoxLayout;
    cmdOk = new QPushButton(kOk, this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(kCancel, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // In a dialog an auto-default button can react to Enter. Turning this off leaves Enter to the
    // list's own handling in eventFilter().
    for (QPushButton* b : {cmdOk, cmdCancel})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(lstSelect, &QListWidget::itemDoubleClicked, this, [this] { Ok(); });
    // Keeps the cursor on the record behind the current row. Row n is the n-th record after the
    // top because fill() adds one item per record in cursor order: row 3 means goTop() and then
    // skip(3). Row -1, which means no current item, leaves the cursor where it is.
    connect(lstSelect, &QListWidget::currentRowChanged, this, [this](int row) {
        if (engine::Alias* c = core::session().alias(NameSelect); c && row >= 0) {
            c->goTop();
            if (row > 0) c->skip(row);
        }
    });
    resize(360, 320);
}

select::~select()
{
    // Covers a form destroyed without an accepted close; after a normal close the cursor is
    // already gone and this does nothing.
    closeCursor();
}

// Blank arguments leave the matching settings as they were, and a null first key leaves `IdBegin`.
// The order matters: the settings and the cursor name must be in place before buildCursor() reads
// them, and fill() needs the finished cursor. On false the list has not been filled.
bool select::Init(const Value& first, const QString& target, const QString& storeType, const QString& filter)
{
    if (!target.trimmed().isEmpty()) Field_In = target.trimmed();
    if (!storeType.trimmed().isEmpty()) Store_Type = storeType.trimmed();
    if (!filter.trimmed().isEmpty()) Filter = filter.trimmed();
    if (!first.isNull()) IdBegin = first;
    NameSelect = QStringLiteral("sel_") + uniqueEight();
    runOpeningSteps();
    if (!buildCursor()) return false;
    fill();
    return true;
}

// Checks each setting against the source schema before any text enters the statement, then runs it
// into `NameSelect` and works out which columns the list shows. For columns Code and Name the
// result has the shape SELECT 0 AS IdAdd, ' ' AS tmpMark, Code, Name FROM table WHERE _deleted =
// 0, followed by the optional parts.
bool select::buildCursor()
{
    engine::Session& s = core::session();
    // The work area selected before the call is kept, although opening the source and running the
    // query may select others.
    engine::Session::SelectGuard guard(s);
    engine::Alias* src = sourceAlias(Dbf_Out);
    if (!src) return bad(QStringLiteral("Dbf_Out"), Dbf_Out);
    const engine::Schema schema = src->schema();
    QString fields, group, order, why;
    if (Field_Select.trimmed().isEmpty() || Field_Select.trimmed() == QStringLiteral("*")) {
        QStringList all;
        for (const engine::Field& f : schema.fields())
            all << engine::quoteId(f.name);
        fields = all.join(QStringLiteral(", "));
    } else if (!core::month::columnList(Field_Select, schema, false, &fields, &why)) {
        return bad(QStringLiteral("Field_Select"), why);
    }
    core::month::SqlTerm where;
    if (!core::month::parseCondition(Filter, schema, &where, &why)) return bad(QStringLiteral("Filter"), why);
    if (!core::month::columnList(Field_Group, schema, false, &group, &why))
        return bad(QStringLiteral("Field_Group"), why);
    if (!core::month::columnList(Index, schema, true, &order, &why)) return bad(QStringLiteral("Index"), why);
    QString sql = QStringLiteral("SELECT 0 AS %1, ' ' AS %2, %3 FROM %4 WHERE _deleted = 0")
                      .arg(kIdAdd, kTmpMark, fields, src->container()->storageName(src->tableName()));
    // The parentheses keep an OR inside the filter from escaping the _deleted test: without them
    // "_deleted = 0 AND a OR b" would also return deleted rows for which b holds.
    if (!where.sql.isEmpty()) sql += QStringLiteral(" AND (") + where.sql + QLatin1Char(')');
    if (!group.isEmpty()) sql += QStringLiteral(" GROUP BY ") + group;
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
    // The number and mark columns are constants in the statement and belong to no table column, so
    // their types and widths are supplied here.
    engine::Schema hints;
    hints.append(engine::Field::make(kIdAdd, engine::FieldType::Numeric, 4));
    hints.append(engine::Field::make(kTmpMark, engine::FieldType::Character, 1));
    engine::Alias* c = s.query(sql, NameSelect, where.params, hints);
    if (!c) return bad(Dbf_Out, s.lastError());
    // The shown items are columns of the cursor.
    shown_.clear();
    functions_.clear();
    QStringList items = Field_Show.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The mark goes last in the row text, and only when marking of several rows is switched on. It
    // passes through the same column check as the configured items.
    if (MultiMark) items << QStringLiteral("!") + kTmpMark;
    for (const QString& item : std::as_const(items)) {
        QString col, fn;
        if (!shownItem(item, c->schema(), &col, &fn)) {
            // The cursor already exists at this point, so it is closed before the message and a
            // failed Init() leaves none open.
            s.close(NameSelect);
            return bad(QStringLiteral("Field_Show"), item);
        }
        shown_ << col;
        functions_ << fn;
    }
    // With nothing configured to show, the first source column is used. Positions 0 and 1 are the
    // number and mark columns, so that column is at index 2.
    if (shown_.isEmpty() && c->schema().size() > 2) {
        shown_ << c->schema().at(2).name;
        functions_ << QString();
    }
    // The first key: its row is current, else the first row.
    c->goTop();
    // A null or empty first key, or a key column that is absent from the cursor, skips the search
    // and leaves the first row current. A failed search may have moved the cursor, hence the
    // second goTop().
    if (!IdBegin.isNull() && !IdBegin.isEmpty() && c->has(Field_Out.trimmed()))
        if (!c->locate(engine::quoteId(Field_Out.trimmed()) + QStringLiteral(" = ?"), {IdBegin}) ||
            !c->found())
            c->goTop();
    return true;
}

// Builds the text of the cursor's current record, so the caller positions the cursor first.
// `shown_` and `functions_` run in parallel, and buildCursor() fills them together.
QString select::itemText()
{
    engine::Alias* c = core::session().alias(NameSelect);
    QStringList parts;
    for (int i = 0; i < shown_.size(); ++i) {
        QString v = c->field(shown_.at(i)).toString();
        const QString& fn = functions_.at(i);
        if (fn == QLatin1String("upper"))
            v = v.toUpper();
        else if (fn == QLatin1String("lower"))
            v = v.toLower();
        // Each part but the last loses its padding; the last is trimmed only if it has a function.
        // "trim" and "alltrim" need no branch of their own for that reason. With Code "01 ", Name
        // "Pen  " and mark "+", the row reads "01  Pen  +", joined by two blanks.
        if (!fn.isEmpty() || i + 1 < shown_.size()) v = v.trimmed();
        parts << v;
    }
    return parts.join(QStringLiteral("  "));
}

// Rebuilds the list from the cursor and puts both back on the record that was current. Insert()
// relies on this to stay on its row after a mark changes.
void select::fill()
{
    engine::Alias* c = core::session().alias(NameSelect);
    const qint64 at = c && !c->eof() ? c->recNo() : 0;
    // The loop walks the cursor while items are added. Without the blocker, clearing the list or
    // setting the current row would fire currentRowChanged, whose handler moves that same cursor.
    QSignalBlocker block(lstSelect);
    lstSelect->clear();
    int current = -1;
    for (c->goTop(); c && !c->eof(); c->skip(1)) {
        auto* item = new QListWidgetItem(itemText(), lstSelect);
        item->setToolTip(item->text()); // the whole text where the list is narrower
        if (c->recNo() == at) current = lstSelect->count() - 1;
    }
    // With signals blocked, the list cannot move the cursor, so it is restored by hand. Zero
    // stands for "was past the end" and leads to the first record, which agrees with row 0 being
    // selected below.
    if (at > 0)
        c->go(at);
    else
        c->goTop();
    const bool empty = lstSelect->count() == 0;
    // Choosing stays possible on an empty list: Ok() then stores the key column's empty value.
    cmdOk->setEnabled(true);
    if (!empty) lstSelect->setCurrentRow(current < 0 ? 0 : current);
}

QStringList select::items() const
{
    QStringList out;
    for (int i = 0; i < lstSelect->count(); ++i)
        out << lstSelect->item(i)->text();
    return out;
}

// Toggles the mark on the current record. Numbers follow the order of marking, not of the rows,
// and `Nomer` never goes down here: after marks 1, 2 and 3, clearing the second and marking it
// again gives it 4. Clearing a mark leaves the record's number as it was.
void select::Insert()
{
    engine::Session& s = core::session();
    engine::Alias* c = s.alias(NameSelect);
    if (!c || c->eof()) return;
    engine::Session::SelectGuard guard(s);
    if (c->field(kTmpMark).toString().trimmed() == kMark) {
        c->setField(kTmpMark, Value::text(QString()));
    } else {
        c->setFields({{kTmpMark, Value::text(kMark)}, {kIdAdd, Value::number(Nomer + 1)}});
        ++Nomer;
    }
    fill();
}

// Stores the key of the current record and then closes the form if `ReleaseForm` is set. False
// leaves the form open with `chosen_` not set by this call, because that flag is raised only after
// the store succeeded.
bool select::Ok()
{
    engine::Session& s = core::session();
    engine::Alias* c = s.alias(NameSelect);
    if (!c) return false;
    const QString out = Field_Out.trimmed();
    // An empty list stores the key column's empty value.
    Value v = c->eof() || !c->has(out) ? Value::number(0) : c->field(out);
    if (c->eof() && c->has(out)) v = Value::emptyOf(c->schema().find(out)->type);
    {
        engine::Session::SelectGuard guard(s);
        // The comparison is exact, so any other spelling or value is treated as a variable target.
        // `StoreVariable` is not consulted for "Field", which is the default type.
        if (Store_Type.trimmed() == QStringLiteral("Field")) {
            const QString target = Field_In.trimmed();
            // "Orders.ClientId" splits at the first dot into alias "Orders" and field "ClientId".
            // The alias must already be open, since it is looked up and not opened here.
            const int dot = target.indexOf(QLatin1Char('.'));
            engine::Alias* t = s.alias(dot > 0 ? target.left(dot) : target);
            const QString field = dot > 0 ? target.mid(dot + 1).trimmed() : QString();
            if (!t || !t->has(field) || !t->setField(field, v)) {
                core::ui().message(kNoTarget.arg(target), kPickerErrorTitle, core::Icon::Stop);
                return false;
            }
        } else if (StoreVariable) {
            StoreVariable(v);
        } else if (!storeDeclaredVariable(Field_In, v)) {
            core::ui().message(kNoTarget.arg(Field_In), kPickerErrorTitle, core::Icon::Stop);
            return false;
        }
        chosen_ = true;
        // Runs after the store, so the command can already see the new value in its target.
        if (!OtherReplace.trimmed().isEmpty()) {
            // A command of the registry, with the picker cursor as the current work area.
            s.select(NameSelect);
            runCommand(OtherReplace.trimmed(), {NameSelect});
        }
    }
    // Stands outside the block above so that the guard has ended, and with it the temporary work
    // area selection, before closing the form closes the cursor.
    if (ReleaseForm) Release();
    return true;
}

void select::GoPrint()
{
    if (NameReport.trimmed().isEmpty()) {
        core::ui().message(kNoReport, kPrintTitle, core::Icon::Exclamation);
        return;
    }
    // Takes the session's selected work area, not `NameSelect`; what is selected when this is
    // called decides what gets printed.
    engine::Alias* a = core::session().selected();
    if (!a || a->count() == 0) {
        core::ui().message(kNoData, kPrintTitle, core::Icon::Exclamation);
        return;
    }
    // The ui:: prefix is required: inside this method a plain GoPrint names the member itself.
    ui::GoPrint(NameReport.trimmed(), a->name(), WidPrint);
}

bool select::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are taken here before the list handles them, and returning true stops them there. Other
    // keys fall through, so arrow keys still move the row.
    if (watched == lstSelect && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Ok();
            return true;
        case Qt::Key_Escape:
            Cancel();
            return true;
        case Qt::Key_Insert:
            Insert();
            return true;
        default:
            break;
        }
    }
    if (watched == lstSelect->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (QListWidgetItem* item = lstSelect->itemAt(at)) {
            // Making the item current moves the cursor through currentRowChanged, so Insert()
            // marks the row under the pointer rather than the one selected earlier. A right click
            // below the last item is swallowed without any change.
            lstSelect->setCurrentItem(item);
            Insert();
        }
        return true;
    }
    return oform::eventFilter(watched, event);
}

void select::closeEvent(QCloseEvent* e)
{
    oform::closeEvent(e);
    // A refused close keeps the form alive, and the form still needs its cursor.
    if (e->isAccepted()) closeCursor();
}

void select::closeCursor()
{
    // The alias test makes repeated calls harmless, which matters because both the close event and
    // the destructor come here.
    if (!NameSelect.isEmpty() && core::session().alias(NameSelect)) core::session().close(NameSelect);
}

// --- selectedit ---

selectedit::selectedit(QWidget* parent) : selectform(parent)
{
    oGrid->installEventFilter(this);
    // Null tells Init() to derive a receiver from the target name. A caller that wants its own
    // receiver sets it between construction and Init().
    StoreVariable = nullptr;
}

// Checks the same kinds of settings as `select`, but builds no cursor itself: it writes the
// checked forms back into the members and lets the base class do the rest. Nothing is written back
// until all the column lists and the filter have passed.
bool selectedit::Init(const Value& first, const QString& target, const QString& storeType,
                      const QString& filter)
{
    engine::Alias* src = sourceAlias(Dbf_Out);
    if (!src) return bad(QStringLiteral("Dbf_Out"), Dbf_Out);
    const engine::Schema schema = src->schema();
    const QString f = filter.trimmed().isEmpty() ? Filter : filter.trimmed();
    QString why, group, order, fields;
    core::month::SqlTerm where;
    if (!core::month::parseCondition(f, schema, &where, &why)) return bad(QStringLiteral("Filter"), why);
    if (!core::month::columnList(Field_Group, schema, false, &group, &why))
        return bad(QStringLiteral("Field_Group"), why);
    if (!core::month::columnList(Index, schema, true, &order, &why)) return bad(QStringLiteral("Index"), why);
    if (Field_Select.trimmed() != QStringLiteral("*") && !Field_Select.trimmed().isEmpty() &&
        !core::month::columnList(Field_Select, schema, false, &fields, &why))
        return bad(QStringLiteral("Field_Select"), why);
    // The grid picker builds its statement from these checked forms.
    Filter = core::month::inlined(where);
    Field_Group = group;
    Index = order;
    // `fields` stays empty when all columns are wanted, and then the original "*" or blank setting
    // goes through to the base.
    if (!fields.isEmpty()) Field_Select = fields;
    const QString store = storeType.trimmed().isEmpty() ? Store_Type : storeType.trimmed();
    const QString into = target.trimmed().isEmpty() ? Field_In : target.trimmed();
    if (store != QStringLiteral("Field") && !StoreVariable) {
        // A variable target is one of the declared globals.
        if (!isDeclaredVariable(into)) return bad(QStringLiteral("Field_In"), into);
        // The name is captured by value because the function is kept and called after Init() has
        // returned.
        StoreVariable = [into](const Value& v) { storeDeclaredVariable(into, v); };
    }
    return selectform::Init(first, Dbf_Out, into, Field_Out, Field_Select, Field_Show, store, QString(),
                            QString(), Column_Length, Header_Caption, QString(), MultiMark);
}

bool selectedit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == oGrid && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            ke->modifiers() == Qt::NoModifier) {
            Ok();
            return true;
        }
    }
    return selectform::eventFilter(watched, event);
}

void selectedit::keyPressEvent(QKeyEvent* e)
{
    // Ins anywhere in the form marks the current row and moves on.
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        Insert(true);
        return;
    }
    selectform::keyPressEvent(e);
}

// --- ofrmselect ---

ofrmselect::ofrmselect(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    grdList = new ogrid(this, QStringLiteral("grdList"));
    grdList->NameCommandButton.clear();
    // Keeps a double click from starting an edit in the cell, since here it opens the row.
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->verticalHeader()->hide();
    grdList->installEventFilter(this);
    connect(grdList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) Open();
    });
    layout->addWidget(grdList, 1);
    shpPoisk = new QFrame(this);
    shpPoisk->setObjectName(QStringLiteral("shpPoisk"));
    shpPoisk->setFrameShape(QFrame::StyledPanel);
    auto* frame = new QHBoxLayout(shpPoisk);
    frame->setContentsMargins(4, 3, 4, 3);
    lblPoisk = new QLabel(shpPoisk);
    lblPoisk->setObjectName(QStringLiteral("lblPoisk"));
    // The label starts out empty; the fixed minimum of one text line keeps the search panel from
    // changing height when typing begins.
    lblPoisk->setMinimumHeight(lblPoisk->fontMetrics().height());
    frame->addWidget(lblPoisk);
    layout->addWidget(shpPoisk);
    auto* buttons = new QHBoxLayout;
    cmdOk = new QPushButton(kOpen, this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(kExit, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdOk, cmdCancel})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { Open(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Release(); });
    resize(420, 500);
}

ofrmselect::~ofrmselect()
{
    if (!NameCursorDbf.isEmpty() && core::session().alias(NameCursorDbf)) {
        // The grid is a child widget and is destroyed after this body has run, so it is detached
        // first and does not refer to a closed cursor.
        grdList->setRecordSource(QString());
        core::session().close(NameCursorDbf);
    }
}

// Checks the settings, queries the cursor, then binds the grid to it. The order column found here
// also becomes the shown column and the one that typeAhead() searches.
bool ofrmselect::Load()
{
    engine::Session& s = core::session();
    engine::Alias* src = sourceAlias(SelectDbf);
    if (!src) return bad(QStringLiteral("SelectDbf"), SelectDbf);
    const engine::Schema schema = src->schema();
    QString fields, why;
    if (SelectFields.trimmed().isEmpty() || SelectFields.trimmed() == QStringLiteral("*")) {
        QStringList all;
        for (const engine::Field& f : schema.fields())
            all << engine::quoteId(f.name);
        fields = all.join(QStringLiteral(", "));
    } else if (!core::month::columnList(SelectFields, schema, false, &fields, &why)) {
        return bad(QStringLiteral("SelectFields"), why);
    }
    QString order;
    if (!core::month::columnList(SelectOrder, schema, false, &order, &why))
        return bad(QStringLiteral("SelectOrder"), why);
    // Only the first order column counts. From "Name", "Code" in quotes the part before the comma
    // is taken, its quotes are removed, and Name is looked up. The list has passed columnList(),
    // so the lookup relies on that column being in the schema.
    orderColumn_ = order.isEmpty()
                       ? QString()
                       : schema.find(order.split(QLatin1Char(',')).first().remove(QLatin1Char('"')))->name;
    // A name set by the caller is kept; otherwise one such as "_3F2504E0" is made up, so that
    // several lists can be open at once.
    if (NameCursorDbf.trimmed().isEmpty()) NameCursorDbf = QStringLiteral("_") + uniqueEight();
    QString sql = QStringLiteral("SELECT %1%2 FROM %3 WHERE _deleted = 0")
                      .arg(fields, MultiSelect ? QStringLiteral(", 0 AS \"Marker\"") : QString(),
                           src->container()->storageName(src->tableName()));
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
    engine::Schema hints;
    hints.append(engine::Field::make(QStringLiteral("Marker"), engine::FieldType::Logical));
    engine::Alias* c = s.query(sql, NameCursorDbf, {}, hints);
    if (!c) return bad(SelectDbf, s.lastError());
    c->goTop();
    PoiskText.clear();
    grdList->setRecordSource(NameCursorDbf);
    // One column: the order expression's column (the first column without one).
    const QString shown = orderColumn_.isEmpty() ? c->schema().at(0).name : orderColumn_;
    grdList->clearDesignedColumns();
    // The header is the column's caption in its database, else its name.
    const QString caption = src->container() ? src->container()->caption(src->tableName(), shown) : QString();
    grdList->addColumn(NameCursorDbf + QLatin1Char('.') + shown,
                       caption.trimmed().isEmpty() ? shown : caption.trimmed(), 360, 0);
    grdList->horizontalHeader()->setStretchLastSection(true);
    // Nearly as tall as the main window but at least 300: a height of 900 gives 870, and 310 gives
    // 300 instead of 280. Without a main window the constructor's size stays.
    if (QWidget* main = mainWindow()) resize(width(), qMax(300, main->height() - 30));
    showSearch();
    grdList->syncToAlias();
    return true;
}

// Shows the value of the current row and comes back to the list; unlike select::Ok() it does not
// release the form. Does nothing when the cursor is missing or has no current record.
void ofrmselect::Open()
{
    grdList->setFocus();
    engine::Alias* c = core::session().alias(NameCursorDbf);
    if (!c || c->eof()) return;
    const QString value =
        c->field(orderColumn_.isEmpty() ? c->schema().at(0).name : orderColumn_).toString().trimmed();
    hide();
    setEnabled(false);
    core::ui().message(value, kCaption, core::Icon::Information);
    setEnabled(true);
    show();
}

void ofrmselect::showSearch()
{
    // The trimming affects only the display. A blank typed at the end still counts in `PoiskText`
    // and in the search, though the label does not show it.
    lblPoisk->setText(QLatin1Char(' ') + PoiskText.trimmed());
}

bool ofrmselect::typeAhead(QKeyEvent* e)
{
    engine::Alias* c = core::session().alias(NameCursorDbf);
    if (!c) return false;
    // Digits typed on the keypad carry an extra modifier flag, which is masked out so that they
    // count as plain keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Delete:
        PoiskText.clear();
        showSearch();
        return true;
    case Qt::Key_Backspace:
        // Shortens the search text without searching again, so the current row stays until the
        // next character is typed.
        PoiskText.chop(1);
        showSearch();
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Moving by hand ends the search: the next character starts a new word instead of
        // extending the old one.
        PoiskText.clear();
        showSearch();
        return false; // the grid moves as usual
    default:
        break;
    }
    // Combinations with Ctrl or Alt are left to the grid and the form.
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return false;
    const QString t = e->text();
    if (t.size() != 1 || orderColumn_.isEmpty()) return false;
    const QChar ch = t.at(0);
    static const QString kTaken = QStringLiteral(" \".,!№;%:?*()-+=\\|><[]");
    const char16_t u = ch.toLower().unicode();
    const bool letter = (u >= u'a' && u <= u'z') || (u >= u'а' && u <= u'я');
    if (!letter && !ch.isDigit() && !kTaken.contains(ch)) return false;
    // The longer text is tried before it is kept. With "Ab" typed so far and "c" pressed, the
    // first 3 characters of each trimmed value are compared with "Abc" in upper case, so "abcdef"
    // matches. The search starts at the top and thus finds the first match in list order.
    const QString wanted = PoiskText + ch;
    const qint64 at = c->eof() ? 0 : c->recNo();
    c->goTop();
    if (c->locate(
            QStringLiteral("upper(substr(trim(%1), 1, ?)) = upper(?)").arg(engine::quoteId(orderColumn_)),
            {Value::integer(wanted.size()), Value::text(wanted)}) &&
        c->found()) {
        PoiskText = wanted;
        showSearch();
    } else {
        // On a miss `PoiskText` keeps its old value and the cursor returns to its former record,
        // so one wrong key does not spoil the search. The key still counts as taken.
        core::ui().beep();
        if (at > 0) c->go(at);
    }
    grdList->syncToAlias();
    return true;
}

bool ofrmselect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdList && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            ke->modifiers() == Qt::NoModifier) {
            Open();
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            Release();
            return true;
        }
        // Comes after Enter and Escape. A false result, as for the arrow keys, lets the event
        // continue to the grid.
        if (typeAhead(ke)) return true;
    }
    return oform::eventFilter(watched, event);
}

// --- selectdisk ---

selectdisk::selectdisk(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint); // no close box
    current_ = QStorageInfo(QDir::currentPath()).rootPath();
    // Roots are kept with a closing slash throughout this form, so a receiver can append a file
    // name directly.
    if (!current_.endsWith(QLatin1Char('/'))) current_ += QLatin1Char('/');

    auto* layout = new QVBoxLayout(this);
    lstVolumes = new QListWidget(this);
    lstVolumes->setObjectName(QStringLiteral("lstVolumes"));
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        // Volumes that are not ready or are read-only are left out of the list.
        if (!v.isValid() || !v.isReady() || v.isReadOnly()) continue;
        const QString root =
            v.rootPath().endsWith(QLatin1Char('/')) ? v.rootPath() : v.rootPath() + QLatin1Char('/');
        // A volume without a label reports its root as its display name, and then the root is
        // shown once. A labelled one reads like "Data (D:/)".
        const QString name = v.displayName() == v.rootPath()
                                 ? root
                                 : v.displayName() + QStringLiteral(" (") + root + QLatin1Char(')');
        auto* item = new QListWidgetItem(name, lstVolumes);
        // The root travels with the item, so the choice does not have to be parsed out of the
        // shown text.
        item->setData(Qt::UserRole, root);
    }
    if (lstVolumes->count() > 0) lstVolumes->setCurrentRow(0);
    connect(lstVolumes, &QListWidget::itemDoubleClicked, this, [this] { chooseVolume(); });
    layout->addWidget(lstVolumes, 1);

    auto* current = new QHBoxLayout;
    lblCurrent = new QLabel(current_, this);
    lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    cmdCurrent = new QPushButton(QStringLiteral("Текущий диск"), this);
    cmdCurrent->setObjectName(QStringLiteral("cmdCurrent"));
    const bool present = QFileInfo(current_).isDir();
    cmdCurrent->setEnabled(present);
    lblCurrent->setEnabled(present);
    lblCurrent->installEventFilter(this);
    current->addWidget(cmdCurrent);
    current->addWidget(lblCurrent, 1);
    layout->addLayout(current);

    auto* buttons = new QHBoxLayout;
    cmdVolume = new QPushButton(kChoose, this);
    cmdVolume->setObjectName(QStringLiteral("cmdVolume"));
    cmdVolume->setEnabled(lstVolumes->count() > 0);
    cmdFolder = new QPushButton(kFolder, this);
    cmdFolder->setObjectName(QStringLiteral("cmdFolder"));
    cmdCancel = new QPushButton(kCancel, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdVolume, cmdCurrent, cmdFolder, cmdCancel})
        b->setAutoDefault(false);
    buttons->addWidget(cmdVolume);
    buttons->addWidget(cmdFolder);
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdVolume, &QPushButton::clicked, this, [this] { chooseVolume(); });
    connect(cmdCurrent, &QPushButton::clicked, this, [this] { chooseCurrent(); });
    connect(cmdFolder, &QPushButton::clicked, this, [this] { chooseOtherFolder(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Release(); });
    // A replaceable function, so the dialog can be swapped after construction without changing
    // chooseOtherFolder().
    chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, kFolder); };
    resize(380, 260);
}

// The common end of the three ways to choose; `SelectDisk` must be set before it is called. A set
// `Action` receives the form and takes over closing it, as Release() is then not called here.
void selectdisk::run()
{
    if (Action)
        Action(this);
    else
        Release();
}

void selectdisk::chooseVolume()
{
    if (QListWidgetItem* item = lstVolumes->currentItem()) {
        SelectDisk = item->data(Qt::UserRole).toString();
        run();
    }
}

void selectdisk::chooseCurrent()
{
    // A click on the label arrives through the event filter and bypasses the button, so the
    // button's enabled state has to be tested here.
    if (!cmdCurrent->isEnabled()) return;
    SelectDisk = current_;
    cmdCancel->setFocus();
    run();
}

void selectdisk::chooseOtherFolder()
{
    const QString folder = chooseFolder ? chooseFolder() : QString();
    // A cancelled dialog gives an empty text; the form then stays open and `SelectDisk` keeps its
    // value.
    if (folder.trimmed().isEmpty()) return;
    // On Windows "D:\Base" becomes "D:/Base" and then "D:/Base/", the same form as the volume
    // roots.
    SelectDisk = QDir::fromNativeSeparators(folder);
    if (!SelectDisk.endsWith(QLatin1Char('/'))) SelectDisk += QLatin1Char('/');
    run();
}

bool selectdisk::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the drive's label is a click on the current-drive button.
    if (watched == lblCurrent && event->type() == QEvent::MouseButtonPress) {
        chooseCurrent();
        return true;
    }
    return oform::eventFilter(watched, event);
}

void selectdisk::keyPressEvent(QKeyEvent* e)
{
    // Enter chooses the volume only while the list has the focus; elsewhere the base form decides
    // what the key does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && lstVolumes->hasFocus()) {
        chooseVolume();
        return;
    }
    oform::keyPressEvent(e);
}

} // namespace ui::forms
