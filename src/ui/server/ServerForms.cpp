/*
 * Connects the server forms to the rest of the program. registerServerForms enters each form under
 * its name and gives the core functions to call back: the start routine, a form opener, named
 * programs and named values. Nothing is opened while registering; the forms are built when their
 * functions are called. serverStart is one of those callbacks and runs the log-on, the settings
 * and the menu in that order.
 */
#include "ui/server/ServerForms.h"

#include "core/Globals.h"
#include "core/server/ServerLogon.h"
#include "core/server/ServerSettings.h"
#include "core/server/StoredText.h"
#include "core/startup/Startup.h"
#include "ui/server/Connect.h"
#include "ui/server/ServerConsole.h"
#include "ui/server/ServerMenu.h"
#include "ui/server/oracle/hb.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/server/oracle/oform.h"
#include "ui/server/oracle/select.h"
#include "ui/server/oracle/selectform.h"
#include "ui/server/oracle/slavebase.h"
#include "ui/server/oracle/viewer.h"
#include "ui/server/prnforperiod.h"
#include "ui/shell/Windows.h"

#include <QFontDatabase>
#include <QMainWindow>

namespace ui {

void registerServerForms()
{
    // The server class library: list, handbook, editors, pickers, lookups and containers.
    oracle::registerOracleFormForms();
    oracle::registerOracleGridForms();
    oracle::registerOracleViewerForms();
    oracle::registerOracleHandbookForms();
    oracle::registerOracleLookupForms();
    oracle::registerOraclePickerForms();
    oracle::registerOracleSlaveForms();
    core::setServerStart(&serverStart);
    registerForm(QStringLiteral("Connect"), Connect::kName, [](const FormArgs&) { return QVariant(runConnect()); });
    registerForm(QStringLiteral("ProgrammerOracle"), ProgrammerOracle::kName, [](const FormArgs&) {
        // This window is not modal: the function returns while it is still open, so it is made on
        // the heap and deletes itself on closing. The modal forms below can live on the stack.
        auto* form = new ProgrammerOracle(mainWindow());
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->Show();
        return QVariant(true);
    });
    registerForm(QStringLiteral("SetFontMenuOracle"), SetFontMenuOracle::kName, [](const FormArgs&) {
        SetFontMenuOracle form(mainWindow());
        form.ShowModal();
        // Exit is read while the form still exists; leaving by any way other than Save gives
        // false.
        return QVariant(form.Exit == QLatin1String("Save"));
    });
    registerForm(QStringLiteral("prnforperiod"), prnforperiod::kName, [](const FormArgs&) {
        prnforperiod form(mainWindow());
        form.exec();
        return QVariant(true);
    });
    // What a stored menu row may run: the registered forms by "Do Form", these programs by name.
    core::setStoredFormOpener([](const QString& name, const QVector<engine::Value>& args) {
        FormArgs a;
        // Numbers are passed on as doubles and every other kind of value as its text, so a form
        // opened from a stored row has to accept its arguments in these two shapes.
        for (const engine::Value& v : args)
            a << (v.isNumber() ? QVariant(v.toDouble()) : QVariant(v.toString()));
        // Reports whether openForm accepted the name; the result of the form itself is dropped.
        bool ok = false;
        openForm(name, a, &ok);
        return ok;
    });
    core::registerStoredProgram(QStringLiteral("ExitArm"), [](const QVector<engine::Value>&) { core::ExitArm(true); });
    // The program goes through openForm, so its name there must match the one registered above.
    core::registerStoredProgram(QStringLiteral("ProgrammerOracle"),
                                [](const QVector<engine::Value>&) { openForm(QStringLiteral("ProgrammerOracle")); });
    core::registerStoredProgram(QStringLiteral("SetFontMenuOracle"),
                                [](const QVector<engine::Value>&) { openForm(QStringLiteral("SetFontMenuOracle")); });
    // Values are registered as functions and read at each request, so changes to the globals after
    // registration are seen.
    core::registerStoredValue(QStringLiteral("plShowExit"),
                              [] { return engine::Value::logical(core::globals().plShowExit); });
    core::registerStoredValue(QStringLiteral("plShowMenu"),
                              [] { return engine::Value::logical(core::globals().plShowMenu); });
    core::registerStoredValue(QStringLiteral("plOwner"), [] { return engine::Value::logical(core::globals().plOwner); });
    core::registerStoredValue(QStringLiteral("pcNameUser"),
                              [] { return engine::Value::text(core::globals().pcNameUser); });
}

bool serverStart()
{
    // Without a connection the start ends here, before the settings and the menu.
    if (!runConnect()) return false;
    core::Customer(QFontDatabase::families());
    core::Tools();
    // Spaces and letter case do not matter, so " LOCAL " also counts as Local, and then no menu is
    // created here. The type is read after the two settings calls, not before.
    if (core::globals().pcTypeMenu.trimmed().compare(QLatin1String("Local"), Qt::CaseInsensitive) != 0)
        MenuCreate(qobject_cast<QMainWindow*>(mainWindow()));
    return true;
}

} // namespace ui
