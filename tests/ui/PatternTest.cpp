// The template folder: the list of templates of both office profiles, the new-template program
// with its name checks, and the program that opens a template by its path.
#include "PatternTestSupport.h"

#include "core/Globals.h"
#include "ui/documents/Pattern.h"
#include "ui/documents/PatternCreate.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using templatestest::TemplatesTest;

class PatternTest : public TemplatesTest
{
  protected:
    // Answers the name question with `name` (or cancels it when `name` is null).
    void answerName(const QString& name, QString* title = nullptr)
    {
        // This has to be called before the code that asks, since that code blocks in the dialog.
        // The name is captured by value, but title is a pointer, so the caller's string must still
        // exist when the question appears.
        uitest::whenModal([name, title](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            if (!input) return;
            if (title) *title = input->windowTitle();
            // Null and empty differ here: QString() cancels the question, while an empty but
            // non-null string would be typed and accepted.
            if (name.isNull()) {
                input->reject();
                return;
            }
            QLineEdit* box = input->findChild<QLineEdit*>();
            box->selectAll();
            uitest::typeText(box, name);
            input->accept();
        });
    }
    // Walks the whole data folder, not just the template folder, so a file that "../" placed
    // higher up would show in the comparison. The paths are sorted because the iterator promises
    // no order.
    QStringList allFiles()
    {
        QStringList out;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
};

TEST_F(PatternTest, TheListHoldsBothProfilesFilesOfTheRootAndItsDirectSubFolders)
{
    // The files are made in mixed order so that the sorting is tested. Three of them must not be
    // listed: the .txt file, the one two folders deep under "Реестры", and the one in "Договоры и
    // акты", which shows that being in a direct sub folder is not enough.
    for (const char* f :
         {"Запрос.dot", "Статистика.xlt", "Новый.ott", "Сводка.ots", "Письмо.docx", "Старое.doc",
          "Таблица.xlsx", "Книга.xls", "Открытый.odt", "Лист.ods", "Заметки.txt", "Список НС/Карточка.dot",
          "Список НС/Реестр.ods", "Входящий материал/Уведомление ф199.xlt", "Договоры и акты/Договор.dot",
          "Реестры/Входящий материал/Реестр материалов.xlt"})
        makeFile(QString::fromUtf8(f));
    QStringList got;
    // For a root file the path part is empty; for a sub folder it is the folder's name with a
    // closing backslash, so the two strings simply join. Root files come first, then the folders
    // in order.
    for (const ui::PatternEntry& e : ui::listPatterns(ui::templatesRoot()))
        got << e.path + e.name;
    EXPECT_EQ(got, (QStringList{"Запрос.dot", "Книга.xls", "Лист.ods", "Новый.ott", "Открытый.odt",
                                "Письмо.docx", "Сводка.ots", "Старое.doc", "Статистика.xlt", "Таблица.xlsx",
                                "Входящий материал\\Уведомление ф199.xlt", "Список НС\\Карточка.dot",
                                "Список НС\\Реестр.ods"}));
}

TEST_F(PatternTest, TheWindowListsTheFilesAndReportsOneThatWentMissing)
{
    makeFile("Запрос.dot");
    const QString gone = makeFile("Список НС/Карточка.dot");
    ui::openForm("Pattern");
    QWidget* w = ui::findWindow(ui::Pattern::kName);
    ASSERT_NE(w, nullptr);
    auto* form = static_cast<ui::Pattern*>(w);
    EXPECT_EQ(w->windowTitle(), "Список шаблонов для печати");
    ui::ogrid* grid = child<ui::ogrid>(w, "grdList");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Имя шаблона");
    // Root files precede those of sub folders, so the card is in row 1. The text is trimmed
    // because padding in the cell does not matter here.
    EXPECT_EQ(grid->model()->index(1, 0).data().toString().trimmed(), "Карточка.dot");
    uitest::screenshot(w, "Pattern");

    ui::openForm("Pattern"); // a second opening finds the open window
    int windows = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        windows += t->objectName() == ui::Pattern::kName ? 1 : 0;
    EXPECT_EQ(windows, 1);

    grid->setFocus();
    // One step down from the first row selects the card. The key goes to the grid, which is given
    // the focus first.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(form->currentFile(), gone);
    // The file is deleted after the list was filled, so its row is still there and the edit button
    // has to look on the disk again.
    QFile::remove(gone);
    QTest::mouseClick(child<QPushButton>(w, "cmdEdit"), Qt::LeftButton);
    EXPECT_EQ(ui.messages, QStringList{"Шаблон " + gone + " не найден."});
    w->close();
    // Deferred deletions are not carried out by merely closing the window, so they are forced
    // here. The window's cursor must be gone afterwards, and w may no longer be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(core::session().alias(ui::Pattern::kCursor), nullptr);
}

TEST_F(PatternTest, ATypedNameThatIsNoPlainFileNameIsRefused)
{
    const QString folder = dir.path() + "/Шаблоны/Список НС";
    QDir().mkpath(folder);
    // The names below are compared against this list, which holds files and not folders, so the
    // folder just made does not matter.
    const QStringList before = allFiles();
    // The names cover both kinds of slash, an absolute path, a drive letter and a bare "..". The
    // last one has no separator at all and is refused for its two dots in a row.
    for (const QString& name :
         {QStringLiteral("../Чужой"), QStringLiteral("..\\..\\Чужой"), QStringLiteral("Папка/Шаблон"),
          QStringLiteral("/tmp/Шаблон"), QStringLiteral("C:\\Шаблон"), QStringLiteral(".."),
          QStringLiteral("Шаблон..копия")}) {
        // Messages pile up in the fixture, so they are cleared for each name to compare against
        // exactly one.
        ui.messages.clear();
        answerName(name);
        EXPECT_FALSE(ui::PatternCreate(folder, "dot")) << name.toStdString();
        EXPECT_EQ(ui.messages, QStringList{"Недопустимое имя шаблона"}) << name.toStdString();
        EXPECT_EQ(allFiles(), before) << name.toStdString();
    }
    EXPECT_TRUE(ui::isValidTemplateName("  Учетная карточка  "));
    // The extension is passed with its dot here, while PatternCreate takes it without. A refused
    // name gives an empty path, as the next check shows.
    EXPECT_EQ(ui::templatePathIn(folder, "Учетная карточка", ".dot"), folder + "/Учетная карточка.dot");
    EXPECT_TRUE(ui::templatePathIn(folder, "../x", ".dot").isEmpty());
}

TEST_F(PatternTest, AnExistingNameStopsACancelledQuestionAndAnOtherTypeDoNothing)
{
    const QString folder = dir.path() + "/Шаблоны/Список НС";
    const QString existing = makeFile("Список НС/Карточка.xlt");
    QString title;
    answerName("Карточка", &title);
    // The type is given in capitals and must still match the existing lower-case ".xlt" file.
    EXPECT_FALSE(ui::PatternCreate(folder, "XLT"));
    EXPECT_EQ(title, "Новый шаблон MS Excel");
    EXPECT_EQ(ui.messages, QStringList{"Файл " + existing + " уже существует"});
    EXPECT_EQ(ui.titles, QStringList{"Ошибка!"});

    const QStringList before = allFiles();
    answerName(QString(), &title);
    // Cancelling counts as success: the result is true and no message is added. False is what the
    // refused and already existing names return.
    EXPECT_TRUE(ui::PatternCreate(folder, "dot"));
    EXPECT_EQ(title, "Новый шаблон MS Word");
    EXPECT_TRUE(ui::PatternCreate(folder, "frx")); // no question asked
    EXPECT_EQ(allFiles(), before);
    // The one message is still that of the existing file from the first call.
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(PatternTest, OpeningByPathNamesWhatStandsInTheWay)
{
    const QString notes = makeFile("Заметки.txt");
    const QString missing = dir.path() + "/Шаблоны/Нет.dot";
    struct Case
    {
        QString path, last, message;
        bool result;
    };
    // An empty path falls back on the last used one, as the second row shows. The result is false
    // just where neither is given; a missing file or an unknown format is reported too, but
    // returns true.
    const QVector<Case> cases = {
        {"", "", "Имя шаблона не задано.", false},
        {"", missing, "Шаблон " + missing + " не найден.", true},
        {missing, "", "Шаблон " + missing + " не найден.", true},
        {notes, "", "Шаблон не известного формата", true},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        // Set anew for each row so that the path of an earlier one cannot serve as the fallback.
        core::globals().pcToolsPrint = c.last;
        // Separate from the command's own result: it must become true even in the row where the
        // command returns false.
        bool ok = false;
        EXPECT_EQ(ui::runCommand("PatternEdit", {c.path}, &ok).toBool(), c.result) << c.message.toStdString();
        EXPECT_TRUE(ok);
        EXPECT_EQ(ui.messages, QStringList{c.message});
        // The register editor opens it as a form: the same answer.
        ui.messages.clear();
        EXPECT_EQ(ui::openForm("PatternEdit", {c.path}, &ok).toBool(), c.result) << c.message.toStdString();
        EXPECT_TRUE(ok);
        EXPECT_EQ(ui.messages, QStringList{c.message});
    }
}

TEST_F(PatternTest, TheMissingTemplateDialogOffersItsThreeChoicesAndCopiesAFileIn)
{
    const QString target = dir.path() + "/Шаблоны/Реестры/Список НС/Реестр.xlt";
    ui::CreateTemplateDialog dialog(ui::CreateTemplateDialog::Kind::Workbook, target, true);
    // Shown without blocking, so the test can examine the dialog; isVisible() on the buttons would
    // be false in a hidden one.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Внимание");
    EXPECT_EQ(dialog.lblText->text(), "Шаблон " + target + " не существует");
    for (const char* b : {"cmdCreate", "cmdFind", "cmdCancel"})
        EXPECT_TRUE(child<QPushButton>(&dialog, b)->isVisible()) << b;
    uitest::screenshot(&dialog, "CreateXlt");
    // "Найти" copies the chosen file in under the expected name (opening it needs an office).
    const QString chosen = makeFile("Старый реестр.xls");
    // The target's folders do not exist beforehand, as makeFile made just the template folder. The
    // .xls file ends up under the .xlt name the caller expected.
    dialog.Find(chosen);
    EXPECT_TRUE(QFileInfo(target).isFile());
    dialog.close();

    // "Отмена" closes the registered dialog and leaves no file.
    const QString other = dir.path() + "/Шаблоны/Постановление.dot";
    // Prepared before openForm, which blocks until this click closes the dialog.
    uitest::whenModal([](QWidget* w) {
        EXPECT_EQ(w->objectName(), ui::CreateTemplateDialog::kDotName);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    ui::openForm("CreateDot", {other, false});
    EXPECT_FALSE(QFileInfo::exists(other));
}

} // namespace
