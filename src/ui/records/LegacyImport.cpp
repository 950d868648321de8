/*
 * Turns the command line into one run of a legacy import and reports how it went. A single helper
 * recognises an option together with its value, and both the parser and the function that strips
 * these options rely on it, so they agree on which arguments belong to an import. The run parses
 * first, stops on absent or wrong options, and only then hands folder and town to the core import
 * with a callback for progress.
 */
#include "ui/records/LegacyImport.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "core/records/LegacyImport.h"
#include "office/OpenDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace ui {

namespace {

const QString kUsage =
    QStringLiteral("Импорт старых данных:\n  --import-legacy <папка> [--town <населенный пункт>]\n"
                   "  --import-zrl <папка> --town <населенный пункт>");

// The value of an option at `i` (its own "=value", else the next argument); `i` moves past it.
bool optionValue(const QStringList& args, int& i, const QString& option, QString* value)
{
    const QString a = args.at(i);
    if (a.startsWith(option + QLatin1Char('='))) {
        *value = a.mid(option.size() + 1);
        return true;
    }
    if (a != option) return false;
    // An argument starting with "--" is not taken as a value. In "--import-zrl --town X" the
    // folder stays empty and --town is read as an option of its own. The result is still true, so
    // the caller sees the option as given, only without a value.
    if (i + 1 < args.size() && !args.at(i + 1).startsWith(QStringLiteral("--"))) *value = args.at(++i);
    return true;
}

} // namespace

LegacyImportOptions parseLegacyImportOptions(const QStringList& arguments)
{
    LegacyImportOptions o;
    // Counts every import option, also the same one given twice, because a later one overwrites
    // the folder and kind of an earlier one.
    int imports = 0;
    bool townGiven = false;
    for (int i = 1; i < arguments.size(); ++i) {
        QString value;
        if (optionValue(arguments, i, kImportLegacyOption, &value)) {
            ++imports;
            o.zrl = false;
            o.folder = value;
        } else if (optionValue(arguments, i, kImportZrlOption, &value)) {
            ++imports;
            o.zrl = true;
            o.folder = value;
        } else if (optionValue(arguments, i, kImportTownOption, &value)) {
            townGiven = true;
            o.town = value.trimmed();
        }
    }
    o.present = imports > 0;
    // A town without an import option counts as no import at all and raises no error.
    if (!o.present) return o;
    // The first failing check gives the message. A town is required for --import-zrl; for
    // --import-legacy it may be left out, but once --town is written it must have a value.
    if (imports > 1)
        o.error = QStringLiteral("Задано больше одного импорта");
    else if (o.folder.trimmed().isEmpty())
        o.error = QStringLiteral("Не задана папка импорта");
    else if (!QFileInfo(o.folder).isDir())
        o.error = QStringLiteral("Нет папки ") + o.folder;
    else if ((o.zrl || townGiven) && o.town.isEmpty())
        o.error = QStringLiteral("Не задан населенный пункт (--town)");
    o.valid = o.error.isEmpty();
    // A valid folder becomes absolute, so a later change of the current folder does not matter. A
    // rejected one stays as typed.
    if (o.valid) o.folder = QDir::cleanPath(QFileInfo(o.folder).absoluteFilePath());
    return o;
}

QStringList withoutLegacyImportOptions(const QStringList& arguments)
{
    QStringList out;
    for (int i = 0; i < arguments.size(); ++i) {
        QString value;
        // Argument 0, the program's name, is kept whatever it looks like. On a match optionValue
        // has already moved `i` onto a separate value, so `continue` drops both; the value itself
        // is not used.
        if (i > 0 && (optionValue(arguments, i, kImportLegacyOption, &value) ||
                      optionValue(arguments, i, kImportZrlOption, &value) ||
                      optionValue(arguments, i, kImportTownOption, &value)))
            continue;
        out << arguments.at(i);
    }
    return out;
}

int runLegacyImportOption(const QStringList& arguments)
{
    const LegacyImportOptions o = parseLegacyImportOptions(arguments);
    if (!o.present) return -1;
    if (!o.valid) {
        core::ui().message(o.error + QStringLiteral("\n\n") + kUsage, core::records::kImportTitle,
                           core::Icon::Stop);
        return 2;
    }
    // Each step is told as a note and on the error stream, for a run from a terminal.
    const core::records::ImportProgress progress = [](int n, int total, const QString& notice) {
        core::ui().notice(notice);
        std::fprintf(stderr, "[%d/%d] %s\n", n, total, notice.toLocal8Bit().constData());
        QCoreApplication::processEvents();
        return true;
    };
    const core::records::LegacyImportResult r =
        o.zrl ? core::records::importZrl(o.folder, o.town, office::readSheetTexts, progress)
              : core::records::importLegacy(o.folder, o.town, progress);
    if (!r.ran) {
        // A refusal gets no message from here, while any other failure shows its error text. Both
        // return 1.
        if (!r.refused) core::ui().message(r.error, core::records::kImportTitle, core::Icon::Stop);
        return 1;
    }
    // The arg calls fill %1 to %6 in turn, so their order must follow the order of the words in
    // the text.
    QString report =
        core::records::kImportDone + QStringLiteral(".\n") +
        QStringLiteral("Лиц: %1, материалов: %2, адресов: %3, мест учебы и работы: %4, связей: %5, "
                       "строк справочников: %6.")
            .arg(r.persons)
            .arg(r.materials)
            .arg(r.addresses)
            .arg(r.employment)
            .arg(r.links)
            .arg(r.handbookRows);
    if (r.skipped > 0)
        report += QStringLiteral("\nПропущено строк без лица или документа: %1.").arg(r.skipped);
    report += QStringLiteral("\nАрхив данных до импорта: ") + QDir::toNativeSeparators(r.archive);
    core::ui().message(report, core::records::kImportTitle, core::Icon::Information);
    return 0;
}

} // namespace ui
