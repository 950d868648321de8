/*
 * Builds the starting state for tests of template code: two tables in the test database, opened
 * with row buffering, and the template forms registered by name. SetUp works in a fixed order,
 * with tables created and indexed before they are opened as aliases, and the helper methods then
 * find those aliases through the shared session. Records go in by append, an optional delete and
 * UpdateRecord, while makeFile puts small files on the disk. A derived fixture that overrides
 * SetUp must call this one first, or the aliases are missing.
 */
#pragma once
// What the template tests share: the UiTest data folder with the resolution templates handbook
// and the register table open as the start-up opens them, files made in the template folder, and
// the template names registered.
#include "UiTestSupport.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/documents/Templates.h"

#include <QDir>
#include <QFile>

namespace templatestest {

class TemplatesTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        // Has to come first: the session's database and the data folder used below belong to the
        // base fixture.
        uitest::UiTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container(QStringLiteral("Quorvel"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with half
        // of its tables.
        ASSERT_NE(db, nullptr);
        using engine::Field;
        using engine::FieldType;
        engine::Schema dots;
        dots.append(Field::make("Id", FieldType::Integer));
        dots.append(Field::make("Name", FieldType::Character, 100));
        dots.append(Field::make("Word", FieldType::Character, 100));
        dots.append(Field::make("Type", FieldType::Character, 10));
        dots.append(Field::make("Str", FieldType::Memo));
        ASSERT_TRUE(db->createTable("HB_PostanovilDot", dots, "Шаблоны постановлений"));
        ASSERT_TRUE(db->createTag("HB_PostanovilDot", "Index On Id Tag Id"));
        engine::Schema reports;
        reports.append(Field::make("Id", FieldType::Integer));
        reports.append(Field::make("Name", FieldType::Character, 100));
        reports.append(Field::make("Type", FieldType::Character, 50));
        reports.append(Field::make("Pattern", FieldType::Character, 100));
        reports.append(Field::make("Word_Excel", FieldType::Numeric, 1));
        reports.append(Field::make("MaxHeader", FieldType::Numeric, 3));
        reports.append(Field::make("SQLText", FieldType::Memo));
        reports.append(Field::make("SQLText_RUS", FieldType::Memo));
        reports.append(Field::make("NPP", FieldType::Logical));
        ASSERT_TRUE(db->createTable("ReportsList", reports, "Реестры"));
        ASSERT_TRUE(db->createTag("ReportsList", "Index On Id Tag Id"));
        // Each table is opened under its own name, and the helpers later ask the session for the
        // same name.
        for (const char* t : {"HB_PostanovilDot", "ReportsList"}) {
            engine::Alias* a = s.use(QString::fromLatin1(t));
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            // With row buffering, an edited record is written through UpdateRecord, which is why
            // the helpers finish with that call.
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        ui::registerTemplateForms();
    }

    // A file under the template folder ("Шаблоны/<relative>"), folders made as needed.
    QString makeFile(const QString& relative)
    {
        const QString path = dir.path() + QStringLiteral("/Шаблоны/") + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // EXPECT is used because the method returns a value; ASSERT compiles just in functions
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte is enough where a test looks at names and presence. The file is no real
        // document, so no office program should be given it. QFile closes itself on return, which
        // also flushes the byte.
        f.write("x");
        return path;
    }

    void addResolution(qint64 id, const QString& name, const QString& word, const QString& type,
                       bool deleted = false)
    {
        // A failed ASSERT in a helper leaves the helper alone: the failure is recorded, but the
        // calling test goes on.
        engine::Alias* a = core::session().alias("HB_PostanovilDot");
        ASSERT_NE(a, nullptr);
        using engine::Value;
        ASSERT_TRUE(a->append({{"Id", Value::integer(id)},
                               {"Name", Value::text(name)},
                               {"Word", Value::text(word)},
                               {"Type", Value::text(type)}}));
        // The row is marked deleted before UpdateRecord, so a single update covers both the new
        // record and its deletion mark.
        if (deleted) {
            ASSERT_TRUE(a->deleteRow());
        }
        ASSERT_TRUE(core::UpdateRecord(*a));
    }

    void addRegister(qint64 id, const QString& name, const QString& type, bool deleted = false)
    {
        engine::Alias* a = core::session().alias("ReportsList");
        ASSERT_NE(a, nullptr);
        using engine::Value;
        // Sets just the key, name and type. A test that needs captions, numbering or a header row
        // has to fill those fields itself.
        ASSERT_TRUE(a->append(
            {{"Id", Value::integer(id)}, {"Name", Value::text(name)}, {"Type", Value::text(type)}}));
        if (deleted) {
            ASSERT_TRUE(a->deleteRow());
        }
        ASSERT_TRUE(core::UpdateRecord(*a));
    }
};

} // namespace templatestest
