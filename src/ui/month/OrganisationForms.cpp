/*
 * Makes page contents and two handbook openers available by name. The page factory hands the given
 * page to the new widget; each form opener answers true for a window pointer and false for null.
 */
#include "ui/month/OrganisationForms.h"

#include "ui/controls/PageContainers.h"
#include "ui/month/Enterprise.h"
#include "ui/month/MyOrganForm.h"
#include "ui/month/PageForms.h"
#include "ui/shell/Windows.h"

namespace ui {

void registerOrganisationForms()
{
    registerPageForms();
    registerPageClass(QStringLiteral("MyOrganPage2"),
                      [](QWidget* page) -> QWidget* { return new forms::myorganpage2(page); });
    registerForm(QStringLiteral("MyOrgan"), QStringLiteral("ofrmMyOrgan"),
                 [](const FormArgs&) { return QVariant(forms::openMyOrgan() != nullptr); });
    registerForm(QStringLiteral("Enterprise"), QStringLiteral("ofrmEnterprise"),
                 [](const FormArgs&) { return QVariant(forms::openEnterprise() != nullptr); });
}

} // namespace ui
