#include "core/Proc.h"

#include "engine/Value.h"

#include "core/Globals.h"

#include <QRandomGenerator>
#include <QStringList>
#include <array>
#include <atomic>
#include <cmath>

namespace core {
namespace {

// Replaces each character found in `from` by the character at the same place in `to`.
QString translate(const QString& text, const QString& from, const QString& to)
{
    QString result = text;
    for (QChar& ch : result) {
        const qsizetype at = from.indexOf(ch);
        if (at >= 0 && at < to.size()) ch = to.at(at);
    }
    return result;
}

// One byte table per direction, built once from the ranges the two code pages share.
struct CodePageTables
{
    std::array<char, 256> dosToWin{};
    std::array<char, 256> winToDos{};

    CodePageTables()
    {
        for (int b = 0; b < 256; ++b) {
            dosToWin[b] = static_cast<char>(b);
            winToDos[b] = static_cast<char>(b);
        }
        auto pair = [this](int dos, int win) {
            dosToWin[dos] = static_cast<char>(win);
            winToDos[win] = static_cast<char>(dos);
        };
        for (int i = 0; i < 32; ++i) // capitals А to Я
            pair(0x80 + i, 0xC0 + i);
        for (int i = 0; i < 16; ++i) // small а to п
            pair(0xA0 + i, 0xE0 + i);
        for (int i = 0; i < 16; ++i) // small р to я
            pair(0xE0 + i, 0xF0 + i);
        pair(0xFC, 0xB9); // numero sign
    }
};

const CodePageTables& codePageTables()
{
    static const CodePageTables tables;
    return tables;
}

QByteArray mapBytes(const QByteArray& text, const std::array<char, 256>& table)
{
    QByteArray result = text;
    for (char& ch : result)
        ch = table[static_cast<unsigned char>(ch)];
    return result;
}

} // namespace

QString MaxSymbol(const QString& tSymbol)
{
    const auto& g = globals();
    return translate(tSymbol, g.LowLetter, g.HighLetter);
}

QString MinSymbol(const QString& tSymbol)
{
    const auto& g = globals();
    return translate(tSymbol, g.HighLetter, g.LowLetter);
}

double PlusOne(double PrintNomer)
{
    return PrintNomer + 1;
}

void SetYearDate(double tnYear)
{
    if (tnYear == 4 || tnYear == 0)
        globals().yearDigits = 4;
    else if (tnYear == 2)
        globals().yearDigits = 2;
    engine::environment().yearDigits = globals().yearDigits;
}

bool InSet(const QString& tSetSubStr, const QString& tSetStr)
{
    const QString item = tSetSubStr.trimmed();
    if (item.contains(QLatin1Char(','))) return false;
    const QStringList elements = tSetStr.trimmed().split(QLatin1Char(','));
    for (const QString& element : elements) {
        if (element.compare(item, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool InSet(double tSetSubStr, const QString& tSetStr)
{
    if (!std::isfinite(tSetSubStr)) return false;
    return InSet(QString::number(std::llround(tSetSubStr)), tSetStr);
}

QString CasualName()
{
    // A random start for the run, then a fixed step through all 36^8 values: the step is
    // coprime with 36, so no value comes back before every other one has been given.
    static constexpr quint64 kSpace = 2821109907456ULL; // 36^8
    static constexpr quint64 kStep = 1000003ULL;
    static const quint64 start = QRandomGenerator::global()->generate64() % kSpace;
    static std::atomic<quint64> calls{0};

    const quint64 n = calls.fetch_add(1) % kSpace;
    quint64 value = (start + n * kStep) % kSpace;

    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString name(9, QLatin1Char('_'));
    for (int i = 8; i >= 1; --i) {
        name[i] = QLatin1Char(kDigits[value % 36]);
        value /= 36;
    }
    return name;
}

QByteArray DOS2Win(const QByteArray& ltcStr)
{
    return mapBytes(ltcStr, codePageTables().dosToWin);
}

QByteArray Win2DOS(const QByteArray& ltcStr)
{
    return mapBytes(ltcStr, codePageTables().winToDos);
}

} // namespace core
