/*
 * Builds the edit card of one organisation and checks its code for duplicates. The constructor
 * creates each box bound to a field of `Enterprise` and passes it to a small row builder, which
 * adds the label and places both in a four-column grid. The order of these calls is therefore the
 * layout from top to bottom. When the code box is validated, its hook asks codeTaken, which counts
 * rows by SQL and leaves the current row out of account.
 */
#include "ui/month/EnterprisePage2.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <iterator>

namespace ui::forms {

// The pattern also accepts an empty box, so a code may be left blank. The validator is a child of
// the box and is destroyed with it.
void setDigitsOnly(ui::read_textbox* box, int length)
{
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,%1}$").arg(length)), box));
    box->setMaxLength(length);
}

namespace {

// Builds the rows of a card: a label and its control, one or two pairs a row, lines between
// the groups.
class CardRows
{
  public:
    // Card and grid are borrowed. The builder is needed only while the card is constructed, and
    // the widgets it makes belong to the card.
    CardRows(QWidget* card, QGridLayout* grid) : card_(card), grid_(grid) {}

    // A pair spanning the row (`half` false) or in the row's left or right half.
    template <class W> W* add(W* control, const QString& caption, int half = 0)
    {
        // Expects the control to be named already, because the label takes its name from it:
        // txtINN gets lbltxtINN.
        auto* label = new QLabel(caption, card_);
        label->setObjectName(QStringLiteral("lbl") + control->objectName());
        label->setBuddy(control);
        // Labels stand in columns 0 and 2 with controls to their right. A full-row control spans
        // columns 1 to 3, while a half takes one column.
        const int col = half == 2 ? 2 : 0;
        grid_->addWidget(label, row_, col, Qt::AlignRight | Qt::AlignVCenter);
        grid_->addWidget(control, row_, col + 1, 1, half == 0 ? 3 : 1);
        // A left half (1) keeps the row open for its right half (2), which closes it. A left half
        // followed by anything else would share its row with the next item and overlap it.
        if (half != 1) ++row_;
        return control;
    }
    // The line spans all four columns and takes a row of its own, so the row before it must be
    // closed.
    void line(const QString& name)
    {
        auto* l = new QFrame(card_);
        l->setObjectName(name);
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
        grid_->addWidget(l, row_++, 0, 1, 4);
    }
    // The next free row, which is one past the last after a closed row.
    int row() const { return row_; }

  private:
    QWidget* card_;
    QGridLayout* grid_;
    int row_ = 0;
};

ui::read_textbox* textBox(QWidget* card, const QString& name, const QString& source)
{
    auto* b = new ui::read_textbox(card, name);
    b->setControlSource(source);
    return b;
}

ui::read_editbox* editBox(QWidget* card, const QString& name, const QString& source, int lines = 2)
{
    auto* b = new ui::read_editbox(card, name);
    b->setControlSource(source);
    // Tab moves on to the next control instead of entering a tab character, as in the single-line
    // boxes.
    b->setTabChangesFocus(true);
    // Minimum and maximum are equal, which fixes the height: two lines at a spacing of 16 give 42
    // pixels.
    const int h = b->fontMetrics().lineSpacing() * lines + 10;
    b->setMinimumHeight(h);
    b->setMaximumHeight(h);
    return b;
}

} // namespace

enterprisepage2::enterprisepage2(QWidget* parent) : ui::pgf(parent)
{
    // The handbook window names its starting box as "ObjectsOnPage.txtINN", so this name and that
    // of the INN box have to match it.
    setObjectName(QStringLiteral("ObjectsOnPage"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    CardRows rows(this, grid);
    const QString a = kAlias + QLatin1Char('.');

    txtID = rows.add(textBox(this, QStringLiteral("txtID"), a + QStringLiteral("ID")), QStringLiteral("Код"));
    txtID->setReadOnly(true);
    txtID->setRightClickEnabled(false);
    txtID->setMaximumWidth(120);
    // Returning false refuses the value. The message comes first and the focus goes back to the
    // box afterwards, ready for another code.
    txtID->ValidHook = [this](const engine::Value& v) {
        if (!codeTaken(v)) return true;
        core::ui().message(kCodeTaken, kCodeTakenTitle, core::Icon::Stop);
        txtID->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // Right click and Ctrl+Enter open nothing on the code: they only show it again.
    txtID->KeyPressHook = [this](int code, int shift) {
        // Any other key returns false and is left to the box's own handling.
        if (code != keys::CtrlEnter || shift != keys::ShiftCtrl) return false;
        txtID->setEnabled(true);
        txtID->Refresh();
        return true;
    };
    txtBriefName = rows.add(textBox(this, QStringLiteral("txtBriefName"), a + QStringLiteral("BRIEFNAME")),
                            QStringLiteral("Краткое название"));
    edtFuelName = rows.add(editBox(this, QStringLiteral("edtFuelName"), a + QStringLiteral("FuelName")),
                           QStringLiteral("Полное наименование"));
    txtAdres = rows.add(textBox(this, QStringLiteral("txtAdres"), a + QStringLiteral("ADRES")), QStringLiteral("Адрес"));
    txtPhone =
        rows.add(textBox(this, QStringLiteral("txtPhone"), a + QStringLiteral("Phone")), QStringLiteral("Телефон"));
    rows.line(QStringLiteral("Line1"));

    txtINN = rows.add(textBox(this, QStringLiteral("txtINN"), a + QStringLiteral("INN")), QStringLiteral("ИНН"), 1);
    setDigitsOnly(txtINN, 15);
    txtKPP = rows.add(textBox(this, QStringLiteral("txtKPP"), a + QStringLiteral("KPP")), QStringLiteral("КПП"), 2);
    txtOKOHX =
        rows.add(textBox(this, QStringLiteral("txtOKOHX"), a + QStringLiteral("OKOHX")), QStringLiteral("ОКОНХ"), 1);
    setDigitsOnly(txtOKOHX, 10);
    txtOKPO = rows.add(textBox(this, QStringLiteral("txtOKPO"), a + QStringLiteral("OKPO")), QStringLiteral("О К П О"), 2);
    setDigitsOnly(txtOKPO, 10);
    rows.line(QStringLiteral("Line2"));

    txtRS = rows.add(textBox(this, QStringLiteral("txtRS"), a + QStringLiteral("RS")), QStringLiteral("Расчетный счет"));
    setDigitsOnly(txtRS, 25);
    txtKS = rows.add(textBox(this, QStringLiteral("txtKS"), a + QStringLiteral("KS")), QStringLiteral("Кор. счет"), 1);
    setDigitsOnly(txtKS, 25);
    txtBIK = rows.add(textBox(this, QStringLiteral("txtBIK"), a + QStringLiteral("BIK")), QStringLiteral("Б И К"), 2);
    setDigitsOnly(txtBIK, 9);
    txtRS->setMaximumWidth(260);
    edtBank =
        rows.add(editBox(this, QStringLiteral("edtBank"), a + QStringLiteral("Bank")), QStringLiteral("Название банка"));
    rows.line(QStringLiteral("Line3"));

    txtDolvnBoss = rows.add(textBox(this, QStringLiteral("txtDolvnBoss"), a + QStringLiteral("DolvnBoss")),
                            QStringLiteral("Должность начальника"));
    txtFIOBoss = rows.add(textBox(this, QStringLiteral("txtFIOBoss"), a + QStringLiteral("FioBoss")),
                          QStringLiteral("ФИО начальника"));
    txtGlBux = rows.add(textBox(this, QStringLiteral("txtGlBux"), a + QStringLiteral("FIOGlBux")),
                        QStringLiteral("ФИО Гл. бухгалтера"));
    rows.line(QStringLiteral("Line4"));

    edtGruz =
        rows.add(editBox(this, QStringLiteral("edtGruz"), a + QStringLiteral("Gruz")), QStringLiteral("Грузополучатель"));
    edtComm = rows.add(editBox(this, QStringLiteral("edtComm"), a + QStringLiteral("Comm")), QStringLiteral("Коммент."));
    txtIdType = rows.add(textBox(this, QStringLiteral("txtIdType"), a + QStringLiteral("IdType")), QStringLiteral("Тип"));
    setDigitsOnly(txtIdType, 2);
    txtIdType->setMaximumWidth(60);
    // The empty row below the last box takes all spare height, so the rows above stay together at
    // the top when the window grows.
    grid->setRowStretch(rows.row(), 1);

    // The array alone sets the order of the Tab key. Each step links a box to the one before it,
    // so the pairs must be set from first to last; a new box has to be added here as well as to
    // the grid.
    QWidget* order[] = {txtID,   txtBriefName, edtFuelName,  txtAdres,   txtPhone, txtINN,  txtKPP,
                        txtOKOHX, txtOKPO,     txtRS,        txtKS,      txtBIK,   edtBank, txtDolvnBoss,
                        txtFIOBoss, txtGlBux,  edtGruz,      edtComm,    txtIdType};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Without the alias, or when the query fails, the answer is false and the code is accepted.
bool enterprisepage2::codeTaken(const engine::Value& code)
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(kAlias);
    if (!a) return false;
    const bool show = s.showDeleted();
    s.setShowDeleted(true); // a marked row keeps its code
    bool ok = false;
    const qint64 same = s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Id = ?").arg(a->tableName()),
                                 {engine::Value::integer(code.toInt())}, &ok)
                            .toInt();
    // Restored before the result is tested, so a failed query leaves the session setting unchanged
    // too.
    s.setShowDeleted(show);
    if (!ok) return false;
    // The current row is counted by its stored code, so it never collides with itself.
    const bool own = !a->eof() && a->recNo() > 0 && a->curValue(QStringLiteral("Id")).toInt() == code.toInt();
    // If the current row holds 12 and no other does, 1 - 1 = 0 and the code is free. Typing 15
    // that another row holds gives 1 - 0 = 1, taken. A row without a positive record number is not
    // subtracted.
    return same - (own ? 1 : 0) > 0;
}

} // namespace ui::forms
