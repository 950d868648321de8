#pragma once
// The registers of fines ("Реестр оплаты штрафов"): the fines imposed at hearings in a period
// (template "Реестр штрафов") or paid in it ("Реестр оплаченных штрафов"), a table row per fine at
// "[Таблица]", a summary row per payment kind at "[Оплата]" and the two totals; a copy of the
// register is left in the data root's TEMP folder.
#include "ui/documents/ReestrWindow.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVector>

namespace documents {

inline const QString kReestrFineTemplate = QStringLiteral("Реестр штрафов");
inline const QString kReestrPaidTemplate = QStringLiteral("Реестр оплаченных штрафов");

enum class FineRegister { Imposed, Paid };

struct FineRow
{
    QStringList cells; // the nine cells of the table row
    double summa = 0;
    bool paid = false; // has a payment date
    QString oplata;    // the payment kind's name
};
// The register's fines: the materials with a fine whose hearing date (imposed) or payment date
// (paid) lies in the period and whose kind, as the material records it, is ticked; by hearing date.
QVector<FineRow> reestrFineRows(FineRegister which, const QDate& from, const QDate& to,
                                const QList<int>& kinds);
// A sum with two decimals and a decimal comma ("1234,50").
QString money(double value);
// Fills the open document. False when the office failed.
bool reestrFineFill(FineRegister which, const QDate& from, const QDate& to, const QList<int>& kinds);

} // namespace documents

namespace ui {

class prnReestrFine : public ReestrWindow
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("ofrmprnReestrFine");
    static inline const QString kCaption = QStringLiteral("Реестр оплаты штрафов");
    static inline const QString kImposed = QStringLiteral("Наложено");
    static inline const QString kPaid = QStringLiteral("Оплачено");
    static inline const QString kExit = QStringLiteral("Выход");

    explicit prnReestrFine(QWidget* parent = nullptr);
    ReestrButton* cmdImposed = nullptr;
    ReestrButton* cmdPaid = nullptr;
};

} // namespace ui
