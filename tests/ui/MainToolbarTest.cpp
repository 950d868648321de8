// The main toolbar docked on a main window: its guarded buttons, the keyboard buttons acting on
// the focused box, the user panel with the progress line, the date, the spacer, help and the
// developer's site; and the program started on an empty folder showing the menu and toolbar.
#include "UiTestSupport.h"

#include "core/Percent.h"
#include "core/startup/Shell.h"
#include "core/startup/Startup.h"
#include "ui/controls/gridnavigator.h"
#include "ui/forms/oform.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MessageUi.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSettings>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace {

// Receives the addresses the desktop is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
  public:
    // Addresses in the order they came, so a test can check both that one was opened and that none
    // was.
    QList<QUrl> urls;
  public slots:
    // QDesktopServices calls its handler by the name "open" through the meta-object system, so
    // this has to stay a slot with a single QUrl argument.
    void open(const QUrl& url) { urls.append(url); }
};

// The pop-up may be null or closed, and then only the window is saved. The unnamed namespace lets
// both test sources have a helper of this name.
void screenshotWithPopup(QWidget* window, QMenu* popup, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    QPixmap shot = window->grab();
    if (popup && popup->isVisible()) {
        QPainter p(&shot);
        p.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), popup->grab());
    }
    shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// SetUp prepares only the window; start() adds the menu and the toolbar. A test can therefore
// register its forms before the toolbar exists, or leave start() out and build a toolbar by
// itself.
class MainToolbarTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::registerToolkitForms();
        // Settings are sent to the temporary folder of the test, so the user's own are neither
        // read nor changed. setPath() affects only QSettings objects created after it, hence its
        // place before anything else is built.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
        window = std::make_unique<QMainWindow>();
        window->setObjectName(QStringLiteral("Screen"));
        mdi = new QMdiArea(window.get());
        window->setCentralWidget(mdi);
        ui::setMainWindow(window.get());
        // Wide enough to leave the spacer room to stretch; SpacerPushesTheUserAndDateToTheRightEnd
        // later narrows the window to 700.
        window->resize(1400, 700);
    }
    void TearDown() override
    {
        QApplication::clipboard()->clear();
        // Takes the area, the menu and the toolbar with it, so pointers returned by start() end
        // here.
        window.reset();
        ui::setMainWindow(nullptr);
        UiTest::TearDown();
    }
    // Builds the menu and the toolbar and then shows and activates the window. It returns a value,
    // so it has to use EXPECT: googletest allows the fatal ASSERT only in functions that return
    // void.
    ui::maintoolbar* start()
    {
        ui::TopLevelMenu(window.get());
        ui::maintoolbar* bar = ui::createMainToolbar(window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return bar;
    }
    // Searches the whole window by object name. A failed search is recorded and returned as null,
    // and some callers use the result directly.
    QToolButton* button(const QString& name)
    {
        auto* b = window->findChild<QToolButton*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    ui::oform* openSubwindow(const QString& name, const QString& caption)
    {
        auto* f = new ui::oform(name);
        f->setWindowTitle(caption);
        f->resize(360, 160);
        f->Show();
        QCoreApplication::processEvents();
        return f;
    }
    // Fills a "ListUser" table with the given pairs of login and printed name. Ids are handed out
    // from 1 in the order of the rows, so the first pair gets Id 1.
    void addUsers(const QList<QPair<QString, QString>>& rows)
    {
        using engine::Field;
        using engine::FieldType;
        engine::Schema s;
        s.append(Field::make("Id", FieldType::Integer));
        s.append(Field::make("Name", FieldType::Character, 30));
        s.append(Field::make("PrintName", FieldType::Character, 100));
        engine::Container* db = core::session().container(QStringLiteral("Quorvel"));
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->createTable("ListUser", s, "Список пользователей"));
        // The tag is created before the table is opened and filled.
        ASSERT_TRUE(db->createTag("ListUser", "Index On Name Tag Name"));
        engine::Alias* a = core::session().use("ListUser");
        ASSERT_NE(a, nullptr);
        QVector<QVector<engine::Value>> values;
        qint64 id = 1;
        for (const auto& r : rows)
            values.append(
                {engine::Value::integer(id++), engine::Value::text(r.first), engine::Value::text(r.second)});
        ASSERT_TRUE(a->appendRows(values));
        // Leaves the table on its top record, wherever the appending had moved it.
        a->goTop();
    }

    std::unique_ptr<QMainWindow> window;
    QMdiArea* mdi = nullptr;
};

TEST_F(MainToolbarTest, MembersStandInOrderDockedAtTheTop)
{
    ui::maintoolbar* bar = start();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ui::otlb(), bar);
    EXPECT_EQ(window->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_FALSE(bar->isMovable());
    EXPECT_EQ(bar->windowTitle(), "Главная панель");
    EXPECT_TRUE(ui::hasToolbar());

    QStringList order;
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        // Separators become "|", and an action without a widget becomes an empty string, which
        // matches no expected entry and so shows up as a difference.
        order << (a->isSeparator() ? QStringLiteral("|") : w ? w->objectName() : QString());
    }
    // The two separators in a row before "cmdMyForm" are part of the expected order.
    EXPECT_EQ(order, QStringList({"cmdNewPassword",
                                  "|",
                                  "cmdCalculator",
                                  "Command2",
                                  "|",
                                  "cmdCut",
                                  "cmdCopy",
                                  "cmdPaste",
                                  "|",
                                  "cmdUnDo",
                                  "cmdReDo",
                                  "|",
                                  "Gridnavigator",
                                  "|",
                                  "cmdListAdult",
                                  "cmdListChildren",
                                  "cmdListOther",
                                  "cmdListGroup",
                                  "|",
                                  "cmdListPrikaz",
                                  "|",
                                  "|",
                                  "cmdMyForm",
                                  "|",
                                  "Command1",
                                  "|",
                                  "Command3",
                                  "|",
                                  "Label1",
                                  "CurrentUser",
                                  "|",
                                  "Pitwithtext2"}));
    struct Tip
    {
        QString button, tip;
    };
    const Tip tips[] = {
        {"cmdNewPassword", "Смена пароля"},
        {"cmdCalculator", "Калькулятор"},
        {"Command2", "Календарь"},
        {"cmdCut", "Вырезать"},
        {"cmdCopy", "Копировать в буфер"},
        {"cmdPaste", "Вставить из буфера"},
        {"cmdUnDo", "Отменить последнее действие"},
        {"cmdReDo", "Вернуть"},
        {"cmdListAdult", "Список взрослых"},
        {"cmdListChildren", "Список несовершеннолетних"},
        {"cmdListOther", "Список прочих правонарушителей"},
        {"cmdListGroup", "Группа правонарушителей"},
        {"cmdListPrikaz", "Входящий материал"},
        {"cmdMyForm", "Данные предприятия"},
        {"Command1", "Помощь"},
        {"Command3", "Сайт разработчика"},
    };
    for (const Tip& t : tips) {
        QToolButton* b = button(t.button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), t.tip);
        // A button passes without a text or, if it has one, when its style hides it; in both cases
        // only the icon is seen.
        EXPECT_TRUE(b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly);
        EXPECT_FALSE(b->icon().isNull()) << t.button.toStdString();
    }
    // The grids talk to the toolbar's font panel.
    EXPECT_EQ(ui::gridNavigator(), static_cast<ui::GridNavigatorSink*>(bar->Gridnavigator));
    EXPECT_EQ(bar->Label1->text(), "Separator");
    // Day and month have two digits, the year four, followed by the abbreviation for "year".
    EXPECT_EQ(bar->Pitwithtext2->text(), QDate::currentDate().toString("dd.MM.yyyy") + " г.");
    screenshotWithPopup(window.get(), nullptr, "maintoolbar");
}

TEST_F(MainToolbarTest, GuardedButtonsFollowTheirWindows)
{
    start();
    struct Case
    {
        QString button;
        QStringList windows;
    };
    // The record lists have two windows each, the list and its editor, and either one alone must
    // disable the button. The other buttons have a single window.
    const Case cases[] = {
        {"cmdCalculator", {"ofrmCalculator"}},
        {"Command2", {"ofrmCalendar"}},
        {"cmdListAdult", {"ofrmViewerListAdult", "ofrmListEditAdult"}},
        {"cmdListChildren", {"ofrmViewerListChildren", "ofrmListEditChildren"}},
        {"cmdListOther", {"ofrmViewerListOther", "ofrmListEditOther"}},
        {"cmdListGroup", {"ofrmViewerListGroups", "ofrmListEditGroups"}},
        {"cmdListPrikaz", {"ofrmViewerListProtokol", "ofrmListEditProtokol"}},
        {"cmdMyForm", {"ofrmMyKomiss"}},
    };
    // These must stay enabled whichever window is open, so they are checked again for each window
    // name.
    const QStringList neverGuarded{"cmdNewPassword", "cmdCut",  "cmdCopy",  "cmdPaste",
                                   "cmdUnDo",        "cmdReDo", "Command1", "Command3"};
    for (const Case& c : cases) {
        for (const QString& name : c.windows) {
            SCOPED_TRACE((c.button + " " + name).toStdString());
            QToolButton* b = button(c.button);
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isEnabled());
            // Created anew in each pass and gone at its end, so the next pass begins with the
            // button enabled. As with the menu, the name alone makes it count.
            QWidget w;
            w.setObjectName(name);
            w.show();
            // A bare widget tells the toolbar nothing when it appears, so the refresh is called by
            // hand here.
            ui::refreshToolbar();
            EXPECT_FALSE(b->isEnabled());
            for (const QString& other : neverGuarded)
                EXPECT_TRUE(button(other)->isEnabled());
            // A closing window renames itself before it refreshes the toolbar.
            w.setObjectName(ui::kDestroyedName);
            ui::refreshToolbar();
            // The widget is still visible at this point; the button comes back because of the new
            // name alone.
            EXPECT_TRUE(b->isEnabled());
        }
    }
}

// Uses the real calculator and never calls refreshToolbar() itself, so opening and closing the
// form have to update the button on their own.
TEST_F(MainToolbarTest, CalculatorButtonIsOffWhileTheCalculatorIsOpen)
{
    start();
    QToolButton* calc = button("cmdCalculator");
    QTest::mouseClick(calc, Qt::LeftButton);
    ASSERT_TRUE(ui::windowExists("ofrmCalculator"));
    EXPECT_FALSE(calc->isEnabled());
    ui::closeForm(ui::findWindow("ofrmCalculator"));
    // Lets the closing finish before the window and the button are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ui::windowExists("ofrmCalculator"));
    EXPECT_TRUE(calc->isEnabled());
}

TEST_F(MainToolbarTest, MinorsListDisablesItsButtonAndMenuBarUntilItCloses)
{
    // The handler fills this pointer, so it also shows whether the handler ran at all; it turns
    // null by itself once the form is deleted.
    QPointer<ui::oform> list;
    // Registered before start(), and used by the toolbar button in place of a real list, which
    // needs no data this way.
    ui::registerForm("VW_Children", "ofrmViewerListChildren", [this, &list](const ui::FormArgs&) {
        list = openSubwindow("ofrmViewerListChildren", "Несовершеннолетние");
        return QVariant();
    });
    start();
    QToolButton* minors = button("cmdListChildren");
    QMenu* documents = window->menuBar()->findChild<QMenu*>("ДОКУМЕНТЫ");
    ASSERT_NE(documents, nullptr);
    QAction* menuBar = nullptr;
    for (QAction* a : documents->actions())
        if (a->text() == "Несовершеннолетние") menuBar = a;
    ASSERT_NE(menuBar, nullptr);
    // Sends the signal that precedes the showing of a pop-up, so the guards run without the pop-up
    // appearing and taking the activation from the main window.
    auto menuAvailable = [&] {
        emit documents->aboutToShow();
        return menuBar->isEnabled();
    };

    QTest::mouseClick(minors, Qt::LeftButton);
    ASSERT_TRUE(list);
    EXPECT_FALSE(minors->isEnabled());
    EXPECT_FALSE(menuAvailable());
    // The open list of one kind must not block the button of another.
    EXPECT_TRUE(button("cmdListAdult")->isEnabled());
    list->Release();
    QCoreApplication::processEvents();
    // The button has to come back without a call to refreshToolbar(); the menu bar is read again
    // by the lambda.
    EXPECT_TRUE(minors->isEnabled());
    EXPECT_TRUE(menuAvailable());
}

TEST_F(MainToolbarTest, KeyboardButtonsActOnTheFocusedBox)
{
    start();
    ui::oform* form = openSubwindow("ofrmEdit", "Правка");
    auto* layout = new QVBoxLayout(form);
    auto* line = new QLineEdit(form);
    auto* memo = new QPlainTextEdit(form);
    // Boxes added to a form that is already shown stay hidden until they are shown themselves, and
    // a hidden box cannot take the focus.
    layout->addWidget(line);
    layout->addWidget(memo);
    line->show();
    memo->show();

    struct Step
    {
        QString button, text, clipboard;
    };
    struct Case
    {
        QWidget* box;
        bool readOnly;
        QVector<Step> steps;
    };
    // The cases hold only two kinds of box, so whatever is not a line edit is read as a plain text
    // edit.
    auto textOf = [](QWidget* w) {
        if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
        return static_cast<QPlainTextEdit*>(w)->toPlainText();
    };
    // The steps of a case build on each other. For the line edit, cut empties the box, paste
    // refills it, undo removes the paste and redo brings it back. For the memo, undo comes right
    // after the cut and restores the text, and the paste then replaces it with the same words.
    const Case cases[] = {
        {line,
         false,
         {{"cmdCut", "", "Акт №15"},
          {"cmdPaste", "Акт №15", "Акт №15"},
          {"cmdUnDo", "", "Акт №15"},
          {"cmdReDo", "Акт №15", "Акт №15"},
          {"cmdCopy", "Акт №15", "Акт №15"}}},
        {memo,
         false,
         {{"cmdCut", "", "Акт №15"}, {"cmdUnDo", "Акт №15", "Акт №15"}, {"cmdPaste", "Акт №15", "Акт №15"}}},
        // A read-only box gives its text but keeps it.
        {line,
         true,
         {{"cmdCut", "Акт №15", ""}, {"cmdCopy", "Акт №15", "Акт №15"}, {"cmdPaste", "Акт №15", "Акт №15"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->metaObject()->className());
        // The clipboard starts empty in each case. That is what lets the read-only case prove that
        // a cut put nothing there, since its first step expects an empty text.
        QApplication::clipboard()->clear();
        if (auto* l = qobject_cast<QLineEdit*>(c.box)) {
            // Set in each case and not only when true. The text can still be filled in below,
            // because read-only stops the user's editing and not setText().
            l->setReadOnly(c.readOnly);
            l->setText("Акт №15");
            l->selectAll();
        } else {
            auto* m = static_cast<QPlainTextEdit*>(c.box);
            m->setPlainText("Акт №15");
            m->selectAll();
        }
        c.box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.box->hasFocus(); }, 2000));
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.button.toStdString());
            // Copy needs a selection to take, and paste needs one to replace: without it the text
            // would be inserted next to the old one and stand there twice. Cut relies on the
            // selection made when the box was filled, and undo and redo need none.
            if (s.button == "cmdPaste" || s.button == "cmdCopy") {
                if (auto* l = qobject_cast<QLineEdit*>(c.box))
                    l->selectAll();
                else
                    static_cast<QPlainTextEdit*>(c.box)->selectAll();
            }
            QTest::mouseClick(button(s.button), Qt::LeftButton);
            // The click on the button must leave the focus in the box, since the next button acts
            // on whatever box has it.
            EXPECT_TRUE(c.box->hasFocus());
            EXPECT_EQ(textOf(c.box), s.text);
            EXPECT_EQ(QApplication::clipboard()->text(), s.clipboard);
        }
    }
    form->Release();
}

TEST_F(MainToolbarTest, UserPanelShowsThePrintedNameOfTheLoggedInUser)
{
    // One ordinary user, one whose printed name has spaces around it, and one with no printed
    // name.
    addUsers({{"admin", "Администратор"}, {"ivanov", "  Иванов И.И.  "}, {"petrov", ""}});
    engine::Alias* users = core::session().alias("ListUser");
    ASSERT_NE(users, nullptr);
    // Puts the table on a known row, so that the check after the loop can tell whether looking up
    // a user moved it.
    ASSERT_TRUE(users->go(1));
    struct Case
    {
        QString login, shown;
    };
    // The printed name is shown without its outer spaces, and a login typed with a space, as
    // "admin ", still finds its user. With no printed name, or no such user, the trimmed login is
    // shown: " sidorov " gives "sidorov".
    const Case cases[] = {
        {"ivanov", "Иванов И.И."},
        {"admin ", "Администратор"},
        {"petrov", "petrov"},
        {" sidorov ", "sidorov"},
    };
    for (const Case& c : cases) {
        core::globals().pcNameUser = c.login;
        // A toolbar of its own for each login, on the stack and outside the window; it must be
        // made after the login is set, because the panel text is checked right after construction.
        ui::maintoolbar bar;
        EXPECT_EQ(bar.CurrentUser->text(), c.shown) << c.login.toStdString();
    }
    // The user list keeps its row: the record lists read the logged-in user's row there.
    EXPECT_EQ(users->recNo(), 1);
    // With the table closed there is nothing to look up, and the login itself is the answer.
    core::session().close("ListUser");
    core::globals().pcNameUser = "guest";
    EXPECT_EQ(ui::currentUserText(), "guest");
}

TEST_F(MainToolbarTest, PercentDrawsTheProgressLineInTheUserPanel)
{
    ui::maintoolbar* bar = start();
    QFrame* line = bar->CurrentUser->findChild<QFrame*>("shpLineProcent");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->width(), 0);
    // The line starts at x = 1 and leaves one pixel free at each end, so the full length is the
    // panel width less 2.
    const int scale = bar->CurrentUser->width() - 2;
    struct Case
    {
        QVariant done, total;
        int width;
    };
    // One number is a percentage, two numbers are a part and its total, and "Clear" takes the line
    // back to nothing. For a scale of 198, 50 gives 99; 30 of 120 is a quarter, 49.5, which
    // lround() takes up to 50.
    const Case cases[] = {
        {50, {}, int(std::lround(scale * 0.5))},
        {30, 120, int(std::lround(scale * 0.25))},
        {100, {}, scale},
        {"Clear", {}, 0},
    };
    for (const Case& c : cases) {
        // The result tells the caller whether there was a toolbar to draw on: true here, and false
        // at the end of the test after the toolbar is deleted.
        EXPECT_TRUE(core::Percent(c.done, c.total));
        EXPECT_EQ(line->x(), 1);
        EXPECT_EQ(line->width(), c.width) << c.done.toString().toStdString();
    }
    // At 60 the line covers the left end of the panel but not the right, so the two pixels
    // compared below lie on different sides of its end. For a width of 200 it is 119 pixels long,
    // and the pixels are at 4 and 194.
    core::Percent(60);
    // The line shows: its part of the panel differs from the part beyond it.
    const QImage panel = bar->CurrentUser->grab().toImage();
    EXPECT_NE(panel.pixel(line->x() + 3, 3), panel.pixel(bar->CurrentUser->width() - 6, 3));
    screenshotWithPopup(window.get(), nullptr, "maintoolbar-progress");
    // Takes the line back before the toolbar goes.
    core::Percent("Clear");
    // Without the toolbar the callers show their own count note.
    delete bar;
    // Deleting the toolbar directly must also clear the pointer that otlb() returns, or later
    // callers would use an object that is gone.
    EXPECT_EQ(ui::otlb(), nullptr);
    EXPECT_FALSE(ui::hasToolbar());
    EXPECT_FALSE(core::Percent(10));
}

TEST_F(MainToolbarTest, SpacerPushesTheUserAndDateToTheRightEnd)
{
    ui::maintoolbar* bar = start();
    // Lets the layout settle, since the positions read below are final only after it has run.
    QCoreApplication::processEvents();
    EXPECT_GT(bar->Label1->width(), 1);
    const int rightEnd = bar->Pitwithtext2->geometry().right();
    // Allows up to 24 pixels at the right end of the bar for margins and the frame.
    EXPECT_GE(rightEnd, bar->width() - 24);
    // On a main window narrower than the members the spacer keeps one pixel.
    window->resize(700, 500);
    QCoreApplication::processEvents();
    // QToolBar hides the members that do not fit, and the spacer may be among them; a hidden
    // spacer has no meaningful width and is counted as one pixel.
    EXPECT_LE(bar->Label1->isVisible() ? bar->Label1->width() : 1, 1);
}

TEST_F(MainToolbarTest, MiddleClickOnTheSpacerCopiesThePlaceholdersAskedFor)
{
    ui::maintoolbar* bar = start();
    struct Case
    {
        QString record, clipboard;
    };
    // The record puts "\r" in front of each placeholder. The first one is dropped and the others
    // become "\n", so three placeholders give three lines with no empty line on top.
    const Case cases[] = {
        {"", ""},
        {"\r[период]\r[ФИО]\r[дата рождения]", "[период]\n[ФИО]\n[дата рождения]"},
    };
    for (const Case& c : cases) {
        // Known text is put in first, so an empty clipboard afterwards proves that the click with
        // an empty record really overwrote it.
        QApplication::clipboard()->setText("прежний текст");
        core::globals().pcCodeWord = c.record;
        QTest::mouseClick(bar->Label1, Qt::MiddleButton);
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
    }
    // Other buttons leave the clipboard alone.
    QTest::mouseClick(bar->Label1, Qt::LeftButton);
    // Still the text of the last case: the left click neither copied nor cleared anything.
    EXPECT_EQ(QApplication::clipboard()->text(), "[период]\n[ФИО]\n[дата рождения]");
}

TEST_F(MainToolbarTest, SiteButtonOpensTheAddressOfTheSettings)
{
    start();
    UrlCatcher catcher;
    // From here on addresses with this scheme go to the catcher, so no browser is started.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    ui.messages.clear();
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    EXPECT_TRUE(catcher.urls.isEmpty());
    // With no address in the settings, the click must end in a message, and the catcher must stay
    // empty.
    EXPECT_EQ(ui.messages, QStringList{ui::kSiteNotSet});
    {
        // The inner block destroys the object before the second click, which writes the value out.
        // Organisation, application and format have to match what the button reads, and the path
        // is the one set in SetUp.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Quorvel", "Quorvel");
        settings.setValue(ui::kDeveloperSiteKey, "https://example.org/quorvel");
    }
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    // The handler is registered for the whole process, while the catcher ends with this test.
    QDesktopServices::unsetUrlHandler("https");
    // One address after two clicks: the first, made without a setting, added none.
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl("https://example.org/quorvel")});
}

TEST_F(MainToolbarTest, HelpButtonOpensTheHelpFileAtItsContents)
{
    start();
    QStringList shown;
    // Each opening adds two entries, the file and then the topic, which is why the size is
    // compared with 2 further down.
    ui::setHelpOpener([&shown](const QString& file, const QString& topic) { shown << file << topic; });
    core::globals().pcHelpNameFile = "Quorvel.chm";
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    EXPECT_TRUE(shown.isEmpty()); // no help file: nothing happens
    // An empty file is enough, because the opener is replaced and only the existence of the file
    // counts.
    QFile chm(dir.filePath("Quorvel.chm"));
    ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    chm.close();
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    // The opener refers to a local list, so it is taken away before that list ends.
    ui::setHelpOpener(nullptr);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(0).endsWith("Quorvel.chm"));
    // An empty topic asks for the contents page and not for a certain chapter.
    EXPECT_EQ(shown.at(1), QString());
}

TEST_F(MainToolbarTest, ASecondToolbarReplacesTheFirstAndShutDownHidesIt)
{
    ui::maintoolbar* first = start();
    // The guard turns null when its toolbar is deleted. No events are processed before it is
    // checked, so the first toolbar has to be deleted within createMainToolbar() and not later.
    QPointer<ui::maintoolbar> firstGuard(first);
    ui::maintoolbar* second = ui::createMainToolbar(window.get());
    EXPECT_TRUE(firstGuard.isNull());
    EXPECT_EQ(window->findChildren<ui::maintoolbar*>().size(), 1);
    EXPECT_EQ(ui::otlb(), second);
    // Progress must be drawn in the panel of the new toolbar; a view left on the first one would
    // point to a deleted object.
    EXPECT_EQ(core::progressView(), static_cast<core::ProgressView*>(second->CurrentUser));
    ui::hideMainToolbar();
    // Hiding keeps the object alive, unlike the replacement above.
    EXPECT_FALSE(second->isVisible());
    ui::refreshToolbar(); // a hidden toolbar still answers its callers
}

TEST_F(MainToolbarTest, MenuOpenOverTheToolbar)
{
    start();
    // An open list, so that the pictures show a disabled toolbar button beside the menu.
    ui::oform* list = openSubwindow("ofrmViewerListChildren", "Несовершеннолетние");
    QMenu* handbooks = window->menuBar()->findChild<QMenu*>("СПРАВОЧНИКИ");
    ASSERT_NE(handbooks, nullptr);
    QMenuBar* mb = window->menuBar();
    QTest::mouseClick(mb, Qt::LeftButton, {}, mb->actionGeometry(handbooks->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([handbooks] { return handbooks->isVisible(); }, 2000));
    // Opening a pop-up must not bring back the button of a list that is still open.
    EXPECT_FALSE(button("cmdListChildren")->isEnabled());
    screenshotWithPopup(window.get(), handbooks, "mainmenu-handbooks");
    // Each pop-up is hidden before the next pad is clicked, so that every picture shows just one.
    handbooks->hide();
    QMenu* help = window->menuBar()->findChild<QMenu*>("СПРАВКА");
    QTest::mouseClick(mb, Qt::LeftButton, {}, mb->actionGeometry(help->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([help] { return help->isVisible(); }, 2000));
    screenshotWithPopup(window.get(), help, "mainmenu-help");
    help->hide();
    QMenu* edit = window->menuBar()->findChild<QMenu*>("ПРАВКА");
    QTest::mouseClick(mb, Qt::LeftButton, {}, mb->actionGeometry(edit->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible(); }, 2000));
    screenshotWithPopup(window.get(), edit, "mainmenu-edit-popup");
    edit->hide();
    list->Release();
}

// The start-up chain over the main window with the menu and toolbar steps of the shell.
class StartupShell : public core::Shell
{
  public:
    // Only a reference is kept, so the window must outlive the shell; the test declares the window
    // first, and it is therefore destroyed last.
    explicit StartupShell(ui::MainWindow& w) : w_(w) {}
    void setupMainWindow(const QString& caption) override { w_.setupMainWindow(caption); }
    void setCaption(const QString& caption) override { w_.setCaption(caption); }
    void restoreMainWindow() override { w_.restoreMainWindow(); }
    void runOpener(const QString& type, bool updateStru) override { w_.runOpener(type, updateStru); }
    QStringList fontFamilies() override { return w_.fontFamilies(); }
    // The menu and toolbar steps call the shell functions directly with the window, while most
    // other steps are passed on to the window's own methods.
    void defineMenu() override { ui::TopLevelMenu(&w_); }
    // Answers the login without a dialog: it succeeds only while there are no users, as on a first
    // start, and refuses once the list has some.
    bool runLogin(bool hasUsers) override { return !hasUsers; }
    void createToolbar() override { ui::createMainToolbar(&w_); }
    void hideToolbar() override { ui::hideMainToolbar(); }
    bool hasToolbar() const override { return ui::otlb() != nullptr; }
    void setHelpFile(const QString& path) override { w_.setHelpFile(path); }
    bool loginOpen() const override { return w_.loginOpen(); }
    bool modalActive() const override { return w_.modalActive(); }
    void quit() override { w_.quit(); }

  private:
    ui::MainWindow& w_;
};

// Runs the real start-up chain in an empty folder, without the fixture, so the test sets up and
// takes down the shared state itself.
TEST(MainToolbarStartup, EmptyFolderStartShowsTheMenuAndTheToolbar)
{
    uitest::app();
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    // The program is started on the current folder, so the process is moved into the temporary
    // one; the old path is restored at the end.
    QDir::setCurrent(dir.path());
    // Session and globals are shared by the whole process and may still hold what earlier tests
    // left there.
    core::resetSession();
    core::globals().reset();
    {
        ui::MainWindow window;
        ui::MessageUi messages(&window);
        // Declared after the window and the messages, so it is destroyed before both. The three
        // are made known to the program before EntryProgram, which works through them.
        StartupShell shell(window);
        core::setUserInterface(&messages);
        core::setShell(&shell);
        ui::setMainWindow(&window);
        ui::registerToolkitForms();
        ASSERT_TRUE(core::EntryProgram(QString()));
        window.show();
        QStringList pads;
        for (QAction* a : window.menuBar()->actions())
            pads << a->text();
        EXPECT_EQ(pads, QStringList({"Документы", "Правка", "Печать", "Справочники", "Настройка", "Окна",
                                     "&Выход", "?"}));
        ui::maintoolbar* bar = ui::otlb();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
        // The delivered handbooks are open, so their bars are there to be chosen.
        QMenu* handbooks = window.menuBar()->findChild<QMenu*>("СПРАВОЧНИКИ");
        ASSERT_NE(handbooks, nullptr);
        // Runs the guards without opening the pop-up; the bars are then read as they would appear
        // to the user.
        emit handbooks->aboutToShow();
        for (QAction* a : handbooks->actions())
            if (!a->isSeparator()) {
                // The bars are guarded by their tables, so one disabled bar would mean that the
                // start did not open its table.
                EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
            }
        // A maximized window would not keep the size asked for on the next line.
        window.setWindowState(Qt::WindowNoState);
        window.resize(1400, 600);
        QMenuBar* mb = window.menuBar();
        QTest::mouseClick(mb, Qt::LeftButton, {}, mb->actionGeometry(handbooks->menuAction()).center());
        // The picture is taken whether the pop-up came up in time or not.
        static_cast<void>(QTest::qWaitFor([handbooks] { return handbooks->isVisible(); }, 2000));
        // The wait result was thrown away, so this helper checks by itself whether the pop-up is
        // visible.
        screenshotWithPopup(&window, handbooks, "startup-menu-toolbar");
        handbooks->hide();
        // A zero timer fires only once the event loop is running, so the window is closed from
        // inside exec(), as a user would do it.
        QTimer::singleShot(0, &window, [&] { window.close(); });
        // A guard, never reached; it dies with the test, so it cannot end a later test's loop.
        QTimer guard;
        guard.setSingleShot(true);
        // If closing the window did not end the loop, this would end it after five seconds with
        // code 1, and the comparison with 0 would fail instead of the test hanging.
        QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
        guard.start(5000);
        EXPECT_EQ(QApplication::exec(), 0);
        // Shut-down comes after the loop but before the window is destroyed, because the shell and
        // the toolbar are still needed for it.
        EXPECT_TRUE(core::shutDown());
        EXPECT_FALSE(bar->isVisible());
        // The program holds plain pointers to objects of this block, so they are taken back before
        // the block ends.
        core::setShell(nullptr);
        core::setUserInterface(nullptr);
        ui::setMainWindow(nullptr);
    }
    // Leaves the temporary folder before it is deleted; some systems refuse to remove the folder a
    // process stands in.
    QDir::setCurrent(old);
}

} // namespace

#include "MainToolbarTest.moc"
