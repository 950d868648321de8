// The table-image editor: images opened, made, edited through the grid and the boxes, written
// back and read by the next start; broken images refused; the shared database's images replaced
// by a master copy only when the developer says so; rows added, moved, marked and packed.
#include "UiTestSupport.h"

#include "core/startup/Opener.h"
#include "core/startup/Startup.h"
#include "core/tools/TableImage.h"
#include "core/tools/ToolSettings.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/grid/ogrid.h"
#include "ui/tools/EditStru.h"
#include "ui/tools/ToolForms.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace {

using core::tools::TableImage;

// Dates an image a while ahead, as a later save would: the start compares image times.
void touchLater(const QString& path)
{
    // The file must be open for setFileTime() to work. An ASSERT in a helper like this leaves the
    // helper and not the test, so the caller goes on after a failure.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime));
}

// One field row for writeImage(). Name and type are read as Latin-1 and the caption as UTF-8, so
// Cyrillic belongs in the caption alone.
struct Row
{
    const char* name;
    const char* type;
    int len;
    const char* caption;
};

// Fixture that drives the editor as a user would and then checks the image on disk. A test usually
// calls writeImage() to lay down an image, open() to bring it into a window, clicks or editCell()
// to change it, and read() to load the file again apart from the window. In the tests ui.messages,
// ui.questions and ui.answers belong to an object inherited from the base, while ui:: still names
// the namespace, because C++ ignores objects when it looks up a name before ::.
class EditStruTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        core::tools::setSetting(core::tools::kPublicMasterKey, QString());
        root = dir.path() + QLatin1Char('/');
        ui::registerToolForms();
    }
    void TearDown() override
    {
        core::tools::clearSettings();
        // oldCwd is filled by the tests that change the current folder. Going back comes before
        // the base teardown, so the process no longer stands inside the test folder by then.
        if (!oldCwd.isEmpty()) QDir::setCurrent(oldCwd);
        UiTest::TearDown();
    }

    QString image(const QString& table, const QString& db = QStringLiteral("Quorvel")) const
    {
        return root + QStringLiteral("IMAGE/") + db + QLatin1Char('/') + table + QStringLiteral(".dbf");
    }
    // Writes an image with these field rows; the alias and comment stand in the first row.
    void writeImage(const QString& path, const QString& alias, const QVector<Row>& rows, bool withChkTable = true)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        TableImage t;
        t.path = path;
        for (const engine::dbf::DbfField& f : core::tools::newImageFields())
            if (withChkTable || f.name != QStringLiteral("CHKTABLE")) t.fields << f;
        for (const Row& r : rows) {
            const int i = int(t.rows.size());
            t.insertBlank(i, QString::fromLatin1(r.type));
            t.setValue(i, "FIELD_NAME", QString::fromLatin1(r.name));
            t.setValue(i, "FIELD_LEN", double(r.len));
            t.setValue(i, "CAPTION", QString::fromUtf8(r.caption));
        }
        // The alias and the comment need a row 0 to stand in, so an image without rows gets
        // neither.
        if (!rows.isEmpty()) {
            t.setValue(0, "TABLE_NAME", alias);
            t.setValue(0, "TABLE_CMT", QStringLiteral("Таблица для проверки"));
        }
        QString error;
        ASSERT_TRUE(core::tools::writeImage(t, false, &error)) << error.toStdString();
    }
    TableImage read(const QString& path)
    {
        TableImage t;
        QString error;
        // EXPECT and not ASSERT, because googletest's ASSERT needs a function that returns void.
        // After a failure the caller gets whatever readImage() left in t.
        EXPECT_TRUE(core::tools::readImage(path, &t, &error)) << error.toStdString();
        return t;
    }
    QStringList names(const TableImage& t)
    {
        QStringList out;
        // Goes through the rows without looking at the deleted marks, so a marked row is listed
        // until it is packed away.
        for (int i = 0; i < t.rows.size(); ++i) out << t.value(i, "FIELD_NAME").toString();
        return out;
    }

    // Returns the window whether or not the image was opened, so callers check isOpen() and close
    // the window themselves. The click may bring up a question, which is why ui.answers has to be
    // filled before this call.
    ui::EditStru* open(const QString& table, const QString& db = QStringLiteral("Quorvel"))
    {
        auto* w = new ui::EditStru;
        w->show();
        w->activateWindow();
        w->txtDataBase->setValue(engine::Value::text(db));
        w->txtTable->setValue(engine::Value::text(table));
        QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
        return w;
    }
    // Types a value into a cell of the fields grid as the keyboard does: F2, the text, Enter.
    void editCell(ui::ogrid* g, int row, int column, const QString& text)
    {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, column));
        QTest::keyClick(g, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The editor is a child of the viewport. Qt removes a finished editor later, so one from
        // an earlier cell can still be among the children; taking the visible one avoids it.
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        uitest::typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate hands the value over on the next pass
        QCoreApplication::processEvents();
    }
    QString cell(ui::ogrid* g, int row, int column) { return g->model()->index(row, column).data().toString().trimmed(); }

    QString root, oldCwd;
};

TEST_F(EditStruTest, EditedImageIsWrittenBackAndTheNextStartAddsTheColumn)
{
    oldCwd = QDir::currentPath();
    // Activate() is given no path, so the data root is made the current folder before the start
    // runs.
    QDir::setCurrent(root);
    QDir(root + "IMAGE").removeRecursively();
    ASSERT_TRUE(core::seedDataRoot(root));
    {
        core::opentable first;
        first.Activate();
    }
    engine::Alias* before = core::session().alias("HB_BirthPlace");
    ASSERT_NE(before, nullptr);
    // Without this check the last part would prove nothing: Note has to be absent now for its
    // later presence to come from the edited image.
    ASSERT_FALSE(before->has("Note"));
    const QString path = core::tools::imageFile(root, "Quorvel", "HB_BIRTHPLACE");

    ui::EditStru* w = open("HB_BIRTHPLACE");
    uitest::screenshot(w, "editstru-fields");
    ASSERT_TRUE(w->isOpen());
    EXPECT_TRUE(w->pgfPages->isEnabled());
    ui::ogrid* g = w->grdFields;
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->model()->rowCount(), 2);
    EXPECT_EQ(cell(g, 0, 0), "Id");
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), "Имя поля");

    // A new field at the end: typed into the grid.
    QTest::mouseClick(w->cmdAppend, Qt::LeftButton);
    ASSERT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(cell(g, 2, 1), "I");
    editCell(g, 2, 0, "Note");
    // A new row starts as type I, and an integer field in a dbf is 4 bytes wide, so the type is
    // changed to C before the length 40 is typed.
    editCell(g, 2, 1, "C");
    editCell(g, 2, 2, "40");
    editCell(g, 2, 4, "Примечание");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(cell(g, 2, 1), "C");
    // The caption of Name changed in the box for long captions.
    g->setFocus();
    g->setCurrentIndex(g->model()->index(1, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->edtCaption->Value().trimmed(), "Наименование");
    w->edtCaption->setFocus();
    w->edtCaption->selectAll();
    uitest::typeText(w->edtCaption, "Место рождения");
    // Moving the focus out of the caption box is what hands its text over, so the image can be
    // read right afterwards.
    g->setFocus();
    QCoreApplication::processEvents();
    uitest::screenshot(w, "editstru-edited");

    // Written as it was typed, before the window closes.
    TableImage saved = read(path);
    EXPECT_EQ(names(saved), (QStringList{"Id", "Name", "Note"}));
    w->close();
    QCoreApplication::processEvents();

    saved = read(path);
    ASSERT_EQ(saved.rows.size(), 3);
    EXPECT_EQ(saved.value(2, "FIELD_TYPE").toString(), "C");
    EXPECT_EQ(saved.value(2, "FIELD_LEN").toInt(), 40);
    EXPECT_EQ(saved.value(2, "CAPTION").toString(), "Примечание");
    EXPECT_EQ(saved.value(1, "CAPTION").toString(), "Место рождения");
    EXPECT_EQ(saved.value(0, "TABLE_NAME").toString(), "HB_BirthPlace");

    // The next start reads the edited image: the table gets the column and the new caption.
    touchLater(path);
    {
        core::opentable next;
        next.Activate();
    }
    engine::Alias* after = core::session().alias("HB_BirthPlace");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->has("Note"));
    // The caption is looked for in the container of the open table, not in the image file, which
    // shows that the start carried it over.
    EXPECT_EQ(after->container()->caption(after->tableName(), "Name"), "Место рождения");
}

TEST_F(EditStruTest, ImageThatDoesNotOpenIsRefusedWithAMessage)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"garbage", QByteArray("not a table at all, just some text")},
                 {"empty file", QByteArray()},
                 {"cut header", QByteArray::fromHex("30790c1b0100000028").leftJustified(40, '\0')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = image("BROKEN");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // WriteOnly truncates, so each case replaces the bytes of the one before. The file is
        // closed before the editor is opened, so the bytes are on disk by then.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        ui.messages.clear();
        ui::EditStru* w = open("BROKEN");
        EXPECT_FALSE(w->isOpen());
        EXPECT_FALSE(w->pgfPages->isEnabled());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages.first().contains("не открывается")) << ui.messages.first().toStdString();
        // A file that exists but cannot be read must lead to a refusal and not to the offer to
        // create one, which would put its present content at risk.
        EXPECT_TRUE(ui.questions.isEmpty());
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), c.bytes); // left as it was
        w->close();
    }
}

TEST_F(EditStruTest, TableThatIsNotAnImageIsRefused)
{
    const QString path = image("PLAIN");
    QDir().mkpath(QFileInfo(path).absolutePath());
    engine::dbf::DbfTable t;
    // A well-formed dbf that lacks the FIELD_NAME column: the refusal has to come from the columns
    // and not from a failed open, and the message names the missing one.
    ASSERT_TRUE(t.create(path, {{"NAME", 'C', 20, 0}}));
    ASSERT_TRUE(t.append({QStringLiteral("строка")}));
    t.close();
    ui::EditStru* w = open("PLAIN");
    EXPECT_FALSE(w->isOpen());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains("FIELD_NAME"));
    w->close();
}

TEST_F(EditStruTest, MissingImageIsMadeOnlyWhenAskedFor)
{
    const QString path = image("HB_Kind");
    // The first answer is no: the question comes, but neither a file nor an enabled page may
    // result. The second click in the same window then gets a yes.
    ui.answers = {false};
    ui::EditStru* w = open("HB_Kind");
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions.first(), "Файл " + QDir::toNativeSeparators(path) + " не найден. Создать?");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(w->isOpen());
    EXPECT_FALSE(w->pgfPages->isEnabled());

    ui.answers = {true};
    QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
    ASSERT_TRUE(w->isOpen());
    EXPECT_EQ(w->aliasName(), "HB_Kind");
    const TableImage made = read(path);
    ASSERT_EQ(made.rows.size(), 2);
    EXPECT_EQ(made.fields.size(), 28);
    EXPECT_EQ(made.fields.last().name, "CHKTABLE");
    EXPECT_EQ(names(made), (QStringList{"Id", "Name"}));
    EXPECT_EQ(made.value(0, "FIELD_TYPE").toString(), "I");
    EXPECT_EQ(made.value(1, "FIELD_TYPE").toString(), "C");
    EXPECT_EQ(made.value(0, "CAPTION").toString(), "Код");
    EXPECT_EQ(made.value(1, "CAPTION").toString(), "Наименование");
    EXPECT_EQ(made.value(0, "TABLE_NAME").toString(), "HB_Kind");
    EXPECT_EQ(made.value(0, "INDEX").toString(), "Index On Id Tag Id\rIndex On Name Tag Name");
    EXPECT_EQ(made.value(0, "HB_ORDER").toString(), "Name");
    EXPECT_TRUE(made.value(1, "TABLE_NAME").toString().isEmpty());
    w->close();
}

TEST_F(EditStruTest, SpaceInTheDatabaseBoxSwitchesToTheSharedDatabaseAndBack)
{
    auto* w = new ui::EditStru;
    w->show();
    EXPECT_EQ(w->txtDataBase->text().trimmed(), "Quorvel");
    w->txtDataBase->setFocus();
    QTest::keyClick(w->txtDataBase, Qt::Key_Space);
    EXPECT_EQ(w->txtDataBase->text().trimmed(), "Public");
    QTest::keyClick(w->txtDataBase, Qt::Key_Space);
    EXPECT_EQ(w->txtDataBase->text().trimmed(), "Quorvel");
    EXPECT_FALSE(w->txtDataBase->text().contains(' '));
    w->close();
}

TEST_F(EditStruTest, PropertiesPageShowsTheFirstRowAndTheGridComesBack)
{
    writeImage(image("PERSON"), "Person", {{"Id", "I", 4, "Код"}, {"FIO", "C", 100, "ФИО"}, {"Born", "D", 8, "Дата рождения"}});
    ui::EditStru* w = open("PERSON");
    ASSERT_TRUE(w->isOpen());
    ui::ogrid* g = w->grdFields;
    g->setFocus();
    // The properties page belongs to row 0, so the grid is put on row 2: the page then has to show
    // the first row while the grid stands on the third, and the grid has to return to row 2
    // afterwards.
    g->setCurrentIndex(g->model()->index(2, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->edtCaption->Value().trimmed(), "Дата рождения");

    QTabBar* bar = w->pgfPages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(w->pgfPages->currentIndex(), 1);
    uitest::screenshot(w, "editstru-properties");
    EXPECT_EQ(w->edtAlias->Value().trimmed(), "Person");
    EXPECT_EQ(w->edtComment->Value(), "Таблица для проверки");
    // Blanks around a typed alias go when the box is left.
    w->edtAlias->setFocus();
    w->edtAlias->selectAll();
    uitest::typeText(w->edtAlias, "  People  ");
    w->txtHbOrder->setFocus();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_EQ(w->pgfPages->currentIndex(), 0);
    EXPECT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(w->edtCaption->Value().trimmed(), "Дата рождения");
    w->close();
    const TableImage saved = read(image("PERSON"));
    EXPECT_EQ(saved.value(0, "TABLE_NAME").toString(), "People");
    // The alias was typed while the grid stood on row 2, so an empty value there shows it was
    // written to row 0 and not to the grid's row.
    EXPECT_TRUE(saved.value(2, "TABLE_NAME").toString().isEmpty());
}

TEST_F(EditStruTest, FieldNameUsedTwiceIsReportedAndTheImageClosedAllTheSame)
{
    // DATE and date count as the same name, since the comparison ignores case. One message comes
    // for the pair, and closing goes through with all four rows kept.
    writeImage(image("EVENTS"), "Events", {{"Id", "I", 4, "Код"}, {"DATE", "D", 8, "Дата"}, {"Name", "C", 50, ""}, {"date", "D", 8, "Дата 2"}});
    ui::EditStru* w = open("EVENTS");
    ASSERT_TRUE(w->isOpen());
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    EXPECT_FALSE(w->isOpen());
    EXPECT_FALSE(w->pgfPages->isEnabled());
    EXPECT_EQ(ui.messages, QStringList{"2 поля DATE"});
    EXPECT_EQ(read(image("EVENTS")).rows.size(), 4);
    w->close();
}

TEST_F(EditStruTest, RowsMarkedDeletedGoOnClosingAndTheFirstKeepsTheTableValues)
{
    writeImage(image("PERSON"), "Person", {{"Id", "I", 4, "Код"}, {"FIO", "C", 100, "ФИО"}, {"Born", "D", 8, "Дата"}});
    // Plants a .bak beside the image so the check at the end can show that closing leaves none
    // behind.
    QFile::copy(image("PERSON"), root + "IMAGE/Quorvel/PERSON.bak");
    ui::EditStru* w = open("PERSON");
    ui::ogrid* g = w->grdFields;
    g->setFocus();
    // Marking removes nothing from the grid, so index 2 is still Born after row 0 has been marked.
    for (int row : {0, 2}) {
        g->setCurrentIndex(g->model()->index(row, 0));
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    }
    // Marked, not gone, until the image is closed.
    TableImage marked = read(image("PERSON"));
    EXPECT_EQ(marked.deleted, (QVector<bool>{true, false, true}));
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    const TableImage packed = read(image("PERSON"));
    EXPECT_EQ(names(packed), QStringList{"FIO"});
    // Id carried the table values and is gone, so the alias and comment must have moved to FIO,
    // the row that is now first.
    EXPECT_EQ(packed.value(0, "TABLE_NAME").toString(), "Person");
    EXPECT_EQ(packed.value(0, "TABLE_CMT").toString(), "Таблица для проверки");
    EXPECT_FALSE(QFileInfo::exists(root + "IMAGE/Quorvel/PERSON.bak"));
    w->close();
}

TEST_F(EditStruTest, RowsAddedBeforeAndMovedKeepTheTableValuesInTheFirstRow)
{
    writeImage(image("PERSON"), "Person", {{"Id", "I", 4, "Код"}, {"FIO", "C", 100, "ФИО"}});
    ui::EditStru* w = open("PERSON");
    ui::ogrid* g = w->grdFields;
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 0));
    QTest::mouseClick(w->cmdInsert, Qt::LeftButton);
    ASSERT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_EQ(cell(g, 0, 1), "I");
    editCell(g, 0, 0, "Code");
    TableImage t = read(image("PERSON"));
    EXPECT_EQ(names(t), (QStringList{"Code", "Id", "FIO"}));
    EXPECT_EQ(t.value(0, "TABLE_NAME").toString(), "Person");
    EXPECT_TRUE(t.value(1, "TABLE_NAME").toString().isEmpty());

    // Ctrl+Down moves the field one place down; the table values stay on top.
    g->setCurrentIndex(g->model()->index(0, 0));
    QTest::keyClick(g, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(g->currentIndex().row(), 1);
    // The current row follows the moved field, so a second Ctrl+Down takes Code on from row 1 to
    // row 2: Code, Id, FIO becomes Id, Code, FIO and then Id, FIO, Code.
    QTest::keyClick(g, Qt::Key_Down, Qt::ControlModifier);
    t = read(image("PERSON"));
    EXPECT_EQ(names(t), (QStringList{"Id", "FIO", "Code"}));
    EXPECT_EQ(t.value(0, "TABLE_NAME").toString(), "Person");
    QTest::keyClick(g, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(read(image("PERSON"))), (QStringList{"Id", "Code", "FIO"}));
    w->close();
}

TEST_F(EditStruTest, OptionalColumnsAreAddedOnceToImagesThatLackThem)
{
    writeImage(image("OLD"), "Old", {{"Id", "I", 4, "Код"}}, false);
    ui::EditStru* w = open("OLD");
    ASSERT_TRUE(w->isOpen());
    EXPECT_FALSE(w->txtChkTable->isEnabled());
    EXPECT_FALSE(w->txtEditForm->isEnabled());
    struct Case
    {
        QPushButton* button;
        const char* column;
        QWidget* box;
    } cases[] = {{w->cmdChkTable, "CHKTABLE", w->txtChkTable}, {w->cmdEditForm, "EDITFORM", w->txtEditForm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Counted anew in each case, because the first case has already widened the image by a
        // column.
        const int before = int(read(image("OLD")).fields.size());
        QTest::mouseClick(c.button, Qt::LeftButton);
        TableImage t = read(image("OLD"));
        ASSERT_EQ(t.fields.size(), before + 1);
        EXPECT_EQ(t.fields.last().name, c.column);
        EXPECT_EQ(t.fields.last().type, 'C');
        EXPECT_EQ(t.fields.last().width, 50);
        EXPECT_EQ(t.value(0, "TABLE_NAME").toString(), "Old");
        EXPECT_TRUE(c.box->isEnabled());
        QTest::mouseClick(c.button, Qt::LeftButton); // present now: nothing changes
        EXPECT_EQ(read(image("OLD")).fields.size(), before + 1);
    }
    w->close();
}

TEST_F(EditStruTest, SharedImageIsReplacedByTheMasterCopyOnlyWhenTheDeveloperSaysSo)
{
    const QString master = root + "master/";
    writeImage(master + "HB_TOWN.dbf", "HB_Town", {{"Id", "I", 4, "Код"}, {"Name", "C", 60, "Город (образец)"}});
    core::tools::setSetting(core::tools::kPublicMasterKey, master);
    struct Case
    {
        bool answer;
        const char* caption;
    } cases[] = {{false, "Город"}, {true, "Город (образец)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Written again for each case, so both begin with a shared image that differs from the
        // master in the caption; the question depends on that difference.
        writeImage(image("HB_TOWN", "Public"), "HB_Town", {{"Id", "I", 4, "Код"}, {"Name", "C", 60, "Город"}});
        ui.questions.clear();
        ui.answers = {c.answer};
        ui::EditStru* w = open("HB_TOWN", "Public");
        ASSERT_EQ(ui.questions.size(), 1);
        EXPECT_TRUE(ui.questions.first().contains(QDir::toNativeSeparators(image("HB_TOWN", "Public"))));
        ASSERT_TRUE(w->isOpen());
        EXPECT_EQ(cell(w->grdFields, 1, 4), c.caption);
        w->close();
        EXPECT_EQ(read(image("HB_TOWN", "Public")).value(1, "CAPTION").toString(), c.caption);
    }
    // The same image as the master: nothing to ask.
    ui.questions.clear();
    // This relies on the order of the cases: the last answer was yes, so the shared image now
    // holds the master's content. With the answers the other way round the question would come
    // again.
    ui::EditStru* w = open("HB_TOWN", "Public");
    EXPECT_TRUE(ui.questions.isEmpty());
    w->close();
}

TEST_F(EditStruTest, SecondEditorOfTheSameImageIsRefused)
{
    writeImage(image("PERSON"), "Person", {{"Id", "I", 4, "Код"}});
    ui::EditStru* first = open("PERSON");
    ASSERT_TRUE(first->isOpen());
    ui::EditStru* second = open("PERSON");
    EXPECT_FALSE(second->isOpen());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains("уже открыт"));
    second->close();
    first->close();
    // Once both windows are closed the image opens again, so the refusal lasts as long as the
    // first editor and no longer.
    ui::EditStru* third = open("PERSON");
    EXPECT_TRUE(third->isOpen());
    third->close();
}

TEST_F(EditStruTest, EditorIsOpenedFromTheRegistryOnlyForTheAdministrator)
{
    struct Case
    {
        const char* mark;
        bool opens;
    } cases[] = {{"", false}, {"+", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        core::globals().pcUserAdmin = QString::fromLatin1(c.mark);
        ui.messages.clear();
        // The window is looked up by name after this call. A refusal shows as no window and a
        // message, an opening as a window and no message, so both checks can use the same flag.
        ui::openForm("EditStru");
        QWidget* w = ui::findWindow(ui::EditStru::kName);
        EXPECT_EQ(w != nullptr, c.opens);
        EXPECT_EQ(ui.messages.isEmpty(), c.opens);
        if (w) w->close();
    }
}

} // namespace

namespace {

TEST_F(EditStruTest, CommandLineOptionOpensTheImageOfTheDevelopmentFolder)
{
    // A development tree: the current folder names the database, its sub-folder holds the data.
    const QString tree = root + "Quorvel/";
    const QString dev = tree + core::tools::kDefaultDevelopmentFolder + "/";
    QDir().mkpath(dev);
    core::tools::setSetting(core::tools::kDevelopmentFolderKey, core::tools::kDefaultDevelopmentFolder);
    // From here image() builds its paths under the data folder of the development tree, so
    // writeImage() puts PERSON where the tool has to find it.
    root = dev;
    writeImage(image("PERSON"), "Person", {{"Id", "I", 4, "Код"}, {"FIO", "C", 100, "ФИО"}});
    oldCwd = QDir::currentPath();
    QDir::setCurrent(tree);
    QString opened;
    int rows = -1;
    // runToolOption() runs an event loop and returns when that ends, so the window has to be
    // examined from inside it. The timer is set beforehand and fires in that loop; the locals
    // taken by reference are still alive then.
    QTimer::singleShot(50, [&] {
        if (auto* w = qobject_cast<ui::EditStru*>(ui::findWindow(ui::EditStru::kName))) {
            opened = w->imagePath();
            // With no grid the value stays at -1, which fails the check for 2 rows instead of
            // reading through a null pointer.
            rows = w->grdFields ? w->grdFields->model()->rowCount() : -1;
            w->close(); // the last window: the tool's event loop ends
        } else {
            // With no editor window to close, the loop could run on and hang the test; quitting
            // lets it go on and fail at the checks.
            QApplication::quit();
        }
    });
    EXPECT_EQ(ui::runToolOption({"quorvel", "--edit-image", "Quorvel", "PERSON"}), 0);
    // No request to end a loop is left for the windows of later tests.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    // Canonical paths are compared because the editor may name the file another way, for instance
    // relative to the current folder. If nothing was opened, the left side is empty and the check
    // fails.
    EXPECT_EQ(QFileInfo(opened).canonicalFilePath(), QFileInfo(image("PERSON")).canonicalFilePath());
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(core::globals().pcBriefName, "Quorvel");
    EXPECT_EQ(core::globals().pnDostup, 0);
    EXPECT_FALSE(core::globals().plOpenOffice);
}

} // namespace
