#pragma once
// The card of one organisation on the edit page of the organisations handbook, bound to the
// current row of `Enterprise`: names, address, the tax and statistics codes, the bank details,
// the heads, the consignee, a comment and the type, in groups under one another. The code box
// refuses a code that another row already holds before anything is written.
#include "engine/Value.h"
#include "ui/controls/PageContainers.h"

#include <QString>

namespace ui {
class read_editbox;
class read_textbox;
} // namespace ui

namespace ui::forms {

// A digits-only box of at most `length` characters (the account and code boxes of the cards).
void setDigitsOnly(ui::read_textbox* box, int length);

class enterprisepage2 : public ui::pgf
{
    Q_OBJECT
  public:
    static inline const QString kAlias = QStringLiteral("Enterprise");
    static inline const QString kCodeTaken = QStringLiteral("Такой код уже есть");
    static inline const QString kCodeTakenTitle = QStringLiteral(" Ошибка");

    explicit enterprisepage2(QWidget* parent = nullptr);

    ui::read_textbox* txtID = nullptr;
    ui::read_textbox* txtBriefName = nullptr;
    ui::read_editbox* edtFuelName = nullptr;
    ui::read_textbox* txtAdres = nullptr;
    ui::read_textbox* txtPhone = nullptr;
    ui::read_textbox* txtINN = nullptr;
    ui::read_textbox* txtKPP = nullptr;
    ui::read_textbox* txtOKOHX = nullptr;
    ui::read_textbox* txtOKPO = nullptr;
    ui::read_textbox* txtRS = nullptr;
    ui::read_textbox* txtKS = nullptr;
    ui::read_textbox* txtBIK = nullptr;
    ui::read_editbox* edtBank = nullptr;
    ui::read_textbox* txtDolvnBoss = nullptr;
    ui::read_textbox* txtFIOBoss = nullptr;
    ui::read_textbox* txtGlBux = nullptr;
    ui::read_editbox* edtGruz = nullptr;
    ui::read_editbox* edtComm = nullptr;
    ui::read_textbox* txtIdType = nullptr;

    // True when a row of `Enterprise` other than the current one (marked deleted or not) holds
    // this code.
    static bool codeTaken(const engine::Value& code);

    // The card lays itself out; it keeps its controls as they are.
    void Resize() override {}
};

} // namespace ui::forms
