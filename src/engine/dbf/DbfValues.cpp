#include "engine/dbf/DbfValues.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace engine::dbf {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Writes text right-aligned in width bytes, blanks in front; false when it is longer.
bool rightAlign(const char* text, int len, int width, char* out)
{
    if (len > width)
        return false;
    std::memset(out, ' ', size_t(width - len));
    std::memcpy(out + (width - len), text, size_t(len));
    return true;
}

} // namespace

double parseNumber(const char* p, int width)
{
    int b = 0, e = width;
    while (b < e && (p[b] == ' ' || p[b] == '\0'))
        ++b;
    while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0'))
        --e;
    if (b < e && p[b] == '+')
        ++b;
    if (b >= e)
        return 0.0;
    double v = 0.0;
    const auto r = std::from_chars(p + b, p + e, v);
    if (r.ec == std::errc() && r.ptr == p + e)
        return v;
    // Some writers use a decimal comma.
    char buf[64];
    const int n = qMin(e - b, int(sizeof buf));
    std::memcpy(buf, p + b, size_t(n));
    for (int i = 0; i < n; ++i)
        if (buf[i] == ',')
            buf[i] = '.';
    const auto r2 = std::from_chars(buf, buf + n, v);
    return r2.ec == std::errc() ? v : 0.0;
}

bool formatNumber(double value, int width, int decimals, char* out)
{
    if (!std::isfinite(value) || width <= 0)
        return false;
    decimals = qBound(0, decimals, 18);
    // Fifteen significant digits give the decimal value the user meant (2.675, not
    // 2.67499999...); the rounding to the field's decimals is then done on those digits.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
    if (r.ec != std::errc())
        return false;
    char digits[16];
    int nd = 0;
    const char* q = sci;
    for (; q < r.ptr && *q != 'e'; ++q)
        if (isDigit(*q))
            digits[nd++] = *q;
    // value = d.ddd... * 10^exponent; the text is not NUL-terminated
    int exponent = 0;
    const char* e = q + 1;
    if (e < r.ptr && *e == '+')
        ++e;
    if (std::from_chars(e, r.ptr, exponent).ec != std::errc())
        return false;
    // Digits up to the last decimal kept: the integer part has exponent + 1 of them.
    const int keep = exponent + 1 + decimals;
    char whole[64]; // the value times 10^decimals, as a digit string
    int nw = 0;
    if (keep > 40)
        return false;
    if (keep >= 0) {
        for (int i = 0; i < keep; ++i)
            whole[nw++] = i < nd ? digits[i] : '0';
        const bool up = keep < nd && digits[keep] >= '5';
        if (up) {
            int i = nw - 1;
            while (i >= 0 && whole[i] == '9')
                whole[i--] = '0';
            if (i >= 0)
                ++whole[i];
            else {
                std::memmove(whole + 1, whole, size_t(nw));
                whole[0] = '1';
                ++nw;
            }
        }
    }
    // Strip leading zeros, then lay out sign, integer part and decimals.
    int start = 0;
    while (start < nw && whole[start] == '0')
        ++start;
    const int significant = nw - start;
    bool zero = significant == 0;
    char text[80];
    int n = 0;
    if (value < 0 && !zero)
        text[n++] = '-';
    const int intDigits = significant - decimals;
    if (intDigits <= 0)
        text[n++] = '0';
    else
        for (int i = 0; i < intDigits; ++i)
            text[n++] = whole[start + i];
    if (decimals > 0) {
        text[n++] = '.';
        for (int i = 0; i < decimals; ++i) {
            const int pos = significant - decimals + i; // index into the significant digits
            text[n++] = pos >= 0 ? whole[start + pos] : '0';
        }
    }
    return rightAlign(text, n, width, out);
}

bool formatInteger(qint64 value, int width, int decimals, char* out)
{
    char text[48];
    auto r = std::to_chars(text, text + 24, value);
    int n = int(r.ptr - text);
    if (decimals > 0) {
        text[n++] = '.';
        for (int i = 0; i < decimals && n < int(sizeof text); ++i)
            text[n++] = '0';
    }
    return rightAlign(text, n, width, out);
}

QDate parseDate(const char* p)
{
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (!isDigit(p[i]))
            return QDate();
        v[i] = p[i] - '0';
    }
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int d = v[6] * 10 + v[7];
    if (y == 0 || !QDate::isValid(y, m, d))
        return QDate();
    return QDate(y, m, d);
}

bool formatDate(const QDate& date, char* out)
{
    if (!date.isValid()) {
        std::memset(out, ' ', 8);
        return true;
    }
    int y = date.year();
    if (y < 1 || y > 9999)
        return false;
    int m = date.month(), d = date.day();
    for (int i = 3; i >= 0; --i, y /= 10)
        out[i] = char('0' + y % 10);
    out[4] = char('0' + m / 10);
    out[5] = char('0' + m % 10);
    out[6] = char('0' + d / 10);
    out[7] = char('0' + d % 10);
    return true;
}

} // namespace engine::dbf
