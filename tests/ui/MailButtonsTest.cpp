// The mail buttons: the letter handed to the mail program as separate arguments (quotes, blanks
// and switches in the values stay inside their argument), one run per recipient where the button
// sends one letter each, the program's exit status as the result, and the result of every press
// its own. The mail program is a script that records what it was given.
#include "UiTestSupport.h"

#include "core/tools/Mail.h"
#include "core/tools/ToolSettings.h"
#include "ui/tools/MailButtons.h"

#include <QFile>
#include <QVBoxLayout>

namespace {

// Sends letters through the mail buttons to a shell script that plays the mail program, then reads
// back what the script was given. SetUp creates an attachment and installs a script that ends with
// status 0; useProgram swaps in one with another status. Each run is appended to a log that runs()
// splits into argument lists. A test places a button in a window, fills its fields, presses it or
// calls Send, and compares the runs, the messages and the button's own result.
class MailButtonsTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        log = dir.filePath("calls.log");
        // Blanks, quotes and Cyrillic letters in the name show whether the path reaches the
        // program in one piece.
        attachment = dir.filePath("Отчёт за май \"итог\".pdf");
        QFile f(attachment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
        useProgram(0);
    }
    void TearDown() override
    {
        // The setting names a script written by this test, so it must not last into the next one.
        core::tools::clearSettings();
        UiTest::TearDown();
    }
    // A mail program that writes each argument followed by a NUL, the byte 1 after each run,
    // and ends with the given status.
    QString writeProgram(const QString& path, int exitCode)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // arg() fills both %1 with the log path and then %2 with the status; %s has no digit and
        // is left for the shell. NUL cannot occur inside an argument, so it separates them without
        // doubt.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '%1'; done\n"
                               "printf '\\001' >> '%1'\nexit %2\n")
                    .arg(log)
                    .arg(exitCode)
                    .toUtf8());
        // Closed before it is run, since a script not yet written out, or still open for writing,
        // may fail to start.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    void useProgram(int exitCode)
    {
        core::tools::setSetting(core::tools::kMailProgramKey,
                                writeProgram(dir.filePath(QStringLiteral("mail-%1.sh").arg(exitCode)), exitCode));
    }
    // The runs recorded so far, each as its argument list.
    QList<QStringList> runs()
    {
        QList<QStringList> out;
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly)) return out;
        const QList<QByteArray> recorded = f.readAll().split('\x01');
        // Each run ends with the byte 1, so the last piece is an empty rest: two runs give three
        // pieces, of which two are read.
        for (qsizetype i = 0; i + 1 < recorded.size(); ++i) {
            const QByteArray& run = recorded.at(i);
            QStringList args;
            for (const QByteArray& a : run.split('\0')) args << QString::fromUtf8(a);
            // Two arguments a and b split into a, b and an empty rest, which goes. A run without
            // arguments ends as an empty list.
            args.removeLast(); // after the last NUL
            out << args;
        }
        return out;
    }
    template <class B> B* place()
    {
        auto* w = new QWidget;
        // Closing the window deletes it together with the button, so the pointer returned must not
        // be used after close().
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto* b = new B(w);
        (new QVBoxLayout(w))->addWidget(b);
        w->show();
        return b;
    }

    QString log, attachment;
};

// The quotes, backticks and $( ) would take effect if the letter passed through a shell; the test
// expects the text back character by character.
const QString kSubject = QStringLiteral("Отчёт \"за\" май; `rm -rf ~` $(id)");
const QString kBody = QStringLiteral("Добрый день!\nВо вложении \"отчёт\".\n-- \nКомиссия");

TEST_F(MailButtonsTest, LetterReachesTheMailProgramAsSeparateArguments)
{
    auto* b = place<ui::thebat1>();
    b->MailTo = QStringLiteral("  kdn@example.ru ");
    b->Subscribe = kSubject;
    b->BodyText = kBody;
    b->AttachFile = attachment;
    QTest::mouseClick(b, Qt::LeftButton);
    uitest::screenshot(b->window(), "mail-button");
    EXPECT_TRUE(b->Rezult);
    ASSERT_EQ(runs().size(), 1);
    // The address comes last, without the blanks around it, and the line breaks of the body stay
    // inside one argument.
    EXPECT_EQ(runs().first(), (QStringList{"--utf8", "--subject", kSubject, "--body", kBody, "--attach", attachment,
                                          "kdn@example.ru"}));
    EXPECT_EQ(ui.messages, QStringList{ui::mailbutton::kSent});
    EXPECT_EQ(ui.titles, QStringList{ui::mailbutton::kDoneTitle});
}

TEST_F(MailButtonsTest, EachButtonSendsItsLettersAndSaysSo)
{
    const QString second = dir.filePath("second file.txt");
    const QString withComma = dir.filePath("Акт, счёт.pdf"); // one path for the button that takes one
    // The files must exist, as a missing attachment is refused; empty ones will do.
    for (const QString& f : {second, withComma}) QFile(f).open(QIODevice::WriteOnly);
    struct Case
    {
        const char* what;
        std::function<ui::mailbutton*()> make;
        QString to, attach;
        bool queue;
        QList<QStringList> expected;
        QString said;
    } cases[] = {
        {"thebat: one letter per address, the same attachments in each", [&] { return place<ui::thebat>(); },
         "a@example.ru, b@example.ru", attachment + ", " + second, true,
         {{"--utf8", "--subject", "Тема", "--attach", attachment, "--attach", second, "a@example.ru"},
          {"--utf8", "--subject", "Тема", "--attach", attachment, "--attach", second, "b@example.ru"}},
         ui::mailbutton::kSent},
        {"thebat1 without the queue: one attachment, the outbox message", [&] { return place<ui::thebat1>(); },
         "a@example.ru", withComma, false,
         {{"--utf8", "--subject", "Тема", "--attach", withComma, "a@example.ru"}}, ui::mailbutton::kOutbox},
        {"outlook: the attachments of the list", [&] { return place<ui::outlook>(); }, "a@example.ru",
         attachment + "," + second, true,
         {{"--utf8", "--subject", "Тема", "--attach", attachment, "--attach", second, "a@example.ru"}},
         ui::mailbutton::kCreated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // runs() reads the whole log, so the letters of the case before would be counted again.
        QFile::remove(log);
        ui.messages.clear();
        ui::mailbutton* b = c.make();
        b->MailTo = c.to;
        b->Subscribe = QStringLiteral(" Тема ");
        b->AttachFile = c.attach;
        b->Queue = c.queue;
        EXPECT_TRUE(b->Send());
        // No --body appears, because BodyText was not set, and the subject has lost its blanks.
        EXPECT_EQ(runs(), c.expected);
        EXPECT_EQ(ui.messages, QStringList{c.said});
        b->window()->close();
    }
}

TEST_F(MailButtonsTest, ResultIsTheMailProgramsAnswerForEveryPress)
{
    auto* b = place<ui::thebat>();
    b->MailTo = QStringLiteral("kdn@example.ru");
    // Set after the button was made: the program is looked up when the letter is sent, not
    // earlier.
    useProgram(4);
    EXPECT_FALSE(b->Send());
    EXPECT_FALSE(b->Rezult);
    EXPECT_FALSE(b->ErrorText.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first(), ui::mailbutton::kNotCreated + "\r" + b->ErrorText);
    EXPECT_EQ(ui.titles.first(), ui::mailbutton::kErrorTitle);
    // The next press starts afresh.
    useProgram(0);
    ui.messages.clear();
    EXPECT_TRUE(b->Send());
    EXPECT_TRUE(b->Rezult);
    EXPECT_TRUE(b->ErrorText.isEmpty());
    EXPECT_EQ(ui.messages, QStringList{ui::mailbutton::kSent});
}

TEST_F(MailButtonsTest, LettersThatCannotGoAreRefusedBeforeAnythingStarts)
{
    struct Case
    {
        const char* what;
        // An empty program keeps the script of SetUp, which would record any run.
        QString to, attach, program;
        const char* says;
    } cases[] = {
        {"a missing attachment", "kdn@example.ru", "/nowhere/Отчёт.pdf", QString(), "файл не найден"},
        {"an address that reads as a switch", "--attach=/etc/passwd", QString(), QString(), "неверный адрес"},
        {"no mail program", "kdn@example.ru", QString(), "/nowhere/xdg-email", "не удалось запустить"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting stays for later rounds, so the case that changes it stands last.
        if (!c.program.isEmpty()) core::tools::setSetting(core::tools::kMailProgramKey, c.program);
        ui.messages.clear();
        auto* b = place<ui::outlook>();
        b->MailTo = c.to;
        b->AttachFile = c.attach;
        EXPECT_FALSE(b->Send());
        EXPECT_TRUE(b->ErrorText.contains(c.says)) << b->ErrorText.toStdString();
        EXPECT_EQ(ui.messages, QStringList{ui::mailbutton::kNotCreated + "\r" + b->ErrorText});
        EXPECT_TRUE(runs().isEmpty());
        b->window()->close();
    }
}

TEST_F(MailButtonsTest, ClientFolderIsTheWorkstationSettingAndHoldsTheProgramWhenItHasOne)
{
    EXPECT_EQ(core::tools::clientFolder(), core::tools::kDefaultClientFolder);
    core::tools::setSetting(core::tools::kMailProgramKey, "xdg-email");
    EXPECT_EQ(core::tools::mailProgram(core::tools::kDefaultClientFolder), "xdg-email");
    const QString folder = dir.filePath("client");
    QDir().mkpath(folder);
    // A bare program name is returned as it stands until the folder holds a program of that name;
    // then the full path is returned.
    writeProgram(folder + "/xdg-email", 0);
    EXPECT_EQ(core::tools::mailProgram(folder), folder + "/xdg-email");

    // The folder kept in the workstation's settings row.
    engine::Schema s;
    s.append(engine::Field::make("Id", engine::FieldType::Integer));
    s.append(engine::Field::make("PathEMail", engine::FieldType::Memo));
    engine::Alias* c = core::session().createCursor("Customer", s);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->append({{"Id", engine::Value::integer(1)}, {"PathEMail", engine::Value::text("  " + folder + "  ")}}));
    EXPECT_EQ(core::tools::clientFolder(), folder);
    auto* b = place<ui::thebat1>();
    b->MailTo = QStringLiteral("kdn@example.ru");
    EXPECT_TRUE(b->Send());
    // The configured name is still the bare xdg-email, so a recorded run proves that the script in
    // the folder was started. Unset subject and body give no switches.
    EXPECT_EQ(runs(), (QList<QStringList>{{"--utf8", "kdn@example.ru"}}));
}

} // namespace
