#pragma once
// The log-in dialog "Выбор пользователя": the user picked by his printed name from the users
// offered (type-ahead and a list), the password typed with "*" shown for each character, and
// "Ок", with three attempts. Its result is `plPersonPassword`; the start-up ends the program
// when it is false.
#include "core/Login.h"
#include "ui/controls/Buttons.h"
#include "ui/forms/oform.h"

#include <QFrame>
#include <functional>

class QCompleter;
class QLineEdit;
class QStringListModel;
class QToolButton;

namespace ui {

class read_textbox;

// The user lookup of the dialog: a text box showing the printed name of the chosen user, with
// type-ahead over the users offered, and a pick button (also F2) that opens the list of them.
// Leaving the box turns a typed printed name into the user's id (exact text, letter case
// counting); a name of nobody offered is answered "Не известный пользователь" and the focus
// stays in the box.
class UserLookup : public QFrame
{
    Q_OBJECT
  public:
    static inline const QString kPickerHeader = QStringLiteral("Пользователь");
    static constexpr int kPickerWidth = 250;

    explicit UserLookup(QWidget* parent = nullptr);

    // Fills the offer from the users and shows the user with this id (0: nobody).
    void load(const QVector<core::LoginUser>& users, qint64 id);
    qint64 chosenId() const { return id_; }
    // Called with the id whenever the choice changes.
    std::function<void(qint64)> onChosen;
    // False while the text names nobody offered (the message has been shown).
    bool accepted() const { return accepted_; }
    // Turns the text into a key as leaving the box does; false (after the message) when the
    // text names nobody.
    bool validate();
    // The picker: the users offered in one column; Enter or a double-click takes one.
    void Pick();

    read_textbox* textBox() const { return txtShow_; }
    QToolButton* pickButton() const { return imgSelect_; }
    QCompleter* completer() const { return completer_; }
    // The printed names offered, in their order.
    QStringList offered() const;
    QString text() const;

  private:
    bool holds(QWidget* w) const;
    void focusMoved(QWidget* old, QWidget* now);
    void choose(qint64 id);
    void showChosen();
    void typed(const QString& text);
    QString printNameOf(qint64 id) const;

    read_textbox* txtShow_;
    QToolButton* imgSelect_;
    QCompleter* completer_;
    QStringListModel* names_;
    QVector<core::LoginUser> users_;
    qint64 id_ = 0;
    QString textAtFocus_;
    bool accepted_ = true;
    bool validating_ = false;
};

class PersonPassword : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmPersonPassword");
    static inline const QString kCaption = QStringLiteral("Выбор пользователя");
    static inline const QString kUserLabel = QStringLiteral("Имя пользователя");
    static inline const QString kPasswordLabel = QStringLiteral("Пароль");
    static inline const QString kOkCaption = QStringLiteral("Ок");

    // `hasUsers`: the user list holds a row not marked deleted.
    explicit PersonPassword(bool hasUsers, QWidget* parent = nullptr);

    // The steps before the dialog shows (Connect, the last user of this account); false, after
    // the stop message, when the log-in cannot go on.
    bool prepare();
    // "Ок": one attempt with the typed password; the dialog closes after a success or the last
    // attempt, else the focus goes back into the password box with the text kept.
    void Ok();

    core::PersonPasswordLogin& login() { return login_; }
    UserLookup* userBox() const { return user_; }
    read_textbox* passwordBox() const { return password_; }

  private:
    core::PersonPasswordLogin login_;
    UserLookup* user_;
    read_textbox* password_;
    PictureButton* ok_;
};

// The form `PersonPassword`: the log-in over the user list, the dialog only when the list has
// users. True when a user logged in (`plPersonPassword`).
bool runPersonPassword(bool hasUsers);

// A password box: "*" for every typed character.
void showAsStars(QLineEdit* box);

// Registers "PersonPassword" (argument: whether the user list has rows; result: logged in) and
// "NewPassword" in the form registry.
void registerLoginForms();

} // namespace ui
