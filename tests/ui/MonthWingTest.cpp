/*
 * Drives the month windows through real widgets: logging in with the older opener, picking a
 * month, carrying balances over and archiving, with the results read from the globals, the open
 * tables and the folders on disk. The tests share a data root with three month folders, and set-up
 * replaces the folder chooser by one that returns that root. A window that blocks in a modal loop
 * is answered by a step queued with whenModalOf before the call that opens it, since that call
 * returns only after the window has closed. Tear-down closes leftover windows and restores the
 * chooser before the base fixture cleans up.
 */
#include "UiTestSupport.h"

#include "../core/month/MonthFixture.h"

#include "core/month/CarryOver.h"
#include "core/month/MonthArchive.h"
#include "ui/month/ArchiveForms.h"
#include "ui/month/MonthForms.h"
#include "ui/month/OldOpenerForm.h"
#include "ui/month/SaldoForms.h"
#include "ui/month/SelectMonth.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

using engine::Value;

namespace {

// Runs `step` once a modal window of the class is open (another modal one may come first). A
// window that never comes fails the test and whatever modal window stands is closed, so a slow
// machine gives a failure rather than a test that waits for ever.
template <class W> void whenModalOf(std::function<void(W*)> step, int tries = 6000)
{
    // The timer fires inside the modal window's own event loop, so the step has to be queued
    // before the blocking call. Each try waits 10 ms, so the default 6000 tries allow at least a
    // minute.
    QTimer::singleShot(10, [step, tries] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            step(w);
        } else if (tries > 0) {
            whenModalOf<W>(step, tries - 1);
        } else {
            // ADD_FAILURE records the failure and goes on, so the close below still runs and
            // releases the blocked caller.
            ADD_FAILURE() << "no modal " << W::staticMetaObject.className();
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
        }
    });
}

// The month data folder of the core tests, shown in windows.
class MonthWingTest : public monthtest::MonthTest
{
  protected:
    void SetUp() override
    {
        uitest::app();
        monthtest::MonthTest::SetUp();
        ui::registerMonthForms();
        // folderDialog() gives a reference to one shared function, so the assignment below reaches
        // later openers too. The old one is kept for TearDown, because the new one captures this
        // and must not outlive the test.
        savedDialog = ui::forms::OldOpenerForm::folderDialog();
        ui::forms::OldOpenerForm::folderDialog() = [this](QWidget*) {
            ++folderAsked;
            return root;
        };
        months({"2024_01", "2024_02", "2024_03"});
    }
    void TearDown() override
    {
        // A close may only post a window's deletion. The DeferredDelete events are sent by hand
        // below, because a plain processEvents outside an event loop does not carry them out, and
        // the widgets should be gone before the base tear-down.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ui::forms::OldOpenerForm::folderDialog() = savedDialog;
        monthtest::MonthTest::TearDown();
    }
    std::function<QString(QWidget*)> savedDialog;
    // Counts how often the data root was asked for, so a test can tell a remembered root from one
    // asked for again.
    int folderAsked = 0;
    // The older opener in its window, logging in through its dialog.
    bool openInWindow(const QString& password = QString())
    {
        // Queued before runOldOpener, which blocks in the log-in dialog; this step fills in the
        // password and presses OK from within that loop.
        whenModalOf<ui::forms::ListPersonDialog>([password](ui::forms::ListPersonDialog* d) {
            uitest::screenshot(d, "month_login");
            d->txtPassword->setText(password);
            QTest::mouseClick(d->cmdOk, Qt::LeftButton);
        });
        return ui::forms::runOldOpener();
    }
};

} // namespace

TEST_F(MonthWingTest, TheOlderOpenerOpensTheCurrentMonthThroughItsWindowAndLogIn)
{
    ASSERT_TRUE(openInWindow());
    EXPECT_EQ(core::globals().pcWorkDir, "2024_03");
    EXPECT_EQ(alias("Account")->container()->path(), root + "DATE/Quorvel/2024_03/Quorvel.db");
    EXPECT_EQ(core::globals().pcNameUser, "Администратор");
    // The data root was asked for once and kept in Path.
    EXPECT_EQ(folderAsked, 1);
    EXPECT_EQ(alias("Path")->field("BasePath").toString(), root);
    // The registry opens it too; a second run asks for no log-in.
    core::resetSession();
    bool ok = false;
    // No step is queued for this run, so a log-in dialog would find nobody to answer it.
    EXPECT_TRUE(ui::openForm("OpenTableOld", {}, &ok).toBool());
    EXPECT_TRUE(ok);
    EXPECT_NE(core::session().alias("Account"), nullptr);
    EXPECT_EQ(folderAsked, 1);
}

TEST_F(MonthWingTest, TheMonthPickerSwitchesTheWorkingMonth)
{
    // Shaped like a month folder, but there is no thirteenth month, so it must not reach the list.
    months({"2024_13"});
    ASSERT_TRUE(open());
    // Messages from opening are dropped, so the check below sees what the picker itself reported.
    fake.messages.clear();
    ui::forms::selectmonth f;
    f.Init();
    f.show();
    uitest::screenshot(&f, "month_selectmonth");
    EXPECT_TRUE(fake.said("2024_13")); // the malformed folder is named and skipped
    QStringList shown;
    for (int i = 0; i < f.lstAllMonth->count(); ++i)
        shown << f.lstAllMonth->item(i)->text();
    // An entry is a blank, the year and the month's name, oldest first. The working month 2024_03
    // is therefore row 2, counting from zero.
    EXPECT_EQ(shown, QStringList({" 2024 январь", " 2024 февраль", " 2024 март"}));
    EXPECT_EQ(f.lstAllMonth->currentRow(), 2);
    EXPECT_EQ(f.width(), ui::forms::selectmonth::kWidth);
    EXPECT_TRUE(core::globals().plShowMenu);
    f.lstAllMonth->setCurrentRow(0);
    // Return in the list takes the selected row, here 2024_01. No reopen hook is set in this test,
    // so the tables really move, as the path of Account shows.
    QTest::keyClick(f.lstAllMonth, Qt::Key_Return);
    EXPECT_EQ(core::globals().pcWorkDir, "2024_01");
    EXPECT_EQ(alias("Account")->container()->path(), root + "DATE/Quorvel/2024_01/Quorvel.db");
    alias("WorkDir")->goTop();
    EXPECT_EQ(alias("WorkDir")->field("WORKDIR").toString(), "2024_01");
    EXPECT_TRUE(core::globals().plSaldoMoving); // 2024_02 follows
    // The flag is read after the event queue has run, so that work posted on closing is counted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(core::globals().plShowMenu);
}

TEST_F(MonthWingTest, TheMonthPickerWithoutMonthFoldersOffersTheCurrentMonth)
{
    QDir(root + "DATE/Quorvel/2024_01").removeRecursively();
    QDir(root + "DATE/Quorvel/2024_02").removeRecursively();
    QDir(root + "DATE/Quorvel/2024_03").removeRecursively();
    ui::forms::selectmonth f;
    // The reopening hook is emptied, as no month folder is left to open.
    f.reopen = [] {};
    f.Init();
    ASSERT_EQ(f.lstAllMonth->count(), 1);
    const QDate today = QDate::currentDate();
    // Mes counts from zero, so March, month 3, is element 2. This entry joins year and name with
    // an underscore, unlike the entries made from folders.
    EXPECT_EQ(f.lstAllMonth->item(0)->text(),
              QString::number(today.year()) + "_" + core::globals().Mes.at(std::size_t(today.month() - 1)));
    EXPECT_EQ(f.current(), today.toString("yyyy_MM"));
    // Esc leaves everything as it was.
    core::globals().pcWorkDir = "2024_03";
    QTest::keyClick(f.lstAllMonth, Qt::Key_Escape);
    EXPECT_EQ(core::globals().pcWorkDir, "2024_03");
}

TEST_F(MonthWingTest, TheCarryOverWindowMovesTheBalances)
{
    ASSERT_TRUE(open());
    add("Account", {{"Id", Value::integer(1)}, {"Name", Value::text("Касса")}, {"Summa", Value::number(5)}});
    // Account 2 carries a mark in Removed, so it must stay behind: after the move only id 1 is
    // found in 2024_04.
    add("Account", {{"Id", Value::integer(2)}, {"Name", Value::text("Снят")}, {"Removed", Value::text("x")}});
    whenModalOf<ui::forms::ofrmSaldo>([](ui::forms::ofrmSaldo* f) {
        uitest::screenshot(f, "month_saldo");
        EXPECT_EQ(f->Month1->text(), "март 2024");
        EXPECT_EQ(f->Month2->text(), "апрель 2024");
        // Without a close box the window is left through its buttons, so a carry-over is either
        // confirmed or cancelled.
        EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);
        QTest::mouseClick(f->cmdOk, Qt::LeftButton);
    });
    // The function passed to Saldo receives the form to adjust it; here the new month is reopened
    // through the fixture's own open().
    EXPECT_TRUE(ui::forms::Saldo(
        [this](ui::forms::ofrmSaldo* f) { f->carry.reopen = [this] { open(QString(), true); }; }));
    EXPECT_EQ(core::globals().pcWorkDir, "2024_04");
    EXPECT_EQ(ids("Account"), QList<qint64>({1}));
    EXPECT_TRUE(fake.said(core::month::kSaldoDone));
    EXPECT_FALSE(core::globals().plShowMenu);
}

TEST_F(MonthWingTest, TheCarryOverCancelledOrRefusedChangesNothing)
{
    ASSERT_TRUE(open());
    whenModalOf<ui::forms::ofrmSaldo>(
        [](ui::forms::ofrmSaldo* f) { QTest::mouseClick(f->cmdCancel, Qt::LeftButton); });
    EXPECT_FALSE(ui::forms::Saldo());
    EXPECT_TRUE(fake.said(core::month::kSaldoCancelled));
    EXPECT_EQ(core::globals().pcWorkDir, "2024_03");
    // The folder is checked besides the message and the global, since a cancelled carry-over must
    // not leave a half-made next month on disk.
    EXPECT_FALSE(QFileInfo::exists(root + "DATE/Quorvel/2024_04"));

    // Archiving compulsory and no archive of the month: the refusal window.
    core::globals().plBindingArh = true;
    whenModalOf<ui::forms::ofrmNoArh>([](ui::forms::ofrmNoArh* f) {
        uitest::screenshot(f, "month_noarh");
        // The label is double-clicked while the window still stands; the message with the expected
        // archive path is looked for once Saldo has returned.
        QTest::mouseDClick(f->lblNoArh, Qt::LeftButton);
        QTest::mouseClick(f->cmdExit, Qt::LeftButton);
    });
    EXPECT_FALSE(ui::forms::Saldo());
    EXPECT_TRUE(fake.said(core::month::expectedArchivePath()));
    EXPECT_FALSE(QFileInfo::exists(root + "DATE/Quorvel/2024_04"));
}

TEST_F(MonthWingTest, TheArchiveGoesToTheArchiveFolderWhenTheCurrentVolumeIsChosen)
{
    ASSERT_TRUE(open());
    add("Account", {{"Id", Value::integer(1)}, {"Name", Value::text("Касса")}});
    ui::forms::arhive set;
    set.archive.pause = [] {};
    // A copy refused for a moment (a loaded machine) is tried again, as the user's "Повторить"
    // would; a lasting refusal fails the test instead of waiting for an answer.
    QStringList refusals;
    // Answers yes to the first 19 refusals and no to the twentieth. At 200 ms each, a lasting
    // refusal ends after about four seconds.
    set.retryBox = [&](const QString& text) {
        refusals << text;
        QThread::msleep(200);
        return refusals.size() < 20;
    };
    ASSERT_TRUE(set.Init()) << set.archive.error().toStdString();
    // The log is shown while the copy runs (its progress lines process events); it is looked at
    // once the copy has ended, or closing it would take the archive away mid-copy.
    std::function<void(ui::forms::ArchiveLog*)> onLog = [&](ui::forms::ArchiveLog* log) {
        auto* box = log->findChild<QPlainTextEdit*>("edtProcess");
        ASSERT_NE(box, nullptr);
        const QString text = box->toPlainText();
        // The last line of the log tells whether the copy has ended. Until then the step queues
        // itself again and returns, which lets the copy go on; it is a named function held by
        // reference for that purpose.
        if (!text.endsWith("Копирование завершено") && !text.endsWith("Копирование отменено")) {
            whenModalOf<ui::forms::ArchiveLog>(onLog);
            return;
        }
        uitest::screenshot(log, "month_arhive_log");
        EXPECT_TRUE(text.endsWith("Копирование завершено")) << text.toStdString();
        log->close();
    };
    whenModalOf<ui::forms::selectdisk>([&](ui::forms::selectdisk* d) {
        uitest::screenshot(d, "month_arhive_disk");
        // Queued before the button is pressed, because the click may not return until the log
        // window has been closed.
        whenModalOf<ui::forms::ArchiveLog>(onLog);
        QTest::mouseClick(d->cmdCurrent, Qt::LeftButton);
    });
    set.Show();
    EXPECT_TRUE(set.copied()) << refusals.join(" | ").toStdString();
    EXPECT_LT(refusals.size(), 20);
    EXPECT_TRUE(QFileInfo::exists(root + "ARH/Quorvel/Quorvel_2024_03.zip"));
    // The zip in the data root is only a passing copy and must be gone once the log is closed.
    EXPECT_FALSE(QFileInfo::exists(root + "Quorvel_2024_03.zip"));
}

TEST_F(MonthWingTest, AFolderThatCannotBeWrittenAsksRetryOrCancel)
{
    ASSERT_TRUE(open());
    ui::forms::arhive set;
    set.archive.pause = [] {};
    QStringList boxes;
    // Answers cancel, so exactly one box is expected; a retry would add more.
    set.retryBox = [&](const QString& t) {
        boxes << t;
        return false;
    };
    ASSERT_TRUE(set.Init());
    // chosen() is called directly, passing over the volume window. No folder can be created under
    // /proc, whatever rights the test runs with, so the write fails reliably.
    set.chosen("/proc/no-such-folder/");
    EXPECT_FALSE(set.copied());
    EXPECT_EQ(boxes, QStringList({core::month::kWriteError}));
    EXPECT_TRUE(set.frmProcessArhive->edtProcess->toPlainText().endsWith("Копирование отменено"));
    set.frmProcessArhive->close();
    EXPECT_FALSE(QFileInfo::exists(root + "Quorvel_2024_03.zip")); // removed with the log window
    // The archive in the ARH folder does not depend on the chosen volume: it is there although the
    // copy was cancelled.
    EXPECT_TRUE(QFileInfo::exists(root + "ARH/Quorvel/Quorvel_2024_03.zip"));
}

TEST_F(MonthWingTest, AnArchiveThatCannotBeMadeIsToldBeforeAnyVolumeIsOffered)
{
    ASSERT_TRUE(open());
    // With ListArh closed Init has to fail, and the null frmSelectDisk below shows that the volume
    // window was not even created.
    core::session().close("ListArh");
    ui::forms::arhive set;
    EXPECT_FALSE(set.Init());
    EXPECT_TRUE(fake.said("Архив месяца не создан"));
    EXPECT_EQ(set.frmSelectDisk, nullptr);
}

TEST_F(MonthWingTest, WithAllParametersEveryParameterTakesTheChosenMonth)
{
    ASSERT_TRUE(open());
    engine::Alias* w = alias("WorkDir");
    // A second Quorvel row with another parameter, and below a row of another program, join the
    // row that WorkDir already holds. With plAllParametr set, both Quorvel rows must take 2024_02
    // while Other keeps 2024_03.
    ASSERT_TRUE(w->append({{"PROGRAMM", Value::text("Quorvel")},
                           {"PARAMETR", Value::text("2")},
                           {"WORKDIR", Value::text("2024_03")}}));
    ASSERT_NE(w->commit(true), engine::CommitResult::Failed);
    ASSERT_TRUE(w->append({{"PROGRAMM", Value::text("Other")},
                           {"PARAMETR", Value::text("")},
                           {"WORKDIR", Value::text("2024_03")}}));
    ASSERT_NE(w->commit(true), engine::CommitResult::Failed);
    core::globals().plAllParametr = true;
    ui::forms::selectmonth f;
    bool reopened = false;
    // The hook only notes the call, so the change in WorkDir is tested without opening the tables
    // of 2024_02.
    f.reopen = [&] { reopened = true; };
    f.Init();
    f.lstAllMonth->setCurrentRow(1);
    QTest::mouseClick(f.cmdOk, Qt::LeftButton);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(core::globals().pcWorkDir, "2024_02");
    QStringList months;
    // Walks the table in its own order, the earlier row first and then the two appended ones.
    // Values are trimmed, as character fields may come padded with blanks.
    for (w->goTop(); !w->eof(); w->skip(1))
        months << w->field("PROGRAMM").toString().trimmed() + ":" + w->field("WORKDIR").toString().trimmed();
    EXPECT_EQ(months, QStringList({"Quorvel:2024_02", "Quorvel:2024_02", "Other:2024_03"}));
}
