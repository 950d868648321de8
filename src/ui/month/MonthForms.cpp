/*
 * Each entry pairs a window name with a function from FormArgs to QVariant, so a caller can open a
 * window and take its result without knowing its class. Registration itself opens nothing; the
 * work starts when an entry is called.
 */
#include "ui/month/MonthForms.h"

#include "ui/month/ArchiveForms.h"
#include "ui/month/EnterprisePickers.h"
#include "ui/month/OldOpenerForm.h"
#include "ui/month/SaldoForms.h"
#include "ui/month/SelectMonth.h"
#include "ui/shell/Windows.h"

namespace ui {

void registerMonthForms()
{
    using namespace ui::forms;
    registerForm(QStringLiteral("OpenTableOld"), OldOpenerForm::kName, [](const FormArgs& a) {
        return QVariant(runOldOpener(a.value(0).toString(), a.value(1).toBool()));
    });
    registerForm(QStringLiteral("SelectMonth"), selectmonth::kName, openSelectMonth);
    registerForm(QStringLiteral("Saldo"), ofrmSaldo::kName,
                 [](const FormArgs&) { return QVariant(Saldo()); });
    // Arhive gives no result, so the caller gets an invalid QVariant.
    registerForm(QStringLiteral("Arhive"), ArchiveLog::kName, [](const FormArgs&) {
        Arhive();
        return QVariant();
    });
    registerForm(QStringLiteral("SelectEnterprise"), QStringLiteral("SelectEnterprise"),
                 openSelectEnterprise);
    registerForm(QStringLiteral("SelectDisk"), selectdisk::kName, [](const FormArgs&) {
        selectdisk d(mainWindow());
        d.ShowModal();
        // The choice is read from the dialog after ShowModal, before the local object is
        // destroyed.
        return QVariant(d.SelectDisk);
    });
}

} // namespace ui
