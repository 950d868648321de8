// The incoming-material list: its columns, the panel's conditions and switches, the caption while
// the panel narrows the list, the add through the kind pop-up and the print menu's bars.
#include "ProtokolTestSupport.h"

#include "ui/controls/chk.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/viewerbar.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

using namespace protokoltest;
using engine::Value;

namespace {

// Drives the material list in its own window and compares the numbers of the materials it holds
// with the expected ones. A test seeds rows and the user's panel settings, opens the list through
// open() and reads the result from the list's alias through listed(). Panel changes have to reach
// the user's stored row as well as the query, so several tests check both. Editors, print commands
// and pop-ups run inside the key press that starts them, so their replacements and handlers are
// registered before it.
class ProtokolListTest : public ProtokolTest
{
  protected:
    // Opens the list by its form name and then looks the window up, as openForm's result is not
    // used here. On failure the messages shown so far go into the report, and null is returned for
    // the caller to assert on.
    ui::VW_Protokol* open()
    {
        ui::openForm("VW_Protokol");
        auto* w = qobject_cast<ui::VW_Protokol*>(ui::findWindow(ui::VW_Protokol::kName));
        EXPECT_NE(w, nullptr) << ui.messages.join("|").toStdString();
        if (w) {
            // The tests send keys and move the focus, which Qt grants to widgets of the active
            // window.
            QApplication::setActiveWindow(w);
            QCoreApplication::processEvents();
        }
        return w;
    }
    // Walks the list's alias from the top and sorts the numbers, so expectations do not depend on
    // the order of the rows. The walk moves the alias's current row, so a test that needs a
    // certain row has to locate it afterwards. A list that is not open gives an empty result.
    static QList<qint64> listed()
    {
        QList<qint64> out;
        engine::Alias* c = alias("VW_Protokol");
        if (!c) return out;
        for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1))
            out << c->field("Id").toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Materials: 1 considered 10.03.2010 (minor), 2 considered 20.05.2010 (adult), 3 not considered
    // (other), 4 not considered of kind 0, 5 considered 01.02.2011 (adult whose person is a minor).
    void materials()
    {
        // Person 1 is a minor and person 2 an adult. Material 5 is of kind 2 but names person 1,
        // which separates the kind of the material from that of its person.
        person(1, 1, "Петров Пётр");
        person(2, 2, "Сидоров Сидор");
        material(1, 1, 1, QDate(2010, 3, 10));
        material(2, 2, 2, QDate(2010, 5, 20));
        material(3, 3, 0);
        material(4, 0, 0);
        material(5, 2, 1, QDate(2011, 2, 1));
        // Material 6, a minor's, is heard on 01.04.2010, the very day some cases use as the start
        // or the end of the period.
        material(6, 1, 1, QDate(2010, 4, 1));
    }
};

// Checks the list as first opened: its columns, the part that stays in place when scrolling, and
// the panel filled from the user's stored settings.
TEST_F(ProtokolListTest, OpensWithTheCatalogueColumnsTheFirstThreeFrozenAndThePanelOfTheUser)
{
    person(1, 1, "Петров Пётр Петрович", "М", QDate(2008, 5, 1));
    material(1, 1, 1, QDate(2010, 3, 15),
             {{"ProtokolNomer", Value::text("12-А")}, {"QuorvelTime", Value::text("1230")}});
    // The settings are stored before the window opens, since the panel takes them over at opening.
    userSet({{"DopFilterForm2", Value::logical(true)},
             {"DopFilterChk21", Value::logical(true)},
             {"DopFilterChk22", Value::logical(true)},
             {"DopFilterDate21", Value::date(QDate(2010, 1, 1))},
             {"DopFilterDate22", Value::date(QDate(2010, 12, 31))}});
    ui::VW_Protokol* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "ofrmViewerListProtokol");
    EXPECT_EQ(w->FormEdit, "ListEditProtokol");
    EXPECT_EQ(w->MainTable, "Protokol");
    EXPECT_EQ(w->HelpContextID, 4);
    ui::ogrid* g = w->grid();
    // The catalogue offers 46 columns; those shown at first make the grid.
    EXPECT_EQ(count("ImageReports", "upper(trim(\"Type\")) = ?", {Value::text("ВХОДЯЩИЙ МАТЕРИАЛ")}), 46);
    // The captions are read by index just below, so a wrong number of columns ends the test here.
    ASSERT_EQ(g->model()->columnCount(), 26);
    QStringList captions;
    for (int c = 0; c < 4; ++c)
        captions << g->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"*", "Учет", "ФИО", "Пол"}));
    EXPECT_EQ(w->frozen()->frozenColumns(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(w->frozen()->view()->isVisible());
    // The frozen part lies over the grid's first columns, so its width has to be the sum of
    // theirs; otherwise it would cover a column or leave a gap.
    EXPECT_EQ(w->frozen()->view()->width(), g->columnWidth(0) + g->columnWidth(1) + g->columnWidth(2));
    // Scrolling sideways leaves the frozen part where it is.
    g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
    // Section 0 must still begin at position 0 of the frozen header while the grid behind is
    // scrolled fully to the right.
    EXPECT_EQ(w->frozen()->view()->horizontalHeader()->sectionViewportPosition(0), 0);
    g->horizontalScrollBar()->setValue(0);
    // A double click on a frozen cell edits its row as on any other cell.
    qint64 edited = 0;
    // Takes the editor's place and keeps the number it is given, so the double click can be
    // checked without opening a window.
    ui::registerForm("ListEditProtokol", "ofrmListEditProtokol", [&](const ui::FormArgs& a) {
        edited = a.value(0).toLongLong();
        return QVariant();
    });
    QTableView* frozen = w->frozen()->view();
    // visualRect() answers in viewport coordinates, so the double click has to be sent to the
    // viewport and not to the view.
    const QPoint cell = frozen->visualRect(frozen->model()->index(0, 2)).center();
    QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(listed(), QList<qint64>{1});
    auto* panel = w->findChild<QWidget*>("cntFilter");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The boxes must show what is stored for the user, with the date turned into day, month and
    // year.
    EXPECT_TRUE(w->findChild<ui::chk*>("chkDopFilterChk21")->isChecked());
    EXPECT_EQ(w->findChild<ui::read_textbox*>("txtDopFilterDate21")->text(), "01.01.2010");
    uitest::screenshot(w, "protokol-list");
}

// Stores one combination of panel settings per case, refreshes the same window and compares the
// rows and the caption.
TEST_F(ProtokolListTest, ThePanelConditionsFollowTheTableOfItsBoxes)
{
    materials();
    // An empty QDate leaves that end of the period open.
    struct Case
    {
        const char* name;
        bool considered, pending;
        QDate from, to;
        bool minors, adults, others;
        QList<qint64> expected;
    };
    const QDate y2010 = QDate(2010, 1, 1), e2010 = QDate(2010, 12, 31);
    // With 2010 as the period, considered alone gives 1 (10.03), 2 (20.05) and 6 (01.04), while 5
    // falls in 2011; ticking the second hearing box as well adds 3 and 4, which have no hearing.
    // Marks of the same group widen the choice and the two groups narrow each other: considered in
    // 2010 and minors together leave 1 and 6.
    const Case cases[] = {
        {"both hearing boxes: the period or no hearing",
         true,
         true,
         y2010,
         e2010,
         false,
         false,
         false,
         {1, 2, 3, 4, 6}},
        {"considered alone: set and in the period",
         true,
         false,
         y2010,
         e2010,
         false,
         false,
         false,
         {1, 2, 6}},
        {"not considered alone ignores the period",
         false,
         true,
         QDate(2030, 1, 1),
         QDate(2030, 2, 1),
         false,
         false,
         false,
         {3, 4}},
        {"no hearing box: all", false, false, y2010, e2010, false, false, false, {1, 2, 3, 4, 5, 6}},
        {"empty end admits every later hearing",
         true,
         false,
         QDate(2010, 4, 1),
         QDate(),
         false,
         false,
         false,
         {2, 5, 6}},
        {"empty start admits every earlier hearing",
         true,
         false,
         QDate(),
         QDate(2010, 4, 1),
         false,
         false,
         false,
         {1, 6}},
        {"both bounds belong to the period",
         true,
         false,
         QDate(2010, 3, 10),
         QDate(2010, 5, 20),
         false,
         false,
         false,
         {1, 2, 6}},
        {"the material's own kind: kind 2 of a minor is an adult's",
         false,
         false,
         QDate(),
         QDate(),
         false,
         true,
         false,
         {2, 5}},
        {"any kind ticked leaves kind 0 out",
         false,
         false,
         QDate(),
         QDate(),
         true,
         true,
         true,
         {1, 2, 3, 5, 6}},
        {"kind and hearing together", true, false, y2010, e2010, true, false, false, {1, 6}},
    };
    ui::VW_Protokol* w = open();
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes all the settings in every case, so nothing is carried over from the one before.
        // They go straight to the user's row, past the panel, and the refresh has to pick them up.
        userSet({{"DopFilterForm2", Value::logical(true)},
                 {"DopFilterChk21", Value::logical(c.considered)},
                 {"DopFilterChk22", Value::logical(c.pending)},
                 {"DopFilterDate21", Value::date(c.from)},
                 {"DopFilterDate22", Value::date(c.to)},
                 {"DopFilterChk23", Value::logical(c.minors)},
                 {"DopFilterChk24", Value::logical(c.adults)},
                 {"DopFilterChk25", Value::logical(c.others)}});
        w->RefreshClick();
        EXPECT_EQ(listed(), c.expected);
        // Any of the five marks counts as narrowing, but the dates alone do not: the case with no
        // hearing box has a period, shows all six materials and keeps the plain caption.
        const bool narrows = c.considered || c.pending || c.minors || c.adults || c.others;
        EXPECT_EQ(w->windowTitle(), narrows ? ui::VW_Protokol::kCaptionFiltered : ui::VW_Protokol::kCaption);
    }
}

// With the panel switched off, the marks and dates stored for it must have no effect on the query
// or the caption.
TEST_F(ProtokolListTest, APanelSwitchedOffIsHiddenAndNarrowsNothing)
{
    materials();
    // The stored switches would keep only considered materials of 2010.
    userSet({{"DopFilterForm2", Value::logical(false)},
             {"DopFilterChk21", Value::logical(true)},
             {"DopFilterDate21", Value::date(QDate(2010, 1, 1))},
             {"DopFilterDate22", Value::date(QDate(2010, 12, 31))}});
    ui::VW_Protokol* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->findChild<QWidget*>("cntFilter")->isVisible());
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(w->windowTitle(), "Входящий материал");
    // The stored mark for considered materials is still set, so the answer has to depend on the
    // panel's own switch too.
    EXPECT_FALSE(w->panelFilters());
    // The grid takes the panel's room.
    EXPECT_LT(w->grid()->geometry().top(), 12);
    uitest::screenshot(w, "protokol-list-no-panel");
}

// Works the panel by mouse and keyboard and checks that each change takes effect without a
// separate refresh.
TEST_F(ProtokolListTest, EveryChangeOnThePanelIsStoredForTheUserAndRequeriesTheList)
{
    materials();
    // Starts with both hearing marks off, so the list is complete and its caption plain before the
    // first click.
    userSet({{"DopFilterForm2", Value::logical(true)},
             {"DopFilterChk21", Value::logical(false)},
             {"DopFilterChk22", Value::logical(false)}});
    ui::VW_Protokol* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Входящий материал");
    auto* pending = w->findChild<ui::chk*>("chkDopFilterChk22");
    QTest::mouseClick(pending, Qt::LeftButton, {}, QPoint(8, pending->height() / 2));
    EXPECT_EQ(listed(), (QList<qint64>{3, 4}));
    // The click has to be written to the user's row, number 7 in ListUser, and not just applied to
    // the open window.
    EXPECT_TRUE(stored("ListUser", 7, "DopFilterChk22").toBool());
    EXPECT_EQ(w->windowTitle(), ui::VW_Protokol::kCaptionFiltered);

    auto* considered = w->findChild<ui::chk*>("chkDopFilterChk21");
    // With both hearing marks set, materials without a hearing stay in the list whatever period is
    // typed below.
    QTest::mouseClick(considered, Qt::LeftButton, {}, QPoint(8, considered->height() / 2));
    auto* from = w->findChild<ui::read_textbox*>("txtDopFilterDate21");
    auto* to = w->findChild<ui::read_textbox*>("txtDopFilterDate22");
    // A typed period start, left by Tab: stored and in force at once.
    from->setFocus();
    QCoreApplication::processEvents();
    from->selectAll();
    uitest::typeText(from, "01.04.2010");
    QTest::keyClick(from, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(from->text(), "01.04.2010");
    // The box shows day, month and year, while the stored value reads as year, month and day.
    EXPECT_EQ(stored("ListUser", 7, "DopFilterDate21").toString(), "2010-04-01");
    // From 01.04.2010 with no end, material 1 (10.03.2010) drops out. Material 6 lies on the first
    // day and stays, 2 and 5 are later, and 3 and 4 have no hearing.
    EXPECT_EQ(listed(), (QList<qint64>{2, 3, 4, 5, 6}));
    to->setFocus();
    QCoreApplication::processEvents();
    to->selectAll();
    uitest::typeText(to, "30.04.2010");
    QTest::keyClick(to, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // The end of 30.04.2010 also removes 2 (20.05.2010) and 5 (01.02.2011), leaving 6 and the two
    // without a hearing.
    EXPECT_EQ(listed(), (QList<qint64>{3, 4, 6}));
    uitest::screenshot(w, "protokol-list-panel");
}

// The new material is stored with its kind before the editor opens, and is taken away again when
// the editor reports no save.
TEST_F(ProtokolListTest, TheAddAsksTheKindFirstAndACancelledEditorLeavesNoMaterial)
{
    struct Case
    {
        const char* name;
        QString bar; // empty: the pop-up is dismissed
        bool saved;
        int kind;
    };
    const Case cases[] = {
        {"adult, saved", ui::kTypeAdult, true, 2},
        {"other, cancelled", ui::kTypeOther, false, 3},
        {"minor, saved", ui::kTypeMinor, true, 1},
        {"dismissed", QString(), false, 0},
    };
    // One window serves all the cases, so saved materials add up; that is why the number of rows
    // is counted anew in each round.
    ui::VW_Protokol* w = open();
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = count("Protokol");
        QVariantList editorArgs;
        // Begins at -1, a value no kind has, so an editor that was not called cannot be taken for
        // kind 0.
        qint64 kindSeen = -1;
        // Registered anew in each round, because the function refers to variables that live for
        // that round alone.
        ui::registerForm("ListEditProtokol", "ofrmListEditProtokol", [&](const ui::FormArgs& a) {
            editorArgs = a;
            // Looks the new row up in the table while the editor is supposedly open, which proves
            // that the row and its kind are already stored by then.
            kindSeen = stored("Protokol", a.value(0).toLongLong(), "Children").toInt();
            // A save is played by setting "Edit" on the list passed as the second argument;
            // leaving it unset plays a cancelled editor.
            if (c.saved)
                if (auto* list = qobject_cast<ui::oform*>(a.value(1).value<QObject*>()))
                    list->ChildrenFormEdit = "Edit";
            return QVariant();
        });
        whenPopup([&](QMenu* m) {
            EXPECT_EQ(barTexts(m), (QStringList{"Несовершеннолетний", "-", "Взрослый", "-", "Прочие"}));
            if (c.bar.isEmpty())
                QTest::keyClick(m, Qt::Key_Escape);
            else
                chooseBar(m, c.bar);
        });
        // The pop-up, the editor and the clean-up after it all run within this key press.
        QTest::keyClick(w->grid(), Qt::Key_F6);
        if (c.kind == 0) {
            // A dismissed pop-up must end the add before a row is made or the editor is called.
            EXPECT_TRUE(editorArgs.isEmpty());
            EXPECT_EQ(count("Protokol"), before);
            continue;
        }
        ASSERT_FALSE(editorArgs.isEmpty());
        EXPECT_EQ(kindSeen, c.kind);
        const qint64 id = editorArgs.value(0).toLongLong();
        // The count alone could hide a wrong deletion, so the next check looks for the very number
        // the editor was given.
        EXPECT_EQ(count("Protokol"), before + (c.saved ? 1 : 0));
        EXPECT_EQ(count("Protokol", "\"Id\" = ?", {Value::integer(id)}), c.saved ? 1 : 0);
        EXPECT_EQ(listed().contains(id), c.saved);
    }
}

// Goes through the same steps with the real editor, so the list and the editor are tested
// together.
TEST_F(ProtokolListTest, TheEditorsSaveShowsInTheRowAndACancelledAddLeavesNothing)
{
    person(1, 1, "Петров Пётр");
    material(1, 1, 1, QDate(2010, 3, 10), {{"ProtokolNomer", Value::text("1")}});
    ui::VW_Protokol* w = open();
    ASSERT_NE(w, nullptr);
    // F3, a new number, "Сохранить": the list's row shows it.
    uitest::whenModal([](QWidget* m) {
        QApplication::setActiveWindow(m);
        auto* number = m->findChild<ui::read_textbox*>("txtProtokolNomer");
        ASSERT_NE(number, nullptr);
        number->setFocus();
        QCoreApplication::processEvents();
        number->selectAll();
        uitest::typeText(number, "15-В");
        QTest::mouseClick(m->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    // The handler above does its typing and saving during this key press; when it returns, the
    // list should already be up to date.
    QTest::keyClick(w->grid(), Qt::Key_F3);
    engine::Alias* c = alias("VW_Protokol");
    // The row is located again, as the refresh after the save may have moved the alias.
    ASSERT_TRUE(c->locate("\"Id\" = 1") && c->found());
    EXPECT_EQ(c->field("ProtokolNomer").toString().trimmed(), "15-В");
    EXPECT_EQ(stored("Protokol", 1, "ProtokolNomer").toString().trimmed(), "15-В");
    // An add whose editor is cancelled: no empty material anywhere.
    const qint64 before = count("Protokol");
    // Two handlers are set before the one key press: the add shows the kind pop-up first and opens
    // the editor after it.
    whenPopup([](QMenu* m) { chooseBar(m, ui::kTypeAdult); });
    uitest::whenModal(
        [](QWidget* m) {
            EXPECT_EQ(m->objectName(), "ofrmListEditProtokol");
            QTest::mouseClick(m->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        },
        400);
    QTest::keyClick(w->grid(), Qt::Key_F6);
    EXPECT_EQ(count("Protokol"), before);
    EXPECT_EQ(listed(), QList<qint64>{1});
}

// A kind whose editing window is already open cannot be chosen a second time; the other kinds stay
// available.
TEST_F(ProtokolListTest, TheKindPopUpDisablesTheKindsWhoseWindowsAreOpen)
{
    // A plain form with the object name of the minors' window is enough, so no real editor is
    // needed.
    ui::oform children("ofrmListEditChildren");
    children.show();
    QStringList enabled;
    int chosen = -1;
    whenPopup([&](QMenu* m) {
        // Separators are actions too and have to be skipped before the texts are gathered.
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->isEnabled()) enabled << a->text();
        chooseBar(m, ui::kTypeOther);
    });
    // Returns once the handler has chosen an entry; the third kind, "Прочие", gives 3.
    chosen = ui::TypePerson();
    EXPECT_EQ(enabled, (QStringList{"Взрослый", "Прочие"}));
    EXPECT_EQ(chosen, 3);
    children.close();
}

// Opens the print menu once for each of three commands and checks which rows each one is given.
TEST_F(ProtokolListTest, ThePrintMenuOffersTheLettersNoticesAndGroupResolutions)
{
    person(1, 1, "Петров Пётр");
    person(2, 1, "Иванов Иван");
    material(1, 1, 1, QDate(2010, 3, 10));
    material(2, 1, 2, QDate(2010, 3, 11));
    // Of the three resolutions, the menu takes the one of type GROUP that is not annulled, with
    // its name trimmed. The next has no type, and the last is of the right type but added as
    // annulled.
    add("HB_PostanovilDot",
        {{"Id", Value::integer(5)}, {"Name", Value::text(" Групповое ")}, {"Type", Value::text("GROUP")}});
    add("HB_PostanovilDot", {{"Id", Value::integer(6)}, {"Name", Value::text("Без типа")}});
    add("HB_PostanovilDot",
        {{"Id", Value::integer(7)}, {"Name", Value::text("Аннулировано")}, {"Type", Value::text("GROUP")}},
        true);
    ui::VW_Protokol* w = open();
    ASSERT_NE(w, nullptr);
    QVariantList inquiry, f199, group;
    // The inquiry is replaced as a form, the two prints below as commands; each replacement keeps
    // its arguments for the checks at the end.
    ui::registerForm("prnZaprosPerson", "ofrmZapros", [&](const ui::FormArgs& a) {
        inquiry = a;
        return QVariant();
    });
    ui::registerCommand("prnF199", [&](const ui::FormArgs& a) {
        f199 = a;
        return QVariant();
    });
    ui::registerCommand("prnPostanovil", [&](const ui::FormArgs& a) {
        group = a;
        return QVariant();
    });
    // Stands in for the choice of an output by handing back its second argument, so the print goes
    // on without another menu.
    ui::registerCommand("WordListMenu", [](const ui::FormArgs& a) { return a.value(1); });
    // The second row marked; the current row stays the first.
    engine::Alias* c = alias("VW_Protokol");
    ASSERT_TRUE(c->locate("\"Id\" = 2") && c->found());
    // A row counts as marked when its GridForeColor is the viewer's blue, so the test marks it by
    // setting the field.
    ASSERT_TRUE(c->setField("GridForeColor", Value::integer(ui::viewer::kBlue)));
    ASSERT_TRUE(c->locate("\"Id\" = 1") && c->found());
    // The alias was moved in code, so the grid is brought to the same row before the key press,
    // which works on the grid's current one.
    w->grid()->syncToAlias();
    for (const QString& bar : {ui::VW_Protokol::kInquiry, ui::VW_Protokol::kF199, QString("Групповое")}) {
        SCOPED_TRACE(bar.toStdString());
        whenPopup([&](QMenu* m) {
            EXPECT_EQ(barTexts(m),
                      (QStringList{"Печатать все записи", "-", "Печатать помеченные записи", "-",
                                   "Запрос по нарушителю", "Уведомление Ф.199", "-", "Групповое"}));
            chooseBar(m, bar);
        });
        QTest::keyClick(w->grid(), Qt::Key_P, Qt::ControlModifier);
    }
    EXPECT_EQ(inquiry.value(0).toLongLong(), 1); // the current row's person, marks aside
    // The notice gets the marked material as a quoted number and leaves out the current one,
    // material 1.
    EXPECT_EQ(f199.value(0).toString(), "'2'");
    // The values are read by position next, so the number of arguments has to be right first.
    ASSERT_EQ(group.size(), 3);
    EXPECT_EQ(group.value(0).toString(), "'2'");
    // The resolution is passed by its handbook number, 5, and not by the name shown in the menu.
    EXPECT_EQ(group.value(1).toDouble(), 5.0);
    EXPECT_EQ(group.value(2).toString(), "GROUP");
}

} // namespace
