// The server lookup and its combo on the private MariaDB: suggestions read from the server while
// typing (quotes and injection attempts typed as text), the key of the chosen one of two equal
// names stored, erasing, picking through "HB", the combo presentation over one shared read of
// the handbook, the settings checked before anything reaches the server, and the keyboard walk.
// The local lookup in server mode is driven through the same cases.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/SqlErrorLog.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"
#include "ui/server/oracle/cbo.h"
#include "ui/server/oracle/hb.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/server/oracle/select.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

using engine::Field;
using engine::FieldType;
using engine::Value;
using servertest::ServerUiTest;

namespace {

// Counts what reaches the failed-command log.
class CountingViewer : public core::SqlErrorViewer
{
  public:
    bool isOpen() const override { return false; }
    void open() override { ++opened; }
    void refresh() override { ++opened; }
    int opened = 0;
};

enum class Kind { Server, Local };
const char* kindName(Kind k)
{
    return k == Kind::Server ? "ui::oracle::select" : "ui::select in server mode";
}

class ServerLookup : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        core::setSqlErrorViewer(&viewer);
        ASSERT_TRUE(
            db.exec("CREATE TABLE SemPol (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(50) "
                    "NULL, Removed INT NOT NULL DEFAULT 0, KEY Name (Name)) DEFAULT CHARSET=utf8mb4 "
                    "COLLATE=utf8mb4_unicode_ci"))
            << db.error().toStdString();
        // Two rows of one name (2 and 3), a quote, a row without a name, a withdrawn row.
        ASSERT_TRUE(
            db.exec("INSERT INTO SemPol (Id, Name, Removed) VALUES (1, 'Женат', 0), (2, 'Холост', 0), "
                    "(3, 'Холост', 0), (4, 'О''Нил', 0), (5, NULL, 0), (6, 'Разведён', 0), "
                    "(7, 'Вдовец', 1)"))
            << db.error().toStdString();
        clerk = db.createUser("clerk", "pw");
        logOn(clerk, "pw", "");
        // The edited row the key lives in, as a person page holds it.
        engine::Schema list;
        list.append(Field::make("Id", FieldType::Integer));
        list.append(Field::make("IdSemPol", FieldType::Integer));
        engine::Alias* a = core::session().createCursor("List", list);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->appendRows({{Value::integer(1), Value::integer(1)}}));
        a->goTop();
    }
    void TearDown() override
    {
        delete form;
        form = nullptr;
        core::setSqlErrorViewer(nullptr);
        // The stand-ins under "HB" give way to the real handbook for later tests.
        ui::oracle::registerOracleHandbookForms();
        ServerUiTest::TearDown();
    }

    // A window with a box, the marital-status lookup and a box after it.
    ui::select* makeForm(Kind kind, int selectCbo = 1, const QString& filter = QString())
    {
        delete form;
        form = new QWidget;
        form->setObjectName("ofrmServerLookupTest");
        form->setWindowTitle("Анкета");
        auto* grid = new QGridLayout(form);
        before = new ui::read_textbox(form, "txtBefore");
        grid->addWidget(new QLabel("Фамилия", form), 0, 0);
        grid->addWidget(before, 0, 1);
        ui::select* l = nullptr;
        if (kind == Kind::Server) {
            server = new ui::oracle::select(form, "selSemPol");
            server->Select_Cbo = selectCbo;
            l = server;
        } else {
            server = nullptr;
            l = new ui::select(form, "selSemPol");
        }
        l->Table_Out = "SemPol";
        l->Field_In = "List.IdSemPol";
        l->Field_Out = "Id";
        l->Field_Show = "!Name";
        l->Field_Index = "Name";
        l->Filtr = filter;
        l->setCaption("Семейное положение");
        l->AfterChangeHook = [this] { ++afterChange; };
        grid->addWidget(l, 1, 0, 1, 2);
        after = new ui::read_textbox(form, "txtAfter");
        grid->addWidget(new QLabel("Примечание", form), 2, 0);
        grid->addWidget(after, 2, 1);
        grid->setRowStretch(3, 1);
        form->resize(460, 240);
        look = l;
        l->Init();
        form->show();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return l;
    }
    Value key() { return core::session().alias("List")->field("IdSemPol"); }
    void setKey(qint64 k)
    {
        ASSERT_TRUE(core::session().alias("List")->setField("IdSemPol", Value::integer(k)));
        look->Refresh();
    }
    ui::selecttextbox* box() { return look->txtShow; }
    void typeInto(const QString& text)
    {
        box()->setFocus();
        QCoreApplication::processEvents();
        box()->selectAll();
        QTest::keyClick(box(), Qt::Key_Backspace);
        uitest::typeText(box(), text);
    }
    void leave()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    ui::selectlist* list() { return form->findChild<ui::selectlist*>("lstAutoComplete"); }
    QStringList listRows()
    {
        QStringList out;
        if (!list() || !list()->isVisible()) return out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }
    QStringList comboRows(ui::oracle::cbo* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // "HB" answers as a picker: the chosen Id in pnIdHB, or nothing on a cancel.
    void standInHandbook(std::optional<double> choose)
    {
        ui::registerForm("HB", "hbSEMPOL", [this, choose](const ui::FormArgs& a) {
            hbArgs = a;
            if (choose) core::globals().pnIdHB = *choose;
            return QVariant();
        });
    }

    CountingViewer viewer;
    QString clerk;
    QWidget* form = nullptr;
    ui::read_textbox* before = nullptr;
    ui::read_textbox* after = nullptr;
    ui::select* look = nullptr;
    ui::oracle::select* server = nullptr;
    int afterChange = 0;
    ui::FormArgs hbArgs;
};

TEST_F(ServerLookup, TypedTextIsMatchedOnTheServerAndQuotesAndInjectionStayText)
{
    struct Case
    {
        QString typed;
        std::optional<qint64> expected; // nullopt: "Объект не найден", the key kept
        QString shown;
    } cases[] = {
        {"Женат", 1, "Женат"},
        {"  Разведён ", 6, "Разведён"},
        {"женат", 1, "Женат"},              // one row of that name in another letter case
        {"Холост", 2, "Холост"},            // of two rows of that name, the first by key
        {"холост", std::nullopt, "холост"}, // two rows in another case: not for us to guess
        {"О'Нил", 4, "О'Нил"},
        {"Хол", std::nullopt, "Хол"}, // only the beginning of a name
        {"x' OR '1'='1", std::nullopt, "x' OR '1'='1"},
        {"'; DELETE FROM SemPol; --", std::nullopt, "'; DELETE FROM SemPol; --"},
        {"Вдовец", std::nullopt, "Вдовец"}, // withdrawn by the filter
    };
    for (Kind kind : {Kind::Server, Kind::Local}) {
        SCOPED_TRACE(kindName(kind));
        makeForm(kind, 1, "!Removed = 0");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            setKey(5); // the row without a name: an empty text
            ui.messages.clear();
            ui.titles.clear();
            afterChange = 0;
            typeInto(c.typed);
            leave();
            if (c.expected) {
                EXPECT_EQ(key().toInt(), *c.expected);
                EXPECT_EQ(afterChange, 1);
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
                EXPECT_EQ(QApplication::focusWidget(), after);
            } else {
                EXPECT_EQ(key().toInt(), 5);
                EXPECT_EQ(afterChange, 0);
                EXPECT_EQ(ui.messages, QStringList{"Объект не найден"});
                EXPECT_EQ(ui.titles, QStringList{"Ошибка"});
                EXPECT_EQ(QApplication::focusWidget(), box());
            }
            EXPECT_EQ(box()->text(), c.shown);
            after->setFocus();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SemPol").toInt(), 7);
        EXPECT_EQ(viewer.opened, 0);
    }
}

TEST_F(ServerLookup, SuggestionsComeFromTheServerAndTheChosenOfTwoEqualNamesIsStored)
{
    for (Kind kind : {Kind::Server, Kind::Local}) {
        SCOPED_TRACE(kindName(kind));
        makeForm(kind, 1, "!Removed = 0");
        setKey(1);
        // Beginnings first, then the names that contain the text; no rows without a name.
        struct Offer
        {
            QString typed;
            QStringList offered;
        } offers[] = {
            {"хол", {"Холост", "Холост"}},
            {"ОСТ", {"Холост", "Холост"}},
            {"н", {"Женат", "О'Нил", "Разведён"}},
            {"ена", {"Женат"}},
            {"о'н", {"О'Нил"}},
            {"x' OR '1'='1", {}},
            {"вдов", {}},
        };
        for (const Offer& o : offers) {
            SCOPED_TRACE(o.typed.toStdString());
            typeInto(o.typed);
            EXPECT_EQ(listRows(), o.offered);
        }
        // Backspace reads the suggestions again but hides the list; the next letter shows it.
        typeInto("Холо");
        ASSERT_EQ(listRows().size(), 2);
        QTest::keyClick(box(), Qt::Key_Backspace);
        EXPECT_TRUE(listRows().isEmpty());
        uitest::typeText(box(), "о");
        EXPECT_EQ(listRows().size(), 2);
        if (kind == Kind::Server) uitest::screenshot(form, "server_lookup_typeahead");

        // The second "Холост" of the list is the row stored.
        afterChange = 0;
        QTest::keyClick(box(), Qt::Key_Down);
        QTest::keyClick(box(), Qt::Key_Down);
        EXPECT_EQ(box()->text(), "Холост");
        QTest::keyClick(box(), Qt::Key_Return);
        leave();
        EXPECT_EQ(key().toInt(), 3);
        EXPECT_EQ(afterChange, 1);
        // A click on the first one stores the first.
        typeInto("хол");
        ASSERT_EQ(listRows().size(), 2);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(list()->item(0)).center());
        EXPECT_EQ(key().toInt(), 2);
        after->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(viewer.opened, 0);
    }
    // Every lookup of the window uses its one list.
    auto* second = new ui::oracle::select(form, "selOther");
    second->Table_Out = "SemPol";
    second->Field_In = "List.IdSemPol";
    static_cast<QGridLayout*>(form->layout())->addWidget(second, 4, 0, 1, 2);
    second->Init();
    second->show();
    QCoreApplication::processEvents();
    second->txtShow->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(second->txtShow->text(), "Холост"); // the key stored above
    second->txtShow->selectAll();
    QTest::keyClick(second->txtShow, Qt::Key_Backspace);
    uitest::typeText(second->txtShow, "жен");
    EXPECT_EQ(second->txtShow->text(), "жен");
    EXPECT_TRUE(list() && list()->Ref == second);
    EXPECT_EQ(listRows(), QStringList{"Женат"});
    EXPECT_EQ(form->findChildren<ui::selectlist*>().size(), 1);
}

TEST_F(ServerLookup, ErasingStoresZeroAndRunsAfterChange)
{
    for (Kind kind : {Kind::Server, Kind::Local}) {
        SCOPED_TRACE(kindName(kind));
        makeForm(kind);
        for (bool byPicture : {true, false}) {
            SCOPED_TRACE(byPicture ? "erase picture" : "emptied box");
            setKey(4);
            EXPECT_EQ(box()->text(), "О'Нил");
            afterChange = 0;
            if (byPicture) {
                QTest::mouseClick(look->imgErase, Qt::LeftButton);
            } else {
                typeInto("");
                leave();
            }
            EXPECT_EQ(key().toInt(), 0);
            EXPECT_TRUE(key().isNumber());
            EXPECT_EQ(box()->text(), "");
            EXPECT_EQ(afterChange, 1);
            EXPECT_EQ(look->OldValue.toInt(), 4);
        }
        // A key that names no row shows an empty text.
        setKey(99);
        EXPECT_EQ(box()->text(), "");
    }
}

TEST_F(ServerLookup, PickingThroughTheHandbookStoresOnlyAChoice)
{
    struct Case
    {
        const char* name;
        std::optional<double> choose;
        qint64 expected;
    } cases[] = {{"second of two equal names", 3, 3}, {"cancelled", std::nullopt, 1}, {"same row", 1, 1}};
    for (Kind kind : {Kind::Server, Kind::Local}) {
        SCOPED_TRACE(kindName(kind));
        makeForm(kind);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            setKey(1);
            core::globals().pnIdHB = 77; // an answer left by an earlier pick elsewhere
            standInHandbook(c.choose);
            afterChange = 0;
            hbArgs.clear();
            if (std::string(c.name) == "same row")
                QTest::keyClick(box(), Qt::Key_F2);
            else
                QTest::mouseClick(look->imgSelect, Qt::LeftButton);
            ASSERT_EQ(hbArgs.size(), 2);
            EXPECT_EQ(hbArgs.value(0).toString(), "SemPol");
            EXPECT_EQ(hbArgs.value(1).toInt(), 1);
            EXPECT_EQ(key().toInt(), c.expected);
            EXPECT_EQ(box()->text(), c.expected == 3 ? "Холост" : "Женат");
            // The server lookup runs AfterChange after every pick; the local one only after a change.
            EXPECT_EQ(afterChange, kind == Kind::Server ? 1 : (c.expected != 1 ? 1 : 0));
        }
    }
}

TEST_F(ServerLookup, TheRealHandbookPicksTheRowTheUserChose)
{
    ASSERT_TRUE(
        db.exec("INSERT INTO ListTable (Name, Description, Orders) VALUES ('SemPol', 'Семейное положение', "
                "'Id')"))
        << db.error().toStdString();
    ASSERT_TRUE(
        db.exec("INSERT INTO ListField (Parent, Name, Caption, HB_Field, HB_Width) VALUES ('SemPol', 'Name', "
                "'Наименование', '+', 200)"))
        << db.error().toStdString();
    ui::oracle::registerOracleHandbookForms();
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        makeForm(Kind::Server);
        setKey(1);
        afterChange = 0;
        bool seen = false;
        uitest::whenModal([&](QWidget* m) {
            auto* h = qobject_cast<ui::oracle::hb*>(m);
            if (!h) {
                m->close();
                return;
            }
            seen = true;
            EXPECT_TRUE(h->pickerMode());
            uitest::screenshot(h, "server_lookup_hb_picker");
            // The third row of the list, the second "Холост".
            engine::Alias* rows = core::session().alias(h->NameTable);
            ASSERT_NE(rows, nullptr);
            h->oGrid->setFocus();
            h->oGrid->setCurrentIndex(h->oGrid->model()->index(2, 0));
            QCoreApplication::processEvents();
            EXPECT_EQ(rows->field("Id").toInt(), 3);
            QTest::mouseClick(accept ? h->cmdOk : h->cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(look->imgSelect, Qt::LeftButton);
        EXPECT_TRUE(seen);
        EXPECT_EQ(key().toInt(), accept ? 3 : 1);
        EXPECT_EQ(afterChange, 1);
    }
}

TEST_F(ServerLookup, TheComboShowsTheHandbookAndStoresTheChosenRow)
{
    ui::oracle::select* l = static_cast<ui::oracle::select*>(makeForm(Kind::Server, 2, "!Removed = 0"));
    ui::oracle::cbo* c = l->Cbo;
    EXPECT_FALSE(l->txtShow->isVisible());
    EXPECT_FALSE(l->imgSelect->isVisible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(l->imgErase->isVisible());
    EXPECT_GT(l->imgErase->geometry().left(), c->geometry().right());
    // Ordered by name, the row without a name and the withdrawn row left out.
    EXPECT_EQ(comboRows(c), QStringList({"Женат", "О'Нил", "Разведён", "Холост", "Холост"}));
    EXPECT_EQ(c->currentText(), "Женат");
    EXPECT_EQ(c->Value(), 1);
    EXPECT_TRUE(c->NameSelect.startsWith("cbo_"));
    EXPECT_EQ(c->NameSelect.size(), 12);
    ASSERT_NE(core::session().alias(c->NameSelect), nullptr);
    EXPECT_EQ(core::session().alias(c->NameSelect)->recCount(), 5);
    uitest::screenshot(form, "server_lookup_combo");

    // The second "Холост" chosen with the keyboard is the row stored.
    c->setFocus();
    QCoreApplication::processEvents();
    afterChange = 0;
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(c, Qt::Key_Down);
    EXPECT_EQ(c->currentIndex(), 4);
    leave();
    EXPECT_EQ(key().toInt(), 3);
    EXPECT_EQ(afterChange, 1);
    EXPECT_EQ(QApplication::focusWidget(), after);

    // Typed text must name a row.
    struct Case
    {
        QString typed;
        std::optional<qint64> expected;
    } cases[] = {{"Разведён", 6}, {"о'нил", 4}, {"Хол", std::nullopt}, {"x' OR '1'='1", std::nullopt}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.typed.toStdString());
        setKey(1);
        ui.messages.clear();
        ui.titles.clear();
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
        uitest::typeText(c->lineEdit(), t.typed);
        leave();
        QCoreApplication::processEvents();
        if (t.expected) {
            EXPECT_EQ(key().toInt(), *t.expected);
            EXPECT_TRUE(ui.messages.isEmpty());
        } else {
            EXPECT_EQ(key().toInt(), 1);
            EXPECT_EQ(ui.messages, QStringList{"Объект не найден"});
            EXPECT_EQ(ui.titles, QStringList{"Внимание"});
            EXPECT_EQ(QApplication::focusWidget(), c);
            c->Refresh();
        }
        after->setFocus();
        QCoreApplication::processEvents();
    }

    // With ShowWarning a change asks first, and No keeps the old row; Ctrl+Del asks to clear.
    c->ShowWarning = true;
    setKey(1);
    ui.questions.clear();
    ui.answers = {false};
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Down);
    leave();
    EXPECT_EQ(ui.questions,
              QStringList{"Вы хотите поменять\n\nстарое значение \"Женат\"\n\nна новое значение \"О'Нил\""});
    EXPECT_EQ(key().toInt(), 1);
    EXPECT_EQ(c->currentText(), "Женат");
    ui.questions.clear();
    ui.answers = {true};
    afterChange = 0;
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.questions, QStringList{"Вы хотите удалить значение"});
    EXPECT_EQ(key().toInt(), 0);
    EXPECT_EQ(c->Value(), 0);
    EXPECT_EQ(c->currentText(), "");
    EXPECT_EQ(afterChange, 1);
    // Esc brings back the stored row's text.
    setKey(6);
    uitest::typeText(c->lineEdit(), "ццц");
    QTest::keyClick(c, Qt::Key_Escape);
    EXPECT_EQ(c->currentText(), "Разведён");
    // The erase picture clears the combo too.
    QTest::mouseClick(l->imgErase, Qt::LeftButton);
    EXPECT_EQ(key().toInt(), 0);
    EXPECT_EQ(c->currentText(), "");
    // A key that names no row shows nothing, with the value 0.
    setKey(99);
    EXPECT_EQ(c->currentText(), "");
    EXPECT_EQ(c->Value(), 0);
}

TEST_F(ServerLookup, CombosOverOneHandbookShareOneReadUntilItChanges)
{
    const int start = ui::oracle::handbookReads();
    makeForm(Kind::Server, 2);
    // Four more combos over the handbook on the window: still one read.
    auto* grid = static_cast<QGridLayout*>(form->layout());
    QVector<ui::oracle::select*> more;
    for (int i = 0; i < 4; ++i) {
        auto* s = new ui::oracle::select(form, QStringLiteral("selMore%1").arg(i));
        s->Select_Cbo = 2;
        s->Table_Out = "SemPol";
        s->Field_In = "List.IdSemPol";
        s->Field_Show = "!Name";
        s->Field_Index = "Name";
        grid->addWidget(s, 4 + i, 0, 1, 2);
        s->Init();
        more << s;
    }
    EXPECT_EQ(ui::oracle::handbookReads(), start + 1);
    for (ui::oracle::select* s : more)
        EXPECT_EQ(s->Cbo->count(), 6);
    // A lookup in the text presentation reads no copy at all.
    auto* text = new ui::oracle::select(form, "selText");
    text->Table_Out = "SemPol";
    text->Field_In = "List.IdSemPol";
    grid->addWidget(text, 9, 0, 1, 2);
    text->Init();
    EXPECT_EQ(ui::oracle::handbookReads(), start + 1);
    // The handbook changes: at their next refresh all combos take one fresh read.
    ASSERT_TRUE(db.exec("INSERT INTO SemPol (Id, Name) VALUES (8, 'Гражданский брак')"));
    ui::oracle::handbookChanged("!SEMPOL");
    for (ui::oracle::select* s : more)
        s->Refresh();
    look->Refresh();
    EXPECT_EQ(ui::oracle::handbookReads(), start + 2);
    for (ui::oracle::select* s : more)
        EXPECT_EQ(s->Cbo->count(), 7);
    // A handbook window over the table, where rows may have been edited, counts as a change once
    // it closes.
    ui::oracle::registerOracleHandbookForms();
    ui::openForm("HB", {"SemPol"});
    QWidget* window = ui::findWindow("hbSEMPOL");
    ASSERT_NE(window, nullptr);
    look->Refresh();
    EXPECT_EQ(ui::oracle::handbookReads(), start + 2);
    ASSERT_TRUE(db.exec("UPDATE SemPol SET Name = 'Женат(а)' WHERE Id = 1"));
    window->close();
    QCoreApplication::processEvents();
    for (ui::oracle::select* s : more)
        s->Refresh();
    look->Refresh();
    EXPECT_EQ(ui::oracle::handbookReads(), start + 3);
    EXPECT_EQ(more.first()->Cbo->currentText(), "Женат(а)");
    // Another condition is another read; a window opened after every combo went reads afresh.
    makeForm(Kind::Server, 2, "Removed = 1");
    EXPECT_EQ(comboRows(server->Cbo), QStringList{"Вдовец"});
    EXPECT_EQ(ui::oracle::handbookReads(), start + 4);
    delete form;
    form = nullptr;
    makeForm(Kind::Server, 2);
    EXPECT_EQ(ui::oracle::handbookReads(), start + 5);
    EXPECT_EQ(server->Cbo->count(), 7);
}

TEST_F(ServerLookup, SettingsThatAreNotNamesOrConditionsNeverReachTheServer)
{
    struct Case
    {
        const char* name;
        QString show, filter, index;
        bool passes;
        bool textPasses; // the text presentation does not read the order
    } cases[] = {
        {"plain", "!Name", "!Removed = 0 And Name <> 'О''Нил'", "!Name Desc", true, true},
        {"table's own name", "SemPol.Name", "SemPol.Removed = 0", "", true, true},
        {"expression shown", "Name); DROP TABLE SemPol; --", "", "", false, false},
        {"statement in the condition", "!Name", "Removed = 0; DROP TABLE SemPol", "", false, false},
        {"sub-query", "!Name", "Id IN (SELECT Id FROM SemPol)", "", false, false},
        {"function in the order", "!Name", "", "SLEEP(5)", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int presentation : {1, 2}) {
            viewer.opened = 0;
            ui::oracle::select* l =
                static_cast<ui::oracle::select*>(makeForm(Kind::Server, presentation, c.filter));
            l->Field_Show = c.show;
            l->Field_Index = c.index;
            l->Init();
            setKey(6);
            const bool passes = presentation == 1 ? c.textPasses : c.passes;
            if (presentation == 1) {
                EXPECT_EQ(box()->text(), passes ? "Разведён" : "");
                typeInto("Раз");
                EXPECT_EQ(listRows(), passes ? QStringList{"Разведён"} : QStringList{});
            } else {
                EXPECT_EQ(l->Cbo->hasRows(), c.passes);
                EXPECT_EQ(l->Cbo->currentText(), c.passes ? "Разведён" : "");
                if (c.passes && c.index.contains("Desc")) {
                    EXPECT_EQ(comboRows(l->Cbo), QStringList({"Холост", "Холост", "Разведён", "Женат"}));
                }
            }
            EXPECT_EQ(viewer.opened > 0, !passes);
        }
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SemPol").toInt(), 7);
    // A handbook the server cannot read: the failure is logged, the combo is empty and typed
    // text names no row.
    viewer.opened = 0;
    makeForm(Kind::Server, 2);
    server->Table_Out = "NoSuchTable";
    server->Init();
    EXPECT_FALSE(server->Cbo->hasRows());
    EXPECT_EQ(server->Cbo->count(), 0);
    EXPECT_EQ(server->Cbo->Value(), 0);
    EXPECT_GT(viewer.opened, 0);
    ui.messages.clear();
    const qint64 kept = key().toInt();
    server->Cbo->setFocus();
    uitest::typeText(server->Cbo->lineEdit(), "Женат");
    leave();
    EXPECT_EQ(ui.messages, QStringList{"Объект не найден"});
    EXPECT_EQ(key().toInt(), kept);
    // A target that is not a plain name is never evaluated.
    ui::oracle::select* l = static_cast<ui::oracle::select*>(makeForm(Kind::Server));
    l->Field_In = "List.IdSemPol + 1";
    l->Init();
    EXPECT_EQ(box()->text(), "");
}

TEST_F(ServerLookup, TheKeyboardWalksThroughTheBoxOrTheCombo)
{
    for (int presentation : {1, 2}) {
        SCOPED_TRACE(presentation);
        ui::oracle::select* l = static_cast<ui::oracle::select*>(makeForm(Kind::Server, presentation));
        QWidget* inside =
            presentation == 1 ? static_cast<QWidget*>(l->txtShow) : static_cast<QWidget*>(l->Cbo);
        EXPECT_EQ(l->imgErase->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(l->imgSelect->focusPolicy(), Qt::NoFocus);
        before->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(before, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), inside);
        // The focused box or combo turns yellow.
        EXPECT_EQ(inside->palette().color(QPalette::Base), QColor(255, 255, 0));
        QTest::keyClick(inside, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), inside);
        QTest::keyClick(inside, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), before);
        // Label, then the box or combo, then the pictures, left to right.
        EXPECT_LT(l->lblCaption->geometry().right(), inside->geometry().left());
        EXPECT_LT(inside->geometry().right(), l->imgErase->geometry().left());
        if (presentation == 1) {
            EXPECT_LT(inside->geometry().right(), l->imgSelect->geometry().left());
            EXPECT_LT(l->imgSelect->geometry().right(), l->imgErase->geometry().left());
            // F2 in the combo opens its list; in the box it opens the handbook.
            standInHandbook(std::nullopt);
            hbArgs.clear();
            l->txtShow->setFocus();
            QTest::keyClick(l->txtShow, Qt::Key_F2);
            EXPECT_EQ(hbArgs.size(), 2);
        } else {
            l->Cbo->setFocus();
            QCoreApplication::processEvents();
            uitest::screenshot(form, "server_lookup_combo_focused");
            QTest::keyClick(l->Cbo, Qt::Key_F2);
            QCoreApplication::processEvents();
            EXPECT_TRUE(l->Cbo->view()->isVisible());
            uitest::screenshot(l->Cbo->view()->window(), "server_lookup_combo_list");
            l->Cbo->hidePopup();
        }
    }
}

} // namespace
