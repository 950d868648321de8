/*
 * Hands the form registry an opening function for each of these dialogs, so callers can reach them
 * by a text key once registerSettingsForms has run.
 */
#include "ui/month/SettingsForms.h"

#include "ui/month/GoPrintDialog.h"
#include "ui/month/GurnalOrder.h"
#include "ui/month/OldAbout.h"
#include "ui/month/Properties.h"
#include "ui/shell/Windows.h"

namespace ui {

void registerSettingsForms()
{
    using namespace ui::forms;
    registerForm(QStringLiteral("Properties"), properties::kName, openProperties);
    registerForm(QStringLiteral("TexProperties"), texproperties::kName, openTexProperties);
    registerForm(QStringLiteral("GoPrint"), goprint::kName, openGoPrint);
    // This opener ignores its arguments, blocks in exec until the box closes, and returns an
    // invalid QVariant as "no result".
    registerForm(QStringLiteral("AboutOld"), about::kName, [](const FormArgs&) {
        about box(mainWindow());
        box.exec();
        return QVariant();
    });
    registerForm(QStringLiteral("PrnGurnalOrder"), prngurnalorder::kName, openGurnalOrder);
}

} // namespace ui
