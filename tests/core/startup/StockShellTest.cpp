// The data files stay readable by other SQLite programs: the stock sqlite3 shell reads a table by
// its name and sees the rows not marked deleted, also in a file whose views an older version made.
#include "OpenerFixture.h"

#include "core/Data.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <QProcess>
#include <QStandardPaths>

using namespace openertest;
using engine::Value;

namespace {

class StockShell : public OpenerTest
{
  protected:
    // What the stock shell prints for a query over the container, one line per row; empty and a
    // failure when the shell cannot run it.
    QStringList shell(const QString& sql)
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable("sqlite3"), {"-readonly", root + "DATE/Quorvel/Quorvel.db", sql});
        EXPECT_TRUE(p.waitForFinished(20000));
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    void person(qint64 id, const QString& fio, bool deleted)
    {
        engine::Alias* a = core::session().alias("Person");
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->append({{"Id", Value::integer(id)}, {"FIO", Value::text(fio)}}));
        ASSERT_NE(a->commit(true), engine::CommitResult::Failed) << a->lastError().toStdString();
        if (deleted) {
            ASSERT_TRUE(a->deleteRow());
            ASSERT_NE(a->commit(true), engine::CommitResult::Failed);
        }
    }
};

TEST_F(StockShell, ReadsATableByItsNameWithoutTheDeletedRows)
{
    if (QStandardPaths::findExecutable("sqlite3").isEmpty()) GTEST_SKIP() << "no sqlite3 shell";
    run();
    person(1, "Живой", false);
    person(2, "Удалённый", true);
    // Here the deleted-rows setting still decides.
    engine::Session& s = core::session();
    s.setShowDeleted(true);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM Person").toInt(), 2);
    s.setShowDeleted(false);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM Person").toInt(), 1);
    EXPECT_EQ(shell("SELECT trim(FIO) FROM Person ORDER BY Id"), QStringList{"Живой"});

    // A file whose views an older version made is read once the next start has made them anew.
    engine::Container* c = core::session().alias("Person")->container();
    const QString view = c->viewName("Person");
    const QString stored = engine::quoteId("_t_Person");
    ASSERT_TRUE(s.execute(QStringLiteral("DROP VIEW %1").arg(view)));
    ASSERT_TRUE(s.execute(QStringLiteral("CREATE VIEW %1 AS SELECT \"Id\", \"FIO\", \"IdHB_Town\", \"Summa\" FROM %2 "
                                         "WHERE _deleted = 0 OR qv_showdel()")
                              .arg(view, stored)));
    EXPECT_EQ(c->oldViews(), QStringList{"Person"});
    core::resetSession();
    run();
    EXPECT_TRUE(core::session().alias("Person")->container()->oldViews().isEmpty());
    EXPECT_EQ(shell("SELECT trim(FIO) FROM Person ORDER BY Id"), QStringList{"Живой"});
    // Writing through the rebuilt view still only marks a deletion.
    ASSERT_TRUE(core::session().execute("DELETE FROM Person WHERE Id = 1"));
    EXPECT_TRUE(shell("SELECT trim(FIO) FROM Person").isEmpty());
    EXPECT_EQ(shell(QStringLiteral("SELECT count(*) FROM _t_Person")), QStringList{"2"});
}

} // namespace
