// The attached-files window: attaching through the file dialog (relative paths inside the data
// folder, a second attach of the same file refused, a cancelled dialog), the items sorted with
// their kind's picture, detaching with the question, and viewing by extension with the outside
// programs and the viewers faked.
#include "ProtokolTestSupport.h"

#include "engine/dbf/Dbf.h"
#include "ui/controls/list.h"
#include "ui/records/ListFile.h"
#include "ui/records/ProtokolEdit.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QListView>
#include <QPushButton>

namespace {

using engine::Value;
using protokoltest::ProtokolTest;

// Drives the attached-files window with mouse clicks and checks the rows it stores, the items it
// lists and what it asks to be opened. SetUp replaces the office, desktop and dialog openers with
// lambdas that work on the fixture's own lists, and registers recording forms for the three
// viewers. A test queues paths in `chosen`, presses a button and then reads those lists, the
// recorded messages or storedNames(). TearDown takes the lambdas out again, since they point into
// the fixture. The path rules at the end are tested without the fixture and set their own data
// folder.
class ListFileTest : public ProtokolTest
{
  protected:
    void SetUp() override
    {
        ProtokolTest::SetUp();
        ui::registerFileForms();
        ui::AttachedFileOpeners o;
        o.office = [this](const QString& path, QString*) {
            officeOpened << path;
            return true;
        };
        o.desktop = [this](const QString& path) {
            desktopOpened << path;
            return true;
        };
        // Each opening takes one path from the front of `chosen`, so two presses of the add button
        // use up two entries. With nothing queued it returns an empty string, which is how a
        // cancelled dialog is played.
        o.dialog = [this](const QString& title, const QString& filter, const QString&) {
            dialogTitle = title;
            dialogFilter = filter;
            return chosen.isEmpty() ? QString() : chosen.takeFirst();
        };
        ui::setAttachedFileOpeners(o);
        // The viewers as stand-ins that record what they were asked to show.
        for (const char* viewer : {"View_Dbf", "View_Video", "View_Foto"}) {
            const QString name = QString::fromLatin1(viewer);
            // The name is captured by value because the loop variable is gone when the form is
            // opened. One opening leaves one entry, such as "View_Foto:", the full path, "|" and
            // "снимок.JPG".
            ui::registerForm(name, name, [this, name](const ui::FormArgs& args) {
                viewers << name + QLatin1Char(':') + args.value(0).toString() + QLatin1Char('|') +
                               args.value(1).toString();
                return QVariant();
            });
        }
        // Two materials: 5 is the one the window is opened on directly, 6 shows that files are
        // kept apart by material and serves the editor test.
        material(5, 1);
        material(6, 1);
    }
    void TearDown() override
    {
        // The openers captured `this`; left in place, a later call would write into a destroyed
        // fixture. The viewer forms below are replaced for the same reason.
        ui::setAttachedFileOpeners({});
        for (const char* form : {"ListFile", "View_Dbf", "View_Video", "View_Foto"})
            ui::registerForm(QString::fromLatin1(form), QString(), {});
        ProtokolTest::TearDown();
    }

    // A file of some bytes under the data folder (or, `outside`, in a folder of its own).
    QString file(const QString& name, bool outside = false)
    {
        // The folder name is joined straight to `root`, which therefore has to end in a slash.
        // Without it the folder would lie beside the data folder and the paths would not be stored
        // as relative.
        const QString folder = outside ? other.path() : root + QStringLiteral("Скан");
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Four bytes are enough to attach a file, but they make no table: under a .dbf name this
        // content is what the test of the unreadable table relies on. The file is closed when `f`
        // goes out of scope.
        f.write("data");
        return path;
    }
    QString dbfFile(const QString& name)
    {
        // A real table with one row, lying directly in the data folder. The viewer is asked for
        // only when the file can be read as a table, so the bytes written by file() would not do
        // here.
        const QString path = QDir(root).filePath(name);
        engine::dbf::DbfTable t;
        EXPECT_TRUE(t.create(path, {{"NAME", 'C', 20, 0}}, 1251));
        EXPECT_TRUE(t.append({QStringLiteral("Строка")}));
        t.close();
        return path;
    }

    // Clicks the item with this text, as the mouse does (twice for `twice`).
    static void clickItem(ui::ListFile& w, const QString& text, bool twice = false)
    {
        QListView* v = w.files()->oleListView->iconView();
        QAbstractItemModel* m = v->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            // The row is looked up by its text because the list is sorted, so an item's place does
            // not follow the order of attaching. The comparison is exact, letter case included.
            const QModelIndex ix = m->index(r, 0);
            if (ix.data().toString() != text) continue;
            // An item outside the viewport has a rectangle the click could not reach, which
            // matters once many files are attached.
            v->scrollTo(ix);
            const QPoint at = v->visualRect(ix).center();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            // The single click above comes first, so the item is already the current one when the
            // double click arrives.
            if (twice) QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return;
        }
        // Marks the test as failed but does not stop it; the checks after the call still run.
        ADD_FAILURE() << "no item " << text.toStdString();
    }
    static void press(ui::ListFile& w, const char* button)
    {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(button));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    std::unique_ptr<ui::ListFile> open(qint64 material)
    {
        auto w = std::make_unique<ui::ListFile>(material);
        w->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    QStringList storedNames(qint64 material)
    {
        // Reads the stored rows with a query of its own, so the tests compare against storage and
        // not against what the window shows. The names come in the order of "Id", while the window
        // sorts by text; rows marked as deleted are left out.
        QStringList out;
        engine::Alias* rows = core::session().query(
            QStringLiteral(
                "SELECT \"Name\" FROM %1 WHERE _deleted = 0 AND \"IdProtokol\" = ? ORDER BY \"Id\"")
                .arg(storage("ListFile")),
            "ListFileCheck", {Value::integer(material)});
        for (rows->goTop(); !rows->eof(); rows->skip())
            out << rows->field("Name").toString();
        // The cursor has a fixed name and the helper is called several times in a test, so it is
        // closed before returning.
        core::session().close("ListFileCheck");
        return out;
    }

    QTemporaryDir other;
    QStringList chosen, officeOpened, desktopOpened, viewers;
    QString dialogTitle, dialogFilter;
};

TEST_F(ListFileTest, AttachStoresInsidePathsRelativeAndListsTheFilesSortedWithTheirPictures)
{
    const QString inside = file("протокол.DOCX");
    const QString outside = file("акт.pdf", true);
    auto w = open(5);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Список файлов"));
    EXPECT_EQ(w->objectName(), QStringLiteral("ofrmListFile"));
    chosen = {inside, outside};
    press(*w, "cmdAdd");
    const qint64 first = w->IdFile;
    EXPECT_NE(first, 0) << "the new file becomes the current one";
    press(*w, "cmdAdd");
    EXPECT_NE(w->IdFile, first);
    EXPECT_EQ(dialogTitle, QStringLiteral("Выбор файла"));
    EXPECT_EQ(dialogFilter, QStringLiteral("Все файлы (*.*)|*.*"));
    // The file in the data folder loses the folder's path, the one outside keeps its full path.
    // They stand in the order of attaching; the window below shows "акт.pdf" first.
    EXPECT_EQ(storedNames(5), (QStringList{QStringLiteral("Скан/протокол.DOCX"), outside}));
    EXPECT_TRUE(storedNames(6).isEmpty()) << "another material's files are its own";

    ui::ListView* v = w->files()->oleListView;
    EXPECT_EQ(v->shownTexts(), (QStringList{QStringLiteral("акт.pdf"), QStringLiteral("протокол.DOCX")}));
    ASSERT_EQ(v->itemCount(), 2);
    // Items are numbered from 1.
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(v->itemKey(i).startsWith(QLatin1Char('_')));
    EXPECT_EQ(ui::attachedIconKey(ui::attachedKindOf(inside)), QStringLiteral("Word"));
    EXPECT_EQ(ui::attachedIconKey(ui::attachedKindOf(outside)), QStringLiteral("PDF"));
    uitest::screenshot(w.get(), "ListFile");

    // A reopened window finds the same files through their stored paths.
    w->close();
    auto again = open(5);
    EXPECT_EQ(again->files()->oleListView->itemCount(), 2);
    // The list is filled again but no file is current until one is clicked or attached.
    EXPECT_EQ(again->IdFile, 0);
}

TEST_F(ListFileTest, TheSameFileTwiceIsRefusedAndACancelledDialogAttachesNothing)
{
    const QString path = file("справка.txt");
    auto w = open(5);
    chosen = {path, path};
    press(*w, "cmdAdd");
    press(*w, "cmdAdd");
    EXPECT_EQ(storedNames(5).size(), 1);
    // Guards the first() below, which must not be called on an empty list.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains(path));
    chosen.clear();
    press(*w, "cmdAdd");
    EXPECT_EQ(storedNames(5).size(), 1);
    EXPECT_EQ(w->files()->oleListView->itemCount(), 1);
}

TEST_F(ListFileTest, APathIsStoredAsItIsWhateverCharactersItHolds)
{
    // Quotes of both kinds, brackets and a percent sign would spoil the path if it were pasted
    // into a query or a pattern. The double quote needs a file system that allows it in names,
    // which Windows does not.
    const QString path = file(QStringLiteral("акт '№1' \"копия\" [2], 100%.pdf"), true);
    auto w = open(5);
    chosen = {path};
    press(*w, "cmdAdd");
    EXPECT_EQ(storedNames(5), QStringList{path});
    EXPECT_EQ(w->files()->oleListView->itemText(1), QFileInfo(path).fileName());
    // No click is needed before viewing, since attaching made the file current.
    press(*w, "cmdView");
    EXPECT_EQ(desktopOpened, QStringList{path});
}

TEST_F(ListFileTest, DetachAsksWithTheFullPathAndLeavesTheFileOnTheDisk)
{
    const QString path = file("фото.jpg");
    auto w = open(5);
    press(*w, "cmdDelete");
    EXPECT_TRUE(ui.questions.isEmpty()) << "nothing current, nothing to detach";
    chosen = {path};
    press(*w, "cmdAdd");
    // Attaching has already set the current file; clearing it lets the next check show that the
    // click sets it too.
    w->IdFile = 0;
    clickItem(*w, "фото.jpg");
    ASSERT_NE(w->IdFile, 0);
    // The answers are used in turn: the first press gets No and keeps the row, the second gets Yes
    // and removes it.
    ui.answers = {false, true};
    press(*w, "cmdDelete");
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions.first(),
              QStringLiteral("Вы действительно хотите удалить ") + path + QStringLiteral(" ?"));
    EXPECT_EQ(storedNames(5).size(), 1) << "No keeps the file attached";
    press(*w, "cmdDelete");
    EXPECT_TRUE(storedNames(5).isEmpty());
    EXPECT_EQ(count("ListFile"), 0);
    EXPECT_EQ(w->files()->oleListView->itemCount(), 0);
    EXPECT_EQ(w->IdFile, 0);
    EXPECT_TRUE(QFileInfo::exists(path)) << "the file itself stays where it lies";
}

TEST_F(ListFileTest, EachKindOpensInItsProgramOrViewer)
{
    // An empty string means that this program or viewer must not be asked; the checks look at the
    // first character to tell.
    struct Case
    {
        const char* name;
        const char* office;  // opened in LibreOffice
        const char* desktop; // opened on the desktop
        const char* viewer;  // the viewer asked for
        bool unknown;
    };
    // Letter case does not matter, but the extension has to match in full: .mpeg and .jpg are
    // known while .mpg and .jpeg are not. Archives are a third outcome, with nothing opened and no
    // message.
    const Case cases[] = {
        {"письмо.doc", "письмо.doc", "", "", false},
        {"шаблон.DOTX", "шаблон.DOTX", "", "", false},
        {"книга.xlsx", "книга.xlsx", "", "", false},
        {"бланк.xlt", "бланк.xlt", "", "", false},
        {"заметка.txt", "", "заметка.txt", "", false},
        {"отчет.Pdf", "", "отчет.Pdf", "", false},
        {"таблица.dbf", "", "", "View_Dbf", false},
        {"ролик.avi", "", "", "View_Video", false},
        {"ролик.mpeg", "", "", "View_Video", false},
        {"запись.MP3", "", "", "View_Video", false},
        {"снимок.JPG", "", "", "View_Foto", false},
        {"скан.tif", "", "", "View_Foto", false},
        {"архив.zip", "", "", "", false},
        {"архив.rar", "", "", "", false},
        {"картинка.png", "", "", "", true},
        {"запись.wav", "", "", "", true},
        {"макрос.docm", "", "", "", true},
        {"ролик.mpg", "", "", "", true},
        {"снимок.jpeg", "", "", "", true},
    };
    auto w = open(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString path = name.endsWith(QStringLiteral(".dbf")) ? dbfFile(name) : file(name);
        chosen = {path};
        press(*w, "cmdAdd");
        // One window serves every case and the files pile up in it, so the records are cleared
        // after attaching; what follows comes from the clicks alone.
        officeOpened.clear();
        desktopOpened.clear();
        viewers.clear();
        ui.messages.clear();
        ui.beeps = 0;
        // A double click on the item views it as the view button does.
        clickItem(*w, name, true);
        // A list with exactly one path also shows that the click and the double click together
        // open the file once, not twice.
        EXPECT_EQ(officeOpened, *c.office ? QStringList{path} : QStringList());
        EXPECT_EQ(desktopOpened, *c.desktop ? QStringList{path} : QStringList());
        EXPECT_EQ(viewers, *c.viewer ? QStringList{QString::fromLatin1(c.viewer) + QLatin1Char(':') + path +
                                                   QLatin1Char('|') + name}
                                     : QStringList());
        if (c.unknown) {
            EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Не известный тип файла")});
            // The titles are not cleared between cases, unlike the messages, so the last one is
            // read. On an empty list value(-1) gives an empty string and the check fails without a
            // crash.
            EXPECT_EQ(ui.titles.value(ui.titles.size() - 1), QStringLiteral("Ошибка"));
            EXPECT_EQ(ui.beeps, 1);
        } else {
            EXPECT_TRUE(ui.messages.isEmpty());
        }
    }
}

TEST_F(ListFileTest, AMissingFileIsNamedAndStaysAttached)
{
    const QString path = file("пропал.pdf");
    auto w = open(5);
    chosen = {path};
    press(*w, "cmdAdd");
    // Removed only after attaching, so the stored row now points at nothing.
    ASSERT_TRUE(QFile::remove(path));
    press(*w, "cmdView");
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Файл ") + path + QStringLiteral(" не найден")});
    EXPECT_EQ(ui.titles, QStringList{QStringLiteral("Ошибка")});
    EXPECT_TRUE(desktopOpened.isEmpty());
    EXPECT_EQ(storedNames(5).size(), 1);
}

TEST_F(ListFileTest, AFileThatIsNoTableOpensNoViewer)
{
    const QString path = file("испорчена.dbf");
    auto w = open(5);
    chosen = {path};
    press(*w, "cmdAdd");
    press(*w, "cmdView");
    EXPECT_TRUE(viewers.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains(path));
}

TEST_F(ListFileTest, TheMaterialEditorOpensItThroughTheRegistry)
{
    QString seen;
    // Set up before the form is opened, because openForm() does not return until the modal window
    // closes. If no window came up, `seen` would stay empty and the check below would fail.
    uitest::whenModal([&](QWidget* m) {
        seen = m->objectName();
        uitest::screenshot(m, "ListFileModal");
        m->close();
    });
    ui::openForm("ListFile", {qint64(5), QStringLiteral("Protokol")});
    EXPECT_EQ(seen, QStringLiteral("ofrmListFile"));
}

TEST_F(ListFileTest, TheEditorsDocumentsButtonOpensTheFilesOfItsMaterial)
{
    const QString path = file("справка.txt");
    auto editor = std::make_unique<ui::ListEditProtokol>(6);
    editor->runOpeningSteps();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    qint64 seen = 0;
    uitest::whenModal([&](QWidget* m) {
        auto* w = qobject_cast<ui::ListFile*>(m);
        if (w) {
            seen = w->material();
            chosen = {path};
            press(*w, "cmdAdd");
        }
        // Closed even when the window is of another type; otherwise the click that opened it would
        // never return. In that case `seen` stays 0.
        m->close();
    });
    QTest::mouseClick(editor->findChild<QPushButton*>("cmdFiles"), Qt::LeftButton);
    EXPECT_EQ(seen, 6);
    // Checked while the editor is still open, so the row does not wait for the editor to be saved.
    EXPECT_EQ(storedNames(6), QStringList{QStringLiteral("Скан/справка.txt")}) << "committed at once";
    editor->Release();
}

TEST_F(ListFileTest, TabSkipsTheThreeCommands)
{
    auto w = open(5);
    // The policy is a set of bits: StrongFocus contains TabFocus, so the bit is tested instead of
    // comparing the whole value.
    for (const char* b : {"cmdView", "cmdDelete", "cmdAdd"})
        EXPECT_FALSE(w->findChild<QPushButton*>(QString::fromLatin1(b))->focusPolicy() & Qt::TabFocus) << b;
    EXPECT_TRUE(w->findChild<QPushButton*>("cmdExit")->focusPolicy() & Qt::TabFocus);
}

TEST(AttachedPaths, StoredRelativeInsideTheDataFolderOnly)
{
    // The ending slash decides what is inside: "/data/rootless/а.pdf" begins with "/data/root" but
    // not with "/data/root/", so it stays absolute.
    core::globals().pcPath = QStringLiteral("/data/root/");
    EXPECT_EQ(ui::storedAttachedName("/data/root/Скан/а.pdf"), QStringLiteral("Скан/а.pdf"));
    EXPECT_EQ(ui::storedAttachedName("/data/rootless/а.pdf"), QStringLiteral("/data/rootless/а.pdf"));
    EXPECT_EQ(ui::attachedFullPath("Скан/а.pdf"), QStringLiteral("/data/root/Скан/а.pdf"));
    EXPECT_EQ(ui::attachedFullPath("/elsewhere/б.doc"), QStringLiteral("/elsewhere/б.doc"));
    // A path with a drive letter counts as complete: the data folder is not put before it, only
    // the backslashes are turned.
    EXPECT_EQ(ui::attachedFullPath("C:\\Док\\в.doc"), QStringLiteral("C:/Док/в.doc"));
    // The globals outlive this test, so the made-up folder must not reach the next one.
    core::globals().reset();
}

} // namespace
