#pragma once
// A data folder given the table images the program delivers and opened by the opener, as a first
// start leaves it, with the user "Иванов" logged in; rows are added committed.
#include "OpenerFixture.h"

#include "core/startup/Startup.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"

namespace openertest {

class DeliveredFolderTest : public OpenerTest
{
  protected:
    void SetUp() override
    {
        OpenerTest::SetUp();
        QDir(root + "IMAGE").removeRecursively();
        ASSERT_TRUE(core::seedDataRoot(root));
        start();
    }
    // A start up to the post-open step: the opener opens every table afresh, the user logs in.
    void start()
    {
        run();
        ASSERT_NE(core::session().alias("Person"), nullptr);
        core::globals().pcNameUser = "Иванов";
        fake.notices.clear();
    }
    engine::Alias* alias(const QString& name)
    {
        engine::Alias* a = core::session().alias(name);
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }
    // Adds a committed row; `deleted` marks it deleted.
    void add(const QString& table, const QVector<QPair<QString, engine::Value>>& values, bool deleted = false)
    {
        engine::Alias* a = alias(table);
        ASSERT_NE(a, nullptr) << table.toStdString();
        ASSERT_TRUE(a->append(values)) << a->lastError().toStdString();
        ASSERT_NE(a->commit(true), engine::CommitResult::Failed) << a->lastError().toStdString();
        if (deleted) {
            ASSERT_TRUE(a->deleteRow());
            ASSERT_NE(a->commit(true), engine::CommitResult::Failed);
        }
    }
    // The stored table of an open alias, for checks that see every row.
    QString storage(const QString& table)
    {
        engine::Alias* a = alias(table);
        return a ? a->container()->storageName(a->tableName()) : QString();
    }
};

} // namespace openertest
