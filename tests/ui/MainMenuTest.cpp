// The main menu over a main window with an MDI area: its pads, keys and pop-ups, the guards read
// when a pop-up is shown, the window pop-up, the menu font and the edit commands.
#include "UiTestSupport.h"

#include "ui/forms/oform.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/MainToolbar.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

namespace {

// Menu texts carry "&" to mark the mnemonic letter, while the tests name a bar without it, so
// "Re&do" is looked up as "Redo". The text is taken by value because remove() changes it in place.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Saves the main window with its open pop-up drawn where it stands.
void screenshotWithPopup(QWidget* window, QMenu* popup, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    // With the variable unset or empty no picture is taken, so an ordinary run writes nothing to
    // disk.
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // Pending layout and paint events are delivered first, so the picture shows the current state.
    QCoreApplication::processEvents();
    QPixmap shot = window->grab();
    // A pop-up is a top-level window of its own, so the grab of the main window does not contain
    // it. It is painted on top at the difference of the two global origins: a window at (100, 100)
    // with a pop-up at (110, 130) gives (10, 30). The painter lives only in this block, so it has
    // let go of the pixmap before the save.
    if (popup && popup->isVisible()) {
        QPainter p(&shot);
        p.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), popup->grab());
    }
    shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// One opening, as recorded by the handlers in BarsOpenTheirFormsWithTheirArguments: the name the
// handler was registered under and the arguments the bar passed.
struct Opened
{
    QString form;
    ui::FormArgs args;
};

// Each test gets a fresh main window with an MDI area and a newly built menu. The helpers open
// pads with mouse clicks because the guards are read when a pop-up is shown; a bar read without
// opening its pad would give the state left from before.
class MainMenuTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::registerToolkitForms();
        window = std::make_unique<QMainWindow>();
        window->setObjectName(QStringLiteral("Screen"));
        // The window owns the area as its central widget, so this raw pointer is good only until
        // window.reset() in TearDown and must not be deleted by hand.
        mdi = new QMdiArea(window.get());
        window->setCentralWidget(mdi);
        ui::setMainWindow(window.get());
        window->resize(1000, 700);
        ui::TopLevelMenu(window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        // Qt delivers window shortcuts only to the active window, so the key tests depend on this
        // wait. If it fails, googletest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // The clipboard belongs to the whole process; text cut or copied here would otherwise be
        // visible to the next test.
        QApplication::clipboard()->clear();
        window.reset();
        // The registration is dropped together with the window, so that nothing run later asks for
        // a main window that is gone.
        ui::setMainWindow(nullptr);
        UiTest::TearDown();
    }

    // Looks a pop-up up by object name, which is not the text of its pad: "СПРАВКА" stands under
    // the pad "?". The search starts at the current menu bar, so after a rebuild it finds the new
    // pop-ups. A failed search is recorded and gives null, which the caller has to handle.
    QMenu* popup(const QString& name)
    {
        QMenu* m = window->menuBar()->findChild<QMenu*>(name);
        EXPECT_NE(m, nullptr) << name.toStdString();
        return m;
    }
    // Finds a bar by its text without "&". If there is none, the failure is recorded here and null
    // is returned, so the caller need not report it again.
    static QAction* bar(QMenu* m, const QString& prompt)
    {
        for (QAction* a : m->actions())
            if (plain(a->text()) == prompt) return a;
        ADD_FAILURE() << "no bar " << prompt.toStdString();
        return nullptr;
    }
    // Opens a pad with the mouse, as the user does.
    void openPad(QMenu* m)
    {
        // actionGeometry() answers in the coordinates of the menu bar, which is the widget being
        // clicked, so no mapping is needed.
        QMenuBar* mb = window->menuBar();
        QTest::mouseClick(mb, Qt::LeftButton, {}, mb->actionGeometry(m->menuAction()).center());
        // A fatal assertion in a helper returns from the helper only. The calling test goes on,
        // with the failure recorded.
        ASSERT_TRUE(QTest::qWaitFor([m] { return m->isVisible(); }, 2000)) << m->objectName().toStdString();
    }
    void closePad(QMenu* m)
    {
        QTest::keyClick(m, Qt::Key_Escape);
        // Escape normally closes the pop-up; hiding it by hand makes sure it is not left open over
        // the next step, where it would catch the keys and clicks.
        if (m->isVisible()) m->hide();
        QCoreApplication::processEvents();
        reactivate();
    }
    // The offscreen platform leaves a closed pop-up as the active window, where a desktop gives
    // the activation back to the main window.
    void reactivate()
    {
        // Returns early when the window is already active, which spares the wait in the usual
        // case.
        if (QApplication::activeWindow() == window.get()) return;
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Whether the bar can be chosen when its pop-up is shown now.
    bool availableNow(const QString& pad, const QString& prompt)
    {
        QMenu* m = popup(pad);
        if (!m) return false;
        // Showing the pop-up is what makes the menu read its guards again, so the bar may be
        // looked at only after this.
        openPad(m);
        QAction* a = bar(m, prompt);
        // The state is taken while the pop-up is still open. A bar that is not found counts as
        // unavailable, on top of the failure recorded by bar().
        const bool on = a && a->isEnabled();
        closePad(m);
        return on;
    }
    // Opens the pad and clicks the bar as a user would. The bar must be enabled at that moment, so
    // a test has to set up whatever its guard asks for first. The assertions end only this helper,
    // so callers still check the outcome themselves.
    void choose(const QString& pad, const QString& prompt)
    {
        QMenu* m = popup(pad);
        ASSERT_NE(m, nullptr);
        openPad(m);
        QAction* a = bar(m, prompt);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << prompt.toStdString();
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
        QCoreApplication::processEvents();
        // Only a pop-up that survived the click is closed here; the main window is made active
        // again either way, so the next key or click finds it ready.
        if (m->isVisible()) closePad(m);
        reactivate();
    }
    // A data window of the program inside the main window.
    ui::oform* openSubwindow(const QString& name, const QString& caption)
    {
        // The form is created without a parent and is ended with Release(), not with delete. Once
        // shown it sits in a QMdiSubWindow, which WindowsPopupListsTheOpenSubwindows reaches
        // through parentWidget(). The name given here is the one the guards look for.
        auto* f = new ui::oform(name);
        f->setWindowTitle(caption);
        f->resize(320, 200);
        f->Show();
        QCoreApplication::processEvents();
        return f;
    }
    // Creates a table with two fields in the "Quorvel" container and opens it. No rows are added:
    // a handbook bar becomes available with an empty table, as the "Улицы" case shows. The table
    // stays open in the session, so a second call for the same name needs a check first.
    void addHandbookTable(const QString& table)
    {
        using engine::Field;
        using engine::FieldType;
        engine::Schema s;
        s.append(Field::make("Id", FieldType::Integer));
        s.append(Field::make("Name", FieldType::Character, 60));
        engine::Container* db = core::session().container(QStringLiteral("Quorvel"));
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->createTable(table, s, table));
        ASSERT_NE(core::session().use(table), nullptr);
    }

    std::unique_ptr<QMainWindow> window;
    QMdiArea* mdi = nullptr;
};

TEST_F(MainMenuTest, PadsAndBarsCarryTheProgramsTexts)
{
    QStringList pads;
    for (QAction* a : window->menuBar()->actions())
        pads << a->text();
    EXPECT_EQ(pads, QStringList({"Документы", "Правка", "Печать", "Справочники", "Настройка", "Окна",
                                 "&Выход", "?"}));

    struct Case
    {
        QString popup;
        QStringList bars; // "-" is a separator
    };
    // The texts are compared exactly, with their "&" and even the double space in "Паспорт выдан
    // для подстановки". "ОКНА" is left out because its bars depend on the open windows, and
    // "ВЫХОД" because it is a plain action with no pop-up.
    const Case cases[] = {
        {"ДОКУМЕНТЫ", {"Несовершеннолетние", "Взрослые", "Прочие", "-", "Входящий материал"}},
        {"ПРАВКА", {"&Отменить", "Re&do", "-", "&Вырезать", "&Запомнить в буфер", "&Вставить из буфера"}},
        {"ПЕЧАТЬ", {"Информация о рассмотренных делах", "Реестр оплаты штрафов"}},
        {"СПРАВОЧНИКИ",
         {"Населенные пункты",
          "Улицы",
          "-",
          "Место учебы",
          "Место работы",
          "-",
          "Удостоверение личности",
          "Паспорт выдан  для подстановки",
          "Место рождения",
          "-",
          "Статьи",
          "Наименование входящего материала",
          "Откуда поступил материал",
          "Члены комиссии",
          "Решения комиссии",
          "Направить документы",
          "Вид оплаты",
          "-",
          "Дополнительные реквизиты",
          "-",
          "Список пользователей"}},
        {"НАСТРОЙКА",
         {"Настройка меню", "Настройка отчетов", "Печать постановлений", "Печать групповых постановлений",
          "-", "Шаблоны Word и Excel"}},
        {"СПРАВКА",
         {"&Вызов справки", "-", "&О программе", "-", "Настройка файла помощи", "-", "Архивация базы данных",
          "-", "Импорт улиц из КЛАДРа"}},
    };
    for (const Case& c : cases) {
        QMenu* m = popup(c.popup);
        ASSERT_NE(m, nullptr);
        QStringList bars;
        // Separators have no text to compare, so they are turned into "-"; this way the grouping
        // of the bars is checked along with their order.
        for (QAction* a : m->actions())
            bars << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(bars, c.bars) << c.popup.toStdString();
    }

    // The edit bars carry the keys the text names, and the status texts.
    QMenu* edit = popup("ПРАВКА");
    EXPECT_EQ(bar(edit, "Отменить")->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(bar(edit, "Redo")->shortcut(), QKeySequence("Ctrl+R"));
    EXPECT_EQ(bar(edit, "Вырезать")->shortcut(), QKeySequence("Ctrl+X"));
    EXPECT_EQ(bar(edit, "Запомнить в буфер")->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(bar(edit, "Вставить из буфера")->shortcut(), QKeySequence("Ctrl+V"));
    // The two leading spaces belong to the status text.
    EXPECT_EQ(bar(edit, "Вырезать")->statusTip(), "  Вырезать выделенный фрагмент");
    EXPECT_EQ(edit->menuAction()->statusTip(), "  Выполнение сервисных функций");
    EXPECT_EQ(popup("СПРАВКА")->menuAction()->statusTip(), "  Справочные сведения");
    // The exit pad is searched for as a QAction, since no QMenu stands behind it.
    EXPECT_EQ(window->menuBar()->findChild<QAction*>("ВЫХОД")->statusTip(),
              "  Завершение работы с программой");
    // Every bar with a picture shows one.
    EXPECT_FALSE(bar(popup("СПРАВКА"), "Архивация базы данных")->icon().isNull());
    EXPECT_FALSE(bar(popup("НАСТРОЙКА"), "Настройка меню")->icon().isNull());
}

TEST_F(MainMenuTest, PadKeysOpenTheirPopups)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString popup;
    };
    const Case cases[] = {
        {Qt::Key_L, Qt::AltModifier, "ДОКУМЕНТЫ"},      {Qt::Key_H, Qt::ControlModifier, "ПРАВКА"},
        {Qt::Key_P, Qt::AltModifier, "ПЕЧАТЬ"},         {Qt::Key_C, Qt::AltModifier, "СПРАВОЧНИКИ"},
        {Qt::Key_Y, Qt::AltModifier, "НАСТРОЙКА"},      {Qt::Key_O, Qt::ControlModifier, "ОКНА"},
        {Qt::Key_Question, Qt::AltModifier, "СПРАВКА"},
    };
    for (const Case& c : cases) {
        QMenu* m = popup(c.popup);
        ASSERT_NE(m, nullptr);
        // The key goes to the main window and not to the menu bar, so the pad has to be reachable
        // by a shortcut of the window. Two of the pads, "ПРАВКА" and "ОКНА", use Ctrl, the others
        // Alt.
        QTest::keyClick(window.get(), c.key, c.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([m] { return m->isVisible(); }, 2000)) << c.popup.toStdString();
        // The next key reaches the window only when this pop-up is closed and the window is active
        // again; closePad does both.
        closePad(m);
    }
}

TEST_F(MainMenuTest, DocumentBarsAreGuardedByTheirListAndEditorWindows)
{
    struct Case
    {
        QString prompt, list, editor;
    };
    const Case cases[] = {
        {"Несовершеннолетние", "ofrmViewerListChildren", "ofrmListEditChildren"},
        {"Взрослые", "ofrmViewerListAdult", "ofrmListEditAdult"},
        {"Прочие", "ofrmViewerListOther", "ofrmListEditOther"},
        {"Входящий материал", "ofrmViewerListProtokol", "ofrmListEditProtokol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        EXPECT_TRUE(availableNow("ДОКУМЕНТЫ", c.prompt));
        // The list inside the main window.
        ui::oform* list = openSubwindow(c.list, c.prompt);
        EXPECT_FALSE(availableNow("ДОКУМЕНТЫ", c.prompt));
        // Its editor, a window of its own; with the list closed the bar stays disabled.
        QWidget editor;
        // A bare widget with the right object name is enough to trigger the guard, so no real
        // editor has to be built.
        editor.setObjectName(c.editor);
        editor.show();
        // The editor is already showing when the list goes, so the bar has no moment in between
        // when neither window is there. Posted deferred deletions are then run by hand to remove
        // the list at once.
        list->Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With the list proven gone, the disabled bar on the next line can only be due to the
        // editor.
        EXPECT_FALSE(ui::windowExists(c.list));
        EXPECT_FALSE(availableNow("ДОКУМЕНТЫ", c.prompt));
        // A closing window gives up its name at once.
        editor.setObjectName(ui::kDestroyedName);
        // The editor widget is still on the screen here; only its name has changed, which shows
        // that the guard goes by the name.
        EXPECT_TRUE(availableNow("ДОКУМЕНТЫ", c.prompt));
    }
    // The other bars are not touched by one list's windows.
    ui::oform* minors = openSubwindow("ofrmViewerListChildren", "Несовершеннолетние");
    EXPECT_TRUE(availableNow("ДОКУМЕНТЫ", "Взрослые"));
    minors->Release();
}

TEST_F(MainMenuTest, HandbookBarNeedsItsTableOpenAndNoEditorWindow)
{
    struct Case
    {
        QString prompt, table;
        bool tableOpen;
        bool editorOpen;
        bool available;
    };
    // The bar is available only when its table is open and its editor is not. Tables opened by one
    // row stay open for the rows after it, so a row with a closed table must name one that no
    // earlier row opened, as "HB_Town" and "HB_Oplata" do.
    const Case cases[] = {
        {"Населенные пункты", "HB_Town", false, false, false},
        {"Улицы", "HB_Street", true, false, true},
        {"Статьи", "HB_Statya", true, true, false},
        {"Список пользователей", "ListUser", true, false, true},
        {"Список пользователей", "ListUser", true, true, false},
        {"Вид оплаты", "HB_Oplata", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.prompt + " " + c.table).toStdString());
        // "ListUser" appears in two rows; the alias check keeps the second from creating the table
        // again.
        if (c.tableOpen && !core::session().alias(c.table)) addHandbookTable(c.table);
        QWidget editor;
        if (c.editorOpen) {
            // The guard expects the table name behind "ofrm", so "HB_Statya" gives
            // "ofrmHB_Statya". The widget ends with the loop pass and cannot disturb the next row.
            editor.setObjectName(QStringLiteral("ofrm") + c.table);
            editor.show();
        }
        EXPECT_EQ(availableNow("СПРАВОЧНИКИ", c.prompt), c.available);
    }
}

TEST_F(MainMenuTest, ArchiveBarWaitsUntilNoDataWindowIsOpen)
{
    EXPECT_TRUE(availableNow("СПРАВКА", "Архивация базы данных"));
    ui::oform* details = openSubwindow("ofrmMyKomiss", "Данные комиссии");
    // The value goes from 0 to 1 while the data window is open and back to 0 after its release;
    // the archive bar follows it.
    EXPECT_EQ(core::globals().plShowClose, 1);
    EXPECT_FALSE(availableNow("СПРАВКА", "Архивация базы данных"));
    details->Release();
    QCoreApplication::processEvents();
    EXPECT_EQ(core::globals().plShowClose, 0);
    EXPECT_TRUE(availableNow("СПРАВКА", "Архивация базы данных"));
    // The calculator is not a data window.
    ui::openForm("Calculator");
    // Without proof that the calculator is open, the available bar on the next line would show
    // nothing.
    ASSERT_TRUE(ui::windowExists("ofrmCalculator"));
    EXPECT_TRUE(availableNow("СПРАВКА", "Архивация базы данных"));
    ui::closeForm(ui::findWindow("ofrmCalculator"));
}

TEST_F(MainMenuTest, TemplatesBarIsGuardedByTheTemplateWindow)
{
    EXPECT_TRUE(availableNow("НАСТРОЙКА", "Шаблоны Word и Excel"));
    QWidget templates;
    // The name alone makes this plain widget count as the template window.
    templates.setObjectName("ofrmPattern");
    templates.show();
    EXPECT_FALSE(availableNow("НАСТРОЙКА", "Шаблоны Word и Excel"));
    // The other settings bars are never disabled.
    EXPECT_TRUE(availableNow("НАСТРОЙКА", "Печать групповых постановлений"));
    templates.setObjectName(ui::kDestroyedName);
    EXPECT_TRUE(availableNow("НАСТРОЙКА", "Шаблоны Word и Excel"));
}

TEST_F(MainMenuTest, BarsOpenTheirFormsWithTheirArguments)
{
    // The "Улицы" bar is disabled while its table is closed, and choose() insists on an enabled
    // bar.
    addHandbookTable("HB_Street");
    QVector<Opened> opened;
    for (const QString form :
         {"VW_Children", "VW_Adult", "VW_Other", "VW_Protokol", "prnInfProtokol", "prnReestrFine", "HandBook",
          "SetFontMenu", "HB_PostanovilDot", "Pattern", "About", "ZipArchive", "ImportKLADR"})
        ui::registerForm(form, QString(), [&opened, form](const ui::FormArgs& args) {
            // The handlers only record the call and open nothing. The form name is captured by
            // value because the loop variable changes with each pass, while the list is shared by
            // reference.
            opened.append({form, args});
            return QVariant();
        });
    // This bar runs a command and not a form, so it is recorded through the other registry but
    // into the same list.
    ui::registerCommand("TuneHelp", [&opened](const ui::FormArgs& args) {
        opened.append({"TuneHelp", args});
        return QVariant();
    });
    struct Case
    {
        QString pad, prompt, form;
        ui::FormArgs args;
    };
    // Two bars pass an argument to a form: "Улицы" names its table to the handbook form, and the
    // group bar passes "GROUP". The others must pass an empty list.
    const Case cases[] = {
        {"ДОКУМЕНТЫ", "Несовершеннолетние", "VW_Children", {}},
        {"ДОКУМЕНТЫ", "Взрослые", "VW_Adult", {}},
        {"ДОКУМЕНТЫ", "Прочие", "VW_Other", {}},
        {"ДОКУМЕНТЫ", "Входящий материал", "VW_Protokol", {}},
        {"ПЕЧАТЬ", "Информация о рассмотренных делах", "prnInfProtokol", {}},
        {"ПЕЧАТЬ", "Реестр оплаты штрафов", "prnReestrFine", {}},
        {"СПРАВОЧНИКИ", "Улицы", "HandBook", {QStringLiteral("HB_Street")}},
        {"НАСТРОЙКА", "Настройка меню", "SetFontMenu", {}},
        {"НАСТРОЙКА", "Печать групповых постановлений", "HB_PostanovilDot", {QStringLiteral("GROUP")}},
        {"НАСТРОЙКА", "Шаблоны Word и Excel", "Pattern", {}},
        {"СПРАВКА", "О программе", "About", {}},
        {"СПРАВКА", "Настройка файла помощи", "TuneHelp", {}},
        {"СПРАВКА", "Архивация базы данных", "ZipArchive", {}},
        {"СПРАВКА", "Импорт улиц из КЛАДРа", "ImportKLADR", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        // Emptied before each choice, so a size of 1 proves that the bar opened exactly one form.
        opened.clear();
        choose(c.pad, c.prompt);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.first().form, c.form);
        EXPECT_EQ(opened.first().args, c.args);
    }
    // "ui" before a dot is the recorder object of the base fixture; before "::" the same word
    // still means the namespace, because that lookup skips objects.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MainMenuTest, MovedSettingsOnlyShowTheirNotice)
{
    for (const QString prompt : {"Настройка отчетов", "Печать постановлений"}) {
        // Cleared for each bar, so the comparison proves one notice per choice and not a sum of
        // both.
        ui.messages.clear();
        ui.titles.clear();
        choose("НАСТРОЙКА", prompt);
        EXPECT_EQ(ui.messages, QStringList{"Перенесено в журналы"});
        EXPECT_EQ(ui.titles, QStringList{"Внимание"});
    }
}

TEST_F(MainMenuTest, ExitPadIsDisabledDuringAPreviewAndAsksOtherwise)
{
    QAction* exit = window->menuBar()->findChild<QAction*>("ВЫХОД");
    ASSERT_NE(exit, nullptr);
    const QString question = "Вы хотите закончить работу с программой?";
    struct Case
    {
        bool showExit, showMenu, available;
    };
    // All four combinations are tried: either flag alone disables the pad, and only with both off
    // is it available. That case stands last on purpose for the rest of the test, since the mouse
    // click below needs an enabled pad.
    const Case cases[] = {
        {true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.showExit << c.showMenu);
        core::globals().plShowExit = c.showExit;
        core::globals().plShowMenu = c.showMenu;
        ui.questions.clear();
        // The pad is read when the bar is drawn.
        window->menuBar()->repaint();
        // repaint() paints at once, so the new state can be read without waiting for the event
        // loop.
        EXPECT_EQ(exit->isEnabled(), c.available);
        QTest::keyClick(window.get(), Qt::Key_X, Qt::AltModifier);
        // A disabled pad must also ignore Alt+X, so three of the four cases expect no question at
        // all.
        EXPECT_EQ(ui.questions, c.available ? QStringList{question} : QStringList{});
    }
    // With the mouse, the same question (answered No: the program goes on).
    ui.questions.clear();
    QMenuBar* mb = window->menuBar();
    QTest::mouseClick(mb, Qt::LeftButton, {}, mb->actionGeometry(exit).center());
    EXPECT_EQ(ui.questions, QStringList{question});
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainMenuTest, WindowsPopupListsTheOpenSubwindows)
{
    QMenu* windows = popup("ОКНА");
    ASSERT_NE(windows, nullptr);
    openPad(windows);
    // With no subwindow open, the pop-up holds a single disabled bar and no separator.
    ASSERT_EQ(windows->actions().size(), 1);
    EXPECT_EQ(windows->actions().first()->text(), "Следующее окно");
    EXPECT_FALSE(windows->actions().first()->isEnabled());
    closePad(windows);

    ui::oform* first = openSubwindow("ofrmFirst", "Первое окно");
    ui::oform* second = openSubwindow("ofrmSecond", "Второе окно");
    // The active window is set explicitly because the check mark asserted below has to stand on
    // the second window.
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    openPad(windows);
    QStringList prompts;
    for (QAction* a : windows->actions())
        prompts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The windows are numbered in the order they were opened, and the number is the mnemonic.
    // bar() drops the "&", so the lines below ask for "2 Второе окно".
    EXPECT_EQ(prompts, QStringList({"Следующее окно", "-", "&1 Первое окно", "&2 Второе окно"}));
    EXPECT_TRUE(bar(windows, "2 Второе окно")->isChecked());
    EXPECT_FALSE(bar(windows, "1 Первое окно")->isChecked());
    screenshotWithPopup(window.get(), windows, "mainmenu-windows");
    closePad(windows);

    // Starting from the second window, this choice activates the first; "Следующее окно" then
    // moves on from the first to the second, so both steps change the active window.
    choose("ОКНА", "1 Первое окно");
    ASSERT_NE(mdi->activeSubWindow(), nullptr);
    EXPECT_EQ(mdi->activeSubWindow()->widget(), first);
    choose("ОКНА", "Следующее окно");
    EXPECT_EQ(mdi->activeSubWindow()->widget(), second);
    first->Release();
    second->Release();
}

TEST_F(MainMenuTest, PopupsTakeTheMenuFontAndARebuildReplacesTheBar)
{
    struct Case
    {
        QString family;
        double size;
        QString style;
        bool bold, italic;
    };
    const Case cases[] = {
        {"DejaVu Serif", 14, "B", true, false},
        {"Liberation Sans", 9, "I", false, true},
        {"DejaVu Sans", 11, "BI", true, true},
    };
    // A copy, taken before the first rebuild: the pads must keep this font while the pop-ups take
    // the one from the settings.
    const QFont standardPads = window->menuBar()->font();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family.toStdString());
        // The settings are written before TopLevelMenu, and each pass rebuilds the menu so that
        // the new font is taken up. "B" stands for bold, "I" for italic, and both letters may be
        // combined.
        core::globals().pcFontNameMenu = c.family;
        core::globals().pnFontSizeMenu = c.size;
        core::globals().pcFontStyleMenu = c.style;
        ui::TopLevelMenu(window.get());
        for (const QString name :
             {"ДОКУМЕНТЫ", "ПРАВКА", "ПЕЧАТЬ", "СПРАВОЧНИКИ", "НАСТРОЙКА", "ОКНА", "СПРАВКА"}) {
            QMenu* m = popup(name);
            ASSERT_NE(m, nullptr);
            // family() returns the name that was asked for, even if that font is not installed on
            // the machine.
            EXPECT_EQ(m->font().family(), c.family) << name.toStdString();
            EXPECT_EQ(m->font().pointSizeF(), c.size);
            EXPECT_EQ(m->font().bold(), c.bold);
            EXPECT_EQ(m->font().italic(), c.italic);
        }
        EXPECT_EQ(window->menuBar()->font(), standardPads);
        // The keys of the new bar work at once: nothing of the old one answers them.
        QMenu* documents = popup("ДОКУМЕНТЫ");
        // If a shortcut of the old bar were still registered, Qt would find the key ambiguous and
        // would not trigger the pad.
        QTest::keyClick(window.get(), Qt::Key_L, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([documents] { return documents->isVisible(); }, 2000));
        closePad(documents);
    }
    // Bars waiting for a deferred deletion are removed now, before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChildren<QMenuBar*>().size(), 1);
    // The menu has been built four times by now, once in SetUp and three times in the loop. Had
    // the old actions stayed on the window, the count would be 32.
    int keys = 0;
    for (QAction* a : window->actions())
        if (!a->shortcut().isEmpty()) ++keys;
    EXPECT_EQ(keys, 8); // seven pads and Alt+X
}

TEST_F(MainMenuTest, EditBarsActOnTheFocusedBox)
{
    ui::oform* form = openSubwindow("ofrmEdit", "Правка текста");
    auto* box = new QLineEdit(form);
    box->setObjectName("txtName");
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(box);
    // The form is already visible, and a child added to a visible parent stays hidden until it is
    // shown.
    box->show();
    // setText() also clears the undo history of the line edit, so the undo steps below cannot go
    // back past this text.
    box->setText("Привет мир");
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 2000));
    box->selectAll();

    struct Step
    {
        QString prompt; // empty: the key below instead
        QKeyCombination key;
        QString text, clipboard;
    };
    // The steps form a chain, each starting from what the last one left. Cutting the selected text
    // empties the box, pasting fills it, undo takes the paste back and redo repeats it; the last
    // two rows do the same undo and redo with the keys.
    const Step steps[] = {
        {"Вырезать", {}, "", "Привет мир"},
        {"Вставить из буфера", {}, "Привет мир", "Привет мир"},
        {"Отменить", {}, "", "Привет мир"},
        {"Redo", {}, "Привет мир", "Привет мир"},
        {{}, QKeyCombination(Qt::ControlModifier, Qt::Key_Z), "", "Привет мир"},
        {{}, QKeyCombination(Qt::ControlModifier, Qt::Key_R), "Привет мир", "Привет мир"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.prompt.isEmpty() ? QKeySequence(s.key).toString().toStdString()
                                        : s.prompt.toStdString());
        if (s.prompt.isEmpty())
            QTest::keyClick(box, s.key.key(), s.key.keyboardModifiers());
        else
            choose("ПРАВКА", s.prompt);
        // Going through the menu must not cost the box its focus, because the edit bars act on the
        // focused box.
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->text(), s.text);
        EXPECT_EQ(QApplication::clipboard()->text(), s.clipboard);
    }
    // Six characters from the start select just "Привет", which tells a copy of the selection from
    // a copy of the whole text.
    box->setSelection(0, 6);
    choose("ПРАВКА", "Запомнить в буфер");
    EXPECT_EQ(QApplication::clipboard()->text(), "Привет");
    EXPECT_EQ(box->text(), "Привет мир");
    screenshotWithPopup(window.get(), nullptr, "mainmenu-edit");
    form->Release();
}

} // namespace
