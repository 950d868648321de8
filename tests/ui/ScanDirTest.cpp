// The month-folder scanner over month databases DATE/Quorvel/<yyyy_mm>/Quorvel.db: the order
// of the months of a range, the summary cursors with the month of each row, rows marked deleted
// left out, the months and tables that are not there reported, and the cursors' lifetime.
#include "UiTestSupport.h"

#include "core/Lookups.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/scandir.h"

#include <memory>

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;
using uitest::UiTest;

// Serves for streets as well as towns. The deleted mark defaults to false, so a row list names it
// only for the row that needs it.
struct Town
{
    qint64 id;
    QString name;
    bool deleted = false;
};

engine::Schema townSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 30));
    return s;
}

engine::Schema streetSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 40));
    s.append(Field::make("Town", FieldType::Integer));
    return s;
}

// The rows of a cursor in record order, each as "Id Name FromDir".
QStringList rowsOf(const QString& cursor)
{
    QStringList out;
    engine::Alias* a = core::session().alias(cursor);
    // A missing cursor yields a marker row and not an empty list, so it cannot pass for a cursor
    // that exists but has no rows.
    if (!a) return {"<no cursor>"};
    // Both conditions are needed: ok stops the loop when a move fails, and eof stops it when the
    // position has run past the last row, which for an empty cursor is at once.
    for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip())
        out << QStringLiteral("%1 %2 %3")
                   .arg(a->field("Id").toString().trimmed(), a->field("Name").toString().trimmed(),
                        a->field(ui::scandir::kFromDir).toString());
    return out;
}

int attachedDatabases()
{
    return int(core::session().scalar("SELECT count(*) FROM pragma_database_list").toDouble());
}

class ScanDirTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        core::Globals& g = core::globals();
        g.plSplitMonth = true;
        g.pcWorkDir = QStringLiteral("2011_01");
        // The months on disk: November 2010 with both tables (a town marked deleted), no
        // December, the working month January 2011 open as the program's database, and
        // February 2011 without the streets.
        makeMonth("2010_11", {{1, "Москва"}, {2, "Тверь", true}, {3, "Клин"}}, {{1, "Ленина"}});
        makeMonth("2011_01", {{1, "Москва"}, {4, "Дубна"}}, {{2, "Мира"}});
        makeMonth("2011_02", {{1, "Москва"}}, {}, false);

        engine::Session& s = core::session();
        // The base set-up already holds a container under this name, so it is closed before
        // January's file is opened as Quorvel. The two tables are then opened under their own
        // names, which lets the tests check that a scan leaves them open.
        ASSERT_TRUE(s.closeContainer("Quorvel"));
        ASSERT_NE(s.openContainer(monthPath("2011_01"), "Quorvel"), nullptr) << s.lastError().toStdString();
        for (const char* t : {"HB_Town", "HB_Street"})
            ASSERT_NE(s.use(QString::fromLatin1(t), QString(), "Quorvel"), nullptr)
                << s.lastError().toStdString();
    }

    QString monthPath(const QString& month) const
    {
        // The path comes from the program's own naming function, so the files are laid where the
        // program looks for a month. It is called only after the base set-up has prepared the
        // globals.
        return core::FullNameFile("Quorvel", "Quorvel", month, QString(), QStringLiteral(".db"));
    }

    // The file is built under the passing container name Making, which fill also relies on. It has
    // to be closed at the end, both to free the name for the next month and because January's file
    // is opened again as Quorvel.
    void makeMonth(const QString& month, const QVector<Town>& towns, const QVector<Town>& streets,
                   bool withStreets = true)
    {
        const QString path = monthPath(month);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(engine::Session::createContainerFile(path));
        engine::Session& s = core::session();
        engine::Container* c = s.openContainer(path, "Making");
        ASSERT_NE(c, nullptr) << s.lastError().toStdString();
        ASSERT_TRUE(c->createTable("HB_Town", townSchema()));
        // The values have to follow the column order of townSchema: Id, then Name.
        fill("HB_Town", towns, [](const Town& t) {
            return QVector<Value>{Value::integer(t.id), Value::text(t.name)};
        });
        if (withStreets) {
            ASSERT_TRUE(c->createTable("HB_Street", streetSchema()));
            fill("HB_Street", streets, [](const Town& t) {
                // The third column refers to a town and is always 1; the checks on the summary
                // read only the street's Id, Name and month.
                return QVector<Value>{Value::integer(t.id), Value::text(t.name), Value::integer(1)};
            });
        }
        ASSERT_TRUE(s.closeContainer("Making"));
    }

    template <class F> void fill(const QString& table, const QVector<Town>& rows, F values)
    {
        engine::Alias* a = core::session().use(table, "Filling", "Making");
        ASSERT_NE(a, nullptr) << core::session().lastError().toStdString();
        for (const Town& r : rows) {
            // Rows go in one at a time because deleteRow takes no row argument: it has to find the
            // alias standing on the row just appended.
            ASSERT_TRUE(a->appendRows({values(r)}));
            if (r.deleted) {
                ASSERT_TRUE(a->deleteRow());
            }
        }
        // The alias is released so that the next table can use the same name and the container can
        // be closed.
        core::session().close("Filling");
    }

    // The scanner has no parent widget, so the returned pointer is its sole owner, and letting it
    // go also closes the summary cursors.
    std::unique_ptr<ui::scandir> scanner(const QString& tables = QStringLiteral("HB_Town,HB_Street"))
    {
        auto s = std::make_unique<ui::scandir>();
        s->ListTable = tables;
        return s;
    }
};

TEST_F(ScanDirTest, VisitsTheMonthsOfARangeInOrder)
{
    struct Case
    {
        QString first, last;
        QStringList months;
    };
    QStringList fourteen;
    for (int i = 0; i < 14; ++i) {
        // m counts months with January 2010 as 1. For i = 0, m is 12, giving year 2010 + 11 / 12 =
        // 2010 and month 11 % 12 + 1 = 12; for i = 1, m is 13, giving 2011_01; for i = 13, m is
        // 25, giving 2012_01.
        const int m = 12 + i; // December 2010 onwards
        fourteen << QStringLiteral("%1_%2")
                        .arg(2010 + (m - 1) / 12)
                        .arg((m - 1) % 12 + 1, 2, 10, QLatin1Char('0'));
    }
    // A range that ends before it starts and a pair of empty strings both visit nothing, yet Start
    // still returns true. The fourteen-month case crosses two year ends.
    const QVector<Case> cases{
        {"2010_11", "2011_02", {"2010_11", "2010_12", "2011_01", "2011_02"}},
        {"2011_01", "2011_01", {"2011_01"}},
        {"2011_02", "2010_11", {}},
        {"2010_12", "2012_01", fourteen},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.first + ".." + c.last).toStdString());
        auto scan = scanner();
        scan->ShowProcent = true;
        QStringList visited;
        QVector<QVector<int>> progress;
        // Replacing the body step means no tables are gathered, so this test is about the order of
        // the months alone, and most of the fourteen need no folder on disk.
        scan->BodyFor->setActions([&](const QVariantList& args) {
            visited << args.value(0).toString();
            return QVariant();
        });
        QObject::connect(scan.get(), &ui::scandir::procent, [&](int n, int total, int y, int m) {
            progress.append({n, total, y, m});
        });
        EXPECT_TRUE(scan->Start(c.first, c.last));
        EXPECT_EQ(visited, c.months);
        // The sizes have to agree before the loop, which uses the index of a progress entry to
        // read c.months.
        ASSERT_EQ(progress.size(), c.months.size());
        for (int i = 0; i < progress.size(); ++i) {
            // The number starts at 1 and the total is the length of the range, missing months
            // included: in 2010_11 to 2011_02, December arrives as 2, 4, 2010, 12.
            EXPECT_EQ(progress[i][0], i + 1);
            EXPECT_EQ(progress[i][1], int(c.months.size()));
            EXPECT_EQ(
                QStringLiteral("%1_%2").arg(progress[i][2]).arg(progress[i][3], 2, 10, QLatin1Char('0')),
                c.months[i]);
        }
    }
}

TEST_F(ScanDirTest, NumbersAndTheFoldersOnDiskGiveTheSameRanges)
{
    const QStringList expected{"2010_11", "2010_12", "2011_01", "2011_02"};
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form);
        auto scan = scanner();
        QStringList visited;
        scan->BodyFor->setActions([&](const QVariantList& args) {
            visited << args.value(0).toString();
            return QVariant();
        });
        // The folders on disk run from 2010_11 to 2011_02; the missing December is visited too.
        EXPECT_TRUE(form == 0 ? scan->Start(2010, 11, 2011, 2) : scan->Start());
        EXPECT_EQ(visited, expected);
    }
}

TEST_F(ScanDirTest, GathersTheUndeletedRowsOfEveryMonthWithTheirMonth)
{
    auto scan = scanner();
    // December and February's streets are missing on purpose, so the message about gaps is
    // switched off where it is not the subject.
    scan->ReportMissing = false;
    ASSERT_TRUE(scan->Start("2010_11", "2011_02"));

    // Defaults: the aliases are the tables, the databases the program's own.
    EXPECT_EQ(scan->aliasNames(), QStringList({"HB_Town", "HB_Street"}));
    EXPECT_EQ(scan->databases(), QStringList({"Quorvel", "Quorvel"}));

    engine::Alias* towns = core::session().alias("SvodHB_Town");
    ASSERT_NE(towns, nullptr);
    ASSERT_TRUE(towns->isCursor());
    const engine::Schema& schema = towns->schema();
    // The summary has the table's own two columns plus one for the month. That one is 7 characters
    // wide, exactly the length of 2010_11.
    ASSERT_EQ(schema.size(), 3);
    EXPECT_EQ(schema.at(0).name, "Id");
    EXPECT_EQ(schema.at(1).name, "Name");
    EXPECT_EQ(schema.at(1).width, 30);
    EXPECT_EQ(schema.at(2).name, ui::scandir::kFromDir);
    EXPECT_EQ(schema.at(2).type, FieldType::Character);
    EXPECT_EQ(schema.at(2).width, 7);

    // Тверь is marked deleted in November; Москва is in three months and gives three rows.
    EXPECT_EQ(rowsOf("SvodHB_Town"), QStringList({"1 Москва 2010_11", "3 Клин 2010_11", "1 Москва 2011_01",
                                                  "4 Дубна 2011_01", "1 Москва 2011_02"}));
    // Of the four months only two give streets: December is not there at all and February has no
    // such table.
    EXPECT_EQ(rowsOf("SvodHB_Street"), QStringList({"1 Ленина 2010_11", "2 Мира 2011_01"}));
}

TEST_F(ScanDirTest, LeavesOutDeletedRowsWhateverTheDeletedRowsSetting)
{
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        // The setting decides whether rows marked deleted are visible to ordinary reading, so the
        // scanner must filter them itself: Тверь has to stay out under both values.
        core::session().setShowDeleted(show);
        auto scan = scanner("HB_Town");
        scan->ReportMissing = false;
        ASSERT_TRUE(scan->Start("2010_11", "2010_11"));
        EXPECT_EQ(rowsOf("SvodHB_Town"), QStringList({"1 Москва 2010_11", "3 Клин 2010_11"}));
    }
}

TEST_F(ScanDirTest, AnAliasOfItsOwnNamesTheCursor)
{
    // The working month's table is opened a second time under another alias. The cursor is named
    // Svod plus the alias, so SvodTown appears and nothing is created under the table's name.
    ASSERT_NE(core::session().use("HB_Town", "Town", "Quorvel"), nullptr);
    auto scan = scanner("HB_Town");
    scan->ListAlias = "Town";
    scan->ReportMissing = false;
    ASSERT_TRUE(scan->Start("2011_01", "2011_02"));
    EXPECT_EQ(scan->cursorName(0), "SvodTown");
    EXPECT_EQ(rowsOf("SvodTown"), QStringList({"1 Москва 2011_01", "4 Дубна 2011_01", "1 Москва 2011_02"}));
    EXPECT_EQ(core::session().alias("SvodHB_Town"), nullptr);
}

TEST_F(ScanDirTest, SaysWhichMonthsAndTablesItDidNotFind)
{
    struct Case
    {
        QString first, last;
        QStringList months, tables, lines;
    };
    // A month that is missing as a whole is named once, and its tables are not listed as well:
    // December gives no entry for HB_Town or HB_Street. A table is reported, with its month, only
    // when the month itself was found.
    const QVector<Case> cases{
        {"2010_11",
         "2011_02",
         {"2010_12"},
         {"HB_Street (2011_02)"},
         {"Нет данных за месяцы: декабрь 2010", "Нет таблицы HB_Street за февраль 2011"}},
        {"2010_09",
         "2010_10",
         {"2010_09", "2010_10"},
         {},
         {"Нет данных за месяцы: сентябрь 2010, октябрь 2010"}},
        {"2010_11", "2011_01", {"2010_12"}, {}, {"Нет данных за месяцы: декабрь 2010"}},
        {"2011_01", "2011_01", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.first + ".." + c.last).toStdString());
        // The recorded messages and titles outlast a single pass, so they are emptied before each
        // case.
        ui.messages.clear();
        ui.titles.clear();
        auto scan = scanner();
        ASSERT_TRUE(scan->Start(c.first, c.last));
        EXPECT_EQ(scan->MissingMonths(), c.months);
        EXPECT_EQ(scan->MissingTables(), c.tables);
        if (c.lines.isEmpty()) {
            EXPECT_TRUE(ui.messages.isEmpty());
        } else {
            // All gaps of one scan share a single message: one line for the months, separated by
            // commas, then a line for the missing table.
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages.first(), c.lines.join('\n'));
            EXPECT_EQ(ui.titles.first(), ui::scandir::kMissingTitle);
        }
    }

    // A window that expects gaps switches the message off and reads the lists itself.
    ui.messages.clear();
    auto quiet = scanner();
    quiet->ReportMissing = false;
    ASSERT_TRUE(quiet->Start("2010_11", "2011_02"));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(quiet->MissingMonths(), QStringList({"2010_12"}));
}

TEST_F(ScanDirTest, ShowsEachMonthInWordsAndClearsTheNoticeAfterwards)
{
    auto scan = scanner("HB_Town");
    scan->ReportMissing = false;
    ASSERT_TRUE(scan->Start("2010_12", "2011_02"));
    // December is announced although it has no data, since the notice goes up for each month of
    // the range; the final empty text takes the notice down.
    EXPECT_EQ(ui.notices, QStringList({"декабрь 2010", "январь 2011", "февраль 2011", ""}));
}

TEST_F(ScanDirTest, OpensOtherMonthsOnlyWhileReadingThemAndKeepsTheSelection)
{
    // The baseline is taken after the set-up, so it already includes the working month's database.
    const int before = attachedDatabases();
    // A known table is selected beforehand, because reading other months moves the selection and
    // the scan has to put it back.
    ASSERT_TRUE(core::session().select("HB_Street"));
    auto scan = scanner();
    scan->ReportMissing = false;
    ASSERT_TRUE(scan->Start("2010_11", "2011_02"));
    EXPECT_EQ(attachedDatabases(), before);
    EXPECT_EQ(core::session().selectedName(), "HB_Street");
    // The working month's tables stay open.
    EXPECT_NE(core::session().alias("HB_Town"), nullptr);
    EXPECT_NE(core::session().container("Quorvel"), nullptr);
}

TEST_F(ScanDirTest, AWindowReplacesTheStepsAndRunsTheDefaultsItself)
{
    auto scan = scanner("HB_Town");
    scan->ReportMissing = false;
    QStringList steps;
    scan->BodyFor->setActions([&](const QVariantList& args) {
        const QString month = args.value(0).toString();
        steps << "body " + month;
        // Replacing the body step replaces the gathering too, so the window calls the default for
        // the months it wants.
        if (month != "2011_01") scan->defaultBodyFor(month); // the working month left out
        return QVariant();
    });
    scan->AfterFor->setActions([&](const QVariantList&) {
        // The last step runs while the cursor is still open and already complete: two rows from
        // November, none from December, one from February, 3 in all.
        steps << QStringLiteral("after %1").arg(core::session().alias("SvodHB_Town")->count());
        return QVariant();
    });
    ASSERT_TRUE(scan->Start("2010_11", "2011_02"));
    EXPECT_EQ(steps,
              QStringList({"body 2010_11", "body 2010_12", "body 2011_01", "body 2011_02", "after 3"}));
    EXPECT_EQ(rowsOf("SvodHB_Town"), QStringList({"1 Москва 2010_11", "3 Клин 2010_11", "1 Москва 2011_02"}));
}

// A window with a progress method of its own.
class ProgressWindow : public QWidget
{
    Q_OBJECT
  public:
    // Q_INVOKABLE registers the method with Qt's meta-object system, so it can be found by name at
    // run time without the scanner knowing this class. That needs Q_OBJECT above and the generated
    // moc file included at the end of the source.
    Q_INVOKABLE void ShowProcent(int n, int total, int year, int month)
    {
        // The numbers are written without padding, so January 2011 reads 2011.1.
        calls << QStringLiteral("%1/%2 %3.%4").arg(n).arg(total).arg(year).arg(month);
    }
    QStringList calls;
};

TEST_F(ScanDirTest, CallsTheWindowsProgressOnlyWhenAskedTo)
{
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        ProgressWindow window;
        // The window is the parent and deletes the scanner when it goes out of scope at the end of
        // each pass, so there is no delete here.
        auto* scan = new ui::scandir(&window);
        scan->ListTable = "HB_Town";
        scan->ReportMissing = false;
        scan->ShowProcent = show;
        ASSERT_TRUE(scan->Start("2010_12", "2011_01"));
        EXPECT_EQ(window.calls, show ? QStringList({"1/2 2010.12", "2/2 2011.1"}) : QStringList());
        EXPECT_FALSE(scan->isVisible());
    }
}

TEST_F(ScanDirTest, ASecondStartReplacesTheCursorsAndDestroyingClosesThem)
{
    auto scan = scanner();
    scan->ReportMissing = false;
    ASSERT_TRUE(scan->Start("2010_11", "2011_02"));
    ASSERT_TRUE(scan->Start("2010_11", "2011_02"));
    // The counts are those of one scan: a second Start that added to the old cursors would give 10
    // and 4.
    EXPECT_EQ(rowsOf("SvodHB_Town").size(), 5);
    EXPECT_EQ(rowsOf("SvodHB_Street").size(), 2);

    // Another list of tables: the earlier cursors go.
    scan->ListTable = "HB_Street";
    // The alias and database lists run parallel to the table list, so both are emptied to let
    // their defaults be worked out again for the single table.
    scan->ListAlias.clear();
    scan->ListDataBase.clear();
    ASSERT_TRUE(scan->Start("2011_01", "2011_01"));
    EXPECT_EQ(core::session().alias("SvodHB_Town"), nullptr);
    EXPECT_EQ(rowsOf("SvodHB_Street"), QStringList({"2 Мира 2011_01"}));

    // Destroying the scanner is the step under test, so it has to happen before the aliases are
    // looked up.
    scan.reset();
    EXPECT_EQ(core::session().alias("SvodHB_Street"), nullptr);
    EXPECT_EQ(core::session().alias("SvodHB_Town"), nullptr);
    // The tables themselves stay open.
    EXPECT_NE(core::session().alias("HB_Street"), nullptr);
}

} // namespace

#include "ScanDirTest.moc"
