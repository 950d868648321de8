/*
 * Asks for the old password and the new one twice, and leaves the checking and storing to
 * core::changePassword(). The form only carries the three texts there and decides from the answer
 * whether to stay open. It is modal and lives on the stack of its registered opener, so nothing of
 * it remains after closing.
 */
#include "ui/forms/NewPassword.h"

#include "core/Login.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/PersonPassword.h"
#include "ui/shell/Windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace ui {

// The boxes are made by passwordBox() in the initialiser list, which is possible because the oform
// base is already built by then and can serve as their parent.
NewPassword::NewPassword(QWidget* parent)
    : oform(kName, parent), old_(passwordBox(QStringLiteral("txtOld"))),
      new_(passwordBox(QStringLiteral("txtPassword"))), repeat_(passwordBox(QStringLiteral("txtRepeat"))),
      ok_(new PictureButton(this)), cancel_(new PictureButton(this))
{
    setWindowTitle(kCaption);
    AutoCenter = true;
    setModal(true);

    ok_->setObjectName(QStringLiteral("cmdOk"));
    ok_->setPicture(QStringLiteral("dialog-ok"), QStyle::SP_DialogOkButton);
    ok_->setText(kOkCaption);
    ok_->setToolTip(kOkCaption);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    cancel_->setPicture(QStringLiteral("dialog-cancel"), QStyle::SP_DialogCancelButton);
    cancel_->setText(kCancelCaption);
    cancel_->setToolTip(kCancelCaption);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The focused box hands its text over before the check.
        ok_->setFocus(Qt::OtherFocusReason);
        Ok();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { Release(); });

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    int row = 0;
    // Each caption becomes the buddy of its box, and `row` ends at 3, where the buttons are
    // placed.
    for (auto [label, box] :
         {std::pair{kOldLabel, old_}, std::pair{kNewLabel, new_}, std::pair{kRepeatLabel, repeat_}}) {
        auto* l = new QLabel(label, this);
        l->setBuddy(box);
        grid->addWidget(l, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setTabOrder(old_, new_);
    setTabOrder(new_, repeat_);
    setTabOrder(repeat_, ok_);
    setTabOrder(ok_, cancel_);
    old_->setFocus(Qt::OtherFocusReason);
}

// One place for the rules that all three boxes share: stars instead of text, the length limit and
// no right-click menu. A limit applied to only one of them could make equal entries differ.
read_textbox* NewPassword::passwordBox(const QString& name)
{
    auto* box = new read_textbox(this, name);
    box->setObjectName(name);
    showAsStars(box);
    box->setMaxLength(kMaxLength);
    box->setRightClickEnabled(false);
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 24);
    return box;
}

// Only WrongEntry keeps the form open, with the texts left in place for correction. Any other
// result empties the boxes and closes the form.
void NewPassword::Ok()
{
    if (core::changePassword(old_->text(), new_->text(), repeat_->text()) == core::PasswordChange::WrongEntry)
        return;
    for (read_textbox* box : {old_, new_, repeat_})
        box->clear();
    Release();
}

void registerNewPasswordForm()
{
    registerForm(QStringLiteral("NewPassword"), NewPassword::kName, [](const FormArgs&) {
        // ShowModal() must return only after the form is closed, because the object is destroyed
        // at the end of this function.
        NewPassword form(mainWindow());
        form.ShowModal();
        return QVariant();
    });
}

} // namespace ui
