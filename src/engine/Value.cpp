/*
 * Implements the engine's value type, with its conversions, its equality, and the text forms of
 * dates and numbers. There are two families of text: display text, written by toDisplay and read
 * by fromDisplay through the format and parse functions, and ISO text, used for storage. The
 * format functions consult one shared Environment for year digits and decimal point, while the
 * parse functions accept several spellings regardless of it. Null and empty are kept apart
 * throughout, and an invalid QDate or QDateTime stands for the empty date or time.
 */
#include "engine/Value.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace engine {

// The enum values are the letter codes themselves, so a match is simply cast. A new field type
// needs its letter in this list too. Lower case is accepted, and `type` may be null when only the
// test is wanted.
bool fieldTypeFromLetter(QChar letter, FieldType* type)
{
    static const char kLetters[] = "CNFIYDTLMGBWVQ";
    const char c = letter.toUpper().toLatin1();
    for (const char* p = kLetters; *p; ++p) {
        if (*p == c) {
            if (type) *type = static_cast<FieldType>(c);
            return true;
        }
    }
    return false;
}

bool isTextType(FieldType t)
{
    return t == FieldType::Character || t == FieldType::Memo || t == FieldType::Varchar;
}

bool isNumericType(FieldType t)
{
    return t == FieldType::Numeric || t == FieldType::Float || t == FieldType::Integer ||
           t == FieldType::Currency || t == FieldType::Double;
}

bool isBinaryType(FieldType t)
{
    return t == FieldType::General || t == FieldType::Blob || t == FieldType::Varbinary;
}

// Gives the blank of a type, which is not null: isEmpty() is true for each of these results, while
// it is false for a null value.
Value Value::emptyOf(FieldType type)
{
    switch (type) {
    case FieldType::Character:
    case FieldType::Memo:
    case FieldType::Varchar: return text(QString());
    case FieldType::Integer: return integer(0);
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Double: return number(0);
    case FieldType::Date: return date(QDate());
    case FieldType::DateTime: return dateTime(QDateTime());
    case FieldType::Logical: return logical(false);
    case FieldType::General:
    case FieldType::Blob:
    case FieldType::Varbinary: return binary(QByteArray());
    }
    return Value();
}

bool Value::isEmpty() const
{
    switch (kind()) {
    case Kind::Null: return false;
    case Kind::Text: return std::get<QString>(v_).trimmed().isEmpty();
    case Kind::Number: return std::get<double>(v_) == 0;
    case Kind::Integer: return std::get<qint64>(v_) == 0;
    case Kind::Date: return !std::get<QDate>(v_).isValid();
    case Kind::DateTime: return !std::get<QDateTime>(v_).isValid();
    case Kind::Logical: return !std::get<bool>(v_);
    case Kind::Binary: return std::get<QByteArray>(v_).isEmpty();
    }
    return false;
}

QString Value::toString() const
{
    if (kind() == Kind::Text) return std::get<QString>(v_);
    return toDisplay();
}

// Nothing is parsed here: text "12" gives 0, as do dates, binaries and null. Text typed by a user
// has to go through fromDisplay or parseNumber.
double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Number: return std::get<double>(v_);
    case Kind::Integer: return double(std::get<qint64>(v_));
    case Kind::Logical: return std::get<bool>(v_) ? 1 : 0;
    default: return 0;
    }
}

qint64 Value::toInt() const
{
    switch (kind()) {
    case Kind::Integer: return std::get<qint64>(v_);
    // Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    case Kind::Number: return qint64(std::llround(std::get<double>(v_)));
    case Kind::Logical: return std::get<bool>(v_) ? 1 : 0;
    default: return 0;
    }
}

bool Value::toBool() const
{
    switch (kind()) {
    case Kind::Logical: return std::get<bool>(v_);
    case Kind::Integer:
    case Kind::Number: return toDouble() != 0;
    default: return false;
    }
}

QDate Value::toDate() const
{
    if (kind() == Kind::Date) return std::get<QDate>(v_);
    if (kind() == Kind::DateTime) return std::get<QDateTime>(v_).date();
    return QDate();
}

QDateTime Value::toDateTime() const
{
    if (kind() == Kind::DateTime) return std::get<QDateTime>(v_);
    if (kind() == Kind::Date) {
        const QDate d = std::get<QDate>(v_);
        // A date becomes midnight of that day, but the empty date stays empty instead of being
        // paired with a time.
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    return QDateTime();
}

QByteArray Value::toBinary() const
{
    if (kind() == Kind::Binary) return std::get<QByteArray>(v_);
    if (kind() == Kind::Text) return std::get<QString>(v_).toUtf8();
    return QByteArray();
}

QString Value::toDisplay(int decimals) const
{
    switch (kind()) {
    case Kind::Null: return QString();
    case Kind::Text: return std::get<QString>(v_);
    case Kind::Number: return formatNumber(std::get<double>(v_), decimals);
    case Kind::Integer:
        // An integer takes the number format only when decimals are asked for: 5 with two decimals
        // shows as 5.00, using the decimal point of the environment.
        return decimals > 0 ? formatNumber(double(std::get<qint64>(v_)), decimals)
                            : QString::number(std::get<qint64>(v_));
    case Kind::Date: return formatDate(std::get<QDate>(v_));
    case Kind::DateTime: return formatDateTime(std::get<QDateTime>(v_));
    case Kind::Logical: return std::get<bool>(v_) ? QStringLiteral(".T.") : QStringLiteral(".F.");
    case Kind::Binary: return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return QString();
}

// Turns typed text into a value of the field's type. On failure it returns false and leaves `out`
// as it was, since the parsers write to locals first. Blank input is accepted for numbers as 0 and
// for dates as the empty date.
bool Value::fromDisplay(const QString& text, FieldType type, Value* out)
{
    const QString t = text.trimmed();
    switch (type) {
    case FieldType::Character:
    // Trailing whitespace is dropped from character fields while leading blanks are kept; a memo
    // keeps its text exactly as typed.
    case FieldType::Varchar: *out = Value::text(QString(text).remove(QRegularExpression(QStringLiteral("\\s+$")))); return true;
    case FieldType::Memo: *out = Value::text(text); return true;
    case FieldType::Integer: {
        double n = 0;
        // The number is parsed as a double and then rounded, so "2,5" is accepted for an integer
        // field and becomes 3.
        if (!t.isEmpty() && !parseNumber(t, &n)) return false;
        *out = Value::integer(qint64(std::llround(n)));
        return true;
    }
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Double: {
        double n = 0;
        if (!t.isEmpty() && !parseNumber(t, &n)) return false;
        *out = Value::number(n);
        return true;
    }
    case FieldType::Date: {
        QDate d;
        if (!parseDate(t, &d)) return false;
        *out = Value::date(d);
        return true;
    }
    case FieldType::DateTime: {
        QDateTime d;
        if (!parseDateTime(t, &d)) return false;
        *out = Value::dateTime(d);
        return true;
    }
    case FieldType::Logical: {
        // Upper-casing first lets the lists hold one spelling of each word. Text found in neither
        // list is refused, not taken as false.
        const QString u = t.toUpper();
        static const QStringList yes{".T.", "T", "Y", "1", "ДА", "TRUE"};
        static const QStringList no{".F.", "F", "N", "0", "НЕТ", "FALSE", ""};
        if (yes.contains(u)) { *out = Value::logical(true); return true; }
        if (no.contains(u)) { *out = Value::logical(false); return true; }
        return false;
    }
    case FieldType::General:
    case FieldType::Blob:
    case FieldType::Varbinary: *out = Value::binary(text.toUtf8()); return true;
    }
    return false;
}

namespace {
// Removes spaces only, not tabs or line ends, so that padded text compares equal to the same text
// without padding.
QString rtrimmed(const QString& s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}
} // namespace

// Compares by meaning within numbers and within dates; otherwise the kinds must match, so text "1"
// differs from integer 1. Two nulls are equal here, unlike in SQL.
bool Value::operator==(const Value& o) const
{
    if (isNumber() && o.isNumber()) {
        // Two integers are compared as integers because a double is exact only up to 2^53:
        // 9007199254740992 and 9007199254740993 would come out equal.
        if (kind() == Kind::Integer && o.kind() == Kind::Integer) return toInt() == o.toInt();
        return toDouble() == o.toDouble();
    }
    if ((kind() == Kind::Date || kind() == Kind::DateTime) && (o.kind() == Kind::Date || o.kind() == Kind::DateTime)) {
        // A date against a date with time ignores the time. Equality is therefore not transitive:
        // 9:00 and 10:00 of one day both equal that day but not each other.
        if (kind() == Kind::Date || o.kind() == Kind::Date) return toDate() == o.toDate();
        return toDateTime() == o.toDateTime();
    }
    if (kind() != o.kind()) return false;
    switch (kind()) {
    case Kind::Null: return true;
    case Kind::Text: return rtrimmed(std::get<QString>(v_)) == rtrimmed(std::get<QString>(o.v_));
    case Kind::Logical: return std::get<bool>(v_) == std::get<bool>(o.v_);
    case Kind::Binary: return std::get<QByteArray>(v_) == std::get<QByteArray>(o.v_);
    default: return false;
    }
}

// The one shared instance is created on first use and returned by reference, so a change made
// through it affects all later formatting.
Environment& environment()
{
    static Environment env;
    return env;
}

QString formatDate(const QDate& d)
{
    if (!d.isValid()) return QString();
    return d.toString(environment().yearDigits == 2 ? QStringLiteral("dd.MM.yy") : QStringLiteral("dd.MM.yyyy"));
}

QString formatDateTime(const QDateTime& t)
{
    if (!t.isValid()) return QString();
    return formatDate(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
}

QString formatNumber(double n, int decimals)
{
    QString s;
    if (decimals < 0) {
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
        s = QString::number(n, 'g', 15);
        // Very large or small numbers come out with an exponent and are redone in plain notation
        // with six decimals, so 1e20 is written out in full.
        if (s.contains(QLatin1Char('e'))) s = QString::number(n, 'f', 6);
        // Zeros are stripped only behind a decimal point, otherwise 100 would shrink to 1.
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
    } else {
        s = QString::number(n, 'f', decimals);
    }
    // A tiny negative number can round to "-0", for example -0.4 with no decimals; the sign is
    // dropped.
    if (s == QStringLiteral("-0")) s = QStringLiteral("0");
    // The point is exchanged last because the steps above look for '.'.
    s.replace(QLatin1Char('.'), environment().decimalPoint);
    return s;
}

bool parseDate(const QString& text, QDate* out)
{
    const QString t = text.trimmed();
    // A field holding just separators and blanks, such as "  .  .    ", is the empty date. The
    // function then succeeds with an invalid date, so callers needing a real day must check
    // isValid() as well.
    static const QRegularExpression blankDate(QStringLiteral("^[\\s./-]*$"));
    if (blankDate.match(t).hasMatch()) {
        *out = QDate();
        return true;
    }
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{2}|\\d{4})$"));
    const auto m = re.match(t);
    if (!m.hasMatch()) return false;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    int year = m.captured(3).toInt();
    // Two-digit years fall in 2001 to 2100: 24 gives 2024, 99 gives 2099 and 00 gives 2100. Four
    // digits are taken as they stand.
    if (m.captured(3).size() == 2) year = year == 0 ? 2100 : 2000 + year;
    const QDate d(year, month, day);
    // The pattern checks only the shape; this refuses days that do not exist, such as 31.02.2024.
    if (!d.isValid()) return false;
    *out = d;
    return true;
}

bool parseDateTime(const QString& text, QDateTime* out)
{
    const QString t = text.trimmed();
    const int space = t.indexOf(QLatin1Char(' '));
    QDate d;
    if (!parseDate(space < 0 ? t : t.left(space), &d)) return false;
    if (!d.isValid()) {
        *out = QDateTime();
        // Without a date there may be no time either: "..  :  :" gives the empty value, while "..
        // 10:00" is refused. `out` has already been set to empty by then.
        return space < 0 || t.mid(space).trimmed().remove(QLatin1Char(':')).trimmed().isEmpty();
    }
    QTime time(0, 0);
    if (space >= 0) {
        const QString ts = t.mid(space + 1).trimmed();
        time = QTime::fromString(ts, QStringLiteral("H:mm:ss"));
        // Seconds may be left out: "7:05" is read as 07:05:00. A missing time means midnight, but
        // one that cannot be read makes the whole text fail.
        if (!time.isValid()) time = QTime::fromString(ts, QStringLiteral("H:mm"));
        if (!time.isValid()) return false;
    }
    *out = QDateTime(d, time);
    return true;
}

bool parseNumber(const QString& text, double* out)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    // Comma and point both serve as the decimal sign and spaces as grouping, so "1 234,5" gives
    // 1234.5. "1,234.5" ends up with two points and fails, and blank text fails too.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok) return false;
    *out = n;
    return true;
}

QString isoDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString isoDateTime(const QDateTime& t)
{
    // Fractions of a second are not stored. The fixed order from year to second makes the text
    // sort by time.
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QDate dateFromIso(const QString& s)
{
    if (s.size() < 10) return QDate();
    // Fields are cut out by position and the separators are not checked. A part that is not a
    // number becomes 0, which makes the date invalid and thus empty.
    return QDate(s.left(4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
}

QDateTime dateTimeFromIso(const QString& s)
{
    const QDate d = dateFromIso(s);
    if (!d.isValid()) return QDateTime();
    QTime t(0, 0);
    // The time needs all 19 characters, as in "2024-03-07 09:15:30"; with fewer it stays midnight.
    // The character between date and time is not looked at.
    if (s.size() >= 19) t = QTime(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt());
    return QDateTime(d, t);
}

} // namespace engine
