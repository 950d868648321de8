// A missing, broken, killed or hung office: the failure is reported, nothing hangs, and the next
// document works.
#include "OfficeTestSupport.h"

#include "office/Office.h"
#include "office/Session.h"

#include "core/Globals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>

using namespace officetest;

namespace {

const QString kLost = QStringLiteral("Связь с LibreOffice прервана, документ не сформирован");

// Kills the office behind the session's back and waits until the session has noticed.
void killOffice(int signal = SIGKILL)
{
    const pid_t pid = office::Session::instance().officePid();
    ASSERT_GT(pid, 0);
    ::kill(-pid, signal);
    if (signal != SIGKILL)
        return;
    for (int i = 0; i < 250 && office::Session::instance().alive(); ++i)
        QThread::msleep(20);
    ASSERT_FALSE(office::Session::instance().alive());
}

// Gone or only waiting to be reaped.
bool processGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype paren = line.lastIndexOf(')');
    return paren >= 0 && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

QString script(const DataRoot& root, const char* name, const char* body)
{
    const QString path = root.path(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("#!/bin/sh\n") + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

struct OptionsGuard {
    office::SessionOptions saved = office::Session::instance().options();
    ~OptionsGuard() { office::Session::instance().options() = saved; }
};

} // namespace

TEST(OfficeFailure, KilledInTheMiddleOfAFill)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    core::Globals& g = core::globals();
    makeWriterTemplate(root.templates(QStringLiteral("Постановление.dot")), QStringLiteral("MS Word 97 Vorlage"));
    makeCalcTemplate(root.templates(QStringLiteral("Реестр.xlt")), QStringLiteral("MS Excel 97 Vorlage/Template"));

    ASSERT_TRUE(office::WordCreate(QStringLiteral("Постановление")));
    ASSERT_TRUE(office::WordReplace(kSplit, QStringLiteral("Иванова")));
    const pid_t first = office::Session::instance().officePid();
    killOffice();
    EXPECT_FALSE(office::WordReplace(kInCell, QDate(2024, 1, 2)));
    EXPECT_FALSE(office::WordReplace(kNumber, 3));
    EXPECT_FALSE(office::WordPrint(0, QStringLiteral("Save"), root.path(QStringLiteral("x.doc"))));
    EXPECT_EQ(ui.texts(), QStringList{kLost}); // said once for the document
    EXPECT_FALSE(QFileInfo::exists(root.path(QStringLiteral("x.doc"))));

    // The next document starts a new office and works.
    ASSERT_TRUE(office::WordCreate(QStringLiteral("Постановление")));
    EXPECT_NE(office::Session::instance().officePid(), first);
    ASSERT_TRUE(office::WordReplace(kSplit, QStringLiteral("Петрова")));
    ASSERT_TRUE(office::WordPrint(0, QStringLiteral("Save"), root.path(QStringLiteral("y.doc"))));
    EXPECT_TRUE(readWriter(root.path(QStringLiteral("y.doc")))
                    .paragraphs.contains(QStringLiteral("Постановление в отношении Петрова вынесено")));

    // The same for a workbook: the writes waiting in the buffer are not reported as done.
    ui.messages.clear();
    ASSERT_TRUE(office::ExcelCreate(QStringLiteral("Реестр")));
    g.pnExcelStr = 3;
    ASSERT_TRUE(office::ExcelValue(1, QStringLiteral("A"), 1));
    killOffice();
    EXPECT_FALSE(office::ExcelValue(0, QStringLiteral("B"), 2));
    EXPECT_FALSE(office::ExcelBorders(QStringLiteral("111")));
    EXPECT_FALSE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), root.path(QStringLiteral("x.xls"))));
    EXPECT_EQ(ui.texts(), QStringList{kLost});
    ASSERT_TRUE(office::ExcelCreate(QStringLiteral("Реестр")));
    ASSERT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A5"), QStringLiteral("снова")));
    ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), root.path(QStringLiteral("y.xls"))));
    EXPECT_EQ(readCalc(root.path(QStringLiteral("y.xls")), {QStringLiteral("Форма!A5")})[QStringLiteral("Форма!A5")],
              QVariant(QStringLiteral("снова")));
}

TEST(OfficeFailure, HungOfficeGivesUpAtTheDeadline)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    OptionsGuard guard;
    office::SessionOptions& options = office::Session::instance().options();
    options.callTimeoutMs = 1500;
    options.loadTimeoutMs = 3000;

    // A call that blocks on a stopped office returns after the deadline, with the office killed.
    ASSERT_TRUE(office::WordCreate());
    const pid_t hung = office::Session::instance().officePid();
    killOffice(SIGSTOP);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(office::WordReplace(QStringLiteral("[x]"), QStringLiteral("y")));
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_EQ(ui.texts(), QStringList{kLost});
    EXPECT_FALSE(office::WordPrint());
    EXPECT_TRUE(processGone(hung));

    // A workbook asked of a stopped office: the creation fails with the suite's message.
    ui.messages.clear();
    ASSERT_TRUE(office::ExcelCreate());
    ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Отмена")));
    killOffice(SIGSTOP);
    timer.restart();
    EXPECT_FALSE(office::ExcelCreate());
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Объект Exel не создан")});

    // And the next one works on a new office.
    ASSERT_TRUE(office::ExcelCreate());
    ASSERT_TRUE(office::ExcelValue(QVariant(), QStringLiteral("A1"), 7));
    ASSERT_TRUE(office::ExcelPrint(QString(), 0, QStringLiteral("Save"), root.path(QStringLiteral("z.xls"))));
    EXPECT_EQ(readCalc(root.path(QStringLiteral("z.xls")), {QStringLiteral("#1!A1")})[QStringLiteral("#1!A1")],
              QVariant(7.0));
}

TEST(OfficeFailure, MissingOrBrokenOfficeGivesTheSuitesMessages)
{
    requireOffice();
    FakeUi ui;
    DataRoot root;
    OptionsGuard guard;
    core::Globals& g = core::globals();
    office::SessionOptions& options = office::Session::instance().options();
    office::shutdownOffice();
    QFile blank(root.templates(QStringLiteral("Пустой.xlt")));
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.close();

    const struct {
        bool excel, openOffice;
        const char* text;
        const char* title;
        core::Icon icon;
    } cases[] = {
        {false, false, "Объект Word не создан", "Ошибка", core::Icon::Stop},
        {false, true, "Не найдено приложение. Установите OpenOffice.org", "Внимание", core::Icon::Exclamation},
        {true, false, "Объект Exel не создан", "Ошибка", core::Icon::Stop},
        {true, true, "Пакет OpenOffice.org не установлен на данном компьютере!", "Измените настройки программы",
         core::Icon::Exclamation},
    };
    const QString programs[] = {root.path(QStringLiteral("нет/soffice")),        // not installed
                                script(root, "exits", "exit 0"),                  // hands over and leaves
                                script(root, "sleeps", "exec sleep 600")};        // never answers
    options.startTimeoutMs = 1500;
    for (const QString& program : programs) {
        options.officeProgram = program;
        for (const auto& c : cases) {
            SCOPED_TRACE(program.toStdString() + " " + c.text);
            g.plOpenOffice = c.openOffice;
            ui.messages.clear();
            QElapsedTimer timer;
            timer.start();
            EXPECT_FALSE(c.excel ? office::ExcelCreate() : office::WordCreate());
            EXPECT_LT(timer.elapsed(), 6000);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.text));
            EXPECT_EQ(ui.messages[0].title, QString::fromUtf8(c.title));
            EXPECT_EQ(ui.messages[0].icon, c.icon);
            EXPECT_EQ(office::Session::instance().officePid(), 0);
            EXPECT_FALSE(office::ExcelValue(QVariant(), QStringLiteral("A1"), 1));
        }
    }

    // The installed office works again in the same program.
    options.officeProgram.clear();
    g.plOpenOffice = false;
    ui.messages.clear();
    ASSERT_TRUE(office::WordCreate());
    EXPECT_TRUE(office::WordPrint(0, QStringLiteral("Save"), root.path(QStringLiteral("пустой.doc"))));
    EXPECT_TRUE(ui.messages.empty());
}
