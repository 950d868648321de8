/*
 * Connects a control to the place its value lives: a field of an open alias, a property of an
 * object, or a pair of functions. A binding is made from a source text or directly, then reads and
 * writes engine values, converting to and from QVariant only for properties. Type, width and
 * decimals of a field are looked up on first need and kept. Two window-wide helpers write back the
 * edit in focus and refresh the bound controls.
 */
#include "ui/controls/Binding.h"

#include "core/Data.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace ui {

namespace {

// The wanted type decides the conversion, not what the variant holds: the text "12" asked for as
// Integer becomes the integer 12. An invalid or null variant gives the empty value of that type
// rather than a null.
engine::Value fromVariant(const QVariant& v, engine::FieldType type)
{
    using engine::FieldType;
    using engine::Value;
    if (!v.isValid() || v.isNull()) return Value::emptyOf(type);
    switch (type) {
    case FieldType::Date: return Value::date(v.toDate());
    case FieldType::DateTime: return Value::dateTime(v.toDateTime());
    case FieldType::Logical: return Value::logical(v.toBool());
    case FieldType::Integer: return Value::integer(v.toLongLong());
    default:
        if (engine::isNumericType(type)) return Value::number(v.toDouble());
        return Value::text(v.toString());
    }
}

} // namespace

QVariant toVariant(const engine::Value& v)
{
    using K = engine::Value::Kind;
    switch (v.kind()) {
    case K::Null: return {};
    case K::Text: return v.toString();
    case K::Number: return v.toDouble();
    case K::Integer: return v.toInt();
    case K::Date: return v.toDate();
    case K::DateTime: return v.toDateTime();
    case K::Logical: return v.toBool();
    case K::Binary: return v.toBinary();
    }
    return {};
}

// With no type asked for, the variant's own type picks the kind. Types not listed go through their
// text, and an invalid or null variant gives a default-constructed value.
engine::Value fromVariant(const QVariant& v)
{
    using engine::Value;
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Value::integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value::number(v.toDouble());
    case QMetaType::QDate:
        return Value::date(v.toDate());
    case QMetaType::QDateTime:
        return Value::dateTime(v.toDateTime());
    case QMetaType::Bool:
        return Value::logical(v.toBool());
    default:
        return Value::text(v.toString());
    }
}

// Splits at the first dot: "orders.price" gives alias "orders" and field "price", while
// "Thisform.a.b" gives property "a.b" of the control's form. Text without a dot, or starting with
// one, keeps its source but gets no kind set here. The form is looked up now, so the control must
// already sit in it.
Binding Binding::parse(const QString& source, QWidget* control)
{
    Binding b;
    b.source_ = source.trimmed();
    if (b.source_.isEmpty()) return b;
    const int dot = b.source_.indexOf(QLatin1Char('.'));
    if (dot <= 0) return b;
    const QString head = b.source_.left(dot);
    const QString rest = b.source_.mid(dot + 1);
    if (head.compare(QStringLiteral("Thisform"), Qt::CaseInsensitive) == 0) {
        b.kind_ = Kind::Property;
        b.object_ = control ? formOf(control) : nullptr;
        b.property_ = rest.toLatin1();
        return b;
    }
    b.kind_ = Kind::Field;
    b.alias_ = head;
    b.field_ = rest;
    return b;
}

Binding Binding::property(QObject* object, const QByteArray& name, engine::FieldType type)
{
    Binding b;
    b.kind_ = Kind::Property;
    b.object_ = object;
    b.property_ = name;
    b.source_ = QString::fromLatin1(name);
    // Marking the type as known and described keeps describe() from replacing it.
    b.typed_ = true;
    b.described_ = true;
    b.type_ = type;
    return b;
}

Binding Binding::custom(std::function<engine::Value()> get, std::function<bool(const engine::Value&)> set,
                        engine::FieldType type, int width, int decimals)
{
    Binding b;
    b.kind_ = Kind::Custom;
    b.get_ = std::move(get);
    b.set_ = std::move(set);
    b.typed_ = true;
    b.described_ = true;
    b.type_ = type;
    b.width_ = width;
    b.decimals_ = decimals;
    return b;
}

engine::Alias* Binding::alias() const
{
    if (kind_ != Kind::Field) return nullptr;
    // Looked up by name on each call, so no pointer to an alias is kept between calls.
    return core::session().alias(alias_);
}

void Binding::describe() const
{
    if (described_) return;
    if (engine::Alias* a = alias()) {
        if (const engine::Field* f = a->schema().find(field_)) {
            type_ = f->type;
            width_ = f->width;
            decimals_ = f->decimals;
            typed_ = true;
        }
        // Set only once the alias is found, so a binding made before its table is open tries again
        // later. A field missing from the schema is not looked for again.
        described_ = true;
    }
}

bool Binding::hasType() const
{
    describe();
    return typed_;
}

// The type told from a value is not kept, so it can change with the next read; a null value counts
// as Character.
engine::FieldType Binding::type() const
{
    describe();
    if (typed_) return type_;
    // Without a declared type the value read tells it.
    const engine::Value v = read();
    using K = engine::Value::Kind;
    switch (v.kind()) {
    case K::Number:
    case K::Integer: return engine::FieldType::Numeric;
    case K::Date: return engine::FieldType::Date;
    case K::DateTime: return engine::FieldType::DateTime;
    case K::Logical: return engine::FieldType::Logical;
    default: return engine::FieldType::Character;
    }
}

int Binding::width() const
{
    describe();
    return width_;
}

int Binding::decimals() const
{
    describe();
    return decimals_;
}

engine::Value Binding::read() const
{
    switch (kind_) {
    case Kind::None: return {};
    case Kind::Field: {
        engine::Alias* a = alias();
        if (!a || a->eof()) return {};
        return a->field(field_);
    }
    case Kind::Property: {
        if (!object_) return {};
        const QVariant v = object_->property(property_.constData());
        // An untyped property is read as Character, so a number 5 arrives as the text "5".
        return typed_ ? fromVariant(v, type_) : fromVariant(v, engine::FieldType::Character);
    }
    case Kind::Custom: return get_ ? get_() : engine::Value();
    }
    return {};
}

bool Binding::write(const engine::Value& v, QString* error) const
{
    switch (kind_) {
    case Kind::None: return false;
    case Kind::Field: {
        engine::Alias* a = alias();
        if (!a || a->eof()) {
            if (error) *error = QStringLiteral("Нет текущей записи");
            return false;
        }
        if (!a->setField(field_, v)) {
            if (error) *error = a->lastError();
            return false;
        }
        return true;
    }
    case Kind::Property:
        if (!object_) return false;
        object_->setProperty(property_.constData(), toVariant(v));
        return true;
    case Kind::Custom: return set_ ? set_(v) : false;
    }
    return false;
}

// Returns true when there is nothing to write back: no focus, focus outside the window, or no
// bound control around it. The walk goes up from the focused widget because that may be an inner
// editor of the bound control; the nearest one decides the result.
bool commitFocusedEdit(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !window || (focus != window && !window->isAncestorOf(focus))) return true;
    for (QWidget* w = focus; w && w != window->parentWidget(); w = w->parentWidget())
        if (auto* bc = dynamic_cast<BoundControl*>(w)) return bc->writeBack();
    return true;
}

void refreshBound(QWidget* window)
{
    if (!window) return;
    // The search covers nested children at every depth but not the window itself.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (auto* bc = dynamic_cast<BoundControl*>(w)) bc->Refresh();
}

} // namespace ui
