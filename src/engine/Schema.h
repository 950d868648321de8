#pragma once
// A column of a table (name, type letter, width, decimals, null allowed, caption and the other
// definition values of a table image) and a table's column list.
#include "engine/Value.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace engine {

struct Field {
    QString name;
    FieldType type = FieldType::Character;
    int width = 10;
    int decimals = 0;
    bool nullable = false;
    bool noCodePage = false;
    QString caption;
    QString defaultExpr; // SQLite expression, kept for the record
    QString rule;
    QString ruleError;

    // A field with the usual width of its type (I 4, D 8, T 8, L 1, M 4, B 8, Y 8).
    static Field make(const QString& name, FieldType type, int width = 0, int decimals = 0);

    // The value made fit for this column: texts right-trimmed and cut to the width, numbers
    // rounded to the decimals, dates from date-times; false with `error` on a type mismatch or
    // a null in a column that allows none.
    bool coerce(const Value& in, Value* out, QString* error = nullptr) const;
    // The value padded as the run time shows a C(n) column: blanks up to the width.
    QString padded(const Value& v) const;
    // SQLite column definition: name, declared type, NOT NULL and default.
    QString sqlDefinition() const;
};

class Schema {
public:
    Schema() = default;
    explicit Schema(QVector<Field> fields);

    const QVector<Field>& fields() const { return fields_; }
    int size() const { return int(fields_.size()); }
    const Field& at(int i) const { return fields_.at(i); }
    Field& at(int i)
    {
        indexed_ = false; // the name may change
        return fields_[i];
    }
    int indexOf(const QString& name) const; // letter case ignored; -1 when missing
    const Field* find(const QString& name) const;
    void append(const Field& f);
    bool isEmpty() const { return fields_.isEmpty(); }

private:
    // The names are indexed on the first look-up by name: many schemas are read and never asked.
    void reindex() const;
    QVector<Field> fields_;
    mutable QHash<QString, int> byName_;  // upper-cased names
    mutable QHash<QString, int> byExact_; // names as written
    mutable bool indexed_ = false;
};

// The width of a text as a C(n) column counts it: in characters (code points), so a character
// outside the basic plane counts once.
int textWidth(const QString& text);
// The text cut to at most `width` characters, never inside a character: a surrogate pair or a
// letter with its combining marks is kept whole or left out whole.
QString cutToWidth(const QString& text, int width);

// Quotes an SQL identifier ("name", inner quotes doubled).
QString quoteId(const QString& name);
// Quotes an SQL text literal ('text', inner quotes doubled).
QString quoteText(const QString& text);

} // namespace engine
