/*
 * Lets a user choose a row of one table by its displayed text and stores that row's key in a field
 * or a form property. The key in the target is the truth and the text is derived from it:
 * Refresh() reads the key and looks up the text, while Valid() goes the other way, from text to
 * key. A row taken from the list or a picker is held in chosen_ with its text until Valid() writes
 * its key. Lookups run on the local engine or on a server, as server() decides. Controls of one
 * window share a single type-ahead list, whose Ref names the present user.
 */
#include "ui/controls/select.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "core/server/StoredText.h"
#include "engine/Session.h"
#include "engine/Sql.h"
#include "ui/controls/inscription.h"
#include "ui/forms/KeyCodes.h"
#include "ui/shell/Windows.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScopedValueRollback>

namespace ui {

using engine::Value;

namespace {

// Object name by which ensureList() finds the list another control of the same window has already
// made.
const QString kListName = QStringLiteral("lstAutoComplete");
// Upper bound for the list's height in placeList(); further rows are reached by scrolling.
constexpr int kListRowsShown = 8;
constexpr int kListLimit = 200; // more than anyone reads through; the text narrows the rest

const QString kEraseTip = QStringLiteral("Очистить");
const QString kSelectTip = QStringLiteral("Выбрать");

// "!" before a name stands for the table and a point; "!=" and the like stay as they are.
const QRegularExpression& bangRe()
{
    // The lookahead tests the next character without consuming it, so only the "!" itself is
    // replaced or removed. In "!Name != 5" the first mark matches because a letter follows, and
    // the second does not because "=" follows.
    static const QRegularExpression re(QStringLiteral("!(?=[\\p{L}_\"\\[])"));
    return re;
}

// Cuts blanks at the end only: "  ab  " becomes "  ab". Padding at the end is thus ignored when
// texts are compared, while leading blanks still count.
QString rtrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// Picks the blank value from the kind of the value passed in, for targets whose declared type is
// not known. A kind without a case of its own ends as logical false.
Value emptyOfKind(const Value& v)
{
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Text:
        return Value::text(QString());
    case K::Number:
        return Value::number(0);
    case K::Integer:
        return Value::integer(0);
    case K::Date:
        return Value::date(QDate());
    case K::DateTime:
        return Value::dateTime(QDateTime());
    default:
        return Value::logical(false);
    }
}

// The rows of a server query; a failure is logged and gives no rows.
QVector<QVector<Value>> serverRows(const QString& sql, const QVector<Value>& params, bool* ok)
{
    core::ServerBackend* b = core::connectedServer();
    core::ServerResult result;
    if (!b || !b->query(sql, params, &result)) {
        // Reached with no connection as well as after a failed query, since the test above stops
        // before calling query() on a null pointer. The message is chosen the same way.
        core::SQLError(sql, b ? b->lastError() : core::kNoServerConnection);
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    return result.rows;
}

QPixmap drawnPicture(bool erase)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (erase) {
        p.setPen(QPen(QColor(200, 0, 0), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 140));
        // Centres fall at x = 3.5, 8 and 12.5, so with a radius of 1.6 the dots span 1.9 to 14.1
        // and fit the 16-pixel picture.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(3.5 + i * 4.5, 11), 1.6, 1.6);
    }
    return pm;
}

} // namespace

// Hands a picker's choice to the object that asked for it. A receiver with an invokable takePick
// decides for itself and its answer is returned; one without it gets its "Value" property set and
// counts as having accepted. A variant that holds no object gives false.
bool deliverPick(const QVariant& receiver, const QVariant& value, qint64 recNo)
{
    QObject* o = receiver.value<QObject*>();
    if (!o) return false;
    bool taken = false;
    // The call has to be direct, because a queued one cannot bring back a return value.
    // invokeMethod itself answers false when the receiver has no matching method, which leads to
    // the property below.
    if (QMetaObject::invokeMethod(o, "takePick", Qt::DirectConnection, Q_RETURN_ARG(bool, taken),
                                  Q_ARG(QVariant, value), Q_ARG(qint64, recNo)))
        return taken;
    o->setProperty("Value", value);
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace lookup {

// Turns the "!" shorthand into a real prefix. Unquoted, "upper(!Name)" for table Firms gives
// "upper(Firms.Name)"; with quote set the table name goes through quoteId first. Text without the
// shorthand comes back unchanged.
QString expandBang(const QString& expr, const QString& table, bool quote)
{
    QString out = expr;
    out.replace(bangRe(), (quote ? engine::quoteId(table.trimmed()) : table.trimmed()) + QLatin1Char('.'));
    return out;
}

// Leaves the bare column name, "!Name" becoming "Name", for receivers that expect a field name and
// not an SQL expression.
QString withoutBang(const QString& expr)
{
    QString out = expr;
    out.remove(bangRe());
    return out.trimmed();
}

// Builds the FROM part for an open local table. The storage name is given the alias as its SQL
// name, because conditions elsewhere refer to columns and rowid through that alias. An alias that
// is not open gives an empty string, which callers must test before building a query.
QString sourceOf(const QString& aliasName)
{
    engine::Alias* a = core::session().alias(aliasName.trimmed());
    if (!a) return {};
    return a->container()->storageName(a->tableName()) + QStringLiteral(" AS ") +
           engine::quoteId(aliasName.trimmed());
}

// The local counterpart of serverRows(): runs one statement and gives all its rows or none. An
// empty result can mean no match or a failure, so a caller that must tell them apart passes ok.
QVector<QVector<Value>> rows(const QString& sql, const QVector<Value>& params, bool* ok)
{
    engine::Session& s = core::session();
    engine::sql::Statement st(s.db(), sql);
    QVector<QVector<Value>> out;
    if (!st.ok()) {
        core::SQLError(sql, st.error());
        if (ok) *ok = false;
        return out;
    }
    // SQLite numbers its parameters from 1, the vector counts from 0.
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params.at(i));
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        QVector<Value> row;
        row.reserve(st.columnCount());
        for (int c = 0; c < st.columnCount(); ++c)
            row.append(st.columnRaw(c));
        out.append(row);
    }
    // The loop ends on anything but a row, and only SQLITE_DONE means the result is complete.
    // After an error halfway the rows already read are dropped, so a partial result is not taken
    // for the whole.
    if (rc != SQLITE_DONE) {
        core::SQLError(sql, st.error());
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    return out;
}

// Reduces a column setting to a bare name that can be put into server SQL. For table Firms,
// "!Name", "firms.Name" and "Name" all end as "Name". Whatever isPlainIdentifier refuses after
// that comes back empty, which callers treat as an error.
QString serverColumn(const QString& setting, const QString& table)
{
    QString name = setting.trimmed();
    if (name.startsWith(QLatin1Char('!'))) name = name.mid(1).trimmed();
    const QString own = table.trimmed() + QLatin1Char('.');
    if (!table.trimmed().isEmpty() && name.startsWith(own, Qt::CaseInsensitive)) name = name.mid(own.size());
    return core::isPlainIdentifier(name) ? name : QString();
}

// Translates the control's settings into the pieces of a server query. Names become part of the
// SQL text and must pass the identifier check, while the filter is parsed and rebuilt with its
// values kept in params. On the first refusal it returns false with the reason in error, and out
// may then be partly filled.
bool serverSource(const QString& table, const QString& keyColumn, const QString& show, const QString& filter,
                  ServerSource* out, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    *out = ServerSource();
    const QString t = table.trimmed();
    if (!core::isPlainIdentifier(t)) return fail(QStringLiteral("Недопустимое имя таблицы: ") + t);
    // The table gets its own name as alias, and the owner is joined on directly, so pcOwner must
    // carry its own separator: "dbo." and Firms give "dbo.Firms Firms".
    out->table = core::globals().pcOwner.trimmed() + t + QLatin1Char(' ') + t;
    out->key = serverColumn(keyColumn.trimmed().isEmpty() ? QStringLiteral("Id") : keyColumn, t);
    if (out->key.isEmpty()) return fail(QStringLiteral("Недопустимое имя поля: ") + keyColumn);
    out->show = serverColumn(show.trimmed().isEmpty() ? QStringLiteral("!Name") : show, t);
    if (out->show.isEmpty()) return fail(QStringLiteral("Недопустимое имя поля: ") + show);
    // Without a filter, where keeps the value a new ServerSource has. Callers append " AND ..." to
    // it.
    if (filter.trimmed().isEmpty()) return true;
    // "!" before a name stands for the table: the names are the table's own columns.
    QString text = filter;
    text.remove(bangRe());
    core::StoredCondition cond;
    QString why;
    if (!core::parseStoredCondition(text, &cond, &why))
        return fail(QStringLiteral("Недопустимое условие: ") + filter + QStringLiteral(" (") + why +
                    QLatin1Char(')'));
    QString sql;
    // Names in the filter follow the same rule as the key and shown columns: a prefix of this
    // table is dropped, and a name that is refused comes back empty.
    const auto column = [&t](const QString& n) { return serverColumn(n, t); };
    if (!core::storedConditionSql(cond, column, &sql, &out->params, &why))
        return fail(QStringLiteral("Недопустимое условие: ") + filter + QStringLiteral(" (") + why +
                    QLatin1Char(')'));
    // The brackets keep an OR inside the filter together. Without them "a = 1 OR b = 2" followed
    // by " AND name = ?" would let every row with a = 1 through.
    out->where = QLatin1Char('(') + sql + QLatin1Char(')');
    return true;
}

// Decides where the key is kept. "Thisform.Key" means property Key of the form, whatever the store
// type says; other names are table fields when the store type is "Field" and form properties
// otherwise. The prefix cut off is nine characters long, its point included. custom_ is left
// alone, so a binding set there still comes first.
void Target::set(const QString& fieldIn, const QString& storeType, QWidget* control)
{
    fieldIn_ = fieldIn.trimmed();
    control_ = control;
    QString name = fieldIn_;
    const bool thisform = name.startsWith(QStringLiteral("Thisform."), Qt::CaseInsensitive);
    if (thisform) name = name.mid(9);
    field_ = !thisform && storeType.trimmed().compare(QStringLiteral("Field"), Qt::CaseInsensitive) == 0;
    property_ = field_ ? QByteArray() : name.trimmed().toLatin1();
}

QObject* Target::propertyHolder() const
{
    return control_ ? formOf(control_) : nullptr;
}

// Follows the same order as read() and write(): custom binding, field, form property. A field
// counts once its alias is found, a property once the form has one of that name, declared or
// dynamic.
bool Target::isDefined() const
{
    if (custom_) return true;
    if (field_) return Binding::parse(fieldIn_, control_).alias() != nullptr;
    QObject* o = propertyHolder();
    return o && !property_.isEmpty() && o->property(property_.constData()).isValid();
}

// The field setting is parsed anew on each call, so the answer follows the tables open at that
// moment. With no form or no property name the result is a default Value.
Value Target::read() const
{
    if (custom_) return custom_->read();
    if (field_) return Binding::parse(fieldIn_, control_).read();
    QObject* o = propertyHolder();
    if (!o || property_.isEmpty()) return {};
    return fromVariant(o->property(property_.constData()));
}

bool Target::write(const Value& v, QString* error) const
{
    if (custom_) return custom_->write(v, error);
    if (field_) {
        const Binding b = Binding::parse(fieldIn_, control_);
        // A field that is not bound gives false without an error text, and writeKey() then shows
        // no message.
        return b.isBound() && b.write(v, error);
    }
    QObject* o = propertyHolder();
    if (!o || property_.isEmpty()) return false;
    // setProperty() answers false for a dynamic property even when the value was stored, so its
    // result is not used as a sign of failure.
    o->setProperty(property_.constData(), toVariant(v));
    return true;
}

// The declared type is asked first, since it does not depend on what the target holds now. Where
// no type is known, the kind of the present value decides.
Value Target::emptyValue() const
{
    if (custom_) return Value::emptyOf(custom_->type());
    if (field_) {
        const Binding b = Binding::parse(fieldIn_, control_);
        if (b.hasType()) return Value::emptyOf(b.type());
        return emptyOfKind(b.read());
    }
    return emptyOfKind(read());
}

} // namespace lookup

// ---------------------------------------------------------------------------------------------

selecttextbox::selecttextbox(select* owner, const QString& name) : read_textbox(owner, name), owner_(owner)
{
    setRightClickEnabled(false);
}

// Called by name from deliverPick() when a picker returns its choice. Nothing is stored yet:
// takeRecord() only puts the text in the box and remembers the key.
bool selecttextbox::takePick(const QVariant& value, qint64 recNo)
{
    return owner_->takeRecord(recNo, value);
}

bool selecttextbox::writeBack()
{
    // The outcome is kept as well as returned, because focusOutEvent() needs it after the base
    // class has made the call.
    lastValid_ = owner_->Valid();
    return lastValid_;
}

void selecttextbox::Refresh()
{
    owner_->Refresh();
}

// Claims the window's shared list when the box gets the focus. Ref changes before the rows are
// cleared, so entries left by another control cannot be taken into this one.
void selecttextbox::focusInEvent(QFocusEvent* e)
{
    read_textbox::focusInEvent(e);
    if (owner_->typeAhead_) {
        if (selectlist* l = owner_->ensureList()) {
            l->Ref = owner_;
            l->clearRows();
            l->hide();
        }
    }
}

void selecttextbox::focusOutEvent(QFocusEvent* e)
{
    owner_->hideList();
    // A message shown while the text is checked takes the focus for a moment: nothing more.
    if (owner_->inValid_ || e->reason() == Qt::PopupFocusReason) {
        // Goes straight to QLineEdit, past read_textbox, so the text is not handed over a second
        // time while Valid() is still running or a popup is open.
        QLineEdit::focusOutEvent(e);
        setBoxColor(this, kRestColor);
        return;
    }
    // Preset to true because the base class may finish without calling writeBack(). It turns false
    // only when Valid() refuses, and then the typed text stays in the box to be corrected.
    lastValid_ = true;
    read_textbox::focusOutEvent(e); // hands the text over through writeBack()
    // Leaving shows the stored key's text, whatever was typed.
    if (lastValid_) owner_->Refresh();
}

void selecttextbox::keyPressEvent(QKeyEvent* e)
{
    bool handled = false;
    // A key not reported as handled goes on to the ordinary text box. Enter on a list entry relies
    // on this: the entry is put in the box first and the base class then sees the key.
    owner_->boxKeyPressed(e, &handled);
    if (handled) {
        e->accept();
        return;
    }
    read_textbox::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------

selectlist::selectlist(QWidget* parent) : QListWidget(parent)
{
    setObjectName(kListName);
    // A click on the list must not take the focus from the text box. Otherwise the box's
    // focusOutEvent() would hide and empty the list before the click arrived.
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    hide();
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (Ref) Ref->takeListEntry(item);
    });
}

// Keys runs parallel to the rows, so both are emptied together. Resetting Entered makes the next
// arrow key start on the current row instead of stepping past it.
void selectlist::clearRows()
{
    clear();
    Keys.clear();
    Entered = false;
}

// The first arrow key after a fill only enters the list; later ones step and stop at the ends.
// With three rows and row 0 current, four presses of Down give rows 0, 1, 2 and 2. An empty list
// gives an empty text.
QString selectlist::move(int step)
{
    if (count() == 0) return {};
    int row = currentRow();
    if (row < 0)
        row = 0;
    else if (Entered)
        row = qBound(0, row + step, count() - 1);
    Entered = true;
    setCurrentRow(row);
    scrollToItem(currentItem());
    return currentItem()->text();
}

// ---------------------------------------------------------------------------------------------

select::select(QWidget* parent, const QString& name) : QFrame(parent)
{
    if (!name.isEmpty()) setObjectName(name);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    lblCaption = new inscription(this, QStringLiteral("lblCaption"), QString());
    lblCaption->hide();
    imgErase = new QToolButton(this);
    imgErase->setObjectName(QStringLiteral("imgErase"));
    txtShow = new selecttextbox(this, QStringLiteral("txtShow"));
    imgSelect = new QToolButton(this);
    imgSelect->setObjectName(QStringLiteral("imgSelect"));
    for (QToolButton* b : {imgErase, imgSelect}) {
        // Without focus of their own, the buttons leave it in the box when clicked, so half-typed
        // text is not checked before Erase() or Pick() runs.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setIconSize(QSize(16, 16));
        b->setCursor(Qt::PointingHandCursor);
    }
    imgErase->setIcon(drawnPicture(true));
    imgSelect->setIcon(drawnPicture(false));
    setPictures(kEraseTip, kSelectTip);
    // Right to left: the erase picture, the pick picture, the box.
    layout->addWidget(lblCaption);
    layout->addWidget(txtShow, 1);
    layout->addWidget(imgSelect);
    layout->addWidget(imgErase);
    setFocusProxy(txtShow);

    connect(imgErase, &QToolButton::clicked, this, [this] {
        if (!isReadOnly()) Erase();
    });
    connect(imgSelect, &QToolButton::clicked, this, [this] {
        if (!isReadOnly()) Pick();
    });
    // textEdited comes only from the user's typing. Texts set by Refresh(), a picker or the arrow
    // keys therefore start no search and do not clear chosen_.
    connect(txtShow, &QLineEdit::textEdited, this, &select::boxTextEdited);
}

// The list belongs to the window and may serve other controls, so it is released and hidden here,
// not deleted, and only if this control is the one using it.
select::~select()
{
    if (list_ && list_->Ref == this) {
        list_->Ref = nullptr;
        list_->hide();
    }
}

void select::setPictures(const QString& eraseTip, const QString& selectTip)
{
    imgErase->setToolTip(eraseTip);
    imgSelect->setToolTip(selectTip);
}

void select::setCaption(const QString& caption)
{
    lblCaption->setText(caption);
    lblCaption->setVisible(!caption.isEmpty());
}

void select::setTarget(const Binding& b)
{
    target_.setBinding(b);
}

void select::setReadOnly(bool ro)
{
    txtShow->setReadOnly(ro);
    imgErase->setEnabled(!ro);
    imgSelect->setEnabled(!ro);
}

bool select::isReadOnly() const
{
    return txtShow->isReadOnly();
}

void select::Init()
{
    target_.set(Field_In, Store_Type, this);
    if (tipOnInit_) {
        const QString tip = placeholderTip(txtShow, Field_In);
        if (!tip.isEmpty()) txtShow->setToolTip(tip);
    }
    // Has to be set before Refresh(), which calls Init() while it is false; the other order would
    // recurse without end.
    inited_ = true;
    Refresh();
}

void select::showEvent(QShowEvent* e)
{
    QFrame::showEvent(e);
    // The settings are read at the first showing, not in the constructor, so the window has time
    // to fill them. An earlier Refresh() does the same.
    if (!inited_) Init();
}

void select::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // The list is a child of the window and outside this control's layout, so an open one must be
    // moved by hand.
    if (list_ && list_->Ref == this && list_->isVisible()) placeList();
}

bool select::server() const
{
    return serverBranch_ && core::serverKind() != core::ServerKind::Local;
}

QString select::keyColumn() const
{
    const QString k = Field_Out.trimmed();
    return k.isEmpty() ? QStringLiteral("Id") : k;
}

QString select::showExpr() const
{
    const QString show = Field_Show.trimmed().isEmpty() ? QStringLiteral("!Name") : Field_Show.trimmed();
    return lookup::expandBang(show, Table_Out);
}

// Adds to serverSource() what depends on this control: logging a refusal, and the leaf condition
// for the tree handbook. False means that no query may be built from out.
bool select::serverHandbook(lookup::ServerSource* out) const
{
    QString why;
    if (!lookup::serverSource(Table_Out, keyColumn(), Field_Show, Filtr, out, &why)) {
        // A setting that does not pass never reaches the server; it is logged once per lookup.
        if (!refusedLogged_) {
            refusedLogged_ = true;
            core::SQLError(Table_Out.trimmed() + QStringLiteral(": ") + Field_Show + QLatin1Char(' ') + Filtr,
                           why);
        }
        return false;
    }
    const bool tree = Form_Name.simplified()
                          .remove(QLatin1Char(' '))
                          .compare(QStringLiteral("HandBookTree"), Qt::CaseInsensitive) == 0;
    // NULL parents must be left out of the subquery: a single NULL in the list keeps NOT IN from
    // being true for any row, and the handbook would look empty. A parent of 0 is left out as
    // well.
    if (tree && handbookPickers_) {
        // Only leaves: the rows no other row names as its parent.
        out->where +=
            QStringLiteral(" AND %1 NOT IN (SELECT p.Parent FROM %2%3 p WHERE p.Parent IS NOT NULL AND "
                           "p.Parent <> 0)")
                .arg(out->key, core::globals().pcOwner.trimmed(), Table_Out.trimmed());
    }
    return true;
}

// Gives a key as read from SQL the type of its field, so it can be compared with the stored key
// and written to the target. Dates are read from ISO text and logicals from a number. If the table
// is not open locally, or has no such field, the raw value is returned.
Value select::typedKey(const Value& raw) const
{
    engine::Alias* a = core::session().alias(Table_Out.trimmed());
    const engine::Field* f = a ? a->schema().find(keyColumn()) : nullptr;
    if (!f || raw.isNull()) return raw;
    using engine::FieldType;
    switch (f->type) {
    case FieldType::Date:
        return Value::date(engine::dateFromIso(raw.toString()));
    case FieldType::DateTime:
        return Value::dateTime(engine::dateTimeFromIso(raw.toString()));
    case FieldType::Logical:
        return Value::logical(raw.toDouble() != 0);
    default:
        return raw;
    }
}

Value select::currentKey() const
{
    return target_.read();
}

// Limits what can be found or listed: rows not deleted, within the filter, and leaves only for the
// tree picker. findText() and Select() both use it, so a name that can be typed is also one that
// can be listed.
QString select::rowCondition() const
{
    // The local tables' condition; the server's is built by serverHandbook.
    const QString table = engine::quoteId(Table_Out.trimmed());
    const bool tree = Form_Name.simplified()
                          .remove(QLatin1Char(' '))
                          .compare(QStringLiteral("HandBookTree"), Qt::CaseInsensitive) == 0;
    QStringList parts;
    parts << table + QStringLiteral("._deleted = 0");
    if (!Filtr.trimmed().isEmpty())
        parts << QLatin1Char('(') + lookup::expandBang(Filtr, Table_Out) + QLatin1Char(')');
    if (tree && handbookPickers_) {
        // Only leaves: the rows no other row names as its parent.
        if (engine::Alias* a = core::session().alias(Table_Out.trimmed())) {
            // Deleted rows do not count as children, so a row whose children are all deleted is a
            // leaf. The empty string is excluded beside 0 because a parent may be held as text.
            const QString parents =
                QStringLiteral("SELECT p.\"Parent\" FROM %1 p WHERE p._deleted = 0 AND p.\"Parent\" IS NOT "
                               "NULL AND p.\"Parent\" <> 0 AND p.\"Parent\" <> ''")
                    .arg(a->container()->storageName(a->tableName()));
            parts << table + QStringLiteral(".\"Id\" NOT IN (") + parents + QLatin1Char(')');
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

// Finds the text for a stored key by the key alone. The filter and the leaf condition are not
// applied to the search, so a key stored earlier keeps its text even if its row could no longer be
// chosen. found stays false on every early return.
QString select::shownText(const Value& key, bool* found) const
{
    *found = false;
    if (Table_Out.trimmed().isEmpty()) return {};
    QVector<QVector<Value>> got;
    if (server()) {
        if (!target_.isDefined()) return {};
        lookup::ServerSource src;
        if (!serverHandbook(&src)) return {};
        // A null key is looked up as 0 on the server; the local branch below gives up on null at
        // once.
        const Value k = key.isNull() ? Value::number(0) : key;
        got = serverRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(src.show, src.table, src.key),
                         {k}, nullptr);
    } else {
        const QString src = lookup::sourceOf(Table_Out);
        if (src.isEmpty() || key.isNull()) return {};
        const QString table = engine::quoteId(Table_Out.trimmed());
        // Text keys are compared without trailing blanks on both sides, so a key held as "A1   "
        // finds the row "A1". Other kinds are compared as they are.
        const bool text = key.kind() == Value::Kind::Text;
        // A deleted row shows while the deleted-rows setting shows such rows.
        const QString sql =
            QStringLiteral(
                "SELECT %1 FROM %2 WHERE %3 = ? AND (%4._deleted = 0 OR qv_showdel()) ORDER BY %4.rowid "
                "LIMIT 1")
                .arg(showExpr(), src, text ? QStringLiteral("rtrim(%1)").arg(keyColumn()) : keyColumn(),
                     table);
        got = lookup::rows(sql, {text ? Value::text(rtrimmed(key.toString())) : key}, nullptr);
    }
    if (got.isEmpty() || got.first().isEmpty()) return {};
    *found = true;
    return got.first().first().toDisplay();
}

// Turns typed text into a key in two steps, exact spelling first, then any letter case. No value
// means not found, ambiguous or failed, and Valid() treats these alike.
std::optional<Value> select::findText(const QString& typed) const
{
    const QString text = typed.trimmed();
    if (server()) {
        lookup::ServerSource src;
        if (!serverHandbook(&src)) return std::nullopt;
        // Letter for letter: a MySQL server compares texts without regard to case unless told.
        const bool mysql = core::serverKind() == core::ServerKind::MySQL;
        const QString exact = mysql ? QStringLiteral("BINARY ") : QString();
        const QString base =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND ").arg(src.key, src.table, src.where);
        const QString order = QStringLiteral(" ORDER BY %1").arg(src.key);
        bool ok = false;
        // The exact name first: of several rows of that name, the first by key.
        auto got = serverRows(base + exact + QStringLiteral("RTRIM(%1) = ?").arg(src.show) + order,
                              src.params + QVector<Value>{Value::text(text)}, &ok);
        if (ok && !got.isEmpty()) return got.first().first();
        // A failed read is not the same as no match, so the looser search is not tried after one.
        if (!ok) return std::nullopt;
        // The name in another letter case: taken only when one row alone has it.
        got = serverRows(base + exact + QStringLiteral("UPPER(RTRIM(%1)) = ?").arg(src.show) + order +
                             (mysql ? QStringLiteral(" LIMIT 2") : QString()),
                         src.params + QVector<Value>{Value::text(text.toUpper())}, &ok);
        // With rows "Ivanov" and "IVANOV", typing "ivanov" matches both, and neither is taken. Two
        // rows are enough to know this, hence the limit of 2 where one is given.
        if (ok && got.size() == 1) return got.first().first();
        return std::nullopt;
    }
    const QString show = showExpr();
    const QString cond = rowCondition();
    const QString src = lookup::sourceOf(Table_Out);
    if (src.isEmpty()) return std::nullopt;
    const QString table = engine::quoteId(Table_Out.trimmed());
    const QString base = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND ").arg(keyColumn(), src, cond);
    // The exact name first: the first such row in record order.
    auto got = lookup::rows(base + QStringLiteral("rtrim(%1) = ? ORDER BY %2.rowid LIMIT 1").arg(show, table),
                            {Value::text(text)});
    if (!got.isEmpty()) return typedKey(got.first().first());
    // The name in another letter case: taken only when one row alone has it.
    got =
        lookup::rows(base + QStringLiteral("upper(rtrim(%1)) = ? ORDER BY %2.rowid LIMIT 2").arg(show, table),
                     {Value::text(text.toUpper())});
    if (got.size() == 1) return typedKey(got.first().first());
    return std::nullopt;
}

// Reports a refused write only when the target gave a reason. On false the callers skip Refresh()
// and AfterChange(), so no change is announced that did not happen.
bool select::writeKey(const Value& key)
{
    QString error;
    if (target_.write(key, &error)) return true;
    if (!error.isEmpty()) core::ui().message(error, kErrorTitle, core::Icon::Stop);
    return false;
}

// Shows the text of the stored key and makes it the baseline: compareText_ then equals the box, so
// Valid() sees no change until the text differs. Any pending choice is dropped. A key without a
// row shows as empty text.
void select::Refresh()
{
    if (!inited_) {
        Init();
        return;
    }
    bool found = false;
    const QString text = shownText(currentKey(), &found);
    txtShow->setText(text);
    txtShow->setModified(false);
    // Shows the beginning of a text longer than the box.
    txtShow->setCursorPosition(0);
    compareText_ = text;
    chosen_.reset();
}

// Stores the key that belongs to the text in the box and returns false only when the text is not
// found or the write is refused. OldValue keeps the key from before, which AfterChange() can still
// read.
bool select::Valid()
{
    // The not-found message can take the focus and bring the control back here. That inner call
    // does nothing and answers true; the rollback clears the flag on every way out.
    if (inValid_) return true;
    QScopedValueRollback guard(inValid_, true);
    OldValue = currentKey();
    const QString text = txtShow->text();
    // A row taken from the list or handed over by a picker: its own key, not a search by name.
    if (chosen_ && chosen_->text.trimmed() == text.trimmed()) {
        // The remembered key settles equal names: if two rows are called "Ivanov" with keys 5 and
        // 9, taking the second stores 9, where a search by name would stop at the first. It is
        // copied before the reset destroys it.
        const Chosen c = *chosen_;
        chosen_.reset();
        // Choosing the row already stored tidies the text but writes nothing and reports no
        // change.
        if (c.key == OldValue) {
            Refresh();
            return true;
        }
        if (!writeKey(c.key)) return false;
        Refresh();
        AfterChange();
        return true;
    }
    chosen_.reset();
    // Must come before the test for empty text. A stored key whose row is missing shows as empty,
    // and merely passing through the box would otherwise erase it.
    if (rtrimmed(text) == rtrimmed(compareText_)) return true;
    if (text.trimmed().isEmpty()) {
        Erase();
        return true;
    }
    const std::optional<Value> key = findText(text);
    if (!key) {
        core::ui().message(MessageNotFound, kErrorTitle, core::Icon::None);
        return false;
    }
    if (!writeKey(*key)) return false;
    Refresh();
    AfterChange();
    return true;
}

// Stores the target's empty value at once, without going through Valid(). AfterChange() runs after
// any successful write, even if the key was empty already.
void select::Erase()
{
    hideList();
    OldValue = currentKey();
    if (!writeKey(target_.emptyValue())) return;
    Refresh();
    AfterChange();
}

// Receives a choice while the picker form is open. It sets picked_ so that Pick() can tell a
// choice from a cancel, and leaves the writing to Valid(). On the local engine a record number
// above 0 is read as the rowid, which fixes the exact row.
bool select::takeRecord(qint64 recNo, const QVariant& value)
{
    picked_ = true;
    chosen_.reset();
    const QString src = server() ? QString() : lookup::sourceOf(Table_Out);
    if (recNo > 0 && !src.isEmpty()) {
        const auto got =
            lookup::rows(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4.rowid = ?")
                             .arg(keyColumn(), showExpr(), src, engine::quoteId(Table_Out.trimmed())),
                         {Value::integer(recNo)});
        if (!got.isEmpty()) {
            const QString text = got.first().at(1).toDisplay();
            txtShow->setText(text);
            chosen_ = Chosen{typedKey(got.first().at(0)), text};
            return true;
        }
    }
    // A picker that knows no row: its value is taken as typed.
    txtShow->setText(fromVariant(value).toDisplay());
    return true;
}

void select::Pick()
{
    if (isReadOnly()) return;
    hideList();
    OldValue = currentKey();
    compareText_ = txtShow->text();
    chosen_.reset();
    // Cleared before the form opens; takeRecord() sets it if a row is handed over.
    picked_ = false;
    const QVariant key = toVariant(OldValue);
    core::Globals& g = core::globals();

    if (server()) {
        // The server handbook leaves its choice in pnIdHB; set first, so that a refusal to open
        // leaves the key as it was.
        const double before = OldValue.isNull() ? 0 : OldValue.toDouble();
        g.pnIdHB = before;
        openForm(QStringLiteral("HB"), {Table_Out, QVariant(before)});
        // An unchanged pnIdHB covers both a cancel and choosing the same row, and neither is
        // reported as a change. A null key counts as 0 in this comparison.
        if (g.pnIdHB != before && writeKey(Value::number(g.pnIdHB))) {
            Refresh();
            AfterChange();
            return;
        }
        Refresh();
        return;
    }

    const QString form = QString(Form_Name).remove(QLatin1Char(' '));
    const bool handBook =
        handbookPickers_ && form.compare(QStringLiteral("HandBook"), Qt::CaseInsensitive) == 0;
    const bool tree =
        handbookPickers_ && form.compare(QStringLiteral("HandBookTree"), Qt::CaseInsensitive) == 0;
    if (handBook || tree) {
        // The box itself is the receiver, so the picker's answer comes through takePick() and
        // takeRecord().
        const QVariant receiver = receiverArg(txtShow);
        if (handBook)
            openForm(QStringLiteral("HandBook"),
                     {Table_Out, QVariant(), QVariant(), receiver, lookup::withoutBang(Field_Show), key});
        else
            openForm(QStringLiteral("HandBookTree"), {key, Table_Out, receiver, QStringLiteral("Name")});
        if (!picked_) {
            // Cancelled or refused: the key stays, and nothing changed to report.
            Refresh();
            return;
        }
        picked_ = false;
        // If the choice is refused, the focus returns to the box so that the text can be
        // corrected.
        if (!Valid()) txtShow->setFocus(Qt::OtherFocusReason);
        return;
    }

    // The grid picker and other forms write the key into the target themselves.
    FormArgs args{
        key,        Table_Out, Field_In,    Field_Out,          Field_Select,        Form_Field_Show,
        Store_Type, Filtr,     Field_Index, Form_Column_Length, Form_Header_Caption, RedColor};
    // The arguments go by position. A form named in Form_Name gets the first nine, up to
    // Field_Index; the column lengths, header captions and RedColor go only to SelectForm.
    if (!form.isEmpty()) args = args.mid(0, 9);
    openForm(form.isEmpty() ? QStringLiteral("SelectForm") : form, args);
    // These forms give no answer through the box, so a change is recognised by comparing the key
    // before and after.
    const bool changed = currentKey() != OldValue;
    Refresh();
    if (changed) AfterChange();
}

// Runs after Refresh() on each path that changes the key, so the hook sees the new key and text,
// with the former key in OldValue.
void select::AfterChange()
{
    if (AfterChangeHook) AfterChangeHook();
}

// --- type-ahead ------------------------------------------------------------------------------

selectlist* select::ensureList()
{
    // The first control to need a list makes it as a direct child of the window; the others find
    // it by name. The window owns it, and list_ only remembers it.
    if (list_) return list_;
    QWidget* w = window();
    if (!w) return nullptr;
    list_ = w->findChild<selectlist*>(kListName, Qt::FindDirectChildrenOnly);
    if (!list_) list_ = new selectlist(w);
    return list_;
}

// Acts only while this control is the list's user, so leaving one box cannot close a list that
// already serves another. Hiding also empties the rows, so item pointers must not be used
// afterwards.
void select::hideList()
{
    if (list_ && list_->Ref == this) {
        list_->hide();
        list_->clearRows();
    }
}

void select::boxTextEdited(const QString& text)
{
    // Typing cancels an earlier choice, even if the text later happens to read the same.
    chosen_.reset();
    if (!typeAhead_) return;
    if (text.trimmed().isEmpty()) {
        hideList();
        return;
    }
    Select();
    RefreshAutoComplete();
}

// Deals with the keys that have a meaning here before the text box sees them. F2 opens the picker
// even without type-ahead; the arrows, Enter and Esc count only while this control's list is open
// with rows and no modifier is held.
void select::boxKeyPressed(QKeyEvent* e, bool* handled)
{
    const KeyCode k = keyCodeOf(e);
    if (k.code == keys::F2 && k.shift == keys::ShiftNone) {
        Pick();
        *handled = true;
        return;
    }
    if (!typeAhead_) return;
    const bool listShown = list_ && list_->Ref == this && list_->isVisible() && list_->count() > 0;
    if (listShown && k.shift == keys::ShiftNone) {
        if (k.code == keys::Down || k.code == keys::Up) {
            list_->move(k.code == keys::Down ? 1 : -1);
            const int row = list_->currentRow();
            txtShow->setText(list_->item(row)->text());
            // Remembered at each step, so leaving the box with the arrow-chosen text still in it
            // stores that very row.
            chosen_ = Chosen{list_->Keys.value(row), list_->item(row)->text()};
            *handled = true;
            return;
        }
        if (k.code == keys::Enter) {
            // The highlighted entry is taken, then Enter hands the text over as ever.
            QListWidgetItem* item = list_->currentItem();
            if (item) {
                const int row = list_->row(item);
                txtShow->setText(item->text());
                chosen_ = Chosen{list_->Keys.value(row), item->text()};
            }
            // Comes after the entry is read, since hiding deletes the items. handled stays false
            // on purpose, to let the key through.
            hideList();
            return;
        }
        if (k.code == keys::Esc) {
            hideList();
            *handled = true;
            return;
        }
    }
    const QString& letters = core::globals().AllLetter;
    // The key press arrives before textEdited, so RefreshAutoComplete() finds the flag already set
    // for this key. Codes of 31 and below do not count as typing.
    ShowAutoComplete = k.code > 31 && letters.contains(QChar(k.code));
}

// A mouse click finishes the choice at once, while the arrow keys leave it to Enter or to leaving
// the box. The item is used before hideList() deletes it.
void select::takeListEntry(QListWidgetItem* item)
{
    if (!list_ || !item) return;
    const int row = list_->row(item);
    txtShow->setText(item->text());
    chosen_ = Chosen{list_->Keys.value(row), item->text()};
    hideList();
    txtShow->setFocus(Qt::OtherFocusReason);
    Valid();
}

// Fills the list for the typed text but does not show it; RefreshAutoComplete() does that next.
// Rows beginning with the text are wanted first, and rows containing it only if there are none.
// Old rows are cleared before the early returns, so a failure leaves an empty list.
void select::Select()
{
    selectlist* l = ensureList();
    if (!l) return;
    l->Ref = this;
    l->clearRows();
    const QString typed = txtShow->text().trimmed().toUpper();
    if (typed.isEmpty() || Table_Out.trimmed().isEmpty()) return;
    QVector<QVector<Value>> got;
    if (server()) {
        lookup::ServerSource src;
        if (!serverHandbook(&src)) return;
        const QString base = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 AND ")
                                 .arg(src.key, src.show, src.table, src.where);
        QString tail = QStringLiteral(" ORDER BY %1").arg(src.key);
        if (core::serverKind() == core::ServerKind::MySQL)
            tail += QStringLiteral(" LIMIT %1").arg(kListLimit);
        // The filter's parameters come first because its question marks stand before the INSTR one
        // in the statement.
        const QVector<Value> params = src.params + QVector<Value>{Value::text(typed)};
        bool ok = false;
        // Position 1 means that the name begins with the text. For "iva", IVANOV matches at 1 and
        // DIVAN at 2, so DIVAN is listed only when nothing begins with "iva".
        got = serverRows(base + QStringLiteral("INSTR(UPPER(%1), ?) = 1").arg(src.show) + tail, params, &ok);
        // Only when the first read succeeded and found nothing: the rows containing the text.
        if (ok && got.isEmpty())
            got = serverRows(base + QStringLiteral("INSTR(UPPER(%1), ?) > 0").arg(src.show) + tail, params,
                             &ok);
    } else {
        const QString show = showExpr();
        const QString cond = rowCondition();
        const QString src = lookup::sourceOf(Table_Out);
        if (src.isEmpty()) return;
        const QString table = engine::quoteId(Table_Out.trimmed());
        const QString base =
            QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 AND ").arg(keyColumn(), show, src, cond);
        const QString tail = QStringLiteral(" ORDER BY %1.rowid LIMIT %2").arg(table).arg(kListLimit);
        bool ok = false;
        got = lookup::rows(base + QStringLiteral("instr(upper(%1), ?) = 1").arg(show) + tail,
                           {Value::text(typed)}, &ok);
        if (ok && got.isEmpty())
            got = lookup::rows(base + QStringLiteral("instr(upper(%1), ?) > 0").arg(show) + tail,
                               {Value::text(typed)});
    }
    for (const QVector<Value>& r : std::as_const(got)) {
        // The server query carries a LIMIT only for MySQL, so for other servers the list is cut
        // here.
        if (l->count() >= kListLimit) break;
        l->addItem(rtrimmed(r.value(1).toDisplay()));
        // Appended together with its row, so that Keys.value(row) is the key of the entry shown
        // there.
        l->Keys.append(typedKey(r.value(0)));
    }
    if (l->count() > 0) l->setCurrentRow(0);
}

// Computes the list's place in its parent's coordinates, since it is a child of the window. Needs
// list_ to be set and filled: the height comes from the first row and the row count.
void select::placeList()
{
    QWidget* area = list_->parentWidget();
    const int hinted = list_->sizeHintForRow(0);
    const int rowHeight = hinted > 0 ? hinted : fontMetrics().height() + 2;
    // With rows 18 high and a frame of 1, three entries give 56 and twenty give 146, because no
    // more than eight are counted.
    const int h = qMin(list_->count(), kListRowsShown) * rowHeight + 2 * list_->frameWidth();
    const int w = qMax(txtShow->width(), 200);
    const QPoint below = txtShow->mapTo(area, QPoint(0, txtShow->height()));
    int y = below.y();
    // Past the bottom of the window: above the control instead.
    if (y + h > area->height()) y = qMax(0, mapTo(area, QPoint(0, 0)).y() - h);
    // The list is as wide as the box but at least 200, then cut at the window's right edge, though
    // not below 100. In a window 500 wide, a box of 120 at x = 350 gives 150, and at x = 450 gives
    // 100.
    list_->setGeometry(below.x(), y, qMin(w, qMax(area->width() - below.x(), 100)), h);
}

// Shows or hides the list according to what Select() has just put in it. Does nothing if another
// control has claimed the list.
void select::RefreshAutoComplete()
{
    selectlist* l = ensureList();
    if (!l || l->Ref != this) return;
    // On the server the list shows only after a typing character (Backspace hides it).
    if (l->count() == 0 || txtShow->text().trimmed().isEmpty() || (server() && !ShowAutoComplete)) {
        l->hide();
        return;
    }
    placeList();
    l->show();
    // The list shares its parent with the window's other widgets and could otherwise be drawn
    // beneath them.
    l->raise();
}

} // namespace ui
