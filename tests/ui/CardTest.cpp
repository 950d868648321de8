// The preventive-registration card and the extra details: opened from the minor's editor on his
// row, what is typed there stored by the editor's "Сохранить" and dropped by its "Отмена", the
// short boxes, the officer and document lookups, the issuing authority's type-ahead and picker,
// another person's work area, and the keyboard's walk through both windows.
#include "ChildrenTestSupport.h"

#include "ui/controls/lstautocomplete.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/records/Card.h"
#include "ui/records/ChildrenEdit.h"
#include "ui/records/GroupForms.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace childrentest;
using engine::Value;

namespace {

// Fixture for tests that drive real windows. minorEditor() opens the editor and runs a callback in
// it, and card() does the same for a card window opened from that editor, so the two calls nest.
// The checks then compare the work area, which holds pending values, with stored(), which reads
// what was committed.
class CardTest : public ChildrenTest
{
  protected:
    void SetUp() override
    {
        ChildrenTest::SetUp();
        ui::registerGroupForms();
        // The ids are spelled out because the tests compare against them: a lookup stores the id,
        // not the name, so choosing "Петров П.П." has to end as 2 in IdHB_Men2. The three
        // HB_PasportWidan rows are also counted by a later test.
        handbook("HB_Men", 1, "Иванов И.И.");
        handbook("HB_Men", 2, "Петров П.П.");
        handbook("HB_Pasport", 3, "Паспорт");
        handbook("HB_PasportWidan", 4, "ОВД Центрального района");
        handbook("HB_PasportWidan", 5, "ОВД Заречного района");
        handbook("HB_PasportWidan", 6, "Паспортный стол");
        person(1, 1, "Петров Пётр", {{"NomerCard", Value::text("К-1")}, {"IdHB_Men2", Value::integer(1)}});
        person(2, 2, "Петрова Мария", {{"Moniker", Value::text("Маша")}});
    }

    // Opens the minor's editor on minor 1 and runs `step` in it; left by "Отмена" (Yes) when
    // `step` leaves it open.
    void minorEditor(std::function<void(ui::ListEditChildren*)> step)
    {
        // Shows that the window was really reached. An ASSERT inside the callback leaves just the
        // callback, so without this flag a wrong window could end the test without the step having
        // run.
        bool ran = false;
        // Queued before openForm(), because the step has to run while that call is still in
        // progress; the flag is checked as soon as it returns.
        whenActive([&](QWidget* m) {
            auto* e = qobject_cast<ui::ListEditChildren*>(m);
            ASSERT_NE(e, nullptr);
            ran = true;
            step(e);
            // The window is looked up by name again rather than through `e`, since the step may
            // already have closed the editor with one of its buttons.
            if (ui::findWindow(ui::ListEditChildren::kName)) {
                // Put at the front of the queue so that the question of this Cancel gets Yes even
                // when the step left answers unused.
                ui.answers.prepend(true);
                e->OkCancel->Cancel();
            }
        });
        ui::openForm("ListEditChildren", {1});
        EXPECT_TRUE(ran);
    }
    // Opens a card window by its button in an editor and runs `step` in it; the window is closed
    // by Esc afterwards when `step` left it open.
    void card(QWidget* editor, const QString& button, std::function<void(ui::CardForm*)> step)
    {
        bool ran = false;
        // `step` is copied into the callback, while `ran` is taken by reference so that the check
        // after the click can see it change.
        whenActive([&, step](QWidget* m) {
            auto* c = qobject_cast<ui::CardForm*>(m);
            ASSERT_NE(c, nullptr);
            ran = true;
            step(c);
            // A step may close the card itself, by Esc or by its exit button. The key goes just to
            // a card that is still visible and has not been given the destroyed name.
            if (c->isVisible() && c->objectName() != ui::kDestroyedName) QTest::keyClick(c, Qt::Key_Escape);
        });
        click(editor->findChild<QPushButton*>(button));
        EXPECT_TRUE(ran);
    }
    static void click(QWidget* w)
    {
        // A button that findChild() did not find arrives here as null; it is reported and the
        // function returns before w->rect() is evaluated.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    static void retype(QWidget* box, const QString& text)
    {
        // Works for one-line and multi-line boxes: one of the two casts matches and selects the
        // old text, and Delete removes it before typing. With an empty `text` nothing is typed, so
        // the box is simply left empty, which the document lookup test relies on.
        box->setFocus(Qt::OtherFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) edit->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        uitest::typeText(box, text);
    }
    template <class W> static W* in(QWidget* w, const QString& name)
    {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. A missing
        // child is therefore reported by name and null is handed back.
        W* c = w->findChild<W*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
};

TEST_F(CardTest, TheCardOpenedFromAMinorIsStoredByTheEditorsSaveAndDroppedByItsCancel)
{
    // The discarding pass has to come first. It leaves "К-1" in the table, which the second pass
    // expects to see when its card opens; after a saving pass the card would show "К-15".
    for (bool save : {false, true}) {
        // Questions recorded in the previous pass would otherwise fail the check that closing the
        // card by Esc asks nothing.
        ui.questions.clear();
        minorEditor([&](ui::ListEditChildren* e) {
            card(e, "cmdDop", [&](ui::CardForm* c) {
                EXPECT_EQ(c->objectName(), "ofrmListEditDop");
                EXPECT_EQ(c->windowTitle(), "Изменить (Учетно-профилактическая карточка)");
                EXPECT_EQ(c->HelpContextID, 13);
                // Card and editor share one work area, so an edit in the card is a pending change
                // of the editor's row and needs no copying back.
                EXPECT_EQ(c->area(), e->workArea());
                EXPECT_TRUE(c->isModal());
                // The card shows the minor's row as the editor holds it.
                EXPECT_EQ(in<ui::read_textbox>(c, "txtNomerCard")->text(), "К-1");
                auto* men2 = in<ui::select>(c, "selMen2");
                EXPECT_EQ(men2->txtShow->text(), "Иванов И.И.");
                // The two passes type different numbers, so a value that leaked from the discarded
                // pass could not be mistaken for the saved one.
                retype(in<ui::read_textbox>(c, "txtNomerCard"), save ? "К-15" : "К-99");
                retype(men2->txtShow, "Петров П.П.");
                retype(in<ui::read_editbox>(c, "edtFamily_2"), "дружная");
                retype(in<ui::read_textbox>(c, "txtDateAccount1"), "01.02.2021");
                uitest::screenshot(c, "card-dop");
                // Closed by Esc with the focus still in a box: no question, the text is pending.
                ASSERT_NE(c->focusWidget(), nullptr);
                QTest::keyClick(c->focusWidget(), Qt::Key_Escape);
                EXPECT_TRUE(ui.questions.isEmpty())
                    << ui.questions.join("|").toStdString() << ui.messages.join("|").toStdString();
            });
            // Nothing was committed by the card.
            EXPECT_EQ(stored("Person", 1, "NomerCard").toString().trimmed(), "К-1");
            // Read after the card has closed: the row in the work area already has the new values,
            // while the table, checked just above, still has "К-1".
            engine::Alias* a = alias(e->workArea());
            EXPECT_EQ(a->field("NomerCard").toString().trimmed(), save ? "К-15" : "К-99");
            // The typed name was resolved to its handbook id: "Петров П.П." is row 2, replacing
            // the 1 set in SetUp().
            EXPECT_EQ(a->field("IdHB_Men2").toInt(), 2);
            EXPECT_EQ(a->field("DateAccount1").toDate(), QDate(2021, 2, 1));
            // The editor's own box shows the registration date the card changed.
            EXPECT_EQ(e->txtDateAccount1->text(), "01.02.2021");
            if (save) {
                click(e->OkCancel->cmdOk());
            } else {
                // Replaces the whole queue, so the question asked by Cancel is answered Yes and
                // the pending changes are dropped.
                ui.answers = {true};
                click(e->OkCancel->cmdCancel());
            }
        });
        // Checked once the editor is gone. The saving pass gives "К-15", 2 and "дружная"; the
        // discarding pass must leave the values from SetUp(), with Family_2 still empty. Trimming
        // keeps padding out of the comparison.
        EXPECT_EQ(stored("Person", 1, "NomerCard").toString().trimmed(), save ? "К-15" : "К-1");
        EXPECT_EQ(stored("Person", 1, "IdHB_Men2").toInt(), save ? 2 : 1);
        EXPECT_EQ(stored("Person", 1, "Family_2").toString().trimmed(), save ? "дружная" : "");
    }
}

TEST_F(CardTest, TheExtraDetailsHoldNineBoxesUnderTheirHeadings)
{
    minorEditor([&](ui::ListEditChildren* e) {
        card(e, "cmdDop2", [&](ui::CardForm* c) {
            EXPECT_EQ(c->objectName(), "ofrmListEditDop2");
            EXPECT_EQ(c->windowTitle(), "Изменить (дополнительно)");
            // The captions are gathered from the labels without regard to order, so this checks
            // that they exist and not where they stand.
            QStringList texts;
            for (QLabel* l : c->findChildren<QLabel*>())
                texts << l->text();
            for (const char* t : {"Данные статуса:", "Категория ребенка", "Проблемный статус ребенка",
                                  "Состав семьи", "Социальный статус семьи", "Проблемный статус семьи",
                                  "Рекомендации:", "реабилитолог (соц.педагог)", "Мед.работник", "Психолог",
                                  "Консилиум специалистов"})
                EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
            // Five edtStatus_ boxes and four edtSovet_ boxes; the same nine names make up the Tab
            // order in the keyboard test.
            EXPECT_EQ(c->findChildren<ui::read_editbox*>().size(), 9);
            // One box from either group is filled, so a group that was not bound to its fields
            // would show up after saving.
            retype(in<ui::read_editbox>(c, "edtStatus_3"), "полная");
            retype(in<ui::read_editbox>(c, "edtSovet_4"), "наблюдать");
            uitest::screenshot(c, "card-dop2");
            // Leaves by the exit button instead of Esc, and the typed text must survive this way
            // out too. The editor's OK then commits it.
            click(in<QPushButton>(c, "cmdExit"));
        });
        click(e->OkCancel->cmdOk());
    });
    EXPECT_EQ(stored("Person", 1, "Status_3").toString().trimmed(), "полная");
    EXPECT_EQ(stored("Person", 1, "Sovet_4").toString().trimmed(), "наблюдать");
}

TEST_F(CardTest, AFourteenthCharacterCannotBeTypedIntoTheShortBoxes)
{
    minorEditor([&](ui::ListEditChildren* e) {
        card(e, "cmdDop", [&](ui::CardForm* c) {
            // These names serve twice: with "txt" in front they find the box, and as they stand
            // they name the field in the work area.
            for (const char* field : {"NomerCard", "Uchastok", "DKarta", "PasportSeriya"}) {
                retype(in<ui::read_textbox>(c, QStringLiteral("txt") + field), "12345678901234");
                // Tab leaves the box before the field is read, so the check is on what reached the
                // work area and not on what the box displays. Of the fourteen digits typed, the
                // final 4 must be missing.
                QTest::keyClick(c->focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(alias(e->workArea())->field(field).toString().trimmed(), "1234567890123") << field;
            }
            // A longer box takes more.
            retype(in<ui::read_textbox>(c, "txtPasportNomer"), "12345678901234");
            QTest::keyClick(c->focusWidget(), Qt::Key_Tab);
            // All fourteen digits arrive here, which shows that the cut at thirteen belongs to the
            // short boxes and not to the way the test types.
            EXPECT_EQ(alias(e->workArea())->field("PasportNomer").toString().trimmed(), "12345678901234");
        });
    });
}

TEST_F(CardTest, TheDocumentKindIsALookupThatRefusesAnUnknownName)
{
    minorEditor([&](ui::ListEditChildren* e) {
        card(e, "cmdDop", [&](ui::CardForm* c) {
            auto* kind = in<ui::select>(c, "selPasport");
            // The cases depend on their order. The first stores 3 despite the blanks around the
            // name, the second is refused and must leave that 3 in place, and the third empties
            // the box, which sets the key to 0 without a message.
            struct Case
            {
                const char* typed;
                qint64 stored;
                bool refused;
            } cases[] = {{"  Паспорт ", 3, false}, {"Свидетельство", 3, true}, {"", 0, false}};
            for (const Case& k : cases) {
                ui.messages.clear();
                retype(kind->txtShow, QString::fromUtf8(k.typed));
                QTest::keyClick(kind->txtShow, Qt::Key_Tab);
                QCoreApplication::processEvents(); // a refused text takes the focus back at once
                EXPECT_EQ(alias(e->workArea())->field("IdHB_Pasport").toInt(), k.stored) << k.typed;
                // value(0) gives an empty string when the list is empty, so one comparison covers
                // both the refused text and the accepted one.
                EXPECT_EQ(ui.messages.value(0), k.refused ? QString("Объект не найден") : QString())
                    << k.typed;
                // A refused text keeps the user in the box, while an accepted one lets Tab move
                // on.
                EXPECT_EQ(c->focusWidget() == kind->txtShow, k.refused) << k.typed;
            }
        });
    });
}

TEST_F(CardTest, TheIssuingAuthorityIsOfferedAndPickedButStaysFreeText)
{
    // Declared outside the handler so that the arguments can be examined after F2 has returned.
    QVariantList handed;
    // Takes the place of the handbook window: it records its arguments and at once delivers a name
    // to the target passed as the fourth one, as if the user had picked that row.
    ui::registerForm("HandBook", "ofrmHandBook", [&](const ui::FormArgs& args) -> QVariant {
        handed = args;
        ui::deliverPick(args.value(3), QStringLiteral("ОВД Заречного района"), 0);
        return {};
    });
    minorEditor([&](ui::ListEditChildren* e) {
        card(e, "cmdDop", [&](ui::CardForm* c) {
            auto* box = in<ui::PasportIssuerBox>(c, "edtPasportKemWidan");
            // Type-ahead: the names that begin with the text, by name; else those containing it.
            box->setFocus(Qt::OtherFocusReason);
            // Lower case finds the upper-case names. The result is sorted by name, so "Заречного"
            // (id 5) comes before "Центрального" (id 4).
            uitest::typeText(box, "овд");
            EXPECT_EQ(column("AutoComplete", "Name"),
                      (QStringList{"ОВД Заречного района", "ОВД Центрального района"}));
            // No name begins with "стол", so the search falls back to names that contain it.
            retype(box, "стол");
            EXPECT_EQ(column("AutoComplete", "Name"), QStringList{"Паспортный стол"});
            // F2 opens the handbook as a picker, whose name becomes the text.
            QTest::keyClick(box, Qt::Key_F2);
            // Must stop the callback when it fails, because the checks below rely on the fifth
            // argument, at index 4.
            ASSERT_GE(handed.size(), 5);
            EXPECT_EQ(handed.value(0).toString(), "HB_PasportWidan");
            EXPECT_EQ(handed.value(4).toString(), "Name");
            EXPECT_EQ(box->toPlainText(), "ОВД Заречного района");
            EXPECT_EQ(alias(e->workArea())->field("PasportKemWidan").toString().trimmed(),
                      "ОВД Заречного района");
            // Edited afterwards, the edited text is kept.
            box->setFocus(Qt::OtherFocusReason);
            // The cursor goes to the end so that the typing extends the picked name instead of
            // landing inside it.
            box->moveCursor(QTextCursor::End);
            uitest::typeText(box, " г. Н");
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_EQ(alias(e->workArea())->field("PasportKemWidan").toString().trimmed(),
                      "ОВД Заречного района г. Н");
        });
        click(e->OkCancel->cmdOk());
    });
    EXPECT_EQ(stored("Person", 1, "PasportKemWidan").toString().trimmed(), "ОВД Заречного района г. Н");
    // Editing the picked text changes the person's field and not the handbook: row 5 keeps its
    // name, and the count of three shows that no row was added for the new wording.
    EXPECT_EQ(stored("HB_PasportWidan", 5, "Name").toString().trimmed(), "ОВД Заречного района");
    EXPECT_EQ(count("HB_PasportWidan"), 3);
}

TEST_F(CardTest, AnotherPersonsWorkAreaShowsThatPersonWithTheSameCaptions)
{
    // An adult's editor holds his row in a work area of its own; the card edits that row.
    QObject owner;
    // The work area is opened directly for this plain object, with person 2 as the last argument,
    // so no adult's editor has to be opened.
    owner.setObjectName("ofrmListEditAdult");
    const QString area = ui::openWorkArea("Person", &owner, 2);
    ASSERT_FALSE(area.isEmpty());
    bool ran = false;
    whenActive([&](QWidget* m) {
        // Cast to the concrete class, not to CardForm as in card(), to reach person().
        auto* c = qobject_cast<ui::ListEditDop*>(m);
        ASSERT_NE(c, nullptr);
        ran = true;
        EXPECT_EQ(c->person(), 2);
        EXPECT_EQ(in<ui::read_editbox>(c, "edtMoniker")->toPlainText(), "Маша");
        QStringList texts;
        for (QLabel* l : c->findChildren<QLabel*>())
            texts << l->text();
        // This caption speaks of a minor and must appear unchanged, although the area was opened
        // on behalf of an adult's editor.
        EXPECT_TRUE(texts.contains("Должностные лица ОВД осуществляющих работу с несовершеннолетним:"));
        retype(in<ui::read_textbox>(c, "txtUchastok"), "7");
        QTest::keyClick(c->focusWidget(), Qt::Key_Escape);
    });
    ui::openForm("ListEditDop", {2, area});
    ASSERT_TRUE(ran);
    // "7" is in the work area while the table still has an empty field, because nothing here
    // commits the row.
    EXPECT_EQ(alias(area)->field("Uchastok").toString().trimmed(), "7");
    EXPECT_EQ(stored("Person", 2, "Uchastok").toString().trimmed(), "");
    // Drops the pending "7" so that the area is not left with an uncommitted change when its owner
    // goes out of scope.
    alias(area)->revert();
}

TEST_F(CardTest, TheKeyboardWalksBothWindowsInTheirNaturalOrder)
{
    // The expected Tab order, written as object names; its first entry is also where the walk
    // starts.
    const QStringList dop{"txtNomerCard",     "txtUchastok",     "txtDKarta",       "txtDateAccount1",
                          "edtTextAccount1",  "txtDateAccount2", "edtTextAccount2", "selPasport",
                          "txtPasportSeriya", "txtPasportNomer", "txtPasportDate",  "edtPasportKemWidan",
                          "edtMoniker",       "edtPrimeta",      "edtPsih",         "edtDosug",
                          "edtMen1",          "selMen2",         "selMen3",         "selMen4",
                          "selMen5",          "edtFamily_1",     "edtFamily_2",     "edtFamily_3",
                          "edtRest",          "edtSanitar"};
    const QStringList dop2{"edtStatus_1", "edtStatus_2", "edtStatus_3", "edtStatus_4", "edtStatus_5",
                           "edtSovet_1",  "edtSovet_2",  "edtSovet_3",  "edtSovet_4"};
    // Focus in a lookup sits on its inner text box, so the parent is tried first. Landing in the
    // box of selMen2 is thus reported as "selMen2", the name used in the lists above.
    const auto nameOf = [](QWidget* w) {
        // A lookup's box stands for its lookup.
        if (auto* s = qobject_cast<ui::select*>(w->parentWidget())) return s->objectName();
        return w->objectName();
    };
    minorEditor([&](ui::ListEditChildren* e) {
        for (const auto& [button, order] :
             {std::pair{QString("cmdDop"), dop}, std::pair{QString("cmdDop2"), dop2}}) {
            // `order` is copied by an init-capture because C++17 does not let a lambda capture a
            // structured binding directly.
            card(e, button, [&, order = order](ui::CardForm* c) {
                QWidget* first = c->findChild<QWidget*>(order.first());
                ASSERT_NE(first, nullptr);
                first->setFocus(Qt::TabFocusReason);
                QStringList walked{nameOf(QApplication::focusWidget())};
                // Starts at 1 since the first box is already in the list: nine boxes take eight
                // presses of Tab.
                for (qsizetype i = 1; i < order.size(); ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    walked << nameOf(QApplication::focusWidget());
                }
                // Comparing whole lists makes a failure print the entire walk, so the place where
                // it left the expected path can be seen.
                EXPECT_EQ(walked, order);
            });
        }
    });
}

} // namespace
