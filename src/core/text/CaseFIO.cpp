/*
 * Lays out a person's name or job title in a grammatical case, and turns a full name into a sex
 * letter, on top of the padeg calls. CaseFIO declines all three parts in one call, cuts the answer
 * back into parts by counting words, then orders and shortens them as the format asks. CaseProff
 * uses the same buffer and length convention. Both get their case from PadegNumber, which yields
 * only 1 to 6, so the range check inside those calls is met.
 */
#include "core/text/CaseFIO.h"

#include "core/text/Padeg.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace core {
namespace {

const QString kCaseLetters = QStringLiteral("ИРДВТП");
const QString kDefaultFormat = QStringLiteral("ФИО");
// A starting size, not a limit: the padeg calls enlarge the buffer for a longer result.
constexpr int kBufferSize = 200;
constexpr qsizetype kMaxPart = 100;

QStringList wordsOf(const QString& text)
{
    return text.simplified().split(QChar(u' '), Qt::SkipEmptyParts);
}

} // namespace

int PadegNumber(const QVariant& ltCase)
{
    switch (ltCase.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
        return 1;
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray: {
        const QString text = ltCase.toString().trimmed().toUpper();
        // The length test is needed because contains() looks for substrings: "РД" and an empty
        // text would both be found. "в" becomes "В" at index 3, so case 4.
        if (text.size() == 1 && kCaseLetters.contains(text))
            return static_cast<int>(kCaseLetters.indexOf(text)) + 1;
        bool ok = false;
        const int number = text.toInt(&ok);
        return ok && number >= 1 && number <= 6 ? number : 1;
    }
    default:
        break;
    }
    bool ok = false;
    const double number = ltCase.toDouble(&ok);
    // Infinity and NaN are turned away before llround, which has no defined result for them.
    if (!ok || !std::isfinite(number)) return 1;
    const long long whole = std::llround(number);
    return whole >= 1 && whole <= 6 ? static_cast<int>(whole) : 1;
}

QString CaseFIO(const QString& ltcFamil, const QString& ltcImya, const QString& ltcOtches,
                const QString& ltcSex, const QVariant& ltCase, const QString& ltcFormat)
{
    const QString famil = ltcFamil.trimmed();
    const QString imya = ltcImya.trimmed();
    const QString otches = ltcOtches.trimmed();
    if (famil.isEmpty() && imya.isEmpty() && otches.isEmpty()) return QString();

    // Three separate parts only when all three are given; otherwise the words of the first,
    // a Turkic patronymic's "оглы" or "кызы" kept with the patronymic.
    std::array<QString, 3> parts;
    if (!famil.isEmpty() && !imya.isEmpty() && !otches.isEmpty())
        parts = {famil, imya, otches};
    else
        parts = padeg::splitFIO(famil);

    const QString sex = ltcSex.trimmed().toLower();
    const QString format = ltcFormat.trimmed().isEmpty() ? kDefaultFormat : ltcFormat.trimmed().toUpper();
    const int padeg = PadegNumber(ltCase);

    QString buffer(kBufferSize, QChar(u' '));
    int length = kBufferSize;
    if (sex.isEmpty())
        padeg::GetFIOPadegAS(parts[0], parts[1], parts[2], padeg, buffer, length);
    else
        padeg::GetFIOPadeg(parts[0], parts[1], parts[2], sex == QStringLiteral("м") ? 1 : 0, padeg, buffer,
                           length);
    // The declined parts in order, each of as many words as it had ("Юсиф оглы" has two).
    const QStringList words = wordsOf(buffer.left(length));
    // Relies on declension keeping the number of words in each part. For "Алиев Эльдар Юсиф оглы"
    // the counts are 1, 1 and 2, so the parts start at words 0, 1 and 2; an empty part takes no
    // words.
    std::array<QString, 3> declined;
    qsizetype next = 0;
    for (size_t k = 0; k < 3; ++k) {
        const qsizetype count = wordsOf(parts[k]).size();
        declined[k] = words.mid(next, count).join(QChar(u' '));
        next += count;
    }

    // Each letter of the format shows its part at the letter's place; a dot makes it an initial.
    QString order = format;
    order.remove(QChar(u'.'));
    struct Shown
    {
        qsizetype position;
        QString text;
    };
    std::vector<Shown> shown;
    const std::array<QChar, 3> letters{u'Ф', u'И', u'О'};
    for (int k = 0; k < 3; ++k) {
        if (!format.contains(letters[k])) continue;
        QString text = declined[static_cast<size_t>(k)].trimmed();
        // The surname (k = 0) is never shortened, even with a dot after its letter. With "ФИ.О."
        // the nominative "Алиев Эльдар Юсиф оглы" becomes "Алиев Э. Ю.".
        const bool initial = k > 0 && format.contains(QString(letters[k]) + QChar(u'.'));
        if (initial && !text.isEmpty()) text = text.left(1) + QChar(u'.');
        shown.push_back({order.indexOf(letters[k]), text.left(kMaxPart)});
    }
    // The loop above collects in the fixed order Ф, И, О; sorting brings in the format's order.
    // "ИОФ" gives positions 2, 0 and 1, so the surname goes last.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown& a, const Shown& b) { return a.position < b.position; });
    QStringList result;
    for (const Shown& s : shown) {
        if (!s.text.isEmpty()) result << s.text;
    }
    return result.join(QChar(u' '));
}

QString CaseProff(const QString& ltcName, const QVariant& ltCase)
{
    QString buffer(kBufferSize, QChar(u' '));
    int length = kBufferSize;
    padeg::GetAppointmentPadeg(ltcName, PadegNumber(ltCase), buffer, length);
    return buffer.left(length);
}

QString getFIOtoSex(const QString& ltcFamil)
{
    // The numbers are the values of padeg::Sex; -1 falls to the default.
    switch (padeg::GetSex(ltcFamil)) {
    case 1:
        return QStringLiteral("М");
    case 0:
        return QStringLiteral("Ж");
    default:
        return QString();
    }
}

} // namespace core
