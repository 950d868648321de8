#pragma once
// The text forms of DBF numbers and dates, parsed and written without allocation.
#include <QDate>
#include <QtGlobal>

namespace engine::dbf {

// The number in an N or F field (blanks, or text that is not a number, give 0).
double parseNumber(const char* p, int width);
// Right-aligned into width bytes with the given decimals, rounded half away from zero as the
// value reads in decimal; false when it does not fit (or is not finite).
bool formatNumber(double value, int width, int decimals, char* out);
bool formatInteger(qint64 value, int width, int decimals, char* out);

// "YYYYMMDD"; blanks, zeros or a date that does not exist give the empty date.
QDate parseDate(const char* p);
// false for a date whose year has more than four digits.
bool formatDate(const QDate& date, char* out);

} // namespace engine::dbf
