// The adult's and the other offender's editors: what they show, the address kept only as a real
// address, the materials of the person (and of an adult's minor record), the children linked and
// unlinked through the minors' list as a picker, and the windows they hand the person's row to.
#include "AdultTestSupport.h"

#include "core/records/CaseQueries.h"
#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"
#include "ui/grid/ogrid.h"
#include "ui/records/ChildrenList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace adulttest;
using engine::Value;

namespace {

// Every test starts from the same few rows, put in anew by SetUp, and refers to them by Id. The
// expected lists, counts and dates below are worked out from these rows, so a changed row or a new
// link here shifts the expectations of several tests at once.
class AdultEditTest : public AdultTest
{
  protected:
    void SetUp() override
    {
        // The base part goes first, because the rows below are added on top of what it prepares.
        AdultTest::SetUp();
        handbook("HB_ProtokolName", 1, "Протокол");
        handbook("HB_Statya", 2, "ст. 5.35");
        handbook("HB_Reshenie", 3, "Штраф");
        handbook("HB_School", 5, "Школа № 5");
        // The second argument is the kind of record: 1 for a minor, 2 for an adult, 3 for another
        // offender. Records 1 and 2 are one man, as a minor and as an adult, and point at each
        // other through IdLinkPerson; that pair is what brings material 12 into the adult's grid.
        person(1, 1, "Петров Пётр (нс)", {{"IdLinkPerson", Value::integer(2)}});
        person(2, 2, "Петров Пётр Петрович",
               {{"Sex", Value::text("М")},
                {"BirthDay", Value::date(QDate(1990, 5, 1))},
                {"Phone", Value::text("123-45")},
                {"IdLinkPerson", Value::integer(1)}});
        // This link to minor record 1 is set on purpose: if the other offender's editor followed
        // it, material 12 would turn up beside 13 and the test of that editor would fail.
        person(3, 3, "Сидоров Сидор", {{"IdLinkPerson", Value::integer(1)}});
        person(5, 1, "Петрова Анна",
               {{"BirthDay", Value::date(QDate(2012, 3, 4))}, {"IdHB_School", Value::integer(5)}});
        // Minors 6 and 7 start without a link to the adult, so the picking tests can link them.
        // The three names share their beginning, so typing has to go past "Петров " before it
        // tells 6 from 7.
        person(6, 1, "Петров Олег");
        person(7, 1, "Петров Ян");
        // The one material with every column of the grid filled: its three handbook Ids lead to
        // the captions added above, and its text is longer than the grid shows and has blanks at
        // both ends.
        material(11, 2, QDate(2021, 3, 4),
                 {{"Children", Value::number(2)},
                  {"IdHB_ProtokolName", Value::integer(1)},
                  {"IdHB_Statya", Value::integer(2)},
                  {"IdHB_Reshenie", Value::integer(3)},
                  {"QuorvelText", Value::text("  " + QString(300, QChar(u'я')) + "  ")}});
        material(12, 1, QDate(2020, 1, 1)); // of his minor's record
        material(13, 3);                    // of the other offender
        material(14, 6);                    // of another person
        // Link 21 joins adult 2 to minor 5. It is the single link at the start, hence the count of
        // 1 in the picking test before anything is added.
        link(21, 2, 5);
    }
};

TEST_F(AdultEditTest, ShowsTheAdultHisMaterialsWithThoseOfHisMinorRecordAndHisChildren)
{
    edit("ListEditAdult", 2, [&](ui::ListEditAdult* e) {
        EXPECT_EQ(e->objectName(), "ofrmListEditAdult");
        EXPECT_EQ(e->windowTitle(), "Редактирование реквизитов взрослого");
        EXPECT_EQ(e->HelpContextID, 6);
        EXPECT_EQ(e->txtFIO->text(), "Петров Пётр Петрович");
        EXPECT_EQ(e->cboSex->currentText(), "М");
        EXPECT_EQ(e->txtBirthDay->text(), "01.05.1990");
        EXPECT_EQ(e->txtAdress->text(), "Адрес не задан");
        EXPECT_EQ(e->IdLinkPerson, 1);
        EXPECT_EQ(in<QLabel>(e, "lblPhone")->text(), "Телефон");
        EXPECT_EQ(in<QPushButton>(e, "cmdDop")->text(), "УПК");
        EXPECT_EQ(in<QPushButton>(e, "cmdDop")->toolTip(), "Учетно-профилактическая карточка");
        // Material 12 of 2020 stands before 11 of 2021, so the order is by date and not by Id. The
        // cells checked below are therefore read from row 1. Material 14 belongs to person 6 and
        // must not appear.
        EXPECT_EQ(column("ShowProtokolAdult", "Id"), (QStringList{"12", "11"}));
        QAbstractItemModel* m = e->grdProtokol->model();
        QStringList captions;
        for (int c = 0; c < m->columnCount(); ++c)
            captions << m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(captions, (QStringList{"Комис.д", "вид материала", "статья", "Решение комиссии",
                                         "Существо правонарушения"}));
        EXPECT_EQ(m->data(m->index(1, 0)).toString(), "04.03.2021");
        EXPECT_EQ(m->data(m->index(1, 1)).toString().trimmed(), "Протокол");
        EXPECT_EQ(m->data(m->index(1, 2)).toString().trimmed(), "ст. 5.35");
        EXPECT_EQ(m->data(m->index(1, 3)).toString().trimmed(), "Штраф");
        // The stored text is 2 blanks, 300 letters and 2 blanks, and this cell is compared without
        // trimming. Exactly 240 letters come out only if the blanks go before the cut: cutting
        // first would leave 2 blanks and 238 letters.
        EXPECT_EQ(m->data(m->index(1, 4)).toString(), QString(240, QChar(u'я')));
        ASSERT_NE(e->grdChildren, nullptr);
        QAbstractItemModel* c = e->grdChildren->model();
        QStringList childCaptions;
        for (int i = 0; i < c->columnCount(); ++i)
            childCaptions << c->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(childCaptions, (QStringList{"ФИО", "д.рожд", "занятость"}));
        EXPECT_EQ(cells(e->grdChildren, 0), QStringList{"Петрова Анна"});
        EXPECT_EQ(cells(e->grdChildren, 1), QStringList{"04.03.2012"});
        EXPECT_EQ(cells(e->grdChildren, 2), QStringList{"Школа № 5"});
        EXPECT_EQ(in<QLabel>(e, "lblChildren")->text(), "Дети:");
        uitest::screenshot(e, "adult-edit");
    });
}

TEST_F(AdultEditTest, TheOthersEditorHasNoChildrenAndListsOnlyHisOwnMaterials)
{
    edit("ListEditOther", 3, [&](ui::ListEditAdult* e) {
        EXPECT_EQ(e->objectName(), "ofrmListEditOther");
        EXPECT_EQ(e->windowTitle(), "Редактирование реквизитов правонарушителя");
        EXPECT_EQ(e->HelpContextID, 6);
        // The adult's and the other's editor share one class, so code using grdChildren has to
        // allow for null. The other absent widgets are looked up with findChild, which gives null
        // for a missing name.
        EXPECT_EQ(e->grdChildren, nullptr);
        EXPECT_EQ(e->findChild<QToolButton*>("cmdAddChildren"), nullptr);
        EXPECT_EQ(e->findChild<QLabel*>("lblChildren"), nullptr);
        EXPECT_EQ(in<QLabel>(e, "lblPhone")->text(), "телефон");
        EXPECT_EQ(in<QPushButton>(e, "cmdDop")->text(), "Доп.");
        EXPECT_EQ(in<QPushButton>(e, "cmdDop")->toolTip(), "Дополнительная информация");
        // His link to a minor's record brings no materials of that record.
        EXPECT_EQ(e->IdLinkPerson, 0);
        EXPECT_EQ(column("ShowProtokolOther", "Id"), QStringList{"13"});
        uitest::screenshot(e, "other-edit");
    });
}

TEST_F(AdultEditTest, TheAddressBoxShowsTheLatestAddressAndStoresOnlyARealOne)
{
    // storedBefore is the text in the person's own row and addressRow tells whether the address
    // history has a row for him. The third case has both and they differ: the history wins, on
    // screen and in the row after saving.
    struct Case
    {
        QString storedBefore;
        bool addressRow;
        QString shown, storedAfter;
    } cases[] = {
        {"", false, "Адрес не задан", ""},
        {"Адрес не задан", false, "Адрес не задан", ""}, // a text an older version stored goes
        {"Старый адрес", true, "Город Лесная д.5", "Город Лесная д.5"},
    };
    // Each case gets a person of its own, 40 to 42, so the address row of one case can't affect
    // another. The only address row is 142, for person 42.
    qint64 id = 40;
    for (const Case& c : cases) {
        person(id, 2, "Адресов", {{"Adress", Value::text(c.storedBefore)}});
        if (c.addressRow)
            add("Adress", {{"Id", Value::integer(id + 100)},
                           {"IdPerson", Value::integer(id)},
                           {"Town", Value::text("Город")},
                           {"Street", Value::text("Лесная")},
                           {"House", Value::text("5")}});
        edit("ListEditAdult", id, [&](ui::ListEditAdult* e) {
            EXPECT_EQ(e->txtAdress->text(), c.shown) << c.storedBefore.toStdString();
            // Nothing is typed before OK, so the stored text is put right by saving alone: in the
            // second case "Адрес не задан" becomes blank although the box goes on showing it.
            click(e->OkCancel->cmdOk());
        });
        EXPECT_EQ(stored("Person", id, "Adress").toString().trimmed(), c.storedAfter)
            << c.storedBefore.toStdString();
        ++id;
    }
}

TEST_F(AdultEditTest, AnAddressEnteredInTheHistoryReachesThePersonOnlyThroughSave)
{
    // The history stores its row at once and rebuilds the person's copies in the editor's row.
    qint64 nextRow = 60;
    // Stands in for the address history. It gets the person's Id and the name of the editor's work
    // area, adds a row to the table, then rebuilds the address copy in that work area, which the
    // box must show once the window returns.
    ui::registerForm("ListAdress", "ofrmAdress", [&](const ui::FormArgs& args) -> QVariant {
        add("Adress", {{"Id", Value::integer(nextRow++)},
                       {"IdPerson", Value::integer(args.value(0).toLongLong())},
                       {"Town", Value::text("Город")},
                       {"Street", Value::text("Новая")},
                       {"House", Value::text("1")}});
        engine::Alias* wa = alias(args.value(1).toString());
        // EXPECT with a separate check for null is used because ASSERT returns without a value and
        // so can't stand in a function that returns QVariant.
        EXPECT_NE(wa, nullptr);
        if (wa) {
            EXPECT_TRUE(core::writePersonCopies(*wa));
        }
        return {};
    });
    // The cancelled pass has to come first. It leaves address row 60 behind while the person's
    // stored copy stays blank, so the second pass opens with "Город Новая д.1" already shown.
    for (const bool save : {false, true}) {
        edit("ListEditAdult", 2, [&](ui::ListEditAdult* e) {
            EXPECT_EQ(e->txtAdress->text(), save ? "Город Новая д.1" : "Адрес не задан");
            click(in<QPushButton>(e, "cmdAdress"));
            EXPECT_EQ(e->txtAdress->text(), "Город Новая д.1");
            // Read from the table while the editor is still open: the new address is in the work
            // area only.
            EXPECT_EQ(stored("Person", 2, "Adress").toString().trimmed(), "");
            if (save) {
                click(e->OkCancel->cmdOk());
            } else {
                // The answer is set before Cancel because the question is asked and answered
                // inside that call.
                ui.answers = {true};
                e->OkCancel->Cancel();
            }
        });
        EXPECT_EQ(stored("Person", 2, "Adress").toString().trimmed(), save ? "Город Новая д.1" : "");
    }
    EXPECT_EQ(count("Adress", "\"IdPerson\" = 2"), 2); // the history's rows stay either way
}

TEST_F(AdultEditTest, AMinorIsLinkedOnlyWhenPickedAndNeverTwiceAndUnlinkedAfterTheQuestion)
{
    standInPicker();
    edit("ListEditAdult", 2, [&](ui::ListEditAdult* e) {
        // Cancelled: no link without a minor.
        pickAnswer = QVariant();
        click(in<QToolButton>(e, "cmdAddChildren"));
        EXPECT_EQ(picks, 1);
        // Adding opens the picker on no minor, though the adult has a child already; only changing
        // a link starts from that link's minor.
        EXPECT_EQ(pickStart, 0);
        EXPECT_EQ(count("AdultChildren", "\"IdAdult\" = 2"), 1);

        // The minor linked already: refused with a message.
        pickAnswer = 5;
        click(in<QToolButton>(e, "cmdAddChildren"));
        EXPECT_EQ(ui.messages.value(0), "Этот несовершеннолетний уже указан среди детей");
        EXPECT_EQ(count("AdultChildren", "\"IdAdult\" = 2"), 1);

        // Another minor: linked, and the grid stands on the new link.
        pickAnswer = 6;
        click(in<QToolButton>(e, "cmdAddChildren"));
        EXPECT_EQ(count("AdultChildren", "\"IdAdult\" = 2 AND \"IdChildren\" = 6"), 1);
        EXPECT_EQ(e->currentLinkMinor(), 6);
        EXPECT_EQ(column("ShowChildren", "FIO"), (QStringList{"Петрова Анна", "Петров Олег"}));
        const qint64 link = e->currentLink();

        // Picking on that link: the picker starts on its minor; cancelled or the same minor
        // changes nothing, the other child is refused, a third minor takes the link's place.
        ui.messages.clear();
        // The picks run in this order on one link, so each starts from what the one before left:
        // the minor stays 6 through the first three and becomes 7 with the last.
        struct Pick
        {
            QVariant answer;
            qint64 minorAfter;
            QString message;
        } picksOnLink[] = {
            {QVariant(), 6, ""},
            {6, 6, ""},
            {5, 6, "Этот несовершеннолетний уже указан среди детей"},
            {7, 7, ""},
        };
        for (const Pick& p : picksOnLink) {
            ui.messages.clear();
            pickAnswer = p.answer;
            const qint64 before = e->currentLinkMinor();
            click(in<QToolButton>(e, "cmdSelectChildren"));
            EXPECT_EQ(pickStart, before);
            // The link keeps its Id through every pick, so a change of minor rewrites the row and
            // doesn't delete and add one.
            EXPECT_EQ(e->currentLink(), link);
            EXPECT_EQ(stored("AdultChildren", link, "IdChildren").toInt(), p.minorAfter)
                << p.answer.toString().toStdString();
            // value(0) of an empty list is an empty string, so the cases with "" also check that
            // no message was shown.
            EXPECT_EQ(ui.messages.value(0), p.message);
        }
        // Links are stored at once, apart from the person's row, so they leave nothing waiting for
        // Save.
        EXPECT_FALSE(alias(e->workArea())->hasPendingChange());

        // Unlinked after the question (No keeps it); the minor's own record stays.
        ui.answers = {false};
        click(in<QToolButton>(e, "cmdDeleteChildren"));
        EXPECT_EQ(ui.questions.value(0), "Вы действительно хотите удалить запись?");
        EXPECT_EQ(count("AdultChildren", "\"Id\" = ?", {Value::integer(link)}), 1);
        ui.answers = {true};
        click(in<QToolButton>(e, "cmdDeleteChildren"));
        EXPECT_EQ(count("AdultChildren", "\"Id\" = ?", {Value::integer(link)}), 0);
        // The last pick put minor 7 in this link, so his is the record that must outlive it.
        EXPECT_EQ(count("Person", "\"Id\" = 7"), 1);
        EXPECT_EQ(column("ShowChildren", "FIO"), QStringList{"Петрова Анна"});
        EXPECT_TRUE(e->grdChildren->hasFocus());
        uitest::screenshot(e, "adult-edit-children");
    });
}

// Uses the real minors' list both as an open window and as the picker. Two windows of one class
// are alive together, and the picker's search must not move the rows or the position of the first.
TEST_F(AdultEditTest, AMinorPickedThroughTheMinorsListLeavesAnOpenMinorsListAsItWas)
{
    ui::openForm("VW_Children");
    auto* list = qobject_cast<ui::VW_Children*>(ui::findWindow(ui::VW_Children::kName));
    ASSERT_NE(list, nullptr);
    const QStringList listedBefore = column("VW_Children", "Id");
    list->grid()->setFocus(Qt::OtherFocusReason);
    // "Петров Я" fits only minor 7, so the open list stands away from the minor picked later, and
    // a moved position would be noticed.
    uitest::typeText(list->grid(), "Петров Я");
    ASSERT_EQ(list->currentId(), 7);

    QString pickerCursor;
    edit("ListEditAdult", 2, [&](ui::ListEditAdult* e) {
        // The steps for the picker are set up before the click that opens it, because the click
        // returns only after the picker has closed.
        childrentest::whenActive([&](QWidget* m) {
            auto* picker = qobject_cast<ui::VW_Children*>(m);
            ASSERT_NE(picker, nullptr);
            // Kept in a variable outside, since the picker is gone by the time the name is
            // compared.
            pickerCursor = picker->listCursor();
            picker->grid()->setFocus(Qt::OtherFocusReason);
            uitest::typeText(picker->grid(), "Петров О");
            EXPECT_EQ(picker->currentId(), 6);
            uitest::screenshot(picker, "adult-edit-picker");
            picker->Accept();
        });
        click(in<QToolButton>(e, "cmdAddChildren"));
        EXPECT_EQ(e->currentLinkMinor(), 6);
        EXPECT_EQ(column("ShowChildren", "FIO"), (QStringList{"Петрова Анна", "Петров Олег"}));
        click(e->OkCancel->cmdOk());
    });
    // The picker must have a cursor under its own name. With the open list's "VW_Children" its
    // search would move that list too; a difference in case alone doesn't count as another name.
    EXPECT_NE(pickerCursor.compare("VW_Children", Qt::CaseInsensitive), 0);
    EXPECT_EQ(count("AdultChildren", "\"IdAdult\" = 2 AND \"IdChildren\" = 6"), 1);
    // The open list kept its own rows and its current row.
    EXPECT_EQ(column("VW_Children", "Id"), listedBefore);
    EXPECT_EQ(list->currentId(), 7);
    list->close();
}

TEST_F(AdultEditTest, ALinkedMinorOpensInHisEditorUnlessOneIsOpen)
{
    QVariantList opened;
    int opens = 0;
    ui::registerForm("ListEditChildren", "ofrmListEditChildren", [&](const ui::FormArgs& args) -> QVariant {
        ++opens;
        opened = args;
        return {};
    });
    edit("ListEditAdult", 2, [&](ui::ListEditAdult* e) {
        const QRect cell = e->grdChildren->visualRect(e->grdChildren->model()->index(0, 0));
        // The double click goes to the viewport, since that is the widget of an item view that
        // takes the mouse and visualRect gives its rectangle in viewport coordinates.
        QTest::mouseDClick(e->grdChildren->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(opened, (QVariantList{qint64(5)}));
        // A minor's editor open already (the adult's editor opened from it): a beep, nothing opens.
        QWidget minorEditor;
        minorEditor.setObjectName("ofrmListEditChildren");
        minorEditor.show();
        click(in<QToolButton>(e, "cmdEditChildren"));
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(ui.beeps, 1);
        minorEditor.hide();
    });
}

TEST_F(AdultEditTest, AMaterialAddedHereTakesTheEditorsKindAndStaysOnlyWhenSaved)
{
    bool save = true;
    QVariantList handed;
    // Stands in for the material's editor, which gets the new material's Id and the window that
    // opened it. Setting "Edit" in the opener's ChildrenFormEdit is how it reports a save; when
    // save is false it leaves the field alone, as a cancelled editor would.
    ui::registerForm("ListEditProtokol", "ofrmListEditProtokol", [&](const ui::FormArgs& args) -> QVariant {
        handed = args;
        if (auto* opener = qobject_cast<ui::oform*>(args.value(1).value<QObject*>()); opener && save)
            opener->ChildrenFormEdit = "Edit";
        return {};
    });
    struct Case
    {
        QString form;
        qint64 person;
        int kind;
    } cases[] = {{"ListEditAdult", 2, 2}, {"ListEditOther", 3, 3}};
    for (const Case& c : cases) {
        edit(c.form, c.person, [&](ui::ListEditAdult* e) {
            save = true;
            click(in<QToolButton>(e, "cmdAddProtokol"));
            const qint64 made = handed.value(0).toLongLong();
            ASSERT_GT(made, 0);
            EXPECT_EQ(handed.value(1).value<QObject*>(), e);
            // The row is in the table with its person and kind already filled in: 2 for the adult
            // and 3 for the other offender, the same numbers as the kinds of person.
            EXPECT_EQ(stored("Protokol", made, "IdPerson").toInt(), c.person);
            EXPECT_EQ(stored("Protokol", made, "Children").toInt(), c.kind);
            EXPECT_EQ(e->currentMaterial(), made);

            save = false;
            click(in<QToolButton>(e, "cmdAddProtokol"));
            const qint64 left = handed.value(0).toLongLong();
            EXPECT_NE(left, made);
            EXPECT_EQ(count("Protokol", "\"Id\" = ?", {Value::integer(left)}), 0);
            EXPECT_FALSE(column(e->materialsCursor(), "Id").contains(QString::number(left)));
        });
    }
}

TEST_F(AdultEditTest, DeletingAMaterialAsksAndReachesTheMinorRecordsMaterialsToo)
{
    edit("ListEditAdult", 2, [&](ui::ListEditAdult* e) {
        // Material 12 belongs to minor record 1, not to person 2, so deleting it shows that the
        // grid works on the linked record's rows as well as his own.
        e->ShowProtokol(12);
        ASSERT_EQ(e->currentMaterial(), 12);
        ui.answers = {false};
        click(in<QToolButton>(e, "cmdDeleteProtokol"));
        EXPECT_EQ(ui.questions.value(0), "Вы действительно хотите удалить запись?");
        EXPECT_EQ(count("Protokol", "\"Id\" = 12"), 1);
        ui.answers = {true};
        click(in<QToolButton>(e, "cmdDeleteProtokol"));
        EXPECT_EQ(count("Protokol", "\"Id\" = 12"), 0);
        EXPECT_EQ(column("ShowProtokolAdult", "Id"), QStringList{"11"});
        EXPECT_TRUE(e->grdProtokol->hasFocus());
    });
}

TEST_F(AdultEditTest, TheHistoriesCardAndPhotosGetThePersonsWorkArea)
{
    QStringList calls;
    const auto record = [&](const QString& name) {
        return [&calls, name](const ui::FormArgs& args) -> QVariant {
            QStringList parts{name};
            for (const QVariant& a : args)
                parts << a.toString();
            calls << parts.join("|");
            return {};
        };
    };
    for (const char* f : {"ListAdress", "ListEmp", "ListEditDop", "Foto"})
        ui::registerForm(f, QString("ofrm") + f, record(f));
    struct Case
    {
        QString form;
        qint64 person;
    } cases[] = {{"ListEditAdult", 2}, {"ListEditOther", 3}};
    for (const Case& c : cases) {
        calls.clear();
        QString area;
        edit(c.form, c.person, [&](ui::ListEditAdult* e) {
            // The work area's name is taken while the editor is open, as the comparison comes
            // after it has closed.
            area = e->workArea();
            for (const char* b :
                 {"cmdAdress", "cmdSchool", "cmdWork", "cmdDolvn", "cmdDop", "cmdFotoFace", "cmdFotoProfile"})
                click(in<QPushButton>(e, b));
        });
        const QString id = QString::number(c.person);
        // The order follows the clicks. School, work and position all open ListEmp with the same
        // arguments, while the photo window gets no Id: it finds the person through the work area
        // and is told which field to show and under what title.
        EXPECT_EQ(calls, (QStringList{"ListAdress|" + id + "|" + area, "ListEmp|" + id + "|" + area,
                                      "ListEmp|" + id + "|" + area, "ListEmp|" + id + "|" + area,
                                      "ListEditDop|" + id + "|" + area,
                                      "Foto|" + area + "|Foto_Face|Фотография правонарушителя (фас)",
                                      "Foto|" + area + "|Foto_Profile|Фотография правонарушителя (профиль)"}))
            << c.form.toStdString();
    }
}

TEST_F(AdultEditTest, SaveStoresWhatWasTypedAndTellsTheListCancelDropsIt)
{
    struct Case
    {
        QString form;
        qint64 person;
    } cases[] = {{"ListEditAdult", 2}, {"ListEditOther", 3}};
    for (const Case& c : cases) {
        // Plays the list that opened the editor. Its ChildrenFormEdit must stay empty after Cancel
        // and become "Edit" after a save, the same report the editors of materials leave here.
        ui::oform list("ofrmFakeList");
        edit(
            c.form, c.person,
            [&](ui::ListEditAdult* e) {
                // The question about leaving without saving needs a change to lose, so the phone
                // is retyped before Cancel.
                retype(e->txtPhone, "777");
                ui.answers = {true};
                e->OkCancel->Cancel();
                EXPECT_EQ(ui.questions.value(0), "Вы хотите выйти без сохранения изменений?");
            },
            &list);
        // Person 3 was added without a phone, so for him the unchanged value is blank.
        EXPECT_EQ(stored("Person", c.person, "Phone").toString().trimmed(), c.person == 2 ? "123-45" : "");
        EXPECT_TRUE(list.ChildrenFormEdit.isEmpty());
        edit(
            c.form, c.person,
            [&](ui::ListEditAdult* e) {
                retype(e->txtFIO, "Новое Имя");
                retype(e->txtDateAccount1, "05.06.2023");
                click(e->OkCancel->cmdOk());
            },
            &list);
        EXPECT_EQ(stored("Person", c.person, "FIO").toString().trimmed(), "Новое Имя");
        // The date is typed day first and stored year first. 05.06.2023 is the fifth of June, and
        // since both numbers could be months, a swap would show as 2023-05-06.
        EXPECT_EQ(stored("Person", c.person, "DateAccount1").toString(), "2023-06-05");
        EXPECT_EQ(list.ChildrenFormEdit, "Edit");
        // Without this the second case would find the first case's question at index 0 and pass
        // even if nothing had been asked.
        ui.questions.clear();
    }
}

TEST_F(AdultEditTest, TabWalksTheDetailsThenTheGridsThenSaveAndCancel)
{
    edit("ListEditAdult", 2, [&](ui::ListEditAdult* e) {
        QStringList walked;
        e->txtFIO->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // Thirteen stops: nine details, two grids and two buttons. Each name is noted before Tab
        // is sent to the focused widget, so a comment box or grid that kept Tab for itself would
        // appear twice in a row.
        for (int i = 0; i < 13; ++i) {
            QWidget* f = QApplication::focusWidget();
            ASSERT_NE(f, nullptr);
            walked << f->objectName();
            QTest::keyClick(f, Qt::Key_Tab);
        }
        EXPECT_EQ(walked, (QStringList{"txtFIO", "cboSex", "txtBirthDay", "txtPhone", "txtBirthPlace",
                                       "chkOnAccount", "txtDateAccount1", "txtDateAccount2", "edtComm",
                                       "grdProtokol", "grdChildren", "cmdOk", "cmdCancel"}));
        // Walking leaves the row as it was.
        EXPECT_FALSE(alias(e->workArea())->hasPendingChange());
    });
}

} // namespace
