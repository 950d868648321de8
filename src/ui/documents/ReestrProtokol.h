#pragma once
// The register of the materials heard in a period ("Реестр рассмотренных материалов"): one table
// row per material at "[Таблица]" of the template "Реестр поступивших протоколов", for the
// offender kinds ticked; a copy of the register is left in the data root's TEMP folder.
#include "ui/documents/ReestrWindow.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVector>

namespace documents {

inline const QString kReestrProtokolTemplate = QStringLiteral("Реестр поступивших протоколов");

// The register's title by the minors' and the adults' boxes.
QString reestrProtokolTitle(bool children, bool adult);
// The register's rows: the materials heard in the period whose offender is of a ticked kind (the
// person's kind), by hearing date and offence date, each as the texts of its fifteen cells.
QVector<QStringList> reestrProtokolRows(const QDate& from, const QDate& to, const QList<int>& kinds);
// Fills the open document: the title and header placeholders, the table, the copy in TEMP. False
// when the office failed.
bool reestrProtokolFill(const QDate& from, const QDate& to, const QList<int>& kinds, bool children,
                        bool adult);

} // namespace documents

namespace ui {

class prnReestrProtokol : public ReestrWindow
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("ofrmprnReestrProtokol");
    static inline const QString kCaption = QStringLiteral("Реестр рассмотренных материалов");

    explicit prnReestrProtokol(QWidget* parent = nullptr);
    ReestrButton* cmdWord = nullptr;
};

} // namespace ui
