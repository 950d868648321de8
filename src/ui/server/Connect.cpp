/*
 * Asks for the log-on values and passes them to a ServerLogon object, which does the connecting
 * and decides whether another try is allowed. prepare opens that object and fills the boxes, so it
 * has to run before the form is shown; runConnect keeps this order. The button, Enter and the
 * double click all lead to OkPress. The outcome reaches the caller through the global connection
 * number, not through the form's result.
 */
#include "ui/server/Connect.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/Frames.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/PersonPassword.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

// A box of 40 positions; `upper`: letters turn to upper case as they are typed.
read_textbox* box(QWidget* parent, const QString& name, bool upper)
{
    auto* b = new read_textbox(parent, name);
    b->setMaxLength(40);
    b->setRightClickEnabled(false);
    b->setMinimumWidth(b->fontMetrics().averageCharWidth() * 34);
    if (upper)
        QObject::connect(b, &QLineEdit::textEdited, b, [b](const QString& t) {
            const QString u = t.toUpper();
            if (u == t) return;
            // setText moves the cursor to the end, so its place is kept for typing in the middle
            // of a word. setText does not emit textEdited, so this handler is not called again by
            // its own change.
            const int at = b->cursorPosition();
            b->setText(u);
            b->setCursorPosition(at);
        });
    return b;
}

PictureButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& icon,
                      QStyle::StandardPixmap standard)
{
    auto* b = new PictureButton(parent);
    b->setObjectName(name);
    b->setPicture(icon, standard);
    b->setText(caption);
    b->setToolTip(caption);
    return b;
}

} // namespace

Connect::Connect(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(core::kConnectCaption);
    AutoCenter = true;
    setModal(true);
    auto* frame = new pit(this);
    frame->setObjectName(QStringLiteral("pit"));
    txtServer = box(frame, QStringLiteral("txtServer"), true);
    txtOwner = box(frame, QStringLiteral("txtOwner"), true);
    txtUser = box(frame, QStringLiteral("txtUser"), true);
    txtPassword = box(frame, QStringLiteral("txtPassword"), false);
    showAsStars(txtPassword);
    // Enter in a filled password box presses "Ок"; a double click logs on with the user name.
    txtPassword->KeyPressHook = [this](int code, int shift) {
        // Other keys, Enter with a modifier and Enter in an empty box are answered with false and
        // start no log-on.
        if (code != keys::Enter || shift != keys::ShiftNone || txtPassword->text().isEmpty()) return false;
        OkPress();
        return true;
    };
    txtPassword->installEventFilter(this);
    cmdOk = button(this, QStringLiteral("cmdOk"), QStringLiteral("Ок"), QStringLiteral("dialog-ok"),
                   QStyle::SP_DialogOkButton);
    cmdCancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("Отмена"), QStringLiteral("dialog-cancel"),
                       QStyle::SP_DialogCancelButton);
    connect(cmdOk, &QAbstractButton::clicked, this, [this] { OkPress(); });
    connect(cmdCancel, &QAbstractButton::clicked, this, [this] { CancelPress(); });

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    const struct
    {
        const char* label;
        read_textbox* box;
    } rows[] = {{"Сервер", txtServer}, {"Владелец", txtOwner}, {"Пользователь", txtUser}, {"Пароль", txtPassword}};
    int r = 0;
    for (const auto& row : rows) {
        auto* l = new QLabel(QString::fromUtf8(row.label), frame);
        // The label takes its name from the box with the first three letters cut off: txtServer
        // gives lblServer.
        l->setObjectName(QStringLiteral("lbl") + row.box->objectName().mid(3));
        l->setBuddy(row.box);
        grid->addWidget(l, r, 0);
        grid->addWidget(row.box, r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->addWidget(frame);
    outer->addLayout(buttons);
    // The boxes belong to the frame and the buttons to the form, so the whole chain is set by hand
    // to run from the boxes to the buttons.
    setTabOrder(txtServer, txtOwner);
    setTabOrder(txtOwner, txtUser);
    setTabOrder(txtUser, txtPassword);
    setTabOrder(txtPassword, cmdOk);
    setTabOrder(cmdOk, cmdCancel);
}

// With remembered values only the password is left to type, so the focus goes there; otherwise
// typing starts at the server. The logon object must be opened before it is asked for the last
// values.
void Connect::prepare()
{
    logon_.open();
    if (logon_.hasLast()) {
        txtServer->setText(logon_.lastServer());
        txtOwner->setText(logon_.lastOwner());
        txtUser->setText(logon_.lastUser());
        txtPassword->setFocus(Qt::OtherFocusReason);
    } else {
        txtServer->setFocus(Qt::OtherFocusReason);
    }
}

void Connect::OkPress()
{
    const core::ServerLogon::Result r =
        logon_.Ok(txtServer->text(), txtOwner->text(), txtUser->text(), txtPassword->text());
    // TryAgain keeps the form open with all the boxes as they were, ready for a corrected
    // password. Any other result ends the form, whether or not a connection was made.
    if (r == core::ServerLogon::Result::TryAgain) {
        txtPassword->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The form object can outlive its window, so the password is taken out of the box before the
    // form is released.
    txtPassword->clear();
    Release();
}

void Connect::CancelPress()
{
    logon_.Cancel();
    txtPassword->clear();
    Release();
}

bool Connect::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtPassword && e->type() == QEvent::MouseButtonDblClick) {
        txtPassword->setText(txtUser->text().trimmed());
        OkPress();
        return true;
    }
    return oform::eventFilter(watched, e);
}

void Connect::closeEvent(QCloseEvent* e)
{
    // Closing by the window frame does not pass through OkPress or CancelPress, so the password is
    // cleared here too.
    txtPassword->clear();
    // The cursor opened for the form is closed with it; the lookup comes first because the cursor
    // may not be open.
    if (engine::Alias* c = core::session().alias(QStringLiteral("Connect")); c) core::session().close(QStringLiteral("Connect"));
    oform::closeEvent(e);
}

bool runConnect()
{
    Connect form(mainWindow());
    form.prepare();
    form.ShowModal();
    // The value -1 stands for no connection. It is read after the form has ended, so the answer is
    // the same whichever way the form was left.
    return core::globals().pnConnect != -1;
}

} // namespace ui
