#pragma once
// The local log-in without its windows: the users offered, the stored form of passwords
// (argon2id hashes, plain values of older data taken once and replaced), the user globals, the
// last user of the Windows account in the free table `Connect`, the user's own variables from
// `UserVariable`, the archive reminder and the password change.
//
// No password, hash or typed secret leaves this file: nothing here is shown, logged or written
// anywhere but in the hash column of `ListUser`.
#include "engine/Schema.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

namespace core {

inline const QString kErrorTitle = QStringLiteral("Ошибка");
inline const QString kWrongPassword = QStringLiteral("Не верный пароль");
inline const QString kUnknownUser = QStringLiteral("Не известный пользователь");
inline const QString kWrongNewPassword = QStringLiteral("Не верно введен пароль");
inline const QString kPasswordChanged = QStringLiteral("Пароль сменен");
inline const QString kPasswordChangedTitle = QStringLiteral("Вот и все");
inline const QString kNoFolderAccessTitle = QStringLiteral("Ошибка!");
inline const QString kArchiveQuestion = QStringLiteral("Вы очень давно не проводили архивацию данных\n"
                                                       "рекомендуется запустить режим архивации\n"
                                                       "Запустить архивацию?");

constexpr int kLoginAttempts = 3;
// The archive reminder asks once the last archive is more than this many days old; "No" puts
// the date of the last archive this many days back from today.
constexpr int kArchiveReminderDays = 50;
constexpr int kArchivePostponeDays = 20;

// --- Passwords ---

// The stored form of a password: libsodium's argon2id string ("$argon2id$..."); empty when
// hashing failed.
QString hashPassword(const QString& password);
// True when a stored value is in the hash form; anything else is a plain password.
bool isPasswordHash(const QString& stored);
// The typed password against the stored one: a hash is verified, a plain value is compared as
// text; both sides without leading and trailing blanks, letter case counting.
bool passwordMatches(const QString& typed, const QString& stored);

// --- The Windows account and the free table Connect ---

// The Windows user of this workstation (the operating system's login name), trimmed.
QString windowsUserName();
// Last C(1), NetUserId C(30), Server C(30), Owner C(30), User C(30).
engine::Schema connectSchema();
// `Connect` in the data root.
QString connectPath();
// Creates `Connect` when missing, opens it shared under its name when it is not open, and
// filters it to this account's rows. False when the table could not be made, opened or written:
// the log-in may not go on.
bool openConnect();
// The stop message shown when `Connect` is out of reach.
QString noFolderAccessMessage();

// --- Users ---

struct LoginUser
{
    qint64 id = 0;
    QString name;
    QString printName;
};
// The users the log-in offers: rows of `ListUser` not marked deleted and without the no-access
// mark, ordered by the printed name.
QVector<LoginUser> offeredUsers();
// The offered user whose printed name equals the text exactly (both sides trimmed, letter case
// counting; the first in record order); 0 when none.
qint64 offeredUserByPrintName(const QString& text);
// The user marked "*" among this account's `Connect` rows, when he is still offered; else 0.
qint64 lastUserOfAccount();

// One opening of the log-in dialog `PersonPassword`: the cursor `tmpSelectUser`, the attempt
// count and the button "Ок".
class PersonPasswordLogin
{
  public:
    enum class Result { LoggedIn, TryAgain, Refused };

    explicit PersonPasswordLogin(bool hasUsers);
    ~PersonPasswordLogin();
    PersonPasswordLogin(const PersonPasswordLogin&) = delete;
    PersonPasswordLogin& operator=(const PersonPasswordLogin&) = delete;

    // The steps before the dialog shows: `tmpSelectUser`, `Connect` and the last user of this
    // account. False (after the stop message) when `Connect` is out of reach.
    bool open();
    bool hasUsers() const { return hasUsers_; }

    qint64 selectedId() const;
    void setSelectedId(qint64 id);
    // The attempt now being made, from 1.
    int attempt() const { return attempt_; }

    // Opens the data archive when the reminder's answer is Yes.
    void setArchiveOpener(std::function<void()> open) { openArchive_ = std::move(open); }

    // A press of "Ок" with the typed password: logged in, or refused with the dialog staying
    // (TryAgain) or to be closed (Refused, after the last attempt).
    Result Ok(const QString& typed);

  private:
    bool hasUsers_;
    int attempt_ = 1;
    qint64 selected_ = 0;
    std::function<void()> openArchive_;
};

// The log-in of an empty user list: the steps before the dialog and "Ок" at once, no dialog.
bool loginWithoutUsers(const std::function<void()>& openArchive);

// --- The user's variables ---

// True for a name the system declares itself (access level, identity, rights and every other
// global); letter case ignored.
bool isDeclaredGlobal(const QString& name);
// Loads the user's variables from `UserVariable` into the globals' user variables: rows of the
// user in table order whose name is an identifier of the PC, PN, PD or PL family that the
// system does not declare. False when the table is not open.
bool UserVariable(double ltnIdListUser);
// The extension point run after the user's variables are loaded; it does nothing here.
void uservariabledefault(double ltnIdListUser);

// --- The archive reminder ---

// True when today lies more than kArchiveReminderDays after the last archive.
bool archiveReminderDue(const QDate& lastArchive, const QDate& today);
// The reminder on the first row of `My`: an empty date of the last archive becomes today with
// reminders on; when due, the question; Yes runs `openArchive`, No postpones it.
void ArchiveReminder(const std::function<void()>& openArchive, const QDate& today = QDate::currentDate());

// --- The password change ---

enum class PasswordChange { Changed, WrongEntry, NotChanged };
// The change dialog's "Ок": the old password must be the one of this log-in and the new one
// equal its repeat (all trimmed, letter case counting). Shows its own messages; the dialog
// stays open only on WrongEntry.
PasswordChange changePassword(const QString& oldPassword, const QString& newPassword, const QString& repeat);

} // namespace core
