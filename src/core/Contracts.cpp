/*
 * Turns one commission row into the texts that fill a contract template. contractDetailsOf reads
 * the alias into a plain ContractDetails, and contractPlaceholders works from that copy alone, so
 * the alias may move or close in between. The price, date and initials go through the small
 * formatters here, while declension and amounts in words come from the text helpers. A missing
 * column or an empty date ends as an empty text, except the price, which falls back to zero and
 * still prints.
 */
#include "core/Contracts.h"

#include "core/Dates.h"
#include "core/text/CaseFIO.h"
#include "core/text/NumToStr.h"
#include "engine/Alias.h"

#include <QStringList>

namespace core {

const QVector<ContractPaper>& contractPapers()
{
    static const QVector<ContractPaper> papers{
        {QStringLiteral("Договор"), QStringLiteral("Договоры и акты\\Договор.dot")},
        {QStringLiteral("Акт приема - передачи"),
         QStringLiteral("Договоры и акты\\Акт приема - передачи.dot")},
        {QStringLiteral("Счет-фактура"), QStringLiteral("Договоры и акты\\Счет-фактура.dot")},
        {QStringLiteral("Счет"), QStringLiteral("Договоры и акты\\Счет.dot")},
        {QStringLiteral("Товарная накладная"), QStringLiteral("Договоры и акты\\Товарная накладная.dot")},
        {QStringLiteral("Конверт"), QStringLiteral("Договоры и акты\\Конверт.dot")},
    };
    return papers;
}

ContractDetails contractDetailsOf(engine::Alias& my)
{
    ContractDetails d;
    if (my.eof()) return d;
    // A column the alias lacks gives an empty text, so rows of differing layouts can be read; the
    // name is checked before the field is asked for.
    const auto text = [&my](const char* field) {
        const QString name = QString::fromLatin1(field);
        return my.has(name) ? my.field(name).toString().trimmed() : QString();
    };
    d.name = text("Name");
    d.town = text("Town");
    d.adress = text("Adress");
    d.nomer = text("Nomer");
    d.bossFio = text("Boss_FIO");
    d.bossDolvn = text("Boss_Dolvn");
    d.inn = text("INN");
    d.kpp = text("KPP");
    d.bank = text("Bank");
    d.bik = text("BIK");
    d.rs = text("RS");
    // Without a Price column the price stays 0 and prints as "0=00"; without a Date column the
    // date stays invalid and prints as nothing.
    if (my.has(QStringLiteral("Price"))) d.price = my.field(QStringLiteral("Price")).toDouble();
    if (my.has(QStringLiteral("Date"))) d.date = my.field(QStringLiteral("Date")).toDate();
    return d;
}

QString contractPriceText(double price)
{
    // QString::number ignores the user's locale, so the separator is a point whatever the system
    // settings and the replacement finds it.
    return QString::number(price, 'f', 2).replace(QLatin1Char('.'), QLatin1Char('='));
}

QString contractInitials(const QString& fio)
{
    const QStringList words = fio.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return {};
    QString out = words.first();
    // At most two initials are added: a fourth word is ignored, and a surname alone skips the
    // loop.
    for (int i = 1; i < words.size() && i <= 2; ++i)
        out += QLatin1Char(' ') + words.at(i).left(1) + QLatin1Char('.');
    return out;
}

QString contractDateText(const QDate& date)
{
    // The check keeps " года" from standing alone when there is no date.
    return date.isValid() ? DateLitere(date) + QStringLiteral(" года") : QString();
}

QVector<QPair<QString, QString>> contractPlaceholders(const ContractDetails& d)
{
    const QString genitive = QStringLiteral("Р");
    // The closing bracket is part of each key, so replacing "[цена]" cannot touch "[цена
    // прописью]".
    return {
        {QStringLiteral("[Заказчик]"), d.name.trimmed()},
        {QStringLiteral("[Город]"), d.town.trimmed()},
        {QStringLiteral("[адрес]"), d.adress.trimmed()},
        {QStringLiteral("[дата]"), contractDateText(d.date)},
        {QStringLiteral("[Номер]"), d.nomer.trimmed()},
        {QStringLiteral("[должность]"), CaseProff(d.bossDolvn.trimmed(), genitive)},
        {QStringLiteral("[ФИО.РП]"),
         CaseFIO(d.bossFio.trimmed(), QString(), QString(), QString(), genitive, QStringLiteral("ФИО"))},
        {QStringLiteral("[ФИО.Инициалы]"), contractInitials(d.bossFio)},
        {QStringLiteral("[цена]"), contractPriceText(d.price)},
        {QStringLiteral("[цена прописью]"), NumToStr(d.price)},
        {QStringLiteral("[ИНН]"), d.inn.trimmed()},
        {QStringLiteral("[КПП]"), d.kpp.trimmed()},
        {QStringLiteral("[Банковские реквизиты]"), d.bank.trimmed()},
        {QStringLiteral("[БИК]"), d.bik.trimmed()},
        {QStringLiteral("[Р/С]"), d.rs.trimmed()},
    };
}

} // namespace core
