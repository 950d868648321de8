// Opening the organisations handbook in a split month: the organisations of the neighbouring
// months come in only after the user agrees, all together.
#include "MyOrganTestSupport.h"

#include "ui/month/Enterprise.h"

using namespace orgtest;

namespace {

class EnterpriseHandbookMerge : public OrganisationsTest
{
  protected:
    // Current month: 1 present, 2 marked deleted. Previous: 3 only there, 5 in both, 6 removed,
    // 7 deleted, 2 (deleted here), 8 twice (the last row wins). Next: 4 only there, 5 in both.
    void SetUp() override
    {
        OrganisationsTest::SetUp();
        ASSERT_TRUE(addRows("Public", "Enterpr", {org(1, "Своя"), org(2, "Удалённая здесь")}, {false, true}));
        neighbour("2024_04", {org(3, "Прошлая"), org(5, "Обе прошлого"), org(6, "Снятая", " x"), org(7, "Стёртая"),
                              org(2, "Удалённая здесь"), org(8, "Старое имя"), org(8, "Новое имя")},
                  {false, false, false, true});
        neighbour("2024_06", {org(4, "Будущая"), org(5, "Обе будущего")});
        openAliases();
    }
};

TEST_F(EnterpriseHandbookMerge, AddsTheNeighboursOnlyAfterYes)
{
    const QStringList before{"1 Своя", "2 Удалённая здесь x"};
    struct Case
    {
        const char* name;
        bool split;
        QList<bool> answers;
        int questions;
        QStringList after;
    };
    const QVector<Case> cases{
        {"split off", false, {true}, 0, before},
        {"answered no", true, {false}, 1, before},
        {"answered yes", true, {true}, 1,
         before + QStringList{"3 Прошлая", "5 Обе прошлого", "8 Новое имя", "4 Будущая"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::globals().plSplitMonth = c.split;
        ui.questions.clear();
        ui.answers = c.answers;
        EXPECT_TRUE(ui::forms::UpdateHB());
        EXPECT_EQ(ui.questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(ui.questions.first(), ui::forms::kMergeQuestion.arg(4));
        }
        EXPECT_EQ(organisations(), c.after);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("; ").toStdString();
    }
    // Once merged there is nothing left to offer, so the next opening asks nothing.
    ui.questions.clear();
    EXPECT_TRUE(ui::forms::UpdateHB());
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(ui::forms::UpdateHBCandidates(), 0);
}

TEST_F(EnterpriseHandbookMerge, LeavesTheFilterClearedAndTheDeletedSettingAsItWas)
{
    engine::Alias* e = core::session().alias("Enterprise");
    ASSERT_TRUE(e->setFilter("\"Id\" = 1"));
    core::session().setShowDeleted(false);
    ui.answers = {true};
    EXPECT_TRUE(ui::forms::UpdateHB());
    EXPECT_TRUE(e->filter().isEmpty());
    EXPECT_FALSE(core::session().showDeleted());
    EXPECT_EQ(e->count(), 5); // four added, the one present; the deleted row not counted
}

TEST_F(EnterpriseHandbookMerge, AMonthWithoutTheFileIsSkipped)
{
    QDir(QFileInfo(core::month::monthContainerPath("Public", "2024_06", QString())).path()).removeRecursively();
    ui.answers = {true};
    EXPECT_TRUE(ui::forms::UpdateHB());
    EXPECT_EQ(ui.questions, QStringList{ui::forms::kMergeQuestion.arg(3)});
    EXPECT_EQ(organisations(),
              (QStringList{"1 Своя", "2 Удалённая здесь x", "3 Прошлая", "5 Обе прошлого", "8 Новое имя"}));
}

// When the write fails part way, nothing of either month stays.
TEST_F(EnterpriseHandbookMerge, AFailedWriteAddsNothing)
{
    engine::Container* c = core::session().container("Public");
    // The next month's row 4 collides with a unique key that the write meets only in its second step.
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(core::session().execute(
        QStringLiteral("CREATE UNIQUE INDEX \"Public\".tmp_unique_name ON \"_t_Enterpr\" (\"BriefName\")")))
        << core::session().lastError().toStdString();
    ASSERT_TRUE(addRows("Public", "Enterpr", {org(9, "Будущая")}));
    ui.answers = {true};
    EXPECT_FALSE(ui::forms::UpdateHB());
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(organisations(), (QStringList{"1 Своя", "2 Удалённая здесь x", "9 Будущая"}));
}

TEST_F(EnterpriseHandbookMerge, CaptionNamesTheRowAndItsDeletionMark)
{
    core::session().setShowDeleted(true);
    engine::Alias* e = core::session().alias("Enterprise");
    ASSERT_TRUE(e->seek(Value::number(1), "Id"));
    EXPECT_EQ(ui::forms::enterpriseCaption(), "Справочник организаций (Своя)");
    ASSERT_TRUE(e->seek(Value::number(2), "Id"));
    EXPECT_EQ(ui::forms::enterpriseCaption(), "Справочник организаций (Удалённая здесь) (Помечен на удаление)");
}

} // namespace
