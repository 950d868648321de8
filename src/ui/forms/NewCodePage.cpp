/*
 * Lets the user pick a code page and has the core stamp it into the files. The number lives in
 * `codePage_`, which the text box edits through the CodePage property and the choice dialog
 * changes directly, so the box needs a Refresh after each such change. Set() wraps SetCodePage()
 * in a notice and closes the window on success. While the core works, it reports names back
 * through showName(). Throughout, a code page of 0 means that none was chosen.
 */
#include "ui/forms/NewCodePage.h"

#include "core/Globals.h"
#include "core/UserInterface.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/Frames.h"
#include "ui/controls/read_textbox.h"
#include "ui/shell/Windows.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

// ---- CodePageDialog ---------------------------------------------------------------------------

CodePageDialog::CodePageDialog(int preselected, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this))
{
    setObjectName(kName);
    setWindowTitle(kTitle);
    setModal(true);
    auto* prompt = new QLabel(kPrompt, this);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    list_->setObjectName(QStringLiteral("lstCodePage"));
    for (int cp : core::offeredCodePages()) {
        // Giving the list as parent also adds the item to it. The number itself is kept under
        // UserRole, so codePage() does not have to read it out of the title.
        auto* item = new QListWidgetItem(core::codePageTitle(cp), list_);
        item->setData(Qt::UserRole, cp);
        if (cp == preselected) list_->setCurrentItem(item);
    }
    // A preselected page that is not among the offered ones, such as 0, leaves no current item;
    // the first row is taken so that Ok has something to return.
    if (!list_->currentItem()) list_->setCurrentRow(0);
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 40);
    // Room for one row more than the list holds, so the frame does not force a scroll bar.
    list_->setMinimumHeight(list_->sizeHintForRow(0) * (list_->count() + 1));
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("Ок"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOk"));
    QPushButton* cancel = box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    ok->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(prompt);
    layout->addWidget(list_);
    layout->addWidget(box);
    list_->setFocus(Qt::OtherFocusReason);
}

// Gives 0 when no item is current, the same value choose() uses for a cancelled dialog.
int CodePageDialog::codePage() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Runs modally on the stack and reads the choice before the dialog is destroyed.
int CodePageDialog::choose(int preselected, QWidget* parent)
{
    CodePageDialog dialog(preselected, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.codePage() : 0;
}

// ---- NewCodePage ------------------------------------------------------------------------------

NewCodePage::NewCodePage(QWidget* parent)
    : oform(kName, parent), txtCodePage_(new read_textbox(this, QStringLiteral("txtCodePage"))),
      cmdChoose_(new QPushButton(kChooseCaption, this)), lblNote_(new QLabel(kNote, this)),
      pitStatus_(new pit(this)), lblStatus_(new QLabel(QStringLiteral("    "), pitStatus_)),
      cmdSet_(new QPushButton(kSetCaption, this)), cmdExit_(new cmdexit(this)), cmdHelp_(new cmdhelp(this))
{
    setWindowTitle(kCaption);
    AutoCenter = true;

    auto* label = new QLabel(kCodePageLabel, this);
    label->setObjectName(QStringLiteral("lblCodePage"));
    label->setBuddy(txtCodePage_);
    txtCodePage_->setObjectName(QStringLiteral("txtCodePage"));
    // The binding goes through the Qt property of this window, so the string must match the
    // Q_PROPERTY name. The Refresh() below then shows the starting value.
    txtCodePage_->setBinding(Binding::property(this, "CodePage", engine::FieldType::Integer));
    txtCodePage_->setRightClickEnabled(false);
    txtCodePage_->setMaxLength(5);
    txtCodePage_->setFixedWidth(txtCodePage_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    txtCodePage_->Refresh();

    cmdChoose_->setObjectName(QStringLiteral("cmdChoose"));
    cmdChoose_->setAutoDefault(false);
    cmdChoose_->setFixedWidth(cmdChoose_->fontMetrics().horizontalAdvance(kChooseCaption) + 24);
    connect(cmdChoose_, &QPushButton::clicked, this, [this] {
        // Moving the focus first lets the text box finish its edit, so the dialog opens with the
        // number just typed.
        cmdChoose_->setFocus(Qt::OtherFocusReason);
        chooseCodePage();
    });

    lblNote_->setObjectName(QStringLiteral("lblNote"));
    lblNote_->setWordWrap(true);

    pitStatus_->setObjectName(QStringLiteral("pitStatus"));
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setWordWrap(true);
    auto* inside = new QVBoxLayout(pitStatus_);
    inside->setContentsMargins(8, 6, 8, 6);
    inside->addWidget(lblStatus_);
    // Holds one line of height in the panel from the start, while the label contains only spaces.
    lblStatus_->setMinimumHeight(lblStatus_->fontMetrics().height() + 4);

    cmdSet_->setObjectName(QStringLiteral("cmdSet"));
    cmdSet_->setAutoDefault(false);
    connect(cmdSet_, &QPushButton::clicked, this, [this] {
        // The typed code page is handed over first; a text that does not read stops here.
        cmdSet_->setFocus(Qt::OtherFocusReason);
        if (!txtCodePage_->writeBack()) return;
        Set();
    });
    cmdExit_->setObjectName(QStringLiteral("cmdexit"));
    cmdExit_->setText(kCancelCaption);
    cmdHelp_->setObjectName(QStringLiteral("cmdhelp"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    auto* line = new QHBoxLayout;
    line->addWidget(label);
    line->addWidget(txtCodePage_);
    line->addWidget(cmdChoose_);
    line->addStretch(1);
    grid->addLayout(line, 0, 0);
    grid->addWidget(lblNote_, 1, 0);
    grid->addWidget(pitStatus_, 2, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp_);
    buttons->addStretch(1);
    buttons->addWidget(cmdSet_);
    buttons->addWidget(cmdExit_);
    grid->addLayout(buttons, 3, 0);
    lblNote_->setMinimumWidth(label->sizeHint().width() + txtCodePage_->width() + cmdChoose_->width() + 40);

    setTabOrder(txtCodePage_, cmdChoose_);
    setTabOrder(cmdChoose_, cmdSet_);
    setTabOrder(cmdSet_, cmdExit_);
    setTabOrder(cmdExit_, cmdHelp_);
    txtCodePage_->setFocus(Qt::OtherFocusReason);
}

QString NewCodePage::statusText() const
{
    return lblStatus_->text();
}

// Called during the stamping, which runs inside a button click. A plain setText() would wait for
// the event loop to paint, so the label is repainted at once.
void NewCodePage::showName(const QString& name)
{
    lblStatus_->setText(name);
    lblStatus_->repaint();
}

void NewCodePage::chooseCodePage()
{
    const int cp = CodePageDialog::choose(codePage_, this);
    // A cancelled dialog returns 0 and must not overwrite the present number.
    if (cp != 0) codePage_ = cp;
    txtCodePage_->Refresh();
}

// The notice is cleared whatever the outcome. The window closes when SetCodePage() returns true,
// which includes a run where some files could not be written, since those were already listed in a
// message.
void NewCodePage::Set()
{
    core::ui().notice(kWorking);
    const bool done = SetCodePage(codePage_);
    core::ui().notice(QString());
    if (done) Release();
}

bool NewCodePage::SetCodePage(int lnCPCurrent)
{
    int cp = lnCPCurrent;
    // With 0 or a page not on offer the user is asked. The answer is used for this run only:
    // `codePage_` and the text box keep their value.
    if (!core::isOfferedCodePage(cp)) cp = CodePageDialog::choose(core::kComputerCodePage, this);
    if (cp == 0) return false;
    // Locks the controls that could start a second run, change the number or close the window
    // while the tables are closed. The same list is enabled again below, so the two must stay
    // alike.
    for (QWidget* w : std::initializer_list<QWidget*>{txtCodePage_, cmdChoose_, cmdSet_, cmdExit_})
        w->setEnabled(false);
    // Passing `this` as the view is what brings the names to showName(); the base is private, so
    // the conversion works only inside the class.
    const core::CodePageResult r = core::setCodePageAndReopen(cp, this);
    Pelgrim(cp);
    refreshToolbar();
    for (QWidget* w : std::initializer_list<QWidget*>{txtCodePage_, cmdChoose_, cmdSet_, cmdExit_})
        w->setEnabled(true);
    // Failed files are listed one per line under the heading, and the result stays true because a
    // code page was given.
    if (!r.failed.isEmpty())
        core::ui().message(kFailed + QLatin1Char('\n') + r.failed.join(QLatin1Char('\n')), kFailedTitle,
                           core::Icon::Exclamation);
    return true;
}

// Ignores its argument and reports success; SetCodePage() does not use the result.
bool NewCodePage::Pelgrim(int)
{
    return true;
}

void registerNewCodePageForm()
{
    registerForm(QStringLiteral("NewCodePage"), NewCodePage::kName, [](const FormArgs&) -> QVariant {
        if (QWidget* w = findWindow(NewCodePage::kName)) {
            w->raise();
            w->activateWindow();
            return {};
        }
        // Made on the heap because Show() is modeless and the window must outlive this function.
        auto* w = new NewCodePage;
        w->Show();
        return {};
    });
}

} // namespace ui
