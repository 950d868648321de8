#pragma once
// One value of the run time's types, or null, with the typed empty value of each type and the
// conversion to and from text in the program's environment (dd.mm.yyyy, decimal comma).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <variant>

namespace engine {

// The run time's field types by their letters.
enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Integer = 'I',
    Currency = 'Y',
    Date = 'D',
    DateTime = 'T',
    Logical = 'L',
    Memo = 'M',
    General = 'G',
    Double = 'B',
    Blob = 'W',
    Varchar = 'V',
    Varbinary = 'Q',
};

// The type of a letter (upper or lower case); false when the letter names no type.
bool fieldTypeFromLetter(QChar letter, FieldType* type);
inline char letterOf(FieldType t) { return static_cast<char>(t); }
bool isTextType(FieldType t);    // C, M, V
bool isNumericType(FieldType t); // N, F, I, Y, B
bool isBinaryType(FieldType t);  // G, W, Q

class Value {
public:
    enum class Kind : unsigned char { Null, Text, Number, Integer, Date, DateTime, Logical, Binary };

    Value() = default; // null
    static Value text(const QString& s) { return Value(Storage(s)); }
    static Value number(double n) { return Value(Storage(n)); }
    static Value integer(qint64 n) { return Value(Storage(n)); }
    static Value date(const QDate& d) { return Value(Storage(d)); }             // invalid = empty date
    static Value dateTime(const QDateTime& t) { return Value(Storage(t)); }     // invalid = empty
    static Value logical(bool b) { return Value(Storage(b)); }
    static Value binary(const QByteArray& b) { return Value(Storage(b)); }
    static Value null() { return Value(); }
    // The empty value of a type: "", 0, the empty date, false, an empty blob.
    static Value emptyOf(FieldType type);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    // The run time's EMPTY(): blanks, 0, the empty date, false, an empty blob; null is not empty.
    bool isEmpty() const;
    bool isNumber() const { return kind() == Kind::Number || kind() == Kind::Integer; }

    QString toString() const;   // text as stored; other kinds in the environment's text form
    double toDouble() const;    // numbers, logicals (1/0); 0 otherwise
    qint64 toInt() const;       // rounded
    bool toBool() const;
    QDate toDate() const;       // dates and the date part of date-times; invalid otherwise
    QDateTime toDateTime() const;
    QByteArray toBinary() const;

    // Display text in the environment: dd.mm.yyyy dates, decimal comma with `decimals` places
    // (-1: as many as needed), ".T."/".F.", null as empty text.
    QString toDisplay(int decimals = -1) const;
    // Parses display text into a value of the type; false when the text does not read.
    static bool fromDisplay(const QString& text, FieldType type, Value* out);

    // The run time's exact comparison: texts equal over their whole length, trailing blanks
    // aside; numbers across kinds; null equals only null.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    using Storage = std::variant<std::monostate, QString, double, qint64, QDate, QDateTime, bool, QByteArray>;
    explicit Value(Storage v) : v_(std::move(v)) {}
    Storage v_;
};

// The program's environment for text conversion.
struct Environment {
    int yearDigits = 4;            // 4: dd.mm.yyyy, 2: dd.mm.yy
    QChar decimalPoint = QChar(',');
};
Environment& environment();

QString formatDate(const QDate& d);             // the empty date gives the empty text
QString formatDateTime(const QDateTime& t);
QString formatNumber(double n, int decimals);   // decimal comma; decimals -1 = shortest form
// dd.mm.yyyy, dd.mm.yy (01-99 -> 2001-2099, 00 -> 2100), with '.', '/' or '-'; blank = empty date.
bool parseDate(const QString& text, QDate* out);
bool parseDateTime(const QString& text, QDateTime* out);
bool parseNumber(const QString& text, double* out); // decimal comma or point, optional sign

// Storage forms used inside the SQLite files.
QString isoDate(const QDate& d);            // YYYY-MM-DD, empty text for the empty date
QString isoDateTime(const QDateTime& t);    // YYYY-MM-DD HH:MM:SS
QDate dateFromIso(const QString& s);
QDateTime dateTimeFromIso(const QString& s);

} // namespace engine
