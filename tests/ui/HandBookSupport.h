/*
 * Builds, for each test, a small database with handbook tables and the DBF images that describe
 * how the handbook window shows them. SetUp first opens ListArh and ShowColumn, because the
 * helpers that add a handbook write a ListArh row through its open alias. A test then fills tables
 * with addRows, may rewrite an image, and opens a window, which it drives through key and reads
 * back through headers and shownColumn. The fixture, the window and the test reach the same table
 * through the alias of that name in the shared session, so a record moved by one is seen by the
 * others.
 */
#pragma once
// What the handbook window tests share: table images written into the data folder's IMAGE
// folder, the opened-tables list that points at them, the per-user layout table, and a few
// handbook tables with their images.
#include "UiTestSupport.h"

#include "core/FreeTables.h"
#include "engine/dbf/Dbf.h"
#include "ui/controls/select.h"
#include "ui/forms/HandBook.h"
#include "ui/grid/ogrid.h"

#include <QFile>
#include <QHeaderView>

namespace hbtest {

using engine::Field;
using engine::FieldType;
using engine::Value;

// One field of an image: its column in the handbook when `shown`.
struct ImageField
{
    QString name;
    QString caption;
    // Written to the image as "+" in HB_Field; a field that is not shown gets an empty string
    // there.
    bool shown = false;
    // Pixels in the grid. A shown column with 0 comes out one pixel wide.
    int width = 0;
};

// The table settings of an image's first row.
struct ImageSettings
{
    // Tests fill these by position in braces, so the order of the six strings matters. doublField
    // and chkTable may hold comma-separated lists, such as "Town,Name" or "Employment,Person".
    QString order, help, report, doublField, chkTable, editForm;
    bool update = false;
};

// Writes one row per field, with the settings of the whole table on the first row alone. An empty
// field list gives an image without rows, so the settings are lost although the result is true.
// False means that the file could not be created or a row not appended.
inline bool writeHandbookImage(const QString& path, const QString& alias, const QString& comment,
                               const QVector<ImageField>& fields, const ImageSettings& settings)
{
    using engine::dbf::DbfField;
    // The cells below are filled by index into this list: row[7] is HB_Field, row[14] is EditForm.
    // A field inserted in the middle shifts the later indexes.
    const QVector<DbfField> f{
        {"FIELD_NAME", 'C', 128, 0}, {"FIELD_TYPE", 'C', 1, 0},   {"FIELD_LEN", 'N', 3, 0},
        {"CAPTION", 'C', 90, 0},     {"TABLE_NAME", 'C', 128, 0}, {"TABLE_CMT", 'M', 4, 0},
        {"HB_Order", 'C', 15, 0},    {"HB_Field", 'C', 1, 0},     {"HB_Width", 'N', 4, 0},
        {"HB_Help", 'C', 30, 0},     {"HB_Report", 'C', 30, 0},   {"HB_UpDate", 'L', 1, 0},
        {"DoublField", 'C', 30, 0},  {"chkTable", 'C', 30, 0},    {"EditForm", 'C', 50, 0}};
    engine::dbf::DbfTable t;
    // 1251 is the Cyrillic code page, needed for the Russian captions and comments.
    if (!t.create(path, f, 1251)) return false;
    bool first = true;
    for (const ImageField& c : fields) {
        engine::dbf::DbfRow row(f.size());
        row[0] = c.name;
        // Type and length are the same for each field, whatever the real column is; the real types
        // are given to createTable through the schema.
        row[1] = QStringLiteral("C");
        row[2] = 10.0;
        row[3] = c.caption;
        row[7] = c.shown ? QStringLiteral("+") : QString();
        row[8] = double(c.width);
        // Later rows leave these cells unset, so the table's settings stand in one place.
        if (first) {
            row[4] = alias;
            row[5] = comment;
            row[6] = settings.order;
            row[9] = settings.help;
            row[10] = settings.report;
            row[11] = settings.update;
            row[12] = settings.doublField;
            row[13] = settings.chkTable;
            row[14] = settings.editForm;
            first = false;
        }
        if (!t.append(row)) return false;
    }
    t.close();
    return true;
}

// A file that cannot be opened gives an empty array, so two missing files would compare as equal.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A data folder with the handbooks HB_Town, HB_Street, HB_School and ListUser, their images,
// ListArh, the layout table ShowColumn and the tables that refer to the study places:
// Employment (open) and Person (in the database, not open).
class HandBookTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::registerHandbookForms();
        core::installCommitHook(core::session());
        QDir().mkpath(dir.filePath("IMAGE/Quorvel"));
        engine::Session& s = core::session();
        db = s.container("Quorvel");
        ASSERT_NE(db, nullptr);

        const QString listArh = core::freeTablePath(dir.filePath("TEMP"), "ArhQuorvel");
        QDir().mkpath(dir.filePath("TEMP"));
        ASSERT_TRUE(s.createFreeTable(listArh, core::listArhSchema()));
        ASSERT_NE(s.useFree(listArh, "ListArh"), nullptr) << s.lastError().toStdString();

        ASSERT_TRUE(
            db->createTable("ShowColumn", uitest::showColumnSchema(), "Колонки таблиц пользователей"));
        // The key joins grid, column and user, so a width saved by one user does not meet that of
        // another for the same column.
        ASSERT_TRUE(
            db->createTag("ShowColumn", "Index On trim(CodeGrid) || trim(NameField) || trim(User) Tag Code"));
        open("ShowColumn");

        addHandbook("HB_Town", "Населенные пункты",
                    {{"Id", Field::make("Id", FieldType::Integer), "Код", false, 0},
                     {"Name", Field::make("Name", FieldType::Character, 60), "Наименование", true, 300},
                     {"Index", Field::make("Index", FieldType::Character, 6), "Индекс", true, 80}},
                    {"Name", "", "", "Name", "", ""});
        // Duplicates are judged by town and name together: one street name in two towns is not a
        // duplicate.
        addHandbook("HB_Street", "Улицы",
                    {{"Id", Field::make("Id", FieldType::Integer), "Код", false, 0},
                     {"Town", Field::make("Town", FieldType::Character, 60), "Нас.пункт", true, 250},
                     {"Name", Field::make("Name", FieldType::Character, 60), "Наименование", true, 300}},
                    {"Name", "", "", "Town,Name", "", ""});
        // The chkTable setting names the two tables created below, whose IdHB_School column holds
        // the Id of a school.
        addHandbook("HB_School", "Место учебы",
                    {{"Id", Field::make("Id", FieldType::Integer), "Код", false, 0},
                     {"Name", Field::make("Name", FieldType::Character, 100), "Наименование", true, 400}},
                    {"Name", "", "", "", "Employment,Person", ""});
        addHandbook("ListUser", "Список пользователей",
                    {{"Id", Field::make("Id", FieldType::Integer), "Код", false, 0},
                     {"Name", Field::make("Name", FieldType::Character, 30), "Имя для входа", true, 150},
                     {"Password", Field::make("Password", FieldType::Character, 128), "Пароль", true, 100},
                     {"PrintName", Field::make("PrintName", FieldType::Character, 100), "Имя пользователя",
                      true, 250}},
                    {"Name", "", "", "Name", "", ""});

        engine::Schema ref;
        ref.append(Field::make("Id", FieldType::Integer));
        ref.append(Field::make("IdHB_School", FieldType::Integer));
        ASSERT_TRUE(db->createTable("Employment", ref, "Место работы/учебы"));
        // Created but not opened, so that the related-data check also meets a table without an
        // alias.
        ASSERT_TRUE(db->createTable("Person", ref, "Правонарушители"));
        open("Employment");
        addListArh("Employment", "EMPLOYMENT");
        addListArh("Person", "PERSON");
    }

    // The name is given apart from the field because the image and setCaption use it, while the
    // schema takes the field; both must be the same.
    struct TableField
    {
        QString name;
        Field field;
        QString caption;
        bool shown;
        int width;
    };
    // A failed ASSERT here ends this helper alone, not the calling SetUp. The table must have the
    // columns Id and Name, because both tags are built on them.
    void addHandbook(const QString& table, const QString& comment, const QVector<TableField>& fields,
                     const ImageSettings& settings)
    {
        engine::Schema schema;
        QVector<ImageField> image;
        for (const TableField& f : fields) {
            schema.append(f.field);
            image.append({f.name, f.caption, f.shown, f.width});
        }
        ASSERT_TRUE(db->createTable(table, schema, comment));
        for (const TableField& f : fields)
            ASSERT_TRUE(db->setCaption(table, f.name, f.caption));
        ASSERT_TRUE(db->createTag(table, "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTag(table, "Index On upper(Name) Tag Name"));
        ASSERT_TRUE(writeHandbookImage(imagePath(table), table, comment, image, settings));
        open(table);
        addListArh(table, table.toUpper());
    }
    // ListArh must already be open. The file name comes without extension: "PERSON" is stored as
    // PERSON.dbf and again as PERSON, next to the alias "Person".
    void addListArh(const QString& alias, const QString& file)
    {
        engine::Alias* list = core::session().alias("ListArh");
        ASSERT_TRUE(list->appendRows({{Value::text("Quorvel"), Value::text(file + ".dbf"), Value::text(file),
                                       Value::text(alias), Value::logical(false)}}));
    }
    void open(const QString& table)
    {
        engine::Alias* a = core::session().use(table);
        ASSERT_NE(a, nullptr) << core::session().lastError().toStdString();
        // Changes to a row stay pending until they are committed, which is why the tests can ask
        // hasPendingChange.
        a->setBuffering(engine::Buffering::OptimisticRow);
    }
    // The file name is in upper case, as in ListArh: HB_Town gives IMAGE/Quorvel/HB_TOWN.dbf. The
    // case matters on file systems that tell it apart.
    QString imagePath(const QString& table) const
    {
        return dir.filePath("IMAGE/Quorvel/" + table.toUpper() + ".dbf");
    }
    // Adds committed rows: Id 1.. with the values of the named columns.
    void addRows(const QString& table, const QStringList& columns, const QVector<QStringList>& rows)
    {
        engine::Alias* a = core::session().alias(table);
        ASSERT_NE(a, nullptr);
        // Numbering goes on from the record count: with two rows present the next Id is 3. This
        // holds as long as the Ids run from 1 without gaps.
        qint64 id = a->recCount() + 1;
        for (const QStringList& r : rows) {
            QVector<QPair<QString, Value>> values{{"Id", Value::integer(id++)}};
            for (int i = 0; i < columns.size(); ++i) {
                // Each column must exist in the schema, since the found field is used at once. Its
                // type decides the conversion: "2" for IdHB_School becomes the number 2, while
                // "614000" for Index stays text.
                const engine::Field* f = a->schema().find(columns.at(i));
                values.append({columns.at(i), engine::isNumericType(f->type)
                                                  ? Value::number(r.at(i).toDouble())
                                                  : Value::text(r.at(i))});
            }
            ASSERT_TRUE(a->append(values));
            ASSERT_EQ(a->commit(), engine::CommitResult::Ok);
        }
        // Leaves the alias on its first row instead of the one appended last.
        a->goTop();
    }
    // The open editor window of a table; nullptr when none.
    static ui::handbook* window(const QString& table)
    {
        return qobject_cast<ui::handbook*>(ui::findWindow("ofrm" + table));
    }
    ui::handbook* openEditor(const QString& table)
    {
        ui::openForm("HandBook", {table});
        ui::handbook* w = window(table);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that has a result.
        EXPECT_NE(w, nullptr) << table.toStdString();
        if (!w) return nullptr;
        activate(w);
        return w;
    }
    // Keys go to the widget with the focus, and Qt gives the application a focus widget only while
    // one of its windows is active. So the window is shown and activated before the focus is set.
    static void activate(QWidget* w)
    {
        QWidget* top = w->window();
        top->show();
        QApplication::setActiveWindow(top);
        EXPECT_TRUE(QTest::qWaitForWindowActive(top));
        if (auto* hb = qobject_cast<ui::handbook*>(w)) hb->ogHandBook->setFocus();
    }
    // The modal handbook a test step finds, made the active window with the focus in its grid.
    static ui::handbook* modalHandbook(QWidget* m)
    {
        auto* w = qobject_cast<ui::handbook*>(m);
        if (!w) return nullptr;
        activate(w);
        return w;
    }
    static QStringList headers(ui::handbook* w)
    {
        QStringList out;
        for (const ui::GridColumn& c : w->ogHandBook->aliasModel()->columns())
            out << c.caption;
        return out;
    }
    // The index counts shown columns, so in HB_Street column 1 is Name, as Id is hidden. Values
    // are trimmed because character fields may carry trailing blanks.
    static QStringList shownColumn(ui::handbook* w, int column)
    {
        QStringList out;
        auto* m = w->ogHandBook->aliasModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->value(r, column).toString().trimmed();
        return out;
    }
    // The focus widget is asked for on each call, since an open cell editor takes the focus from
    // the grid; w is the fallback when nothing has it.
    static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(target, k, m);
    }

    // Taken from the session in SetUp and not deleted here.
    engine::Container* db = nullptr;
};

} // namespace hbtest
