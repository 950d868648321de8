#pragma once
// Readable QString values in the failure messages of the text tests.
#include <QString>
#include <ostream>

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

[[maybe_unused]] static QString u8(const char* text)
{
    return QString::fromUtf8(text);
}
