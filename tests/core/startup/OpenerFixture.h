/*
 * Builds table images on disk in dBase format and runs the database opener over them inside a
 * temporary folder. SetUp makes that folder current, resets the session and the globals, installs
 * FakeUi and writes two images; a test then calls run(), which constructs an opener, activates it
 * and keeps it so that its errors() can be read afterwards. Between runs a test can replace an
 * image with writeImage and set its modification time with touch. run() does not reset the
 * session, so a test that imitates a second program start calls core::resetSession() first.
 */
#pragma once
// A temporary data folder with table images written by the test, and the globals, session and
// user interface reset around each test.
#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/startup/Opener.h"
#include "engine/dbf/Dbf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace openertest {

struct Column {
    const char* name;
    char type;
    int len;
    int dec;
    const char* caption;
};

// Records what the program would show, so that a test can compare the texts. A message is kept as
// title, colon, space and text in one string, and question() returns answer, which stays false
// unless a test changes it.
class FakeUi : public core::UserInterface {
public:
    void message(const QString& text, const QString& title, core::Icon) override { messages << title + QStringLiteral(": ") + text; }
    bool question(const QString& text, const QString&, core::Icon, bool) override
    {
        questions << text;
        return answer;
    }
    void notice(const QString& text) override { notices << text; }
    void beep() override { ++beeps; }
    QStringList messages, questions, notices;
    bool answer = false;
    int beeps = 0;
};

// Writes a table image: one row per column, table-level values in the first row.
inline bool writeImage(const QString& path, const QString& alias, const QString& comment, const QString& index,
                       const QVector<Column>& cols, int codePage = 1251)
{
    using engine::dbf::DbfField;
    // The order matters, because the loop below fills cells by position: 11 is TABLE_NAME, 15
    // TABLE_CMT, 16 CAPTION and 17 INDEX. A field inserted before these would shift the numbers.
    QVector<DbfField> f{{"FIELD_NAME", 'C', 128, 0}, {"FIELD_TYPE", 'C', 1, 0},  {"FIELD_LEN", 'N', 3, 0},
                        {"FIELD_DEC", 'N', 3, 0},    {"FIELD_NUL", 'L', 1, 0},   {"FIELD_NOCP", 'L', 1, 0},
                        {"FIELD_DEFA", 'M', 4, 0},   {"FIELD_RULE", 'M', 4, 0},  {"FIELD_ERR", 'M', 4, 0},
                        {"TABLE_RULE", 'M', 4, 0},   {"TABLE_ERR", 'M', 4, 0},   {"TABLE_NAME", 'C', 128, 0},
                        {"INS_TRIG", 'M', 4, 0},     {"UPD_TRIG", 'M', 4, 0},    {"DEL_TRIG", 'M', 4, 0},
                        {"TABLE_CMT", 'M', 4, 0},    {"CAPTION", 'C', 90, 0},    {"INDEX", 'M', 4, 0},
                        {"Saldo", 'L', 1, 0},        {"HB_Order", 'C', 15, 0},   {"HB_Field", 'C', 1, 0},
                        {"HB_Width", 'N', 4, 0}};
    engine::dbf::DbfTable t;
    QFile::remove(path);
    // The last three characters are replaced, dbf by fpt, so the memo file of an earlier image
    // goes as well. The path must therefore end in a three-letter extension.
    QFile::remove(path.left(path.size() - 3) + "fpt");
    if (!t.create(path, f, codePage)) return false;
    bool first = true;
    for (const Column& c : cols) {
        engine::dbf::DbfRow row(f.size());
        row[0] = QString::fromUtf8(c.name);
        row[1] = QString(QChar(c.type));
        row[2] = double(c.len);
        row[3] = double(c.dec);
        row[4] = false;
        row[5] = false;
        row[16] = QString::fromUtf8(c.caption);
        if (first) {
            row[11] = alias;
            row[15] = comment;
            row[17] = index;
            first = false;
        }
        if (!t.append(row)) return false;
    }
    t.close();
    return true;
}

// Call it after writeImage, since writing the file sets its time again.
inline void touch(const QString& path, const QDateTime& when)
{
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(when, QFileDevice::FileModificationTime);
}

class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Kept so that TearDown can leave the temporary folder before QTemporaryDir removes it.
        oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        root = dir.path() + "/";
        core::resetSession();
        core::globals().reset();
        core::setUserInterface(&fake);
        // The settings row is keyed by this name. Setting it for each test also undoes the names
        // that some tests put there.
        qputenv("USER", "tester");
        QDir().mkpath(root + "IMAGE/Quorvel");
        // Two tables: a handbook and a table of records.
        writeImage(image("HB_TOWN"), "HB_Town", "Населенные пункты", "Index On Id Tag Id\nIndex On upper(Name) Tag Name",
                   {{"Id", 'I', 4, 0, "Код"}, {"Name", 'C', 60, 0, "Наименование"}});
        writeImage(image("PERSON"), "Person", "Правонарушители", "Index On Id Tag Id;\nIndex On IdHB_Town Tag IdHB_Town",
                   {{"Id", 'I', 4, 0, "Код"}, {"FIO", 'C', 100, 0, "ФИО"}, {"IdHB_Town", 'I', 4, 0, "Город"},
                    {"Summa", 'N', 12, 2, "Сумма"}});
    }
    void TearDown() override
    {
        core::resetSession();
        // The fake is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture is destroyed.
        core::setUserInterface(nullptr);
        QDir::setCurrent(oldCwd);
        core::globals().reset();
    }
    QString image(const QString& table, const QString& db = "Quorvel") const
    {
        return root + "IMAGE/" + db + "/" + table + ".dbf";
    }
    // One run of the opener in the given mode.
    core::opentable* run(const QString& type = QString(), bool force = false)
    {
        // Assigning the new opener destroys the one from the run before, so a pointer returned by
        // an earlier run() must not be used any more.
        opener = std::make_unique<core::opentable>(type, force);
        opener->Activate();
        return opener.get();
    }

    QTemporaryDir dir;
    QString oldCwd, root;
    FakeUi fake;
    std::unique_ptr<core::opentable> opener;
};

} // namespace openertest
