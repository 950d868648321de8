#pragma once
// The server log-on without its window: the connection string from the template (the start
// option's, else Connect.txt in the data root) or the server kind's driver, the connection on the
// program's one ODBC link, the identity globals, and the last server, owner and user of this
// Windows account in the free table `Connect` (never a password).
#include <QString>
#include <QStringList>
#include <functional>

namespace core {

inline const QString kConnectCaption = QStringLiteral(" Соединение с сервером");
inline const QString kNotConnected = QStringLiteral("Соединение не установлено");
inline const QString kBadLogon = QStringLiteral("Не правильное имя пользователя или пароль");
inline const QString kNoTemplate = QStringLiteral("Нет шаблона соединения Connect.txt");

// --- The start option ---

// Takes "--server <template>" (or "--server=<template>") out of the program's arguments; true
// when it was there. The template is kept for the log-on; the server kind is set by
// applyServerOption() once the start-up has declared its globals.
bool takeServerOption(QStringList* arguments);
// Sets `pcServer` to "MySQL" when the start option was given; true then.
bool applyServerOption();
// The template the start option gave (empty without it); tests set it directly.
QString serverTemplateOption();
void setServerTemplateOption(const QString& connectionTemplate);

// --- The connection string ---

// The template cut to its first 200 bytes, with every "[PWD]", "[DATABASE]" and "[UID]" replaced
// in one pass by the value braced for ODBC ("}" doubled): a value holding ";", "}" or a marker
// changes nothing else. A marker the template already wraps in braces gets the escaped value
// between those braces.
QString fillConnectTemplate(const QString& connectionTemplate, const QString& server, const QString& user,
                            const QString& password);
// The connection string for the typed values: the template (start option, else Connect.txt),
// else the built-in string of the server kind's driver; empty when there is none (`error` says).
QString logonConnectionString(const QString& server, const QString& user, const QString& password,
                              QString* error);

// --- One opening of the log-on form ---

class ServerLogon
{
  public:
    enum class Result { Connected, TryAgain, Refused };

    // Opens `Connect` (made when missing) for this account; the remembered values of the row
    // marked last. False when the table is out of reach (the log-on may still go on).
    bool open();
    QString lastServer() const { return server_; }
    QString lastOwner() const { return owner_; }
    QString lastUser() const { return user_; }
    bool hasLast() const { return hasLast_; }

    // A press of "Ок": connects, or shows the refusal; after the third failed press the
    // Cancel message follows and the result is Refused. The password is used as typed, letter
    // case kept, and goes nowhere but into the connection string.
    Result Ok(const QString& server, const QString& owner, const QString& user, const QString& password);
    // "Отмена": the message, the form is to close.
    void Cancel();
    int attempt() const { return attempt_; }
    bool ok() const { return ok_; }

  private:
    void remember(const QString& server, const QString& owner, const QString& user);
    QString server_, owner_, user_;
    bool hasLast_ = false;
    bool writable_ = true;
    int attempt_ = 0;
    bool ok_ = false;
};

// The server name of the log-on (`pcSID`: the typed server, trimmed).
QString serverSID();

// The server branch of the start-up as the windows install it (the log-on form, then Customer,
// Tools and the stored menu); runServerStart() runs it: false when there is none or no connection
// was made.
void setServerStart(std::function<bool()> start);
bool runServerStart();

// Ends the server link: the connection closed, `pnConnect` -1.
void serverDisconnect();

} // namespace core
