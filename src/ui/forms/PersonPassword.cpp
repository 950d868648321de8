#include "ui/forms/PersonPassword.h"

#include "core/Globals.h"
#include "core/UserInterface.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/NewPassword.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace ui {

namespace {

// The dialog's "Ок": the close button of the library, whose base action closes the window
// once the attempt is over.
class LoginOk final : public cmdexit
{
  public:
    LoginOk(PersonPassword* form, QWidget* parent) : cmdexit(parent), form_(form)
    {
        setPicture(QStringLiteral("dialog-ok"), QStyle::SP_DialogOkButton);
        setText(PersonPassword::kOkCaption);
        setToolTip(PersonPassword::kOkCaption);
    }
    void Click() override
    {
        // The user box hands its text over first; a name of nobody keeps the focus there (its
        // answer came when the press took the focus from it).
        if (!form_->userBox()->accepted() || !takeFocus()) return;
        form_->Ok();
    }

  private:
    PersonPassword* form_;
};

QString withoutTrailingBlanks(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace

void showAsStars(QLineEdit* box)
{
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

// --- UserLookup ---

UserLookup::UserLookup(QWidget* parent)
    : QFrame(parent), txtShow_(new read_textbox(this, QStringLiteral("txtShow"))),
      imgSelect_(new QToolButton(this)), completer_(new QCompleter(this)), names_(new QStringListModel(this))
{
    txtShow_->setRightClickEnabled(false);
    txtShow_->setMinimumWidth(txtShow_->fontMetrics().averageCharWidth() * 34);
    setFocusProxy(txtShow_);
    imgSelect_->setObjectName(QStringLiteral("imgSelect"));
    imgSelect_->setText(QStringLiteral("..."));
    imgSelect_->setToolTip(kPickerHeader);
    imgSelect_->setFocusPolicy(Qt::NoFocus);
    connect(imgSelect_, &QToolButton::clicked, this, [this] { Pick(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(txtShow_, 1);
    row->addWidget(imgSelect_);

    // Type-ahead over the printed names: those that begin with the typed text, ignoring case,
    // and only when there are none those that contain it.
    completer_->setModel(names_);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    txtShow_->setCompleter(completer_);
    connect(txtShow_, &QLineEdit::textEdited, this, [this](const QString& t) { typed(t); });
    txtShow_->KeyPressHook = [this](int code, int shift) {
        if (code != keys::F2 || shift != keys::ShiftNone) return false;
        Pick();
        return true;
    };
    // Leaving the box is seen on the application's focus changes: the type-ahead list eats the
    // box's own focus events while it is shown.
    connect(qApp, &QApplication::focusChanged, this, &UserLookup::focusMoved);
}

void UserLookup::load(const QVector<core::LoginUser>& users, qint64 id)
{
    users_ = users;
    names_->setStringList(offered());
    choose(id);
    showChosen();
    textAtFocus_ = text();
}

QStringList UserLookup::offered() const
{
    QStringList names;
    for (const core::LoginUser& u : users_)
        names << withoutTrailingBlanks(u.printName);
    return names;
}

QString UserLookup::text() const
{
    return txtShow_->text();
}

QString UserLookup::printNameOf(qint64 id) const
{
    for (const core::LoginUser& u : users_)
        if (u.id == id) return withoutTrailingBlanks(u.printName);
    return QString();
}

void UserLookup::choose(qint64 id)
{
    id_ = id;
    if (onChosen) onChosen(id);
}

void UserLookup::showChosen()
{
    txtShow_->setText(printNameOf(id_));
}

void UserLookup::typed(const QString& text)
{
    const QString t = text.trimmed();
    bool begins = false;
    for (const core::LoginUser& u : users_)
        if (u.printName.trimmed().startsWith(t, Qt::CaseInsensitive)) {
            begins = true;
            break;
        }
    completer_->setFilterMode(begins ? Qt::MatchStartsWith : Qt::MatchContains);
    completer_->setCompletionPrefix(t);
    if (!t.isEmpty()) completer_->complete();
}

bool UserLookup::validate()
{
    const QString typed = text();
    // Back to the text the box last accepted: nothing to look up.
    if (withoutTrailingBlanks(typed) == withoutTrailingBlanks(textAtFocus_)) {
        accepted_ = true;
        return true;
    }
    if (typed.trimmed().isEmpty()) {
        choose(0);
    } else if (const qint64 id = core::offeredUserByPrintName(typed)) {
        choose(id);
    } else {
        accepted_ = false;
        core::ui().message(core::kUnknownUser, core::kErrorTitle, core::Icon::None);
        return false;
    }
    accepted_ = true;
    textAtFocus_ = typed;
    return true;
}

void UserLookup::Pick()
{
    QDialog picker(window());
    picker.setObjectName(QStringLiteral("SelectUser"));
    picker.setWindowTitle(window() ? window()->windowTitle() : QString());
    auto* list = new QTreeWidget(&picker);
    list->setObjectName(QStringLiteral("grdUsers"));
    list->setColumnCount(1);
    list->setHeaderLabels({kPickerHeader});
    list->setRootIsDecorated(false);
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(0, kPickerWidth);
    list->setMinimumWidth(kPickerWidth + 24);
    for (const core::LoginUser& u : users_) {
        auto* item = new QTreeWidgetItem(list, {withoutTrailingBlanks(u.printName)});
        item->setData(0, Qt::UserRole, u.id);
        if (u.id == id_) list->setCurrentItem(item);
    }
    if (!list->currentItem() && list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
    auto* layout = new QHBoxLayout(&picker);
    layout->addWidget(list);
    connect(list, &QTreeWidget::itemActivated, &picker, [&picker] { picker.accept(); });
    if (picker.exec() != QDialog::Accepted || !list->currentItem()) return;
    choose(list->currentItem()->data(0, Qt::UserRole).toLongLong());
    showChosen();
    accepted_ = true;
    textAtFocus_ = text();
    txtShow_->setFocus(Qt::OtherFocusReason);
}

bool UserLookup::holds(QWidget* w) const
{
    return w && (w == this || isAncestorOf(w));
}

void UserLookup::focusMoved(QWidget* old, QWidget* now)
{
    if (holds(now) && !holds(old)) {
        if (accepted_) textAtFocus_ = text();
        return;
    }
    // Only a move to another control of the same window is leaving the box: the picker, the
    // type-ahead list and message boxes are windows of their own.
    if (!holds(old) || !now || now->window() != window() || validating_) return;
    if (completer_->popup()->isVisible()) completer_->popup()->hide();
    setBoxColor(txtShow_, kRestColor); // its own focus-out may have been eaten as well
    validating_ = true;
    const bool ok = validate();
    validating_ = false;
    if (!ok) {
        // Back into the box with the text as typed, once the focus change under way is over.
        QTimer::singleShot(0, this, [this] { txtShow_->setFocus(Qt::OtherFocusReason); });
        return;
    }
    showChosen();
    textAtFocus_ = text();
}

// --- PersonPassword ---

PersonPassword::PersonPassword(bool hasUsers, QWidget* parent)
    : oform(kName, parent), login_(hasUsers), user_(new UserLookup(this)), password_(new read_textbox(this)),
      ok_(new LoginOk(this, this))
{
    setWindowTitle(kCaption);
    AutoCenter = true;
    setModal(true);

    user_->setObjectName(QStringLiteral("txtUser"));
    user_->onChosen = [this](qint64 id) { login_.setSelectedId(id); };
    password_->setObjectName(QStringLiteral("txtPassword"));
    showAsStars(password_);
    password_->setRightClickEnabled(false);
    // Enter in a filled password box presses "Ок"; in an empty one it only moves on.
    password_->KeyPressHook = [this](int code, int shift) {
        if (code != keys::Enter || shift != keys::ShiftNone || password_->text().isEmpty()) return false;
        Ok();
        return true;
    };
    ok_->setObjectName(QStringLiteral("cmdOk"));

    auto* userLabel = new QLabel(kUserLabel, this);
    userLabel->setObjectName(QStringLiteral("lblUser"));
    userLabel->setBuddy(user_);
    auto* passwordLabel = new QLabel(kPasswordLabel, this);
    passwordLabel->setObjectName(QStringLiteral("lblPassword"));
    passwordLabel->setBuddy(password_);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(user_, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(password_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setTabOrder(user_, password_);
    setTabOrder(password_, ok_);
}

bool PersonPassword::prepare()
{
    if (!login_.open()) return false;
    user_->load(core::offeredUsers(), login_.selectedId());
    // With the last user of this account chosen, the password is what is left to type.
    if (login_.selectedId() != 0)
        password_->setFocus(Qt::OtherFocusReason);
    else
        user_->setFocus(Qt::OtherFocusReason);
    return true;
}

void PersonPassword::Ok()
{
    if (!user_->accepted()) return;
    const core::PersonPasswordLogin::Result r = login_.Ok(password_->text());
    if (r == core::PersonPasswordLogin::Result::TryAgain) {
        password_->setFocus(Qt::OtherFocusReason);
        return;
    }
    password_->clear();
    Release();
}

// --- The forms ---

bool runPersonPassword(bool hasUsers)
{
    core::Globals& g = core::globals();
    g.plPersonPassword = false;
    const auto openArchive = [] { openForm(QStringLiteral("ZipArchive")); };
    if (!hasUsers) return core::loginWithoutUsers(openArchive);
    PersonPassword form(true, mainWindow());
    form.login().setArchiveOpener(openArchive);
    if (!form.prepare()) return false;
    form.ShowModal();
    return g.plPersonPassword;
}

void registerLoginForms()
{
    registerForm(QStringLiteral("PersonPassword"), PersonPassword::kName,
                 [](const FormArgs& args) { return QVariant(runPersonPassword(args.value(0).toBool())); });
    registerNewPasswordForm();
}

} // namespace ui
