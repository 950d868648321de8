// The organisation card, the envelope and the own details written into the defined names of their
// templates, in a real headless LibreOffice, in the office the program is set to use.
// The office support first: it defines the text printer the window support then leaves alone.
#include "OfficeTestSupport.h"
#include "MyOrganTestSupport.h"

#include "office/Office.h"
#include "office/Session.h"
#include "office/Uno.h"
#include "ui/month/Enterprise.h"
#include "ui/month/MyOrgan.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QUrl>

#include <map>

using namespace orgtest;
using namespace com::sun::star;
using com::sun::star::uno::Reference;
using office::ou;

namespace {

// Builds small Calc templates whose defined names point at marked cells, has the printing commands
// fill them and save a workbook, then reads the cells back. The fixture stores own organisations,
// enterprises, a bank and an activity; a test positions the alias to be printed first, because the
// commands work on its current row. Names and values are matched by position: entry i of a name
// list is row i+1 of column B, both when the template is made and when the result is read. The
// marker text placed in those cells beforehand distinguishes a name left alone from one written as
// empty.
const QString kKept = QStringLiteral("из шаблона");

// A template with one sheet: the names one under another, name i on B(i+1) holding kKept.
void makeTemplate(const QString& file, const QString& sheet, const QStringList& names, bool openOffice)
{
    QString error;
    const bool ok = office::Session::instance().run(
        [&](const office::OfficeConnection& c) {
            // UNO_QUERY_THROW raises an exception when an object lacks the interface, so the calls
            // below never run on an empty reference.
            Reference<frame::XComponentLoader> loader(c.desktop, uno::UNO_QUERY_THROW);
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                ou(QStringLiteral("private:factory/scalc")), ou(QStringLiteral("_blank")), 0,
                office::props({office::prop("Hidden", uno::Any(true))}));
            Reference<sheet::XSpreadsheetDocument> book(doc, uno::UNO_QUERY_THROW);
            Reference<container::XIndexAccess> sheets(book->getSheets(), uno::UNO_QUERY_THROW);
            // The sheet must have its final name before the ranges are added, since their contents
            // refer to it by that name.
            Reference<container::XNamed>(sheets->getByIndex(0), uno::UNO_QUERY_THROW)->setName(ou(sheet));
            Reference<table::XCellRange> cells(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
            Reference<sheet::XNamedRanges> ranges(
                Reference<beans::XPropertySet>(doc, uno::UNO_QUERY_THROW)->getPropertyValue(ou(QStringLiteral("NamedRanges"))),
                uno::UNO_QUERY_THROW);
            for (int i = 0; i < names.size(); ++i) {
                // Cells are addressed as (column, row) from zero. Column A only labels the row for
                // someone opening the file; the tests read column B.
                Reference<text::XText>(cells->getCellByPosition(0, i), uno::UNO_QUERY_THROW)->setString(ou(names[i]));
                Reference<text::XText>(cells->getCellByPosition(1, i), uno::UNO_QUERY_THROW)->setString(ou(kKept));
                // The content counts rows from one and the address from zero: for i = 0 on sheet
                // "Форма" the name refers to $'Форма'.$B$1 and its base is sheet 0, column 1, row
                // 0. The absolute reference keeps the name on that cell whatever cell uses it.
                ranges->addNewByName(ou(names[i]), ou(QStringLiteral("$'%1'.$B$%2").arg(sheet).arg(i + 1)),
                                     table::CellAddress(0, 1, i), 0);
            }
            // storeToURL takes a URL, not a path, and the folder and file names are Cyrillic,
            // hence the percent-encoded form. The filter, not the file extension, decides the
            // format, so openOffice has to agree with the extension the caller chose.
            Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                ->storeToURL(ou(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)),
                             office::props({office::prop("FilterName",
                                                         uno::Any(ou(openOffice ? QStringLiteral("calc8_template")
                                                                                : QStringLiteral("MS Excel 97 Vorlage/Template")))),
                                            office::prop("Overwrite", uno::Any(true))}));
            // Passing true hands ownership to whoever vetoes the closing, who then has to close
            // the document later.
            Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
        },
        60000, &error);
    // ASSERT_TRUE leaves the enclosing function with a plain return, which is why this helper has
    // to stay void.
    ASSERT_TRUE(ok) << error.toStdString();
}

// The order fixes the row of each name in the template: entry 0 is read from B1 and the last, the
// comment, from B25. A name may be added anywhere as long as the same list goes to makeTemplate
// and byName.
const QStringList kOwn{"Пр_КраткоеНаименование", "Пр_ПолноеНаименование", "Пр_ИНН", "Пр_КПП", "Пр_Адрес", "Пр_Телефон",
                       "Пр_ОКОНХ", "Пр_ОКПО", "Пр_Банк", "Пр_БИК", "Пр_РасчетныйСчет", "Пр_КорСчет", "Пр_КорС_в_",
                       "Пр_ДолжностьРуководителя", "Пр_ФИОРуководителя", "Пр_ФИОГлавБух", "Пр_ТелефонГлавБух",
                       "Пр_вЛице", "Пр_ДоговорФИО", "Пр_ОснованиеДеятельности", "Пр_Подпись", "РИЦ",
                       "АгентскоеСоглашение", "Подхост", "Пр_Комментарий"};
// The comment has to stay last, because the card test cuts off the final entry to get a template
// without it. In the envelope this list follows the 25 own names, so its first entry sits in B26.
const QStringList kParty{"Пл_КраткоеНаименование", "Пл_ПолноеНаименование", "Пл_Именуем_", "Пл_ИНН", "Пл_КПП",
                         "Пл_РегНомер", "Пл_Адрес", "Пл_Телефон", "Пл_Банк", "Пл_БИК", "Пл_РасчетныйСчет",
                         "Пл_КорСчет", "Пл_КорС_в_", "Пл_ВидДеятельности", "Пл_ДолжностьРуководителя",
                         "Пл_ФИОРуководителя", "Пл_ФИОГлавБух", "Пл_Грузополучатель", "Пл_вЛице", "Пл_ДоговорФИО",
                         "Пл_ОснованиеДеятельности", "Пл_Подпись", "Пл_РуководительФИО", "Пл_РуководительТелефон",
                         "Пл_ГлавБухФИО", "Пл_ГлавБухТелефон", "Пл_ОтвЛицоФИО", "Пл_ОтвЛицоТелефон",
                         "Пл_ПолучательПочты", "Пл_Комментарий"};

class EnterpriseHandbookWorkbook : public OrganisationsTest
{
  protected:
    void SetUp() override
    {
        OrganisationsTest::SetUp();
        officetest::requireOffice();
        QDir().mkpath(dir.filePath("Шаблоны"));
        // The full name has blanks around it and differs from the short one, so the expected "ПАО
        // Сбербанк" proves both the trimming and the choice of FullName over Name.
        ASSERT_TRUE(addRows("Public", "Bank",
                            {{{"Id", Value::number(3)}, {"Name", Value::text("Сбер")}, {"FullName", Value::text(" ПАО Сбербанк ")},
                              {"BIK", Value::text("044525225")}, {"RS", Value::text("40702810")},
                              {"KS", Value::text("30101810")}, {"KSBank", Value::text("ГУ ЦБ РФ")}}}));
        // Organisation 7 has no full name and a zero KPP, which exercises the fallbacks;
        // organisation 8 has both, but its bank key 99 matches no row of Bank.
        ASSERT_TRUE(addRows("Public", "MyOrgan",
                            {{{"ID", Value::number(7)}, {"BriefName", Value::text(" Комиссия ")}, {"KPP", Value::number(0)},
                              {"INN", Value::text("5401")}, {"IdBank", Value::number(3)},
                              {"BossAndBriefName", Value::text("Иванов / Комиссия")}, {"RIC", Value::text("РИЦ-1")},
                              {"Comm", Value::text("примечание")}},
                             {{"ID", Value::number(8)}, {"BriefName", Value::text("Вторая")},
                              {"FuelName", Value::text("Вторая полная")}, {"KPP", Value::number(540101001)},
                              {"IdBank", Value::number(99)}}}));
        ASSERT_TRUE(addRows("Public", "Action", {{{"Id", Value::number(2)}, {"Name", Value::text("Торговля")}}}));
        // Enterprise 11 lacks a full name and a consignee, and has a zero KPP and three different
        // people to address. Enterprise 12 has its own full name and consignee, but its activity
        // key 5 is not in Action. The tests reach these rows through the alias Enterprise, not
        // through the table name Enterpr.
        ASSERT_TRUE(addRows(
            "Public", "Enterpr",
            {{{"Id", Value::number(11)}, {"BriefName", Value::text("Ромашка")}, {"KPP", Value::number(0)},
              {"Adres", Value::text(" г. Томск ")}, {"Action", Value::number(2)}, {"Konvert", Value::number(1)},
              {"FIOBoss2", Value::text("Петров")}, {"FIOGlBux1", Value::text("Сидорова")}, {"FIOOtv", Value::text("Орлов")},
              {"Comm", Value::text("  свой  ")}},
             {{"Id", Value::number(12)}, {"BriefName", Value::text("Лютик")}, {"FuelName", Value::text("ООО Лютик")},
              {"KPP", Value::number(701701001)}, {"Gruz", Value::text("Склад №2")}, {"Konvert", Value::number(4)},
              {"Action", Value::number(5)}}}));
        openAliases();
    }
    QString out(const QString& name) const { return dir.filePath(name); }
    static QStringList cells(const QString& sheet, int count)
    {
        // Builds addresses such as "Форма!B1" up to the given count, starting from one as the
        // sheet's rows do.
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << QStringLiteral("%1!B%2").arg(sheet).arg(i);
        return out;
    }
    // The value written at each name of the list, read back from the saved workbook.
    static std::map<QString, QVariant> byName(const QString& file, const QString& sheet, const QStringList& names)
    {
        // Names are not looked up in the workbook: entry i is taken from row i+1. The list must
        // therefore be the one the template was made with, in the same order, or values land under
        // the wrong names.
        const std::map<QString, QVariant> got = officetest::readCalc(file, cells(sheet, int(names.size())));
        std::map<QString, QVariant> out;
        for (int i = 0; i < names.size(); ++i)
            out[names[i]] = got.at(QStringLiteral("%1!B%2").arg(sheet).arg(i + 1));
        return out;
    }
};

// The organisation card in either office: the template of the chosen office is the only one there.
TEST_F(EnterpriseHandbookWorkbook, CardFollowsTheOfficeChoice)
{
    // The Excel pass runs first, so by the second pass its template is still on disk; removing
    // both files at the start of each pass leaves just the one made for the chosen office.
    for (const bool openOffice : {false, true}) {
        SCOPED_TRACE(openOffice ? "OpenOffice" : "Excel");
        core::globals().plOpenOffice = openOffice;
        const QString tpl = dir.filePath(openOffice ? "Шаблоны/Организация.ots" : "Шаблоны/Организация.xlt");
        QFile::remove(dir.filePath("Шаблоны/Организация.ots"));
        QFile::remove(dir.filePath("Шаблоны/Организация.xlt"));
        // The card template carries all but the comment: a lacking name is skipped without a word.
        makeTemplate(tpl, "Форма", kParty.mid(0, kParty.size() - 1), openOffice);
        // The card is printed for the current row of Enterprise, so the seek selects whose card it
        // is.
        ASSERT_TRUE(core::session().alias("Enterprise")->seek(Value::number(11), "Id"));
        const QString file = out(openOffice ? "card.ods" : "card.xls");
        ui.messages.clear();
        EXPECT_TRUE(ui::forms::PrnEnterpriseCard("Save", file));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("; ").toStdString();
        const auto got = byName(file, "Форма", kParty.mid(0, kParty.size() - 1));
        // A zero KPP becomes one blank, a missing full name takes the short one, and a missing
        // consignee is put together as "Ромашка, г. Томск" from the short name and the trimmed
        // address. A null QVariant means an empty cell: the marker there was overwritten although
        // the record has no such value.
        const std::map<QString, QVariant> expected{
            {"Пл_КраткоеНаименование", "Ромашка"},
            {"Пл_ПолноеНаименование", "Ромашка"},
            {"Пл_КПП", " "},
            {"Пл_Адрес", "г. Томск"},
            {"Пл_ВидДеятельности", "Торговля"},
            {"Пл_Грузополучатель", "Ромашка, г. Томск"},
            {"Пл_ПолучательПочты", "Петров"},
            {"Пл_Именуем_", QVariant()},
        };
        for (const auto& [name, value] : expected)
            EXPECT_EQ(got.at(name), value) << name.toStdString();
    }
}

// The addressee by the envelope's choice, the sender from the own organisation.
TEST_F(EnterpriseHandbookWorkbook, EnvelopeCarriesSenderAndAddressee)
{
    // One template carries both lists, because the envelope draws on the own organisation and on
    // the enterprise in a single run.
    makeTemplate(dir.filePath("Шаблоны/Конверт.xlt"), "Конверт", kOwn + kParty, false);
    engine::Alias* e = core::session().alias("Enterprise");
    struct Case
    {
        int id, konvert;
        QVariant addressee, full, consignee, kpp;
    };
    // The choice in Konvert picks the addressee: 1 gives FIOBoss2, 2 FIOGlBux1 and 3 FIOOtv. With
    // 0 or 4 nothing is written at that name and the template's text survives. Enterprise 12 also
    // shows its own full name, consignee and KPP taking precedence over the fallbacks.
    const QVector<Case> cases{
        {11, 1, "Петров", "Ромашка", "Ромашка, г. Томск", " "},
        {11, 2, "Сидорова", "Ромашка", "Ромашка, г. Томск", " "},
        {11, 3, "Орлов", "Ромашка", "Ромашка, г. Томск", " "},
        {11, 0, kKept, "Ромашка", "Ромашка, г. Томск", " "},
        {12, 4, kKept, "ООО Лютик", "Склад №2", "701701001"},
    };
    // Positioned once, before the loop, so the sender is organisation 7 in all the cases.
    ASSERT_TRUE(core::session().alias("MyOrgan")->seek(Value::number(7), "Id"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.id).arg(c.konvert).toStdString());
        ASSERT_TRUE(e->seek(Value::number(c.id), "Id"));
        ASSERT_TRUE(e->setField("Konvert", Value::number(c.konvert)));
        // The first case sets the 1 the row already holds, so the check rejects only a failed
        // commit and does not demand a particular successful result.
        ASSERT_NE(e->commit(true), engine::CommitResult::Failed);
        const QString file = out(QStringLiteral("envelope%1.xls").arg(++n));
        EXPECT_TRUE(ui::forms::PrnEnterpriseEnvelope("Save", file));
        const auto got = byName(file, "Конверт", kOwn + kParty);
        EXPECT_EQ(got.at("Пл_ПолучательПочты"), c.addressee);
        EXPECT_EQ(got.at("Пл_ПолноеНаименование"), c.full);
        EXPECT_EQ(got.at("Пл_Грузополучатель"), c.consignee);
        EXPECT_EQ(got.at("Пл_КПП"), c.kpp);
        // Activity 5 of enterprise 12 has no row in Action, and its cell is then emptied, not left
        // with the marker. This differs from the addressee, where the marker stays.
        EXPECT_EQ(got.at("Пл_ВидДеятельности"), c.id == 12 ? QVariant() : QVariant("Торговля"));
        EXPECT_EQ(got.at("Пр_КраткоеНаименование"), "Комиссия");
        EXPECT_EQ(got.at("Пр_Банк"), "ПАО Сбербанк");
    }
    EXPECT_EQ(e->field("Id").toDouble(), 12); // left on the organisation written
}

// The own details: the full name falls back to the short one, no registration code is one blank,
// a bank key naming no bank leaves the five bank names as the template has them.
TEST_F(EnterpriseHandbookWorkbook, OwnDetailsAtTheirNames)
{
    makeTemplate(dir.filePath("Шаблоны/Реквизиты.xlt"), "Форма", kOwn, false);
    struct Case
    {
        int id;
        std::map<QString, QVariant> expected;
    };
    // For organisation 7 the five bank names come from bank 3, with the KPP as one blank. For
    // organisation 8 bank 99 is not found, so those five keep the marker, while the telephone,
    // which the record lacks, is overwritten with an empty value.
    const QVector<Case> cases{
        {7,
         {{"Пр_КраткоеНаименование", "Комиссия"},
          {"Пр_ПолноеНаименование", "Комиссия"},
          {"Пр_ИНН", "5401"},
          {"Пр_КПП", " "},
          {"Пр_Банк", "ПАО Сбербанк"},
          {"Пр_БИК", "044525225"},
          {"Пр_РасчетныйСчет", "40702810"},
          {"Пр_КорСчет", "30101810"},
          {"Пр_КорС_в_", "ГУ ЦБ РФ"},
          {"Пр_Подпись", "Иванов / Комиссия"},
          {"РИЦ", "РИЦ-1"},
          {"Пр_Комментарий", "примечание"}}},
        {8,
         {{"Пр_КраткоеНаименование", "Вторая"},
          {"Пр_ПолноеНаименование", "Вторая полная"},
          {"Пр_КПП", "540101001"},
          {"Пр_Банк", kKept},
          {"Пр_БИК", kKept},
          {"Пр_РасчетныйСчет", kKept},
          {"Пр_КорСчет", kKept},
          {"Пр_КорС_в_", kKept},
          {"Пр_Телефон", QVariant()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(core::session().alias("MyOrgan")->seek(Value::number(c.id), "Id"));
        const QString file = out(QStringLiteral("own%1.xls").arg(c.id));
        EXPECT_TRUE(ui::forms::PrnMyOrgan("Save", file));
        const auto got = byName(file, "Форма", kOwn);
        // The comparison is by text, so an empty cell and an empty string count as equal here; the
        // marker would still fail against either. Names outside the expected map are not checked.
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(got.at(name).toString(), value.toString()) << name.toStdString();
    }
}

// A missing template gives the office layer's usual message and no output.
TEST_F(EnterpriseHandbookWorkbook, MissingTemplateWritesNothing)
{
    // The fixture creates the template folder but puts nothing in it, so the card finds no
    // template unless a test makes one.
    const QString file = out("none.xls");
    // The command returns true even though nothing was written. The return value therefore does
    // not show that a workbook exists; the absent file and the single message do.
    EXPECT_TRUE(ui::forms::PrnEnterpriseCard("Save", file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(ui.messages.size(), 1);
}

} // namespace
