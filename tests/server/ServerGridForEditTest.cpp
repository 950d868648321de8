// The editing grid on the private MariaDB: rows typed in place carry their markers, nothing reaches
// the server before Save, and Save sends every update, deletion and insert in one transaction, so a
// row the server refuses leaves every row on the server as it was and the user's edits on screen.
#include "ServerUiSupport.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "engine/Session.h"
#include "ui/server/oracle/gridforedit.h"
#include "ui/server/oracle/oform.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using engine::Value;
using servertest::ServerUiTest;
using ui::oracle::gridforedit;

namespace {

const QString kFields = QStringLiteral("Id, IdList, Famil, Imya, Data");

// The relatives window: a form with the editing grid over the cursor Relatives.
struct RelativesWindow
{
    RelativesWindow()
    {
        f = new ui::oracle::oform("ofrmRelatives");
        grid = new gridforedit(f, "oGridRelativeList");
        auto* l = new QVBoxLayout(f);
        l->addWidget(grid);
        f->resize(560, 260);
        grid->setRecordSource("Relatives");
        grid->RealName = "Relatives";
        grid->addColumn("Relatives.Edit", "", 24);
        grid->addColumn("Relatives.Famil", "Фамилия", 150);
        grid->addColumn("Relatives.Imya", "Имя", 120);
        grid->addColumn("Relatives.Data", "Дата рождения", 120);
        grid->FieldList = kFields;
        grid->Init();
    }
    ~RelativesWindow() { delete f; }
    ui::oracle::oform* f;
    gridforedit* grid;
};

class ServerGridForEdit : public ServerUiTest
{
  protected:
    void SetUp() override
    {
        ServerUiTest::SetUp();
        clerk = db.createUser("clerk", "pw");
        // A surname, when there is one, is never blank.
        ASSERT_TRUE(db.exec("CREATE TABLE Relatives (Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, IdList INT, "
                            "Famil VARCHAR(30), Imya VARCHAR(30), Data DATE, "
                            "CONSTRAINT SurnameNotBlank CHECK (Famil IS NULL OR TRIM(Famil) <> ''))"));
        ASSERT_TRUE(
            db.exec("INSERT INTO Relatives (Id, IdList, Famil, Imya, Data) VALUES "
                    "(1, 1, 'Иванова', 'Мария', '1980-05-01'), (2, 1, 'Иванов', 'Пётр', '1978-02-03'), "
                    "(3, 1, 'Иванов', 'Олег', '2001-09-10'), (4, 2, 'Чужой', 'Иван', NULL)"));
        logOn(clerk, "pw", "");
        ASSERT_TRUE(
            core::SQLSelect(kFields + ", SPACE(10) AS Edit", "!Relatives", "IdList = 1", "Id", "Relatives"));
    }
    QString famil(qint64 id)
    {
        const Value v = db.scalar("SELECT COALESCE(TRIM(Famil), '<null>') FROM Relatives WHERE Id = ?",
                                  {Value::integer(id)});
        return v.isNull() ? "<none>" : v.toString();
    }
    int count() { return int(db.scalar("SELECT COUNT(*) FROM Relatives").toInt()); }
    static engine::Alias* cursor() { return core::session().alias("Relatives"); }
    // The marker of the cursor's row with the key (the cursor's current row stays).
    static QString marker(qint64 id)
    {
        return core::session()
            .scalar("SELECT trim(Edit) FROM Relatives WHERE Id = ?", {Value::integer(id)})
            .toString();
    }
    // Types a new text into a cell as the user does: F2, the text over the old one, Enter.
    static void typeInto(gridforedit* g, int row, int column, const QString& text)
    {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, column));
        QTest::keyClick(g, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            uitest::typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits and closes the editor queued
    }
    QString clerk;
};

} // namespace

TEST_F(ServerGridForEdit, ThreeEditsWithOneRefusedSaveNothingAndKeepTheEditsOnScreen)
{
    RelativesWindow w;
    w.f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f));
    typeInto(w.grid, 0, 1, "Петрова");
    typeInto(w.grid, 1, 1, "Сидоров");
    typeInto(w.grid, 2, 1, "");
    w.grid->setCurrentIndex(w.grid->model()->index(0, 1)); // leaving the row puts it into the cursor
    uitest::screenshot(w.f, "ServerGridForEdit");
    EXPECT_EQ(marker(1), "Edit");
    EXPECT_EQ(marker(2), "Edit");
    EXPECT_EQ(marker(3), "Edit");
    // Nothing is sent before Save.
    EXPECT_EQ(famil(1), "Иванова");

    w.f->Exit = "Save";
    w.f->Release();
    QCoreApplication::processEvents();
    // Refused: the window stays open with the typed rows and their markers, nothing is saved.
    EXPECT_TRUE(w.f->isVisible());
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().startsWith(gridforedit::kSaveFailed)) << ui.messages.last().toStdString();
    EXPECT_TRUE(ui.messages.last().contains("SurnameNotBlank")) << ui.messages.last().toStdString();
    EXPECT_EQ(famil(1), "Иванова");
    EXPECT_EQ(famil(2), "Иванов");
    EXPECT_EQ(famil(3), "Иванов");
    ASSERT_NE(cursor(), nullptr);
    EXPECT_EQ(core::session().scalar("SELECT trim(Famil) FROM Relatives WHERE Id = 1").toString(), "Петрова");
    EXPECT_EQ(marker(1), "Edit");
    EXPECT_EQ(marker(3), "Edit");
    EXPECT_EQ(ui::oracle::serverTransactionLevel(), 0);

    // Put right, the same Save writes all three.
    typeInto(w.grid, 2, 1, "Кузнецов");
    w.grid->setCurrentIndex(w.grid->model()->index(0, 1));
    w.f->Exit = "Save";
    w.f->Release();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.f->isVisible());
    EXPECT_EQ(famil(1), "Петрова");
    EXPECT_EQ(famil(2), "Сидоров");
    EXPECT_EQ(famil(3), "Кузнецов");
    EXPECT_EQ(db.scalar("SELECT TRIM(Imya) FROM Relatives WHERE Id = 3").toString(), "Олег");
    EXPECT_EQ(cursor(), nullptr); // the close released the cursor
}

TEST_F(ServerGridForEdit, AddAndDeletePassesFollowTheMarkers)
{
    RelativesWindow w;
    w.f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f));
    // A new row typed in keeps "Add"; a new row deleted again is neither inserted nor deleted.
    ASSERT_TRUE(w.grid->AddRow({{"IdList", Value::integer(1)}}));
    typeInto(w.grid, 3, 1, "Новиков");
    typeInto(w.grid, 3, 2, "Семён");
    ASSERT_TRUE(w.grid->AddRow({{"IdList", Value::integer(1)}, {"Famil", Value::text("Лишний")}}));
    ASSERT_TRUE(w.grid->DeleteRow());
    // Row 2 goes; row 3 is marked for deletion, then typed in again, so it is updated instead.
    w.grid->setCurrentIndex(w.grid->model()->index(1, 1));
    ASSERT_TRUE(w.grid->DeleteRow());
    w.grid->setCurrentIndex(w.grid->model()->index(2, 1));
    ASSERT_TRUE(w.grid->DeleteRow());
    typeInto(w.grid, 2, 2, "Олег Петрович");
    w.grid->setCurrentIndex(w.grid->model()->index(0, 1));
    uitest::screenshot(w.f, "ServerGridForEditMarkers");
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM Relatives WHERE trim(Edit) = 'Add'").toInt(), 1);
    EXPECT_EQ(marker(2), "Del");
    EXPECT_EQ(marker(3), "Edit");
    EXPECT_EQ(
        core::session().scalar("SELECT trim(Edit) FROM Relatives WHERE trim(Famil) = 'Новиков'").toString(),
        "Add");

    // "*": every field but the marker (the server table has none).
    ASSERT_TRUE(w.grid->UpdateRecord("Relatives", "*")) << ui.messages.join("|").toStdString();
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(famil(2), "<none>");
    EXPECT_EQ(db.scalar("SELECT TRIM(Imya) FROM Relatives WHERE Id = 3").toString(), "Олег Петрович");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Relatives WHERE Famil = 'Лишний'").toInt(), 0);
    const qint64 added = db.scalar("SELECT Id FROM Relatives WHERE Famil = 'Новиков'").toInt();
    ASSERT_GT(added, 4);
    EXPECT_EQ(db.scalar("SELECT CONCAT(IdList, ' ', TRIM(Imya)) FROM Relatives WHERE Id = ?",
                        {Value::integer(added)})
                  .toString(),
              "1 Семён");
    // The cursor mirrors the server now: a second write sends nothing again.
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM Relatives WHERE trim(Edit) <> ''").toInt(), 0);
    EXPECT_EQ(core::session().scalar("SELECT Id FROM Relatives WHERE trim(Famil) = 'Новиков'").toInt(),
              added);
    ASSERT_TRUE(w.grid->UpdateRecord("Relatives", "*"));
    EXPECT_EQ(count(), 4);
}

TEST_F(ServerGridForEdit, ARefusedInsertTakesBackTheUpdatesAndDeletionsBeforeIt)
{
    RelativesWindow w;
    w.f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f));
    typeInto(w.grid, 0, 2, "Мария Ивановна");
    w.grid->setCurrentIndex(w.grid->model()->index(1, 1));
    ASSERT_TRUE(w.grid->DeleteRow());
    ASSERT_TRUE(w.grid->AddRow({{"IdList", Value::integer(1)}, {"Famil", Value::text("   ")}}));
    const int before = int(db.scalar("SELECT COUNT(*) FROM IdDbf").toInt());
    EXPECT_FALSE(w.grid->UpdateRecord("Relatives", kFields));
    EXPECT_EQ(db.scalar("SELECT TRIM(Imya) FROM Relatives WHERE Id = 1").toString(), "Мария");
    EXPECT_EQ(famil(2), "Иванов");
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM IdDbf").toInt(), before);
    EXPECT_EQ(marker(1), "Edit") << ui.messages.join("|").toStdString();
    EXPECT_EQ(marker(2), "Del");
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM Relatives WHERE trim(Edit) = 'Add'").toInt(), 1);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().startsWith(gridforedit::kSaveFailed));
}

TEST_F(ServerGridForEdit, OnlySaveWritesAndAWriteJoinsATransactionAlreadyOpen)
{
    const struct
    {
        const char* exit;
        bool outerRolledBack;
        QString expected;
    } cases[] = {{"NoSave", false, "Иванова"}, {"Save", true, "Иванова"}, {"Save", false, "Петрова"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exit) + (c.outerRolledBack ? " rolled back" : ""));
        ASSERT_TRUE(db.exec("UPDATE Relatives SET Famil = 'Иванова' WHERE Id = 1"));
        ASSERT_TRUE(
            core::SQLSelect(kFields + ", SPACE(10) AS Edit", "!Relatives", "IdList = 1", "Id", "Relatives"));
        RelativesWindow w;
        w.f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f));
        typeInto(w.grid, 0, 1, "Петрова");
        w.grid->setCurrentIndex(w.grid->model()->index(1, 1));
        const bool outer = QString(c.exit) == "Save";
        if (outer) {
            ASSERT_TRUE(ui::oracle::serverBegin());
        }
        w.f->Exit = c.exit;
        EXPECT_TRUE(w.grid->Destroy());
        EXPECT_EQ(cursor(), nullptr);
        if (outer) {
            EXPECT_EQ(ui::oracle::serverTransactionLevel(), 1);
            if (c.outerRolledBack)
                ASSERT_TRUE(ui::oracle::serverRollback());
            else
                ASSERT_TRUE(ui::oracle::serverCommit());
        }
        EXPECT_EQ(ui::oracle::serverTransactionLevel(), 0);
        EXPECT_EQ(famil(1), c.expected);
    }
}

TEST_F(ServerGridForEdit, TheMarkerFollowsTypingOnlyOnRowsWithAKey)
{
    RelativesWindow w;
    w.f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f));
    // The marker column takes no typing.
    w.grid->setFocus();
    w.grid->setCurrentIndex(w.grid->model()->index(0, 0));
    QTest::keyClick(w.grid, Qt::Key_F2);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    // Opening a cell and leaving it unchanged marks nothing.
    typeInto(w.grid, 0, 1, "Иванова");
    w.grid->setCurrentIndex(w.grid->model()->index(1, 1));
    EXPECT_EQ(marker(1), "");
    // A row without a key keeps "Add" whatever is typed; MetkaEdit on a keyed row gives "Edit".
    ASSERT_TRUE(w.grid->AddRow({{"IdList", Value::integer(1)}}));
    typeInto(w.grid, 3, 1, "Новая");
    w.grid->setCurrentIndex(w.grid->model()->index(2, 1));
    EXPECT_EQ(
        core::session().scalar("SELECT trim(Edit) FROM Relatives WHERE trim(Famil) = 'Новая'").toString(),
        "Add");
    w.grid->MetkaEdit();
    w.grid->setCurrentIndex(w.grid->model()->index(0, 1));
    EXPECT_EQ(marker(3), "Edit");
}

TEST_F(ServerGridForEdit, EachMarkerShowsItsOwnPictureAndABlankRowNone)
{
    // Drawn when the picture folder lacks the files, then from the folder's own pictures (each a
    // plain colour here, empty.bmp too, which a blank row must not show).
    const QHash<QString, QColor> files{{gridforedit::kPictureAdd, QColor(0, 200, 0)},
                                       {gridforedit::kPictureEdit, QColor(0, 0, 220)},
                                       {gridforedit::kPictureDel, QColor(230, 0, 0)},
                                       {gridforedit::kPictureNone, QColor(255, 0, 255)}};
    for (const bool fromFolder : {false, true}) {
        SCOPED_TRACE(fromFolder ? "from the folder" : "drawn");
        if (fromFolder) {
            ASSERT_TRUE(QDir().mkpath(core::globals().pcPath + "picture"));
            for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
                QImage img(16, 16, QImage::Format_RGB32);
                img.fill(it.value());
                ASSERT_TRUE(img.save(core::globals().pcPath + "picture/" + it.key(), "BMP"));
            }
        }
        ASSERT_TRUE(
            core::SQLSelect(kFields + ", SPACE(10) AS Edit", "!Relatives", "IdList = 1", "Id", "Relatives"));
        RelativesWindow w;
        w.f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f));
        // Rows: 1 blank, 2 "Del", 3 "Edit", 4 "Add"; the current row is the blank one.
        w.grid->setCurrentIndex(w.grid->model()->index(1, 1));
        ASSERT_TRUE(w.grid->DeleteRow());
        typeInto(w.grid, 2, 1, "Иванов-Петров");
        ASSERT_TRUE(w.grid->AddRow({{"IdList", Value::integer(1)}, {"Famil", Value::text("Новиков")}}));
        w.grid->setCurrentIndex(w.grid->model()->index(0, 1));
        ASSERT_EQ(marker(2), "Del");
        ASSERT_EQ(marker(3), "Edit");
        uitest::screenshot(w.f, fromFolder ? "ServerGridForEditPictures" : "ServerGridForEditDrawn");
        const QImage shot = w.grid->viewport()->grab().toImage();
        auto cellImage = [&](int row) {
            const QRect r = w.grid->visualRect(w.grid->model()->index(row, 0)).adjusted(2, 2, -2, -2);
            return shot.copy(r);
        };
        auto uniform = [](const QImage& img) {
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixel(x, y) != img.pixel(0, 0)) return false;
            return true;
        };
        const QImage blank = cellImage(0), del = cellImage(1), edit = cellImage(2), add = cellImage(3);
        EXPECT_TRUE(uniform(blank));
        for (const QImage* img : {&del, &edit, &add})
            EXPECT_FALSE(uniform(*img));
        EXPECT_NE(del, edit);
        EXPECT_NE(edit, add);
        EXPECT_NE(add, del);
        if (fromFolder) {
            auto centre = [](const QImage& img) {
                return QColor(img.pixel(img.width() / 2, img.height() / 2));
            };
            EXPECT_EQ(centre(add), files.value(gridforedit::kPictureAdd));
            EXPECT_EQ(centre(edit), files.value(gridforedit::kPictureEdit));
            EXPECT_EQ(centre(del), files.value(gridforedit::kPictureDel));
            EXPECT_NE(centre(blank), files.value(gridforedit::kPictureNone));
        }
        w.f->Exit = "NoSave";
    }
}
