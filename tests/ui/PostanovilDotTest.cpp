// The resolution templates handbook: the list of one type in name order, new rows of that type,
// deletion by marking and restoring, and the edit dialogs with their template button.
#include "PatternTestSupport.h"

#include "core/Globals.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/documents/PostanovilDot.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QPushButton>
#include <QTest>

namespace {

using templatestest::TemplatesTest;

// Four templates for the handbook's list: three of the group type, one of them marked as deleted,
// and one without a type. stored() and storedDeleted() look past the form into the table, so the
// tests check what was saved and not what is displayed.
class PostanovilDotTest : public TemplatesTest
{
  protected:
    void SetUp() override
    {
        TemplatesTest::SetUp();
        addResolution(1, "Постановление о штрафе", "Штраф", "GROUP");
        // The type in small letters with a trailing blank must still count as GROUP.
        addResolution(2, "Административное", "Админ.dot", "group ");
        addResolution(3, "Одиночное", "Одно", "");
        addResolution(4, "Вынесенное", "Вын", "GROUP", true);
    }
    ui::HB_PostanovilDot* openList(const QString& type)
    {
        ui::openForm("HB_PostanovilDot", {type});
        // The cast is not checked at run time; the window name is what vouches for the class. Null
        // stays null, so the caller must test the result.
        auto* w = static_cast<ui::HB_PostanovilDot*>(ui::findWindow(ui::HB_PostanovilDot::kName));
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Takes the first column in the order of the grid's model, so a comparison checks the sorting
    // as well as the content. Blanks around a name are dropped.
    QStringList names(ui::HB_PostanovilDot* w)
    {
        QStringList out;
        QAbstractItemModel* m = child<ui::ogrid>(w, "grdList")->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString().trimmed();
        return out;
    }
    // Needs the alias HB_PostanovilDot to be open, as it asks that alias for the storage name. The
    // field name goes into the text of the query, the Id is bound as a parameter. An Id without a
    // row gives an empty QVariant.
    QVariant stored(qint64 id, const QString& field)
    {
        engine::Session& s = core::session();
        engine::Alias* t = s.alias("HB_PostanovilDot");
        engine::Alias* r = s.query(QStringLiteral("SELECT \"%1\" FROM %2 WHERE \"Id\" = ?")
                                       .arg(field, t->container()->storageName(t->tableName())),
                                   "_probe", {engine::Value::integer(id)});
        // The value is copied out before the cursor _probe is closed on the next line.
        const QVariant v = r && !r->eof() ? QVariant(r->field(0).toString()) : QVariant();
        s.close("_probe");
        return v;
    }
    // Deletion leaves the row in the table and sets _deleted. A count of 1 means that the row is
    // there and marked; an Id that does not exist gives false as well.
    bool storedDeleted(qint64 id)
    {
        engine::Session& s = core::session();
        engine::Alias* t = s.alias("HB_PostanovilDot");
        return s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE \"Id\" = %2 AND _deleted <> 0")
                            .arg(t->container()->storageName(t->tableName()))
                            .arg(id))
                   .toInt() == 1;
    }
};

TEST_F(PostanovilDotTest, TheGroupListShowsItsTypeInNameOrderAndANewRowOpensTheGroupDialog)
{
    // The leading blank and the small letters are on purpose: the window has to turn " group" into
    // "GROUP".
    ui::HB_PostanovilDot* w = openList(" group");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Печать постановлений");
    EXPECT_EQ(w->Type(), "GROUP");
    // Row 4 is marked as deleted and is listed all the same, while row 3 without a type is left
    // out.
    EXPECT_EQ(names(w), (QStringList{"Административное", "Вынесенное", "Постановление о штрафе"}));
    EXPECT_EQ(child<ui::ogrid>(w, "grdList")->model()->headerData(0, Qt::Horizontal).toString(),
              "Имя отчета");
    uitest::screenshot(w, "HB_PostanovilDot");

    QString seen;
    bool hasLine = false;
    uitest::whenModal([&](QWidget* d) {
        // What is typed is written back when the box loses the focus, which needs the window active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        seen = d->objectName();
        hasLine = d->findChild<ui::read_editbox*>("edtStr") != nullptr;
        uitest::screenshot(d, "HB_PostanovilDotEditGroup");
        auto* name = d->findChild<ui::read_textbox*>("txtName");
        name->setFocus();
        uitest::typeText(name, "Групповое");
        auto* str = d->findChild<ui::read_editbox*>("edtStr");
        // Moving the focus here also takes it from the name box, which writes the typed name back.
        str->setFocus();
        uitest::typeText(str, "[ФИО] [Дата]");
        d->close();
    });
    // Returns after the edit dialog has closed, so the checks below see the finished row.
    QTest::mouseClick(child<QPushButton>(w, "cmdAdd"), Qt::LeftButton);
    EXPECT_EQ(seen, ui::HB_PostanovilDotEdit::kGroupName);
    EXPECT_TRUE(hasLine);
    EXPECT_EQ(names(w),
              (QStringList{"Административное", "Вынесенное", "Групповое", "Постановление о штрафе"}));
    // The new row has become the current one and carries the type of the list, which nobody typed.
    // Its name sorts between "Вынесенное" and "Постановление о штрафе".
    const qint64 id = w->currentId();
    EXPECT_EQ(stored(id, "Type").toString().trimmed(), "GROUP");
    EXPECT_EQ(stored(id, "Str").toString(), "[ФИО] [Дата]");
}

TEST_F(PostanovilDotTest, TheSingleListEditsWithTheDialogWithoutTheLine)
{
    ui::HB_PostanovilDot* w = openList("");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(names(w), QStringList{"Одиночное"});
    QString seen;
    // Starts as true, so a dialog that never opened would fail the check below instead of passing
    // it.
    bool hasLine = true;
    uitest::whenModal([&](QWidget* d) {
        // What is typed is written back when the box loses the focus, which needs the window active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        seen = d->objectName();
        hasLine = d->findChild<ui::read_editbox*>("edtStr") != nullptr;
        uitest::screenshot(d, "HB_PostanovilDotEdit");
        d->close();
    });
    QTest::mouseClick(child<QPushButton>(w, "cmdEdit"), Qt::LeftButton);
    EXPECT_EQ(seen, ui::HB_PostanovilDotEdit::kName);
    EXPECT_FALSE(hasLine);
}

TEST_F(PostanovilDotTest, DeleteAsksOnAnUnmarkedRowAndRestoresAMarkedOneAtOnce)
{
    // In name order the rows are 2, 4 and 1, and the list opens on row 2. Row 4 carries its mark
    // from SetUp().
    ui::HB_PostanovilDot* w = openList("GROUP");
    ASSERT_NE(w, nullptr);
    // Current: "Административное" (2).
    ui.answers = {false};
    QTest::mouseClick(child<QPushButton>(w, "cmdDelete"), Qt::LeftButton);
    EXPECT_EQ(ui.questions, QStringList{"Вы действительно хотите удалить запись?"});
    EXPECT_FALSE(storedDeleted(2));
    // The same button again, now with "yes": row 2 is marked and the list moves on to row 4.
    ui.answers = {true};
    QTest::mouseClick(child<QPushButton>(w, "cmdDelete"), Qt::LeftButton);
    EXPECT_TRUE(storedDeleted(2));
    EXPECT_EQ(w->currentId(), 4); // the next row
    // The marked row 4 comes back without a question.
    ui.questions.clear();
    QTest::mouseClick(child<QPushButton>(w, "cmdDelete"), Qt::LeftButton);
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(storedDeleted(4));
    // Restoring, unlike deleting, stays on the row.
    EXPECT_EQ(w->currentId(), 4);
}

TEST_F(PostanovilDotTest, TheTemplateButtonLooksForTheNameWithItsExtensionAndOffersToCreateAMissingOne)
{
    struct Case
    {
        QString word, file;
    };
    // A name without an extension gets .dot, so "Штраф" becomes "Штраф.dot". An extension that is
    // there stays as written, capitals included, and a backslash becomes a slash.
    const QVector<Case> cases = {{"Штраф", "Штраф.dot"},
                                 {"Админ.DOT", "Админ.DOT"},
                                 {"Входящий материал\\Групповое", "Входящий материал/Групповое.dot"},
                                 {"Открытое.ott", "Открытое.ott"}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::resolutionTemplatePath(c.word), dir.path() + "/Шаблоны/" + c.file)
            << c.word.toStdString();

    QVariantList offered;
    ui::registerForm("CreateDot", "ofrmCreateDot", [&](const ui::FormArgs& args) {
        offered = args;
        return QVariant();
    });
    bool clicked = false;
    uitest::whenModal([&](QWidget* d) {
        auto* b = d->findChild<QPushButton*>("cmdWord");
        // A missing button leaves the flag false, and the dialog is still closed, so the test
        // fails instead of hanging.
        clicked = b && b->toolTip() == "Редактировать / создать шаблон";
        if (b) QTest::mouseClick(b, Qt::LeftButton);
        d->close();
    });
    // Opens the dialog directly for row 1, without the list. Its word is "Штраф" and the test
    // folder has no such file, so the button turns to the form CreateDot with the full path.
    ui::openForm("HB_PostanovilDotEditGroup", {QVariant(qint64(1))});
    EXPECT_TRUE(clicked);
    EXPECT_EQ(offered, (QVariantList{dir.path() + "/Шаблоны/Штраф.dot", false}));
}

} // namespace
