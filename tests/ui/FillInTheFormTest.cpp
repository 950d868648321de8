// Record value templates: "В шаблон" stores what the boxes beside the container hold in their
// text forms, a cancelled name box stores nothing, "Из шаблона" offers the table's templates and
// writes the chosen one into the current row without committing it.
#include "UiTestSupport.h"

#include "core/Lookups.h"
#include "ui/controls/chk.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/forms/fillintheform.h"
#include "ui/forms/oform.h"
#include "ui/forms/selectform.h"
#include "ui/grid/ogrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;
using uitest::whenModal;

// Drives a card window through mouse and keyboard to check how its values become a named template
// and how a template goes back into a record. The fixture creates the two template tables, the
// card table and a town handbook, and builds a window with bound boxes and the template container.
// Saving adds a row to ListDefaultValue and one row per stored value to DefaultValue, joined by
// IdListDefaultValue; filling opens a picker and sets the chosen values on the current card row.
// Because Card is row-buffered, tests commit with UpdateRecord where they need to tell stored data
// from pending changes.
class FillInTheFormTest : public uitest::UiTest
{
  protected:
    // Tables are created, opened and filled before a window exists, since the boxes of makeForm
    // bind to the Card alias by name.
    void SetUp() override
    {
        UiTest::SetUp();
        ui::registerPickerForms();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        ASSERT_NE(db, nullptr);
        // The template tables as their images define them.
        engine::Schema list;
        list.append(Field::make("Id", FieldType::Integer));
        list.append(Field::make("Name", FieldType::Character, 100));
        list.append(Field::make("Table", FieldType::Character, 30));
        engine::Schema values;
        values.append(Field::make("Id", FieldType::Integer));
        values.append(Field::make("IdListDefaultValue", FieldType::Integer));
        values.append(Field::make("Table", FieldType::Character, 30));
        values.append(Field::make("Field", FieldType::Character, 128));
        // A memo has no fixed width, so a stored value may be as long as the note it came from.
        values.append(Field::make("Value", FieldType::Memo));
        // The edited table and the handbook its lookup refers to.
        engine::Schema cards;
        cards.append(Field::make("Id", FieldType::Integer));
        cards.append(Field::make("FIO", FieldType::Character, 40));
        cards.append(Field::make("DateR", FieldType::Date));
        cards.append(Field::make("Summa", FieldType::Numeric, 12, 2));
        cards.append(Field::make("Minor", FieldType::Logical));
        cards.append(Field::make("Note", FieldType::Memo));
        cards.append(Field::make("IdHB_Town", FieldType::Integer));
        // A one-digit number used as a yes/no mark; it lets a check box be tested on a column that
        // is not logical.
        cards.append(Field::make("Flag", FieldType::Numeric, 1));
        engine::Schema town;
        town.append(Field::make("Id", FieldType::Integer));
        town.append(Field::make("Name", FieldType::Character, 40));
        // The four tables are treated alike: created, given a tag on Id, opened under their own
        // name and put into row buffering. The tag is what templates() later orders by.
        for (const auto& [name, schema] :
             {std::pair{QStringLiteral("ListDefaultValue"), list},
              std::pair{QStringLiteral("DefaultValue"), values}, std::pair{QStringLiteral("Card"), cards},
              std::pair{QStringLiteral("HB_Town"), town}}) {
            ASSERT_TRUE(db->createTable(name, schema, name));
            ASSERT_TRUE(db->createTag(name, "Index On Id Tag Id"));
            engine::Alias* a = s.use(name);
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            // With row buffering a change stays pending until it is committed, which is what lets
            // the tests check hasPendingChange after filling.
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        ASSERT_TRUE(s.alias("HB_Town")->appendRows(
            {{Value::integer(1), Value::text("Новгород")}, {Value::integer(2), Value::text("Тверь")}}));
        // The values follow the order of the cards schema, with just the key filled in. A column
        // added to that schema needs its value here at the same place.
        const auto blank = [](qint64 id) {
            return QVector<Value>{Value::integer(id), Value::text(""),       Value::date(QDate()),
                                  Value::number(0),   Value::logical(false), Value::text(""),
                                  Value::integer(0),  Value::number(0)};
        };
        // Two rows: most templates are saved from the first, and the second stays blank so that
        // what a filling wrote there can be recognised.
        ASSERT_TRUE(card()->appendRows({blank(1), blank(2)}));
        card()->goTop();
        core::globals().pcBriefName = QStringLiteral("Quorvel");
    }
    void TearDown() override
    {
        // The window goes before the base class tears down, while the alias its boxes are bound to
        // still exists. It owns its child controls, so they are not deleted one by one, and
        // deleting a null form after a failed set-up does nothing.
        delete form;
        UiTest::TearDown();
    }

    engine::Alias* card() { return core::session().alias("Card"); }

    // A card window: boxes for each column, a lookup of the town and the template container.
    void makeForm(const QString& alias = QStringLiteral("Card"))
    {
        form = new ui::oform(QStringLiteral("ofrmCardTest"));
        form->setWindowTitle(QStringLiteral("Карточка"));
        auto* grid = new QGridLayout(form);
        int row = 0;
        // The row advances only with the second widget, so the caption and its box share one grid
        // row. The check boxes carry their own caption and are added without this helper.
        const auto place = [&](const QString& caption, QWidget* w) {
            grid->addWidget(new QLabel(caption, form), row, 0);
            grid->addWidget(w, row++, 1);
        };
        fio = new ui::read_textbox(form, QStringLiteral("txtFIO"));
        fio->setControlSource("Card.FIO");
        place(QStringLiteral("Фамилия, имя, отчество"), fio);
        dateR = new ui::read_textbox(form, QStringLiteral("txtDateR"));
        dateR->setControlSource("Card.DateR");
        place(QStringLiteral("Дата рождения"), dateR);
        summa = new ui::read_textbox(form, QStringLiteral("txtSumma"));
        summa->setControlSource("Card.Summa");
        place(QStringLiteral("Сумма штрафа"), summa);
        minor = new ui::chk(form, QStringLiteral("chkMinor"), QStringLiteral("Несовершеннолетний"));
        minor->setControlSource("Card.Minor");
        grid->addWidget(minor, row++, 1);
        flag = new ui::chk(form, QStringLiteral("chkFlag"), QStringLiteral("Отметка (число)"));
        flag->setControlSource("Card.Flag");
        grid->addWidget(flag, row++, 1);
        // The lookup writes the Id of a town into Card.IdHB_Town while showing its name. Its
        // settings are assigned here and put to use by Init() further down.
        town = new ui::select(form, QStringLiteral("selTown"));
        town->Table_Out = "HB_Town";
        town->Field_In = "Card.IdHB_Town";
        town->Field_Out = "Id";
        town->Field_Show = "!Name";
        town->Form_Name = QString();
        place(QStringLiteral("Город"), town);
        note = new ui::read_editbox(form, QStringLiteral("edtNote"));
        note->setControlSource("Card.Note");
        note->setMinimumHeight(60);
        place(QStringLiteral("Примечание"), note);
        // The alias given here is the table the templates belong to; an empty one makes the
        // container unusable, which one of the tests relies on.
        tpl = new ui::fillintheform(form, alias);
        grid->addWidget(tpl, row++, 1, Qt::AlignRight);
        form->resize(480, 320);
        // Init comes after the lookup's properties are set and before the window is shown.
        town->Init();
        form->show();
        // The window is made active and its events are processed so that the keys the tests send
        // reach boxes that can take the focus.
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
    }

    static void typeInto(QWidget* box, const QString& text)
    {
        // Focus is set first, as it would be for a user; moving on to another box then ends the
        // editing of this one.
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier); // what is typed replaces the whole text
        uitest::typeText(box, text);
    }

    // Clicks "В шаблон" and answers the name box with `name`, or cancels it (Esc) when null.
    void saveTemplate(const std::optional<QString>& name)
    {
        bool asked = false;
        // The handler is registered before the click, because the click opens a modal box and does
        // not return until that box is closed.
        whenModal([&](QWidget* m) {
            asked = m->objectName() == ui::fillintheform::kNameBox &&
                    m->windowTitle() == "Введите наименование шаблона";
            auto* edit = m->findChild<QLineEdit*>(ui::fillintheform::kNameEdit);
            ASSERT_NE(edit, nullptr);
            uitest::screenshot(m, "fillintheform-name");
            // A null name means cancelling; an empty string is another case, accepting the box
            // with nothing typed.
            if (!name) {
                QTest::keyClick(edit, Qt::Key_Escape);
                return;
            }
            uitest::typeText(edit, *name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(tpl->Save, Qt::LeftButton);
        // Fails if no box appeared, or if it had another object name or title, since the handler
        // is the one place that sets the flag.
        EXPECT_TRUE(asked);
    }

    // Clicks "Из шаблона"; `choose` acts on the open picker (it is cancelled if left open).
    void fillTemplate(std::function<void(ui::selectform&)> choose)
    {
        bool opened = false;
        // As with the name box, the handler has to be in place before the click that opens the
        // picker.
        whenModal([&](QWidget* m) {
            auto* f = qobject_cast<ui::selectform*>(m);
            ASSERT_NE(f, nullptr);
            opened = true;
            choose(*f);
            // A callback may merely look at the picker. Closing it here ends the modal loop, which
            // would otherwise keep the click from returning.
            if (f->isVisible()) f->Cancel();
        });
        QTest::mouseClick(tpl->Fill, Qt::LeftButton);
        EXPECT_TRUE(opened);
    }

    // The stored templates: (Id, Name, Table) rows in key order.
    static QVector<QStringList> templates()
    {
        QVector<QStringList> out;
        engine::Alias* a = core::session().alias("ListDefaultValue");
        // Ordering by the Id tag makes the result independent of the physical order of the rows.
        a->setOrder("Id");
        for (a->goTop(); !a->eof(); a->skip())
            out.append({a->field("Id").toString(), a->field("Name").toString().trimmed(),
                        a->field("Table").toString().trimmed()});
        return out;
    }

    // The values stored for a template, field -> text.
    static QMap<QString, QString> valuesOf(qint64 id)
    {
        QMap<QString, QString> out;
        engine::Alias* a = core::session().alias("DefaultValue");
        for (a->goTop(); !a->eof(); a->skip()) {
            // Values of the different templates share one table, so rows belonging to another
            // template are passed over.
            if (a->field("IdListDefaultValue").toInt() != id) continue;
            EXPECT_EQ(a->field("Table").toString().trimmed(), "Card");
            // The value is not trimmed, unlike the field name, so surrounding blanks that reached
            // the table would show up in the comparison. The map sorts by field name, which is why
            // expected key lists are alphabetical.
            out.insert(a->field("Field").toString().trimmed(), a->field("Value").toString());
        }
        return out;
    }

    ui::oform* form = nullptr;
    ui::read_textbox* fio = nullptr;
    ui::read_textbox* dateR = nullptr;
    ui::read_textbox* summa = nullptr;
    ui::chk* minor = nullptr;
    ui::chk* flag = nullptr;
    ui::select* town = nullptr;
    ui::read_editbox* note = nullptr;
    ui::fillintheform* tpl = nullptr;
};

TEST_F(FillInTheFormTest, StoresYesAndAQuarterAndFillsThemBack)
{
    makeForm();
    uitest::screenshot(form, "fillintheform");
    EXPECT_EQ(tpl->Save->text(), "В шаблон");
    EXPECT_EQ(tpl->Fill->text(), "Из шаблона");
    typeInto(fio, QStringLiteral("  Иванов Пётр  "));
    // The digits are typed without separators; the stored text is nevertheless 05.03.2003.
    typeInto(dateR, QStringLiteral("05032003"));
    typeInto(summa, QStringLiteral("0,25"));
    minor->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(minor, Qt::Key_Space);
    // The town is set on the record directly, so the lookup has to be refreshed before it shows
    // the change.
    ASSERT_TRUE(card()->setField("IdHB_Town", Value::integer(2)));
    town->Refresh();
    typeInto(note, QStringLiteral("Живёт с бабушкой; \"особый\" случай"));
    saveTemplate(QStringLiteral("  Первый  "));

    ASSERT_EQ(templates(), (QVector<QStringList>{{"1", "Первый", "Card"}}));
    // Dates are stored as day.month.year, the amount with a decimal comma, a ticked box as "ДА"
    // and the lookup as its key 2, not as the town's name. The outer blanks of the FIO are gone,
    // and the semicolon and quotation marks of the note come through unchanged.
    const QMap<QString, QString> expected{
        {"FIO", "Иванов Пётр"}, {"DateR", "05.03.2003"}, {"Summa", "0,25"},
        {"Minor", "ДА"},        {"IdHB_Town", "2"},      {"Note", "Живёт с бабушкой; \"особый\" случай"}};
    EXPECT_EQ(valuesOf(1), expected); // the unticked number box stores nothing

    // The first row is left as typed; the template goes onto the second, empty row.
    ASSERT_TRUE(core::UpdateRecord("Card"));
    ASSERT_TRUE(card()->go(2));
    ui::refreshBound(form);
    EXPECT_TRUE(summa->text().isEmpty() || summa->Value().isEmpty());
    fillTemplate([](ui::selectform& f) {
        // The picker shows just the one template, which is already current, so OK can be pressed
        // without choosing a row.
        EXPECT_EQ(f.oGrid->alias()->count(), 1);
        EXPECT_EQ(f.columnField(1), "Name");
        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
    });
    EXPECT_EQ(card()->recNo(), 2);
    EXPECT_TRUE(card()->hasPendingChange()); // applied, not stored: the editor's Save decides
    // Each text is turned back into its column's type: "05.03.2003" into a date, "0,25" into 0.25
    // and "ДА" into true.
    EXPECT_EQ(card()->field("FIO").toString().trimmed(), "Иванов Пётр");
    EXPECT_EQ(card()->field("DateR").toDate(), QDate(2003, 3, 5));
    EXPECT_DOUBLE_EQ(card()->field("Summa").toDouble(), 0.25);
    EXPECT_TRUE(card()->field("Minor").toBool());
    EXPECT_EQ(card()->field("IdHB_Town").toInt(), 2);
    EXPECT_EQ(card()->field("Note").toString(), "Живёт с бабушкой; \"особый\" случай");
    // The window shows what was applied.
    EXPECT_EQ(summa->text(), "0,25");
    EXPECT_TRUE(minor->isChecked());
    EXPECT_EQ(town->txtShow->text().trimmed(), "Тверь");
    // The cursors behind the picker and the filling are closed again, so the next filling can open
    // them under the same names.
    EXPECT_EQ(core::session().alias("tmpListDefaultValue"), nullptr);
    EXPECT_EQ(core::session().alias("tmpSelectDefaultValue"), nullptr);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(FillInTheFormTest, NumbersAreWrittenWithoutTrailingZeros)
{
    struct Case
    {
        double amount;
        const char* text;
    };
    // Zeros after the last significant decimal are dropped, and the comma too when nothing follows
    // it: 100.00 becomes "100" and 12.50 becomes "12,5". Thousands are not separated.
    const Case cases[] = {
        {100, "100"}, {0.25, "0,25"}, {12.5, "12,5"}, {-3.1, "-3,1"}, {1234567.89, "1234567,89"}};
    makeForm();
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(card()->setField("Summa", Value::number(c.amount)));
        ui::refreshBound(form);
        saveTemplate(QStringLiteral("Сумма"));
        // The tables start empty and template keys grow by one with each saving, so a simple count
        // gives the key of the one just made.
        ++id;
        // Comparing the whole map also shows that the other, empty columns of the row stored
        // nothing.
        EXPECT_EQ(valuesOf(id), (QMap<QString, QString>{{"Summa", c.text}}));
    }
}

TEST_F(FillInTheFormTest, EmptyValuesAreNotStored)
{
    makeForm();
    // A zero amount, an empty date, unticked boxes, no town and blank texts.
    typeInto(fio, QStringLiteral("   "));
    saveTemplate(QStringLiteral("Пустой"));
    // The template itself is still recorded, under its name; it merely has no value rows.
    ASSERT_EQ(templates().size(), 1);
    EXPECT_TRUE(valuesOf(1).isEmpty());
}

TEST_F(FillInTheFormTest, TheNameBoxDecidesWhetherATemplateIsMade)
{
    makeForm();
    typeInto(fio, QStringLiteral("Сидоров"));
    saveTemplate(std::nullopt); // Esc: nothing at all is stored
    EXPECT_TRUE(templates().isEmpty());
    EXPECT_EQ(core::session().alias("DefaultValue")->count(), 0);

    saveTemplate(QString()); // OK on an empty name: a template without a name
    ASSERT_EQ(templates(), (QVector<QStringList>{{"1", "", "Card"}}));
    // The key is 1 although this was the second attempt, so the cancelled one used up no number.
    EXPECT_EQ(valuesOf(1), (QMap<QString, QString>{{"FIO", "Сидоров"}}));
}

TEST_F(FillInTheFormTest, NoSaveLeavesOutItsFieldWhateverTheLetterCase)
{
    struct Case
    {
        const char* noSave;
        QStringList stored;
    };
    // NoSave lists field names in quotation marks, and letter case is ignored: "summa" in quotes
    // leaves out Summa, so FIO alone is stored. The quoted asterisk matches neither field and
    // leaves both in.
    const Case cases[] = {
        {"\"*\"", {"FIO", "Summa"}},
        {"\"summa\"", {"FIO"}},
        {"\"FIO\"", {"Summa"}},
        {"summa", {"FIO", "Summa"}}, // a name not between quotation marks names no field
    };
    makeForm();
    typeInto(fio, QStringLiteral("Петров"));
    typeInto(summa, QStringLiteral("7"));
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noSave);
        // The property is changed on the existing container, so it is consulted at each saving and
        // not just when the window is built.
        tpl->NoSave = QString::fromUtf8(c.noSave);
        saveTemplate(QStringLiteral("Шаблон"));
        ++id;
        EXPECT_EQ(valuesOf(id).keys(), c.stored);
    }
}

TEST_F(FillInTheFormTest, AnAutoFillBoxStoresItsExpressionAndFillTakesItsValueThen)
{
    makeForm();
    // The boxes are empty here, yet they get stored: an AutoFill expression counts as content, and
    // an equals sign in front marks it as something to evaluate.
    dateR->AutoFill = QStringLiteral("DATE()");
    fio->AutoFill = QStringLiteral("pcNameUser");
    saveTemplate(QStringLiteral("Сегодня"));
    EXPECT_EQ(valuesOf(1), (QMap<QString, QString>{{"DateR", "=DATE()"}, {"FIO", "=pcNameUser"}}));

    // The name is set after the saving, so finding "Инспектор" in the record proves that the
    // expression is evaluated when filling.
    core::globals().pcNameUser = QStringLiteral("Инспектор");
    fillTemplate([](ui::selectform& f) { QTest::mouseClick(f.cmdOk, Qt::LeftButton); });
    EXPECT_EQ(card()->field("DateR").toDate(), QDate::currentDate());
    EXPECT_EQ(card()->field("FIO").toString().trimmed(), "Инспектор");
    EXPECT_EQ(dateR->text(), engine::formatDate(QDate::currentDate()));
}

TEST_F(FillInTheFormTest, FillOffersOnlyTheTablesTemplatesByName)
{
    makeForm();
    typeInto(fio, QStringLiteral("Бета-значение"));
    // "Бета" is saved first and "альфа" second, so an offer in key order would show them the wrong
    // way round.
    saveTemplate(QStringLiteral("Бета"));
    typeInto(fio, QStringLiteral("Альфа-значение"));
    saveTemplate(QStringLiteral("альфа"));
    // A template of another table, stored with its table's name in other letters.
    core::session()
        .alias("ListDefaultValue")
        ->append(
            {{"Id", Value::integer(50)}, {"Name", Value::text("Чужой")}, {"Table", Value::text("Person")}});
    // The foreign template is committed so that the picker finds it in the table; it has to be
    // left out because its table is Person.
    ASSERT_TRUE(core::UpdateRecord("ListDefaultValue"));
    ASSERT_TRUE(core::UpdateRecord("Card"));
    ASSERT_TRUE(card()->go(2));
    ui::refreshBound(form);

    QStringList offered;
    fillTemplate([&](ui::selectform& f) {
        engine::Alias* c = f.oGrid->alias();
        for (c->goTop(); !c->eof(); c->skip())
            offered << c->field("Name").toString().trimmed();
        // Reading the names left the cursor past the last row. It goes back to the first and the
        // grid follows it, so that one press of Down lands on the second name, "Бета".
        c->goTop();
        f.oGrid->syncToAlias();
        QTest::keyClick(f.oGrid, Qt::Key_Down);
        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
    });
    // The order ignores letter case: by character code the capital "Б" would come before the small
    // "а".
    EXPECT_EQ(offered, (QStringList{"альфа", "Бета"}));
    EXPECT_EQ(card()->field("FIO").toString().trimmed(), "Бета-значение");
    EXPECT_EQ(fio->text().trimmed(), "Бета-значение");
}

TEST_F(FillInTheFormTest, FillWithoutTemplatesOrWithCancelAppliesNothing)
{
    makeForm();
    bool okDisabled = false;
    // The callback leaves the picker open and fillTemplate cancels it, so this covers both an
    // empty offer and leaving it without a choice.
    fillTemplate([&](ui::selectform& f) {
        uitest::screenshot(&f, "fillintheform-empty-picker");
        okDisabled = !f.cmdOk->isEnabled();
    });
    EXPECT_TRUE(okDisabled);
    EXPECT_FALSE(card()->hasPendingChange());

    typeInto(fio, QStringLiteral("Козлов"));
    saveTemplate(QStringLiteral("Козлов"));
    // The record now differs from the saved template and is committed, so both a changed name and
    // a pending change would reveal that a cancelled picker had applied something.
    ASSERT_TRUE(card()->setField("FIO", Value::text("Другой")));
    ASSERT_TRUE(core::UpdateRecord("Card"));
    fillTemplate([](ui::selectform& f) { QTest::mouseClick(f.cmdCancel, Qt::LeftButton); });
    EXPECT_EQ(card()->field("FIO").toString().trimmed(), "Другой");
    EXPECT_FALSE(card()->hasPendingChange());
}

TEST_F(FillInTheFormTest, AContainerWithoutATableIsDisabled)
{
    makeForm(QString());
    EXPECT_FALSE(tpl->Save->isEnabled());
    EXPECT_FALSE(tpl->Fill->isEnabled());
    // The method is called directly, because a disabled button ignores clicks. It returns 0, and
    // no template row is made.
    EXPECT_EQ(tpl->SaveTemplate(), 0);
    EXPECT_TRUE(templates().isEmpty());
}

TEST_F(FillInTheFormTest, ApplyingSkipsDeletedValuesAndReadsYesIntoANumberAsOne)
{
    makeForm();
    flag->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(flag, Qt::Key_Space); // a check box bound to a 0/1 number
    typeInto(fio, QStringLiteral("Лебедев"));
    saveTemplate(QStringLiteral("Отметка"));
    // The check box decides the stored text, not the column: a numeric 1 is written as "ДА", just
    // as for a logical column.
    EXPECT_EQ(valuesOf(1), (QMap<QString, QString>{{"FIO", "Лебедев"}, {"Flag", "ДА"}}));
    // A value row marked deleted is not applied, even while deleted rows are shown.
    engine::Alias* values = core::session().alias("DefaultValue");
    // The stored field name is padded to its width, so it is trimmed for the comparison.
    ASSERT_TRUE(values->locate("trim(\"Field\") = 'FIO'"));
    ASSERT_TRUE(values->deleteRow());
    ASSERT_TRUE(core::UpdateRecord("DefaultValue"));
    // With deleted rows shown, a scan of the table meets the deleted FIO row again, so the filling
    // has to pass over it by its own check.
    core::session().setShowDeleted(true);

    ASSERT_TRUE(core::UpdateRecord("Card"));
    ASSERT_TRUE(card()->go(2));
    // The table is named in other letters than the template stored it.
    core::DefaultValue(QStringLiteral("CARD"), 1);
    // "ДА" read into a number gives 1. Row 2 had a zero here, so the value can only come from the
    // template.
    EXPECT_EQ(card()->field("Flag").toInt(), 1);
    // Row 2 began with a blank FIO, so "Лебедев" would appear here if the deleted value row had
    // been applied.
    EXPECT_EQ(card()->field("FIO").toString().trimmed(), "");
}

} // namespace
