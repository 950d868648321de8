/*
 * Turns a letter into an argument list, picks the program to run and starts it as a child process
 * whose exit status becomes the result. sendMail drives the rest: it checks recipients and
 * attachments, gets the executable from mailProgram and its parameters from mailArguments, then
 * waits a bounded time. clientFolder supplies the default folder from the current row of an open
 * table.
 */
#include "core/tools/Mail.h"

#include "core/Data.h"
#include "core/tools/ToolSettings.h"
#include "engine/Alias.h"
#include "engine/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace core::tools {

namespace {

// The exit statuses of xdg-email.
QString exitText(int code)
{
    // sendMail asks for a text when the status is not 0. A status outside 1 to 5, such as 127,
    // gets the general text with the number in it.
    switch (code) {
    case 1: return QStringLiteral("ошибка в параметрах программы почты");
    case 2: return QStringLiteral("один из файлов не найден");
    case 3: return QStringLiteral("не найдена программа почты");
    case 4: return QStringLiteral("программа почты не приняла письмо");
    case 5: return QStringLiteral("нет прав на чтение одного из файлов");
    default: return QStringLiteral("программа почты завершилась с кодом %1").arg(code);
    }
}

} // namespace

QStringList splitList(const QString& list)
{
    QStringList out;
    // The list "x, ,y," gives "x" and "y".
    for (const QString& item : list.split(QLatin1Char(',')))
        if (!item.trimmed().isEmpty()) out << item.trimmed();
    return out;
}

QStringList mailArguments(const MailLetter& letter)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!letter.subject.isEmpty()) args << QStringLiteral("--subject") << letter.subject;
    if (!letter.body.isEmpty()) args << QStringLiteral("--body") << letter.body;
    for (const QString& file : letter.attachments) args << QStringLiteral("--attach") << file;
    args << letter.to;
    return args;
}

QString clientFolder()
{
    // The row is read where the alias stands now; a closed table, an alias at end of file or an
    // absent column leads to the default folder.
    if (engine::Alias* c = session().alias(QStringLiteral("Customer")); c && !c->eof() && c->has(QStringLiteral("PathEMail"))) {
        const QString folder = c->field(QStringLiteral("PathEMail")).toString().trimmed();
        if (!folder.isEmpty()) return folder;
    }
    return kDefaultClientFolder;
}

QString mailProgram(const QString& folder)
{
    const QString program = setting(kMailProgramKey, kDefaultMailProgram).trimmed();
    const QString dir = QDir::fromNativeSeparators(folder.trimmed());
    // A program name holding a slash is already a path and is returned as it stands. A bare name
    // is tried in the folder first; if no executable file is there, the bare name goes back and
    // QProcess looks it up in PATH.
    if (!dir.isEmpty() && QFileInfo(dir).isDir() && !program.contains(QLatin1Char('/'))) {
        const QFileInfo inFolder(QDir(dir).filePath(program));
        if (inFolder.isFile() && inFolder.isExecutable()) return inFolder.absoluteFilePath();
    }
    return program;
}

MailResult sendMail(const MailLetter& letter, const QString& folder)
{
    MailResult r;
    for (const QString& to : letter.to) {
        // An address read as a switch of the mail program would change what it does.
        if (to.startsWith(QLatin1Char('-')) || to.contains(QLatin1Char('\n'))) {
            r.error = QStringLiteral("неверный адрес: ") + to;
            return r;
        }
    }
    for (const QString& file : letter.attachments) {
        if (!QFileInfo(file).isFile()) {
            r.error = QStringLiteral("файл не найден: ") + file;
            return r;
        }
    }
    const QString program = mailProgram(folder);
    // Owned by the application object, not by this call: destroying a QProcess kills its child,
    // and the mail program may outlive the wait below.
    auto* p = new QProcess(QCoreApplication::instance());
    p->setProgram(program);
    p->setArguments(mailArguments(letter));
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start();
    if (!p->waitForStarted(10000)) {
        r.error = QStringLiteral("не удалось запустить программу почты %1: %2").arg(program, p->errorString());
        delete p;
        return r;
    }
    bool seconds = false;
    int wait = setting(kMailWaitKey, QStringLiteral("10")).toInt(&seconds);
    // A setting that is not a number, zero or negative falls back to 10 seconds.
    if (!seconds || wait <= 0) wait = 10;
    if (!p->waitForFinished(wait * 1000)) {
        // Still running: the client has the letter open; the process is let go when it ends.
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        r.ok = true;
        return r;
    }
    // A crash has no meaningful exit code, so -1 stands for it and the error text is set from the
    // exit status instead.
    r.exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    if (p->exitStatus() != QProcess::NormalExit)
        r.error = QStringLiteral("программа почты %1 завершилась аварийно").arg(program);
    else if (r.exitCode != 0)
        r.error = exitText(r.exitCode);
    r.ok = r.error.isEmpty();
    delete p;
    return r;
}

} // namespace core::tools
