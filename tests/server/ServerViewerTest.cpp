// The server list form on the private MariaDB: opened by a stored menu command over a view of
// 10 000 rows, its fixed condition and the user's column conditions bound, two users' column
// layouts, add, delete and edit straight to the server with the list read again, marks kept
// across a requery, refused server commands shown with the list left as it was, the keyboard,
// and the print menu's registers.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/server/StoredText.h"
#include "core/startup/OtherProperties.h"
#include "engine/Session.h"
#include "ui/documents/Reports.h"
#include "ui/forms/KeyCodes.h"
#include "ui/server/oracle/ServerViewerBar.h"
#include "ui/server/oracle/ServerViewerGrid.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/server/oracle/viewer.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

using engine::Value;
using servertest::ServerUiTest;
using ui::oracle::viewer;

namespace {

const QString kView = QStringLiteral("VW_People");
const QString kCommand =
    QStringLiteral("Do Form viewer With 'VW_People', 'people', 'Люди', 'Kind = 1'");

class ServerViewer : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        anna = db.createUser("anna", "pw");
        boris = db.createUser("boris", "pw");
        ASSERT_TRUE(db.exec("CREATE TABLE People (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Famil VARCHAR(30), "
                            "Imya VARCHAR(30), Born DATE, Summa DECIMAL(12,2), Kind DECIMAL(2,0)) ENGINE=InnoDB"))
            << db.error().toStdString();
        // 10 000 rows: every other one of kind 1; names "Фам00001" ... in key order.
        ASSERT_TRUE(db.exec("INSERT INTO People (Famil, Imya, Born, Summa, Kind) "
                            "SELECT CONCAT('Фам', LPAD(seq, 5, '0')), ELT(1 + seq % 3, 'Анна', 'Борис', 'Вера'), "
                            "DATE_ADD('2000-01-01', INTERVAL seq DAY), seq * 1.5, seq % 2 FROM seq_1_to_10000"))
            << db.error().toStdString();
        ASSERT_TRUE(db.exec("CREATE VIEW VW_People AS SELECT Id, Famil, Imya, Born, Summa, Kind FROM People "
                            "ORDER BY Id"));
        // A row of another table refers to person 3: the server refuses to delete that one.
        ASSERT_TRUE(db.exec("CREATE TABLE Paper (Id INT PRIMARY KEY, IdPeople INT, "
                            "FOREIGN KEY (IdPeople) REFERENCES People (Id)) ENGINE=InnoDB"));
        ASSERT_TRUE(db.exec("INSERT INTO Paper VALUES (1, 3)"));
        ASSERT_TRUE(db.exec("INSERT INTO ListView (Id, Name) VALUES (7, 'VW_People')"));
        ASSERT_TRUE(db.exec("INSERT INTO ListViewField (Id, Parent, Name, Orders, Visible, Width, Caption) VALUES "
                            "(71, 7, 'Id', 1, 0, 40, 'Код'), (72, 7, 'Famil', 2, 1, 140, 'Фамилия'), "
                            "(73, 7, 'Imya', 3, 1, 100, 'Имя'), (74, 7, 'Born', 4, 1, 130, 'Дата рождения'), "
                            "(75, 7, 'Summa', 5, 1, 80, 'Сумма'), (76, 7, 'Kind', 6, 0, 40, 'Вид')"));
        ui::oracle::registerOracleViewerForms();
        ui::oracle::registerOracleFormForms();
        logOn(anna, "pw", "");
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<viewer*>(w)) delete w;
        // The stand-ins of a test give their names back to the program's own forms.
        ui::oracle::registerOracleFormForms();
        ui::registerReportsPrint();
        ServerUiTest::TearDown();
    }

    // A list opened as the stored menu command opens it.
    viewer* openByCommand(const QString& command = kCommand)
    {
        EXPECT_TRUE(core::runStoredCommand(command)) << ui.messages.join(" | ").toStdString();
        return qobject_cast<viewer*>(ui::findWindow(viewer::kWindowPrefix + kView));
    }
    // A list made here (not through the registry), over the kind-1 rows with People as main table.
    std::unique_ptr<viewer> open(const QString& condition = QStringLiteral("Kind = 1"))
    {
        auto v = std::make_unique<viewer>();
        v->MainTable = QStringLiteral("People");
        v->FormEdit = QStringLiteral("PeopleEdit");
        EXPECT_TRUE(v->Init(kView, QStringLiteral("people"), QStringLiteral("Люди"), condition))
            << ui.messages.join(" | ").toStdString();
        v->show();
        QApplication::processEvents();
        return v;
    }
    static engine::Alias* list() { return core::session().alias(kView); }
    static qint64 rows() { return list() ? list()->count() : -1; }
    static qint64 current(viewer& v) { return v.currentId(); }
    static QStringList headers(viewer& v)
    {
        QStringList out;
        for (int i = 0; i < v.oGrid->model()->columnCount(); ++i)
            out << v.oGrid->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
    // Puts a condition into the user's `FilterView` row of a column, as the condition dialogs
    // store it.
    static void setCondition(const QString& field, int term1, const QString& value1, const QString& shown,
                             int term2 = 0, const QString& value2 = QString())
    {
        engine::Alias* fv = core::session().alias(core::kFilterView);
        ASSERT_NE(fv, nullptr);
        ASSERT_TRUE(fv->locate("upper(trim(\"field\")) = upper(?)", {Value::text(field)}) && fv->found())
            << field.toStdString();
        ASSERT_TRUE(fv->setFields({{"term1", Value::number(term1)},
                                   {"value1", Value::text(value1)},
                                   {"term2", Value::number(term2)},
                                   {"value2", Value::text(value2)},
                                   {"termshow", Value::text(shown)}}))
            << fv->lastError().toStdString();
        ASSERT_TRUE(core::UpdateRecord(fv->name()));
    }
    // Sends a key to the grid through the application, as a user's key press.
    static void key(viewer& v, int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, m, text);
        QApplication::sendEvent(v.oGrid, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, m, text);
        QApplication::sendEvent(v.oGrid, &release);
        QApplication::processEvents();
    }
    // The person's name on the server.
    QString famil(qint64 id) { return db.scalar("SELECT Famil FROM People WHERE Id = ?", {Value::integer(id)}).toString(); }

    QString anna, boris;
};

// The arguments the stand-in edit form was opened with, and what it does.
struct EditCall
{
    QVariantList args;
    QString writeFamil; // written to the row on the server before closing
    bool save = true;   // tells an adding list that the row was saved
};

// The edit form the lists of these tests name: it records its arguments, may change the row on
// the server, and says "saved" to a list that added the row.
void registerEditForm(EditCall* call, servertest::ServerDatabase* db)
{
    ui::registerForm(QStringLiteral("PeopleEdit"), QStringLiteral("ofrmPeopleEdit"), [call, db](const ui::FormArgs& a) {
        call->args = a;
        const qint64 id = a.value(0).toLongLong();
        if (!call->writeFamil.isEmpty())
            db->exec("UPDATE People SET Famil = ? WHERE Id = ?", {Value::text(call->writeFamil), Value::integer(id)});
        if (auto* list = qobject_cast<viewer*>(a.value(1).value<QObject*>()); list && call->save)
            list->ChildrenFormEdit = viewer::kEdited;
        return QVariant(true);
    });
}

} // namespace

// A menu row's command opens the list by its registry name with its four arguments: the window
// is named after the view, the type code upper-cased, the fixed condition in force.
TEST_F(ServerViewer, OpensFromAStoredMenuCommand)
{
    viewer* v = openByCommand();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->objectName(), "View_VW_People");
    EXPECT_EQ(v->windowTitle(), "Люди");
    EXPECT_EQ(v->TBP, "PEOPLE");
    EXPECT_EQ(v->FormFilter, "KIND = 1");
    EXPECT_EQ(v->oGrid->CodeGrid(), "VIEWER.OGRID") << "the code of the class's own name";
    EXPECT_EQ(rows(), 5000);
    EXPECT_EQ(current(*v), 1) << "the list stands on its first row";
    EXPECT_EQ(headers(*v), (QStringList{"Фамилия", "Имя", "Дата рождения", "Сумма"}));
    EXPECT_EQ(v->Manipulatedbffull->buttons().size(), 17);
    uitest::screenshot(v, "ServerViewer");
    // A second command for the same view brings the open window forward.
    ASSERT_TRUE(core::runStoredCommand(kCommand));
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<viewer*>(w)) ++windows;
    EXPECT_EQ(windows, 1);
}

// The fixed condition is a parsed condition: its names are quoted, its values bound, the letter
// case of a text value kept; one that is not a plain chain of terms opens no list.
TEST_F(ServerViewer, FixedConditionIsParsedAndBound)
{
    ASSERT_TRUE(db.exec("UPDATE People SET Famil = 'О''Хара' WHERE Id = 5"));
    struct Case
    {
        QString condition, formFilter;
        qint64 rows;
        bool opens;
    };
    const Case cases[] = {
        {"Famil = 'О''Хара'", "FAMIL = 'О''Хара'", 1, true},
        {"famil = [Фам00002] Or Id = 4", "FAMIL = [Фам00002] OR ID = 4", 2, true},
        {"Kind = 0 And Summa > 14990", "KIND = 0 AND SUMMA > 14990", 4, true},
        {"Kind = 1; DELETE FROM People", "", 0, false},
        {"Kind = (SELECT 1)", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition.toStdString());
        ui.messages.clear();
        viewer v;
        v.MainTable = QStringLiteral("People");
        const bool opened = v.Init(kView, QStringLiteral("people"), QStringLiteral("Люди"), c.condition);
        EXPECT_EQ(opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(v.FormFilter, c.formFilter);
            EXPECT_EQ(rows(), c.rows);
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
        } else {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_TRUE(ui.messages.first().startsWith(viewer::kBadCondition));
        }
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM People").toInt(), 10000) << "nothing ran but the queries";
}

// The user's column conditions join the list query with their values bound; a quote or a
// wild card typed in a value is a character of it. The filter button turns red.
TEST_F(ServerViewer, ColumnConditionsAreBoundIntoTheListQuery)
{
    ASSERT_TRUE(db.exec("UPDATE People SET Famil = 'Д''Арк_1%' WHERE Id = 7"));
    auto v = open();
    ASSERT_EQ(rows(), 5000);
    EXPECT_FALSE(v->Manipulatedbffull->filterRed());
    struct Case
    {
        const char* field;
        int term1;
        QString value1;
        int term2;
        QString value2;
        qint64 rows;
    };
    const Case cases[] = {
        {"Famil", 1, "фам0001", 0, "", 5},       // begins with, letter case ignored: 10011..10019 odd
        {"Famil", 3, "Д'Арк_1%", 0, "", 1},      // equal, the quote and the wild cards as typed
        {"Famil", 1, "Д'Арк_", 0, "", 1},
        {"Born", 3, "02.01.2027", 3, "10.01.2027", 5}, // from and up to: ids 9863..9871, odd ones
        {"Summa", 3, "14995.5", 0, "", 2},       // at least: ids 9997 and 9999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // One condition at a time.
        for (const char* f : {"Famil", "Born", "Summa"})
            setCondition(QString::fromLatin1(f), 0, QString(), QString());
        setCondition(QString::fromLatin1(c.field), c.term1, c.value1, QStringLiteral("условие"), c.term2, c.value2);
        v->RefreshClick();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_TRUE(v->Manipulatedbffull->filterRed());
        EXPECT_EQ(v->Manipulatedbffull->cmbPreview->property("picture").toString(), "filterRed.bmp");
        EXPECT_FALSE(v->oGrid->lastStatement().contains(c.value1.left(3))) << "the value is bound, not written";
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

// A condition on a view whose name does not begin with VW_ is kept and turns the button red, but
// the list query does not take it.
TEST_F(ServerViewer, ConditionsOfOtherViewsAreKeptButNotApplied)
{
    ASSERT_TRUE(db.exec("CREATE VIEW People_All AS SELECT Id, Famil FROM People"));
    ASSERT_TRUE(db.exec("INSERT INTO ListView (Id, Name) VALUES (8, 'People_All')"));
    ASSERT_TRUE(db.exec("INSERT INTO ListViewField (Id, Parent, Name, Orders, Visible, Width, Caption) VALUES "
                        "(81, 8, 'Id', 1, 1, 40, 'Код'), (82, 8, 'Famil', 2, 1, 140, 'Фамилия')"));
    viewer v;
    ASSERT_TRUE(v.Init(QStringLiteral("People_All"), QString(), QStringLiteral("Все"), QString()));
    engine::Alias* fv = core::session().alias(core::kFilterView);
    ASSERT_TRUE(fv->locate("upper(trim(\"view\")) = 'PEOPLE_ALL' AND upper(trim(\"field\")) = 'FAMIL'") && fv->found());
    ASSERT_TRUE(fv->setFields({{"term1", Value::number(3)}, {"value1", Value::text("Фам00001")}}));
    ASSERT_TRUE(core::UpdateRecord(fv->name()));
    v.RefreshClick();
    EXPECT_TRUE(v.Manipulatedbffull->filterRed());
    EXPECT_EQ(core::session().alias("People_All")->count(), 10000);
}

// A condition on a column the user has hidden shows in the caption; a shown column's does not.
TEST_F(ServerViewer, HiddenColumnsConditionShowsInTheCaption)
{
    auto v = open(QString());
    setCondition("Kind", 1, "1", "= 1");
    setCondition("Famil", 1, "Фам", "Похоже на Фам*");
    v->RefreshClick();
    EXPECT_EQ(v->windowTitle(), "Люди [Вид: = 1]");
    EXPECT_EQ(rows(), 5000) << "the hidden column's condition is in force";
    setCondition("Kind", 0, QString(), QString());
    v->RefreshClick();
    EXPECT_EQ(v->windowTitle(), "Люди");
    EXPECT_EQ(rows(), 10000);
}

// The filter button opens the filter editor with the view and the list cursor; the list is read
// again when it closes.
TEST_F(ServerViewer, FilterButtonOpensTheEditorAndRequeries)
{
    auto v = open();
    QVariantList got;
    ui::registerForm(viewer::kFilterForm, QStringLiteral("TABLEWIZARD"), [&](const ui::FormArgs& a) {
        got = a;
        setCondition("Imya", 3, "вера", "= вера");
        return QVariant(true);
    });
    QTest::mouseClick(v->Manipulatedbffull->cmbPreview, Qt::LeftButton);
    EXPECT_EQ(got, (QVariantList{kView, kView}));
    EXPECT_EQ(rows(), 1666) << "odd ids with i % 3 = 2, the name written in another letter case";
    EXPECT_TRUE(v->Manipulatedbffull->filterRed());
    EXPECT_TRUE(v->oGrid->hasFocus() || !v->isActiveWindow());
}

// Two users, two column layouts of the same view: each one's hiding and order, saved on the
// server, comes back for that user only.
TEST_F(ServerViewer, ColumnSetUpIsKeptPerUser)
{
    {
        auto v = open();
        EXPECT_EQ(headers(*v), (QStringList{"Фамилия", "Имя", "Дата рождения", "Сумма"}));
        QVector<ui::oracle::ViewColumn> cols;
        ASSERT_TRUE(ui::oracle::loadViewDesign(kView, &cols));
        // Anna hides the first name and puts the sum first.
        for (auto& c : cols) {
            if (c.name == "Imya") c.visible = 0;
            if (c.name == "Summa") c.orders = 0;
        }
        QVariantList got;
        ui::registerForm(viewer::kColumnsForm, QStringLiteral("TABLEWIZARD"), [&](const ui::FormArgs& a) {
            got = a;
            ui::oracle::saveViewDesign(kView, cols);
            return QVariant(true);
        });
        QTest::mouseClick(v->Manipulatedbffull->cmdTableWizard, Qt::LeftButton);
        EXPECT_EQ(got, (QVariantList{kView}));
        EXPECT_EQ(headers(*v), (QStringList{"Сумма", "Фамилия", "Дата рождения"}));
        EXPECT_EQ(current(*v), 1) << "the list stands on its first row";
    }
    logOn(boris, "pw", "");
    core::createFilterView(); // a program of his own
    {
        auto v = open();
        EXPECT_EQ(headers(*v), (QStringList{"Фамилия", "Имя", "Дата рождения", "Сумма"}));
    }
    logOn(anna, "pw", "");
    core::createFilterView();
    {
        auto v = open();
        EXPECT_EQ(headers(*v), (QStringList{"Сумма", "Фамилия", "Дата рождения"}));
        EXPECT_EQ(rows(), 5000);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ViewFieldDesign WHERE UPPER(NameView) = 'VW_PEOPLE'").toInt(), 2);
}

// Marks live in the list cursor and survive a requery on the rows that are still there: the
// refresh, an edit, a delete of another row.
TEST_F(ServerViewer, MarksSurviveARequery)
{
    EditCall call;
    registerEditForm(&call, &db);
    auto v = open();
    // Ins on rows 1 and 3 (the list moves on after each), "+" then "-" then "*" on everything.
    key(*v, Qt::Key_Insert);
    EXPECT_EQ(current(*v), 3);
    key(*v, Qt::Key_Insert);
    EXPECT_EQ(v->markedCount(), 2);
    EXPECT_EQ(v->ListSelectedRecord(), "'1,3'");
    v->RefreshClick();
    EXPECT_EQ(v->markedCount(), 2) << "kept by the refresh";
    EXPECT_EQ(v->ListSelectedRecord(), "'1,3'");
    ASSERT_TRUE(list()->locate("Id = 9"));
    v->oGrid->syncToAlias();
    call.writeFamil = QStringLiteral("Правка");
    QTest::keyClick(v->oGrid, Qt::Key_F3);
    EXPECT_EQ(v->ListSelectedRecord(), "'1,3'") << "kept by the edit's requery";
    ui.answers = {true};
    ASSERT_TRUE(list()->locate("Id = 3"));
    v->oGrid->syncToAlias();
    QTest::mouseClick(v->Manipulatedbffull->cmbDel, Qt::LeftButton);
    EXPECT_EQ(v->ListSelectedRecord(), "'1,3'") << "the refused delete keeps all";
    ASSERT_TRUE(list()->locate("Id = 1"));
    v->oGrid->syncToAlias();
    ui.answers = {true};
    QTest::mouseClick(v->Manipulatedbffull->cmbDel, Qt::LeftButton);
    EXPECT_EQ(v->ListSelectedRecord(), "'3'") << "the deleted row's mark goes with it";
    key(*v, Qt::Key_Plus, Qt::NoModifier, "+");
    EXPECT_EQ(v->markedCount(), 4999);
    key(*v, Qt::Key_Minus, Qt::NoModifier, "-");
    EXPECT_EQ(v->markedCount(), 0);
    key(*v, Qt::Key_Insert);
    key(*v, Qt::Key_Asterisk, Qt::NoModifier, "*");
    EXPECT_EQ(v->markedCount(), 4998);
}

// Add: a row on the server, its editor opened with the key and the list; saved, the list stands
// on it; not saved, it goes from the server again and the list stays as it was.
TEST_F(ServerViewer, AddRoundTrips)
{
    EditCall call;
    registerEditForm(&call, &db);
    auto v = open(QStringLiteral("Kind = 1 Or Famil = 'Новый'"));
    ASSERT_TRUE(v->Manipulatedbffull->setAddOtherField("'Famil,Kind','''Черновик'',1'"));
    const qint64 before = rows();

    call.writeFamil = QStringLiteral("Новый");
    QTest::mouseClick(v->Manipulatedbffull->cmbAdd, Qt::LeftButton);
    const qint64 id = v->NewId;
    ASSERT_GT(id, 10000);
    EXPECT_EQ(qint64(core::globals().pnIdEdit), id);
    EXPECT_EQ(call.args.value(0).toLongLong(), id);
    EXPECT_EQ(call.args.value(1).value<QObject*>(), v.get());
    EXPECT_EQ(famil(id), "Новый");
    EXPECT_EQ(db.scalar("SELECT Kind FROM People WHERE Id = ?", {Value::integer(id)}).toInt(), 1);
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(current(*v), id) << "the list stands on the new row";

    call.writeFamil.clear();
    call.save = false;
    ASSERT_TRUE(list()->locate("Id = 5"));
    v->oGrid->syncToAlias();
    QTest::mouseClick(v->Manipulatedbffull->cmbAdd, Qt::LeftButton);
    const qint64 dropped = v->NewId;
    ASSERT_GT(dropped, id);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM People WHERE Id = ?", {Value::integer(dropped)}).toInt(), 0);
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(current(*v), 5) << "the list as it was";
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();

    // An insert the server refuses opens no editor; it is shown and the list stays.
    call.args.clear();
    v->MainTable = QStringLiteral("NoSuchTable");
    QTest::mouseClick(v->Manipulatedbffull->cmbAdd, Qt::LeftButton);
    EXPECT_EQ(v->NewId, 0);
    EXPECT_TRUE(call.args.isEmpty()) << "no edit form";
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith(viewer::kAddFailed)) << ui.messages.first().toStdString();
    EXPECT_EQ(current(*v), 5);
}

// Edit (F3 or the button): the editor gets the key and the type code; the list is read again
// and stands on the edited row.
TEST_F(ServerViewer, EditRoundTrips)
{
    EditCall call;
    registerEditForm(&call, &db);
    auto v = open();
    ASSERT_TRUE(list()->locate("Id = 4001"));
    v->oGrid->syncToAlias();
    call.writeFamil = QStringLiteral("Исправлено");
    QTest::keyClick(v->oGrid, Qt::Key_F3);
    EXPECT_EQ(call.args, (QVariantList{qint64(4001), QStringLiteral("PEOPLE")}));
    EXPECT_EQ(qint64(core::globals().pnIdEdit), 4001);
    EXPECT_EQ(current(*v), 4001);
    EXPECT_EQ(list()->field("Famil").toString().trimmed(), "Исправлено");
    call.writeFamil = QStringLiteral("Снова");
    QTest::mouseClick(v->Manipulatedbffull->cmbLocate, Qt::LeftButton);
    EXPECT_EQ(list()->field("Famil").toString().trimmed(), "Снова");
}

// Delete asks first; the list stands on the next row, after the last row on the one before; a
// delete the server refuses is shown and the list stays as it was.
TEST_F(ServerViewer, DeleteRoundTrips)
{
    auto v = open(QStringLiteral("Id <= 9"));
    ASSERT_EQ(rows(), 9);
    struct Case
    {
        qint64 on;
        bool yes;
        qint64 after;
        qint64 rows;
        bool gone;
    };
    const Case cases[] = {
        {5, false, 5, 9, false}, // No: nothing changes
        {5, true, 6, 8, true},   // the next row
        {9, true, 8, 7, true},   // the last row: the one before
        {3, true, 3, 7, false},  // refused by the server: shown, the list as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        ui.messages.clear();
        ui.answers = {c.yes};
        ASSERT_TRUE(list()->locate("Id = ?", {Value::integer(c.on)}));
        v->oGrid->syncToAlias();
        QTest::mouseClick(v->Manipulatedbffull->cmbDel, Qt::LeftButton);
        EXPECT_EQ(ui.questions.last(), viewer::kDeleteQuestion);
        EXPECT_EQ(current(*v), c.after);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM People WHERE Id = ?", {Value::integer(c.on)}).toInt(), c.gone ? 0 : 1);
        if (c.on == 3) {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_TRUE(ui.messages.first().startsWith(viewer::kDeleteFailed)) << ui.messages.first().toStdString();
            EXPECT_TRUE(ui.messages.first().contains("foreign key", Qt::CaseInsensitive)) << ui.messages.first().toStdString();
        } else {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
        }
        EXPECT_EQ(v->oGrid->currentIndex().column(), 0) << "the first column takes the focus";
    }
    // Deleting the only row leaves an empty list.
    auto one = open(QStringLiteral("Id = 2"));
    ui.answers = {true};
    QTest::mouseClick(one->Manipulatedbffull->cmbDel, Qt::LeftButton);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(one->currentId(), 0);
}

// A query the server refuses is shown, and the list keeps its rows, its row and its marks.
TEST_F(ServerViewer, FailedQueryLeavesTheListAsItWas)
{
    auto v = open();
    ASSERT_TRUE(list()->locate("Id = 11"));
    v->oGrid->syncToAlias();
    key(*v, Qt::Key_Insert); // marks 11, stands on 13
    ASSERT_TRUE(db.exec("DROP VIEW VW_People"));
    QTest::mouseClick(v->Manipulatedbffull->cmdRefresh, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith(viewer::kQueryFailed)) << ui.messages.first().toStdString();
    EXPECT_EQ(rows(), 5000);
    EXPECT_EQ(current(*v), 13);
    EXPECT_EQ(v->ListSelectedRecord(), "'11'");
    EXPECT_EQ(v->oGrid->model()->rowCount(), 5000);
}

// The keyboard: arrows walk the rows, typed letters search the active column, Ins marks and moves
// on, and the current row's highlight follows its mark.
TEST_F(ServerViewer, KeyboardWalk)
{
    auto v = open();
    v->activateWindow();
    v->oGrid->setFocus();
    key(*v, Qt::Key_Down);
    key(*v, Qt::Key_Down);
    EXPECT_EQ(current(*v), 5);
    key(*v, Qt::Key_Up);
    EXPECT_EQ(current(*v), 3);
    EXPECT_EQ(v->currentRowColor(), viewer::kCurrentGrey);
    for (const char* c : {"Ф", "а", "м", "0", "0", "1", "0", "1"})
        key(*v, 0, Qt::NoModifier, QString::fromUtf8(c));
    EXPECT_EQ(v->cSearch, "Фам00101");
    EXPECT_EQ(current(*v), 101);
    EXPECT_EQ(v->txtShowSearch->text(), "Фам00101");
    key(*v, Qt::Key_Insert);
    EXPECT_EQ(current(*v), 103);
    key(*v, Qt::Key_Up);
    EXPECT_EQ(current(*v), 101);
    EXPECT_EQ(v->currentRowColor(), viewer::kCurrentMarked) << "a marked current row";
    uitest::screenshot(v.get(), "ServerViewerMarked");
    key(*v, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(*v), 9999);
    key(*v, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(*v), 1);
}

// The print menu: the two export bars always, then the registers of the list's type code by
// name; a register bar hands its key, the list cursor and the view to `Reports`.
TEST_F(ServerViewer, PrintMenuOffersTheViewsRegisters)
{
    ASSERT_TRUE(db.exec("INSERT INTO HB_Reports (Id, TBP, Name) VALUES (1, ' people ', 'Список б'), "
                        "(2, 'PEOPLE', ' Список а'), (3, 'OTHER', 'Чужой')"));
    auto v = open();
    QMenu menu;
    v->PrintMenuCreate(&menu);
    QStringList bars;
    for (QAction* a : menu.actions())
        bars << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(bars, (QStringList{viewer::kPrintAll, "-", viewer::kPrintMarked, "-", "Список а", "Список б"}));
    QVariantList got;
    ui::registerForm(viewer::kReportsForm, QStringLiteral("ofrmReports"), [&](const ui::FormArgs& a) {
        got = a;
        return QVariant(true);
    });
    menu.actions().at(5)->trigger();
    EXPECT_EQ(got, (QVariantList{qint64(1), true, kView, kView}));

    v->TBP = QStringLiteral("NONE");
    QMenu plain;
    v->PrintMenuCreate(&plain);
    EXPECT_EQ(plain.actions().size(), 3) << "the export bars only";
}

// Without a source, or with a source that is not there, the list does not open.
TEST_F(ServerViewer, MissingSourceOpensNothing)
{
    {
        viewer v;
        EXPECT_FALSE(v.Init());
        EXPECT_EQ(v.NameTableSource, viewer::kDefaultSource);
        EXPECT_EQ(ui.messages, (QStringList{viewer::kSourceMissing + "VW_ListPerson"}));
    }
    ui.messages.clear();
    {
        viewer v;
        v.NameTableSource.clear();
        EXPECT_FALSE(v.Init());
        EXPECT_EQ(ui.messages, (QStringList{viewer::kNoSource}));
    }
    ui.messages.clear();
    EXPECT_FALSE(ui::oracle::viewer::openList({QStringLiteral("VW_Nothing"), QString(), QString(), QString()}));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui::findWindow("View_VW_Nothing"), nullptr);
}
