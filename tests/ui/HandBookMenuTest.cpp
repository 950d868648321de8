// Every bar of the main menu's "Справочники" opens the handbook editor of its table over the
// tables and images the program delivers: the data folder is started from the built images, the
// bar is chosen with the mouse, and the window that opens shows its table's comment and columns.
#include "UiTestSupport.h"

#include "core/startup/Opener.h"
#include "core/startup/OtherProperties.h"
#include "ui/forms/HandBook.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/MainMenu.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <memory>

namespace {

// The folder is joined to the path while compiling, so QUORVEL_BINARY_DIR has to be defined as a
// string literal.
QString builtImages()
{
    return QStringLiteral(QUORVEL_BINARY_DIR "/data/images");
}

// Copies the files with their subfolders, so from/a/b lands in to/a/b. An empty or missing source
// returns false, which makes SetUp() stop with its hint about the build target instead of starting
// on nothing.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    bool any = false;
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        // QFile::copy() creates no folders, so the target's folder has to exist beforehand.
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target)) return false;
        any = true;
    }
    return any;
}

class HandBookMenuTest : public ::testing::Test
{
  protected:
    // The order matters: the images must be in the data folder before the opener runs, the session
    // must be opened before the commit hook and the later start-up steps, and the main window must
    // be known before its menu is built.
    void SetUp() override
    {
        uitest::app();
        ASSERT_TRUE(dir.isValid());
        oldCwd = QDir::currentPath();
        // The current folder belongs to the whole process, so the old one is kept and set again in
        // TearDown(), before the temporary folder is removed along with the fixture.
        QDir::setCurrent(dir.path());
        core::resetSession();
        core::globals().reset();
        core::globals().pcPath = dir.path() + QLatin1Char('/');
        // The session side now points to a member of this fixture; TearDown() takes the pointer
        // back before the member is destroyed.
        core::setUserInterface(&ui);
        qputenv("USER", "tester");
        ui::registerToolkitForms();
        ui::registerHandbookForms();
        ASSERT_TRUE(copyTree(builtImages(), dir.filePath("IMAGE")))
            << "the delivered images are built by the target table_images: " << builtImages().toStdString();
        {
            // The block ends the opener's life right after the tables are opened, before the steps
            // that follow.
            core::opentable opener;
            opener.Activate();
        }
        core::installCommitHook(core::session());
        core::globals().pcNameUser = core::globals().pcNetName = QStringLiteral("tester");
        core::globals().pcUserAdmin = QStringLiteral("+");
        // The step after the log-in: the column catalogue, the filter cursor, the version steps.
        ASSERT_TRUE(core::OtherProperties()) << core::session().lastError().toStdString();
        // Whatever the start-up reported is dropped, so the tests' final check for no messages
        // concerns their own actions alone.
        ui.messages.clear();
        ui.notices.clear();

        window = std::make_unique<QMainWindow>();
        window->setObjectName(QStringLiteral("Screen"));
        auto* mdi = new QMdiArea(window.get());
        window->setCentralWidget(mdi);
        ui::setMainWindow(window.get());
        window->resize(1000, 700);
        ui::TopLevelMenu(window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Windows go before the session, because the forms in them show its tables. Deferred deletions
    // are sent by hand, as no event loop is running here that would carry them out.
    void TearDown() override
    {
        window.reset();
        ui::setMainWindow(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        core::resetSession();
        core::globals().reset();
        core::setUserInterface(nullptr);
        QDir::setCurrent(oldCwd);
        ui::registerToolkitForms();
    }
    void reactivate()
    {
        if (QApplication::activeWindow() == window.get()) return;
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Chooses the bar with the mouse; false when it is not available.
    bool choose(QMenu* m, const QString& prompt)
    {
        // The result tells whether the bar was enabled when the menu was open, not whether a
        // window came up; callers check the window themselves. A menu that does not open within
        // two seconds and a prompt that is not found also give false.
        QMenuBar* mb = window->menuBar();
        QTest::mouseClick(mb, Qt::LeftButton, {}, mb->actionGeometry(m->menuAction()).center());
        if (!QTest::qWaitFor([m] { return m->isVisible(); }, 2000)) return false;
        QAction* bar = nullptr;
        // The mnemonic sign is removed from a copy of the text, so callers pass the plain prompt
        // and the action keeps its shortcut.
        for (QAction* a : m->actions())
            if (QString(a->text()).remove(QLatin1Char('&')) == prompt) bar = a;
        const bool on = bar && bar->isEnabled();
        if (on) QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(bar).center());
        QCoreApplication::processEvents();
        // Without a click on an enabled bar the menu stays open. It is closed here, since an open
        // popup would catch the next mouse click.
        if (m->isVisible()) {
            QTest::keyClick(m, Qt::Key_Escape);
            m->hide();
        }
        reactivate();
        return on;
    }
    // Searches the widgets of all levels, because a handbook sits inside an MDI subwindow and is
    // not a top-level window. One that carries the destroyed name is passed over even while it is
    // still visible. With several open the first found is returned, so the test releases each
    // before the next.
    static ui::handbook* openHandbook()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* hb = qobject_cast<ui::handbook*>(w);
                hb && hb->isVisible() && hb->objectName() != ui::kDestroyedName)
                return hb;
        return nullptr;
    }

    QTemporaryDir dir;
    QString oldCwd;
    uitest::RecordingUi ui;
    std::unique_ptr<QMainWindow> window;
};

// Walks the pad in menu order and collects the table behind each window; the final comparison
// therefore checks both the tables and the order of the bars.
TEST_F(HandBookMenuTest, EveryHandbookBarOpensItsTable)
{
    QMenu* pad = window->menuBar()->findChild<QMenu*>(QStringLiteral("СПРАВОЧНИКИ"));
    ASSERT_NE(pad, nullptr);
    QStringList prompts;
    // Separators and actions without text are no bars, so they do not count towards the 16.
    for (QAction* a : pad->actions())
        if (!a->isSeparator() && !a->text().isEmpty()) prompts << QString(a->text()).remove(QLatin1Char('&'));
    ASSERT_EQ(prompts.size(), 16);
    QStringList tables;
    for (const QString& prompt : prompts) {
        SCOPED_TRACE(prompt.toStdString());
        ASSERT_TRUE(choose(pad, prompt));
        ui::handbook* w = openHandbook();
        ASSERT_NE(w, nullptr);
        engine::Alias* a = core::session().alias(w->NameBase);
        ASSERT_NE(a, nullptr);
        tables << a->name();
        EXPECT_EQ(w->objectName(), "ofrm" + a->name());
        EXPECT_EQ(w->windowTitle(), a->container()->comment(a->tableName()).trimmed());
        EXPECT_FALSE(w->windowTitle().isEmpty());
        EXPECT_GE(w->ogHandBook->aliasModel()->columns().size(), 1);
        // The user list is among these tables, so a password column must not appear in a grid.
        EXPECT_EQ(w->columnOf(QStringLiteral("Password")), -1);
        for (const ui::GridColumn& c : w->ogHandBook->aliasModel()->columns()) {
            EXPECT_GE(c.fieldIndex, 0) << c.source.toStdString();
            EXPECT_FALSE(c.caption.trimmed().isEmpty()) << c.source.toStdString();
        }
        EXPECT_NE(qobject_cast<QMdiSubWindow*>(w->parentWidget()), nullptr); // inside the main window
        if (a->name() == QStringLiteral("HB_Street")) {
            uitest::screenshot(window.get(), "handbook-menu-streets");
            uitest::screenshot(w, "handbook-menu-streets-window");
        }
        // The bar is off while its window is open.
        EXPECT_FALSE(choose(pad, prompt));
        // The window has to be gone before the next bar, or openHandbook() could return the old
        // one and the checks would look at the wrong table.
        w->Release();
        QCoreApplication::processEvents();
        EXPECT_EQ(openHandbook(), nullptr);
    }
    EXPECT_EQ(tables,
              QStringList({"HB_Town", "HB_Street", "HB_School", "HB_Work", "HB_Pasport", "HB_PasportWidan",
                           "HB_BirthPlace", "HB_Statya", "HB_ProtokolName", "HB_From", "HB_Komiss",
                           "HB_Reshenie", "HB_MakeFor", "HB_Oplata", "HB_Rekvizit", "ListUser"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("; ").toStdString();
}

} // namespace

namespace {

// The record lists of the main road open from the "Документы" pad over the delivered tables, each
// inside the main window, and a second choice of an open list is refused by its guard.
TEST_F(HandBookMenuTest, TheDocumentsPadOpensTheMinorsAndTheMaterialsLists)
{
    QMenu* pad = window->menuBar()->findChild<QMenu*>(QStringLiteral("ДОКУМЕНТЫ"));
    ASSERT_NE(pad, nullptr);
    const struct
    {
        // The prompt is what the menu shows, the window is the object name that findWindow() looks
        // for, and the caption is only the beginning of the title, so further text after it is
        // accepted.
        const char* prompt;
        const char* window;
        const char* caption;
    } lists[] = {
        {"Несовершеннолетние", "ofrmViewerListChildren", "Список несовершеннолетних"},
        {"Входящий материал", "ofrmViewerListProtokol", "Входящий материал"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.prompt);
        ASSERT_TRUE(choose(pad, QString::fromUtf8(l.prompt)));
        QWidget* w = ui::findWindow(QString::fromUtf8(l.window));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->windowTitle().startsWith(QString::fromUtf8(l.caption))) << w->windowTitle().toStdString();
        EXPECT_NE(qobject_cast<QMdiSubWindow*>(w->parentWidget()), nullptr);
        uitest::screenshot(window.get(), QStringLiteral("menu-") + QString::fromUtf8(l.window));
        EXPECT_FALSE(choose(pad, QString::fromUtf8(l.prompt))); // its guard: the list is open
        // Closing also frees the guard; the events are then processed so that the search below no
        // longer finds the window.
        ui::closeForm(w);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui::findWindow(QString::fromUtf8(l.window)), nullptr);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

} // namespace
