#pragma once
// The organisations handbook of the accounting wing (`Enterprise`, the table `Enterpr` of Public):
// the merge of the neighbouring months' organisations into a split month, the "Пл_" names of a
// workbook, the organisation card, the envelope and the list of organisations.
#include "office/NamedRanges.h"
#include "ui/month/oformpage.h"

#include <QString>

namespace ui::forms {

inline const QString kEnterpriseCaption = QStringLiteral("Справочник организаций");
inline const QString kEnterpriseRemoved = QStringLiteral(" (Помечен на удаление)");
inline const QString kEnterpriseCard = QStringLiteral("Организация");
inline const QString kEnterpriseEnvelope = QStringLiteral("Конверт");
inline const QString kEnterpriseReport = QStringLiteral("lstEnterprise");
inline const QString kMergeQuestion =
    QStringLiteral("В соседних месяцах есть организации, которых нет в этом месяце (%1). Добавить их в справочник?");

// The organisations of the previous and the next month that the current month lacks: one row per
// `Id` (the last of a month's rows), not marked deleted, not removed; an `Id` the current month
// holds, even as a deleted row, is never offered. The previous month's row wins.
int UpdateHBCandidates();

// The month merge on opening: nothing with the month split off; otherwise, when there is anything
// to add, the user is asked first and on "yes" every row goes in within one transaction. False only
// when the write failed (nothing is then added).
bool UpdateHB();

// The caption of the handbook for its current row.
QString enterpriseCaption();

// The named values of the current `Enterprise` row, in the order they are written.
office::NamedValues enterpriseValues();

// Seeks the organisation and writes it into the workbook being filled; nothing when it is not found.
bool ExcelEnterprise(double ltnEnterprise);

// The three prints of the handbook in the office the program is set to use: the organisation card
// ("Организация", sheet "Форма"), the envelope ("Конверт", sheet "Конверт", own organisation first)
// and the list of organisations. With the mode "Save" the workbook is saved to `file`.
bool PrnEnterpriseCard(const QString& mode, const QString& file = QString());
bool PrnEnterpriseEnvelope(const QString& mode, const QString& file = QString());
bool PrnEnterpriseReestr(const QString& mode);

// The handbook window: the list of organisations (code, name, tax number, comment, telephone,
// removal mark) and the organisation card on the edit page; the print menu offers the card, the
// envelope and the list.
class enterprise : public oformpage
{
    Q_OBJECT
  public:
    static inline const QString kMenuCard = QStringLiteral("Карточка организации");
    static inline const QString kMenuEnvelope = QStringLiteral("Конверт");
    static inline const QString kMenuReestr = QStringLiteral("Список организаций");

    explicit enterprise(QWidget* parent = nullptr);
    bool Init(const QVariant& lcNameHandBook = QStringLiteral("Enterprise")) override;
    // Shares the free grid width between the name (two thirds) and the comment (one third).
    void WidthColumn();
    // The print menu: sets pcNumberReport to "1", "2" or "Reestr"; nothing when dismissed.
    void PrintMenuShow();

  protected:
    void resizeEvent(QResizeEvent* e) override;
};

// Opens the handbook (non-modal); nullptr when it must not open.
enterprise* openEnterprise();

} // namespace ui::forms
