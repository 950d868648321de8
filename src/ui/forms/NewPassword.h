#pragma once
// The password change dialog "Новый пароль": the old password of this log-in, the new one and
// its repeat, each shown as "*"; "Ок" stores the new password in its hashed form, "Отмена"
// closes without a change. Letter case counts here as it does at the log-in.
#include "ui/forms/oform.h"

namespace ui {

class PictureButton;
class read_textbox;

class NewPassword : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmNewPassword");
    static inline const QString kCaption = QStringLiteral("Новый пароль");
    static inline const QString kOldLabel = QStringLiteral("Старый");
    static inline const QString kNewLabel = QStringLiteral("Пароль");
    static inline const QString kRepeatLabel = QStringLiteral("Повтор");
    static inline const QString kOkCaption = QStringLiteral("Ок");
    static inline const QString kCancelCaption = QStringLiteral("Отмена");
    static constexpr int kMaxLength = 40;

    explicit NewPassword(QWidget* parent = nullptr);

    // "Ок": the change; the dialog stays open only when the entry was wrong.
    void Ok();

    read_textbox* oldBox() const { return old_; }
    read_textbox* newBox() const { return new_; }
    read_textbox* repeatBox() const { return repeat_; }

  private:
    read_textbox* passwordBox(const QString& name);

    read_textbox* old_;
    read_textbox* new_;
    read_textbox* repeat_;
    PictureButton* ok_;
    PictureButton* cancel_;
};

// Registers "NewPassword" (no arguments, modal, no result) in the form registry.
void registerNewPasswordForm();

} // namespace ui
