#pragma once
// The counting of the return of heard materials: from the materials of a period and the statistics
// codes of the material kinds, sources, articles and decisions, the value of every placeholder of
// the return's families, in the order they are written. The families are a table of rules; each
// rule counts or sums one set of materials under one placeholder form.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace documents {

// One material as the counting sees it: the codes and marks of its handbook rows already looked up,
// the study and work places of its offender as of the hearing (empty when none).
struct StatMaterial
{
    qint64 id = 0;
    qint64 person = 0;
    int kind = 0; // 1 minor, 2 adult, 3 other, 0 none
    QDate hearing, paidOn, protestDate, complaintDate;
    double summa = 0;
    bool noZarplata = false, protestOk = false, complaintOk = false;
    QString kindCode, fromCode, articleCode, decisionCode; // statistics codes, brackets included
    QString kindAdm, kindStatya, decisionAdm;
    QString oplataName;
    QString school, work;
};

// The codes of every handbook row that has one, per handbook (shared codes may repeat).
struct StatCodes
{
    QStringList kinds, froms, articles, decisions;
};

// One placeholder and what it receives, with the progress step of its family (4 to 27).
struct StatValue
{
    int step = 0;
    QString placeholder;
    QString value;
    bool operator==(const StatValue&) const = default;
};

// A count as written: a whole number without blanks.
QString statCount(qint64 n);
// An amount as written: two decimals, a decimal comma and " руб.".
QString statAmount(double sum);
// The code without its square brackets.
QString bareCode(const QString& code);

// The values of every family over the materials (undeleted, any dates; the families choose by
// their own date) for the period from..to, both included. A placeholder appears once: the first
// value given to it is the one the sheet keeps, as a replaced placeholder is gone from the sheet.
QList<StatValue> statFamilies(const QVector<StatMaterial>& materials, const StatCodes& codes,
                              const QDate& from, const QDate& to);

// Reads the materials the period's families need (heard, paid, protested or complained of in the
// period, rows marked deleted left out) and the handbooks' codes from the open tables. The study and
// work places are looked up for the administrative materials heard in the period only.
QVector<StatMaterial> loadStatMaterials(const QDate& from, const QDate& to);
StatCodes loadStatCodes();

} // namespace documents
