#pragma once
// The handbook of own organisations, "Справочник собственных реквизитов": the paged handbook over
// `MyOrgan` with the organisation's details on the edit page and the contract details on a third
// page; on opening and on closing the workstation's own organisation is made current again.
#include "ui/controls/PageContainers.h"
#include "ui/month/oformpage.h"

namespace ui {
class read_editbox;
class read_textbox;
class select;
} // namespace ui

namespace ui::forms {

// The details of one own organisation, bound to the current row of `MyOrgan`.
class myorganpage2 : public ui::pgf
{
    Q_OBJECT
  public:
    explicit myorganpage2(QWidget* parent = nullptr);

    ui::read_textbox* txtID = nullptr;
    ui::read_textbox* txtBriefName = nullptr;
    ui::read_editbox* edtFuelName = nullptr;
    ui::read_textbox* txtAdres = nullptr;
    ui::read_textbox* txtPhone = nullptr;
    ui::read_textbox* txtOKOHX = nullptr;
    ui::read_textbox* txtOKPO = nullptr;
    ui::read_textbox* txtINN = nullptr;
    ui::read_textbox* txtKPP = nullptr;
    ui::read_textbox* txtDolvnBoss = nullptr;
    ui::read_textbox* txtFioBoss = nullptr;
    ui::read_textbox* txtFIOGlBux = nullptr;
    ui::read_textbox* txtPhoneGlBux = nullptr;
    ui::select* SelectBank = nullptr;

    // The bank link is checked each time the page shows the row.
    void Refresh();
    void Resize() override {}

  protected:
    void showEvent(QShowEvent* e) override;
};

// The contract details of one own organisation.
class myorganpage3 : public ui::pgf
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Для договора:");
    explicit myorganpage3(QWidget* parent = nullptr);

    ui::read_textbox* txtDolvnBoss1 = nullptr;
    ui::read_textbox* txtFIOBoss1 = nullptr;
    ui::read_textbox* txtUstav = nullptr;
    ui::read_editbox* edtBossAndBriefName = nullptr;
    ui::read_editbox* edtComm = nullptr;
    void Resize() override {}
};

class myorgan : public oformpage
{
    Q_OBJECT
  public:
    static inline const QString kPage3Caption = QStringLiteral("Для договора");
    explicit myorgan(QWidget* parent = nullptr);
    ~myorgan() override;

    bool Init(const QVariant& lcNameHandBook = QStringLiteral("MyOrgan")) override;

    QWidget* Page3 = nullptr;
    myorganpage3* ContractPage = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;
};

// Opens the handbook (non-modal); nullptr when it must not open.
myorgan* openMyOrgan();

} // namespace ui::forms
