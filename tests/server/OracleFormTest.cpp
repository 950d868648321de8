// The server base form, its Save/Cancel pair and the one-row editor on the private MariaDB: the
// window memory kept per user in the server's `SizeForm`, a save the server refuses kept on screen
// with its message, the Cancel question, and the editor's condition with its values bound.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "engine/Session.h"
#include "ui/forms/KeyCodes.h"
#include "ui/server/oracle/oform.h"
#include "ui/server/oracle/oformeditrecord.h"
#include "ui/server/oracle/okcancel.h"
#include "ui/controls/Binding.h"
#include "ui/controls/read_textbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using engine::Value;
using servertest::ServerUiTest;

namespace {

class OracleForm : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        clerk = db.createUser("clerk", "pw");
        other = db.createUser("other", "pw");
        ASSERT_TRUE(db.exec("CREATE TABLE T_Edit (Id INT PRIMARY KEY, Name VARCHAR(10) NOT NULL, "
                            "Summa DECIMAL(12,2) NOT NULL DEFAULT 0, CONSTRAINT ck_summa CHECK (Summa >= 0))"))
            << db.error().toStdString();
        ASSERT_TRUE(db.exec("INSERT INTO T_Edit (Id, Name, Summa) VALUES (1, 'Иванов', 10), (2, 'O''Hara', 20), "
                            "(3, 'Петров', 30)"));
    }
    // The stored place and size of a user's window: "left,top,width,height"; empty when no row.
    QString memory(const QString& user, const QString& window)
    {
        const Value v = db.scalar("SELECT CONCAT(`Left`, ',', `Top`, ',', Width, ',', Height) FROM SizeForm WHERE "
                                  "UPPER(NAMEUSER) = UPPER(?) AND NAMEFORM = ?",
                                  {Value::text(user), Value::text(window)});
        return v.isNull() ? QString() : v.toString();
    }
    int rows(const QString& window)
    {
        return int(db.scalar("SELECT COUNT(*) FROM SizeForm WHERE NAMEFORM = ?", {Value::text(window)}).toInt());
    }
    QString clerk, other;
};

// A one-row editor over T_Edit with a box for Name.
class EditT : public ui::oracle::oformeditrecord
{
  public:
    EditT() : oformeditrecord("ofrmEditT", "T_Edit")
    {
        setWindowTitle("Редактировать");
        name = new QLineEdit(this);
        name->setObjectName("txtName");
        auto* l = new QVBoxLayout(this);
        l->addWidget(name);
        l->addWidget(OkCancel());
    }
    QLineEdit* name;
};

// A one-row editor over T_Edit with boxes bound to Name and Summa.
class EditBound : public ui::oracle::oformeditrecord
{
  public:
    EditBound() : oformeditrecord("ofrmEditBound", "T_Edit")
    {
        setWindowTitle("Редактировать");
        name = new ui::read_textbox(this, "txtName");
        name->setControlSource("T_Edit.Name");
        summa = new ui::read_textbox(this, "txtSumma");
        summa->setControlSource("T_Edit.Summa");
        auto* l = new QVBoxLayout(this);
        l->addWidget(name);
        l->addWidget(summa);
        l->addWidget(OkCancel());
    }
    ui::read_textbox* name;
    ui::read_textbox* summa;
};

engine::Alias* cursor() { return core::session().alias("T_Edit"); }

// Replaces a box's text by typing, as the user does, without moving the focus.
void typeInto(QLineEdit* box, const QString& text)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    uitest::typeText(box, text);
}

} // namespace

TEST_F(OracleForm, TheWindowMemoryIsKeptOnTheServerPerUser)
{
    logOn(clerk, "pw", "");
    {
        ui::oracle::oform f("ofrmSrvMemory");
        f.MemorySize = true;
        f.resize(420, 310);
        f.show();
        uitest::screenshot(&f, "OracleFormMemory");
        // The first opening by this user writes the window's present size.
        EXPECT_EQ(memory(clerk, "ofrmSrvMemory").section(',', 2), "420,310");
        f.resize(500, 360);
        f.move(30, 40);
        f.close();
        EXPECT_EQ(f.objectName(), ui::kDestroyedName);
    }
    EXPECT_EQ(memory(clerk, "ofrmSrvMemory"), "30,40,500,360");
    {
        ui::oracle::oform again("ofrmSrvMemory");
        again.MemorySize = true;
        again.resize(200, 150);
        again.show();
        EXPECT_EQ(again.size(), QSize(500, 360));
        EXPECT_EQ(again.pos(), QPoint(30, 40));
        again.close();
    }
    // Another user starts from the design size and keeps his own row.
    logOn(other, "pw", "");
    {
        ui::oracle::oform f("ofrmSrvMemory");
        f.MemorySize = true;
        f.resize(250, 200);
        f.show();
        EXPECT_EQ(f.size(), QSize(250, 200));
        f.close();
    }
    EXPECT_EQ(rows("ofrmSrvMemory"), 2);
    EXPECT_EQ(memory(clerk, "ofrmSrvMemory").section(',', 2), "500,360");
    EXPECT_EQ(memory(other, "ofrmSrvMemory").section(',', 2), "250,200");
    // The server windows are not counted among the open data windows.
    EXPECT_EQ(core::globals().plShowClose, 0);
}

TEST_F(OracleForm, AWindowWithoutMemoryKeepsItsDesignSizeFixed)
{
    logOn(clerk, "pw", "");
    ui::oracle::oform f("ofrmSrvFixed");
    f.resize(300, 200);
    f.show();
    EXPECT_EQ(f.minimumSize(), QSize(300, 200));
    EXPECT_EQ(f.maximumSize(), QSize(300, 200));
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(rows("ofrmSrvFixed"), 0);
    f.close();
}

TEST_F(OracleForm, InitReadsTheRowsOfItsConditionWithTheValuesBound)
{
    logOn(clerk, "pw", "");
    struct Case
    {
        const char* name;
        Value where;
        QList<qint64> ids;
    } cases[] = {
        {"number", Value::integer(2), {2}},
        {"nothing", Value(), {1, 2, 3}},
        {"apostrophe", Value::text("Name = 'O''Hara'"), {2}},
        {"two terms", Value::text("Summa >= 20 And Name <> 'O''Hara'"), {3}},
        {"no row", Value::integer(99), {}},
    };
    for (const Case& c : cases) {
        EditT e;
        ASSERT_TRUE(e.Init(c.where)) << c.name;
        engine::Alias* a = cursor();
        ASSERT_NE(a, nullptr) << c.name;
        QList<qint64> got;
        for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip(1))
            got << a->field("Id").toInt();
        EXPECT_EQ(got, c.ids) << c.name;
    }
    // Typed text reaches the server only as a bound value.
    {
        EditT e;
        ASSERT_TRUE(e.Init("Name = ?", {Value::text("Петров' OR '1'='1")}));
        EXPECT_EQ(cursor()->recCount(), 0);
    }
    // A condition that is not a plain chain of terms is refused without a query.
    {
        EditT e;
        EXPECT_FALSE(e.Init(Value::text("Id = 1; DROP TABLE T_Edit")));
        EXPECT_FALSE(e.Init(Value::text("Id IN (SELECT Id FROM SizeForm)")));
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM T_Edit").toInt(), 3);
}

TEST_F(OracleForm, SaveWritesTheChangedRowToTheServerAndCloses)
{
    logOn(clerk, "pw", "");
    bool clicked = false;
    EditT e;
    ASSERT_TRUE(e.Init(Value::integer(1)));
    e.OkCancel()->Click = [&] { clicked = true; };
    e.show();
    uitest::screenshot(&e, "OracleFormEditRecord");
    EXPECT_EQ(e.OkCancel()->cmdOk()->text(), "Сохранить");
    EXPECT_EQ(e.OkCancel()->cmdCancel()->text(), "Отмена");
    EXPECT_TRUE(e.OkCancel()->cmdOk()->isEnabled());
    ASSERT_TRUE(cursor()->setField("Name", Value::text("Сидоров")));
    QTest::mouseClick(e.OkCancel()->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(e.Exit, "Save");
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(db.scalar("SELECT TRIM(Name) FROM T_Edit WHERE Id = 1").toString(), "Сидоров");
    EXPECT_FALSE(cursor()->hasPendingChange());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

TEST_F(OracleForm, ARefusedSaveKeepsTheWindowOpenWithTheServersMessage)
{
    logOn(clerk, "pw", "");
    bool clicked = false;
    EditT e;
    ASSERT_TRUE(e.Init(Value::integer(2)));
    e.OkCancel()->Click = [&] { clicked = true; };
    e.show();
    ASSERT_TRUE(cursor()->setField("Summa", Value::number(-5)));
    QTest::mouseClick(e.OkCancel()->cmdOk(), Qt::LeftButton);
    // Not reported as saved: the window stays, the row keeps what was typed, the server said why.
    EXPECT_TRUE(e.isVisible());
    EXPECT_FALSE(clicked);
    EXPECT_EQ(e.Exit, "NoSave");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith(ui::oracle::okcancel::kSaveFailed));
    EXPECT_TRUE(ui.messages.first().contains("ck_summa", Qt::CaseInsensitive)) << ui.messages.first().toStdString();
    EXPECT_FALSE(e.OkCancel()->lastError().isEmpty());
    EXPECT_TRUE(cursor()->hasPendingChange());
    EXPECT_DOUBLE_EQ(cursor()->field("Summa").toDouble(), -5);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Summa FROM T_Edit WHERE Id = 2").toDouble(), 20);
    // Corrected, the same row saves.
    ASSERT_TRUE(cursor()->setField("Summa", Value::number(25)));
    QTest::mouseClick(e.OkCancel()->cmdOk(), Qt::LeftButton);
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(e.isVisible());
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Summa FROM T_Edit WHERE Id = 2").toDouble(), 25);
    EXPECT_TRUE(e.OkCancel()->lastError().isEmpty());
}

TEST_F(OracleForm, CancelAsksOnlyWhenTheRowChanged)
{
    logOn(clerk, "pw", "");
    struct Case
    {
        const char* name;
        bool change;
        QList<bool> answers;
        bool closeBox;
        bool staysOpen;
        const char* stored;
    } cases[] = {
        {"unchanged", false, {}, false, false, "Иванов"},
        {"changed, stay", true, {false}, false, true, "Иванов"},
        {"changed, leave", true, {true}, false, false, "Иванов"},
        {"close box, stay", true, {false}, true, true, "Иванов"},
        {"close box, leave", true, {true}, true, false, "Иванов"},
    };
    for (const Case& c : cases) {
        ui.questions.clear();
        ui.answers = c.answers;
        EditT e;
        ASSERT_TRUE(e.Init(Value::integer(1))) << c.name;
        e.show();
        if (c.change) {
            ASSERT_TRUE(cursor()->setField("Name", Value::text("Новое")));
        }
        if (c.closeBox)
            e.close();
        else
            QTest::mouseClick(e.OkCancel()->cmdCancel(), Qt::LeftButton);
        EXPECT_EQ(ui.questions.size(), c.change ? 1 : 0) << c.name;
        if (c.change) {
            EXPECT_EQ(ui.questions.value(0), ui::oracle::okcancel::kLeaveQuestion);
        }
        EXPECT_EQ(e.isVisible(), c.staysOpen) << c.name;
        EXPECT_EQ(e.Exit, "NoSave") << c.name;
        // Leaving reverts what was typed; staying keeps it.
        EXPECT_EQ(cursor()->hasPendingChange(), c.staysOpen) << c.name;
        EXPECT_EQ(db.scalar("SELECT Name FROM T_Edit WHERE Id = 1").toString(), c.stored) << c.name;
        if (e.isVisible()) {
            ui.answers = {true};
            e.close();
            EXPECT_FALSE(e.isVisible()) << c.name;
        }
    }
}

TEST_F(OracleForm, SaveAndCancelTakeWhatWasTypedIntoEveryBoxWhicheverHasTheFocus)
{
    logOn(clerk, "pw", "");
    struct Case
    {
        const char* name;
        bool focusInFirst; // else the focus stays on the Save button
        bool inactive;     // another window is active when Save is pressed
        bool cancel;       // "Отмена" (answered Yes to stay) instead of "Сохранить"
    } cases[] = {
        {"focus in the first box", true, false, false},
        {"focus on neither box", false, false, false},
        {"window not active", true, true, false},
        {"window not active, focus on neither box", false, true, false},
        {"cancel while not active asks", true, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const int id = (n - 1) % 3 + 1;
        const QString name = QStringLiteral("Сидоров%1").arg(n);
        ui.questions.clear();
        ui.answers = {false};
        EditBound e;
        ASSERT_TRUE(e.Init(Value::integer(id)));
        ui::refreshBound(&e);
        e.show();
        e.activateWindow();
        (c.focusInFirst ? static_cast<QWidget*>(e.name) : e.OkCancel()->cmdOk())->setFocus();
        uitest::screenshot(&e, "OracleFormEditBound");
        QWidget other;
        other.setWindowTitle("Другое окно");
        if (c.inactive) {
            other.show();
            other.activateWindow();
            QApplication::processEvents();
            ASSERT_FALSE(e.isActiveWindow());
        }
        typeInto(e.name, name);
        typeInto(e.summa, QString::number(50 + n));
        QPushButton* button = c.cancel ? e.OkCancel()->cmdCancel() : e.OkCancel()->cmdOk();
        button->click();
        if (c.cancel) {
            // Both boxes count as typed: the question comes, and staying keeps them in the row.
            EXPECT_EQ(ui.questions.size(), 1);
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(cursor()->field("Name").toString().trimmed(), name);
            EXPECT_DOUBLE_EQ(cursor()->field("Summa").toDouble(), 50 + n);
            ui.answers = {true};
            e.close();
            continue;
        }
        EXPECT_FALSE(e.isVisible());
        EXPECT_EQ(e.Exit, "Save");
        EXPECT_EQ(db.scalar("SELECT TRIM(Name) FROM T_Edit WHERE Id = ?", {Value::integer(id)}).toString(), name);
        EXPECT_DOUBLE_EQ(db.scalar("SELECT Summa FROM T_Edit WHERE Id = ?", {Value::integer(id)}).toDouble(), 50 + n);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    }
}

TEST_F(OracleForm, ABoxThatRefusesItsValueStopsTheSaveAndTakesTheFocus)
{
    logOn(clerk, "pw", "");
    EditBound e;
    ASSERT_TRUE(e.Init(Value::integer(2)));
    ui::refreshBound(&e);
    e.summa->ValidHook = [](const Value& v) { return v.toDouble() >= 0; };
    e.show();
    e.name->setFocus();
    typeInto(e.name, "Орлов");
    typeInto(e.summa, "-5");
    e.OkCancel()->cmdOk()->click();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.focusWidget(), e.summa);
    EXPECT_EQ(e.summa->text(), "-5");
    EXPECT_EQ(db.scalar("SELECT TRIM(Name) FROM T_Edit WHERE Id = 2").toString(), "O'Hara");
    // Mended, the same Save takes both.
    typeInto(e.summa, "12");
    e.OkCancel()->cmdOk()->click();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(db.scalar("SELECT TRIM(Name) FROM T_Edit WHERE Id = 2").toString(), "Орлов");
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Summa FROM T_Edit WHERE Id = 2").toDouble(), 12);
}

TEST_F(OracleForm, WithoutFormReleaseTheWindowIsOnlyHidden)
{
    logOn(clerk, "pw", "");
    EditT e;
    ASSERT_TRUE(e.Init(Value::integer(3)));
    e.OkCancel()->FormRelease = false;
    e.show();
    ASSERT_TRUE(cursor()->setField("Name", Value::text("Смирнов")));
    QTest::mouseClick(e.OkCancel()->cmdOk(), Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.objectName(), "ofrmEditT"); // not closed: still found by its name
    EXPECT_EQ(db.scalar("SELECT TRIM(Name) FROM T_Edit WHERE Id = 3").toString(), "Смирнов");
}

TEST_F(OracleForm, AnEditorWithoutTableHasItsButtonsDisabled)
{
    logOn(clerk, "pw", "");
    ui::oracle::oformeditrecord e("ofrmNoTable");
    EXPECT_FALSE(e.OkCancel()->cmdOk()->isEnabled());
    EXPECT_FALSE(e.OkCancel()->cmdCancel()->isEnabled());
    EXPECT_TRUE(e.Init());
    EXPECT_EQ(core::session().alias("ofrmNoTable"), nullptr);
}

// --- no server needed: the commit and the search of the server base ---

namespace {

class OracleFormLocal : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        engine::Schema s;
        s.append(engine::Field::make("Id", engine::FieldType::Integer));
        s.append(engine::Field::make("Name", engine::FieldType::Character, 20));
        s.append(engine::Field::make("Summa", engine::FieldType::Numeric, 12, 2));
        s.append(engine::Field::make("Born", engine::FieldType::Date));
        a = core::session().createCursor("SrvSearch", s);
        ASSERT_NE(a, nullptr);
        QVector<QVector<Value>> rows;
        const char* names[] = {"Борисов", "Андреев", "Сергеев", "Андропов", "Васильев"};
        const QDate born[] = {QDate(2001, 5, 3), QDate(2002, 3, 15), QDate(1999, 7, 3), QDate(2003, 3, 1),
                              QDate(2004, 5, 3)};
        for (int i = 0; i < 5; ++i)
            rows.append({Value::integer(i + 1), Value::text(QString::fromUtf8(names[i])), Value::number(10 * (i + 1)),
                         Value::date(born[i])});
        ASSERT_TRUE(a->appendRows(rows));
        a->setBuffering(engine::Buffering::OptimisticRow);
        a->goTop();
    }
    qint64 at() const { return a->eof() ? 0 : a->field("Id").toInt(); }
    engine::Alias* a = nullptr;
};

} // namespace

TEST_F(OracleFormLocal, UpdateRecordCommitsNothingAndAnswersTrue)
{
    ui::oracle::oform f("ofrmSrvCommit");
    ASSERT_TRUE(a->setField("Name", Value::text("Другой")));
    EXPECT_TRUE(f.UpdateRecord("SrvSearch"));
    EXPECT_TRUE(a->hasPendingChange());
    // Also through the local base, as the grids and command groups call it.
    ui::oform& base = f;
    EXPECT_TRUE(base.UpdateRecord("SrvSearch"));
    EXPECT_TRUE(a->hasPendingChange());
}

TEST_F(OracleFormLocal, TheSearchContinuesWithF7AndKeepsTyping)
{
    ui::oracle::oform f("ofrmSrvSearch");
    auto* box = new QLineEdit(&f);
    box->setObjectName("txtShowSearch");
    const QString field = "SrvSearch.Name";
    // "Анд" finds the first row beginning with it; F7 the next one; F7 at the last stays.
    for (QChar c : QString("анд"))
        EXPECT_TRUE(f.ChangeTxtSearch(c.unicode(), 0, "SrvSearch", field));
    EXPECT_EQ(at(), 2);
    EXPECT_EQ(box->text(), "анд");
    EXPECT_TRUE(f.ChangeTxtSearch(ui::keys::F7, 0, "SrvSearch", field));
    EXPECT_EQ(at(), 4);
    EXPECT_TRUE(f.ChangeTxtSearch(ui::keys::F7, 0, "SrvSearch", field));
    EXPECT_EQ(at(), 4);
    EXPECT_EQ(f.searchColor(), ui::oform::kSearchNotFound);
    // After a failed search further characters are still added.
    for (QChar c : QString("zz"))
        EXPECT_TRUE(f.ChangeTxtSearch(c.unicode(), 0, "SrvSearch", field));
    EXPECT_EQ(f.cSearch, "андzz");
    EXPECT_EQ(at(), 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(f.ChangeTxtSearch(ui::keys::Backspace, 0, "SrvSearch", field));
    // Backspace on the empty text is still the search's key.
    EXPECT_TRUE(f.cSearch.isEmpty());
    EXPECT_TRUE(f.ChangeTxtSearch(ui::keys::Backspace, 0, "SrvSearch", field));
    // "ее" occurs only inside values: found by substring (blue).
    for (QChar c : QString("еев"))
        EXPECT_TRUE(f.ChangeTxtSearch(c.unicode(), 0, "SrvSearch", field));
    EXPECT_EQ(at(), 2);
    EXPECT_EQ(f.searchColor(), ui::oform::kSearchContains);
    EXPECT_TRUE(f.ChangeTxtSearch(ui::keys::F7, 0, "SrvSearch", field));
    EXPECT_EQ(at(), 3);
    // A number column is searched for equality; a new column starts a new text.
    for (QChar c : QString("30"))
        EXPECT_TRUE(f.ChangeTxtSearch(c.unicode(), 0, "SrvSearch", "SrvSearch.Summa"));
    EXPECT_EQ(f.cSearch, "30");
    EXPECT_EQ(at(), 3);
    EXPECT_EQ(f.searchColor(), ui::oform::kSearchFound);
    // A date column: the rows whose dd.mm.yyyy begins with the text, F7 the next of them.
    for (QChar c : QString("03.0"))
        EXPECT_TRUE(f.ChangeTxtSearch(c.unicode(), 0, "SrvSearch", "SrvSearch.Born"));
    EXPECT_EQ(at(), 1);
    EXPECT_TRUE(f.ChangeTxtSearch(ui::keys::F7, 0, "SrvSearch", "SrvSearch.Born"));
    EXPECT_EQ(at(), 3);
    EXPECT_TRUE(f.ChangeTxtSearch(ui::keys::F7, 0, "SrvSearch", "SrvSearch.Born"));
    EXPECT_EQ(at(), 5);
    // A key that is not the search's clears the text and is not taken.
    EXPECT_FALSE(f.ChangeTxtSearch(ui::keys::Tab, 0, "SrvSearch", "SrvSearch.Born"));
    EXPECT_TRUE(f.cSearch.isEmpty());
}
