#pragma once
// What an input control shows and edits: a field of an open table or cursor ("Person.FIO"),
// a property of its window ("Thisform.cLocate") or of another object, or a pair of functions
// (globals such as the summator's total). A field is written through the table's row buffer, so
// a typed value is a pending change of the current row until it is saved or cancelled.
#include "engine/Value.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace engine {
class Alias;
}

namespace ui {

class Binding
{
  public:
    enum class Kind { None, Field, Property, Custom };

    Binding() = default;
    // "alias.field" (an open alias), "Thisform.Name" (a property of the control's window) or
    // empty. An alias that is not open yet is looked up again at each read.
    static Binding parse(const QString& source, QWidget* control);
    static Binding property(QObject* object, const QByteArray& name, engine::FieldType type);
    static Binding custom(std::function<engine::Value()> get, std::function<bool(const engine::Value&)> set,
                          engine::FieldType type, int width = 0, int decimals = 0);

    Kind kind() const { return kind_; }
    bool isBound() const { return kind_ != Kind::None; }
    const QString& source() const { return source_; }
    const QString& aliasName() const { return alias_; }
    const QString& fieldName() const { return field_; }
    engine::Alias* alias() const; // the field's alias, when open

    // The declared type of the source: the column's for a field, given for the others; an
    // unknown column gives the type of the value read.
    engine::FieldType type() const;
    int width() const;
    int decimals() const;
    bool hasType() const;

    engine::Value read() const;
    // Writes the value (a pending change for a field); false when refused (the alias is at its
    // end, the value does not fit the column).
    bool write(const engine::Value& v, QString* error = nullptr) const;

  private:
    void describe() const;

    Kind kind_ = Kind::None;
    QString source_;
    QString alias_;
    QString field_;
    QPointer<QObject> object_;
    QByteArray property_;
    std::function<engine::Value()> get_;
    std::function<bool(const engine::Value&)> set_;
    mutable bool described_ = false;
    mutable bool typed_ = false;
    mutable engine::FieldType type_ = engine::FieldType::Character;
    mutable int width_ = 0;
    mutable int decimals_ = 0;
};

// An input control bound to a source; the window's Save and Cancel and its close box reach the
// controls through it.
class BoundControl
{
  public:
    virtual ~BoundControl() = default;
    // Hands an edit in progress to the source (Valid); false when the text did not read.
    virtual bool writeBack() = 0;
    // Shows the source's value again.
    virtual void Refresh() = 0;
};

// A value as a QVariant of its kind (null as an invalid QVariant).
QVariant toVariant(const engine::Value& v);
// A QVariant as the engine's value: whole numbers, numbers, dates, date-times and logicals as
// themselves, anything else as its text (an invalid or null QVariant as null).
engine::Value fromVariant(const QVariant& v);

// Hands the edit of the focused control inside `window` to its source.
bool commitFocusedEdit(QWidget* window);
// Every bound control inside `window` shows its source again.
void refreshBound(QWidget* window);

} // namespace ui
