// The declension library's calls: results handed back in a caller's buffer with their length.
#include "core/text/Padeg.h"

#include <QStringList>

namespace core::padeg {
namespace {

// Characters of the old buffer beyond the result are kept, so a caller must read only the first
// `length`. A 12-letter result in 200 blanks leaves the buffer 200 long and `length` 12.
int putResult(const QString& result, QString& buffer, int& length)
{
    buffer = result + buffer.mid(result.size());
    length = static_cast<int>(result.size());
    return 0;
}

bool validCase(int padeg)
{
    return padeg >= 1 && padeg <= 6;
}

} // namespace

int GetFIOPadeg(const QString& surname, const QString& name, const QString& patronymic, int sex, int padeg,
                QString& buffer, int& length)
{
    // A refused case leaves the buffer untouched; only `length` and the return value show it.
    if (!validCase(padeg)) {
        length = 0;
        return -1;
    }
    const Sex s = sex == 1 ? Sex::Male : sex == 0 ? Sex::Female : Sex::Unknown;
    return putResult(declineFIO(surname, name, patronymic, s, padeg), buffer, length);
}

int GetFIOPadegAS(const QString& surname, const QString& name, const QString& patronymic, int padeg,
                  QString& buffer, int& length)
{
    if (!validCase(padeg)) {
        length = 0;
        return -1;
    }
    // Unknown makes declineFIO work out the sex from the three parts together.
    return putResult(declineFIO(surname, name, patronymic, Sex::Unknown, padeg), buffer, length);
}

int GetAppointmentPadeg(const QString& appointment, int padeg, QString& buffer, int& length)
{
    if (!validCase(padeg)) {
        length = 0;
        return -1;
    }
    return putResult(declineAppointment(appointment, padeg), buffer, length);
}

int GetSex(const QString& fio)
{
    const std::array<QString, 3> parts = splitFIO(fio);
    // The cast depends on the enum's values 1, 0 and -1, so renumbering Sex would change what
    // callers receive.
    return static_cast<int>(sexOf(parts[0], parts[1], parts[2]));
}

} // namespace core::padeg
