#pragma once
// The card of one bank account on the edit page of a bank handbook, bound to the current row of
// `Bank`: the bank's short and full name, the settlement and correspondent accounts with the bank
// that keeps the latter, the bank code, the account and the personal account picked from `LS`.
#include "ui/controls/PageContainers.h"

#include <QString>

namespace ui {
class read_editbox;
class read_textbox;
class select;
} // namespace ui

namespace ui::forms {

class bankpage2 : public ui::pgf
{
    Q_OBJECT
  public:
    static inline const QString kAlias = QStringLiteral("Bank");
    static inline const QString kLsNotFound = QStringLiteral("л/с не найден");

    explicit bankpage2(QWidget* parent = nullptr);

    ui::read_textbox* txtName = nullptr;
    ui::read_editbox* edtBank = nullptr;
    ui::read_textbox* txtRS = nullptr;
    ui::read_textbox* txtKS = nullptr;
    ui::read_editbox* edtKSBank = nullptr;
    ui::read_textbox* txtBIK = nullptr;
    ui::read_textbox* txtSch = nullptr;
    ui::select* SelectLS = nullptr;

    // The card lays itself out in its page; its controls are not scaled by hand.
    void Resize() override {}
};

} // namespace ui::forms
