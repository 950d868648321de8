/*
 * Turns one press of a mail button into one or more letters for the desktop's mail program and
 * tells the user the outcome. Send() in the base class reads the public fields that the window has
 * filled, and the subclasses steer it through small virtual methods. Rezult and ErrorText keep the
 * outcome for the caller after the press.
 */
#include "ui/tools/MailButtons.h"

#include "core/UserInterface.h"
#include "core/tools/Mail.h"

#include <QStyle>

namespace ui {

mailbutton::mailbutton(QWidget* parent, const QString& name, const QString& icon) : PictureButton(parent)
{
    setObjectName(name);
    setPicture(icon, QStyle::SP_DialogOkButton);
}

bool mailbutton::Send()
{
    // A refused focus change ends the press before anything is reset, so Rezult and ErrorText
    // still hold the previous outcome.
    if (!takeFocus()) return false;
    // Each press tells about itself: an earlier failure is not carried over.
    Rezult = true;
    ErrorText.clear();
    core::tools::MailLetter letter;
    letter.subject = Subscribe.trimmed();
    letter.body = BodyText;
    // Without list mode the path stays whole: "a,b.txt" is then one attachment, not two.
    letter.attachments = attachmentList() ? core::tools::splitList(AttachFile)
                                          : (AttachFile.trimmed().isEmpty() ? QStringList() : QStringList{AttachFile.trimmed()});
    QList<QStringList> recipients;
    if (onePerRecipient()) {
        for (const QString& to : core::tools::splitList(MailTo)) recipients << QStringList{to};
    } else if (!MailTo.trimmed().isEmpty()) {
        recipients << QStringList{MailTo.trimmed()};
    }
    if (recipients.isEmpty()) recipients << QStringList(); // the user addresses the letter himself
    const QString folder = core::tools::clientFolder();
    // The first failure stops the loop; letters handed over before it are not taken back.
    for (const QStringList& to : recipients) {
        letter.to = to;
        const core::tools::MailResult r = core::tools::sendMail(letter, folder);
        if (!r.ok) {
            Rezult = false;
            ErrorText = r.error;
            break;
        }
    }
    if (!Rezult) {
        QString text = kNotCreated;
        if (!ErrorText.isEmpty()) text += QLatin1Char('\r') + ErrorText;
        core::ui().message(text, kErrorTitle, core::Icon::Stop);
    } else if (ShowMessage) {
        core::ui().message(doneText(), kDoneTitle, core::Icon::Information);
    }
    return Rezult;
}

thebat1::thebat1(QWidget* parent, const QString& name) : mailbutton(parent, name, QStringLiteral("mail-send")) {}

thebat::thebat(QWidget* parent, const QString& name) : mailbutton(parent, name, QStringLiteral("mail-send")) {}

outlook::outlook(QWidget* parent, const QString& name) : mailbutton(parent, name, QStringLiteral("mail-message-new")) {}

} // namespace ui
