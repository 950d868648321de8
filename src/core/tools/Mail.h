#pragma once
// One letter handed to the desktop's mail program: recipients, subject, body and attachments
// passed to `xdg-email` (or the program the settings name) as separate arguments, never through
// a shell line, and the program's exit status taken as the answer.
#include <QString>
#include <QStringList>

namespace core::tools {

struct MailLetter
{
    QStringList to; // addresses; none leaves the recipient to the user
    QString subject;
    QString body;
    QStringList attachments; // full paths
};

struct MailResult
{
    bool ok = false;
    int exitCode = -1; // the mail program's exit status; -1 when it did not end by itself
    QString error;     // why the letter was not handed over
};

inline const QString kDefaultClientFolder = QStringLiteral("C:\\Program Files\\The bat!\\");

// The arguments of the mail program for a letter, in order: "--utf8", "--subject" and the
// subject, "--body" and the body (each only when not empty), "--attach" and a path per file,
// then the addresses.
QStringList mailArguments(const MailLetter& letter);

// The folder of the workstation's mail client: the trimmed PathEMail of the workstation settings
// row when the table is open and the value is not empty, else the default folder.
QString clientFolder();

// The program to start: the one the settings name, taken from the client folder when that folder
// holds a program of that name.
QString mailProgram(const QString& folder);

// Hands the letter over and waits for the mail program's answer (a while at most: a program
// still running then has taken the letter). A missing attachment or a bad address refuses the
// letter before anything is started.
MailResult sendMail(const MailLetter& letter, const QString& folder = clientFolder());

// Splits a comma-separated list, blanks around each item removed, empty items dropped.
QStringList splitList(const QString& list);

} // namespace core::tools
