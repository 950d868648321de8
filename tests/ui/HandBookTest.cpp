// The handbook editor as its users meet it: the columns, order and caption its table image gives,
// the refusals of the opening, the help of the image, adding with F6 under a type value, marking
// and restoring with F8, the related-data check, the picker's accept and cancel, the search, the
// widths kept per user, the edit form and print command named in the image, and the duplicate
// report on closing.
#include "HandBookSupport.h"

#include "ui/controls/manipulatedbf.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/forms/Locate.h"
#include "ui/forms/selectform.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace {

using namespace hbtest;

// The rows are added out of name order, so the expected list can come only from the sort by the
// tag Name and not from the order of entry.
TEST_F(HandBookTest, ColumnsOrderAndCaptionComeFromTheImage)
{
    addRows("HB_Street", {"Town", "Name"}, {{"Пермь", "Ленина"}, {"Пермь", "Акулова"}, {"Кунгур", "Гоголя"}});
    ui::handbook* w = openEditor("HB_Street");
    ASSERT_NE(w, nullptr);
    uitest::screenshot(w, "handbook-streets");
    EXPECT_EQ(w->windowTitle(), "Улицы");
    EXPECT_EQ(headers(w), QStringList({"Нас.пункт", "Наименование"}));
    EXPECT_EQ(w->ogHandBook->columnWidth(0), 250);
    EXPECT_EQ(w->ogHandBook->columnWidth(1), 300);
    EXPECT_EQ(shownColumn(w, 1), QStringList({"Акулова", "Гоголя", "Ленина"})); // the image's order tag
    engine::Alias* streets = core::session().alias("HB_Street");
    ASSERT_NE(streets, nullptr) << core::session().aliases().join(",").toStdString();
    EXPECT_EQ(streets->order(), "Name");
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    // Opened with the table name alone, the window is an editor: there is nobody to hand a value
    // to, so the accept button is disabled.
    EXPECT_FALSE(w->cmgManipulateDbf->cmbOk->isEnabled());
    // The image of HB_Street names no edit form, so its button stays hidden.
    EXPECT_TRUE(w->cmdEditForm->isHidden());
    EXPECT_EQ(w->cmgManipulateDbf->cmbAdd->toolTip(), "Добавить");
    EXPECT_EQ(w->cmgManipulateDbf->cmbLocate->toolTip(), "Поиск");
    // Every handbook window shares one grid design.
    EXPECT_EQ(w->ogHandBook->CodeGrid(), "handbook.ogHandBook");
}

TEST_F(HandBookTest, AnImageWithoutShownFieldsGivesTheIdAndAZeroWidthGivesOnePixel)
{
    struct Case
    {
        QVector<ImageField> image;
        QStringList headers;
        QVector<int> widths;
    };
    // The first case shows no field and falls back to Id at 100 pixels. The second has a shown
    // column of width 0, which becomes 1. The third lists Name before Id, and the columns follow
    // the order of the image rows, not that of the table's schema.
    const Case cases[] = {
        {{{"Id", "Код", false, 0}, {"Name", "Наименование", false, 200}}, {"Код"}, {100}},
        {{{"Id", "Код", false, 0}, {"Name", "Наименование", true, 0}}, {"Наименование"}, {1}},
        {{{"Name", "Наименование", true, 120}, {"Id", "Номер", true, 40}},
         {"Наименование", "Номер"},
         {120, 40}},
    };
    for (const Case& c : cases) {
        // The image is replaced before the window opens, because its columns and widths are taken
        // up on opening.
        ASSERT_TRUE(writeHandbookImage(imagePath("HB_Town"), "HB_Town", "Населенные пункты", c.image, {}));
        ui::handbook* w = openEditor("HB_Town");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(headers(w), c.headers);
        for (int i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(w->ogHandBook->columnWidth(i), c.widths.at(i));
        // The window must be gone before the next round: a second opening of the same table is
        // refused with "Форма уже открыта".
        w->Release();
        QCoreApplication::processEvents();
    }
}

TEST_F(HandBookTest, RefusedOpeningsSayWhyAndOpenNothing)
{
    // This window stays open through the whole test. It makes the "HB_Town" case a repeated
    // opening and is the one handbook counted at the end.
    openEditor("HB_Town");
    struct Case
    {
        ui::FormArgs args;
        QString message;
    };
    // In order: a number instead of a name, no argument, a name of blanks, an unknown table, a
    // table whose window is open, and the user list without administrator rights.
    const Case cases[] = {
        {{42}, "Ошибка типа параметра"},
        {{}, "Не указан параметр"},
        {{QString("  ")}, "Не указан параметр"},
        {{QString("HB_Nothing")}, "Таблица не найдена"},
        {{QString("HB_Town")}, "Форма уже открыта"},
        {{QString("ListUser")}, "Список пользователей доступен только администратору"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        ui.titles.clear();
        ui::openForm("HandBook", c.args);
        EXPECT_EQ(ui.messages, QStringList({c.message}));
    }
    // The titles are cleared in each round, so this one belongs to the last case, the user list.
    EXPECT_EQ(ui.titles.last(), "Ошибка доступа");
    EXPECT_EQ(window("ListUser"), nullptr);
    int handbooks = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (qobject_cast<ui::handbook*>(t) && t->isVisible()) ++handbooks;
    EXPECT_EQ(handbooks, 1);
}

// The image marks Password as shown, yet the window must leave it out even for the administrator.
// The test looks for it in the captions, in the column lookup and in the cell texts.
TEST_F(HandBookTest, TheUserListOpensForTheAdministratorWithoutThePassword)
{
    addRows("ListUser", {"Name", "Password", "PrintName"}, {{"admin", "секрет", "Администратор"}});
    core::globals().pcUserAdmin = "+";
    ui::handbook* w = openEditor("ListUser");
    ASSERT_NE(w, nullptr);
    uitest::screenshot(w, "handbook-users");
    EXPECT_EQ(headers(w), QStringList({"Имя для входа", "Имя пользователя"}));
    EXPECT_EQ(w->columnOf("Password"), -1);
    for (const QString& text : shownColumn(w, 0) + shownColumn(w, 1))
        EXPECT_NE(text, "секрет");
}

TEST_F(HandBookTest, TheImageHelpIsAContextNumberOnlyWhenExactlyANumber)
{
    QFile help(dir.filePath("Quorvel.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    core::globals().pcHelpNameFile = "Quorvel.chm";
    QStringList opened;
    // The recorder takes the place of the real opener, so no help window appears and the requested
    // topic can be compared.
    ui::setHelpOpener([&opened](const QString&, const QString& topic) { opened << topic; });
    struct Case
    {
        QString help;
        int context;
        QString topic;
    };
    // "12" is a plain number and becomes context 12. "012" and "12a" give context 0, but their
    // text is still passed on as the topic. An empty setting falls back to the topic
    // "Справочники".
    const Case cases[] = {{"12", 12, "12"}, {"012", 0, "012"}, {"12a", 0, "12a"}, {"", 0, "Справочники"}};
    for (const Case& c : cases) {
        ImageSettings settings;
        settings.help = c.help;
        ASSERT_TRUE(writeHandbookImage(imagePath("HB_Town"), "HB_Town", "Населенные пункты",
                                       {{"Id", "Код", false, 0}, {"Name", "Наименование", true, 200}},
                                       settings));
        ui::handbook* w = openEditor("HB_Town");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->HelpContextID, c.context) << c.help.toStdString();
        opened.clear();
        key(w, Qt::Key_F1);
        EXPECT_EQ(opened, QStringList({c.topic})) << c.help.toStdString();
        // Cleared between F1 and the button, so that each way is shown to open the topic exactly
        // once.
        opened.clear();
        w->cmgManipulateDbf->cmbHelp->click();
        EXPECT_EQ(opened, QStringList({c.topic}));
        w->Release();
        QCoreApplication::processEvents();
    }
    // The recorder refers to the local list, so it must be taken out before that list goes out of
    // scope.
    ui::setHelpOpener({});
}

TEST_F(HandBookTest, F6AddsARowReadyForTypingAndRefusesWithoutTheRight)
{
    addRows("HB_Town", {"Name", "Index"}, {{"Пермь", "614000"}});
    ui::handbook* w = openEditor("HB_Town");
    ASSERT_NE(w, nullptr);
    engine::Alias* a = core::session().alias("HB_Town");
    key(w, Qt::Key_F6);
    EXPECT_EQ(a->recCount(), 2);
    EXPECT_EQ(a->field("Id").toInt(), 2);
    // The new row is committed as soon as it is added; what is typed afterwards is a separate
    // change.
    EXPECT_FALSE(a->hasPendingChange());
    EXPECT_EQ(w->ogHandBook->currentIndex().column(), 0);
    // Compares record numbers, because the place of a row in the grid depends on the sort order:
    // the grid and the alias must stand on the same record.
    EXPECT_EQ(w->ogHandBook->aliasModel()->recnoAt(w->ogHandBook->currentIndex().row()), a->recNo());
    // Typing goes into the new row's first column; leaving it commits.
    // Each key goes where the focus is: the first opens the cell's editor.
    for (QChar ch : QString("Кунгур"))
        uitest::typeText(QApplication::focusWidget(), QString(ch));
    key(w, Qt::Key_Return);
    QCoreApplication::processEvents();
    key(w, Qt::Key_F10);
    QCoreApplication::processEvents();
    EXPECT_EQ(window("HB_Town"), nullptr);
    // Read by a query instead of from the alias, which proves that the typed name reached the
    // table when the window closed.
    EXPECT_EQ(core::session().scalar("SELECT trim(Name) FROM HB_Town WHERE Id = 2").toString(), "Кунгур");

    // With the right withdrawn, F6 and F8 must both be refused. The alias a is still usable here,
    // as closing the editor leaves the table open.
    core::globals().plEditHB = false;
    w = openEditor("HB_Town");
    ASSERT_NE(w, nullptr);
    for (Qt::Key k : {Qt::Key_F6, Qt::Key_F8}) {
        ui.messages.clear();
        key(w, k);
        EXPECT_EQ(ui.messages, QStringList({"У вас не достаточно прав"}));
        EXPECT_EQ(ui.titles.last(), "Ошибка доступа");
    }
    EXPECT_EQ(a->recCount(), 2);
}

TEST_F(HandBookTest, TheStreetsOfOneTownAreShownAndAStreetAddedThereGetsTheTown)
{
    // The third row has blanks after the town and must still count as Пермь. The fourth holds both
    // kinds of quotes, which would break a filter that pasted the value into its text unescaped.
    addRows("HB_Street", {"Town", "Name"},
            {{"Пермь", "Ленина"}, {"Кунгур", "Гоголя"}, {"Пермь  ", "Акулова"}, {"Пермь'\"", "Кавычек"}});
    QObject box;
    int ids = 0;
    struct Case
    {
        QString town;
        QStringList streets;
    };
    // Чусовой has no streets, so its list is empty, but a street can still be added under it.
    const Case cases[] = {{"Пермь", {"Акулова", "Ленина"}}, {"Пермь'\"", {"Кавычек"}}, {"Чусовой", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.town.toStdString());
        QStringList seen;
        // The handler is set up before openForm, because a modal opening does not return until the
        // window closes.
        uitest::whenModal([&](QWidget* m) {
            ui::handbook* w = modalHandbook(m);
            ASSERT_NE(w, nullptr);
            seen = shownColumn(w, 1);
            if (c.town == "Пермь") uitest::screenshot(w, "handbook-street-picker");
            // The list was read before this key, so the added street is not part of it.
            QTest::keyClick(w->ogHandBook, Qt::Key_F6);
            ++ids;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        });
        // The second argument is the town to show and the last one names the column that holds it.
        // The fourth is the receiver of the result, the fifth the field to be returned.
        ui::openForm("HandBook",
                     {"HB_Street", c.town, QVariant(), ui::receiverArg(&box), "Name", QVariant(), "Town"});
        EXPECT_EQ(seen, c.streets);
    }
    // Counts the runs of the handler: a window that never appeared would otherwise leave its
    // checks undone without notice.
    EXPECT_EQ(ids, 3);
    // The four rows above have Ids 1 to 4, so higher ones are those added by F6, one for each
    // case.
    const Value added =
        core::session().scalar("SELECT group_concat(trim(Town), '|') FROM HB_Street WHERE Id > 4");
    EXPECT_EQ(added.toString(), "Пермь|Пермь'\"|Чусовой");
    EXPECT_FALSE(box.property("Value").isValid()); // closed without accept: nothing handed over
}

TEST_F(HandBookTest, F8MarksARowAndRestoresAMarkedOneAfterAsking)
{
    addRows("HB_Town", {"Name", "Index"}, {{"Пермь", "614000"}, {"Кунгур", "617470"}});
    ui::handbook* w = openEditor("HB_Town");
    ASSERT_NE(w, nullptr);
    engine::Alias* a = core::session().alias("HB_Town");
    // In name order Кунгур comes before Пермь, so the window opens on the row added second.
    ASSERT_EQ(a->field("Name").toString().trimmed(), "Кунгур");
    // The answers given here are taken by the questions that follow. With "no" the row must stay
    // unmarked.
    ui.answers = {false};
    key(w, Qt::Key_F8);
    EXPECT_EQ(ui.questions.last(), "Вы действительно хотите удалить запись?");
    EXPECT_FALSE(a->isDeleted());
    ui.answers = {true};
    key(w, Qt::Key_F8);
    EXPECT_TRUE(a->isDeleted());
    EXPECT_FALSE(a->hasPendingChange());
    // The same key on the same row: it is marked now, so the question is about restoring instead
    // of deleting.
    ui.answers = {true};
    key(w, Qt::Key_F8);
    EXPECT_EQ(ui.questions.last(), "Вы действительно хотите восстановить запись?");
    EXPECT_FALSE(a->isDeleted());
    EXPECT_EQ(a->recCount(), 2); // rows are never removed here
    EXPECT_EQ(QApplication::focusWidget(), w->ogHandBook);
}

TEST_F(HandBookTest, ADeleteReferredToByAnyCheckedTableIsRefusedNamingIt)
{
    addRows("HB_School", {"Name"}, {{"Школа 1"}, {"Школа 2"}, {"Лицей"}, {"Колледж"}});
    // School 2 is referred to by an open table, school 1 by one that is not open, the lyceum only
    // by a row marked deleted.
    addRows("Employment", {"IdHB_School"}, {{"2"}});
    // Person is filled under another alias, which is closed again, so that no alias "Person" is
    // open when the check runs.
    engine::Alias* person = core::session().use("Person", "PersonLoad");
    // Person 1 refers to school 1 and person 2 to school 3. The second row is then marked deleted,
    // and such a reference must not block the deletion of the lyceum.
    ASSERT_TRUE(
        person->appendRows({{Value::integer(1), Value::integer(1)}, {Value::integer(2), Value::integer(3)}}));
    ASSERT_TRUE(person->go(2) && person->deleteRow());
    core::session().close("PersonLoad");
    ASSERT_EQ(core::session().alias("Person"), nullptr);

    ui::handbook* w = openEditor("HB_School");
    ASSERT_NE(w, nullptr);
    engine::Alias* a = core::session().alias("HB_School");
    struct Case
    {
        qint64 id;
        QString refusal; // empty: the question is asked and the row marked
    };
    // Schools 2 and 1 are refused, each with the name of the table that refers to it. School 3 has
    // just the marked reference and school 4 none, so both can be marked.
    const Case cases[] = {{2, "Удаление не возможно, имеются связанные данные (таблица Employment)"},
                          {1, "Удаление не возможно, имеются связанные данные (таблица Person)"},
                          {3, ""},
                          {4, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(a->seek(Value::integer(c.id), "Id"));
        // The seek moves the alias; the grid has to follow to the same record before F8 is pressed
        // in it.
        w->ogHandBook->syncToAlias();
        ui.messages.clear();
        ui.questions.clear();
        ui.answers = {true};
        key(w, Qt::Key_F8);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(ui.messages.isEmpty());
            EXPECT_EQ(ui.questions.size(), 1);
            EXPECT_TRUE(a->isDeleted());
        } else {
            EXPECT_EQ(ui.messages, QStringList({c.refusal}));
            EXPECT_EQ(ui.titles.last(), "Внимание !");
            // The refusal comes before the question, so the user is not asked about a deletion
            // that cannot happen.
            EXPECT_TRUE(ui.questions.isEmpty());
            EXPECT_FALSE(a->isDeleted());
        }
    }
    // The table read for the check is not left open.
    EXPECT_EQ(core::session().alias("Person"), nullptr);
    EXPECT_EQ(core::session().alias("chkPerson"), nullptr);
    uitest::screenshot(w, "handbook-schools");
}

TEST_F(HandBookTest, ThePickerStandsOnTheKeyAndHandsOverTheAcceptedValue)
{
    addRows("HB_Town", {"Name", "Index"}, {{"Пермь", "614000"}, {"Кунгур", "617470"}, {"Чусовой", "618200"}});
    struct Case
    {
        QString lReturn;
        QVariant id;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QVariant handed; // invalid: nothing handed over
    };
    // The value to return may be a column, a column with its table, or an expression: for key 2
    // the fourth case joins name and index to "Кунгур 617470". Index is quoted there because it is
    // an SQL keyword. F10 and Escape close the picker without a value.
    const Case cases[] = {
        {"Name", 3, Qt::Key_Return, Qt::ControlModifier, "Чусовой"},
        {"Index", 1, Qt::Key_Return, Qt::ControlModifier, "614000"},
        {"HB_Town.Name", 2, Qt::Key_Return, Qt::ControlModifier, "Кунгур"},
        {"trim(Name) || ' ' || trim(\"Index\")", 2, Qt::Key_Return, Qt::ControlModifier, "Кунгур 617470"},
        {"Name", 99, Qt::Key_Return, Qt::ControlModifier, "Кунгур"}, // no such key: the first row
        {"Name", 3, Qt::Key_F10, Qt::NoModifier, QVariant()},
        {"Name", 3, Qt::Key_Escape, Qt::NoModifier, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lReturn.toStdString());
        QObject box;
        // Stays false if no window appears, so the check after the call also proves that the
        // handler ran.
        bool modal = false;
        uitest::whenModal([&](QWidget* m) {
            ui::handbook* w = modalHandbook(m);
            ASSERT_NE(w, nullptr);
            modal = w->isModal();
            EXPECT_TRUE(w->cmgManipulateDbf->cmbOk->isEnabled());
            EXPECT_EQ(w->cmgManipulateDbf->cmbOk->toolTip(), "Принять");
            w->ogHandBook->setFocus();
            QTest::keyClick(w->ogHandBook, c.key, c.mods);
        });
        const QVariant result = ui::openForm(
            "HandBook", {"HB_Town", QVariant(), QVariant(), ui::receiverArg(&box), c.lReturn, c.id});
        EXPECT_TRUE(modal);
        // An unset property and an invalid variant both turn into an empty string, so one
        // comparison serves accepted and cancelled cases alike.
        EXPECT_EQ(box.property("Value").toString(), c.handed.toString());
        EXPECT_EQ(result.toString(), c.handed.toString());
        EXPECT_EQ(window("HB_Town"), nullptr);
    }
}

TEST_F(HandBookTest, ADoubleClickAcceptsInThePickerAndCtrlEnterDoesNothingInTheEditor)
{
    addRows("HB_Town", {"Name", "Index"}, {{"Пермь", "614000"}, {"Кунгур", "617470"}});
    QObject box;
    uitest::whenModal([&](QWidget* m) {
        ui::handbook* w = modalHandbook(m);
        ASSERT_NE(w, nullptr);
        uitest::screenshot(w, "handbook-town-picker");
        QWidget* vp = w->ogHandBook->viewport();
        const QRect cell = w->ogHandBook->visualRect(w->ogHandBook->model()->index(1, 1));
        // A plain click comes first, as in a real double click, and makes the cell current.
        QTest::mouseClick(vp, Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(vp, Qt::LeftButton, {}, cell.center());
        if (w->isVisible()) w->Release(); // not accepted: the test fails below instead of waiting
    });
    ui::openForm("HandBook", {"HB_Town", QVariant(), QVariant(), ui::receiverArg(&box), "Index", QVariant()});
    EXPECT_EQ(box.property("Value").toString(), "614000"); // in name order, Пермь is the second row

    ui::handbook* w = openEditor("HB_Town");
    ASSERT_NE(w, nullptr);
    key(w, Qt::Key_Return, Qt::ControlModifier);
    // Called directly as well, to show that accepting is refused by the window itself and not just
    // by the key. The window must stay open and not count as accepted.
    w->Accept();
    EXPECT_EQ(window("HB_Town"), w);
    EXPECT_FALSE(w->accepted());
}

TEST_F(HandBookTest, F7SearchesTheActiveColumnAndReopensForTheNextMatch)
{
    addRows("HB_Town", {"Name", "Index"}, {{"Пермь", "614000"}, {"Кунгур", "617470"}, {"Чусовой", "618200"}});
    ui::registerPickerForms();
    ui::handbook* w = openEditor("HB_Town");
    ASSERT_NE(w, nullptr);
    // Column 1 is Index, since Id is not shown. The search works in the active column, so the
    // dialog's title has to name "Индекс".
    w->ogHandBook->setCurrentIndex(w->ogHandBook->model()->index(0, 1));
    QStringList titles, stoodOn;
    // Each opening of the dialog: the first types the value, the second finds the next match,
    // the third is cancelled.
    std::function<void(int)> step = [&](int opening) {
        uitest::whenModal([&, opening](QWidget* m) {
            auto* l = qobject_cast<ui::locate*>(m);
            ASSERT_NE(l, nullptr);
            titles << l->windowTitle();
            // Taken when the dialog opens, so the first entry is the row before any search and the
            // next two are the matches found; hence mid(1) below.
            stoodOn << core::session().alias("HB_Town")->field("Name").toString().trimmed();
            if (opening < 3) step(opening + 1);
            if (opening == 1) {
                l->txtLocate->setFocus();
                // The three indexes begin with 61, so only the row order decides which match comes
                // next. The second opening types nothing and relies on the value kept from the
                // first.
                uitest::typeText(l->txtLocate, "61");
            }
            QTest::keyClick(l->txtLocate, opening < 3 ? Qt::Key_Return : Qt::Key_Escape);
        });
    };
    step(1);
    key(w, Qt::Key_F7);
    ASSERT_EQ(titles.size(), 3);
    EXPECT_TRUE(titles.first().contains("Индекс")) << titles.first().toStdString();
    // In name order Кунгур (617470) is the first match and Пермь (614000) the next.
    EXPECT_EQ(stoodOn.mid(1), QStringList({"Кунгур", "Пермь"}));
    // Cancelling the third dialog leaves the row on the last match. Пермь was added first, so its
    // record number is 1.
    EXPECT_EQ(core::session().alias("HB_Town")->field("Name").toString().trimmed(), "Пермь");
    EXPECT_EQ(w->ogHandBook->aliasModel()->recnoAt(w->ogHandBook->currentIndex().row()), 1);
    EXPECT_EQ(w->focusWidget(), w->ogHandBook); // the window's focus is back in the grid
}

TEST_F(HandBookTest, WidthsAreKeptPerUserAndTheImageIsNeverWritten)
{
    addRows("HB_Town", {"Name", "Index"}, {{"Пермь", "614000"}});
    // Kept from before the first opening, to be compared byte by byte after a width has been
    // changed and saved.
    const QByteArray image = fileBytes(imagePath("HB_Town"));
    ui::handbook* w = openEditor("HB_Town");
    ASSERT_NE(w, nullptr);
    w->ogHandBook->setColumnWidth(0, 222);
    key(w, Qt::Key_F10);
    QCoreApplication::processEvents();
    EXPECT_EQ(fileBytes(imagePath("HB_Town")), image);
    // Only Name was resized, from 300 to 222; Index kept its 80 and so gets no row.
    EXPECT_EQ(core::session().scalar("SELECT count(*) FROM ShowColumn").toInt(),
              1); // only the changed column

    struct Case
    {
        QString user;
        int name, index;
    };
    // The first user finds the saved 222 again, while the other one has no saved width and gets
    // the 300 of the image.
    const Case cases[] = {{"Тест", 222, 80}, {"Другой", 300, 80}};
    for (const Case& c : cases) {
        core::globals().pcNetName = c.user;
        w = openEditor("HB_Town");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ogHandBook->columnWidth(0), c.name) << c.user.toStdString();
        EXPECT_EQ(w->ogHandBook->columnWidth(1), c.index);
        w->Release();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(fileBytes(imagePath("HB_Town")), image);
}

TEST_F(HandBookTest, TheEditFormAndThePrintCommandAreRegistryNames)
{
    addRows("HB_Town", {"Name", "Index"}, {{"Пермь", "614000"}});
    ImageSettings settings;
    settings.order = "Name";
    settings.editForm = "TownEditor";
    settings.report = "TownReport";
    ASSERT_TRUE(writeHandbookImage(imagePath("HB_Town"), "HB_Town", "Населенные пункты",
                                   {{"Id", "Код", false, 0}, {"Name", "Наименование", true, 200}}, settings));
    QStringList ran;
    ui::handbook* w = openEditor("HB_Town");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->cmdEditForm->isHidden());
    EXPECT_EQ(w->cmdEditForm->toolTip(), "Редактировать");
    // With an edit form named in the image, the cells can no longer be edited in the grid.
    EXPECT_FALSE(w->ogHandBook->aliasModel()->flags(w->ogHandBook->model()->index(0, 0)) &
                 Qt::ItemIsEditable);
    uitest::screenshot(w, "handbook-editform");
    // Unknown names answer with the registry's message; nothing of the image's text is run.
    w->cmdEditForm->click();
    key(w, Qt::Key_F5);
    // One message for the button and one for F5, as neither name is registered yet.
    EXPECT_EQ(ui.messages, QStringList({ui::kNotImplemented, ui::kNotImplemented}));
    // Registered while the window is open: the same button and key now work, so the names are
    // looked up on use and not on opening. The form runs without arguments, on the row where the
    // alias stands, which gives "edit:Пермь:0".
    ui::registerForm("TownEditor", "ofrmTownEditor", [&ran](const ui::FormArgs& args) {
        ran << "edit:" + core::session().alias("HB_Town")->field("Name").toString().trimmed() +
                   QString(":%1").arg(args.size());
        return QVariant();
    });
    ui::registerCommand("TownReport", [&ran](const ui::FormArgs&) {
        ran << "report";
        return QVariant();
    });
    w->cmdEditForm->click();
    key(w, Qt::Key_F5);
    EXPECT_EQ(ran, QStringList({"edit:Пермь:0", "report"}));
}

TEST_F(HandBookTest, ClosingReportsTheDuplicateGroupsAndWaitsForTheReport)
{
    struct Case
    {
        QVector<QStringList> rows;
        bool deleteLast;
        QStringList groups; // "count:town:name"
    };
    // In the first case two rows agree in town and name and form a group of 2; the Ленина of
    // Кунгур stays out. The second case has the same name in two towns, which is no group.
    const Case cases[] = {
        {{{"Пермь", "Ленина"}, {"Пермь", "Ленина"}, {"Кунгур", "Ленина"}}, false, {"2:Пермь:Ленина"}},
        {{{"Пермь", "Ленина"}, {"Кунгур", "Ленина"}}, false, {}},
        {{{"Пермь", "Ленина"}, {"Пермь", "Ленина"}}, true, {}}, // a marked row does not count
    };
    for (const Case& c : cases) {
        // Empties the table beneath the alias with a direct statement, so the alias must be
        // refreshed afterwards. Then addRows counts zero records and numbers from 1 again.
        core::session().execute("DELETE FROM Quorvel._t_HB_Street");
        core::session().alias("HB_Street")->refresh();
        addRows("HB_Street", {"Town", "Name"}, c.rows);
        if (c.deleteLast) {
            engine::Alias* a = core::session().alias("HB_Street");
            ASSERT_TRUE(a->goBottom() && a->deleteRow());
            ASSERT_EQ(a->commit(), engine::CommitResult::Ok);
        }
        ui::handbook* w = openEditor("HB_Street");
        ASSERT_NE(w, nullptr);
        QStringList groups;
        bool shown = false;
        uitest::whenModal([&](QWidget* m) {
            // Other modal windows are ignored, so shown becomes true only for the duplicate
            // report.
            if (m->objectName() != ui::handbook::kDuplicatesWindow) return;
            shown = true;
            uitest::screenshot(m, "handbook-duplicates");
            auto* g = m->findChild<ui::ogrid*>();
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->aliasModel()->columns().first().caption, "Количество");
            for (int r = 0; r < g->aliasModel()->rowCount(); ++r)
                groups << QString("%1:%2:%3")
                              .arg(g->aliasModel()->fieldValue(r, "FieldCount").toInt())
                              .arg(g->aliasModel()->fieldValue(r, "Town").toString().trimmed())
                              .arg(g->aliasModel()->fieldValue(r, "Name").toString().trimmed());
            // Closes the report, which the closing of the handbook waits for; the window is
            // expected to be gone right after.
            QTest::keyClick(m, Qt::Key_Escape);
        });
        key(w, Qt::Key_F10);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, !c.groups.isEmpty());
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(window("HB_Street"), nullptr);
        // The count includes marked rows, so the third case still has 2.
        EXPECT_EQ(core::session().alias("HB_Street")->recCount(), c.rows.size()); // nothing changed
        EXPECT_EQ(core::session().alias(ui::handbook::kDuplicatesCursor), nullptr);
        QTest::qWait(30); // no report left waiting for a window
    }
}

TEST_F(HandBookTest, TheLookupControlStoresTheKeyOfTheRowChosenInTheHandbook)
{
    // Two towns of one name: the lookup must store the key of the row chosen, not of its namesake.
    addRows("HB_Town", {"Name", "Index"}, {{"Пермь", "614000"}, {"Пермь", "614990"}, {"Кунгур", "617470"}});
    // The duplicate setting is left empty, because the two towns named Пермь would otherwise raise
    // the duplicate report when the picker closes.
    ImageSettings noDuplicateCheck;
    noDuplicateCheck.order = "Name";
    ASSERT_TRUE(writeHandbookImage(
        imagePath("HB_Town"), "HB_Town", "Населенные пункты",
        {{"Id", "Код", false, 0}, {"Name", "Наименование", true, 200}, {"Index", "Индекс", true, 80}},
        noDuplicateCheck));
    engine::Schema adress;
    adress.append(Field::make("Id", FieldType::Integer));
    adress.append(Field::make("IdHB_Town", FieldType::Integer));
    ASSERT_TRUE(db->createTable("Adress", adress, "Адреса"));
    open("Adress");
    engine::Alias* row = core::session().alias("Adress");
    // The address starts with town 3, Кунгур, so the control has a name to show and the handbook a
    // row to open on.
    ASSERT_TRUE(row->append({{"Id", Value::integer(1)}, {"IdHB_Town", Value::integer(3)}}));
    ASSERT_EQ(row->commit(), engine::CommitResult::Ok);

    ui::oform form("ofrmAdressTest");
    auto* grid = new QGridLayout(&form);
    // Created with the form as parent, which deletes it; the form itself is a local variable.
    auto* look = new ui::select(&form, "selTown");
    look->Table_Out = "HB_Town";
    look->Field_In = "Adress.IdHB_Town";
    look->Field_Out = "Id";
    look->Field_Show = "!Name";
    look->setCaption("Нас.пункт");
    grid->addWidget(look, 0, 0);
    // Comes after the table and field names are set and fills the text checked below.
    look->Init();
    form.resize(360, 120);
    form.show();
    activate(&form);
    ASSERT_EQ(look->txtShow->text().trimmed(), "Кунгур");

    QString stoodOn;
    uitest::whenModal([&](QWidget* m) {
        ui::handbook* w = modalHandbook(m);
        ASSERT_NE(w, nullptr);
        stoodOn = core::session().alias("HB_Town")->field("Name").toString().trimmed();
        // In name order the rows are Кунгур (3), Пермь (1) and Пермь (2), so two steps down reach
        // Id 2. A control that looked the key up again by name could end on Id 1.
        QTest::keyClick(w->ogHandBook, Qt::Key_Down);
        QTest::keyClick(w->ogHandBook, Qt::Key_Down);
        QTest::keyClick(w->ogHandBook, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(w->isVisible());
        if (w->isVisible()) w->Release(); // not accepted: the test fails instead of waiting
    });
    QTest::mouseClick(look->imgSelect, Qt::LeftButton);
    // The picker opened on the row of the stored key, not on some other town.
    EXPECT_EQ(stoodOn, "Кунгур");
    EXPECT_EQ(core::session().alias("Adress")->field("IdHB_Town").toInt(), 2);
    EXPECT_EQ(look->txtShow->text().trimmed(), "Пермь");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("; ").toStdString();
}

} // namespace
