// The register constructor walked by keys: the list of definitions, the editor and the field
// picker, and the column list refused when it names a field the catalogue does not offer.
#include "../core/startup/DeliveredFolder.h"
#include "UiTestSupport.h"

#include "core/Globals.h"
#include "core/startup/ColumnCatalogue.h"
#include "ui/controls/Buttons.h"
#include "ui/documents/Registers.h"
#include "ui/documents/Reports.h"
#include "ui/documents/ReportsEdit.h"
#include "ui/documents/ReportsList.h"
#include "ui/documents/ReportsList_Field.h"
#include "ui/shell/Windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QPointer>
#include <QTest>

namespace {

using engine::Value;
// Serves as the Type of the stored definitions, the key of the field catalogue and the name of the
// template folder under Шаблоны/Реестры, so the three have to stay spelled alike.
const QString kCode = "ВХОДЯЩИЙ МАТЕРИАЛ";

// Runs the real forms over a scratch table. A test stores rows with definition(), opens the list
// with openList(), drives it through press() and then compares both what the grid shows (names)
// and what reached the table (stored).
class ReportsListTest : public openertest::DeliveredFolderTest
{
  protected:
    void SetUp() override
    {
        // Qt widgets cannot be built before the application object exists, so this precedes the
        // rest of the setup.
        uitest::app();
        DeliveredFolderTest::SetUp();
        // Messages and questions now land in the recorder: tests read ui.messages and
        // ui.questions, and queue replies in ui.answers before the key that asks.
        core::setUserInterface(&ui);
        core::globals().pcPath = root;
        ui::registerToolkitForms();
        ui::registerRegisterForms();
        // The catalogue is built when it has no fields for kCode yet. A failed assertion here ends
        // SetUp, and the test body is then not run.
        if (documents::catalogueFields(kCode).isEmpty()) {
            ASSERT_TRUE(core::createimagereports());
        }
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        // processEvents() alone does not carry out deleteLater(), so the deferred deletions are
        // sent explicitly; a null receiver means those of all objects. The windows are thus gone
        // before their forms and tables are.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (const char* form : {"ReportsList", "ReportsEdit", "ReportsList_Field", "Reports", "CreateXlt"})
            ui::registerForm(QString::fromLatin1(form), QString(), {});
        ui::registerToolkitForms();
        OpenerTest::TearDown();
    }
    // Writes straight to the table with no check of the column list, which lets a test store a
    // field the catalogue lacks. The template name follows from the name: "Реестр" gives
    // "Реестр.xlt". Word_Excel 2 means Excel, 1 means Word.
    void definition(qint64 id, const QString& name, const QString& type, const QString& sql = QString(),
                    const QString& rus = QString(), bool deleted = false)
    {
        add("ReportsList", {{"Id", Value::integer(id)},
                            {"Name", Value::text(name)},
                            {"Type", Value::text(type)},
                            {"Pattern", Value::text(name + ".xlt")},
                            {"Word_Excel", Value::number(2)},
                            {"MaxHeader", Value::number(5)},
                            {"SQLText", Value::text(sql)},
                            {"SQLText_RUS", Value::text(rus)}},
            deleted);
    }
    // Returns null when the window is missing or of another class. The expectation here does not
    // stop the caller, so tests assert on the result before using it.
    ui::ReportsList* openList(const QString& code)
    {
        ui::openForm("ReportsList", {code});
        auto* w = qobject_cast<ui::ReportsList*>(ui::findWindow("ofrmReportsList"));
        EXPECT_NE(w, nullptr);
        if (w) {
            // Waits until the window is really on screen, since keys and focus depend on it.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
    QStringList names(ui::ReportsList* w)
    {
        // Rows are read top to bottom, so comparing the result checks the sorting as well as the
        // content.
        QStringList out;
        for (int r = 0; r < w->grid->rowCount(); ++r)
            out << w->grid->item(r, 0)->text();
        return out;
    }
    Value stored(qint64 id, const QString& field)
    {
        // Reads the table directly, past the grid, so it tells what was saved and not what is
        // displayed. The field name becomes part of the SQL text while the id is bound as a
        // parameter. Callers trim text before comparing it.
        return core::session().scalar(QString("SELECT \"%1\" FROM %2 WHERE \"Id\" = ?").arg(field, storage("ReportsList")),
                                      {Value::integer(id)});
    }
    // The picker's rows as "NAME:order".
    static QStringList pickerRows(ui::ReportsList_Field* p)
    {
        // Order 0 stands for a field that is not chosen: "FIO:1" is the first column of the
        // register, "D:0" is only on offer.
        QStringList out;
        for (const ui::RegisterField& f : p->rows())
            out << f.name + ":" + QString::number(f.order);
        return out;
    }
    // Space activates a button and toggles a check box. When the key opens a modal window, this
    // call returns after that window has closed, so whenModal() has to be set up beforehand.
    static void press(QWidget* w, Qt::Key key = Qt::Key_Space)
    {
        w->setFocus();
        QTest::keyClick(w, key);
    }
    uitest::RecordingUi ui;
};

TEST_F(ReportsListTest, TheListShowsTheDefinitionsOfItsCodeByName)
{
    core::session().setShowDeleted(false);
    definition(1, "Яблоко", kCode);
    // Lower case and a trailing blank: the type still has to match kCode.
    definition(2, "Апельсин", "входящий материал ");
    definition(3, "Чужой", "СПИСОК НС");
    definition(4, "Удалённый", kCode, {}, {}, true);
    auto* w = openList(kCode);
    ASSERT_NE(w, nullptr);
    uitest::screenshot(w, "ReportsList");
    EXPECT_EQ(w->windowTitle(), "Конструктор реестров");
    EXPECT_EQ(w->grid->horizontalHeaderItem(0)->text(), "Имя отчета");
    // Sorted by name although stored the other way round. Row 3 has another type and row 4 is
    // marked deleted, so neither appears.
    EXPECT_EQ(names(w), (QStringList{"Апельсин", "Яблоко"}));
    // The first row of the sorted list is current on opening, here id 2.
    EXPECT_EQ(w->currentId(), 2);
    // Opened for another list code, the constructor gives way to that list's.
    ui::openForm("ReportsList", {kCode});
    // Asking again with the same code keeps the window that is already open.
    EXPECT_EQ(ui::findWindow("ofrmReportsList"), w);
    // QPointer turns null if the old window is destroyed, so the comparison below never looks at a
    // dangling address.
    QPointer<ui::ReportsList> first = w;
    w = openList(QString());
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w, first.data());
    // Without a code the list is not narrowed by type, and row 3 joins the others.
    EXPECT_EQ(names(w), (QStringList{"Апельсин", "Чужой", "Яблоко"}));
}

// Two modal windows are nested here: the editor opened from the list, and the picker opened from
// the editor. Each handler is installed just before the key press that opens its window.
TEST_F(ReportsListTest, AddingWalksTheEditorAndThePickerByKeys)
{
    auto* w = openList(kCode);
    ASSERT_NE(w, nullptr);
    // An ASSERT inside a lambda leaves only the lambda. These flags are set near the end of each
    // handler, so a handler that never ran or stopped early is noticed outside.
    bool edited = false, picked = false;
    uitest::whenModal([&](QWidget* m) {
        auto* e = qobject_cast<ui::ReportsEdit*>(m);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->objectName(), "ofrmReportsEdit");
        e->activateWindow();
        // Focus takes effect only in an active window, and the Tab presses below rely on focus
        // leaving the name field.
        ASSERT_TRUE(QTest::qWaitForWindowActive(e));
        uitest::screenshot(e, "ReportsEdit");
        // A new register is an Excel register with five header rows.
        EXPECT_TRUE(e->optExcel->isChecked());
        EXPECT_EQ(e->spnMaxHeader->value(), 5);
        EXPECT_EQ(e->lblPattern->text(), "Шаблон MS Excel");
        EXPECT_FALSE(e->spnMaxHeader->isEnabled()); // no template name yet
        e->txtName->setFocus();
        uitest::typeText(e->txtName, "Реестр вызовов");
        // Leaving the name field fills the empty template name from it and thereby enables the
        // header row count.
        QTest::keyClick(e->txtName, Qt::Key_Tab);
        EXPECT_EQ(e->txtPattern->text(), "Реестр вызовов.xlt");
        EXPECT_TRUE(e->spnMaxHeader->isEnabled());
        e->optWord->setFocus();
        // Choosing Word swaps the extension from .xlt to .dot and disables the header row count,
        // which applies to Excel.
        QTest::keyClick(e->optWord, Qt::Key_Space);
        EXPECT_EQ(e->txtPattern->text(), "Реестр вызовов.dot");
        EXPECT_EQ(e->lblPattern->text(), "Шаблон MS Word");
        EXPECT_FALSE(e->spnMaxHeader->isEnabled());
        // Changing the name keeps a template name already set.
        e->txtName->setFocus();
        uitest::typeText(e->txtName, "!");
        QTest::keyClick(e->txtName, Qt::Key_Tab);
        EXPECT_EQ(e->txtPattern->text(), "Реестр вызовов.dot");
        press(e->chkNPP);
        EXPECT_TRUE(e->chkNPP->isChecked());
        uitest::whenModal([&](QWidget* pm) {
            auto* p = qobject_cast<ui::ReportsList_Field*>(pm);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->objectName(), "ofrmShowImageReports");
            uitest::screenshot(p, "ReportsList_Field");
            // Looks the row up by name each time, because choosing a field moves it within the
            // grid. Gives -1 for an unknown name.
            auto at = [&](const QString& name) {
                for (int r = 0; r < p->rows().size(); ++r)
                    if (p->rows()[r].name == name) return r;
                return -1;
            };
            // FIO then ADRESS then SUMMA chosen with Ins; SUMMA then moved above ADRESS.
            for (const char* f : {"FIO", "ADRESS", "SUMMA"}) {
                p->grid->setCurrentCell(at(f), 0);
                QTest::keyClick(p->grid, Qt::Key_Insert);
            }
            // Chosen fields gather at the top in the order they were picked, numbered from 1.
            EXPECT_EQ(pickerRows(p).mid(0, 3), (QStringList{"FIO:1", "ADRESS:2", "SUMMA:3"}));
            EXPECT_EQ(p->grid->item(2, 2)->text(), "3");
            // The fourth row is not chosen, and its order 0 is shown as an empty cell.
            EXPECT_EQ(p->grid->item(3, 2)->text(), "");
            // The selection has followed SUMMA to index 2, so the Up button acts on it without
            // another click.
            EXPECT_EQ(p->currentRow(), 2);
            press(p->cmdUp);
            // SUMMA and ADRESS trade places and numbers: 3 becomes 2 and 2 becomes 3.
            EXPECT_EQ(pickerRows(p).mid(0, 3), (QStringList{"FIO:1", "SUMMA:2", "ADRESS:3"}));
            EXPECT_EQ(p->rows()[p->currentRow()].name, "SUMMA");
            picked = true;
            press(p->cmdExit);
        });
        press(e->cmdFields);
        EXPECT_TRUE(picked);
        // Leaving the picker hands the names over in the chosen order, with the captions in the
        // same order beside them.
        EXPECT_EQ(e->sqlText(), "FIO,SUMMA,ADRESS");
        EXPECT_EQ(e->txtFields->text(), "ФИО,Сум.штрафа,Адрес");
        edited = true;
        press(e->cmdExit);
    });
    press(w->cmdAdd);
    ASSERT_TRUE(edited);
    ASSERT_EQ(names(w), (QStringList{"Реестр вызовов!"}));
    // The list has reloaded and stands on the new row, which is how its id is learned.
    const qint64 id = w->currentId();
    EXPECT_EQ(stored(id, "Type").toString().trimmed(), kCode);
    EXPECT_EQ(stored(id, "Pattern").toString().trimmed(), "Реестр вызовов.dot");
    EXPECT_EQ(stored(id, "Word_Excel").toInt(), 1);
    // The count was disabled once Word was chosen, yet its value 5 is still stored.
    EXPECT_EQ(stored(id, "MaxHeader").toInt(), 5);
    EXPECT_TRUE(stored(id, "NPP").toBool());
    EXPECT_EQ(stored(id, "SQLText").toString().trimmed(), "FIO,SUMMA,ADRESS");
    EXPECT_EQ(stored(id, "SQLText_RUS").toString().trimmed(), "ФИО,Сум.штрафа,Адрес");
}

// The picker's buttons over three chosen fields, as the register keeps them.
TEST_F(ReportsListTest, ThePickerNumbersKeepTheRegisterOrder)
{
    const QVector<ui::RegisterField> fields{{"A", "a", 1}, {"B", "b", 2}, {"C", "c", 3}, {"D", "d", 0}, {"E", "e", 0}};
    // Drop on row 1 takes B out and closes the gap, so C goes from 3 to 2; toggle on the same row
    // leaves C at 3. Toggle on D gives it the next number, 4. Down on C, the last chosen, hands
    // its number 3 to D and leaves C with 0. Up on the first row changes nothing.
    const struct
    {
        const char* what;
        int row;
        QStringList after;
        // Name of the field that is current afterwards. After toggle, down and up it is the field
        // acted upon; after drop it is another one.
        QString current;
    } cases[] = {
        {"drop", 1, {"A:1", "C:2", "B:0", "D:0", "E:0"}, "C"},
        {"toggle", 1, {"A:1", "C:3", "B:0", "D:0", "E:0"}, "B"},
        {"toggle", 3, {"A:1", "B:2", "C:3", "D:4", "E:0"}, "D"},
        {"down", 2, {"A:1", "B:2", "D:3", "C:0", "E:0"}, "C"},
        {"up", 0, {"A:1", "B:2", "C:3", "D:0", "E:0"}, "A"},
        {"drop", 4, {"A:1", "B:2", "C:3", "D:0", "E:0"}, "D"},
    };
    for (const auto& c : cases) {
        // A fresh picker for each case, so no numbering carries over from the one before.
        ui::ReportsList_Field p(fields);
        p.grid->setCurrentCell(c.row, 0);
        // As a QString the value is compared by content; two const char pointers would be compared
        // by address.
        const QString what = c.what;
        if (what == "drop") press(p.cmdNoNeed);
        else if (what == "toggle") press(p.cmdNeed);
        else if (what == "down") press(p.cmdDown);
        else press(p.cmdUp);
        EXPECT_EQ(pickerRows(&p), c.after) << c.what << c.row;
        EXPECT_EQ(p.rows()[p.currentRow()].name, c.current) << c.what << c.row;
    }
}

TEST_F(ReportsListTest, AStoredFieldTheCatalogueLacksIsRefusedAtSaveAndDroppedByThePicker)
{
    // FIO is in the catalogue and OLDNAME is not, as if the field had been offered once and then
    // removed.
    definition(1, "Старый", kCode, "FIO,OLDNAME", "ФИО,Старое");
    auto* w = openList(kCode);
    ASSERT_NE(w, nullptr);
    bool done = false;
    uitest::whenModal([&](QWidget* m) {
        auto* e = qobject_cast<ui::ReportsEdit*>(m);
        ASSERT_NE(e, nullptr);
        press(e->cmdExit);
        EXPECT_TRUE(e->isVisible()); // refused: the editor stays
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.first(), "Поле \"OLDNAME\" не найдено в списке полей для реестра");
        // The refusal comes before any write: the row still holds the old list.
        EXPECT_EQ(stored(1, "SQLText").toString().trimmed(), "FIO,OLDNAME");
        uitest::whenModal([&](QWidget* pm) {
            auto* p = qobject_cast<ui::ReportsList_Field*>(pm);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(pickerRows(p).first(), "FIO:1");
            // OLDNAME has no row in the picker, so the second row is already a field that is not
            // chosen.
            EXPECT_TRUE(pickerRows(p).at(1).endsWith(":0"));
            press(p->cmdExit);
        });
        // Closing the picker without touching it rewrites the list as FIO alone, which lets the
        // next exit save.
        press(e->cmdFields);
        EXPECT_EQ(e->txtFields->text(), "ФИО");
        press(e->cmdExit);
        done = true;
    });
    press(w->cmdEdit);
    ASSERT_TRUE(done);
    EXPECT_EQ(stored(1, "SQLText").toString().trimmed(), "FIO");
    EXPECT_EQ(stored(1, "SQLText_RUS").toString().trimmed(), "ФИО");
}

TEST_F(ReportsListTest, DeleteAsksAndMarksTheRowWhichLeavesTheList)
{
    core::session().setShowDeleted(false);
    definition(1, "Первый", kCode);
    definition(2, "Второй", kCode);
    auto* w = openList(kCode);
    ASSERT_NE(w, nullptr);
    // "Второй" sorts before "Первый", so id 2 is the current row that the button acts on.
    ASSERT_EQ(w->currentId(), 2);
    // The first question is answered with no, and both rows must remain.
    ui.answers = {false};
    press(w->cmdDelete);
    EXPECT_EQ(ui.questions, (QStringList{"Вы действительно хотите удалить запись?"}));
    EXPECT_EQ(names(w).size(), 2);
    ui.answers = {true};
    press(w->cmdDelete);
    EXPECT_EQ(names(w), (QStringList{"Первый"}));
    EXPECT_EQ(w->currentId(), 1);
    // Deletion sets a mark: the row stays in the table with _deleted = 1 and merely leaves the
    // list.
    EXPECT_EQ(core::session().scalar(QString("SELECT _deleted FROM %1 WHERE \"Id\" = 2").arg(storage("ReportsList"))).toInt(), 1);
}

TEST_F(ReportsListTest, TheTemplateButtonMakesTheFolderAndOffersCreation)
{
    definition(1, "Реестр", kCode);
    QVariantList asked;
    // Stands in for the real form: it keeps the arguments of the last call and returns an empty
    // result, so no template is created.
    ui::registerForm("CreateXlt", QString(), [&](const ui::FormArgs& args) -> QVariant {
        asked = args;
        return {};
    });
    auto* w = openList(kCode);
    ASSERT_NE(w, nullptr);
    bool done = false;
    uitest::whenModal([&](QWidget* m) {
        auto* e = qobject_cast<ui::ReportsEdit*>(m);
        ASSERT_NE(e, nullptr);
        // The name is still "Реестр.xlt" from definition(), and no such file was made, so this
        // press leads to the CreateXlt form.
        press(e->cmdPattern);
        // A name that climbs out of the register's folder is refused twice, by the template button
        // and by the exit button, hence two messages below.
        e->txtPattern->setText("../Реестр.xlt");
        press(e->cmdPattern);
        press(e->cmdExit); // nor is it saved
        EXPECT_TRUE(e->isVisible());
        e->txtPattern->setText("Реестр.xlt");
        done = true;
        press(e->cmdExit);
    });
    press(w->cmdEdit);
    ASSERT_TRUE(done);
    EXPECT_TRUE(QDir(root + "Шаблоны/Реестры/" + kCode).exists());
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first().toString(), root + "Шаблоны/Реестры/" + kCode + "/Реестр.xlt");
    EXPECT_EQ(ui.messages.count("Недопустимое имя шаблона"), 2);
    // This counts the arguments of one call, not the calls: the path is the first of two.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(stored(1, "Pattern").toString().trimmed(), "Реестр.xlt");
}

TEST_F(ReportsListTest, WhileDeletedRowsShowDeleteTakesTheMarkBackWithoutAQuestion)
{
    core::session().setShowDeleted(true);
    definition(1, "Первый", kCode, {}, {}, true);
    auto* w = openList(kCode);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(names(w), (QStringList{"Первый"}));
    // Grey sets a marked row apart while deleted rows are shown.
    EXPECT_EQ(w->grid->item(0, 0)->foreground().color(), QColor(Qt::gray));
    // On a marked row the same button clears the mark, and no answer is queued because nothing is
    // asked.
    press(w->cmdDelete);
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(core::session().scalar(QString("SELECT _deleted FROM %1 WHERE \"Id\" = 1").arg(storage("ReportsList"))).toInt(), 0);
    ui.answers = {true};
    press(w->cmdDelete);
    // The mark is gone, so this second press is an ordinary deletion and asks; the first press
    // added no question.
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(names(w), (QStringList{"Первый"})); // still shown, marked again
    EXPECT_EQ(core::session().scalar(QString("SELECT _deleted FROM %1 WHERE \"Id\" = 1").arg(storage("ReportsList"))).toInt(), 1);
}

} // namespace
