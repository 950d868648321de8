#pragma once
// The contract papers of the commission details window: which template each paper is made
// from, and the placeholders filled from the commission's own row of `My`, with their values.
#include <QDate>
#include <QPair>
#include <QString>
#include <QVector>

namespace engine {
class Alias;
}

namespace core {

// One contract paper: the button's caption and its template under "Шаблоны\".
struct ContractPaper
{
    QString caption;
    QString templateName;
};
// The six papers in the order their buttons stand.
const QVector<ContractPaper>& contractPapers();

// What the papers take from the row of `My`.
struct ContractDetails
{
    QString name;      // Name: the customer
    QString town;      // Town
    QString adress;    // Adress
    QString nomer;     // Nomer: the contract number
    QString bossFio;   // Boss_FIO
    QString bossDolvn; // Boss_Dolvn
    QString inn, kpp, bank, bik, rs;
    double price = 0; // Price
    QDate date;       // Date: the contract date
};
// The current row of the alias as it stands, pending edits included; empty details at its end.
ContractDetails contractDetailsOf(engine::Alias& my);

// The placeholders with their values, in the order they are filled; texts trimmed.
QVector<QPair<QString, QString>> contractPlaceholders(const ContractDetails& d);

// The price as roubles and kopecks joined by "=": 250 gives "250=00", 99.5 gives "99=50".
QString contractPriceText(double price);
// The surname and the initials: "Иванов Иван Иванович" gives "Иванов И. И."; missing parts are
// left out rather than shown as lone points.
QString contractInitials(const QString& fio);
// The contract date in words with " года": "05 марта 2003 года"; the empty date gives the empty
// text.
QString contractDateText(const QDate& date);

} // namespace core
