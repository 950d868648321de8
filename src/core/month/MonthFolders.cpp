/*
 * Recognises and orders the month folders of the data root and builds the paths of a month's
 * folder and containers. The folder name is the only source of the month: `isMonthFolder` decides,
 * and the list, the last month and the caption rest on it. A process-wide flag for the running
 * carry-over is kept here too.
 */
#include "core/month/MonthFolders.h"

#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace core::month {

namespace {

bool gRunning = false;

// A blank data root falls back to the current folder.
QString root()
{
    QString r = QDir::fromNativeSeparators(globals().pcPath);
    if (r.isEmpty()) r = QDir::currentPath();
    if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
    return r;
}

} // namespace

bool isMonthFolder(const QString& name)
{
    // "2024_12" passes and "2024_13" does not. The fixed width with leading zeros makes name order
    // the same as time order, which the sorting relies on.
    static const QRegularExpression kMonth(QStringLiteral("^\\d{4}_(0[1-9]|1[0-2])$"));
    return kMonth.match(name).hasMatch();
}

QStringList monthFolders(QStringList* malformed)
{
    // These loose patterns only pick the candidates: "2024_13" fits one and is reported as
    // malformed, while "backup" or "1985_01" fits neither and is passed over silently.
    static const QRegularExpression kOld(QStringLiteral("^199._..$"));
    static const QRegularExpression kNew(QStringLiteral("^20.._..$"));
    const QString folder = resolveCase(root() + QStringLiteral("DATE/") + globals().pcBriefName);
    QStringList old, recent;
    for (const QString& e : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const bool o = kOld.match(e).hasMatch(), n = kNew.match(e).hasMatch();
        if (!o && !n) continue;
        if (!isMonthFolder(e)) {
            if (malformed) *malformed << e;
            continue;
        }
        (o ? old : recent) << e;
    }
    std::sort(old.begin(), old.end());
    std::sort(recent.begin(), recent.end());
    return old + recent;
}

void reportMalformed(const QStringList& malformed)
{
    if (malformed.isEmpty()) return;
    ui().message(kMalformedMonth.arg(malformed.join(QStringLiteral(", "))), kMalformedTitle,
                 Icon::Exclamation);
}

QString lastMonthFolder(QStringList* malformed)
{
    const QStringList all = monthFolders(malformed);
    return all.isEmpty() ? QString() : all.last();
}

QString monthFolderPath(const QString& month, const QString& parametr)
{
    QString p = root() + QStringLiteral("DATE/") + globals().pcBriefName + QLatin1Char('/') + month +
                QLatin1Char('/');
    if (!parametr.trimmed().isEmpty()) p += parametr.trimmed() + QLatin1Char('/');
    return resolveCase(p.chopped(1)) + QLatin1Char('/');
}

QString monthContainerPath(const QString& db, const QString& month, const QString& parametr)
{
    QString p = root() + QStringLiteral("DATE/") + db + QLatin1Char('/') + month + QLatin1Char('/');
    // Public has one container per month for every parameter, so its path leaves the parameter
    // folder out.
    if (!parametr.trimmed().isEmpty() && db.compare(QStringLiteral("Public"), Qt::CaseInsensitive) != 0)
        p += parametr.trimmed() + QLatin1Char('/');
    return resolveCase(p + db + QStringLiteral(".db"));
}

void setCarryOverRunning(bool running)
{
    gRunning = running;
}
bool carryOverRunning()
{
    return gRunning;
}

QString monthLitere(const QString& name)
{
    if (!isMonthFolder(name)) return {};
    // `Mes` counts from 0, so "2024_05" takes index 4. The check above keeps the index within 0 to
    // 11.
    return QLatin1Char(' ') + name.left(4) + QLatin1Char(' ') +
           globals().Mes.at(std::size_t(name.right(2).toInt() - 1));
}

} // namespace core::month
