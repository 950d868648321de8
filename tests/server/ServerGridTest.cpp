// The server grid on the private MariaDB: a view of 10 000 rows shown with the list's condition and
// the user's column filters, each user's columns (shown, width, order) kept in ViewFieldDesign and
// surviving a change of the view's metadata, the view's name matched whatever its letter case,
// fonts and heights in GridDesign, marks kept across a requery and the export of the marked rows.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/SqlErrorLog.h"
#include "core/startup/OtherProperties.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/OpenDocument.h"
#include "office/Session.h"
#include "ui/server/oracle/oform.h"
#include "ui/server/oracle/ogrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using engine::Value;
using servertest::ServerUiTest;
using ui::oracle::ViewColumn;

namespace {

// Row keys run from 1 to kRows without a gap, and the expected counts below rest on that. Codes
// are padded to five digits, which 10000 just fills, so comparing codes as text gives the same
// order as comparing keys.
constexpr int kRows = 10000;

// One ListViewField row without its Parent, which addMeta fills in from viewId.
struct MetaRow
{
    QString name;
    QString caption; // "<null>" for a null caption
    int visible, width, orders;
};

// The view's metadata as the administrator describes it.
const QVector<MetaRow> kPupilsMeta{{"Id", "Код", 0, 50, 1},
                                   {"Name", "ФИО", 1, 200, 2},
                                   {"Code", "Шифр", 1, 80, 3},
                                   {"Born", "Дата рождения", 1, 110, 4},
                                   {"Summa", "<null>", 1, 90, 5}};

// Stands in for the navigator and records what the grid tells it. Codes pile up in order of
// arrival, while recNo holds only the latest text, so a test reads it after its last move.
class RecordingNavigator : public ui::GridNavigatorSink
{
  public:
    void setCodeGrid(const QString& code) override { codes << code; }
    void Refresh() override { ++refreshes; }
    void setRecNoText(const QString& text) override { recNo = text; }
    QStringList codes;
    int refreshes = 0;
    QString recNo;
};

// A list window as the server list form builds it: a form named "viewer" holding the grid oGrid.
struct ListWindow
{
    // The form's name becomes the first part of the grid's code, so the default gives
    // VIEWER.OGRID. No columns or rows are loaded here: a test calls CreateColumn or
    // LoadGridDesign itself.
    ListWindow(const QString& form = "viewer")
    {
        f = new ui::oracle::oform(form);
        grid = new ui::oracle::ogrid(f);
        auto* l = new QVBoxLayout(f);
        l->addWidget(grid);
        f->resize(760, 420);
        grid->NameView = "VW_Pupils";
    }
    // The grid is a child of the form and goes with it. Closing the window this way is also what
    // stores changed heights, so a test that checks them puts the window in a block of its own.
    ~ListWindow() { delete f; }
    ui::oracle::oform* f;
    ui::oracle::ogrid* grid;
};

// Captions in the order shown. Hidden columns are not in the model at all: the five metadata rows
// with Id hidden give four captions, and the null caption of Summa gives an empty one.
QStringList headers(ui::oracle::ogrid* g)
{
    QStringList out;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        out << g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// Uses the same column numbers as headers(), so the two lists can be compared entry by entry.
QList<int> widths(ui::oracle::ogrid* g)
{
    QList<int> out;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        out << g->columnWidth(c);
    return out;
}

// Each test starts with 10 000 pupils, a view over them, the view's metadata and two users without
// a design row. The test itself logs on, because some tests must put rows into the design tables
// first.
class ServerGrid : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        clerk = db.createUser("clerk", "pw");
        other = db.createUser("other", "pw");
        // The column names are kept beside the three lists (the schema's stop-gap until it has it).
        if (db.scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                      "TABLE_NAME = 'ViewFieldDesign' AND COLUMN_NAME = 'Names'")
                .toInt() == 0) {
            // Added only when the column is absent, since a second ALTER with the same name would
            // fail the set-up.
            ASSERT_TRUE(db.exec("ALTER TABLE ViewFieldDesign ADD Names LONGTEXT NULL"))
                << db.error().toStdString();
        }
        // Note is left out of the view at first; the test of changed metadata brings it in later.
        ASSERT_TRUE(
            db.exec("CREATE TABLE Pupils (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(40), "
                    "Code VARCHAR(10), Born DATE, Summa DECIMAL(12,2), Note VARCHAR(40))"));
        // The INSERT below recurses once for each row, so the limit must be above kRows. It is a
        // session variable and has to be set on the connection that runs the INSERT.
        ASSERT_TRUE(db.exec("SET SESSION max_recursive_iterations = 100000"));
        // All columns follow from the key i, so expected values can be worked out by hand. Row 3
        // is "Ученик 3" with code 00003, born 2005-01-01 plus 3 days, that is 2005-01-04, and with
        // the sum 3.
        ASSERT_TRUE(
            db.exec(QString("INSERT INTO Pupils (Id, Name, Code, Born, Summa, Note) WITH RECURSIVE n(i) AS "
                            "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT i, "
                            "CONCAT('Ученик ', i), LPAD(i, 5, '0'), DATE_ADD('2005-01-01', INTERVAL i DAY), "
                            "i, CONCAT('примечание ', i) FROM n")
                        .arg(kRows)))
            << db.error().toStdString();
        ASSERT_TRUE(db.exec("CREATE VIEW VW_Pupils AS SELECT Id, Name, Code, Born, Summa FROM Pupils"));
        ASSERT_TRUE(db.exec("INSERT INTO ListView (Name) VALUES ('VW_Pupils')"));
        // The field rows point to their view by this key, so it must be read before the first
        // addMeta.
        viewId = db.scalar("SELECT Id FROM ListView WHERE Name = 'VW_Pupils'").toInt();
        for (const MetaRow& m : kPupilsMeta)
            addMeta(m);
    }
    // Takes viewId as the parent, so the ListView row has to exist. The function must return void
    // for ASSERT_TRUE to compile, and a failure leaves only this helper, not the calling test.
    void addMeta(const MetaRow& m)
    {
        ASSERT_TRUE(
            db.exec("INSERT INTO ListViewField (Parent, Name, Caption, Visible, Width, Orders) VALUES "
                    "(?, ?, ?, ?, ?, ?)",
                    {Value::integer(viewId), Value::text(m.name),
                     m.caption == "<null>" ? Value() : Value::text(m.caption), Value::integer(m.visible),
                     Value::integer(m.width), Value::integer(m.orders)}));
    }
    // Drops the connection of the user before, so one test can act as several users in turn. The
    // column filter table is made anew after the logon; a test that adds filters does so after
    // this call and before CreateColumn.
    void logOnAs(const QString& user)
    {
        core::serverDisconnect();
        logOn(user, "pw", "");
        ASSERT_TRUE(core::createFilterView());
    }
    // Reads one list of the user's design row. A column name cannot be bound as a value, so it is
    // put into the text; the user's name is bound in upper case. A row stored with a space before
    // the view's name is not found here.
    QString design(const QString& user, const QString& column)
    {
        return db
            .scalar(QString("SELECT %1 FROM ViewFieldDesign WHERE NameUser = ? AND NameView = 'VW_PUPILS'")
                        .arg(column),
                    {Value::text(user.toUpper())})
            .toString();
    }
    // Overwrites the three lists but not Names, so the entries must stay in the order of the names
    // already stored. It only updates: the user must have opened the view once, or there is no row
    // to change.
    void setDesign(const QString& user, const QString& visible, const QString& width, const QString& orders)
    {
        ASSERT_TRUE(db.exec(
            "UPDATE ViewFieldDesign SET Visible = ?, Width = ?, Orders = ? WHERE NameUser = ? AND "
            "NameView = 'VW_PUPILS'",
            {Value::text(visible), Value::text(width), Value::text(orders), Value::text(user.toUpper())}));
    }
    QString clerk, other;
    qint64 viewId = 0;
};

} // namespace

// Two conditions meet here. Summa equals the key, so "Summa > 2000" leaves 2001 to 10000, and the
// user's filter on Code cuts that at 5000: 5000 - 2000 = 3000 rows, the first of them 2001.
TEST_F(ServerGrid, AViewOfTenThousandRowsShowsTheFilteredRowsWithTheMetadataColumns)
{
    logOnAs(clerk);
    // The user's column filter of the view, as the filter editor leaves it.
    engine::Alias* fv = core::session().alias(core::kFilterView);
    ASSERT_NE(fv, nullptr);
    ASSERT_TRUE(fv->append({{"view", Value::text("VW_Pupils")},
                            {"field", Value::text("Code")},
                            {"caption", Value::text("Шифр")},
                            {"term", Value::text("Code <= '05000'")}}));
    // The filter row is written before the grid is opened, so that CreateColumn finds it.
    ASSERT_TRUE(core::UpdateRecord(*fv));
    ListWindow w;
    ASSERT_TRUE(w.grid->CreateColumn("Summa > 2000 @", 2500));
    w.f->show();
    uitest::screenshot(w.f, "ServerGrid");

    engine::Alias* list = core::session().alias("VW_Pupils");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->recCount(), 3000);
    EXPECT_EQ(w.grid->model()->rowCount(), 3000);
    EXPECT_EQ(list->field("Id").toInt(), 2500);
    EXPECT_EQ(w.grid->currentId(), 2500);
    EXPECT_EQ(headers(w.grid), QStringList({"ФИО", "Шифр", "Дата рождения", ""}));
    EXPECT_EQ(widths(w.grid), QList<int>({200, 80, 110, 90}));
    // RecNoView turns a column of the grid into its place in the metadata, counted from 1. Id is
    // hidden, so grid column 0 is Name, the second metadata row, and grid column 3 is Summa, the
    // fifth.
    EXPECT_EQ(w.grid->RecNoView(0), 2);
    EXPECT_EQ(w.grid->RecNoView(3), 5);
    // The text column keeps its leading zeros; the date column is a date.
    EXPECT_EQ(w.grid->model()->data(w.grid->model()->index(0, 1)).toString().trimmed(), "02001");
    EXPECT_EQ(list->schema().find("Born")->type, engine::FieldType::Date);
    // The first opening made the user's design row from the metadata, with the names beside it.
    EXPECT_EQ(design(clerk, "Visible"), "0,1,1,1,1");
    // The lists run parallel and include hidden columns: the first width, 50, is that of Id, which
    // the grid does not show.
    EXPECT_EQ(design(clerk, "Width"), "50,200,80,110,90");
    EXPECT_EQ(design(clerk, "Orders"), "1,2,3,4,5");
    EXPECT_EQ(design(clerk, "Names"), "Id,Name,Code,Born,Summa");
    // Every metadata row is registered once among the column filters; a null caption as "*".
    EXPECT_EQ(core::session()
                  .scalar("SELECT count(*) FROM FilterView WHERE upper(trim(\"view\")) = 'VW_PUPILS'")
                  .toInt(),
              5);
    EXPECT_EQ(
        core::session().scalar("SELECT trim(caption) FROM FilterView WHERE trim(field) = 'Summa'").toString(),
        "*");
    EXPECT_EQ(
        core::session().scalar("SELECT trim(type) FROM FilterView WHERE trim(field) = 'Born'").toString(),
        "D");
    // A hidden column is registered among the filters as well, with its visible mark at 0.
    EXPECT_EQ(core::session().scalar("SELECT visible FROM FilterView WHERE trim(field) = 'Id'").toInt(), 0);
    // The grid's fonts and heights row for the user, under the grid's code.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM GridDesign WHERE NAMEUSER = ? AND CODEGRID = 'VIEWER.OGRID'",
                        {Value::text(clerk)})
                  .toInt(),
              1);

    // A key that is not there leaves the list on its first row; the grid keeps its columns.
    ASSERT_TRUE(w.grid->CreateColumn("Summa > 2000 @", 9999));
    EXPECT_EQ(list->recCount(), 3000);
    EXPECT_EQ(w.grid->currentId(), 2001);
    // A view that gives no rows leaves the columns and no rows.
    ASSERT_TRUE(w.grid->CreateColumn("Summa < 0"));
    EXPECT_EQ(w.grid->model()->rowCount(), 0);
    EXPECT_EQ(w.grid->model()->columnCount(), 4);
    // The view was opened three times with different conditions, and still there is one design
    // row.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ViewFieldDesign").toInt(), 1);
}

TEST_F(ServerGrid, EachUserKeepsHisOwnWidthsHiddenColumnsAndOrder)
{
    logOnAs(clerk);
    {
        // The block closes the window before the next logon drops the connection its grid works
        // with.
        ListWindow w;
        ASSERT_TRUE(w.grid->CreateColumn(""));
        w.f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f));
        // The user drags the column wider: stored once he lets go.
        w.grid->horizontalHeader()->resizeSection(0, 240);
        // Two sizes in a row, as a drag gives them; the last one, 260, is the one that must be
        // stored.
        w.grid->horizontalHeader()->resizeSection(0, 260);
        // The width is stored some time after the resize, so the row is polled for up to 40 × 50
        // ms = 2 s. If the time runs out, the check after the loop shows what was stored instead.
        for (int i = 0; i < 40 && design(clerk, "Width") != "50,260,80,110,90"; ++i)
            QTest::qWait(50);
        EXPECT_EQ(design(clerk, "Width"), "50,260,80,110,90");
    }
    logOnAs(other);
    {
        ListWindow w;
        ASSERT_TRUE(w.grid->CreateColumn(""));
        // A new user starts from the metadata: Name is 200 wide here, not the 260 of the first
        // user.
        EXPECT_EQ(widths(w.grid), QList<int>({200, 80, 110, 90}));
        // The column set-up hides Born and puts Summa first.
        QVector<ViewColumn> columns;
        ASSERT_TRUE(ui::oracle::loadViewDesign("vw_pupils", &columns));
        // All five columns come back, the hidden Id among them, in metadata order: index 3 is Born
        // and index 4 is Summa.
        ASSERT_EQ(columns.size(), 5);
        columns[3].visible = 0;
        // Id has order 1 and Name order 2, so 0 sorts before both and Summa becomes the first
        // column shown.
        columns[4].orders = 0;
        ASSERT_TRUE(ui::oracle::saveViewDesign("VW_Pupils", columns));
        // The open grid takes up the saved design only when its columns are made again.
        ASSERT_TRUE(w.grid->CreateColumn(""));
        EXPECT_EQ(headers(w.grid), QStringList({"", "ФИО", "Шифр"}));
        // A resize marks the column shown and stores its width; the hidden column keeps its own.
        w.grid->setColumnWidth(2, 95);
        // The column resized is the third shown, after Summa and Name, and that is Code. Its 95
        // must land in Code's place in the lists, the third entry, which here is not found by
        // counting the lists in display order.
        EXPECT_EQ(w.grid->ViewFieldDesignSave(), ui::oracle::ogrid::SaveResult::Saved);
        EXPECT_EQ(design(other, "Visible"), "0,1,1,0,1");
        EXPECT_EQ(design(other, "Width"), "50,200,95,110,90");
    }
    logOnAs(clerk);
    ListWindow w;
    ASSERT_TRUE(w.grid->CreateColumn(""));
    EXPECT_EQ(headers(w.grid), QStringList({"ФИО", "Шифр", "Дата рождения", ""}));
    EXPECT_EQ(widths(w.grid), QList<int>({260, 80, 110, 90}));
    // One row for each user, however often either of them opened the view.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ViewFieldDesign").toInt(), 2);
}

// The lists are matched by column name here. By position, dropping Code from the middle would hand
// its width and place to Born and shift every column after it.
TEST_F(ServerGrid, AChangeOfTheMetadataAddsOrDropsOnlyThatColumnForEveryUser)
{
    struct Case
    {
        // Only a label: the real user names are known at run time, so the loop picks clerk or
        // other by it.
        const char* who;
        QStringList headers;
        QList<int> widths;
        QString visibleAfter, widthAfter, ordersAfter;
    };
    // Both users open the view once to get their design rows; setDesign could not change them
    // otherwise.
    logOnAs(clerk);
    {
        ListWindow w;
        ASSERT_TRUE(w.grid->CreateColumn(""));
    }
    logOnAs(other);
    {
        ListWindow w;
        ASSERT_TRUE(w.grid->CreateColumn(""));
    }
    // clerk: Name wider, Code hidden, Born before Name; other: Summa wider.
    setDesign(clerk, "0,1,0,1,1", "50,260,80,110,90", "1,4,2,3,5");
    setDesign(other, "0,1,1,1,1", "50,200,80,110,150", "1,2,3,4,5");
    // The administrator drops Code from the view's metadata and adds Note.
    ASSERT_TRUE(
        db.exec("CREATE OR REPLACE VIEW VW_Pupils AS SELECT Id, Name, Code, Born, Summa, Note FROM Pupils"));
    // Code stays a column of the view itself. The metadata rows alone decide that the grid no
    // longer shows it.
    ASSERT_TRUE(db.exec("DELETE FROM ListViewField WHERE Name = 'Code'"));
    addMeta({"Note", "Примечание", 1, 120, 6});

    // Orders are numbered afresh without gaps. The clerk's "1,4,2,3,5" loses the 2 of Code and
    // leaves 1,4,3,5 for Id, Name, Born and Summa; their ranks are 1,3,2,4, and Note follows as 5.
    // Widths lose the 80 of Code and gain the 120 of Note at the end, the rest unchanged.
    const Case cases[] = {
        {"clerk",
         {"Дата рождения", "ФИО", "", "Примечание"},
         {110, 260, 90, 120},
         "0,1,1,1,1",
         "50,260,110,90,120",
         "1,3,2,4,5"},
        {"other",
         {"ФИО", "Дата рождения", "", "Примечание"},
         {200, 110, 150, 120},
         "0,1,1,1,1",
         "50,200,110,150,120",
         "1,2,3,4,5"},
    };
    // The metadata was changed with plain SQL, so a user's old lists can be brought into line only
    // when he logs on or opens the view. That is why each user does both before his row is read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const QString user = QString(c.who) == "clerk" ? clerk : other;
        logOnAs(user);
        ListWindow w;
        ASSERT_TRUE(w.grid->CreateColumn(""));
        EXPECT_EQ(headers(w.grid), c.headers);
        EXPECT_EQ(widths(w.grid), c.widths);
        EXPECT_EQ(design(user, "Visible"), c.visibleAfter);
        EXPECT_EQ(design(user, "Width"), c.widthAfter);
        EXPECT_EQ(design(user, "Orders"), c.ordersAfter);
        EXPECT_EQ(design(user, "Names"), "Id,Name,Born,Summa,Note");
    }
}

TEST_F(ServerGrid, TheViewNameMatchesWhateverItsLetterCase)
{
    // Spaces around the name do not count either, a name that is merely the beginning of another
    // is a different one, and two empty names are the same.
    const struct
    {
        const char *a, *b;
        bool same;
    } names[] = {{"VW_Pupils", "vw_pupils", true},
                 {" VW_PUPILS ", "VW_Pupils", true},
                 {"VW_Pupils", "VW_Pupil", false},
                 {"", "", true}};
    for (const auto& n : names)
        EXPECT_EQ(ui::oracle::sameViewName(n.a, n.b), n.same) << n.a << "|" << n.b;

    // The metadata and the user's row were written by hand in other letter cases.
    ASSERT_TRUE(db.exec("UPDATE ListView SET Name = ' vw_pupils ' WHERE Id = ?", {Value::integer(viewId)}));
    // The user's name is in lower case too, and Names is not given, so the lists are taken by
    // position: the third entry, 0, hides Code.
    ASSERT_TRUE(db.exec("INSERT INTO ViewFieldDesign (NameUser, NameView, Visible, Width, Orders) VALUES "
                        "(?, ' vw_Pupils', '0,1,0,1,1', '50,210,80,110,90', '1,2,3,4,5')",
                        {Value::text(clerk.toLower())}));
    logOnAs(clerk);
    ListWindow w;
    ASSERT_TRUE(w.grid->CreateColumn(""));
    EXPECT_EQ(headers(w.grid), QStringList({"ФИО", "Дата рождения", ""}));
    EXPECT_EQ(widths(w.grid), QList<int>({210, 110, 90}));
    // Saving wrote the user's own row, never a second one with empty lists.
    w.grid->setColumnWidth(0, 230);
    EXPECT_EQ(w.grid->ViewFieldDesignSave(), ui::oracle::ogrid::SaveResult::Saved);
    // The reads after this one name neither user nor view; with a single row in the table they can
    // only meet that one.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ViewFieldDesign").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT Width FROM ViewFieldDesign").toString(), "50,230,80,110,90");
    EXPECT_EQ(db.scalar("SELECT Visible FROM ViewFieldDesign").toString(), "0,1,0,1,1");
}

// If a failed read passed for "no row yet", the metadata's defaults could be saved over the user's
// own lists. The test makes the read fail and then checks that his lists are as he left them.
TEST_F(ServerGrid, AFailedDesignReadIsReportedAndChangesNoRow)
{
    logOnAs(clerk);
    {
        ListWindow w;
        ASSERT_TRUE(w.grid->CreateColumn(""));
    }
    setDesign(clerk, "0,1,0,1,1", "50,260,80,110,90", "1,2,3,4,5");
    // With the table renamed, each statement on it fails while the rest of the database goes on
    // working.
    ASSERT_TRUE(db.exec("RENAME TABLE ViewFieldDesign TO ViewFieldDesignAway"));
    {
        ListWindow w;
        ASSERT_TRUE(w.grid->CreateColumn(""));
        // The metadata's own columns; the failure is in the failed-command log.
        EXPECT_EQ(headers(w.grid), QStringList({"ФИО", "Шифр", "Дата рождения", ""}));
        // Read before the save is tried, so the entry comes from opening the view and not from the
        // save.
        const core::SqlErrorEntry e = core::sqlErrorEntry();
        EXPECT_TRUE(e.valid);
        EXPECT_TRUE(e.textSql.contains("ViewFieldDesign")) << e.textSql.toStdString();
        w.grid->setColumnWidth(0, 300);
        // The grid shows default columns here, not the user's, so a changed width must not be
        // stored.
        EXPECT_EQ(w.grid->ViewFieldDesignSave(), ui::oracle::ogrid::SaveResult::NothingSaved);
    }
    // The table is still away, and the write reports its failure as false.
    EXPECT_FALSE(ui::oracle::writeViewDesign(-1, {}, true));
    // The window is already closed, so nothing it does on closing can reach the restored table.
    // design() needs the old name back before it can read.
    ASSERT_TRUE(db.exec("RENAME TABLE ViewFieldDesignAway TO ViewFieldDesign"));
    EXPECT_EQ(design(clerk, "Visible"), "0,1,0,1,1");
    EXPECT_EQ(design(clerk, "Width"), "50,260,80,110,90");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ViewFieldDesign").toInt(), 1);
}

TEST_F(ServerGrid, ListsWrittenWithoutNamesAreTakenByPositionAndGetTheirNames)
{
    ASSERT_TRUE(db.exec("INSERT INTO ViewFieldDesign (NameUser, NameView, Visible, Width, Orders) VALUES "
                        "(?, 'VW_PUPILS', '0,1,1,0,1', '50,240,80,110,90', '1,3,2,4,5')",
                        {Value::text(clerk.toUpper())}));
    logOnAs(clerk);
    ListWindow w;
    ASSERT_TRUE(w.grid->CreateColumn(""));
    // The orders "1,3,2,4,5" put Code (2) before Name (3), and the fourth entry of Visible hides
    // Born, so Code, Name and Summa are left.
    EXPECT_EQ(headers(w.grid), QStringList({"Шифр", "ФИО", ""}));
    EXPECT_EQ(widths(w.grid), QList<int>({80, 240, 90}));
    // Opening the view is enough to fill in the names; no save is called for here.
    EXPECT_EQ(design(clerk, "Names"), "Id,Name,Code,Born,Summa");
    EXPECT_EQ(design(clerk, "Orders"), "1,3,2,4,5");
}

TEST_F(ServerGrid, MarksSurviveARequeryWhereTheirRowsAreStillThere)
{
    logOnAs(clerk);
    ListWindow w;
    ASSERT_TRUE(w.grid->CreateColumn("Id <= 20"));
    // Marks are kept by row key with a colour, not by row number, so they can be found again after
    // rows have moved.
    w.grid->restoreMarks(
        {{5, ui::oracle::kMarkedColor}, {7, ui::oracle::kMarkedColor}, {9, ui::oracle::kMarkedColor}});
    EXPECT_EQ(w.grid->marks().size(), 3);
    // Deleted behind the grid's back: the grid learns of it only by the requery.
    ASSERT_TRUE(db.exec("DELETE FROM Pupils WHERE Id = 7"));
    ASSERT_TRUE(w.grid->Requery(9));
    const QHash<qint64, qint64> marks = w.grid->marks();
    EXPECT_EQ(marks.size(), 2);
    EXPECT_EQ(marks.value(5), ui::oracle::kMarkedColor);
    EXPECT_EQ(marks.value(9), ui::oracle::kMarkedColor);
    EXPECT_EQ(w.grid->currentId(), 9);
    EXPECT_EQ(core::session().alias("VW_Pupils")->recCount(), 19);
    // The marked rows paint in their mark colour.
    const int row5 = 4;
    EXPECT_EQ(w.grid->model()->data(w.grid->model()->index(row5, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(0, 140, 255));
    // A condition that leaves a marked row out drops its mark; the others stay.
    ASSERT_TRUE(w.grid->CreateColumn("Id > 6 And Id <= 20"));
    // Key 5 falls outside the condition and 7 is deleted, so of the three marks only 9 is left.
    EXPECT_EQ(w.grid->marks().keys(), QList<qint64>({9}));
    // With KeepMarks off, the next requery clears the marks even though their rows are still
    // there.
    w.grid->KeepMarks = false;
    ASSERT_TRUE(w.grid->Requery());
    EXPECT_TRUE(w.grid->marks().isEmpty());
    // Every row of the whole view marked ("+") keeps its mark through a requery.
    w.grid->KeepMarks = true;
    ASSERT_TRUE(w.grid->CreateColumn(""));
    QHash<qint64, qint64> all;
    // Row 7 was deleted above, so it is left out and kRows - 1 = 9999 marks are expected.
    for (qint64 id = 1; id <= kRows; ++id)
        if (id != 7) all.insert(id, ui::oracle::kMarkedColor);
    w.grid->restoreMarks(all);
    ASSERT_TRUE(w.grid->Requery());
    EXPECT_EQ(w.grid->marks().size(), kRows - 1);
}

// The code is the key of the grid's row in GridDesign, so it must not change while the grid lives.
// It is made of the object names from the form down to the grid, in upper case and joined by dots.
TEST_F(ServerGrid, TheGridCodeRunsFromItsFormAndStaysWhenTheFormIsRenamed)
{
    ui::oracle::oform f("viewer");
    auto* page = new QWidget(&f);
    page->setObjectName("Page1");
    auto* direct = new ui::oracle::ogrid(&f);
    auto* nested = new ui::oracle::ogrid(page, "grdChildren");
    // Without a parent the code is the grid's own name alone.
    auto* loose = new ui::oracle::ogrid(nullptr, "Solo");
    EXPECT_EQ(direct->CodeGrid(), "VIEWER.OGRID");
    EXPECT_EQ(nested->CodeGrid(), "VIEWER.PAGE1.GRDCHILDREN");
    EXPECT_EQ(loose->CodeGrid(), "SOLO");
    // The codes have been read once by now; the new form name must not show in them.
    f.setObjectName("View_VW_Pupils");
    EXPECT_EQ(direct->CodeGrid(), "VIEWER.OGRID");
    EXPECT_EQ(nested->CodeGrid(), "VIEWER.PAGE1.GRDCHILDREN");
    // The only grid here without a parent to delete it; the others go with the form.
    delete loose;
}

TEST_F(ServerGrid, FontsAndHeightsComeFromGridDesignAndHeightsAreStoredAtClose)
{
    logOnAs(clerk);
    // The code is in lower case and the font name has spaces around it; the grid must find the row
    // all the same and trim the name.
    ASSERT_TRUE(
        db.exec("INSERT INTO GridDesign (NAMEUSER, CODEGRID, FontName, FontSize, FontBold, FontItalic, "
                "HeaderHeight, RowHeight) VALUES (?, 'viewer.ogrid', ' DejaVu Sans ', 12, 1, 0, 30, 26)",
                {Value::text(clerk)}));
    {
        ListWindow w;
        // The design loads on its own, without CreateColumn or a shown window.
        ASSERT_TRUE(w.grid->LoadGridDesign());
        EXPECT_EQ(w.grid->font().family(), "DejaVu Sans");
        EXPECT_EQ(w.grid->font().pointSize(), 12);
        EXPECT_TRUE(w.grid->font().bold());
        EXPECT_FALSE(w.grid->font().italic());
        EXPECT_EQ(w.grid->horizontalHeader()->height(), 30);
        EXPECT_EQ(w.grid->verticalHeader()->defaultSectionSize(), 26);
        // A font change alone is not written at close.
        QFont f = w.grid->font();
        f.setPointSize(14);
        w.grid->setFont(f);
        // True here means no failure, not that something was written: the stored size is still 12.
        EXPECT_TRUE(w.grid->SaveGridDesign());
        EXPECT_EQ(db.scalar("SELECT FontSize FROM GridDesign").toInt(), 12);
        // A height change is, with the present fonts.
        w.grid->verticalHeader()->setDefaultSectionSize(28);
    }
    // Written while the window was being closed. The changed height makes the grid store the row,
    // and the font size 14 set earlier goes along with it.
    EXPECT_EQ(db.scalar("SELECT RowHeight FROM GridDesign").toInt(), 28);
    EXPECT_EQ(db.scalar("SELECT FontSize FROM GridDesign").toInt(), 14);
    // The row found as 'viewer.ogrid' was updated; no second one was made under the upper-case
    // code.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM GridDesign").toInt(), 1);
}

TEST_F(ServerGrid, TheNavigatorShowsTheRowNumberAfterARowChange)
{
    logOnAs(clerk);
    RecordingNavigator nav;
    // The navigator is one for all grids and is held by pointer, so it is taken off again at the
    // end of the test, before nav goes out of scope.
    ui::setGridNavigator(&nav);
    ListWindow w;
    w.grid->SaveColumn = true;
    ASSERT_TRUE(w.grid->CreateColumn("Id <= 120"));
    w.f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f));
    w.grid->setFocus();
    // The list opens on key 1, so four steps down end on key 5, the fifth of 120 rows.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(w.grid, Qt::Key_Down);
    EXPECT_EQ(w.grid->currentId(), 5);
    EXPECT_EQ(nav.recNo, "5 / 120");
    EXPECT_TRUE(nav.codes.contains("VIEWER.OGRID"));
    ui::setGridNavigator(nullptr);
}

TEST_F(ServerGrid, TheExportWritesAllOrOnlyTheMarkedRowsAsText)
{
    // Set before the first export, so that the office runs without a window.
    office::Session::instance().options().display = office::SessionOptions::Display::Headless;
    if (!QFileInfo(QStringLiteral(QUORVEL_LO_PROGRAM_DIR "/soffice")).isExecutable())
        GTEST_SKIP() << "LibreOffice is not installed here";
    logOnAs(clerk);
    ListWindow w;
    w.f->setWindowTitle("Ученики");
    // Stands on row 3, which is never marked, so the check at the end of each case can tell
    // whether the export moved the current row.
    ASSERT_TRUE(w.grid->CreateColumn("Id <= 30", 3));
    w.grid->PrintMode = "Save";
    const struct
    {
        const char* file;
        bool marked;
        QHash<qint64, qint64> marks;
        // For the full export only the first two are listed. One row is marked there as well, to
        // show that Print(false) pays no heed to marks.
        QStringList codes; // the exported rows' Code cells
    } cases[] = {{"marked.ods",
                  true,
                  {{7, ui::oracle::kMarkedColor}, {12, ui::oracle::kMarkedColor}},
                  {"00007", "00012"}},
                 {"none-marked.ods", true, {}, {}},
                 {"all.ods", false, {{7, ui::oracle::kMarkedColor}}, {"00001", "00002"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(w.grid->Requery(3));
        // A requery with KeepMarks off drops the marks of the case before; it is turned on again
        // before this case sets its own.
        w.grid->KeepMarks = false;
        ASSERT_TRUE(w.grid->Requery(3));
        w.grid->KeepMarks = true;
        w.grid->restoreMarks(c.marks);
        w.grid->PrintFile = dir.filePath(c.file);
        ASSERT_TRUE(w.grid->Print(c.marked)) << office::lastError().toStdString();
        QVector<QStringList> rows;
        QString error;
        bool read = false;
        // The name of the first sheet depends on the language of the office, so both are tried
        // until one can be read.
        for (const char* sheet : {"Лист1", "Sheet1"})
            if (!read) read = office::readSheetTexts(w.grid->PrintFile, sheet, &rows, &error);
        ASSERT_TRUE(read) << error.toStdString();
        // The title, an empty row, the captions, then the rows.
        ASSERT_GE(rows.size(), 3);
        EXPECT_EQ(rows[0].value(0), "Ученики");
        EXPECT_EQ(rows[2].value(0).trimmed(), "ФИО");
        // The exported captions have two spaces on each side, unlike those of the grid.
        EXPECT_EQ(rows[2].value(1), "  Шифр  ");
        // Without a marked row the data frame still takes row 4, empty.
        const int dataRows = c.marked ? int(qMax<qsizetype>(1, c.codes.size())) : 30;
        // Three rows come before the data: two marked rows give 5 in all, no marked row gives 4,
        // and the full export of 30 gives 33.
        EXPECT_EQ(rows.size(), 3 + dataRows);
        if (c.codes.isEmpty() && rows.size() > 3) {
            EXPECT_TRUE(rows[3].join("").trimmed().isEmpty());
        }
        // Bounded by both sizes, so a sheet that is too short fails at the count above instead of
        // being read past its end.
        for (int i = 0; i < c.codes.size() && 3 + i < rows.size(); ++i)
            EXPECT_EQ(rows[3 + i].value(1), c.codes.at(i)); // text, with its leading zeros
        if (!c.codes.isEmpty() && rows.size() > 3) {
            // Code and name come from the same key: "00007" as a number is 7, so the name must be
            // "Ученик 7".
            EXPECT_EQ(rows[3].value(0), "Ученик " + QString::number(c.codes.first().toInt()));
        }
        // The current row stays where it was.
        EXPECT_EQ(w.grid->currentId(), 3);
    }
}

TEST_F(ServerGrid, TheConditionsValuesAreBoundAndKeptForTheRequery)
{
    logOnAs(clerk);
    ListWindow w;
    // Each case: the condition, its values, the keys of the rows shown.
    const struct
    {
        const char* where;
        // One value for each question mark, in the order they stand in the condition.
        QVector<Value> params;
        QList<qint64> ids;
    } cases[] = {
        {"Name = ? Or Code = ?", {Value::text("Ученик 5"), Value::text("00007")}, {5, 7}},
        {"Where Id Between ? And ?", {Value::integer(10), Value::integer(12)}, {10, 11, 12}},
        {"Born = ?", {Value::date(QDate(2005, 1, 4))}, {3}},
        // A value is a value, never statement text: no row has that name, and the view stays.
        {"Name = ?", {Value::text("x' Or '1' = '1")}, {}},
        {"Name = ?", {Value::text("'; DROP VIEW VW_Pupils; --")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(w.grid->CreateColumn(c.where, 0, c.params));
        engine::Alias* list = core::session().alias("VW_Pupils");
        ASSERT_NE(list, nullptr);
        QList<qint64> ids;
        // Walks the list itself rather than the grid's model, and stops at the end or at a step
        // that fails. The list is left off its rows, so the requery below has to find its place by
        // key.
        for (bool ok = list->goTop(); ok && !list->eof(); ok = list->skip(1))
            ids << list->field("Id").toInt();
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(w.grid->model()->rowCount(), c.ids.size());
        // Holds for the cases without rows too: the type does not depend on there being a date to
        // look at.
        EXPECT_EQ(list->schema().find("Born")->type, engine::FieldType::Date);
        // A requery asks the same again, standing on the row asked for.
        if (!c.ids.isEmpty()) {
            // Only the key is passed, so the condition and its values must come from what the grid
            // kept.
            ASSERT_TRUE(w.grid->Requery(c.ids.last()));
            EXPECT_EQ(w.grid->model()->rowCount(), c.ids.size());
            EXPECT_EQ(w.grid->currentId(), c.ids.last());
        }
    }
    // Counted on the server: the view is still there with its rows after the value that spelled
    // out a DROP.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM VW_Pupils").toInt(), kRows);
    // A value too few is the server's refusal: the grid keeps what it showed.
    ASSERT_TRUE(w.grid->CreateColumn("Id <= ?", 0, {Value::integer(3)}));
    EXPECT_FALSE(w.grid->CreateColumn("Id <= ? And Id > ?", 0, {Value::integer(3)}));
    // These are the three rows of the call before, keys 1 to 3.
    EXPECT_EQ(w.grid->model()->rowCount(), 3);
    EXPECT_EQ(w.grid->lastParams().size(), 1);
}

// An edit is held back until the list leaves its row. The grid must show the new text in the row
// that was left, whichever side started the move.
TEST_F(ServerGrid, ARowChangedBeforeAMoveShowsItsNewValueWhoeverMoves)
{
    logOnAs(clerk);
    // Each case moves off the changed first row its own way.
    const struct
    {
        const char* how;
        std::function<void(ui::oracle::ogrid*)> move;
    } cases[] = {
        {"the keyboard", [](ui::oracle::ogrid* g) { QTest::keyClick(g, Qt::Key_Down); }},
        {"code, the grid following",
         [](ui::oracle::ogrid* g) {
             // The list moves first without the grid knowing; syncToAlias then brings the grid's
             // current row after it.
             ASSERT_TRUE(g->alias()->skip(1));
             g->syncToAlias();
         }},
        {"a requery of the same rows",
         [](ui::oracle::ogrid* g) {
             // The list is already on the second row when the grid is refreshed, and the grid must
             // stay there with it.
             ASSERT_TRUE(g->alias()->skip(1));
             g->Refresh();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ListWindow w;
        ASSERT_TRUE(w.grid->CreateColumn("Id <= 30", 1));
        w.f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f));
        auto* m = w.grid->model();
        // True for every case although the one before typed another name in this row: the edit
        // stays in the list on this side, and CreateColumn reads the view from the server again.
        ASSERT_EQ(m->data(m->index(0, 0)).toString(), "Ученик 1");
        // Typed in the cell as the user does.
        w.grid->setFocus();
        w.grid->setCurrentIndex(m->index(0, 0));
        QTest::keyClick(w.grid, Qt::Key_F2);
        // F2 opens the cell's editor and gives it the focus, so it is found that way; the result
        // is null if no line editor opened.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        uitest::typeText(editor, "Новиков");
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt commits the text and closes the editor through a queued call after Return, so events
        // must run before the list has the change.
        QCoreApplication::processEvents();
        // Without a change still waiting here the move would have nothing to write, and the case
        // would prove nothing.
        ASSERT_TRUE(w.grid->alias()->hasPendingChange());
        c.move(w.grid);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.grid->alias()->hasPendingChange());
        // Each way of moving goes one row down from key 1.
        EXPECT_EQ(w.grid->currentId(), 2);
        EXPECT_EQ(m->data(m->index(0, 0)).toString(), "Новиков");
        EXPECT_EQ(m->data(m->index(1, 0)).toString(), "Ученик 2");
        uitest::screenshot(w.f, "ServerGridMovedOff");
    }
}
