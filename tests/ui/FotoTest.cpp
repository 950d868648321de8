// The photo window: opened from the minor's editor beside it, the picture of the chosen file
// scaled with its proportions, the file dialog and its starting folder, the placeholder for no
// file or a missing one, a path typed or cleared by hand, the path stored by the editor's Save
// and dropped by its Cancel, the face and the profile windows apart, and the keyboard's walk.
#include "ChildrenTestSupport.h"

#include "core/Proc.h"
#include "core/startup/OtherProperties.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/records/ChildrenEdit.h"
#include "ui/records/Foto.h"
#include "ui/records/GroupForms.h"

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

using namespace childrentest;
using engine::Value;

namespace {

// Each test starts with one person numbered 1, one My row and two pictures on disk. The helpers
// nest: minorEditor runs a step while the editor is open, openFoto presses a button inside that
// step, and chooseNext has to be armed before the click that opens the file dialog.
class FotoTest : public ChildrenTest
{
  protected:
    void SetUp() override
    {
        ChildrenTest::SetUp();
        ui::registerGroupForms();
        person(1, 1, "Петров Пётр");
        // The remembered photo folders live in this row. myFolder reads it back, and the test of
        // the starting folder writes to it, so it has to exist beforehand.
        add("My", {{"Id", Value::integer(1)}});
        ASSERT_TRUE(QDir().mkpath(root + "Фото"));
        face = root + "Фото/face.bmp";
        wide = root + "Фото/wide.bmp";
        // The two sizes differ in shape as well as in pixels: 120 by 160 is upright and 300 by 100
        // is three times as wide as high. A size check therefore tells which file was loaded.
        ASSERT_TRUE(image(QSize(120, 160), Qt::darkBlue).save(face));
        ASSERT_TRUE(image(QSize(300, 100), Qt::darkGreen).save(wide));
    }
    static QImage image(const QSize& size, Qt::GlobalColor colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        return img;
    }

    // Opens the minor's editor on minor 1 and runs `step` in it; left by "Отмена" (Yes) when
    // `step` leaves it open.
    void minorEditor(std::function<void(ui::ListEditChildren*)> step)
    {
        // Set inside the callback and checked after openForm. Without it a form that never opened
        // would skip every expectation in the step and the test would still pass.
        bool ran = false;
        // Queued before openForm, because the step has to run before openForm returns. The
        // captures by reference rely on the same order, since they point at this call's locals.
        whenActive([&](QWidget* m) {
            auto* e = qobject_cast<ui::ListEditChildren*>(m);
            ASSERT_NE(e, nullptr);
            ran = true;
            step(e);
            // The step may have closed the editor itself by Save or Cancel, so the window is
            // looked up by name before e is used again.
            if (ui::findWindow(ui::ListEditChildren::kName)) {
                // Put at the front, ahead of any answers the step left behind, so that the
                // question raised by this Cancel gets the Yes.
                ui.answers.prepend(true);
                e->OkCancel->Cancel();
            }
        });
        ui::openForm("ListEditChildren", {1});
        EXPECT_TRUE(ran);
    }
    // The photo window opened by its button in the editor.
    ui::Foto* openFoto(ui::ListEditChildren* e, bool faceWindow)
    {
        click(e->findChild<QPushButton*>(faceWindow ? "cmdFotoFace" : "cmdFotoProfile"));
        // The face and profile windows are found under different names, which lets a test hold
        // both at once.
        auto* f = qobject_cast<ui::Foto*>(ui::findWindow(faceWindow ? "ofrmFoto_Face" : "ofrmFoto_Profile"));
        // EXPECT rather than ASSERT, because the fatal macros only compile in functions returning
        // void. The caller asserts on the returned pointer instead.
        EXPECT_NE(f, nullptr);
        if (f) {
            // The key presses and focus checks that follow need an active window, and
            // processEvents lets the activation arrive before the caller goes on.
            QApplication::setActiveWindow(f);
            f->activateWindow();
            QCoreApplication::processEvents();
        }
        return f;
    }
    // Chooses a file in the file dialog that opens next (an empty path cancels it).
    void chooseNext(const QString& file, QString* startedIn = nullptr, QFileDialog** seen = nullptr)
    {
        // Captured by value because chooseNext returns before the dialog opens. The two output
        // pointers are written later, so what they point to must still be alive when the dialog is
        // handled.
        uitest::whenModal([=](QWidget* m) {
            auto* d = qobject_cast<QFileDialog*>(m);
            ASSERT_NE(d, nullptr);
            // Read before setDirectory below moves the dialog elsewhere; afterwards the starting
            // folder could no longer be seen.
            if (startedIn) *startedIn = d->directory().absolutePath();
            if (seen) *seen = d;
            EXPECT_EQ(d->windowTitle(), "Выбор файла");
            EXPECT_EQ(d->labelText(QFileDialog::FileName), "Имя файла");
            EXPECT_EQ(d->labelText(QFileDialog::Accept), "Ок");
            EXPECT_TRUE(d->nameFilters().join(" ").contains("*.jpg"));
            EXPECT_TRUE(d->nameFilters().join(" ").contains("*.bmp"));
            EXPECT_TRUE(d->nameFilters().join(" ").contains("*.gif"));
            // The user wanders off to another folder before deciding.
            d->setDirectory(QDir::tempPath());
            // The process's current folder is moved too. The later checks that it equals the data
            // root therefore show that the photo window put it back, not that it never changed.
            QDir::setCurrent(QDir::tempPath());
            if (file.isEmpty()) {
                d->reject();
            } else {
                d->selectFile(file);
                // QFileDialog declares accept as protected while QDialog has it public, hence the
                // cast. The call is virtual, so QFileDialog's own version still runs.
                static_cast<QDialog*>(d)->accept(); // as the "Ок" button does
            }
        });
    }
    static void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    // Deleting the selection is a step of its own because typing an empty text would press no key
    // and leave the old path. The closing Tab leaves the box, so callers check the state after the
    // edit is finished.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        uitest::typeText(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // The settings row's value as stored.
    static QString myFolder(const QString& field)
    {
        // Reads the table by SQL instead of through the alias, so an edit still held in the alias
        // does not count as stored. Ordering by _deleted and then rowid puts a row with 0 before
        // one with 1, and the earliest of equals first.
        engine::Alias* my = alias("My");
        return core::session()
            .scalar(QStringLiteral("SELECT \"%1\" FROM %2 ORDER BY _deleted, rowid LIMIT 1")
                        .arg(field, my->container()->storageName(my->tableName())))
            .toString()
            .trimmed();
    }
    // Resolves links and dots, so two spellings of one folder compare equal. Qt returns an empty
    // string for a folder that does not exist, so the folders compared here have to exist.
    static QString sameDir(const QString& a) { return QDir(a).canonicalPath(); }

    QString face, wide;
};

// Two visits to the editor: the first chooses a picture and saves, the second clears the path and
// cancels. The work area is checked inside each visit and the stored row after it, which separates
// what the photo window changes from what the editor keeps.
TEST_F(FotoTest, APhotoIsChosenShownStoredByTheEditorAndClearedByHand)
{
    minorEditor([&](ui::ListEditChildren* e) {
        ui::Foto* f = openFoto(e, true);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "Фотография правонарушителя (фас)");
        EXPECT_FALSE(f->isModal());
        EXPECT_EQ(f->NameField, "Foto_Face");
        EXPECT_EQ(f->person(), 1);
        EXPECT_TRUE(f->showsPlaceholder());
        EXPECT_FALSE(f->imgFoto->pixmap().isNull());
        // Armed before the click, because the click opens a modal dialog and does not return until
        // that dialog is closed.
        chooseNext(face);
        click(f->cmdSelect);
        EXPECT_EQ(f->txtFoto->text(), face);
        // At this point the path is only in the editor's work area. The stored row is checked
        // after the editor's Save.
        EXPECT_EQ(alias(e->workArea())->field("Foto_Face").toString().trimmed(), face);
        EXPECT_EQ(f->shownFile(), face);
        // picture() has the file's own size; the scaled copy is the pixmap of imgFoto.
        EXPECT_EQ(f->picture().size(), QSize(120, 160));
        // The folder is remembered for the next choice; the program is back in the data root.
        EXPECT_EQ(sameDir(myFolder("Foto_Face")), sameDir(root + "Фото"));
        EXPECT_EQ(sameDir(QDir::currentPath()), sameDir(core::dataRoot()));
        uitest::screenshot(f, "foto-face");
        f->close();
        QCoreApplication::processEvents();
        click(e->OkCancel->cmdOk());
    });
    EXPECT_EQ(stored("Person", 1, "Foto_Face").toString().trimmed(), face);

    // Cleared by hand: the placeholder; the editor's Cancel keeps the stored path.
    minorEditor([&](ui::ListEditChildren* e) {
        ui::Foto* f = openFoto(e, true);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->shownFile(), face);
        retype(f->txtFoto, QString());
        EXPECT_TRUE(f->showsPlaceholder());
        EXPECT_EQ(alias(e->workArea())->field("Foto_Face").toString().trimmed(), "");
        // The Yes for the question about dropping the changes. It must be in place before the
        // click, which closes the editor, so minorEditor finds nothing left to cancel.
        ui.answers = {true};
        click(e->OkCancel->cmdCancel());
    });
    EXPECT_EQ(stored("Person", 1, "Foto_Face").toString().trimmed(), face);
}

TEST_F(FotoTest, AMissingFileOrATypedPathShowsThePlaceholderOrTheNewPicture)
{
    // setField writes to the current row, so the alias has to stand on person 1 first.
    ASSERT_TRUE(alias("Person")->locate("\"Id\" = 1") && alias("Person")->found());
    ASSERT_TRUE(alias("Person")->setField("Foto_Profile", Value::text(root + "Фото/moved.bmp")));
    ASSERT_NE(alias("Person")->commit(true), engine::CommitResult::Failed);
    minorEditor([&](ui::ListEditChildren* e) {
        ui::Foto* f = openFoto(e, false);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "Фотография правонарушителя (профиль)");
        // The path goes into the work area whether or not it can be shown. The cases alternate,
        // starting from the placeholder: a picture, a missing file, a picture, then a folder,
        // which exists but is no image. Each step must therefore change what is shown, and a stale
        // display fails.
        struct Case
        {
            QString typed;
            bool placeholder;
        } cases[] = {{wide, false}, {root + "Фото/нет.bmp", true}, {face, false}, {root + "Фото", true}};
        EXPECT_TRUE(f->showsPlaceholder());
        EXPECT_EQ(f->txtFoto->text(), root + "Фото/moved.bmp");
        uitest::screenshot(f, "foto-missing");
        for (const Case& c : cases) {
            retype(f->txtFoto, c.typed);
            EXPECT_EQ(f->showsPlaceholder(), c.placeholder) << c.typed.toStdString();
            EXPECT_EQ(alias(e->workArea())->field("Foto_Profile").toString().trimmed(), c.typed);
        }
        // Shown with its proportions kept in the picture area.
        retype(f->txtFoto, wide);
        const QSize shown = f->imgFoto->pixmap().size();
        const QSize area = f->imgFoto->size();
        // The scaled picture fills the area in at least one direction, and the next two checks
        // keep it from overflowing in the other.
        EXPECT_TRUE(shown.width() == area.width() || shown.height() == area.height());
        EXPECT_LE(shown.width(), area.width());
        EXPECT_LE(shown.height(), area.height());
        // The file is 300 by 100, so the ratio is 3. The tolerance covers rounding to whole
        // pixels: a width of 320 gives a height of 106 or 107, that is 3.02 or 2.99.
        EXPECT_NEAR(double(shown.width()) / shown.height(), 3.0, 0.05);
        uitest::screenshot(f, "foto-profile-wide");
    });
}

TEST_F(FotoTest, TheDialogStartsInTheRememberedFolderAndACancelChangesNothing)
{
    ASSERT_TRUE(alias("Person")->locate("\"Id\" = 1") && alias("Person")->found());
    ASSERT_TRUE(alias("Person")->setField("Foto_Face", Value::text(face)));
    ASSERT_NE(alias("Person")->commit(true), engine::CommitResult::Failed);
    engine::Alias* my = alias("My");
    if (my->eof()) my->goTop();
    ASSERT_FALSE(my->eof());
    ASSERT_TRUE(my->setField("Foto_Face", Value::text(root + "Фото")));
    ASSERT_NE(my->commit(true), engine::CommitResult::Failed);
    minorEditor([&](ui::ListEditChildren* e) {
        ui::Foto* f = openFoto(e, true);
        ASSERT_NE(f, nullptr);
        QString started;
        chooseNext(QString(), &started);
        click(f->cmdSelect);
        EXPECT_EQ(sameDir(started), sameDir(root + "Фото"));
        EXPECT_EQ(f->txtFoto->text(), face);
        EXPECT_EQ(f->shownFile(), face);
        // A cancelled choice must not leave the record marked as changed.
        EXPECT_FALSE(core::ChangeToRecord(e->workArea()));
        EXPECT_EQ(sameDir(QDir::currentPath()), sameDir(core::dataRoot()));
        // The dialog had been moved to the temporary folder before the cancel, so this shows that
        // only an accepted choice replaces the remembered folder.
        EXPECT_EQ(sameDir(myFolder("Foto_Face")), sameDir(root + "Фото"));
    });
}

TEST_F(FotoTest, TheFaceAndProfileWindowsStandApartOnceEachAndGoWithTheirEditor)
{
    minorEditor([&](ui::ListEditChildren* e) {
        ui::Foto* f = openFoto(e, true);
        ui::Foto* p = openFoto(e, false);
        ASSERT_TRUE(f && p);
        EXPECT_NE(f, p);
        EXPECT_TRUE(f->isVisible() && p->isVisible());
        // A second face window is not made.
        click(e->findChild<QPushButton*>("cmdFotoFace"));
        // The refused second opening is signalled by one beep.
        EXPECT_EQ(ui.beeps, 1);
        int faces = 0;
        // Counted over all top-level windows, because findWindow returns a single window and would
        // not reveal a duplicate.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ofrmFoto_Face" && w->isVisible()) ++faces;
        EXPECT_EQ(faces, 1);
        // Each keeps its own size.
        f->resize(500, 600);
        // Different from the face window's size, so that sizes stored under one shared key would
        // show up on reopening.
        p->resize(380, 420);
        f->close();
        p->close();
        QCoreApplication::processEvents();
        f = openFoto(e, true);
        p = openFoto(e, false);
        ASSERT_TRUE(f && p);
        EXPECT_EQ(f->size(), QSize(500, 600));
        EXPECT_EQ(p->size(), QSize(380, 420));
        // The keyboard: the path box, then the button.
        f->txtFoto->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->txtFoto, Qt::Key_Tab);
        EXPECT_EQ(f->focusWidget(), f->cmdSelect);
    });
    // processEvents alone does not reliably carry out deleteLater, so the pending deletions are
    // sent explicitly before the windows are looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::findWindow("ofrmFoto_Face"), nullptr);
    EXPECT_EQ(ui::findWindow("ofrmFoto_Profile"), nullptr);
}

// Opens the photo window directly with a work area and a field name, without the minor's editor.
// The owner form becomes its parent, so destroying the owner has to take the photo window along.
TEST_F(FotoTest, BesideAModelessEditorTheWindowIsItsOwnAndGoesWithIt)
{
    QPointer<ui::oform> owner = new ui::oform("ofrmListEditAdult");
    owner->show();
    const QString area = ui::openWorkArea("Person", owner, 1);
    ASSERT_FALSE(area.isEmpty());
    ui::openForm("Foto", {area, "Foto_Profile", QString()});
    auto* f = qobject_cast<ui::Foto*>(ui::findWindow("ofrmFoto_Profile"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), owner.data());
    EXPECT_EQ(f->windowTitle(), "Фотография правонарушителя");
    EXPECT_TRUE(f->bound());
    QApplication::setActiveWindow(f);
    f->activateWindow();
    QCoreApplication::processEvents();
    retype(f->txtFoto, wide);
    EXPECT_EQ(alias(area)->field("Foto_Profile").toString().trimmed(), wide);
    // Drops the typed path before the owner goes, so the last check finds the stored field still
    // empty.
    alias(area)->revert();
    delete owner.data();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::findWindow("ofrmFoto_Profile"), nullptr);
    EXPECT_EQ(stored("Person", 1, "Foto_Profile").toString().trimmed(), "");
}

// The first call finds no picture file and draws one. The second must pick up the 64 by 48 file
// saved in between, so the result of the first call may not be kept for reuse.
TEST_F(FotoTest, ThePlaceholderIsTheProgramsPictureWhenItHasOne)
{
    const QPixmap drawn = ui::Foto::placeholder();
    EXPECT_FALSE(drawn.isNull());
    ASSERT_TRUE(QDir().mkpath(root + "picture"));
    ASSERT_TRUE(image(QSize(64, 48), Qt::gray).save(root + "picture/NoFoto.bmp"));
    EXPECT_EQ(ui::Foto::placeholder().size(), QSize(64, 48));
}

} // namespace
