// Registers the program's forms by the names the rest of the program opens them by.
#include "ui/controls/month.h"
#include "ui/documents/Letters.h"
#include "ui/documents/Registers.h"
#include "ui/documents/Resolutions.h"
#include "ui/documents/Statistics.h"
#include "ui/documents/Templates.h"
#include "ui/forms/FilterViewLocal.h"
#include "ui/forms/HandBook.h"
#include "ui/forms/HandBookTree.h"
#include "ui/forms/ImportKLADR.h"
#include "ui/forms/ListEdit.h"
#include "ui/forms/PersonPassword.h"
#include "ui/forms/selectform.h"
#include "ui/month/MonthForms.h"
#include "ui/month/OldestForms.h"
#include "ui/month/OrganisationForms.h"
#include "ui/month/PageForms.h"
#include "ui/month/SettingsForms.h"
#include "ui/records/AdultForms.h"
#include "ui/records/ChildrenForms.h"
#include "ui/records/GroupForms.h"
#include "ui/records/History.h"
#include "ui/records/ListFile.h"
#include "ui/records/ProtokolList.h"
#include "ui/server/ServerForms.h"
#include "ui/shell/Windows.h"
#include "ui/tools/ToolForms.h"

namespace ui {

// Each defined beside its form.
void registerCalculatorForm();
// Declared by hand, with no header for most of them, so a name or parameter list that no longer
// matches the definition shows up when the program is linked, not when this source is compiled.
void registerCalendarForm();
void registerSummatorForm();
void registerTableWizardForm();
void registerServiceForms();
void registerArchiveForms();

// Forms are looked up by name at the moment they are opened: fillintheform::FillTemplate, for
// instance, asks openForm for "SelectForm". This therefore has to run before the first form is
// opened by name. Registering stores a way to build a form and builds no window, as
// registerArchiveForms shows with its lambda.
void registerToolkitForms()
{
    registerCalculatorForm();
    registerCalendarForm();
    registerSummatorForm();
    registerTableWizardForm();
    registerPickerForms();
    registerServiceForms();
    // Registers "ZipArchive" and, through registerNewCodePageForm, "NewCodePage" too, so the
    // second has no line of its own here.
    registerArchiveForms();
    installMonthPicker();
    registerLoginForms();
    registerKladrForms();
    registerRecordForms();
    registerFilterForms();
    registerTreeForms();
    registerHandbookForms();
    registerHistoryForms();
    registerProtokolForms();
    registerChildrenForms();
    registerAdultForms();
    registerFileForms();
    registerGroupForms();
    registerLetterForms();
    registerResolutionForms();
    registerTemplateForms();
    registerStatisticsForms();
    registerRegisterForms();
    registerServerForms();
    registerMonthForms();
    registerPageForms();
    registerSettingsForms();
    registerOrganisationForms();
    registerOldestForms();
    registerToolForms();
}

} // namespace ui
