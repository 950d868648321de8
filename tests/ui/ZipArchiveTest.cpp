// The windows "Архивация" and "Установка кодовой страницы", driven by mouse and keys over a data
// folder the opener made from table images.
#include "UiTestSupport.h"

#include "../core/startup/OpenerFixture.h"
#include "core/Archive.h"
#include "core/startup/Opener.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/NewCodePage.h"
#include "ui/forms/ZipArchive.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <sqlite3.h>
#include <sys/stat.h>

using engine::Value;

namespace {

QString dateArh(const QString& db)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QString v = QStringLiteral("<none>");
    if (sqlite3_prepare_v2(h, "SELECT Date_Arh FROM _t_My ORDER BY rowid LIMIT 1", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The statement is finalized before the close, because sqlite3_close refuses a connection that
    // still has one. Both calls accept a null pointer, so the failed paths need no branch of their
    // own.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
}

// Opens the image afresh and returns its code page mark. A table that does not open gives -1,
// which matches none of the expected code pages, so the comparison fails.
int markOf(const QString& path)
{
    engine::dbf::DbfTable t;
    return t.open(path) ? t.codePage() : -1;
}

// Joins seconds and nanoseconds into one number, so that a rewrite within the same second still
// shows: 5 s and 20 ns give 5000000020.
qint64 mtimeNs(const QString& path)
{
    struct stat st;
    ::stat(QFile::encodeName(path).constData(), &st);
    // The cast comes before the multiplication, so the product is computed in 64 bits.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A data folder with two table images, opened as a start opens it, with a row in My.
class ArchiveWindows : public ::testing::Test
{
  protected:
    // The order matters here: the folder and the images must exist before the opener runs, and the
    // row in My can be added only once the opener has opened the tables.
    void SetUp() override
    {
        uitest::app();
        ASSERT_TRUE(dir.isValid());
        // Kept for TearDown, because the tests run with the temporary folder as the current one.
        oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        root = dir.path() + "/";
        core::resetSession();
        core::globals().reset();
        core::setUserInterface(&ui);
        qputenv("USER", "tester");
        QDir().mkpath(root + "IMAGE/Quorvel");
        openertest::writeImage(image("PERSON"), "Person", "Правонарушители", "Index On Id Tag Id",
                               {{"Id", 'I', 4, 0, "Код"}, {"FIO", 'C', 100, 0, "ФИО"}});
        openertest::writeImage(image("MY"), "My", "Собственные реквизиты", "Index On Id Tag Id",
                               {{"Id", 'I', 4, 0, "Код"},
                                {"Memory_Arh", 'L', 1, 0, "Напоминать"},
                                {"Date_Arh", 'D', 8, 0, "Дата архивации"}});
        // Dates both images two days back, so that a write which leaves a fresh modification time
        // stands out clearly.
        for (const char* t : {"PERSON", "MY"})
            openertest::touch(image(t), QDateTime::currentDateTime().addDays(-2));
        {
            // The inner block destroys the opener object before the commit hook is installed and
            // the first row is written.
            core::opentable o;
            o.Activate();
        }
        core::installCommitHook(core::session());
        ASSERT_GT(core::NewRecord("My", "", 0, "Memory_Arh, Date_Arh", ".T., ctod('01.01.2020')"), 0);
        ui::registerArchiveForms();
    }
    void TearDown() override
    {
        // Windows are closed before the session is reset, so that none is left on screen over
        // tables that are gone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        // Deferred deletions are sent by name because processEvents does not deliver them when
        // called outside an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        core::resetSession();
        core::globals().reset();
        // `ui` is a member of the fixture and dies with it, so the global pointer must be cleared
        // first.
        core::setUserInterface(nullptr);
        // Leaves the temporary folder before the destructor of `dir` removes it.
        QDir::setCurrent(oldCwd);
    }
    QString image(const QString& t) const { return root + "IMAGE/Quorvel/" + t + ".dbf"; }
    QString dbPath() const { return root + "DATE/Quorvel/Quorvel.db"; }
    // The day in the form used by archive names: 5 March 2024 gives 20240305.
    QString today() const { return QDate::currentDate().toString("yyyyMMdd"); }

    // Returns null when the window is missing. The failure is recorded with EXPECT, since ASSERT
    // cannot be used in a function that returns a value, so callers check the pointer with their
    // own ASSERT.
    ui::ZipArchive* openArchive()
    {
        ui::openForm("ZipArchive");
        auto* w = qobject_cast<ui::ZipArchive*>(ui::findWindow(ui::ZipArchive::kName));
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
    // Searches the whole tree below `w`, and both the type and the object name must match. A miss
    // is recorded as a failure and null is still returned.
    template <class W> static W* child(QObject* w, const char* name)
    {
        W* c = w->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Presses the folder button and answers the folder dialog with `folder` (empty: cancel).
    void pickFolder(ui::ZipArchive* w, const QString& folder, const char* shot = nullptr)
    {
        // Set by the handler and checked after the click, so the test fails if no dialog appeared
        // at all.
        bool seen = false;
        // The handler is registered before the click, because a modal dialog holds the click until
        // it is answered.
        uitest::whenModal([&](QWidget* m) {
            auto* d = qobject_cast<QFileDialog*>(m);
            ASSERT_NE(d, nullptr);
            seen = true;
            EXPECT_EQ(d->windowTitle(), "Выбор пути");
            if (shot) uitest::screenshot(d, shot);
            if (folder.isEmpty()) {
                d->reject();
            } else {
                d->setDirectory(folder);
                // QFileDialog makes accept() protected while QDialog has it public. The cast only
                // gets past the access check; the call is virtual and still runs the file dialog's
                // version.
                static_cast<QDialog*>(d)->accept();
            }
        });
        QTest::mouseClick(child<QPushButton>(w, "cmdFolder"), Qt::LeftButton);
        EXPECT_TRUE(seen);
    }

    QTemporaryDir dir;
    QString oldCwd, root;
    uitest::RecordingUi ui;
};

} // namespace

TEST_F(ArchiveWindows, TheArchiveWindowOpensOnTodaysNameInTheDataRoot)
{
    ui::ZipArchive* w = openArchive();
    ASSERT_NE(w, nullptr);
    uitest::screenshot(w, "zip-archive");
    EXPECT_EQ(w->windowTitle(), "Архивация");
    EXPECT_EQ(child<QLineEdit>(w, "txtPath")->text(),
              QDir::toNativeSeparators(root + "Quorvel_" + today() + ".zip"));
    EXPECT_TRUE(child<QLineEdit>(w, "txtPath")->isReadOnly());
    EXPECT_EQ(child<QLabel>(w, "lblStatus")->text(), "    ");
    EXPECT_EQ(child<QPushButton>(w, "cmdFolder")->toolTip(), "Выбрать каталог");
    EXPECT_EQ(child<QPushButton>(w, "cmdArchive")->text(), "Архивация");
    EXPECT_EQ(child<QPushButton>(w, "cmdexit")->text(), "Закрыть");
    EXPECT_EQ(child<ui::cmdhelp>(w, "cmdhelp")->HelpTopic(), "Архивация");
    // Tab goes from the path through the buttons in their order.
    QWidget* at = child<QLineEdit>(w, "txtPath");
    QStringList order;
    // The focus chain also holds widgets that take no focus, such as labels, so these are stepped
    // over before a name is recorded.
    for (int i = 0; i < 4; ++i) {
        at = at->nextInFocusChain();
        while (at->focusPolicy() == Qt::NoFocus)
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    EXPECT_EQ(order, QStringList({"cmdFolder", "cmdArchive", "cmdexit", "cmdhelp"}));
    // One window at a time.
    ui::openForm("ZipArchive");
    // Counts top-level widgets by object name, because findWindow returns a single window and
    // could not show a second one.
    int windows = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == ui::ZipArchive::kName && t->isVisible()) ++windows;
    EXPECT_EQ(windows, 1);
}

TEST_F(ArchiveWindows, ArchivingMakesTheDaysArchivesAndStampsTheDay)
{
    ui::ZipArchive* w = openArchive();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(child<QPushButton>(w, "cmdArchive"), Qt::LeftButton);
    uitest::screenshot(w, "zip-archive-done");
    EXPECT_EQ(child<QLabel>(w, "lblStatus")->text(), "Архивация окончена");
    const QString first = root + "Quorvel_" + today() + ".zip";
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(dateArh(dbPath()), QDate::currentDate().toString(Qt::ISODate));
    // The table must be in the session again, or still, once the archive is made.
    EXPECT_NE(core::session().alias("Person"), nullptr);
    EXPECT_TRUE(w->isVisible());
    // A second run the same day keeps the first archive and names its own.
    QTest::mouseClick(child<QPushButton>(w, "cmdArchive"), Qt::LeftButton);
    const QString second = root + "Quorvel_" + today() + "_2.zip";
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(child<QLineEdit>(w, "txtPath")->text(), QDir::toNativeSeparators(second));
    // "Закрыть" closes the window.
    QTest::mouseClick(child<QPushButton>(w, "cmdexit"), Qt::LeftButton);
    // Lets pending events run, so that the closed window is gone before it is looked up.
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::findWindow(ui::ZipArchive::kName), nullptr);
}

TEST_F(ArchiveWindows, AChosenFolderHoldsTheArchiveAndACancelledDialogTheDataRoot)
{
    QTemporaryDir other;
    ui::ZipArchive* w = openArchive();
    ASSERT_NE(w, nullptr);
    pickFolder(w, other.path(), "zip-folder-dialog");
    EXPECT_EQ(child<QLineEdit>(w, "txtPath")->text(),
              QDir::toNativeSeparators(other.path() + "/Quorvel_" + today() + ".zip"));
    QTest::mouseClick(child<QPushButton>(w, "cmdArchive"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(w, "lblStatus")->text(), "Архивация окончена");
    EXPECT_TRUE(QFileInfo::exists(other.path() + "/Quorvel_" + today() + ".zip"));
    // Together with the line above this shows that the archive went to the chosen folder instead
    // of the data root, not to both.
    EXPECT_FALSE(QFileInfo::exists(root + "Quorvel_" + today() + ".zip"));

    // After the cancel the name has no "_2", since the data root holds no archive of today yet.
    pickFolder(w, QString());
    EXPECT_EQ(child<QLineEdit>(w, "txtPath")->text(),
              QDir::toNativeSeparators(root + "Quorvel_" + today() + ".zip"));
}

TEST_F(ArchiveWindows, AFailedArchiveShowsWhyAndLeavesTheDay)
{
    // Made on the heap so that the test can delete it halfway: the destructor removes the folder
    // after the window has already accepted it.
    auto* gone = new QTemporaryDir;
    const QString folder = gone->path();
    ui::ZipArchive* w = openArchive();
    ASSERT_NE(w, nullptr);
    pickFolder(w, folder);
    delete gone; // the folder is removed before the run
    QTest::mouseClick(child<QPushButton>(w, "cmdArchive"), Qt::LeftButton);
    uitest::screenshot(w, "zip-archive-failed");
    const QString status = child<QLabel>(w, "lblStatus")->text();
    // Only the start is compared, because further text may follow it.
    EXPECT_TRUE(status.startsWith("Ошибки архивации: не удалось создать архив")) << status.toStdString();
    // Still the date SetUp wrote, so a failed run does not count as an archiving.
    EXPECT_EQ(dateArh(dbPath()), "2020-01-01");
    EXPECT_NE(core::session().alias("Person"), nullptr);
}

TEST_F(ArchiveWindows, TheCodePageWindowChoosesAndStampsTheImages)
{
    ui::openForm("NewCodePage");
    auto* w = qobject_cast<ui::NewCodePage*>(ui::findWindow(ui::NewCodePage::kName));
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    // Keyboard focus is given only in an active window, and the typing below depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    uitest::screenshot(w, "new-code-page");
    EXPECT_EQ(w->windowTitle(), "Установка кодовой страницы");
    EXPECT_EQ(child<QLabel>(w, "lblCodePage")->text(), "Кодовая страница на вашем компьютере:");
    EXPECT_TRUE(child<QLabel>(w, "lblNote")->text().contains("UTF-8"));
    auto* box = child<ui::read_textbox>(w, "txtCodePage");
    EXPECT_EQ(box->text().trimmed(), "1251");
    EXPECT_EQ(w->codePage(), 1251);

    // "..." with a choice, then "..." cancelled: the choice stays.
    for (const auto& [choice, expected] : {std::pair{866, 866}, std::pair{0, 866}}) {
        bool seen = false;
        // The binding is copied by an init-capture, because C++17 does not let a lambda capture a
        // structured binding directly.
        uitest::whenModal([&, choice = choice](QWidget* m) {
            seen = true;
            EXPECT_EQ(m->objectName(), "dlgCodePage");
            EXPECT_EQ(m->windowTitle(), "Установка кодовой страницы");
            EXPECT_EQ(child<QLabel>(m, "lblPrompt")->text(), "Пожалуйста выберите кодовую страницу");
            if (choice == 0) {
                QTest::mouseClick(child<QPushButton>(m, "cmdCancel"), Qt::LeftButton);
                return;
            }
            uitest::screenshot(m, "code-page-dialog");
            auto* list = child<QListWidget>(m, "lstCodePage");
            // The row is found by the number stored under UserRole, so the test does not depend on
            // the caption or the order of the list.
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toInt() == choice) list->setCurrentRow(i);
            QTest::mouseClick(child<QPushButton>(m, "cmdOk"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(w, "cmdChoose"), Qt::LeftButton);
        EXPECT_TRUE(seen);
        EXPECT_EQ(w->codePage(), expected);
        EXPECT_EQ(box->text().trimmed(), QString::number(expected));
    }

    // A typed code page is taken by "Установить"; the images get it and keep their time.
    const qint64 before = mtimeNs(image("PERSON"));
    box->setFocus();
    // Selects the old text, so that the typed digits replace 866 instead of being added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    uitest::typeText(box, "1252");
    QTest::mouseClick(child<QPushButton>(w, "cmdSet"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(markOf(image("PERSON")), 1252);
    EXPECT_EQ(markOf(image("MY")), 1252);
    // Equal to the nanosecond, although the mark inside the file has changed.
    EXPECT_EQ(mtimeNs(image("PERSON")), before);
    EXPECT_TRUE(ui.notices.contains("Идет установка кодовой страницы..."))
        << ui.notices.join("|").toStdString();
    EXPECT_EQ(ui::findWindow(ui::NewCodePage::kName), nullptr);
    EXPECT_NE(core::session().alias("Person"), nullptr);
}

TEST_F(ArchiveWindows, ACancelledCodePageQuestionStampsNothing)
{
    ui::openForm("NewCodePage");
    auto* w = qobject_cast<ui::NewCodePage*>(ui::findWindow(ui::NewCodePage::kName));
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* box = child<ui::read_textbox>(w, "txtCodePage");
    const qint64 before = mtimeNs(image("PERSON"));
    // The pointer is kept for the last check: a table closed and opened again could also be found
    // by its alias, but the test asks for the same object.
    engine::Alias* person = core::session().alias("Person");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Zero is no code page, so "Установить" has to ask for one.
    uitest::typeText(box, "0");
    bool asked = false;
    uitest::whenModal([&](QWidget* m) {
        asked = true;
        auto* list = child<QListWidget>(m, "lstCodePage");
        // The computer's code page is offered first.
        EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toInt(), 1251);
        QTest::keyClick(m, Qt::Key_Escape);
    });
    QTest::mouseClick(child<QPushButton>(w, "cmdSet"), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(markOf(image("PERSON")), 1251);
    EXPECT_EQ(mtimeNs(image("PERSON")), before);
    // Unlike after a successful stamp, the window stays open for another try.
    EXPECT_EQ(ui::findWindow(ui::NewCodePage::kName), w);
    EXPECT_EQ(core::session().alias("Person"), person) << "the tables were closed";
}
