// Resolutions and person cards printed from the records into real headless LibreOffice documents,
// read back from the copies saved in TEMP.
#include "OfficeTestSupport.h"
#include "ProtokolTestSupport.h"
#include "RecordsTestSupport.h"

#include "core/Dates.h"
#include "core/records/CaseQueries.h"
#include "core/text/CaseFIO.h"
#include "office/Office.h"
#include "office/Session.h"
#include "ui/documents/Resolutions.h"
#include "ui/shell/Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using engine::Value;
using recordstest::ReadBack;

// The beginning of the message that names the saved file. print() cuts it off to get the path, and
// otherMessages() uses it to leave such messages out.
const QString kSaved = QStringLiteral("Документ сохранен в файл ");

// The texts of a material not attracted before whose offender did not come, for the sex told.
QString formsFor(const QString& sex)
{
    // The letters are compared as capitals; whatever is neither "Ж" nor "М" gets the neutral
    // wording with both endings.
    if (sex == QLatin1String("Ж"))
        return "не привлекалась; О дне слушания извещена, не явилась, комиссия решила рассмотреть материал в ее "
               "отсутствие.";
    if (sex == QLatin1String("М"))
        return "не привлекался; О дне слушания извещен, не явился, комиссия решила рассмотреть материал в его "
               "отсутствие.";
    return "не привлекался(-ась); О дне слушания извещен(а), не явился(-ась), комиссия решила рассмотреть материал в "
           "его (ее) отсутствие.";
}

// Each test writes its records and a template, runs a print command and compares the text of the
// saved document. The helpers below add the rows and find the file the command reported.
class PostanovilTest : public protokoltest::ProtokolTest
{
  protected:
    void SetUp() override
    {
        ProtokolTest::SetUp();
        officetest::requireOffice();
        ui::registerResolutionForms();
        // The templates are written by the tests themselves, so their folders have to exist first.
        QDir().mkpath(root + QStringLiteral("Шаблоны/Входящий материал"));
        QDir().mkpath(root + QStringLiteral("Шаблоны/Список НС"));
    }
    void TearDown() override
    {
        // Registering an empty handler under the same name takes the command away from the tests
        // that follow.
        for (const char* command : {"prnKomiss", "prnPersonCard", "prnOnePerson", "prnTotalStr", "prnHB"})
            ui::registerCommand(QString::fromLatin1(command), {});
        ProtokolTest::TearDown();
    }

    // The date is the day from which the address holds. A document takes the latest one that has
    // begun by the hearing date.
    void address(qint64 id, qint64 person, const QDate& date, const QString& town, const QString& street,
                 const QString& house, const QString& flat = QString())
    {
        add("Adress", {{"Id", Value::integer(id)},
                       {"IdPerson", Value::integer(person)},
                       {"Date", Value::date(date)},
                       {"Index", Value::text("170000")},
                       {"Town", Value::text(town)},
                       {"Street", Value::text(street)},
                       {"House", Value::text(house)},
                       {"Flat", Value::text(flat)}});
    }
    // The other members are built from the chairman's name, so any line of a copy tells which
    // composition was used.
    void komiss(qint64 id, const QDate& from, const QString& chairman, bool deleted = false)
    {
        add("HB_Komiss",
            {{"Id", Value::integer(id)},
             {"DateBeg", Value::date(from)},
             {"Predsedatel", Value::text(chairman)},
             {"Sekretar", Value::text("Секретарь " + chairman)},
             {"Chlens", Value::text("Члены " + chairman)},
             {"Prisutstvovali", Value::text("Присутствовали " + chairman)}},
            deleted);
    }
    // Runs a print command and reads back the document it left in TEMP.
    ReadBack print(const QString& command, const ui::FormArgs& args, QString* file = nullptr)
    {
        // Old messages go first, so that the path found below belongs to this run.
        ui.messages.clear();
        bool known = false;
        const QVariant result = ui::runCommand(command, args, &known);
        EXPECT_TRUE(known);
        EXPECT_TRUE(result.toBool()) << ui.messages.join(" | ").toStdString();
        QString saved;
        // Searches the messages because others, such as the one about a missing address, may stand
        // beside the one with the path. If several name a file, the last one counts.
        for (const QString& m : ui.messages)
            if (m.startsWith(kSaved))
                saved = m.mid(kSaved.size());
        EXPECT_FALSE(saved.isEmpty()) << ui.messages.join(" | ").toStdString();
        if (file)
            *file = saved;
        // The failure is already recorded. The caller gets a result without copies and should
        // check their number before taking one.
        if (saved.isEmpty())
            return {};
        EXPECT_TRUE(QFileInfo(saved).absolutePath().startsWith(root + QStringLiteral("TEMP"), Qt::CaseInsensitive))
            << saved.toStdString();
        return recordstest::readCopies(saved);
    }
    // What the last print() said apart from the saved file.
    QStringList otherMessages() const
    {
        QStringList out;
        for (const QString& m : ui.messages)
            if (!m.startsWith(kSaved))
                out << m;
        return out;
    }
};

// The lines of a copy without the empty paragraphs around its tables.
QStringList linesOf(const recordstest::Copy& c)
{
    QStringList lines = c.lines;
    // A null QString equals an empty one, so this removes the empty lines. Lines of blanks stay
    // and are compared.
    lines.removeAll(QString());
    return lines;
}

} // namespace

TEST_F(PostanovilTest, SingleModeGivesEachMaterialItsOwnCopyCompositionAndRepresentative)
{
    person(1, 1, "Иванов Петр Сергеевич", "М", QDate(2008, 3, 5));
    person(2, 1, "Смирнова Ольга Игоревна", "Ж", QDate(2009, 11, 20));
    person(3, 2, "Иванова Мария Петровна", "Ж", QDate(1980, 2, 1));
    add("HB_Men", {{"Id", Value::integer(4)}, {"Name", Value::text("Котов Илья Ильич")}});
    // The record has to be found first, because setField() writes to the current row. The link to
    // Котов is what fills the inspector on the copies of person 1.
    alias("Person")->locate("\"Id\" = 1");
    ASSERT_TRUE(alias("Person")->setField("IdHB_Men2", Value::integer(4)));
    ASSERT_NE(alias("Person")->commit(true), engine::CommitResult::Failed);
    // The hearings of person 1 fall on both sides of 1 June 2024: the copy of 10 March shows
    // Ленина, that of 1 July shows Мира. Person 2 gets no address on purpose.
    address(1, 1, QDate(2024, 1, 1), "Тверь", "Ленина", "5", "12");
    address(2, 1, QDate(2024, 6, 1), "Тверь", "Мира", "7");
    address(3, 3, QDate(2020, 1, 1), "Клин", "Заводская", "3");
    // Material 101 of 10 March falls under Орлов, 102 and 103 under Соколов from 1 May. The third
    // composition would be the latest one for 103, but it is marked as deleted and must be passed
    // over.
    komiss(1, QDate(2024, 1, 1), "Орлов");
    komiss(2, QDate(2024, 5, 1), "Соколов");
    komiss(3, QDate(2024, 6, 20), "Удаленный", true);
    add("HB_Statya", {{"Id", Value::integer(5)}, {"Name", Value::text("20.21")}, {"Description", Value::text("Появление в состоянии опьянения")}});
    // The names of these rows serve as placeholders in the template. "Примечание" has no value for
    // any material and must come out empty, not as a bracketed name. The trailing blank of "Д-101
    // " is not printed.
    add("HB_Rekvizit", {{"Id", Value::integer(1)}, {"Name", Value::text("Номер дела")}});
    add("HB_Rekvizit", {{"Id", Value::integer(2)}, {"Name", Value::text("Примечание")}});
    add("Rekvizit", {{"Id", Value::integer(1)}, {"IdProtokol", Value::integer(101)}, {"IdHB_Rekvizit", Value::integer(1)}, {"Text", Value::text("Д-101 ")}});
    // The fully filled case: a representative, a fine, an earlier offence, an article and a time,
    // where "0930" is printed as 09:30.
    material(101, 1, 1, QDate(2024, 3, 10),
             {{"IdParent", Value::integer(3)}, {"Summa", Value::number(500)}, {"Attract1", Value::logical(true)},
              {"IdHB_Statya", Value::integer(5)}, {"QuorvelTime", Value::text("0930")}});
    // Someone appeared, so the sentence about absence drops out, and NoSign brings in the one
    // about the refused signature. The numbers are printed with a comma: 2.5 as 2,5 and 1234.5 as
    // 1234,50.
    material(102, 1, 2, QDate(2024, 6, 15),
             {{"Appear", Value::text("мать")}, {"NoSign", Value::logical(true)}, {"KolMin", Value::number(2.5)},
              {"Summa", Value::number(1234.5)}});
    // FIOChildren takes the place of the offender's own name in the line for the son or daughter.
    // There is no sum, so a line to fill in by hand is printed.
    material(103, 1, 1, QDate(2024, 7, 1), {{"FIOChildren", Value::text("Иванов Олег Петрович")}});

    const recordstest::TemplateSpec spec{
        {"О [ФИО.ПП], [д. рождения], [н/с-взрослый]",
         "Председатель: [Председатель]; [Секретарь]",
         "Представитель: [Представитель]; [Представитель.ДП]; [Представитель.д. рождения]; [Адрес представителя]",
         "Сын/дочь: [ФИО сына/дочери.ДП]",
         "Адрес: [Улица] [Дом] [Квартира]",
         "Штраф: [Сумма штрафа] руб., [штраф кол. мин.оплат] мин.",
         "Статья: [Статья (расшифровка)]; время [Время правонарушения]",
         "[Ранее привлекался]. [не явились][подпись в протоколе]",
         "Дело: [Номер дела][Примечание]; заседание [Дата комис.]; инспектор [Инспектор ПДН]"},
        {{"Присутствовали", "[Присутствовали]"}},
        {}};
    struct Profile {
        const char* file;
        const char* filter;
        bool openOffice;
    };
    QStringList files;
    // The command gets the template name without an extension, and plOpenOffice is switched to
    // suit the file of the round. The third round repeats the first, to show that a second print
    // does not overwrite the first document.
    for (const Profile& p : {Profile{"Постановление.dot", "MS Word 97 Vorlage", false},
                             Profile{"Постановление.ott", "writer8_template", true},
                             Profile{"Постановление.dot", "MS Word 97 Vorlage", false}}) {
        SCOPED_TRACE(p.file);
        core::globals().plOpenOffice = p.openOffice;
        recordstest::makeTemplate(root + QStringLiteral("Шаблоны/Входящий материал/") + QString::fromUtf8(p.file), spec,
                                  QString::fromUtf8(p.filter));
        QString file;
        // The Ids come as one quoted text separated by commas. With an empty last argument there
        // is one copy for each Id, in the order given.
        const ReadBack doc = print("prnPostanovil", {"'101,102,103'", "Входящий материал\\Постановление", ""}, &file);
        files << file;
        ASSERT_EQ(doc.copies.size(), 3) << doc.all().toStdString();
        // Person 2 has no address on her hearing date: said once, and her copy has none.
        EXPECT_EQ(otherMessages(), QStringList{"Не возможно определить место жительства на дату 15.06.2024\n"
                                               "Документ будет выведен без адреса"});
        // Built from the records on the day of the hearing. The representative is person 3, so the
        // address is hers and not the boy's.
        const QStringList first{
            "О Иванове Петре Сергеевиче, 05.03.2008, несовершеннолетнего",
            "Председатель: Орлов; Секретарь Орлов",
            "Представитель: Иванова Мария Петровна; Ивановой Марии Петровне; 01.02.1980; " +
                core::GetAdress(3, QDate(2024, 3, 10)),
            "Сын/дочь: Иванову Петру Сергеевичу",
            "Адрес: Ленина д.5 кв.12",
            "Штраф: 500,00 руб., ___ мин.",
            "Статья: Появление в состоянии опьянения; время 09:30",
            "привлекался. О дне слушания извещен, не явился, комиссия решила рассмотреть материал в его отсутствие.",
            "Дело: Д-101; заседание 10 марта 2024; инспектор Котов Илья Ильич",
            "Присутствовали",
            "Присутствовали Орлов"};
        // Empty values leave the fixed text and its blanks in place: three empty address parts
        // still leave the separators between them.
        const QStringList second{
            "О Смирновой Ольге Игоревне, 20.11.2009, несовершеннолетнего",
            "Председатель: Соколов; Секретарь Соколов",
            "Представитель: ; ; ; ",
            "Сын/дочь: Смирновой Ольге Игоревне",
            "Адрес:   ",
            "Штраф: 1234,50 руб., 2,5 мин.",
            "Статья: ; время ",
            "не привлекалась. Права и обязанности, предусмотренные ст.ст. 24.1, 30.1 КоАП РФ разъяснены, но от "
            "подписи в административном протоколе отказалась.",
            "Дело: ; заседание 15 июня 2024; инспектор ",
            "Присутствовали",
            "Присутствовали Соколов"};
        const QStringList third{
            "О Иванове Петре Сергеевиче, 05.03.2008, несовершеннолетнего",
            "Председатель: Соколов; Секретарь Соколов",
            "Представитель: ; ; ; ",
            "Сын/дочь: Иванову Олегу Петровичу",
            "Адрес: Мира д.7 ",
            "Штраф: ____________ руб., ___ мин.",
            "Статья: ; время ",
            "не привлекался. О дне слушания извещен, не явился, комиссия решила рассмотреть материал в его отсутствие.",
            "Дело: ; заседание 01 июля 2024; инспектор Котов Илья Ильич",
            "Присутствовали",
            "Присутствовали Соколов"};
        EXPECT_EQ(linesOf(doc.copies[0]), first);
        EXPECT_EQ(linesOf(doc.copies[1]), second);
        EXPECT_EQ(linesOf(doc.copies[2]), third);
        // A bracket left over would mean a placeholder that nobody filled in.
        EXPECT_FALSE(doc.all().contains(QLatin1Char('['))) << doc.all().toStdString();
    }
    // Every run leaves a copy of its own.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), 3);
    for (const QString& f : files)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

TEST_F(PostanovilTest, GroupModeListsEveryMaterialOnALineAndTheRestTakesTheFirst)
{
    // The sex of the record, else the one the name tells, else the neutral form.
    person(1, 1, "Петров Антон Ильич", "м", QDate(2007, 1, 2));
    // The sex is empty, so the forms have to come from the name: "привлекалась", "извещена", "не
    // явилась".
    person(2, 1, "Кузнецова Анна Викторовна", "", QDate(2008, 3, 4));
    // Neither the sex nor a birth date is known. The missing date leaves empty brackets in the
    // line.
    person(3, 1, "Ким Ли", "?", QDate());
    person(4, 1, "Орлова Вера Павловна", "Ж", QDate(2006, 5, 6));
    komiss(1, QDate(2024, 1, 1), "Орлов");
    komiss(2, QDate(2024, 5, 1), "Соколов");
    material(201, 1, 1, QDate(2024, 2, 1));
    material(202, 1, 2, QDate(2024, 6, 1), {{"Attract1", Value::logical(true)}});
    material(203, 1, 3, QDate(2024, 6, 2));
    // "отец" in Appear means that someone came, so the line of this material ends after the first
    // part.
    material(204, 1, 4, QDate(2024, 6, 3), {{"Appear", Value::text("отец")}});
    // Str is the line repeated for each material, and Word names the template in which the lines
    // are put.
    add("HB_PostanovilDot", {{"Id", Value::integer(9)},
                             {"Name", Value::text("Групповое")},
                             {"Word", Value::text("Входящий материал\\Групповое")},
                             {"Type", Value::text("GROUP")},
                             {"Str", Value::text("[ФИО.РП] ([д. рождения]) [Ранее привлекался]; [не явились]")}});
    recordstest::makeTemplate(root + QStringLiteral("Шаблоны/Входящий материал/Групповое.dot"),
                              {{"Список:", "[Строка для подстановки]", "Итого: [ФИО], председатель [Председатель]"}, {}, {}},
                              QStringLiteral("MS Word 97 Vorlage"));

    // The order of the Ids is kept in the document and the blanks before the first one do no harm.
    // GROUP makes one copy for all four materials.
    const ReadBack doc = print("prnPostanovil", {"'  204,201,202,203'", 9.0, "GROUP"});
    ASSERT_EQ(doc.copies.size(), 1);
    // Material 204 stands first in the list, so the closing line names Орлова and the chairman on
    // 3 June 2024, Соколов.
    const QStringList expected{
        "Список:",
        "Орловой Веры Павловны (06.05.2006) не привлекалась;",
        "Петрова Антона Ильича (02.01.2007) не привлекался; О дне слушания извещен, не явился, комиссия решила "
        "рассмотреть материал в его отсутствие.",
        "Кузнецовой Анны Викторовны (04.03.2008) привлекалась; О дне слушания извещена, не явилась, комиссия решила "
        "рассмотреть материал в ее отсутствие.",
        "Кима Ли () " + formsFor(core::getFIOtoSex("Ким Ли")),
        "Итого: Орлова Вера Павловна, председатель Соколов"};
    QStringList lines = linesOf(doc.copies[0]);
    // The name the library cannot decline stays as the library gives it; the rest is checked whole.
    ASSERT_EQ(lines.size(), expected.size()) << doc.all().toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i != 4) {
            EXPECT_EQ(lines[i], expected[i]);
        }
    }
    // The comparison starts at the empty brackets after the name, so the declined name is left out
    // and the rest must agree with formsFor().
    EXPECT_TRUE(lines[4].endsWith(expected[4].mid(expected[4].indexOf(QLatin1String(" () ")) + 1)))
        << lines[4].toStdString();

    // No template: said, and no document.
    add("HB_PostanovilDot", {{"Id", Value::integer(10)}, {"Name", Value::text("Пустое")}, {"Type", Value::text("GROUP")}});
    ui.messages.clear();
    // Row 10 has no Word. The command has to return false and give the one message, without a file
    // being reported.
    EXPECT_FALSE(ui::runCommand("prnPostanovil", {"201", 10.0, "GROUP"}).toBool());
    EXPECT_EQ(ui.messages, QStringList{"Шаблон не задан"});
}

TEST_F(PostanovilTest, PersonCardsCarryPhotosParentsAndEveryFieldByCaption)
{
    QDir().mkpath(root + QStringLiteral("Фото"));
    const QString face1 = root + QStringLiteral("Фото/1фас.png"), profile1 = root + QStringLiteral("Фото/1профиль.png"),
                  face2 = root + QStringLiteral("Фото/2фас.png");
    // Three pictures are written. The profile picture of person 2 points to a file that is not
    // there.
    recordstest::writePicture(face1);
    recordstest::writePicture(profile1);
    recordstest::writePicture(face2);
    handbook("HB_School", 3, "Школа № 3");
    add("HB_Men", {{"Id", Value::integer(4)}, {"Name", Value::text("Котов Илья Ильич")}});
    add("Person", {{"Id", Value::integer(1)}, {"Children", Value::number(1)}, {"FIO", Value::text("Иванов Петр Сергеевич")},
                   {"Sex", Value::text("М")}, {"BirthDay", Value::date(QDate(2008, 3, 5))}, {"OnAccount", Value::logical(true)},
                   {"IdHB_School", Value::integer(3)}, {"IdHB_Men5", Value::integer(4)},
                   {"Foto_Face", Value::text(face1)}, {"Foto_Profile", Value::text(profile1)}});
    // The sparse card: no birth date, no author and a school Id without a row in the handbook. All
    // of these must print as empty text.
    add("Person", {{"Id", Value::integer(2)}, {"Children", Value::number(1)}, {"FIO", Value::text("Кузнецова Анна Викторовна")},
                   {"Sex", Value::text("")}, {"IdHB_School", Value::integer(99)},
                   {"Foto_Face", Value::text(face2)}, {"Foto_Profile", Value::text(root + "Фото/нет.png")}});
    person(5, 2, "Иванова Мария Петровна", "Ж", QDate(1980, 2, 1), "555-01");
    person(6, 2, "Иванова Нина Ивановна", "ж", QDate(1955, 2, 1), "555-02");
    person(7, 2, "Иванов Сергей Олегович", "М", QDate(1979, 2, 1), "555-03");
    // Person 1 has two women linked to him, and the card shows person 5, whose link was added
    // first. Person 7 is a man, so he appears as the father of person 2.
    link(1, 5, 1);
    link(2, 6, 1);
    link(3, 7, 2);
    address(1, 1, QDate(2020, 1, 1), "Тверь", "Ленина", "5");
    address(2, 2, QDate(2020, 1, 1), "Клин", "Мира", "1");
    add("Employment", {{"Id", Value::integer(1)}, {"IdPerson", Value::integer(1)}, {"Date", Value::date(QDate(2021, 9, 1))},
                       {"IdHB_School", Value::integer(3)}});

    recordstest::makeTemplate(
        root + QStringLiteral("Шаблоны/Список НС/Карточка.dot"),
        {{"Карточка на [ФИО.ВП], заполнена [Дата заполнения]",
          "Мать: [мать.ФИО] [мать.телефон]; отец: [отец.ФИО] [отец.телефон]",
          "Учится: [Место учебы]; [Место учебы.Наименование]; на учете: [Состоит на учете]",
          "Родился [Дата рождения], [Строка.Дата рождения]; составил [Карточку составил]",
          "Улица: [Улица]; фото: [Фото (фас)]"},
         {{"Профиль", "[Фото (профиль)]"}},
         {}},
        QStringLiteral("MS Word 97 Vorlage"));

    const ReadBack doc = print("prnPersonCard", {"'1,2'", "Список НС\\Карточка"});
    ASSERT_EQ(doc.copies.size(), 2) << doc.all().toStdString();
    const QString filled = core::DateLitere(QDate::currentDate());
    const QStringList first{"Карточка на Иванова Петра Сергеевича, заполнена " + filled,
                            "Мать: Иванова Мария Петровна 555-01; отец:  ",
                            "Учится: Школа № 3; Школа № 3; на учете: да",
                            "Родился 05.03.2008, 05 марта 2008; составил Котов Илья Ильич",
                            "Улица: Ленина; фото: ",
                            "Профиль"};
    // The fixed text stays where the data is missing: no mother leaves "Мать:  ;" with the two
    // blanks around her name and telephone.
    const QStringList second{"Карточка на Кузнецову Анну Викторовну, заполнена " + filled,
                             "Мать:  ; отец: Иванов Сергей Олегович 555-03",
                             "Учится: ; ; на учете: нет",
                             "Родился , ; составил ",
                             "Улица: Мира; фото: ",
                             "Профиль"};
    EXPECT_EQ(linesOf(doc.copies[0]), first);
    EXPECT_EQ(linesOf(doc.copies[1]), second);
    // Two pictures for person 1 and one for person 2 make the three embedded in the document. The
    // missing file is passed over without a message, as the last check shows.
    EXPECT_EQ(doc.copies[0].pictures, 2);
    EXPECT_EQ(doc.copies[1].pictures, 1);
    EXPECT_EQ(doc.embeddedPictures, 3);
    EXPECT_TRUE(otherMessages().isEmpty()) << otherMessages().join(" | ").toStdString();

    // An empty list: the template with only the date filled.
    const ReadBack empty = print("prnPersonCard", {"", "Список НС\\Карточка"});
    ASSERT_EQ(empty.copies.size(), 1);
    // With no person there is nobody to decline, so [ФИО.ВП] stays as it is in the template.
    EXPECT_EQ(linesOf(empty.copies[0]).first(), "Карточка на [ФИО.ВП], заполнена " + filled);
}

TEST_F(PostanovilTest, NoSuccessWhenTheOfficeFails)
{
    person(1, 1, "Иванов Петр Сергеевич");
    material(101, 1, 1, QDate(2024, 3, 10));
    recordstest::makeTemplate(root + QStringLiteral("Шаблоны/Входящий материал/Постановление.dot"),
                              {{"О [ФИО.ПП]"}, {}, {}}, QStringLiteral("MS Word 97 Vorlage"));
    // A reference to the options of the one shared session, so a change here acts on the commands
    // below.
    office::SessionOptions& options = office::Session::instance().options();
    const QString program = options.officeProgram;
    // A running office would go on serving the commands. It is stopped first, so that the next
    // print has to start the program from the wrong path.
    office::shutdownOffice();
    options.officeProgram = root + QStringLiteral("нет/soffice");
    ui.messages.clear();
    // The Id may also come as a plain number, and the last argument may be left out.
    EXPECT_FALSE(ui::runCommand("prnPostanovil", {101, "Входящий материал\\Постановление"}).toBool());
    EXPECT_FALSE(ui::runCommand("prnPersonCard", {1, "Входящий материал\\Постановление"}).toBool());
    // One message for each failed command, and the loop below makes sure that neither claims a
    // saved file.
    EXPECT_EQ(ui.messages.size(), 2) << ui.messages.join(" | ").toStdString();
    for (const QString& m : ui.messages)
        EXPECT_FALSE(m.startsWith(kSaved));
    // The session is shared with later tests, so the right program goes back. The checks above are
    // EXPECT and do not leave the test early, so this line is reached even when one of them fails.
    options.officeProgram = program;
    // A missing template file is said by the office layer, and nothing is reported done.
    ui.messages.clear();
    EXPECT_FALSE(ui::runCommand("prnPostanovil", {101, "Входящий материал\\Нет такого"}).toBool());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("Шаблон ")) << ui.messages[0].toStdString();
}
