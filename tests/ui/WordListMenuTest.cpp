// The print menu of a list built from the list's template folder and its registers: which bars
// come, their order and separators, and what each bar runs (fixed when the menu was built).
#include "PatternTestSupport.h"

#include "ui/documents/WordListMenu.h"
#include "ui/shell/Windows.h"

#include <QAction>
#include <QMenu>

namespace {

using templatestest::TemplatesTest;

// Replaces the commands behind the bars with recorders, so a test sees which command a bar called
// and with which arguments, while no letter or report is made.
class WordListMenuTest : public TemplatesTest
{
  protected:
    void SetUp() override
    {
        TemplatesTest::SetUp();
        // The entry shows the record ids and the template's path in the order passed; the card:
        // prefix tells the command apart from the others in ran.
        ui::registerCommand("prnPersonCard", [this](const ui::FormArgs& args) {
            ran << "card:" + args.value(0).toString() + "|" + args.value(1).toString();
            return QVariant(true);
        });
        // Records the register's id, a flag as T or F and two names, for instance
        // "reports:7|T|VW_Children|VW_Children".
        ui::registerForm("Reports", "ofrmReports", [this](const ui::FormArgs& args) {
            ran << QStringLiteral("reports:%1|%2|%3|%4")
                       .arg(args.value(0).toLongLong())
                       .arg(args.value(1).toBool() ? "T" : "F")
                       .arg(args.value(2).toString(), args.value(3).toString());
            return QVariant();
        });
    }
    // Finds the first bar with exactly this text. A missing one is recorded as a failure with its
    // text, and the result is then null.
    QAction* bar(QMenu& m, const QString& text)
    {
        for (QAction* a : m.actions())
            if (a->text() == text) return a;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // The calls in the order made, filled by the handlers registered above and by those a test
    // adds.
    QStringList ran;
};

TEST_F(WordListMenuTest, ThreeTemplatesAndTwoRegistersGiveTheirBarsAndRunWhatWasFixed)
{
    makeFile("Список НС/Учетно-профилактическая карточка.dot");
    makeFile("Список НС/Характеристика.ott");
    makeFile("Список НС/Акт обследования.docx");
    makeFile("Список НС/Таблица.xls");          // a workbook is no document template
    makeFile("Список НС/Вложенная/Лишний.dot"); // nor a file of a deeper folder
    // The list's name is written with spaces around it and in lower case, and in capitals for the
    // next register; both must still be found for "Список НС".
    addRegister(7, "Реестр по школам", "  список нс ");
    addRegister(3, "Адресный реестр", "СПИСОК НС");
    // This register, added with the extra true, and the next one, which belongs to another list,
    // must both stay out of the menu.
    addRegister(9, "Удалённый реестр", "Список НС", true);
    addRegister(11, "Чужой реестр", "Входящий материал");

    QMenu menu;
    menu.addAction("Печатать все записи");
    QString ids = "'1,2,3'";
    const int last = ui::WordListMenu(&menu, 6, "Список НС", "prnPersonCard", ids, "VW_Children");
    ids = "'99'"; // a later selection does not change what the bars run
    // Bars come sorted by name within their group, not in the order added: register 3 stands
    // before register 7 because of its text. Template bars lose their file extension.
    EXPECT_EQ(uitest::barTexts(&menu),
              (QStringList{"Печатать все записи", "-", "Акт обследования", "Учетно-профилактическая карточка",
                           "Характеристика", "-", "Адресный реестр", "Реестр по школам"}));
    // The result is the start number plus the entries added: two separators, three templates and
    // two registers make 7. The bar that was there before is not counted.
    EXPECT_EQ(last, 6 + 7);

    bar(menu, "Учетно-профилактическая карточка")->trigger();
    bar(menu, "Характеристика")->trigger();
    bar(menu, "Реестр по школам")->trigger();
    // The command gets folder and file joined by a backslash, with the extension the bar hides. No
    // separate query name was passed to the menu, so the register gets the view's name twice.
    EXPECT_EQ(ran, (QStringList{"card:'1,2,3'|Список НС\\Учетно-профилактическая карточка.dot",
                                "card:'1,2,3'|Список НС\\Характеристика.ott",
                                "reports:7|T|VW_Children|VW_Children"}));
}

// Each row is a list with its own folder content; the expected bars begin with the "X" already in
// the menu.
TEST_F(WordListMenuTest, SeparatorsFollowWhatTheFolderAndTheRegistersHold)
{
    struct Case
    {
        const char* what;
        QStringList files;
        bool registers;
        // File names to leave out, separated by commas and compared without regard to case; an
        // empty string leaves out none.
        QString nowDot;
        QStringList bars;
    };
    // The separator before the templates depends on files being in the folder, not on bars made
    // from them: with both excluded it stays, and the registers add their own. Registers alone,
    // with no files, get no separator.
    const QVector<Case> cases = {
        {"nothing at all", {}, false, {}, {"X"}},
        {"registers without templates", {}, true, {}, {"X", "Реестр"}},
        {"every template excluded",
         {"Карта.dot", "Акт.ott"},
         true,
         "карта.dot,АКТ.OTT",
         {"X", "-", "-", "Реестр"}},
        {"one of two excluded", {"Карта.dot", "Акт.ott"}, false, "Карта.dot", {"X", "-", "Акт"}},
        {"a file without a name", {".dot"}, false, {}, {"X", "-"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case has a folder and register id of its own (Список1 with 101, Список2 with 102),
        // because what earlier cases made is still there.
        const QString code = QStringLiteral("Список%1").arg(++n);
        QDir().mkpath(dir.path() + "/Шаблоны/" + code);
        for (const QString& f : c.files)
            makeFile(code + "/" + f);
        if (c.registers) addRegister(100 + n, "Реестр", code);
        QMenu menu;
        menu.addAction("X");
        const int last = ui::WordListMenu(&menu, 4, code, "prnPersonCard", "'1'", "VW_Adult", "", c.nowDot);
        EXPECT_EQ(uitest::barTexts(&menu), c.bars) << c.what;
        // The start 4 plus the bars added, without "X": the case with four entries gives 7, and
        // the one where nothing is added stays at 4.
        EXPECT_EQ(last, 4 + int(c.bars.size()) - 1) << c.what;
    }
}

TEST_F(WordListMenuTest, TheRegistryCommandTakesTheListWindowsArguments)
{
    makeFile("Входящий материал/Постановление о штрафе.dot");
    makeFile("Входящий материал/Уведомление.dot");
    addRegister(5, "Реестр материалов", "Входящий материал");
    ui::registerCommand("prnPostanovil", [this](const ui::FormArgs& args) {
        ran << "post:" + args.value(0).toString() + "|" + args.value(1).toString();
        return QVariant(true);
    });
    QMenu menu;
    bool ok = false;
    // Through the registry the menu travels as a QObject pointer inside a variant, and the
    // excluded files come as a string list instead of a comma-separated text.
    const QVariant last =
        ui::runCommand("WordListMenu",
                       {QVariant::fromValue<QObject*>(&menu), 8, "Входящий материал", "prnPostanovil", "'4'",
                        "VW_Protokol", "SelectProtokol", QStringList{"Уведомление.dot"}},
                       &ok);
    ASSERT_TRUE(ok);
    // The menu was empty, so the four entries are a separator, one template, a separator and one
    // register; the other template is excluded by the last argument.
    EXPECT_EQ(last.toInt(), 8 + 4);
    EXPECT_EQ(uitest::barTexts(&menu),
              (QStringList{"-", "Постановление о штрафе", "-", "Реестр материалов"}));
    bar(menu, "Постановление о штрафе")->trigger();
    bar(menu, "Реестр материалов")->trigger();
    // Here a query name was given, so the register's last argument is SelectProtokol and not the
    // view's name a second time.
    EXPECT_EQ(ran, (QStringList{"post:'4'|Входящий материал\\Постановление о штрафе.dot",
                                "reports:5|T|VW_Protokol|SelectProtokol"}));
}

} // namespace
