// The table viewer of an attached DBF file: read-only until "Изменить", edits waiting in the
// window, "Отмена" leaving the file byte for byte, "Сохранить" writing the edits, a value that
// does not fit its field refused, and the close with waiting edits asking first.
#include "UiTestSupport.h"

#include "engine/dbf/Dbf.h"
#include "ui/records/ViewDbf.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using engine::dbf::DbfField;
using engine::dbf::DbfRow;
using engine::dbf::DbfTable;

// Drives the table viewer with mouse and key events over a small DBF that SetUp builds afresh for
// each test. The results are then looked for in three places: the cells of the grid, the raw bytes
// of the files, and the table opened again from the disk. Grid rows and file records are numbered
// differently, because record 1 is marked deleted and not shown: grid row 0 is record 0, but grid
// row 1 is record 2.
class ViewDbfTest : public uitest::UiTest
{
  protected:
    // A failed ASSERT here ends the set-up, and the test body is then not run, so the tests may
    // count on the file being complete.
    void SetUp() override
    {
        UiTest::SetUp();
        path = dir.filePath(QStringLiteral("Список.dbf"));
        DbfTable t;
        // A field is given as name, type, width and decimals. The types differ so that the viewer
        // has to show and read back text, number, date, logical and memo values.
        ASSERT_TRUE(t.create(path,
                             {{"NAME", 'C', 20, 0},
                              {"SUMMA", 'N', 10, 2},
                              {"BORN", 'D', 8, 0},
                              {"OK", 'L', 1, 0},
                              {"NOTE", 'M', 4, 0}},
                             866));
        ASSERT_TRUE(
            t.append({QStringLiteral("Иванов"), 12.5, QDate(2008, 3, 5), true, QStringLiteral("первый")}));
        ASSERT_TRUE(t.append({QStringLiteral("Удален"), 1.0, QDate(), false, QString()}));
        // Marking leaves the record in its place, so "Петров" below still becomes record 2.
        ASSERT_TRUE(t.setDeleted(1, true));
        ASSERT_TRUE(t.append({QStringLiteral("Петров"), 0.0, QDate(), false, QStringLiteral("второй")}));
        // The table is closed before the snapshot, so the snapshot holds the finished files and
        // not a state halfway through writing.
        t.close();
        before = bytes();
    }

    // Joins the DBF and its memo file, a "|" after each, so a change in either shows in one
    // comparison. The memo's name is made by cutting the last three letters: "Список.dbf" gives
    // "Список." and then "Список.fpt". A file that cannot be opened adds nothing, not even the
    // mark.
    QByteArray bytes() const
    {
        QByteArray all;
        for (const QString& p : {path, path.left(path.size() - 3) + QStringLiteral("fpt")}) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly)) all += f.readAll() + QByteArray("|");
        }
        return all;
    }
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; a window that
    // is not exposed is reported and still returned.
    std::unique_ptr<ui::View_Dbf> open()
    {
        auto w = std::make_unique<ui::View_Dbf>(path, QStringLiteral("Список.dbf"));
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    // The ASSERT leaves this helper only. After a missing button the calling test goes on, with
    // the failure recorded.
    static void press(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types a text over a cell with the keyboard: F2 opens the cell's editor, Enter closes it.
    static void typeInto(ui::View_Dbf& w, int row, int column, const QString& text)
    {
        QTableWidget* g = w.grid();
        // F2 works on the current cell, so the cell has to be chosen first.
        g->setCurrentCell(row, column);
        QTest::keyClick(g, Qt::Key_F2);
        QLineEdit* editor = openEditor(g);
        if (!editor) {
            ADD_FAILURE() << "no cell editor opened";
            return;
        }
        // With the old text selected, typing replaces it instead of adding to it.
        editor->selectAll();
        uitest::typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view takes the text and closes the editor once the key is handled.
        QCoreApplication::processEvents();
        // Objects waiting for deleteLater are not removed by processEvents called this way, so the
        // closed editor is deleted here, before the next call searches the grid's children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The cell editor open now; nullptr when none.
    static QLineEdit* openEditor(QTableWidget* g)
    {
        // A closed editor may still be a child of the grid until it is deleted, so hidden ones are
        // passed over.
        for (QLineEdit* e : g->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    // Reads a record from the disk through a table object of its own, independent of what the
    // window holds. The number counts deleted records too: "Петров" is stored(2).
    DbfRow stored(qint64 record)
    {
        DbfTable t;
        EXPECT_TRUE(t.open(path, true));
        DbfRow row;
        EXPECT_TRUE(t.read(record, row));
        return row;
    }

    QString path;
    // The contents of both files at the end of SetUp, the measure for "nothing was written".
    QByteArray before;
};

TEST_F(ViewDbfTest, ShowsEveryFieldAndTheRowsNotDeletedReadOnly)
{
    auto w = open();
    EXPECT_EQ(w->objectName(), QStringLiteral("ofrmViewDbf"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Список.dbf"));
    QTableWidget* g = w->grid();
    ASSERT_EQ(g->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < g->columnCount(); ++c)
        headers << g->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"NAME", "SUMMA", "BORN", "OK", "NOTE"}));
    // Three records less the one marked deleted.
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("Иванов"));
    // 12.5 is shown with a decimal comma and filled up to the two decimals of the field.
    EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("12,50"));
    EXPECT_EQ(g->item(0, 2)->text(), QStringLiteral("05.03.2008"));
    EXPECT_EQ(g->item(0, 3)->checkState(), Qt::Checked);
    EXPECT_EQ(g->item(1, 0)->text(), QStringLiteral("Петров"));
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdSave")->isEnabled());
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdCancel")->isEnabled());
    uitest::screenshot(w.get(), "ViewDbf");

    // Keys do not open a cell until the user chooses to edit.
    g->setCurrentCell(0, 0);
    // Two ways into a cell are tried: the edit key, and simply starting to type.
    QTest::keyClick(g, Qt::Key_F2);
    EXPECT_EQ(openEditor(g), nullptr);
    QTest::keyClick(g, Qt::Key_X);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("Иванов"));
    EXPECT_FALSE(w->hasChanges());
}

TEST_F(ViewDbfTest, CancelLeavesTheFileByteForByte)
{
    auto w = open();
    press(w.get(), "cmdEdit");
    ASSERT_TRUE(w->isEditing());
    typeInto(*w, 0, 0, QStringLiteral("Сидоров"));
    typeInto(*w, 1, 1, QStringLiteral("7,25"));
    EXPECT_EQ(w->grid()->item(0, 0)->text(), QStringLiteral("Сидоров"));
    EXPECT_TRUE(w->hasChanges());
    // Compared before "Отмена" is pressed; otherwise an early write that the button takes back
    // would go unnoticed.
    EXPECT_EQ(bytes(), before) << "edits wait in the window";
    uitest::screenshot(w.get(), "ViewDbfEditing");
    press(w.get(), "cmdCancel");
    EXPECT_FALSE(w->isEditing());
    EXPECT_FALSE(w->hasChanges());
    EXPECT_EQ(w->grid()->item(0, 0)->text(), QStringLiteral("Иванов"));
    w->close();
    w.reset();
    // Compared again once the window is destroyed, which also covers a write made while closing.
    EXPECT_EQ(bytes(), before);
}

TEST_F(ViewDbfTest, SaveWritesTheEditsAndNothingElse)
{
    auto w = open();
    press(w.get(), "cmdEdit");
    typeInto(*w, 0, 0, QStringLiteral("Сидоров"));
    typeInto(*w, 0, 1, QStringLiteral("7,25"));
    // Grid row 1 is record 2, so this edit and the next are looked for in stored(2). The date is
    // typed day first: 1 February 2010.
    typeInto(*w, 1, 2, QStringLiteral("01.02.2010"));
    typeInto(*w, 1, 4, QStringLiteral("новая заметка"));
    press(w.get(), "cmdSave");
    EXPECT_FALSE(w->isEditing());
    EXPECT_FALSE(w->hasChanges());
    const DbfRow first = stored(0);
    EXPECT_EQ(first.at(0).toString(), QStringLiteral("Сидоров"));
    EXPECT_DOUBLE_EQ(first.at(1).toDouble(), 7.25);
    // Fields that were not typed over must come back as SetUp wrote them, here the date and the
    // memo of the first record.
    EXPECT_EQ(first.at(2).toDate(), QDate(2008, 3, 5));
    EXPECT_EQ(first.at(4).toString(), QStringLiteral("первый"));
    const DbfRow third = stored(2);
    EXPECT_EQ(third.at(0).toString(), QStringLiteral("Петров"));
    EXPECT_EQ(third.at(2).toDate(), QDate(2010, 2, 1));
    EXPECT_EQ(third.at(4).toString(), QStringLiteral("новая заметка"));
    // The record the grid does not show and the code page of the file are checked directly, since
    // no cell would reveal a change in them.
    DbfTable t;
    ASSERT_TRUE(t.open(path, true));
    EXPECT_TRUE(t.isDeleted(1)) << "the row marked deleted stays so";
    EXPECT_EQ(t.codePage(), 866);
}

TEST_F(ViewDbfTest, AValueThatDoesNotReadIsRefused)
{
    struct Case
    {
        int column;
        const char* text;
    };
    // In order: no number at all; 123456789.50, which takes 12 characters in a field of 10; a day
    // and month that do not exist; and 28 letters for a field of 20.
    const Case cases[] = {
        {1, "двенадцать"}, {1, "123456789,5"}, {2, "32.13.2020"}, {0, "слишком длинное имя для поля"}};
    auto w = open();
    press(w.get(), "cmdEdit");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Noted before typing, because the refused cell has to show this text again.
        const QString shown = w->grid()->item(0, c.column)->text();
        // Emptied for each case, so that the count of one below belongs to this value alone.
        ui.messages.clear();
        typeInto(*w, 0, c.column, QString::fromUtf8(c.text));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages.first().startsWith(QStringLiteral("Неверное значение для поля ")));
        EXPECT_EQ(w->grid()->item(0, c.column)->text(), shown);
    }
    // Refused values must not count as waiting edits.
    EXPECT_FALSE(w->hasChanges());
}

TEST_F(ViewDbfTest, ClosingWithWaitingEditsAsksFirst)
{
    auto w = open();
    press(w.get(), "cmdEdit");
    typeInto(*w, 0, 0, QStringLiteral("Сидоров"));
    // The answer has to be in place before close(), which asks the question. No leaves the window
    // open with its edit, so the second close() can ask again.
    ui.answers = {false};
    w->close();
    EXPECT_TRUE(w->isVisible()) << "No stays in the window";
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions.first(), QStringLiteral("Вы хотите выйти без сохранения изменений?"));
    ui.answers = {true};
    w->close();
    EXPECT_FALSE(w->isVisible());
    // Leaving with Yes drops the edit; the files are as SetUp left them.
    EXPECT_EQ(bytes(), before);
}

} // namespace
