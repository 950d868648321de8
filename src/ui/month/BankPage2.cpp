/*
 * Builds the bank card page as a two-column grid of captions and fields bound to the page's alias,
 * and registers the factories for the bank and enterprise pages. Text fields get their control
 * source from two small helpers, while the personal account is picked through a select control
 * that looks it up in another table. The constructor places the fields from top to bottom and then
 * chains the tab order in the same sequence.
 */
#include "ui/month/BankPage2.h"

#include "ui/controls/PageContainers.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/month/EnterprisePage2.h"
#include "ui/month/PageForms.h"

#include <QGridLayout>
#include <QLabel>
#include <iterator>

namespace ui::forms {

namespace {

// Binds the box to alias, dot and field name. A positive digits value restricts input to that many
// digits, as with 9 for txtBIK; the default 0 leaves free text, as for txtName.
ui::read_textbox* bankBox(QWidget* card, const QString& name, const QString& field, int digits = 0)
{
    auto* b = new ui::read_textbox(card, name);
    b->setControlSource(bankpage2::kAlias + QLatin1Char('.') + field);
    if (digits > 0) setDigitsOnly(b, digits);
    return b;
}

ui::read_editbox* bankEdit(QWidget* card, const QString& name, const QString& field)
{
    auto* b = new ui::read_editbox(card, name);
    b->setControlSource(bankpage2::kAlias + QLatin1Char('.') + field);
    // Tab moves on to the next field instead of being typed into the text.
    b->setTabChangesFocus(true);
    // Equal minimum and maximum fix the height at two text lines plus 12 pixels: a line spacing of
    // 16 gives 44.
    const int h = b->fontMetrics().lineSpacing() * 2 + 12;
    b->setMinimumHeight(h);
    b->setMaximumHeight(h);
    return b;
}

} // namespace

bankpage2::bankpage2(QWidget* parent) : ui::pgf(parent)
{
    setObjectName(QStringLiteral("ObjectsOnPage"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Captures row by reference, so each call fills the next grid row and the order of calls is
    // the order on screen. The control needs its object name beforehand, since the label's name is
    // made from it: txtName gives lbltxtName.
    const auto add = [&](QWidget* control, const QString& caption) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("lbl") + control->objectName());
        label->setBuddy(control);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(control, row, 1);
        ++row;
    };

    txtName = bankBox(this, QStringLiteral("txtName"), QStringLiteral("Name"));
    add(txtName, QStringLiteral("Наименование"));
    edtBank = bankEdit(this, QStringLiteral("edtBank"), QStringLiteral("FullName"));
    add(edtBank, QStringLiteral("Полное название банка"));
    txtRS = bankBox(this, QStringLiteral("txtRS"), QStringLiteral("RS"), 25);
    add(txtRS, QStringLiteral("Расчетный счет"));
    txtKS = bankBox(this, QStringLiteral("txtKS"), QStringLiteral("KS"), 25);
    add(txtKS, QStringLiteral("Кор. счет"));
    edtKSBank = bankEdit(this, QStringLiteral("edtKSBank"), QStringLiteral("KSBank"));
    add(edtKSBank, QStringLiteral("в"));
    txtBIK = bankBox(this, QStringLiteral("txtBIK"), QStringLiteral("BIK"), 9);
    txtBIK->setMaximumWidth(120);
    add(txtBIK, QStringLiteral("Б И К"));
    txtSch = bankBox(this, QStringLiteral("txtSch"), QStringLiteral("Sch"), 25);
    add(txtSch, QStringLiteral("Счет"));
    for (ui::read_textbox* b : {txtRS, txtKS, txtSch})
        b->setMaximumWidth(260);

    SelectLS = new ui::select(this, QStringLiteral("SelectLS"));
    SelectLS->Table_Out = QStringLiteral("LS");
    // The page's record holds the Id of an LS row in IdLS, while the user sees that row's LS
    // value.
    SelectLS->Field_In = kAlias + QStringLiteral(".IdLS");
    SelectLS->Field_Out = QStringLiteral("Id");
    SelectLS->Field_Show = QStringLiteral("!LS");
    SelectLS->Field_Index = QStringLiteral("LS");
    SelectLS->Field_Select = QStringLiteral("Id,LS,Name");
    SelectLS->Form_Name = QString();
    // This list, the widths and the headings pair up by position: LS is 120 wide and Name 250. A
    // column added to one must be added to the other two.
    SelectLS->Form_Field_Show = QStringLiteral("!LS,!Name");
    SelectLS->Form_Column_Length = QStringLiteral("120,250");
    SelectLS->Form_Header_Caption = QStringLiteral("№,Лицевой счет");
    SelectLS->MessageNotFound = kLsNotFound;
    SelectLS->setMaximumWidth(320);
    add(SelectLS, QStringLiteral("Лицевой счет"));
    // After eight fields row is 8, an empty row that takes the spare height and keeps the fields
    // together at the top.
    grid->setRowStretch(row, 1);

    QWidget* order[] = {txtName, edtBank, txtRS, txtKS, edtKSBank, txtBIK, txtSch, SelectLS};
    // Starts at 1 because each step links a field to the one before it. A new field must be put
    // into this array as well as the grid.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace ui::forms

namespace ui {

// Builds no page itself: each factory creates its form when called, and the bank form becomes a
// child of the page passed in.
void registerPageForms()
{
    registerPageClass(QStringLiteral("EnterprisePage2"),
                      [](QWidget* page) -> QWidget* { return new forms::enterprisepage2(page); });
    registerPageClass(QStringLiteral("BankPage2"), [](QWidget* page) -> QWidget* { return new forms::bankpage2(page); });
}

} // namespace ui
