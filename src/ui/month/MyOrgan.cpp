/*
 * Chooses the current `MyOrgan` row, turns that row and its bank into named workbook values, and
 * checks the code and the bank link. The functions share the session's aliases, so the row one of
 * them leaves current is the row the next one reads. Printing goes from PrnMyOrgan through
 * ExcelCreate and ExcelMyOrgan to myOrganValues, and ends in ExcelPrint. When the `MyOrgan` alias
 * is not open, each public function returns at once without changing anything.
 */
#include "ui/month/MyOrgan.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "office/Office.h"

namespace ui::forms {

using engine::Value;

namespace {

// A column the table lacks reads as an empty string, so its name still goes into the list with an
// empty value.
QString text(engine::Alias* a, const char* field)
{
    return a->has(QString::fromLatin1(field)) ? a->field(QString::fromLatin1(field)).toString().trimmed() : QString();
}

// A registration code as digits, a single blank for none.
QString kppText(engine::Alias* a)
{
    const double kpp = a->field(QStringLiteral("KPP")).toDouble();
    // The cast to an integer keeps all the digits: 770101001 prints as "770101001", while
    // QString::number on the double would give "7.70101e+08".
    return kpp == 0 ? QStringLiteral(" ") : QString::number(qint64(kpp));
}

} // namespace

bool FoundMyOrgan()
{
    engine::Session& s = core::session();
    engine::Alias* my = s.alias(QStringLiteral("MyOrgan"));
    if (!my)
        return true;
    double id = 0;
    // The id stays 0 when `Customer` is not open, stands at its end or has no `MyOrgan` column.
    // Zero skips the seek below and goes straight to the first row, as does a key that no row
    // holds.
    if (engine::Alias* c = s.alias(QStringLiteral("Customer")); c && !c->eof() && c->has(QStringLiteral("MyOrgan")))
        id = c->field(QStringLiteral("MyOrgan")).toDouble();
    if (id == 0 || !(my->seek(Value::number(id), QStringLiteral("Id")) && my->found()))
        my->goTop();
    return true;
}

office::NamedValues myOrganValues()
{
    office::NamedValues out;
    engine::Alias* my = core::session().alias(QStringLiteral("MyOrgan"));
    if (!my || my->eof())
        return out;
    // The names are Cyrillic literals and need fromUtf8; the column names passed to text() are
    // plain Latin.
    auto put = [&](const char* name, const QString& value) { out.append({QString::fromUtf8(name), value}); };
    const QString brief = text(my, "BriefName");
    const QString full = text(my, "FuelName");
    put("Пр_КраткоеНаименование", brief);
    put("Пр_ПолноеНаименование", full.isEmpty() ? brief : full);
    put("Пр_ИНН", text(my, "INN"));
    put("Пр_КПП", kppText(my));
    put("Пр_Адрес", text(my, "Adres"));
    put("Пр_Телефон", text(my, "Phone"));
    put("Пр_ОКОНХ", text(my, "OKOHX"));
    put("Пр_ОКПО", text(my, "OKPO"));
    const double idBank = my->field(QStringLiteral("IdBank")).toDouble();
    engine::Alias* bank = core::session().alias(QStringLiteral("Bank"));
    // The seek moves the shared `Bank` alias, and the five values are read from the row it lands
    // on. Callers that depend on the current bank must position it again afterwards.
    if (bank && idBank != 0 && (bank->seek(Value::number(idBank), QStringLiteral("Id")) && bank->found())) {
        put("Пр_Банк", text(bank, "FullName"));
        put("Пр_БИК", text(bank, "BIK"));
        put("Пр_РасчетныйСчет", text(bank, "RS"));
        put("Пр_КорСчет", text(bank, "KS"));
        put("Пр_КорС_в_", text(bank, "KSBank"));
    }
    put("Пр_ДолжностьРуководителя", text(my, "DolvnBoss"));
    put("Пр_ФИОРуководителя", text(my, "FioBoss"));
    put("Пр_ФИОГлавБух", text(my, "FIOGlBux"));
    put("Пр_ТелефонГлавБух", text(my, "PhoneGlBux"));
    // The next three values come from the columns edited on the contract page, which are separate
    // from the `DolvnBoss` and `FioBoss` used above.
    put("Пр_вЛице", text(my, "DolvnBoss1"));
    put("Пр_ДоговорФИО", text(my, "FIOBoss1"));
    put("Пр_ОснованиеДеятельности", text(my, "Ustav"));
    // The signature line is the one the contract page edits.
    put("Пр_Подпись", text(my, "BossAndBriefName"));
    put("РИЦ", text(my, "RIC"));
    put("АгентскоеСоглашение", text(my, "DogovorWithHeader"));
    put("Подхост", text(my, "PodHost"));
    put("Пр_Комментарий", text(my, "Comm"));
    return out;
}

bool ExcelMyOrgan(double id)
{
    engine::Alias* my = core::session().alias(QStringLiteral("MyOrgan"));
    if (!my)
        return true;
    if (!(my->seek(Value::number(id), QStringLiteral("Id")) && my->found()))
        my->goTop();
    office::setNamedRanges(myOrganValues());
    return true;
}

bool MyOrganBankGuard()
{
    engine::Session& s = core::session();
    engine::Alias* my = s.alias(QStringLiteral("MyOrgan"));
    engine::Alias* bank = s.alias(QStringLiteral("Bank"));
    if (!my || !bank || my->eof())
        return false;
    const double idBank = my->field(QStringLiteral("IdBank")).toDouble();
    if (idBank != 0 && (bank->seek(Value::number(idBank), QStringLiteral("Id")) && bank->found()))
        return false;
    if (!bank->goTop() || bank->eof())
        return false;
    const double first = bank->field(QStringLiteral("Id")).toDouble();
    // The first bank may itself have the key that failed above, for example when both are 0.
    // Writing it would change nothing, so the row is left alone and the result is false.
    if (first == idBank)
        return false;
    return my->setField(QStringLiteral("IdBank"), Value::number(first));
}

bool MyOrganCodeTaken(double id)
{
    engine::Alias* my = core::session().alias(QStringLiteral("MyOrgan"));
    if (!my)
        return false;
    const QString table = my->container()->storageName(my->tableName());
    // The current row must not count as its own duplicate. If record 5 holds code 7 and 7 is
    // entered again, rowid 5 is left out and the count is 0.
    const qint64 self = my->eof() ? 0 : my->recNo();
    const Value n = core::session().scalar(
        QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND \"ID\" = ?1 AND rowid <> ?2").arg(table),
        {Value::number(id), Value::integer(self)});
    return n.toDouble() > 0;
}

bool MyOrganCodeValid(double id)
{
    engine::Alias* my = core::session().alias(QStringLiteral("MyOrgan"));
    if (!my || my->eof())
        return true;
    // A duplicate is refused before it is written, so no other row ever shares the code.
    if (MyOrganCodeTaken(id)) {
        core::ui().message(kCodeTaken, kCodeTakenTitle, core::Icon::Stop);
        return false;
    }
    my->setField(QStringLiteral("ID"), Value::number(id));
    return true;
}

bool PrnMyOrgan(const QString& mode, const QString& file)
{
    engine::Alias* my = core::session().alias(QStringLiteral("MyOrgan"));
    if (!my || my->eof())
        return true;
    const double id = my->field(QStringLiteral("ID")).toDouble();
    // The template is taken in the office the program is set to use, like every other output.
    if (!office::ExcelCreate(kMyOrganTemplate))
        return true;
    // The workbook has to exist before the values are written into it, and the values before it is
    // printed. The seek inside finds the row by the code read above.
    ExcelMyOrgan(id);
    office::ExcelPrint(QStringLiteral("Форма"), 1, mode, file);
    return true;
}

} // namespace ui::forms
