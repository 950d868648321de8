// The viewer of the failed-command log as the user sees it: opened by a failure, refreshed by
// the failures that follow while it stays open, copying its text, closing.
#include "ui/forms/SQLShowError.h"
#include "core/Data.h"
#include "core/Globals.h"
#include "core/SqlErrorLog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class SQLShowErrorTest : public ::testing::Test
{
  protected:
    // The statics are built once on the first call, so the argc and argv that QApplication keeps
    // referring to outlive every test. Qt allows one application per process: when qApp is already
    // set, nothing is created, a stays null and the existing instance is returned instead.
    static QApplication* app()
    {
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* a = qApp ? nullptr : new QApplication(argc, argv);
        return a ? a : static_cast<QApplication*>(QCoreApplication::instance());
    }
    void SetUp() override
    {
        app();
        ASSERT_TRUE(dir.isValid());
        core::closeSqlErrorLog();
        core::resetSession();
        core::globals().reset();
        // The path is set after the reset, so clearing the globals cannot undo it, and it ends in
        // a slash because it is used as a prefix.
        core::globals().pcPath = dir.path() + "/";
        ui::installSqlErrorViewer();
    }
    void TearDown() override
    {
        if (ui::SQLShowError* v = ui::openSqlErrorViewer()) v->close();
        // No event loop runs between tests, so pending deferred deletions are delivered by hand;
        // otherwise a closed window could live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::setSqlErrorViewer(nullptr);
        core::closeSqlErrorLog();
        core::resetSession();
        core::globals().reset();
    }
    // An ASSERT needs a function returning void, so a child that is not found is only recorded as
    // a failure and null comes back. Callers that go on to use the pointer have to allow for that.
    template <class W> static W* child(QWidget* w, const char* name)
    {
        W* c = w->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SQLShowErrorTest, AFailureOpensTheViewerOnItsEntry)
{
    EXPECT_EQ(ui::openSqlErrorViewer(), nullptr);
    core::SQLError("SELECT * FROM Nowhere", "no such table: Nowhere");
    // The viewer is looked up right after the failure with no events processed in between, so it
    // has to be opened within the SQLError call itself.
    ui::SQLShowError* v = ui::openSqlErrorViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->objectName(), "ofrmSQLError");
    EXPECT_EQ(v->windowTitle(), "Ошибка выполнения команды");
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->isModal());
    auto* script = child<QPlainTextEdit>(v, "edtScript");
    auto* error = child<QLineEdit>(v, "txtError");
    auto* copy = child<QToolButton>(v, "Command1");
    auto* exit = child<QToolButton>(v, "Cmdexit1");
    ASSERT_TRUE(script && error && copy && exit);
    EXPECT_TRUE(script->isReadOnly());
    EXPECT_TRUE(error->isReadOnly());
    EXPECT_EQ(script->toPlainText(), "SELECT * FROM Nowhere");
    EXPECT_EQ(error->text(), "no such table: Nowhere");
    EXPECT_EQ(copy->toolTip(), "Копировать ошибку в буфер обмена");
    EXPECT_TRUE(copy->text().isEmpty());
}

TEST_F(SQLShowErrorTest, FurtherFailuresAreShownAtOnceInTheSameWindow)
{
    core::SQLError("cmd1", "msg1");
    ui::SQLShowError* v = ui::openSqlErrorViewer();
    ASSERT_NE(v, nullptr);
    core::SQLError("cmd2", "msg2");
    EXPECT_EQ(ui::openSqlErrorViewer(), v);
    const QString text = child<QPlainTextEdit>(v, "edtScript")->toPlainText();
    // With a second entry the script turns from the bare command into the running log: message,
    // command, then a rule of 50 dashes between entries. The last entry has no rule after it, and
    // the single-line error field is emptied because it can no longer stand for one failure.
    EXPECT_TRUE(text.contains("msg1\ncmd1\n" + QString(50, QLatin1Char('-')) + "\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nmsg2\ncmd2")) << text.toStdString();
    EXPECT_TRUE(child<QLineEdit>(v, "txtError")->text().isEmpty());
}

TEST_F(SQLShowErrorTest, TheCopyButtonPutsTheScriptOnTheClipboard)
{
    core::SQLError("UPDATE x SET y = 1", "no such table: x");
    ui::SQLShowError* v = ui::openSqlErrorViewer();
    ASSERT_NE(v, nullptr);
    // Clearing first means that text left on the clipboard by something else cannot satisfy the
    // check below.
    QGuiApplication::clipboard()->clear();
    child<QToolButton>(v, "Command1")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "UPDATE x SET y = 1");
}

TEST_F(SQLShowErrorTest, AfterClosingTheNextFailureOpensAFreshEntry)
{
    core::SQLError("first", "1");
    ui::SQLShowError* v = ui::openSqlErrorViewer();
    ASSERT_NE(v, nullptr);
    child<QToolButton>(v, "Cmdexit1")->click();
    EXPECT_EQ(ui::openSqlErrorViewer(), nullptr); // gone at once, before the window is deleted
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::SQLError("second", "2");
    ui::SQLShowError* again = ui::openSqlErrorViewer();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(child<QPlainTextEdit>(again, "edtScript")->toPlainText(), "second");
    // Closing the viewer does not empty the log: the second failure is record 2, although the new
    // window shows that entry alone.
    EXPECT_EQ(core::sqlErrorEntry().recno, 2);
    // Esc closes it as well.
    again->reject();
    EXPECT_EQ(ui::openSqlErrorViewer(), nullptr);
}

TEST_F(SQLShowErrorTest, NoSecretIsShown)
{
    core::SQLError("UPDATE ListUser SET Password = 'hunter2' WHERE Id = 1", "constraint failed");
    ui::SQLShowError* v = ui::openSqlErrorViewer();
    ASSERT_NE(v, nullptr);
    // Only the absence of the quoted value is checked, so the wording shown in its place can
    // change without breaking this test.
    EXPECT_FALSE(child<QPlainTextEdit>(v, "edtScript")->toPlainText().contains("hunter2"));
}
