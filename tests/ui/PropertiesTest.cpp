/*
 * Drives the settings dialogs with mouse and key events and checks what reaches the tables and the
 * globals. The fixture builds and opens Prop, Customer and Path with row buffering. A typical test
 * loads a form, shows it, edits it and then saves or cancels, with Load() called before the form
 * is shown. Messages, questions and prepared answers pass through the shared `ui` object. The
 * current folder and the folder dialog are process-wide, so the fixture saves and restores them.
 */
#include "UiTestSupport.h"

#include "core/FreeTables.h"
#include "core/month/OldOpener.h"
#include "ui/controls/chk.h"
#include "ui/controls/read_textbox.h"
#include "ui/month/GurnalOrder.h"
#include "ui/month/OldAbout.h"
#include "ui/month/Properties.h"
#include "ui/month/SettingsForms.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using engine::Field;
using engine::FieldType;
using engine::Value;
using ui::forms::properties;
using ui::forms::texproperties;

namespace {

// A row is found by PARAMETR, which holds a single character, so the tests use "2" or a blank. The
// table starts without rows.
engine::Schema propSchema()
{
    engine::Schema s;
    s.append(Field::make("PARAMETR", FieldType::Character, 1));
    s.append(Field::make("CAPTION", FieldType::Character, 60));
    s.append(Field::make("AUTONOM", FieldType::Logical));
    s.append(Field::make("AUTODATE", FieldType::Logical));
    s.append(Field::make("AutoNomYear", FieldType::Logical));
    s.append(Field::make("Sch", FieldType::Character, 10));
    s.append(Field::make("SchText", FieldType::Character, 60));
    s.append(Field::make("ReplaceChrSch", FieldType::Character, 1));
    return s;
}

// The settings tables of the accounting wing: `Prop` and `Customer` in the container, `Path` as
// the free table of the current folder.
class PropertiesTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        oldCwd = QDir::currentPath();
        // Path is looked up in the current folder, so the process moves into the test's data
        // folder before any form loads.
        QDir::setCurrent(dir.path());
        ui::registerSettingsForms();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->createTable("Prop", propSchema(), "Настройки"));
        engine::Schema cust = core::month::oldCustomerColumns();
        ASSERT_TRUE(db->createTable("Customer", cust, "Станции"));
        for (const char* t : {"Prop", "Customer"}) {
            engine::Alias* a = s.use(QString::fromLatin1(t));
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            // With row buffering an appended row waits for commit(), which is why the rows below
            // are committed explicitly.
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        engine::Alias* c = s.alias("Customer");
        // The tests count on these starting values: Dostup and EditOldMes at 2 select the second
        // option, and Visible at 1 lets a later change to 2 be seen.
        ASSERT_TRUE(c->append({{"Programm", Value::text("Quorvel")},
                               {"ShowDel", Value::logical(false)},
                               {"Dostup", Value::integer(2)},
                               {"EditOldMes", Value::integer(2)},
                               {"Visible", Value::integer(1)},
                               {"BindingArh", Value::logical(false)}}));
        ASSERT_NE(c->commit(true), engine::CommitResult::Failed);
        // field() reads whichever row is current, so the pointer is set on the only row.
        c->goTop();
        const QString path = core::freeTablePath(dir.path() + "/", "Path");
        ASSERT_TRUE(s.createFreeTable(path, core::month::pathSchema()));
        engine::Alias* p = s.useFree(path, "Path");
        ASSERT_NE(p, nullptr);
        p->setBuffering(engine::Buffering::OptimisticRow);
        ASSERT_TRUE(p->append({{"BasePath", Value::text(dir.path() + "/")},
                               {"ArhPath", Value::text(QString())},
                               {"Login", Value::text("STATION7")}}));
        ASSERT_NE(p->commit(true), engine::CommitResult::Failed);
        p->goTop();
        // The path tests need one folder that really exists.
        QDir().mkpath(dir.path() + "/archiver");
        savedDialog = texproperties::folderDialog();
    }
    void TearDown() override
    {
        // A test may have installed a lambda that refers to its own local variables. It must be
        // replaced before another test can call it.
        texproperties::folderDialog() = savedDialog;
        QDir::setCurrent(oldCwd);
        uitest::UiTest::TearDown();
    }
    // Reads the alias's current row, and gives an empty Value when the alias is not open instead
    // of following a null pointer.
    Value field(const QString& alias, const QString& name)
    {
        engine::Alias* a = core::session().alias(alias);
        return a ? a->curValue(name) : Value();
    }
    // A template, since it serves different form classes. The result of the wait is dropped on
    // purpose, so a slow activation does not fail the test by itself.
    template <class F> static void showActive(F& f)
    {
        f.show();
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        (void)QTest::qWaitForWindowActive(&f);
    }
    // A check box or an option is clicked on its box, as the user does.
    static void tick(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
    QString oldCwd;
    std::function<QString(QWidget*, const QString&)> savedDialog;
};

TEST_F(PropertiesTest, PropertiesMakeTheParameterRowWithTheTitleAndStoreOnlyOnSave)
{
    // The parameter and title are set before Load(), which uses them to make the missing row.
    core::globals().pcParametr = "2";
    core::globals().pcCaption = "Комиссия";
    properties f;
    ASSERT_TRUE(f.Load());
    // The row of parameter 2 exists now, titled with the program's title.
    engine::Alias* p = core::session().alias("Prop");
    // locate() moves the pointer, so it must succeed before field() is read from this row.
    ASSERT_TRUE(p->locate("trim(\"PARAMETR\") = ?", {Value::text("2")}));
    EXPECT_EQ(p->field("CAPTION").toString().trimmed(), "Комиссия");
    // The flag is up while the form is loaded and is expected down again after saving.
    EXPECT_TRUE(core::globals().plShowMenu);
    showActive(f);
    uitest::screenshot(&f, "properties");
    EXPECT_EQ(f.edtCaption->text(), "Комиссия");

    f.edtCaption->setFocus();
    f.edtCaption->selectAll();
    uitest::typeText(f.edtCaption, "Комиссия района");
    // These three ticks are answered after saving by AUTONOM, AutoNomYear and ShowDel, which all
    // read true.
    tick(f.chkAutoNom);
    tick(f.Chk1);
    tick(f.Chk5);
    f.txtSch->setFocus();
    uitest::typeText(f.txtSch, "40101");
    // Nothing reaches the tables or the globals while the form is open.
    EXPECT_EQ(p->curValue("CAPTION").toString().trimmed(), "Комиссия");
    EXPECT_FALSE(p->curValue("AUTONOM").toBool());
    EXPECT_FALSE(core::globals().plAutoNom);
    EXPECT_FALSE(field("Customer", "ShowDel").toBool());

    int applied = 0;
    // Counting the calls, rather than setting a flag, also catches a hook that runs twice.
    f.afterSave = [&] { ++applied; };
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(f.saved());
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(core::globals().plShowMenu);
    // The row is looked up again because saving may have moved the pointer.
    p->locate("trim(\"PARAMETR\") = ?", {Value::text("2")});
    EXPECT_EQ(p->field("CAPTION").toString().trimmed(), "Комиссия района");
    EXPECT_TRUE(p->field("AUTONOM").toBool());
    EXPECT_TRUE(p->field("AutoNomYear").toBool());
    EXPECT_EQ(p->field("Sch").toString().trimmed(), "40101");
    EXPECT_TRUE(field("Customer", "ShowDel").toBool());
    EXPECT_EQ(core::globals().pcCaption, "Комиссия района");
    EXPECT_TRUE(core::globals().plAutoNom);
    // Numbering by year is only stored.
    EXPECT_FALSE(core::globals().plAutoDate);
    EXPECT_EQ(ui::forms::accountSettings().pcSch, "40101");
}

TEST_F(PropertiesTest, CancelLeavesTheRowAsItWasAndAsksOnlyWhenSomethingChanged)
{
    struct Case
    {
        bool change;
        QList<bool> answers;
        bool closed;
        int questions;
    };
    // An untouched form closes without asking. After a change, "no" keeps it open and "yes" closes
    // it, with one question each time. None of the three may store the tick.
    const QVector<Case> cases{{false, {}, true, 0}, {true, {false}, false, 1}, {true, {true}, true, 1}};
    for (const Case& c : cases) {
        ui.questions.clear();
        ui.answers = c.answers;
        properties f;
        ASSERT_TRUE(f.Load());
        showActive(f);
        if (c.change) tick(f.chkAutoDate);
        QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
        EXPECT_EQ(f.isVisible(), !c.closed);
        EXPECT_EQ(ui.questions.size(), c.questions);
        EXPECT_FALSE(f.saved());
        engine::Alias* p = core::session().alias("Prop");
        // No parameter is set in this test, so the form's row is the one with a blank PARAMETR.
        p->locate("trim(\"PARAMETR\") = ?", {Value::text("")});
        EXPECT_FALSE(p->curValue("AUTODATE").toBool());
        EXPECT_FALSE(core::globals().plAutoDate);
        // Ends the form that the "no" case left open before the next pass makes another.
        f.Release();
    }
}

TEST_F(PropertiesTest, TexPropertiesRefuseAPathThatNamesNoFolderAndStoreNothing)
{
    texproperties f;
    ASSERT_TRUE(f.Load());
    showActive(f);
    uitest::screenshot(&f, "texproperties");
    EXPECT_EQ(f.txtLogin->text(), "STATION7");
    EXPECT_TRUE(f.txtLogin->isReadOnly());
    EXPECT_FALSE(f.optDostup->isEnabled());
    // The stored number picks the button: 2 in Dostup and 2 in EditOldMes both check Option2.
    EXPECT_TRUE(f.optDostup->findChild<QRadioButton*>("Option2")->isChecked());
    EXPECT_TRUE(f.Optiongroup1->findChild<QRadioButton*>("Option2")->isChecked());
    // A click on the folder button must not take focus from the path box, since leaving the box
    // starts the check of the path.
    EXPECT_EQ(f.cmdGetDir->focusPolicy(), Qt::NoFocus);

    f.edtPath->setFocus();
    f.edtPath->setText(dir.path() + "/нет такой");
    // The click moves focus out of the path box, which sets off the check. It also makes a second
    // change that the refused save must not store.
    tick(f.ChkBindingArh);
    // Leaving the box tells at once, and the typed entry stays.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first(), "Такого каталога нет.");
    EXPECT_EQ(ui.titles.first(), "Ошибка!");
    EXPECT_EQ(f.edtPath->text(), dir.path() + "/нет такой");
    bool reopened = false;
    f.reopen = [&] { reopened = true; };
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    // Saving checks the path again, hence the second message.
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.saved());
    EXPECT_FALSE(reopened);
    EXPECT_EQ(field("Path", "BasePath").toString().trimmed(), dir.path() + "/");
    EXPECT_FALSE(field("Customer", "BindingArh").toBool());
    // The form still holds unsaved changes, so a "yes" is ready for the question on closing.
    ui.answers = {true};
    f.close();
}

TEST_F(PropertiesTest, TexPropertiesStoreGoodPathsWithOrWithoutATrailingSeparator)
{
    // A folder is accepted without a separator, with a backslash or with a slash.
    const QStringList typed{dir.path() + "/archiver", dir.path() + "/archiver\\", dir.path() + "/archiver/"};
    for (const QString& t : typed) {
        ui.messages.clear();
        texproperties f;
        ASSERT_TRUE(f.Load());
        showActive(f);
        f.edtPathArhiv->setFocus();
        f.edtPathArhiv->setText(t);
        // From the second pass on, the options already stand at these values, stored by the pass
        // before; only the path still differs.
        tick(f.Optiongroup1->findChild<QRadioButton*>("Option1"));
        tick(f.Optiongroup2->findChild<QRadioButton*>("Option2"));
        int reopened = 0;
        f.reopen = [&] { ++reopened; };
        QTest::mouseClick(f.cmdSave, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
        EXPECT_TRUE(f.saved());
        EXPECT_EQ(reopened, 1);
        // The path is stored exactly as typed, and its ending is not evened out.
        EXPECT_EQ(field("Path", "ArhPath").toString().trimmed(), t);
        EXPECT_EQ(field("Customer", "EditOldMes").toDouble(), 1);
        EXPECT_EQ(field("Customer", "Visible").toDouble(), 2);
        // Access is shown, never written.
        EXPECT_EQ(field("Customer", "Dostup").toDouble(), 2);
    }
}

TEST_F(PropertiesTest, FolderButtonPutsTheChosenFolderIntoTheBoxAndCancelStoresNothing)
{
    QString startedAt;
    // Stands in for the real dialog, which would wait for a user, and notes the folder it was
    // asked to start in.
    texproperties::folderDialog() = [&](QWidget*, const QString& start) {
        startedAt = start;
        return dir.path() + "/archiver";
    };
    texproperties f;
    ASSERT_TRUE(f.Load());
    showActive(f);
    QTest::mouseClick(f.cmdGetDir, Qt::LeftButton);
    // The dialog starts at the stored BasePath.
    EXPECT_EQ(startedAt, dir.path() + "/");
    // The box may show the platform's own separators, so they are turned to slashes before
    // comparing.
    EXPECT_EQ(QDir::fromNativeSeparators(f.edtPath->text()), dir.path() + "/archiver");
    EXPECT_EQ(QApplication::focusWidget(), f.edtPath);
    // The chosen folder counts as a change, so Cancel asks once, and "yes" closes the form with
    // BasePath untouched.
    ui.answers = {true};
    QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(field("Path", "BasePath").toString().trimmed(), dir.path() + "/");
}

TEST_F(PropertiesTest, FormsRefuseToOpenWithoutTheirTable)
{
    core::session().close("Prop");
    core::session().close("Path");
    // With the file gone as well as the alias, Load() has nothing to open Path from. Prop is only
    // closed, and that alone makes its form refuse.
    QFile::remove(core::freeTablePath(dir.path() + "/", "Path"));
    properties p;
    EXPECT_FALSE(p.Load());
    texproperties t;
    EXPECT_FALSE(t.Load());
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.at(0), "Таблица Prop не открыта.");
    EXPECT_EQ(ui.messages.at(1), "Таблица Path не открыта.");
}

TEST_F(PropertiesTest, OldAboutShowsTheTitleAndAnyKeyClosesIt)
{
    core::globals().pcCaption = "Комиссия по делам несовершеннолетних и защите их прав";
    // A letter, Esc and the space bar must each close the box, so every pass shows a new one.
    for (int key : {int(Qt::Key_A), int(Qt::Key_Escape), int(Qt::Key_Space)}) {
        ui::forms::about box;
        box.show();
        uitest::screenshot(&box, "about_old");
        EXPECT_EQ(box.windowTitle(), "О программе");
        EXPECT_EQ(box.Label1->text(), core::globals().pcCaption);
        // The title is long, so it has to wrap inside the label.
        EXPECT_TRUE(box.Label1->wordWrap());
        QTest::keyClick(&box, Qt::Key(key));
        EXPECT_FALSE(box.isVisible());
    }
}

TEST_F(PropertiesTest, RegisteredFormsOpenModalByNameAndCloseWithEsc)
{
    struct Case
    {
        QString form, window;
    };
    const QVector<Case> cases{{"Properties", properties::kName},
                              {"TexProperties", texproperties::kName},
                              {"AboutOld", ui::forms::about::kName},
                              {"PrnGurnalOrder", ui::forms::prngurnalorder::kName}};
    for (const Case& c : cases) {
        QString seen;
        // The callback is set before openForm(), because a modal form holds that call until it is
        // closed. It notes the window's name and sends the Esc that lets the call return.
        uitest::whenModal([&](QWidget* w) {
            seen = w->objectName();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        bool ok = false;
        ui::openForm(c.form, {}, &ok);
        EXPECT_TRUE(ok) << c.form.toStdString();
        EXPECT_EQ(seen, c.window);
        // Once openForm() returns, the window must be gone and the menu flag down, or the next
        // case would start from leftover state.
        EXPECT_FALSE(ui::windowExists(c.window));
        EXPECT_FALSE(core::globals().plShowMenu);
    }
    // The program's own About box keeps its name.
    EXPECT_EQ(ui::windowNameOf("About"), "About");
}

} // namespace
