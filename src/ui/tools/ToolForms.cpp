/*
 * Gives the table-image editor and the two maintenance commands two ways in: the registry of forms
 * and commands, and the command line. Both go through openEditor() and distributionFolder(), so a
 * blank argument means the same in either. The command-line way also installs its own message
 * interface for the run and turns the tool's result into an exit status.
 */
#include "ui/tools/ToolForms.h"

#include "core/Console.h"
#include "core/UserInterface.h"
#include "core/tools/Maintenance.h"
#include "core/tools/ToolSettings.h"
#include "engine/Value.h"
#include "ui/controls/read_textbox.h"
#include "ui/shell/MessageUi.h"
#include "ui/shell/Windows.h"
#include "ui/tools/EditStru.h"

#include <QApplication>
#include <QDir>

namespace ui {

namespace {

// The fields are filled before OpenImage(), which takes no arguments; with no table named the
// editor is shown without opening an image.
EditStru* openEditor(const QString& database, const QString& table)
{
    auto* w = new EditStru;
    if (!database.trimmed().isEmpty()) w->txtDataBase->setValue(engine::Value::text(database.trimmed()));
    if (!table.trimmed().isEmpty()) w->txtTable->setValue(engine::Value::text(table.trimmed()));
    centreOnMainWindow(w);
    w->show();
    if (!table.trimmed().isEmpty()) w->OpenImage();
    return w;
}

QString distributionFolder(const FormArgs& args)
{
    const QString given = args.isEmpty() ? QString() : args.first().toString().trimmed();
    if (!given.isEmpty()) return given;
    // filePath() keeps an absolute setting as it is and resolves a relative one against the
    // current directory.
    return QDir::current().filePath(
        core::tools::setting(core::tools::kDistributionKey, core::tools::kDefaultDistributionFolder));
}

} // namespace

void registerToolForms()
{
    // The editor is the maintainers' tool: an administrator opens it from the console.
    registerForm(QStringLiteral("EditStru"), EditStru::kName, [](const FormArgs& args) -> QVariant {
        if (!core::consoleAllowed()) {
            core::ui().message(core::kConsoleAdminOnly, core::kConsoleTitle, core::Icon::Exclamation);
            return false;
        }
        // An editor already open is brought forward, and the arguments of the second call are
        // ignored.
        if (QWidget* open = findWindow(EditStru::kName)) {
            open->activateWindow();
            return true;
        }
        openEditor(args.value(0).toString(), args.value(1).toString());
        return true;
    });
    registerCommand(QStringLiteral("TuneHelp"), [](const FormArgs&) -> QVariant { return core::tools::TuneHelp(); });
    registerCommand(QStringLiteral("ClearTable"),
                    [](const FormArgs& args) -> QVariant { return core::tools::ClearTable(distributionFolder(args)); });
}

int runToolOption(const QStringList& arguments)
{
    const QStringList options{QStringLiteral("--edit-image"), QStringLiteral("--clear-tables"), QStringLiteral("--tune-help")};
    int at = -1;
    // Starts at 1 because argument 0 is the program; the first option found wins and the rest of
    // the line belongs to it.
    for (int i = 1; i < arguments.size() && at < 0; ++i)
        if (options.contains(arguments.at(i))) at = i;
    if (at < 0) return -1;
    const QString option = arguments.at(at);
    const QStringList rest = arguments.mid(at + 1);
    // The tool speaks in message boxes of its own; whatever interface was installed comes back after.
    core::UserInterface* before = &core::ui();
    MessageUi messages;
    core::setUserInterface(&messages);
    int rc = 0;
    if (option == options.at(0)) {
        EditStru::setUpGlobals();
        EditStru* w = openEditor(rest.value(0), rest.value(1));
        messages.setParent(w);
        rc = QApplication::exec();
    } else if (option == options.at(1)) {
        // A missing folder arrives here as an empty string, which distributionFolder() replaces by
        // the setting.
        rc = core::tools::ClearTable(distributionFolder(FormArgs{rest.value(0)})) ? 0 : 1;
    } else {
        rc = core::tools::TuneHelp() ? 0 : 1;
    }
    // The local messages object ends with this function, so the earlier interface has to be back
    // before the return.
    core::setUserInterface(before);
    return rc;
}

} // namespace ui
