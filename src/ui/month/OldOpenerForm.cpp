/*
 * Shows the older opener as a modal window around an `opener` object that does the actual work.
 * The constructor gives that object three callbacks: one displays a name, one asks for a folder
 * and one runs the login dialog. Showing the form starts Activate, whose result is stored before
 * the form closes and is then returned by runOldOpener.
 */
#include "ui/month/OldOpenerForm.h"

#include "ui/forms/PersonPassword.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::forms {

// The dialog keeps only a reference to the login object, which must outlive it. Each list entry
// carries the person's id as its data.
ListPersonDialog::ListPersonDialog(core::month::ListPersonLogin& login, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), login_(login)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    setModal(true);
    auto* form = new QFormLayout;
    cboUser = new QComboBox(this);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    for (const core::month::Person& p : login.users())
        cboUser->addItem(p.name, p.id);
    cboUser->setMinimumWidth(220);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(PersonPassword::kUserLabel, cboUser);
    form->addRow(PersonPassword::kPasswordLabel, txtPassword);
    cmdOk = new QPushButton(PersonPassword::kOkCaption, this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cmdOk);
    layout->addLayout(row);
    connect(cmdOk, &QPushButton::clicked, this, [this] { Ok(); });
    txtPassword->setFocus();
}

void ListPersonDialog::Ok()
{
    const auto r = login_.Ok(cboUser->currentData().toLongLong(), txtPassword->text());
    // The password is cleared after each attempt, whatever the result. Success and refusal both
    // close the dialog, and only success sets ok_; with other results it stays open for another
    // try.
    txtPassword->clear();
    if (r == core::month::ListPersonLogin::Result::LoggedIn) {
        ok_ = true;
        accept();
    } else if (r == core::month::ListPersonLogin::Result::Refused) {
        reject();
    } else {
        txtPassword->setFocus();
    }
}

OldOpenerForm::OldOpenerForm(const QString& ltHidden, bool ltlUpdateStru, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      opener(ltHidden, ltlUpdateStru)
{
    setObjectName(kName);
    setWindowTitle(core::month::kOldOpenerCaption);
    setModal(true);
    txtShowNameDBF = new QLineEdit(opener.txtShowNameDBF, this);
    txtShowNameDBF->setObjectName(QStringLiteral("txtShowNameDBF"));
    txtShowNameDBF->setEnabled(false);
    txtShowNameDBF->setMinimumWidth(360);
    auto* row = new QHBoxLayout(this);
    row->addWidget(txtShowNameDBF);
    opener.showName = [this](const QString& t) {
        txtShowNameDBF->setText(t);
        // Activate runs on the interface thread, so the new text would not be painted until it
        // ended. User input is left out, so no click or key is handled in the middle of the work.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    opener.chooseFolder = [this] { return folderDialog() ? folderDialog()(this) : QString(); };
    opener.login = [this](core::month::ListPersonLogin& l) {
        ListPersonDialog d(l, this);
        d.exec();
        return d.loggedIn();
    };
    if (opener.Hidden) setWindowState(Qt::WindowMinimized);
}

// Returns a reference to the one shared function, so assigning to it replaces the folder dialog
// for later calls. If it is set empty, the opener gets an empty path.
std::function<QString(QWidget*)>& OldOpenerForm::folderDialog()
{
    static std::function<QString(QWidget*)> dialog = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Папка данных"), QDir::currentPath());
    };
    return dialog;
}

void OldOpenerForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The zero timer lets showEvent finish before Activate starts from the event loop. The count
    // keeps a later show from starting it again once it has risen above 0.
    if (opener.CountZapusk == 0)
        QTimer::singleShot(0, this, [this] {
            result_ = opener.Activate();
            accept();
        });
}

void OldOpenerForm::keyPressEvent(QKeyEvent* e)
{
    // QDialog would turn Escape into reject() and end exec() before Activate had delivered its
    // result.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

bool runOldOpener(const QString& ltHidden, bool ltlUpdateStru)
{
    OldOpenerForm form(ltHidden, ltlUpdateStru, mainWindow());
    form.exec();
    return form.result();
}

} // namespace ui::forms
