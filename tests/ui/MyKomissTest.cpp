// The commission details window: the one row of `My` found or made, its boxes bound, Save that
// checks the codes and takes the office choice, the close box that asks before typed edits are
// dropped, the user's own switches on his row of `ListUser`, and the contract papers filled
// through a real headless LibreOffice.
#include "OfficeTestSupport.h"
#include "UiTestSupport.h"

#include "core/Contracts.h"
#include "office/Office.h"
#include "office/Session.h"
#include "office/Uno.h"
#include "ui/controls/chk.h"
#include "ui/controls/cmdword.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/MyKomiss.h"
#include "ui/forms/okcancel.h"

#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QDirIterator>
#include <QPushButton>
#include <QUrl>

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;

// The columns of `My` as its table image has them.
engine::Schema mySchema()
{
    // The order of the columns matters: addCommission gives its 26 values by position, so a column
    // added or moved here needs the same change there.
    engine::Schema s;
    // w is the width and d the number of decimals; types that need neither leave both at 0.
    const auto c = [&](const char* name, FieldType t, int w = 0, int d = 0) {
        s.append(Field::make(QString::fromLatin1(name), t, w, d));
    };
    c("Id", FieldType::Integer);
    c("Name", FieldType::Character, 254);
    c("Municipal", FieldType::Character, 254);
    c("Town", FieldType::Character, 50);
    c("Index", FieldType::Character, 6);
    c("Adress", FieldType::Character, 254);
    c("Phone", FieldType::Character, 50);
    c("Faks", FieldType::Character, 50);
    c("EMail", FieldType::Character, 100);
    c("Boss_FIO", FieldType::Character, 100);
    c("Boss_Dolvn", FieldType::Character, 254);
    // Twelve places hold both lengths the tests use: the ten digits of the stored row and the
    // twelve typed in the test of mistyped codes.
    c("INN", FieldType::Character, 12);
    c("KPP", FieldType::Character, 9);
    c("Bank", FieldType::Character, 254);
    c("BIK", FieldType::Character, 9);
    c("RS", FieldType::Character, 20);
    c("Price", FieldType::Numeric, 12, 2);
    c("Nomer", FieldType::Character, 20);
    c("Date", FieldType::Date);
    c("Memory_Arh", FieldType::Logical);
    c("Date_Arh", FieldType::Date);
    c("OpenOffice", FieldType::Logical);
    c("Otchet", FieldType::Character, 31);
    c("Foto_Face", FieldType::Character, 254);
    c("Foto_Profile", FieldType::Character, 254);
    c("Ver_Program", FieldType::Character, 8);
    return s;
}

engine::Schema listUserSchema()
{
    // The three logical columns are the user's own switches, shown by the boxes chkShowYear,
    // chkDopFilterForm1 and chkDopFilterForm2. addUsers fills this table by position too.
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 30));
    s.append(Field::make("Admin", FieldType::Character, 1));
    s.append(Field::make("ShowYear", FieldType::Logical));
    s.append(Field::make("DopFilterForm1", FieldType::Logical));
    s.append(Field::make("DopFilterForm2", FieldType::Logical));
    return s;
}

class MyKomissTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        // The base fixture comes first, because it provides the session and the Quorvel container
        // to which the two tables are added.
        UiTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        ASSERT_NE(db, nullptr);
        for (const auto& [name, schema] : {std::pair{QStringLiteral("My"), mySchema()},
                                           std::pair{QStringLiteral("ListUser"), listUserSchema()}}) {
            ASSERT_TRUE(db->createTable(name, schema, name));
            ASSERT_TRUE(db->createTag(name, "Index On Id Tag Id"));
            engine::Alias* a = s.use(name);
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            // Row buffering keeps edits back until commit or revert. The checks of
            // hasPendingChange, and the difference between Save and Cancel, rest on it.
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        core::globals().pcBriefName = QStringLiteral("Quorvel");
    }
    void TearDown() override
    {
        // The window is bound to the tables, so it goes before the base fixture's tear-down. The
        // office shutdown also runs after tests that never started LibreOffice.
        delete window;
        office::shutdownOffice();
        UiTest::TearDown();
    }

    engine::Alias* my() { return core::session().alias("My"); }
    engine::Alias* users() { return core::session().alias("ListUser"); }

    // Stored rows of My (marked deleted or not) and the undeleted ones.
    qint64 storedRows(bool undeletedOnly = false)
    {
        // Counts with SQL in the database instead of walking the alias, so the alias's current row
        // stays where it is. A deleted row remains stored with _deleted set until it is removed
        // for good, which is why both counts exist.
        engine::Alias* a = my();
        const QString where = undeletedOnly ? QStringLiteral(" WHERE _deleted = 0") : QString();
        return core::session()
            .scalar(QStringLiteral("SELECT count(*) FROM %1%2").arg(a->container()->storageName("My"), where))
            .toInt();
    }
    // A committed row of My with the details of a commission.
    void addCommission()
    {
        // The values follow the columns of mySchema. OpenOffice starts as false and Phone as
        // 22-33-44, which the tests of Save and Cancel take as the state before the edit.
        ASSERT_TRUE(my()->appendRows({{Value::integer(7),
                                       Value::text("Комиссия по делам несовершеннолетних"),
                                       Value::text("Энский район"),
                                       Value::text("Энск"),
                                       Value::text("123456"),
                                       Value::text("ул. Ленина, 1"),
                                       Value::text("22-33-44"),
                                       Value::text(""),
                                       Value::text("kdn@example.ru"),
                                       Value::text("Петрова Анна Сергеевна"),
                                       Value::text("председатель комиссии"),
                                       Value::text("7701234567"),
                                       Value::text("770101001"),
                                       Value::text("ПАО Банк"),
                                       Value::text("044525225"),
                                       Value::text("40702810000000000001"),
                                       Value::number(250),
                                       Value::text("17"),
                                       Value::date(QDate(2024, 3, 5)),
                                       Value::logical(true),
                                       Value::date(QDate()),
                                       Value::logical(false),
                                       Value::text(""),
                                       Value::text(""),
                                       Value::text(""),
                                       Value::text("02.11.00")}}));
    }
    void addUsers()
    {
        // User 2 has DopFilterForm1 set and user 1 has not, so a window that reads the wrong row
        // shows itself in that box.
        ASSERT_TRUE(
            users()->appendRows({{Value::integer(1), Value::text("admin"), Value::text("+"),
                                  Value::logical(false), Value::logical(false), Value::logical(false)},
                                 {Value::integer(2), Value::text("petrova"), Value::text(""),
                                  Value::logical(false), Value::logical(true), Value::logical(false)}}));
        users()->goTop(); // where the data archive's reopening leaves the list
    }

    ui::MyKomiss* open()
    {
        // The window has no parent and belongs to the test. A test that opens another one deletes
        // the first beforehand, since this assignment would lose it.
        window = new ui::MyKomiss;
        window->show();
        QApplication::setActiveWindow(window);
        window->activateWindow();
        // Typing and focus checks need an active window. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    template <class W> W* box(const QString& name) { return child<W>(window, name); }
    // Types into a box as the user does: focus, select all, the text.
    void typeInto(QWidget* w, const QString& text)
    {
        // Focus is given as if by Tab, so the box goes through its usual entry. Selecting
        // everything first makes the text replace the old value instead of being added to it.
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        uitest::typeText(w, text);
    }
    // Ticks a check box with the space bar, as from the keyboard.
    void tick(ui::chk* c)
    {
        // Space toggles, so a second call would clear the box again; callers have to know the
        // state they start from.
        c->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c, Qt::Key_Space);
    }
    void clickSave() { QTest::mouseClick(window->OkCancel->cmdOk(), Qt::LeftButton); }

    // Becomes null by itself when the window is destroyed, so a test may delete the window and
    // TearDown's delete then does nothing.
    QPointer<ui::MyKomiss> window;
};

TEST_F(MyKomissTest, AnEmptyTableGetsOneRowOnceAndItsBoxesAreBound)
{
    // A row marked deleted is no row in use.
    ASSERT_TRUE(my()->append({{"Id", Value::integer(3)}}));
    // The new row is committed before it is deleted, and the deletion is a change of its own with
    // its own commit. The table then holds one stored row but none in use.
    ASSERT_EQ(my()->commit(true), engine::CommitResult::Ok);
    ASSERT_TRUE(my()->goTop());
    ASSERT_TRUE(my()->deleteRow());
    ASSERT_EQ(my()->commit(true), engine::CommitResult::Ok);
    ASSERT_EQ(storedRows(true), 0);

    open();
    EXPECT_EQ(storedRows(true), 1);
    // The id given to the new row is kept, because the second opening has to find this very row:
    // an unchanged count alone would not show that.
    const qint64 id = my()->field("Id").toInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(window->windowTitle(), "Собственные реквизиты");
    EXPECT_EQ(window->objectName(), "ofrmMyKomiss");
    // The first window goes before the second is opened, or two windows would be bound to the same
    // row.
    delete window;

    open();
    EXPECT_EQ(storedRows(true), 1);
    EXPECT_EQ(my()->field("Id").toInt(), id);
}

TEST_F(MyKomissTest, TheRowInUseIsShownInEveryBox)
{
    addCommission();
    open();
    uitest::screenshot(window, "mykomiss");
    EXPECT_EQ(box<ui::read_editbox>("edtName")->Value(), "Комиссия по делам несовершеннолетних");
    EXPECT_EQ(box<ui::read_textbox>("txtINN")->text(), "7701234567");
    // The boxes show values in the user's form: the number 250 appears with a comma and two
    // decimals, and the date as day, month and year.
    EXPECT_EQ(box<ui::read_textbox>("txtPrice")->text(), "250,00");
    EXPECT_EQ(box<ui::read_textbox>("txtDate")->text(), "05.03.2024");
    EXPECT_TRUE(box<ui::chk>("chkMemory_Arh")->isChecked());
    EXPECT_FALSE(box<ui::chk>("chkOpenOffice")->isChecked());
    EXPECT_EQ(box<ui::chk>("chkShowYear")->toolTip(),
              "В журнале входящего  материала отображать количество лет правонарушителя");
    QStringList captions;
    for (QPushButton* b : window->paperButtons)
        captions << b->text();
    EXPECT_EQ(captions, QStringList({"Договор", "Акт приема - передачи", "Счет-фактура", "Счет",
                                     "Товарная накладная", "Конверт"}));
    // The word button works behind the paper buttons and is kept out of sight.
    EXPECT_FALSE(window->cmdWord->isVisible());
}

TEST_F(MyKomissTest, TabWalksTheBoxesInTheOrderTheyStand)
{
    addCommission();
    open();
    const QStringList order = {"edtName",      "edtMunicipal", "txtTown",    "txtIndex",    "edtAdress",
                               "txtPhone",     "txtFaks",      "txtEMail",   "txtBoss_FIO", "edtBoss_Dolvn",
                               "txtINN",       "txtKPP",       "edtBank",    "txtBIK",      "txtRS",
                               "txtPrice",     "txtNomer",     "txtDate",    "cmdContract", "cmdAct",
                               "cmdInvoice",   "cmdBill",      "cmdWaybill", "cmdEnvelope", "chkMemory_Arh",
                               "chkOpenOffice"};
    box<QWidget>("edtName")->setFocus(Qt::TabFocusReason);
    for (const QString& name : order) {
        // Checked before the pointer is used: focusWidget is null when the focus has left the
        // window.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
        // Tab goes to whichever widget has the focus, not to the one that was expected, so one
        // extra stop makes the names after it fail too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(MyKomissTest, SaveCommitsAndTakesTheOfficeChoiceCancelLeavesIt)
{
    addCommission();
    // Both rounds make the same edits on the same row and differ only in the button pressed, so
    // save itself serves as the expected value below.
    for (bool save : {false, true}) {
        // Reset in each round, because the saving round must turn it true and the cancelling round
        // must leave it alone.
        core::globals().plOpenOffice = false;
        ui.answers = {true}; // Cancel: leave without saving
        open();
        typeInto(box<ui::read_textbox>("txtPhone"), "99-88-77");
        tick(box<ui::chk>("chkOpenOffice"));
        if (save)
            clickSave();
        else
            QTest::mouseClick(window->OkCancel->cmdCancel(), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible()) << save;
        EXPECT_EQ(core::globals().plOpenOffice, save);
        EXPECT_FALSE(my()->hasPendingChange());
        // Phone and OpenOffice must go the same way, both stored or both left. After Cancel the
        // stored number is still 22-33-44.
        EXPECT_EQ(my()->curValue("Phone").toString().trimmed(), save ? "99-88-77" : "22-33-44");
        EXPECT_EQ(my()->curValue("OpenOffice").toBool(), save);
        delete window;
        // tick() toggles, so the box has to start each round unticked, and OpenOffice is written
        // back to false for that. Phone needs no reset, since the saving round comes last.
        ASSERT_TRUE(my()->goTop());
        my()->setField("OpenOffice", Value::logical(false));
        my()->commit(true);
    }
}

TEST_F(MyKomissTest, TheCloseBoxAsksBeforeTypedEditsAreDropped)
{
    addCommission();
    open();
    typeInto(box<ui::read_textbox>("txtTown"), "Новоэнск");
    ui.answers = {false}; // stay
    window->close();
    EXPECT_TRUE(window->isVisible());
    // The whole list is compared, so a question asked twice fails as well as one not asked.
    ASSERT_EQ(ui.questions, QStringList({"Вы хотите выйти без сохранения изменений?"}));
    EXPECT_EQ(my()->field("Town").toString().trimmed(), "Новоэнск"); // still typed

    // Staying must not settle the matter for good: the second close has to ask again and take the
    // new answer.
    ui.answers = {true}; // leave
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Leaving undoes the buffered edit, so the field reads the stored town again and nothing is
    // left for a later commit to write.
    EXPECT_FALSE(my()->hasPendingChange());
    EXPECT_EQ(my()->field("Town").toString().trimmed(), "Энск");
}

TEST_F(MyKomissTest, AMistypedCodeKeepsTheWindowOpenWithAClearMessage)
{
    addCommission();
    struct Case
    {
        QString box, typed, messagePart;
    };
    // Each case spoils one code. Some are too short, as eight digits for INN or four for KPP;
    // others have the full length but hold a letter, as 77012345AB with ten characters and
    // 04452522X with nine. The last has a hyphen in the index. messagePart is the piece of the
    // message that names the box.
    const Case cases[] = {
        {"txtINN", "77012345", "ИНН"},
        {"txtINN", "77012345AB", "ИНН"},
        {"txtKPP", "7701", "КПП"},
        {"txtBIK", "04452522X", "БИК"},
        {"txtRS", "4070281", "Расчетный счет"},
        {"txtIndex", "12-34", "индекс"},
    };
    for (const Case& c : cases) {
        // Cleared in each case, so that exactly one message can be demanded per case.
        ui.messages.clear();
        open();
        auto* field = box<ui::read_textbox>(c.box);
        typeInto(field, c.typed);
        clickSave();
        EXPECT_TRUE(window->isVisible()) << c.typed.toStdString();
        // ASSERT stops here on an empty list, since first() below needs an element.
        ASSERT_EQ(ui.messages.size(), 1) << c.typed.toStdString();
        EXPECT_TRUE(ui.messages.first().contains(c.messagePart)) << ui.messages.first().toStdString();
        EXPECT_EQ(ui.titles.last(), "Ошибка");
        // The focus returns to the box at fault, so the user can mend it at once.
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_TRUE(my()->hasPendingChange()); // what was typed stays to be mended
        // Undone by hand, because deleting the window does not go through its closing question;
        // the next case must start from the committed row.
        my()->revert();
        delete window;
    }
    // A sound taxpayer number of twelve digits goes through.
    ui.messages.clear();
    open();
    typeInto(box<ui::read_textbox>("txtINN"), "770123456789");
    clickSave();
    EXPECT_FALSE(window->isVisible());
    // A valid code is saved silently: no message at all, and the window closes.
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(my()->curValue("INN").toString().trimmed(), "770123456789");
}

TEST_F(MyKomissTest, TheSwitchesGoToTheLoggedInUsersRowNotTheFirstOne)
{
    addCommission();
    addUsers();
    // addUsers leaves the list on user 1 while user 2 is logged in, so the window has to move the
    // list to the right row itself.
    core::globals().pnIdListUser = 2;
    open();
    uitest::screenshot(window, "mykomiss-user");
    EXPECT_EQ(users()->field("Id").toInt(), 2);
    EXPECT_TRUE(box<ui::chk>("chkDopFilterForm1")->isChecked()); // his own, not the first user's
    tick(box<ui::chk>("chkShowYear"));
    // The tick is read back through the list's alias, which shows that the box is bound to that
    // row and not to the row of My.
    EXPECT_TRUE(users()->field("ShowYear").toBool());
    // Save and Cancel cover the commission's row only: the switch stays on the user's row.
    ui.answers = {true};
    QTest::mouseClick(window->OkCancel->cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(users()->field("Id").toInt(), 2);
    EXPECT_TRUE(users()->field("ShowYear").toBool());
    // Committed so that the switch is in the database before the SQL below reads it.
    ASSERT_EQ(users()->commit(true), engine::CommitResult::Ok);
    // Reads the stored value by id, without moving the list from its row. A logical comes back as
    // 1 or 0.
    const auto stored = [](int id) {
        return core::session()
            .scalar("SELECT \"ShowYear\" FROM " +
                        core::session().alias("ListUser")->container()->storageName("ListUser") +
                        " WHERE \"Id\" = ?",
                    {Value::integer(id)})
            .toInt();
    };
    EXPECT_EQ(stored(2), 1);
    // The first user's row must be untouched, which is what would fail if the switch had gone to
    // the row the list stood on.
    EXPECT_EQ(stored(1), 0);
}

TEST_F(MyKomissTest, WithoutARowOfHisOwnTheUsersSwitchesAreOff)
{
    addCommission();
    addUsers();
    // addUsers writes ids 1 and 2 only, so neither 0 nor 9 finds a row. The switches must then be
    // disabled, or a tick would change another user's settings.
    for (double id : {0.0, 9.0}) {
        core::globals().pnIdListUser = id;
        open();
        for (const char* name : {"chkDopFilterForm1", "chkDopFilterForm2", "chkShowYear"})
            EXPECT_FALSE(box<ui::chk>(name)->isEnabled()) << name << " " << id;
        delete window;
    }
}

// --- The contract papers through LibreOffice ---

class MyKomissPaperTest : public MyKomissTest
{
  protected:
    void SetUp() override
    {
        MyKomissTest::SetUp();
        officetest::requireOffice();
        ASSERT_TRUE(home.isValid());
    }
    // Holds the tables of the table-driven fill; the folder is removed together with the fixture.
    QTemporaryDir home;
    // A word-processor template with one paragraph per line, written by LibreOffice in the Word
    // template format.
    static void makeTemplate(const QString& file, const QStringList& lines)
    {
        using namespace com::sun::star;
        // The folder is made first, as the templates lie in subfolders that the data root need not
        // have yet.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QString error;
        // The result of run() is asserted after the lambda, because an ASSERT inside would leave
        // only the lambda and not this function.
        const bool ok = office::Session::instance().run(
            [&](const office::OfficeConnection& c) {
                // UNO_QUERY_THROW throws at once when an object lacks the interface, instead of
                // leaving a null reference to be used later.
                uno::Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
                // Hidden opens the new text document without a window on the screen.
                uno::Reference<lang::XComponent> doc =
                    loader->loadComponentFromURL(office::ou("private:factory/swriter"), office::ou("_blank"),
                                                 0, office::props({office::prop("Hidden", uno::Any(true))}));
                uno::Reference<text::XTextDocument> td(doc, uno::UNO_QUERY_THROW);
                uno::Reference<text::XText> body = td->getText();
                uno::Reference<text::XTextCursor> cursorObject = body->createTextCursor();
                uno::Reference<text::XTextRange> cursor(cursorObject.get());
                for (const QString& line : lines) {
                    // The false argument inserts the text without replacing what the range covers,
                    // so the lines follow one another in the order given.
                    body->insertString(cursor, office::ou(line), false);
                    // A break follows each line, the last one too, so the document ends with an
                    // empty paragraph. The tests therefore compare only the first paragraphs,
                    // taken with mid().
                    body->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
                }
                // The path holds Cyrillic names, so it is turned into a fully encoded file URL,
                // the form in which storeToURL takes its target.
                const QString url =
                    QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
                // The filter name decides the format; the extension in the file name alone would
                // not. Overwrite lets a template of the same name be written again.
                uno::Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                    ->storeToURL(
                        office::ou(url),
                        office::props({office::prop("FilterName", uno::Any(office::ou("MS Word 97 Vorlage"))),
                                       office::prop("Overwrite", uno::Any(true))}));
                // Closed within the same run, so no open document is left on the template when a
                // button loads it.
                uno::Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
            },
            60000, &error);
        ASSERT_TRUE(ok) << error.toStdString();
    }
    QString templateFile(const QString& paper) const
    {
        // A template is named after the paper's caption, so the caption Конверт leads to
        // Конверт.dot in the folder of contracts and acts.
        return dir.filePath(QStringLiteral("Шаблоны/Договоры и акты/") + paper + QStringLiteral(".dot"));
    }
    // The documents the fills left for viewing in the data root's TEMP folder.
    QStringList shownDocuments()
    {
        // Looks in TEMP itself, not in its subfolders. If the folder does not exist the list is
        // simply empty, which the tests read as nothing shown.
        QStringList out;
        QDirIterator it(dir.filePath("TEMP"), {"*.doc", "*.odt"}, QDir::Files);
        while (it.hasNext())
            out << it.next();
        return out;
    }
};

TEST_F(MyKomissPaperTest, APaperTakesTheHeadInTheGenitiveAndThePriceAsTypedBeforeSaving)
{
    // The lines mix plain values, declined forms, an amount in words and initials, so one paper
    // exercises the different ways a value is written.
    makeTemplate(templateFile("Договор"),
                 {"Заказчик: [Заказчик], г. [Город]", "в лице [должность] [ФИО.РП]",
                  "Договор № [Номер] от [дата]", "Цена: [цена] ([цена прописью])",
                  "ИНН [ИНН] КПП [КПП] БИК [БИК] Р/С [Р/С]", "Подпись: [ФИО.Инициалы]"});
    addCommission();
    open();
    // Edits not yet saved already reach the paper.
    typeInto(box<ui::read_textbox>("txtBoss_FIO"), "Иванов Иван Иванович");
    QTest::mouseClick(child<QPushButton>(window, "cmdContract"), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    const QStringList docs = shownDocuments();
    // The messages are printed on failure, because a fill that could not be done reports its
    // reason there.
    ASSERT_EQ(docs.size(), 1) << ui.messages.join(" | ").toStdString();
    const officetest::WriterText text = officetest::readWriter(docs.first());
    // The typed name appears as Иванова Ивана Ивановича after "в лице" and as Иванов И. И. in the
    // signature, while the stored Петрова appears nowhere. The price 250 becomes 250=00 in figures
    // and is written out in words beside it.
    EXPECT_EQ(
        text.paragraphs.mid(0, 6),
        QStringList({"Заказчик: Комиссия по делам несовершеннолетних, г. Энск",
                     "в лице председателя комиссии Иванова Ивана Ивановича",
                     "Договор № 17 от 05 марта 2024 года", "Цена: 250=00 (Двести пятьдесят рублей 00 копеек)",
                     "ИНН 7701234567 КПП 770101001 БИК 044525225 Р/С 40702810000000000001",
                     "Подпись: Иванов И. И."}));
    // The fill asked for all fifteen placeholders, in their order.
    QStringList asked = core::globals().pcCodeWord.split('\r', Qt::SkipEmptyParts);
    QStringList expected;
    // Called with empty details, because only the first part of each pair, the placeholder, is
    // compared. The comparison keeps the order, so a placeholder asked for twice or out of turn
    // fails.
    for (const auto& p : core::contractPlaceholders({}))
        expected << p.first;
    EXPECT_EQ(asked, expected);
    EXPECT_TRUE(my()->hasPendingChange()); // printing saves nothing
}

TEST_F(MyKomissPaperTest, EachButtonOpensItsOwnTemplateAndAMissingOneIsReported)
{
    addCommission();
    const QVector<core::ContractPaper>& papers = core::contractPapers();
    // Only the envelope's template exists.
    makeTemplate(templateFile("Конверт"), {"Кому: [Заказчик]", "Куда: [адрес]"});
    open();
    // paperButtons and contractPapers stand in the same order, so one index picks a button and the
    // paper that belongs to it.
    for (int i = 0; i < papers.size(); ++i) {
        // Cleared before the click, so that first() below is the message of this button and not of
        // an earlier one.
        ui.messages.clear();
        QTest::mouseClick(window->paperButtons.at(i), Qt::LeftButton);
        EXPECT_TRUE(window->isVisible());
        if (papers.at(i).caption == "Конверт") {
            // The envelope is the last button, so a count of one also shows that the buttons
            // pressed before it, whose templates are missing, left no document behind.
            ASSERT_EQ(shownDocuments().size(), 1);
            EXPECT_EQ(officetest::readWriter(shownDocuments().first()).paragraphs.mid(0, 2),
                      QStringList({"Кому: Комиссия по делам несовершеннолетних", "Куда: ул. Ленина, 1"}));
        } else {
            // Asserted because first() needs an element. The message must name the file looked
            // for, which proves that each button asks for its own template.
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_TRUE(ui.messages.first().startsWith("Шаблон ")) << ui.messages.first().toStdString();
            EXPECT_TRUE(ui.messages.first().contains(papers.at(i).caption + ".dot"));
            EXPECT_TRUE(ui.messages.first().contains("не найден"));
        }
    }
}

// --- The word and spreadsheet template buttons behind the papers ---

class TemplateButtonsTest : public MyKomissPaperTest
{
  protected:
    // Expects exactly one shown document and returns its path. value(0) gives an empty string when
    // there is none, so a failed fill is reported instead of reading past the end of the list.
    QString only()
    {
        const QStringList docs = shownDocuments();
        EXPECT_EQ(docs.size(), 1) << ui.messages.join(" | ").toStdString();
        return docs.value(0);
    }
    QStringList body(const QString& file) { return officetest::readWriter(file).paragraphs; }
};

TEST_F(TemplateButtonsTest, TheWordButtonFillsThroughItsHookAndKeepsTheSelectedTable)
{
    makeTemplate(dir.filePath("Шаблоны/Письмо.dot"), {"Ответ [Что] запрос", "[Кому]"});
    // Selected once for all cases and checked after each click: the button must give the selection
    // back even when its hook has moved it to SizeForm.
    core::session().select("People");
    struct Case
    {
        // An empty function leaves the button's default hook in place.
        std::function<void(ui::cmdword&)> hook;
        QStringList expected;
    };
    // A hook set by the caller replaces the default one completely. The default turns [Что] into
    // "на что"; with a hook of its own the button leaves [Что] standing, and an empty hook leaves
    // the whole text as it was.
    const Case cases[] = {
        {{}, {"Ответ на что запрос", "[Кому]"}}, // the default hook
        {[](ui::cmdword& b) {
             b.PrintHook = [&b] {
                 core::session().select("SizeForm");
                 b.Replace("[Кому]", QStringLiteral("Иванову"));
             };
         },
         {"Ответ [Что] запрос", "Иванову"}},
        {[](ui::cmdword& b) { b.PrintHook = [] {}; }, {"Ответ [Что] запрос", "[Кому]"}}, // nothing written
    };
    for (const Case& c : cases) {
        // Emptied for each case, since only() demands a single document and would otherwise find
        // those of earlier cases.
        QDir(dir.filePath("TEMP")).removeRecursively();
        // A fresh button for each case, so no hook is carried into the next one; the hook refers
        // to this button and lives no longer than it.
        ui::cmdword button(nullptr, "cmdWord");
        // The blanks around the name and the missing extension are deliberate: the button still
        // has to find Письмо.dot.
        button.NameDot = "  Письмо  ";
        if (c.hook) c.hook(button);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(body(only()).mid(0, 2), c.expected);
        EXPECT_EQ(core::session().selectedName(), "People");
    }
}

TEST_F(TemplateButtonsTest, TheSpreadsheetButtonWritesTheRecordNumberAndSavesToItsFile)
{
    engine::Alias* people = core::session().alias("People");
    addPeople({"Андреев", "Борисов", "Васильев"});
    // The pointer is put on the second of three records, so the 2 expected in A1 cannot be
    // confused with the record count or the first record.
    ASSERT_TRUE(people->go(2));
    core::session().select("People");
    ui::cmdexcel button(nullptr, "cmdExcel");
    button.NameFile = dir.filePath("Выгрузка.xls");
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(button.NameFile)) << ui.messages.join(" | ").toStdString();
    const auto cells = officetest::readCalc(button.NameFile, {"#1!A1", "#1!A2"});
    EXPECT_EQ(cells.at("#1!A1").toDouble(), 2);
    // An empty cell comes back as an invalid value, which tells it apart from a cell holding zero.
    // A1 is thus the only one of the two that was written.
    EXPECT_FALSE(cells.at("#1!A2").isValid());
    EXPECT_EQ(core::globals().pnExcelStr, 4);
    EXPECT_EQ(core::session().selectedName(), "People");
}

TEST_F(TemplateButtonsTest, TheActionObjectWritesDatesAsDayMonthYearAndTheEmptyDateAsNothing)
{
    makeTemplate(dir.filePath("Шаблоны/Повестка.dot"), {"Явиться [дата].", "Выдано [выдано]"});
    ui::prnword prn(nullptr, "Prn");
    prn.NameDot = "Повестка";
    // The hook runs inside Actions(), which starts the fill here without a button being pressed.
    prn.PrintHook = [&prn] {
        prn.Replace("[дата]", QDate(2024, 3, 5));
        // A null date must clear its placeholder: neither the code nor a made-up date may stay, so
        // the line ends with the blank after "Выдано".
        prn.Replace("[выдано]", QDate());
    };
    EXPECT_TRUE(prn.Actions().toBool());
    EXPECT_EQ(body(only()).mid(0, 2), QStringList({"Явиться 05.03.2024.", "Выдано "}));
}

TEST_F(TemplateButtonsTest, TheTableDrivenFillTakesItsValuesFromNamedCommands)
{
    const QString folder = home.filePath("word");
    QDir().mkpath(folder);
    ui::exportinword::setTablesFolder(folder);
    engine::Session& s = core::session();
    // Both tables are created and filled here, then closed, because the fill has to open them by
    // itself from the folder set above.
    for (const auto& [name, schema] :
         {std::pair{ui::exportinword::kList, ui::exportinword::wordListSchema()},
          std::pair{ui::exportinword::kItem, ui::exportinword::wordItemSchema()}}) {
        const QString path = core::freeTablePath(folder + "/", name);
        ASSERT_TRUE(s.createFreeTable(path, schema));
        engine::Alias* a = s.useFree(path, name);
        ASSERT_NE(a, nullptr);
        if (name == ui::exportinword::kList) {
            ASSERT_TRUE(a->container()->createTag(a->tableName(), "Index On Id Tag Id"));
            // Number 5 ties the template to its rows in the item table, and NumberDot below picks
            // it.
            ASSERT_TRUE(a->appendRows({{Value::number(5), Value::text("Справка.dot")}}));
        } else {
            // The first row has blanks around its placeholder, which must be trimmed. The second
            // names a command in both columns, and the last column has to win. The third names a
            // command that does not exist. The fourth belongs to document 6, so its value "чужой"
            // must not reach this paper although the placeholder is the same.
            ASSERT_TRUE(a->appendRows({
                {Value::number(5), Value::text(" [ФИО] "), Value::text("kdnTestName"), Value::text("")},
                {Value::number(5), Value::text("[Дата]"), Value::text("kdnTestName"),
                 Value::text("kdnTestDate")},
                {Value::number(5), Value::text("[Место]"), Value::text("kdnNoSuchCommand"), Value::text("")},
                {Value::number(6), Value::text("[ФИО]"), Value::text("kdnTestOther"), Value::text("")},
            }));
        }
        s.close(name);
    }
    QStringList asked;
    // Notes the placeholder each call is made for, which shows both that it arrives trimmed and
    // that this command ran only once.
    ui::registerCommand("kdnTestName", [&asked](const ui::FormArgs& a) {
        asked << a.value(0).toString();
        return QVariant(QStringLiteral("Иванов И. И."));
    });
    // Returns a date and not a text, so the fill has to format it: 31.12.2024.
    ui::registerCommand("kdnTestDate", [](const ui::FormArgs&) { return QVariant(QDate(2024, 12, 31)); });
    ui::registerCommand("kdnTestOther",
                        [](const ui::FormArgs&) { return QVariant(QStringLiteral("чужой")); });
    makeTemplate(dir.filePath("Шаблоны/Справка.dot"), {"Справка на [ФИО]", "от [Дата]", "в [Место]"});

    ui::exportinword fill(nullptr, "Export");
    fill.NumberDot = 5;
    EXPECT_TRUE(fill.Actions().toBool());
    EXPECT_EQ(body(only()).mid(0, 3), QStringList({"Справка на Иванов И. И.", "от 31.12.2024", "в [Место]"}));
    EXPECT_EQ(asked, QStringList({"[ФИО]"})); // the script won over the value in the second row
    // The unknown command is reported with its placeholder, yet the fill goes on and leaves
    // [Место] in the paper.
    EXPECT_EQ(ui.messages.value(0), "Не найдена команда \"kdnNoSuchCommand\" для поля [Место]");
    // The fill must close its two tables and its working cursor, so that another run can open them
    // again.
    for (const QString& t : {ui::exportinword::kList, ui::exportinword::kItem, ui::exportinword::kCursor})
        EXPECT_FALSE(s.isOpen(t)) << t.toStdString();

    // A document the list lacks: an empty document is opened and shown.
    QDir(dir.filePath("TEMP")).removeRecursively();
    fill.NumberDot = 99;
    EXPECT_TRUE(fill.Actions().toBool());
    // The same object is used again, so the template name from the first run must be gone, or
    // Справка would be filled a second time.
    EXPECT_TRUE(fill.NameDot.trimmed().isEmpty());
    EXPECT_EQ(shownDocuments().size(), 1);
    // The folder is a static setting that outlasts the form, while the directory it names goes
    // with the fixture, so it is reset here.
    ui::exportinword::setTablesFolder(QString());
}

} // namespace
