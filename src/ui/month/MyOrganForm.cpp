/*
 * Builds the paged handbook over `MyOrgan`: a grid of organisations, a page of details and a page
 * for the contract. The edit controls hold no data of their own here; each is bound to a column of
 * the `MyOrgan` alias, so moving the alias decides which organisation they work on. openMyOrgan
 * creates the window, Init adds the columns and the contract page to what the base class has set
 * up, and FoundMyOrgan then positions the alias before the grid is synchronised with it. The same
 * positioning runs again once a close has been accepted.
 */
#include "ui/month/MyOrganForm.h"

#include "core/Data.h"
#include "core/Lookups.h"
#include "engine/Session.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/grid/ogrid.h"
#include "ui/month/MyOrgan.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ui::forms {

namespace {

const QString kAlias = QStringLiteral("MyOrgan");

// Limits a box to at most `length` digits. With 9 the pattern becomes ^\d{0,9}$, so an empty box
// still passes. The validator has the box as its parent and is destroyed with it.
void digitsOnly(ui::read_textbox* box, int length)
{
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,%1}$").arg(length)), box));
    box->setMaxLength(length);
}

// A caption and its control per row of a grid layout.
class Rows
{
  public:
    Rows(QWidget* owner, QGridLayout* grid) : owner_(owner), grid_(grid) {}
    // Puts the caption in column 0 and the control in column 1, then returns the control with its
    // own type so that the call can be assigned straight to a member. The control must already
    // have its object name, because the label's name is built from it: "txtID" gives "lbltxtID".
    template <class W> W* add(W* control, const QString& caption)
    {
        auto* label = new QLabel(caption, owner_);
        label->setObjectName(QStringLiteral("lbl") + control->objectName());
        label->setBuddy(control);
        grid_->addWidget(label, row_, 0, Qt::AlignRight | Qt::AlignTop);
        grid_->addWidget(control, row_, 1);
        ++row_;
        return control;
    }
    // Places a widget without a caption across both columns and takes up one row.
    void skip(QWidget* w)
    {
        grid_->addWidget(w, row_++, 0, 1, 2);
    }
    // The next free row, which is also the number of rows used so far.
    int row() const { return row_; }

  private:
    QWidget* owner_;
    QGridLayout* grid_;
    int row_ = 0;
};

// Binds a single-line box to a column of the alias; the field "INN" gives the control source
// "MyOrgan.INN".
ui::read_textbox* box(QWidget* owner, const QString& name, const QString& field)
{
    auto* b = new ui::read_textbox(owner, name);
    b->setControlSource(kAlias + QLatin1Char('.') + field);
    return b;
}

ui::read_editbox* edit(QWidget* owner, const QString& name, const QString& field)
{
    auto* b = new ui::read_editbox(owner, name);
    b->setControlSource(kAlias + QLatin1Char('.') + field);
    // Without this, Tab would put a tab character into the text and the focus would never reach
    // the next control of the chain.
    b->setTabChangesFocus(true);
    // Equal minimum and maximum fix the height at two lines of text plus 12 pixels: a line spacing
    // of 16 gives 44.
    const int h = b->fontMetrics().lineSpacing() * 2 + 12;
    b->setMinimumHeight(h);
    b->setMaximumHeight(h);
    return b;
}

// Links each control to the one before it, so the order of the list is the Tab order. The first
// control has no predecessor and only starts the chain.
void chain(std::initializer_list<QWidget*> order)
{
    QWidget* prev = nullptr;
    for (QWidget* w : order) {
        if (prev) QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

// Shows a bank key of the row as a field of that bank.
class BankColumn : public QStyledItemDelegate
{
  public:
    BankColumn(QObject* parent, QString field) : QStyledItemDelegate(parent), field_(std::move(field)) {}
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        // The cell value is the bank's key, not its text. It is looked up in `Bank` for display
        // only, so the model keeps the key.
        return core::FromHB(value.toDouble(), QStringLiteral("Bank"), field_).toString().trimmed();
    }

  private:
    QString field_;
};

} // namespace

myorganpage2::myorganpage2(QWidget* parent) : ui::pgf(parent)
{
    setObjectName(ui::kObjectsOnPage);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    Rows rows(this, grid);
    txtID = rows.add(box(this, "txtID", "ID"), QStringLiteral("К о д"));
    txtID->setMaximumWidth(120);
    // A code that another row holds is refused before it is written.
    txtID->ValidHook = [this](const engine::Value& v) {
        if (MyOrganCodeValid(v.toDouble())) return true;
        txtID->setFocus(Qt::OtherFocusReason);
        return false;
    };
    txtBriefName = rows.add(box(this, "txtBriefName", "BriefName"), QStringLiteral("Краткое название"));
    edtFuelName = rows.add(edit(this, "edtFuelName", "FuelName"), QStringLiteral("Полное название"));
    txtAdres = rows.add(box(this, "txtAdres", "Adres"), QStringLiteral("Адрес"));
    txtPhone = rows.add(box(this, "txtPhone", "Phone"), QStringLiteral("Телефон"));
    txtINN = rows.add(box(this, "txtINN", "INN"), QStringLiteral("ИНН"));
    digitsOnly(txtINN, 15);
    txtKPP = rows.add(box(this, "txtKPP", "KPP"), QStringLiteral("КПП"));
    digitsOnly(txtKPP, 9);
    txtOKOHX = rows.add(box(this, "txtOKOHX", "OKOHX"), QStringLiteral("ОКОНХ"));
    digitsOnly(txtOKOHX, 10);
    txtOKPO = rows.add(box(this, "txtOKPO", "OKPO"), QStringLiteral("ОКПО"));
    digitsOnly(txtOKPO, 10);
    txtDolvnBoss = rows.add(box(this, "txtDolvnBoss", "DolvnBoss"), QStringLiteral("Должность руководителя"));
    txtFioBoss = rows.add(box(this, "txtFioBoss", "FioBoss"), QStringLiteral("ФИО руководителя"));
    txtFIOGlBux = rows.add(box(this, "txtFIOGlBux", "FIOGlBux"), QStringLiteral("ФИО гл. бухгалтера"));
    txtPhoneGlBux = rows.add(box(this, "txtPhoneGlBux", "PhoneGlBux"), QStringLiteral("Тел. гл.бухгалтера"));
    SelectBank = new ui::select(this, QStringLiteral("SelectBank"));
    SelectBank->Table_Out = QStringLiteral("Bank");
    // The selector reads and writes the organisation's `IdBank`, matches it with `Id` in `Bank`,
    // and so shares its key with MyOrganBankGuard.
    SelectBank->Field_In = kAlias + QStringLiteral(".IdBank");
    SelectBank->Field_Out = QStringLiteral("Id");
    SelectBank->Field_Show = QStringLiteral("!Name");
    SelectBank->Field_Select = QStringLiteral("Id,Name");
    SelectBank->Form_Name = QStringLiteral("HandBook");
    SelectBank->MessageNotFound = QStringLiteral("Банк не найден");
    rows.add(SelectBank, QStringLiteral("Банк"));
    // The fields fill rows 0 to 13, so row() is 14. Giving that empty row the stretch takes up
    // spare height below the fields instead of spreading them apart.
    grid->setRowStretch(rows.row(), 1);
    chain({txtID, txtBriefName, edtFuelName, txtAdres, txtPhone, txtINN, txtKPP, txtOKOHX, txtOKPO, txtDolvnBoss,
           txtFioBoss, txtFIOGlBux, txtPhoneGlBux, SelectBank});
}

void myorganpage2::Refresh()
{
    MyOrganBankGuard();
}

void myorganpage2::showEvent(QShowEvent* e)
{
    // The guard runs before the base class handles the event, so a replaced bank key is already in
    // the row by then.
    Refresh();
    ui::pgf::showEvent(e);
}

myorganpage3::myorganpage3(QWidget* parent) : ui::pgf(parent)
{
    setObjectName(QStringLiteral("ContractPage"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    Rows rows(this, grid);
    auto* caption = new QLabel(kCaption, this);
    caption->setObjectName(QStringLiteral("lblContract"));
    rows.skip(caption);
    txtDolvnBoss1 = rows.add(box(this, "txtDolvnBoss1", "DolvnBoss1"), QStringLiteral("в лице"));
    txtFIOBoss1 = rows.add(box(this, "txtFIOBoss1", "FIOBoss1"), QStringLiteral("ФИО"));
    txtUstav = rows.add(box(this, "txtUstav", "Ustav"), QStringLiteral("действующего на основании"));
    edtBossAndBriefName = rows.add(edit(this, "edtBossAndBriefName", "BossAndBriefName"), QStringLiteral("Подпись"));
    edtComm = rows.add(edit(this, "edtComm", "Comm"), QStringLiteral("Комментарий"));
    grid->setRowStretch(rows.row(), 1);
    chain({txtDolvnBoss1, txtFIOBoss1, txtUstav, edtBossAndBriefName, edtComm});
}

myorgan::myorgan(QWidget* parent) : oformpage(parent)
{
    setWindowTitle(kMyOrganCaption);
    MemorySize = false;
    ManipulateDbfFull->GetUp = QStringLiteral("ObjectsOnPage.txtINN");
    ManipulateDbfFull->AutoFillNomer.clear();
    ManipulateDbfFull->AutoFillDate.clear();
    // The lambda reads WidPrint when it is called, not when it is created, so a print mode set
    // later is the one used. It prints whichever `MyOrgan` row is current at that moment.
    new ui::custom_in_visible(this, QStringLiteral("Prn"), [this](const QVariantList&) {
        return QVariant(PrnMyOrgan(ManipulateDbfFull->WidPrint));
    });
}

myorgan::~myorgan() = default;

bool myorgan::Init(const QVariant& lcNameHandBook)
{
    // The base class must succeed first: the grid and the page frame used below belong to it. On
    // false the caller must discard the window.
    if (!oformpage::Init(lcNameHandBook)) return false;
    core::session().select(kAlias);
    ogHandBook->RowHeight = 21;
    ogHandBook->addColumn(QStringLiteral("MyOrgan.ID"), QStringLiteral("Код"), 55);
    ogHandBook->addColumn(QStringLiteral("MyOrgan.BriefName"), QStringLiteral("Название"), 270);
    // Two columns share the key `IdBank`. The delegates set below make the first show the bank's
    // name and the second its account.
    ogHandBook->addColumn(QStringLiteral("MyOrgan.IdBank"), QStringLiteral("Банк"), 170);
    ogHandBook->addColumn(QStringLiteral("MyOrgan.IdBank"), QStringLiteral("Р / счет"), 170);
    ogHandBook->addColumn(QStringLiteral("MyOrgan.Removed"), QStringLiteral("x"), 30);
    ogHandBook->CreateColumn();
    // Delegate columns count from 0, so 2 and 3 are the two bank columns. A view does not own its
    // delegates; the grid is passed as their parent so that they are destroyed with it.
    ogHandBook->setItemDelegateForColumn(2, new BankColumn(ogHandBook, QStringLiteral("Name")));
    ogHandBook->setItemDelegateForColumn(3, new BankColumn(ogHandBook, QStringLiteral("RS")));
    ogHandBook->HeaderProp();
    setPageClass(QStringLiteral("MyOrganPage2"));
    // The contract details, which no other page edits, get a page of their own.
    Page3 = new QWidget;
    Page3->setObjectName(QStringLiteral("Page3"));
    auto* l = new QVBoxLayout(Page3);
    l->setContentsMargins(0, 0, 0, 0);
    ContractPage = new myorganpage3(Page3);
    l->addWidget(ContractPage);
    pgfHandBook->addTab(Page3, kPage3Caption);
    // The alias is moved first and the grid follows it. In the other order the grid would mark the
    // row that was current before the move.
    FoundMyOrgan();
    ogHandBook->syncToAlias();
    // Wide enough for the five columns, tall enough for every detail.
    resize(760, 500);
    return true;
}

void myorgan::closeEvent(QCloseEvent* e)
{
    // The base class may refuse the close. The alias is moved only after acceptance, so a window
    // that stays open keeps the row being edited.
    oformpage::closeEvent(e);
    if (e->isAccepted()) FoundMyOrgan();
}

// After a failed Init the window was never shown and must be deleted by hand. After a successful
// one it deletes itself on closing, so the returned pointer is valid only until then.
myorgan* openMyOrgan()
{
    auto* w = new myorgan;
    if (!w->Init()) {
        delete w;
        return nullptr;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Show();
    return w;
}

} // namespace ui::forms
