// The counting of the return of heard materials over a small hand-built set of materials: every
// family's counts and sums, the zero fill from the handbooks' codes and codes shared by rows.
#include "../core/startup/DeliveredFolder.h"
#include "UiTestSupport.h"

#include "ui/documents/StatFamilies.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using documents::StatCodes;
using documents::StatMaterial;
using documents::StatValue;

// Both ends belong to the period: the protest of m9 dated 31 March is counted, and so is the
// material heard on kFrom itself in the shared code test below.
const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31);

// A row of the handbook of material kinds, cut down to its report code and two marks. A "+" in
// statya lets materials of the kind into the article counts of steps 6 and 7; an empty mark keeps
// them out, which is why kZayavlenie and kRaport add nothing there.
struct Kind
{
    const char* code;
    const char* adm;
    const char* statya;
};
// A row of the handbook of decisions. The fines and the warning carry "+" in adm and their
// materials appear in the "адм.отв." families; kStop has no mark, and its material m3 is missing
// from them.
struct Decision
{
    const char* code;
    const char* adm;
};
// The kinds and decisions are shared by the materials below, so changing a mark here shifts the
// expected values of several families at once.
const Kind kProtokol{"[Протокол]", "+", "+"};
const Kind kZayavlenie{"[Заявление]", "", ""};
const Kind kRaport{"[Рапорт]", "+", ""}; // administrative, not counted by article
const Decision kFine{"[штраф]", "+"};
const Decision kFine2{"[Наложить штраф]", "+"};
const Decision kStop{"[Прекращено]", ""};
const Decision kWarning{"[предупреждение]", "+"};

// Builds a material with the fields every case needs; the optional ones, such as payment, protest
// or school, are set by the caller afterwards. The offender number chooses the column of the split
// families: 1 is н/с, 2 is в, 3 is пр, and 0 belongs to none of them.
StatMaterial material(qint64 id, int offender, const Kind& k, const char* from, const char* article,
                      const Decision& d, double summa, const QDate& hearing)
{
    StatMaterial m;
    m.id = id;
    // The id doubles as the person, so no two materials of the set share a person.
    m.person = id;
    m.kind = offender;
    // The literals are UTF-8 bytes in const char*, so they are converted explicitly before they
    // are compared with placeholders.
    m.kindCode = QString::fromUtf8(k.code);
    m.kindAdm = QString::fromUtf8(k.adm);
    m.kindStatya = QString::fromUtf8(k.statya);
    m.fromCode = QString::fromUtf8(from);
    m.articleCode = QString::fromUtf8(article);
    m.decisionCode = QString::fromUtf8(d.code);
    m.decisionAdm = QString::fromUtf8(d.adm);
    m.summa = summa;
    m.hearing = hearing;
    return m;
}

// The handbook codes from which the zero fill is made. Each list holds a code that no material of
// the set carries: [Ходатайство], [Прокуратура], [ст.7.27] and [Отложено]. Their placeholders must
// still appear, with 0.
StatCodes codes()
{
    StatCodes c;
    c.kinds = {"[Протокол]", "[Заявление]", "[Рапорт]", "[Ходатайство]"};
    c.froms = {"[ПДН]", "[ГИБДД]", "[Прокуратура]"};
    // Two article rows share one code.
    c.articles = {"[ст.20.1]", "[ст.20.1]", "[ст.6.24]", "[ст.5.35]", "[ст.7.27]"};
    // Two of these codes contain "штраф" in different wording, and "[предупреждение]" is also a
    // placeholder that a later family would write. Both overlaps are checked below.
    c.decisions = {"[штраф]", "[Наложить штраф]", "[Прекращено]", "[предупреждение]", "[Отложено]"};
    return c;
}

// The hand-built set. Seven materials are heard in March (m1 to m6 and m10); m7 and m9 were heard
// earlier and enter through their payment or protest date. Each one covers a particular branch, so
// a new material means recounting the expected table.
QVector<StatMaterial> materials()
{
    const QDate march(2024, 3, 10);
    QVector<StatMaterial> all;
    StatMaterial m1 = material(1, 1, kProtokol, "[ПДН]", "[ст.20.1]", kFine, 500, march);
    // The mark behind the two "без заработка" placeholders. No other material has it, so they show
    // 1 and 500,00 rather than the 2 fines and 600,00 of the whole н/с column.
    m1.noZarplata = true;
    m1.school = "Школа №5"; // studies, no work
    // The complaint is not marked as upheld, so it counts under "[Жалоба отклонена]". The protest
    // of m3 is treated alike.
    m1.complaintDate = QDate(2024, 3, 15);
    StatMaterial m2 = material(2, 2, kProtokol, "[ГИБДД]", "[ст.20.1]", kFine2, 1000, march);
    m2.work = "Завод"; // works, no study place
    m2.paidOn = QDate(2024, 3, 20);
    // This payment name sends the 1000 to "[оплачен через ССП]", while the name on m7 sends its
    // 700 to "[добровольно оплачен]"; together they give the 1700 of "[штраф оплачен]".
    m2.oplataName = "Исполнено через ССП";
    StatMaterial m3 = material(3, 2, kZayavlenie, "", "[ст.6.24]", kStop, 0, march);
    m3.protestDate = QDate(2024, 3, 5);
    StatMaterial m4 = material(4, 3, kProtokol, "", "[ст.6.24]", kWarning, 0, march);
    m4.work = "Не работает"; // a handbook place named so counts as no work
    StatMaterial m5 = material(5, 0, kProtokol, "", "[ст.20.1]", kFine, 200, march); // no offender kind
    StatMaterial m6 = material(6, 2, kProtokol, "", "[ст.20.1]", kFine, 300, march);
    m6.school = "Вечерняя школа"; // both studies and works: in none of the occupation counts
    m6.work = "Склад";
    // Heard earlier, paid in the period: only the payment families.
    StatMaterial m7 = material(7, 2, kProtokol, "", "[ст.20.1]", kFine, 700, QDate(2024, 2, 10));
    m7.paidOn = QDate(2024, 3, 2);
    m7.oplataName = "Добровольно";
    // Heard in January, protested in the period.
    StatMaterial m9 = material(9, 1, kProtokol, "", "[ст.20.1]", kWarning, 0, QDate(2024, 1, 10));
    m9.protestDate = QDate(2024, 3, 31);
    // The one satisfied protest. With m3 the family gives 2 protests, 1 satisfied and 1 rejected.
    m9.protestOk = true;
    // Its kind has adm "+" but no statya mark. So "[ст.5.35]" stays 0 in step 6, while "[адм.отв.
    // н/с ст.5.35]" and "[штраф ст.5.35]" both show 1. With neither school nor work set it also
    // gives the 1 of "[адм.отв. н/с (не уч не раб)]".
    StatMaterial m10 = material(10, 1, kRaport, "", "[ст.5.35]", kFine, 100, march);
    all << m1 << m2 << m3 << m4 << m5 << m6 << m7 << m9 << m10;
    return all;
}

// One expected output row. The value is compared as finished text, so the number format, the
// decimal comma and the currency suffix are checked together with the figure.
struct Expect
{
    int step;
    const char* placeholder;
    const char* value;
};

// Runs the whole calculation once per test over the same materials. The maps serve lookups by
// placeholder; the list keeps the order and any repetition, which the maps would hide because a
// later entry replaces an earlier one.
class StatFamiliesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        result = documents::statFamilies(materials(), codes(), kFrom, kTo);
        for (const StatValue& v : result) {
            values[v.placeholder] = v.value;
            steps[v.placeholder] = v.step;
        }
    }
    QList<StatValue> result;
    QMap<QString, QString> values;
    QMap<QString, int> steps;
};

// Checks figures that can be recounted by hand from materials(). Of the seven heard in March, five
// are [Протокол] (m1, m2, m4, m5, m6), one is [Заявление] and one is [Рапорт]. By offender they
// are 2 н/с (m1, m10), 3 в (m2, m3, m6) and 1 пр (m4); m5 has no offender kind and is missing from
// this split.
TEST_F(StatFamiliesTest, EveryFamilyCountsAndSumsItsMaterials)
{
    // The sums follow from the same set. All fines heard in the period are 500 + 1000 + 200 + 300
    // + 100 = 2100 over five materials. The в column takes 1000 + 300 = 1300 and the н/с column
    // 500 + 100 = 600, which leaves the 200 of m5 in the total but in no column. The 700 of m7 is
    // counted as paid, not as imposed.
    const Expect cases[] = {
        // material kinds, the unused kind filled with 0
        {4, "[Протокол]", "5"},
        {4, "[Заявление]", "1"},
        {4, "[Рапорт]", "1"},
        {4, "[Ходатайство]", "0"},
        // sources
        {5, "[ПДН]", "1"},
        {5, "[ГИБДД]", "1"},
        {5, "[Прокуратура]", "0"},
        // articles of the kinds counted by article; two rows of one code count together
        {6, "[ст.20.1]", "4"},
        {6, "[ст.6.24]", "1"},
        {6, "[ст.5.35]", "0"},
        {6, "[ст.7.27]", "0"},
        {7, "[н/с ст.20.1]", "1"},
        {7, "[в ст.20.1]", "2"},
        {7, "[пр ст.20.1]", "0"},
        {7, "[пр ст.6.24]", "1"},
        {7, "[в ст.6.24]", "0"},
        {7, "[н/с ст.5.35]", "0"},
        {8, "[всего н/с]", "2"},
        {8, "[всего в]", "3"},
        {8, "[всего пр]", "1"},
        {9, "[КДН н/с]", "0"},
        {9, "[КДН в]", "1"},
        {9, "[КДН пр]", "0"},
        {10, "[штраф]", "4"},
        {10, "[Наложить штраф]", "1"},
        {10, "[Прекращено]", "1"},
        {10, "[предупреждение]", "1"},
        {10, "[Отложено]", "0"},
        {11, "[прекращено н/с]", "0"},
        {11, "[прекращено в]", "1"},
        {11, "[прекращено пр]", "0"},
        // adults only, as the earlier returns counted it
        {12, "[адм.отв. ст.20.1]", "2"},
        {12, "[адм.отв. ст.6.24]", "0"},
        {12, "[адм.отв. ст.5.35]", "0"},
        {13, "[адм.отв. н/с]", "2"},
        {13, "[адм.отв. в]", "2"},
        {13, "[адм.отв. пр]", "1"},
        // by article whether counted by article or not
        {14, "[адм.отв. н/с ст.20.1]", "1"},
        {14, "[адм.отв. н/с ст.5.35]", "1"},
        {14, "[адм.отв. в ст.20.1]", "2"},
        {14, "[адм.отв. пр ст.6.24]", "1"},
        {14, "[адм.отв. пр ст.20.1]", "0"},
        {14, "[адм.отв. в ст.7.27]", "0"},
        {15, "[адм.отв. н/с (учится)]", "1"},
        {15, "[адм.отв. н/с (работает)]", "0"},
        {15, "[адм.отв. н/с (не уч не раб)]", "1"},
        {15, "[адм.отв. в (учится)]", "0"},
        {15, "[адм.отв. в (работает)]", "1"},
        {15, "[адм.отв. в (не уч не раб)]", "0"},
        {15, "[адм.отв. пр (учится)]", "0"},
        {15, "[адм.отв. пр (работает)]", "0"},
        {15, "[адм.отв. пр (не уч не раб)]", "1"},
        // two decision codes holding "штраф" count together; the fine paid for an earlier hearing does not
        {16, "[штраф количество]", "5"},
        {16, "[штраф сумма]", "2100,00 руб."},
        {17, "[штраф ст.20.1]", "4"},
        {17, "[штраф ст.5.35]", "1"},
        {17, "[штраф ст.6.24]", "0"},
        {18, "[штраф ст.20.1 в]", "2"},
        {18, "[штраф в]", "1300,00 руб."},
        {18, "[штраф ст.6.24 в]", "0"},
        {19, "[штраф ст.20.1 пр]", "0"},
        {19, "[штраф пр]", "0,00 руб."},
        {20, "[штраф ст.20.1 н/с]", "1"},
        {20, "[штраф ст.5.35 н/с]", "1"},
        {20, "[штраф н/с]", "600,00 руб."},
        {21, "[кол.штраф н/с без заработка]", "1"},
        {21, "[сум.штраф н/с без заработка]", "500,00 руб."},
        {22, "[добровольно оплачен]", "700,00 руб."},
        {23, "[оплачен через ССП]", "1000,00 руб."},
        {24, "[штраф оплачен]", "1700,00 руб."},
        // "[предупреждение]" is also the warning decision's code: the decisions' count took it first
        {25, "[предупреждение н/с]", "0"},
        {25, "[предупреждение в]", "0"},
        {25, "[предупреждение пр]", "1"},
        // protests and complaints by their own date, whenever heard
        {26, "[протест]", "2"},
        {26, "[протест удовлетворен]", "1"},
        {26, "[протест отклонен]", "1"},
        {27, "[Жалоба]", "1"},
        {27, "[Жалоба удовлетворена]", "0"},
        {27, "[Жалоба отклонена]", "1"},
    };
    for (const Expect& e : cases) {
        const QString p = QString::fromUtf8(e.placeholder);
        // QMap::value gives an empty string for a missing key, so presence is checked first to
        // tell a placeholder that was not written from one with a wrong value.
        ASSERT_TRUE(values.contains(p)) << e.placeholder;
        EXPECT_EQ(values.value(p), QString::fromUtf8(e.value)) << e.placeholder;
        // The step shows which family wrote the placeholder, which matters where two families
        // could produce the same one.
        EXPECT_EQ(steps.value(p), e.step) << e.placeholder;
    }
}

// Reads the raw list, since uniqueness and order are lost in the maps. A later family has to leave
// a placeholder alone once an earlier one has written it.
TEST_F(StatFamiliesTest, EachPlaceholderIsWrittenOnceInTheOrderOfTheFamilies)
{
    QSet<QString> seen;
    // The lowest step in the expected table is 4, so the first row is held to that bound.
    int step = 4;
    for (const StatValue& v : result) {
        EXPECT_FALSE(seen.contains(v.placeholder)) << v.placeholder.toStdString();
        seen.insert(v.placeholder);
        // Steps may repeat, because one family writes many placeholders, but they may not go back.
        EXPECT_GE(v.step, step) << v.placeholder.toStdString();
        step = v.step;
    }
    // The kind-0 material stays out of every per-kind placeholder: no "[ ...]" with an empty kind.
    for (const QString& p : seen)
        EXPECT_FALSE(p.startsWith("[ ") || p.contains("  ")) << p.toStdString();
}

// With no materials the placeholders can come only from the handbook codes and the fixed names.
// Counts must read "0" and sums "0,00 руб.", so that no placeholder of the sheet is left unfilled.
TEST(StatFamilies, WithoutMaterialsEveryPlaceholderGetsItsZero)
{
    const QList<StatValue> result = documents::statFamilies({}, codes(), kFrom, kTo);
    QMap<QString, QString> values;
    for (const StatValue& v : result)
        values[v.placeholder] = v.value;
    const std::pair<const char*, const char*> cases[] = {
        {"[Протокол]", "0"},
        {"[ст.20.1]", "0"},
        {"[в ст.7.27]", "0"},
        {"[всего пр]", "0"},
        {"[адм.отв. ст.6.24]", "0"},
        {"[адм.отв. в (учится)]", "0"},
        {"[штраф количество]", "0"},
        {"[штраф сумма]", "0,00 руб."},
        {"[штраф в]", "0,00 руб."},
        {"[штраф пр]", "0,00 руб."},
        {"[штраф н/с]", "0,00 руб."},
        {"[штраф ст.5.35 н/с]", "0"},
        {"[добровольно оплачен]", "0,00 руб."},
        {"[штраф оплачен]", "0,00 руб."},
        {"[предупреждение]", "0"},
        {"[протест отклонен]", "0"},
        {"[Жалоба]", "0"},
    };
    for (const auto& [p, v] : cases)
        EXPECT_EQ(values.value(QString::fromUtf8(p)), QString::fromUtf8(v)) << p;
    // The shared article code gives its placeholders once.
    EXPECT_EQ(result.count(StatValue{6, "[ст.20.1]", "0"}), 1);
}

// The first family to write a placeholder owns it, even when it wrote a zero. Here "[Общий]" is a
// kind code and a decision code, and the one material has it as its decision: step 4 writes 0, and
// the count of 1 that step 10 would give is dropped.
TEST(StatFamilies, ACodeSharedByTwoHandbooksKeepsTheValueOfTheFirstFamily)
{
    StatCodes c;
    c.kinds = {"[Общий]"};
    c.decisions = {"[Общий]", "[Решение]"};
    // The kind "[Другой]" is deliberately absent from c.kinds, to show that a code met on a
    // material gets its placeholder without being in the code list.
    StatMaterial m = material(1, 2, Kind{"[Другой]", "", ""}, "", "", Decision{"[Общий]", ""}, 0, kFrom);
    const QList<StatValue> result = documents::statFamilies({m}, c, kFrom, kTo);
    // Insert replaces an earlier entry, so if step 10 also wrote "[Общий]", its row would end up
    // here and the comparison with step 4 would fail.
    QMap<QString, StatValue> byPlaceholder;
    for (const StatValue& v : result)
        byPlaceholder.insert(v.placeholder, v);
    // The kinds' zero fill took the placeholder before the decisions counted: the sheet shows 0.
    EXPECT_EQ(byPlaceholder.value("[Общий]"), (StatValue{4, "[Общий]", "0"}));
    EXPECT_EQ(byPlaceholder.value("[Другой]"), (StatValue{4, "[Другой]", "1"}));
    EXPECT_EQ(byPlaceholder.value("[Решение]"), (StatValue{10, "[Решение]", "0"}));
}

// Fixes the text forms on their own: counts and amounts have no thousands separator, and amounts
// have a decimal comma and two digits even for zero.
TEST(StatFamilies, WritesCountsAndAmountsAsTheReturnShowsThem)
{
    EXPECT_EQ(documents::statCount(0), "0");
    EXPECT_EQ(documents::statCount(12345), "12345");
    EXPECT_EQ(documents::statAmount(0), "0,00 руб.");
    EXPECT_EQ(documents::statAmount(1234567.5), "1234567,50 руб.");
    // Inner brackets go as well as the outer pair. Article codes stand in this bare form inside
    // longer placeholders, as in "[в ст.20.1]".
    EXPECT_EQ(documents::bareCode("[адм [ст.20.1]]"), "адм ст.20.1");
}

// --- the materials and codes read from the tables ---

class StatLoadTest : public openertest::DeliveredFolderTest
{
  protected:
    // Lays down a small database in which each row is there to be taken or left out by the
    // loaders: codes with blanks, missing, repeated and deleted, and five materials around the
    // edges of March.
    void SetUp() override
    {
        uitest::app();
        DeliveredFolderTest::SetUp();
        using engine::Value;
        // The blanks around the code are intended: both loaders must hand it over trimmed, or it
        // would not match its placeholder.
        add("HB_ProtokolName", {{"Id", Value::integer(1)},
                                {"Name", Value::text("Протокол")},
                                {"KodeOtchet", Value::text(" [Протокол] ")},
                                {"Adm", Value::text("+")},
                                {"Statya", Value::text("+")}});
        // A kind without a report code has no placeholder to fill and must not reach
        // StatCodes::kinds.
        add("HB_ProtokolName", {{"Id", Value::integer(2)}, {"Name", Value::text("Без кода")}});
        add("HB_Statya", {{"Id", Value::integer(1)},
                          {"Name", Value::text("20.1")},
                          {"KodeOtchet", Value::text("[ст.20.1]")}});
        // Repeats the code of row 1. Both copies are expected in StatCodes::articles, since the
        // loader does not merge them; the calculation does.
        add("HB_Statya", {{"Id", Value::integer(2)},
                          {"Name", Value::text("20.1 ч.2")},
                          {"KodeOtchet", Value::text("[ст.20.1]")}});
        // The last argument marks the row deleted, so "[ст.1]" must be missing from the loaded
        // codes.
        add("HB_Statya",
            {{"Id", Value::integer(3)},
             {"Name", Value::text("удалена")},
             {"KodeOtchet", Value::text("[ст.1]")}},
            true);
        add("HB_Reshenie", {{"Id", Value::integer(1)},
                            {"Name", Value::text("Штраф")},
                            {"KodeOtchet", Value::text("[штраф]")},
                            {"Adm", Value::text("+")}});
        add("HB_Oplata", {{"Id", Value::integer(1)}, {"Name", Value::text("Добровольно")}});
        add("HB_School", {{"Id", Value::integer(1)}, {"Name", Value::text("Школа №5")}});
        add("HB_Work", {{"Id", Value::integer(1)}, {"Name", Value::text("Завод")}});
        add("Person",
            {{"Id", Value::integer(1)}, {"Children", Value::number(1)}, {"FIO", Value::text("Иванов")}});
        // Studied until the hearing, worked only afterwards.
        add("Employment", {{"Id", Value::integer(1)},
                           {"IdPerson", Value::integer(1)},
                           {"Date", Value::date(QDate(2023, 9, 1))},
                           {"IdHB_School", Value::integer(1)}});
        add("Employment", {{"Id", Value::integer(2)},
                           {"IdPerson", Value::integer(1)},
                           {"Date", Value::date(QDate(2024, 6, 1))},
                           {"IdHB_Work", Value::integer(1)}});
        // Adds the fields common to all five materials to those given. The list is taken by value,
        // so the shared `fined` is not changed by the appends. Every material belongs to person 1.
        const auto material = [this](qint64 id, const QDate& hearing, QVector<QPair<QString, Value>> more,
                                     bool deleted = false) {
            more << QPair<QString, Value>{"Id", Value::integer(id)}
                 << QPair<QString, Value>{"IdPerson", Value::integer(1)}
                 << QPair<QString, Value>{"Children", Value::number(1)}
                 << QPair<QString, Value>{"KomissDate", Value::date(hearing)};
            add("Protokol", more, deleted);
        };
        // The article is row 2, which shares its code with row 1, so the code is reached through a
        // row that is not the first with it.
        const QVector<QPair<QString, Value>> fined{{"IdHB_ProtokolName", Value::integer(1)},
                                                   {"IdHB_Statya", Value::integer(2)},
                                                   {"IdHB_Reshenie", Value::integer(1)},
                                                   {"Summa", Value::number(500)}};
        material(1, QDate(2024, 3, 5), fined);
        material(2, QDate(2024, 3, 6), fined, true); // marked deleted
        material(3, QDate(2024, 1, 6),
                 fined + QVector<QPair<QString, Value>>{
                             {"IdHB_Oplata", Value::integer(1)},
                             {"OplataDate", Value::date(QDate(2024, 3, 9))}}); // paid now
        // Heard in January with no kind, article or decision; the complaint on the first day of
        // the period is the sole reason to load it.
        material(4, QDate(2024, 1, 6), {{"ComplaintDate", Value::date(QDate(2024, 3, 1))}});
        // Heard one day after kTo and with no other date in the period, so it must stay out.
        material(5, QDate(2024, 4, 1), fined); // after the period
    }
};

// Follows the tables through both loaders and on into statFamilies, so a mismatch between what is
// loaded and what is counted shows up too.
TEST_F(StatLoadTest, ReadsTheMaterialsOfThePeriodWithTheirCodesAndPlaces)
{
    const QVector<StatMaterial> got = documents::loadStatMaterials(kFrom, kTo);
    QList<qint64> ids;
    for (const StatMaterial& m : got)
        ids << m.id;
    // Material 2 is deleted and 5 is too late; 3 comes in by its payment and 4 by its complaint.
    EXPECT_EQ(ids, (QList<qint64>{1, 3, 4}));
    ASSERT_FALSE(got.isEmpty());
    const StatMaterial& m = got.first();
    EXPECT_EQ(m.kind, 1);
    EXPECT_EQ(m.hearing, QDate(2024, 3, 5));
    EXPECT_EQ(m.kindCode, "[Протокол]");
    EXPECT_EQ(m.kindAdm, "+");
    EXPECT_EQ(m.kindStatya, "+");
    EXPECT_EQ(m.articleCode, "[ст.20.1]");
    EXPECT_EQ(m.decisionCode, "[штраф]");
    EXPECT_EQ(m.decisionAdm, "+");
    EXPECT_DOUBLE_EQ(m.summa, 500);
    EXPECT_EQ(m.school, "Школа №5"); // as of the hearing: the later work place is not yet there
    EXPECT_EQ(m.work, "");
    // Index 1 is material 3. value() gives a default material when the list is too short, so a
    // missing row fails the comparison instead of stopping the program.
    EXPECT_EQ(got.value(1).oplataName, "Добровольно");
    EXPECT_EQ(got.value(1).paidOn, QDate(2024, 3, 9));
    EXPECT_EQ(got.value(1).school, ""); // heard before the period: no places looked up
    EXPECT_EQ(got.value(2).complaintDate, QDate(2024, 3, 1));

    const StatCodes c = documents::loadStatCodes();
    EXPECT_EQ(c.kinds, QStringList{"[Протокол]"});
    EXPECT_EQ(c.articles, (QStringList{"[ст.20.1]", "[ст.20.1]"}));
    EXPECT_EQ(c.decisions, QStringList{"[штраф]"});
    EXPECT_TRUE(c.froms.isEmpty());

    QMap<QString, QString> values;
    // The figures show each material in its own family: 500 imposed comes from material 1 alone,
    // 500 paid from material 3, and the rejected complaint from material 4.
    for (const StatValue& v : documents::statFamilies(got, c, kFrom, kTo))
        values[v.placeholder] = v.value;
    EXPECT_EQ(values.value("[штраф сумма]"), "500,00 руб.");
    EXPECT_EQ(values.value("[адм.отв. н/с (учится)]"), "1");
    EXPECT_EQ(values.value("[добровольно оплачен]"), "500,00 руб.");
    EXPECT_EQ(values.value("[Жалоба отклонена]"), "1");
}

} // namespace
