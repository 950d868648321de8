/*
 * Gives each test its own container file and session, so tests share no data. SetUp() creates the
 * file and opens it as Test; people() then builds a filled table on request, and walk() lists the
 * names an alias shows.
 */
#pragma once
// A temporary data folder with one database container open in a session.
#include "engine/Session.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace enginetest {

// One column for each of six field types. Tests rely on the positions, such as Name at 1 and Sum
// at 3.
inline engine::Schema peopleSchema()
{
    using engine::Field;
    using engine::FieldType;
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 30));
    s.append(Field::make("Born", FieldType::Date));
    s.append(Field::make("Sum", FieldType::Numeric, 10, 2));
    s.append(Field::make("Minor", FieldType::Logical));
    s.append(Field::make("Note", FieldType::Memo));
    return s;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dbPath = dir.filePath("Test.db");
        QString err;
        ASSERT_TRUE(engine::Session::createContainerFile(dbPath, &err)) << err.toStdString();
        db = session.openContainer(dbPath, "Test");
        ASSERT_NE(db, nullptr) << session.lastError().toStdString();
    }

    // A table People with the given names (Id 1..n in that order) and tags Id and Name.
    engine::Alias* people(const QStringList& names)
    {
        EXPECT_TRUE(db->createTable("People", peopleSchema(), "Люди")) << db->lastError().toStdString();
        EXPECT_TRUE(db->createTag("People", "Index On Id Tag Id"));
        EXPECT_TRUE(db->createTag("People", "Index On upper(Name) Tag Name"));
        engine::Alias* a = session.use("People");
        EXPECT_NE(a, nullptr);
        int id = 1;
        // A single transaction spares a commit per row, which counts when a test asks for 2000
        // names.
        EXPECT_TRUE(session.begin());
        for (const QString& n : names)
            EXPECT_TRUE(a->append({{"Id", engine::Value::integer(id++)}, {"Name", engine::Value::text(n)}}))
                << a->lastError().toStdString();
        EXPECT_TRUE(session.commitTransaction());
        return a;
    }

    static QStringList walk(engine::Alias* a, bool backward = false)
    {
        QStringList out;
        if (backward) a->goBottom(); else a->goTop();
        while (!(backward ? a->bof() : a->eof())) {
            out << a->field("Name").toString();
            if (!a->skip(backward ? -1 : 1)) break;
            // skip(-1) on the first row stays there and sets bof(), so stop before reading that
            // row again.
            if (backward && a->bof()) break;
        }
        return out;
    }

    // Declared before session so that it is destroyed after it: the files are closed before the
    // folder is removed.
    QTemporaryDir dir;
    QString dbPath;
    engine::Session session;
    // Owned by the session; never delete it here.
    engine::Container* db = nullptr;
};

} // namespace enginetest
