#pragma once
// The checks of the commission's tax, bank and postal codes before its details are saved: each
// code is either empty or made of the digits its kind has, so a paper never carries a mistyped
// taxpayer number.
#include <QString>
#include <QVector>

namespace engine {
class Alias;
}

namespace core {

struct RequisiteRule
{
    QString field;   // the column of `My`
    QString pattern; // the whole value must match it (after trimming)
    QString message; // what the user is told when it does not
};
// Postal index, INN, KPP, BIK and settlement account, in the order the window shows them.
const QVector<RequisiteRule>& requisiteRules();

// The first rule that the value breaks, or nullptr when every code is sound. An empty value is
// sound: a detail not known yet is left blank.
const RequisiteRule* brokenRequisite(const QString& field, const QString& value);
// The first broken rule over the current row of the alias; nullptr when none.
const RequisiteRule* brokenRequisite(engine::Alias& my);

} // namespace core
