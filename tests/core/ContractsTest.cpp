// The contract papers' placeholders as the commission details window fills them, and the checks
// of the tax, bank and postal codes before the details are saved.
#include "core/Contracts.h"
#include "core/Requisites.h"

#include "text/TextTestSupport.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace core;

namespace {

// Name, town, number and head carry stray blanks on purpose: the expected values have none, which
// shows that the placeholders are trimmed.
ContractDetails commission()
{
    ContractDetails d;
    d.name = u8("  Комиссия по делам несовершеннолетних  ");
    d.town = u8("Энск ");
    d.adress = u8("ул. Ленина, 1");
    d.nomer = u8(" 17/3 ");
    d.bossFio = u8(" Иванов Иван Иванович ");
    d.bossDolvn = u8("председатель комиссии");
    d.inn = u8("7701234567");
    d.kpp = u8("770101001");
    d.bank = u8("ПАО Банк, г. Энск");
    d.bik = u8("044525225");
    d.rs = u8("40702810000000000001");
    d.price = 250;
    d.date = QDate(2003, 3, 5);
    return d;
}

// Looks values up by code and gives up their order; a repeated code would keep its last value. The
// test of the order therefore reads the list itself.
QMap<QString, QString> filled(const ContractDetails& d)
{
    QMap<QString, QString> out;
    for (const auto& [code, value] : contractPlaceholders(d))
        out.insert(code, value);
    return out;
}

} // namespace

TEST(Contracts, EveryPlaceholderInItsOrderWithItsValue)
{
    const QVector<QPair<QString, QString>> got = contractPlaceholders(commission());
    // The order is part of the expectation. Several values are derived: the day gets two digits (5
    // becomes "05"), the post and the name go into the genitive, and 250 becomes "250=00".
    const QVector<QPair<const char*, const char*>> expected = {
        {"[Заказчик]", "Комиссия по делам несовершеннолетних"},
        {"[Город]", "Энск"},
        {"[адрес]", "ул. Ленина, 1"},
        {"[дата]", "05 марта 2003 года"},
        {"[Номер]", "17/3"},
        {"[должность]", "председателя комиссии"},
        {"[ФИО.РП]", "Иванова Ивана Ивановича"},
        {"[ФИО.Инициалы]", "Иванов И. И."},
        {"[цена]", "250=00"},
        {"[цена прописью]", "Двести пятьдесят рублей 00 копеек"},
        {"[ИНН]", "7701234567"},
        {"[КПП]", "770101001"},
        {"[Банковские реквизиты]", "ПАО Банк, г. Энск"},
        {"[БИК]", "044525225"},
        {"[Р/С]", "40702810000000000001"},
    };
    // Fatal on purpose, because the loop runs over the size of one list and indexes the other with
    // it.
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, u8(expected[i].first)) << i;
        EXPECT_EQ(got[i].second, u8(expected[i].second)) << expected[i].first;
    }
}

TEST(Contracts, PriceInFiguresAndInWords)
{
    struct Case
    {
        double price;
        const char* figures;
        const char* words;
    };
    // The kopecks are two digits in both forms, so 99.5 gives "99=50" and "50 копеек". The noun
    // follows the number: 1234 ends in four and takes "рубля", while 250, 99 and 0 take "рублей".
    // The two blanks after "тысяча" belong to the expected text.
    const Case cases[] = {
        {250, "250=00", "Двести пятьдесят рублей 00 копеек"},
        {99.5, "99=50", "Девяносто девять рублей 50 копеек"},
        {0, "0=00", "Ноль рублей 00 копеек"},
        {1234.56, "1234=56", "Одна тысяча  двести тридцать четыре рубля 56 копеек"},
    };
    for (const Case& c : cases) {
        ContractDetails d;
        d.price = c.price;
        const auto values = filled(d);
        EXPECT_EQ(values.value(u8("[цена]")), u8(c.figures)) << c.price;
        EXPECT_EQ(values.value(u8("[цена прописью]")), u8(c.words)) << c.price;
    }
}

TEST(Contracts, HeadInTheGenitiveAndByInitials)
{
    struct Case
    {
        const char* fio;
        const char* genitive;
        const char* initials;
    };
    // Runs of blanks count as one separator, and a missing part is left out: "Сидоров Пётр" gives
    // the single initial "П.", a lone surname gives none, and an empty name stays empty. The
    // feminine row shows that the endings follow the gender, and "Пётр" loses its "ё" in "Петра".
    const Case cases[] = {
        {"Петрова Анна Сергеевна", "Петровой Анны Сергеевны", "Петрова А. С."},
        {"  Сидоров   Пётр  Ильич ", "Сидорова Петра Ильича", "Сидоров П. И."},
        {"Сидоров Пётр", "Сидорова Петра", "Сидоров П."},
        {"Сидоров", "Сидорова", "Сидоров"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ContractDetails d;
        d.bossFio = u8(c.fio);
        const auto values = filled(d);
        EXPECT_EQ(values.value(u8("[ФИО.РП]")), u8(c.genitive)) << c.fio;
        EXPECT_EQ(values.value(u8("[ФИО.Инициалы]")), u8(c.initials)) << c.fio;
    }
}

TEST(Contracts, AnEmptyContractDateLeavesThePlaceholderEmpty)
{
    // Default details hold no contract date, and the placeholder must then be empty instead of
    // showing a malformed date.
    EXPECT_EQ(filled(ContractDetails()).value(u8("[дата]")), QString());
    EXPECT_EQ(contractDateText(QDate(2024, 12, 31)), u8("31 декабря 2024 года"));
}

TEST(Contracts, SixPapersFromTheContractsFolder)
{
    const QVector<ContractPaper>& papers = contractPapers();
    // Stops the test before the loop if the count differs, since the loop indexes six entries.
    ASSERT_EQ(papers.size(), 6);
    const char* const captions[] = {"Договор", "Акт приема - передачи", "Счет-фактура",
                                    "Счет",    "Товарная накладная",    "Конверт"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(papers[i].caption, u8(captions[i]));
        // The template's file name is built from the caption, so changing a caption here means the
        // .dot file must bear the new name too.
        EXPECT_EQ(papers[i].templateName, u8("Договоры и акты\\") + u8(captions[i]) + u8(".dot"));
    }
}

TEST(Requisites, CodesAreEmptyOrOfTheirDigits)
{
    struct Case
    {
        const char* field;
        const char* value;
        bool sound;
    };
    // An empty or blank code is accepted, and blanks around a code are ignored, but one inside
    // breaks it. INN takes 10 or 12 digits, so 9 and 11 both fail. KPP has nine places and allows
    // letters in the fifth and sixth, as "7701AB001" shows. Digits must be the ASCII ones.
    const Case cases[] = {
        {"INN", "", true},
        {"INN", "   ", true},
        {"INN", "7701234567", true},
        {"INN", "770123456789", true},
        {"INN", " 7701234567 ", true},
        {"INN", "770123456", false},   // nine digits
        {"INN", "77012345678", false}, // eleven digits
        {"INN", "77012345A7", false},  // a letter
        {"INN", "7701 234567", false}, // a blank inside
        {"INN", "٧٧٠١٢٣٤٥٦٧", false},  // digits of another script
        {"KPP", "770101001", true},
        {"KPP", "7701AB001", true},
        {"KPP", "77010100", false},
        {"BIK", "044525225", true},
        {"BIK", "04452522", false},
        {"RS", "40702810000000000001", true},
        {"RS", "4070281000000000000", false},
        {"Index", "123456", true},
        {"Index", "12345", false},
        {"Phone", "не цифры", true}, // not a code: never checked
    };
    for (const Case& c : cases) {
        // The result is the broken rule, or null when the value is sound or the field has no rule.
        const RequisiteRule* broken = brokenRequisite(QString::fromLatin1(c.field), u8(c.value));
        EXPECT_EQ(broken == nullptr, c.sound) << c.field << " '" << c.value << "'";
    }
}

TEST(Requisites, TheMessageSaysWhatTheCodeMustBe)
{
    // Three digits fit neither length, so the message has to name both allowed ones, 10 and 12.
    const RequisiteRule* inn = brokenRequisite(QStringLiteral("INN"), QStringLiteral("123"));
    ASSERT_NE(inn, nullptr);
    EXPECT_EQ(inn->field, "INN");
    EXPECT_TRUE(inn->message.contains(u8("ИНН")));
    EXPECT_TRUE(inn->message.contains(u8("10")));
    EXPECT_TRUE(inn->message.contains(u8("12")));
}
