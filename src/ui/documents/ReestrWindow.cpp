// The period window of the fixed registers.
#include "ui/documents/ReestrWindow.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/read_textbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace ui {

// Builds the window that the fixed registers share and runs their template buttons. A derived
// window adds its buttons with addButton and gives each a FillHook; pressing one makes the
// document from NameDot, calls the hook and shows the result. The hook reads the period and kinds
// back through dateBegin, dateEnd and kinds. The exit button is made in the constructor, as
// addButton places each new button relative to it.
ReestrButton::ReestrButton(QWidget* parent, const QString& name) : cmdword(parent, name) {}

void ReestrButton::Click()
{
    if (!takeFocus()) return;
    lastResult = Run();
}

bool ReestrButton::Run()
{
    engine::Session::SelectGuard keep(core::session());
    if (!office::WordCreate(NameDot.trimmed())) return false; // the output has told the user
    // A button without a hook counts as filled. The document is shown even after a failed fill,
    // but the result is then false.
    const bool filled = FillHook ? FillHook() : true;
    const bool shown = office::WordPrint();
    return filled && shown;
}

ReestrWindow::ReestrWindow(const QString& name, const QString& caption, bool kindsTicked, QWidget* parent)
    : oform(name, parent)
{
    setWindowTitle(caption);
    AutoCenter = true;
    auto* grid = new QGridLayout(this);

    // Builds one line of the grid and stores the new box and picture through the pointers to the
    // window's members.
    auto dateRow = [&](int row, const QString& label, const QString& boxName, const QString& pictureName,
                       const QDate& date, read_textbox** box, PictureButton** picture) {
        auto* l = new QLabel(label, this);
        *box = new read_textbox(this, boxName);
        (*box)->setValue(engine::Value::date(date));
        l->setBuddy(*box);
        *picture = new PictureButton(this);
        (*picture)->setObjectName(pictureName);
        (*picture)->setPicture(QStringLiteral("x-office-calendar"), QStyle::SP_FileDialogDetailedView);
        (*picture)->setToolTip(kCalendarTip);
        (*picture)->setFocusPolicy(Qt::NoFocus);
        // The click handler runs long after this lambda has returned, so it keeps the box pointer
        // itself by value.
        read_textbox* target = *box;
        connect(*picture, &QPushButton::clicked, this, [target] {
            // The picture takes no focus of its own; it moves the focus to the box and then runs
            // the box's right-click action.
            target->setFocus();
            target->RightClick();
        });
        grid->addWidget(l, row, 0);
        grid->addWidget(*box, row, 1);
        grid->addWidget(*picture, row, 2);
    };
    const QDate today = QDate::currentDate();
    // Opened on 15.02.2023, the window starts with 01.02.2023 and 28.02.2023.
    dateRow(0, kFrom, QStringLiteral("txtDateBegin"), QStringLiteral("imgDateBegin"),
            core::FirstDayMonth(today, QStringLiteral("D")).date, &txtDateBegin, &imgDateBegin);
    dateRow(1, kTo, QStringLiteral("txtDateEnd"), QStringLiteral("imgDateEnd"),
            core::LastDayMonth(today, QStringLiteral("D")).date, &txtDateEnd, &imgDateEnd);

    chkChildren = new chk(this, QStringLiteral("chkChildren"), kChildren);
    chkAdult = new chk(this, QStringLiteral("chkAdult"), kAdult);
    chkOther = new chk(this, QStringLiteral("chkOther"), kOther);
    // The date lines take grid rows 0 and 1, so the boxes take 2 to 4 and the buttons row 5.
    int row = 2;
    for (chk* box : {chkChildren, chkAdult, chkOther}) {
        box->setValue(kindsTicked);
        grid->addWidget(box, row++, 0, 1, 3);
    }

    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons_->addWidget(cmdExit);
    grid->addLayout(buttons_, row, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // The window keeps to the size its layout asks for, so it also grows for buttons added later.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ReestrButton* ReestrWindow::addButton(const QString& name, const QString& caption, const QString& tip,
                                      const QString& nameDot)
{
    auto* b = new ReestrButton(this, name);
    b->NameDot = nameDot;
    if (!caption.isEmpty()) b->setText(caption);
    b->setToolTip(tip.isEmpty() ? caption : tip);
    // The last item is the exit button. With only the stretch and exit there, the count is 2 and
    // the new button goes in at 1; the next goes in at 2, after the first.
    buttons_->insertWidget(buttons_->count() - 1, b);
    // The tab order runs down the window, then along the buttons, the exit button last.
    setTabOrder(b, cmdExit);
    return b;
}

QDate ReestrWindow::dateBegin() const
{
    return txtDateBegin->Value().toDate();
}

QDate ReestrWindow::dateEnd() const
{
    return txtDateEnd->Value().toDate();
}

// Minors and others ticked give 1 and 3. With nothing ticked the list is empty, and the registers
// then have no rows.
QList<int> ReestrWindow::kinds() const
{
    QList<int> out;
    if (chkChildren->Value()) out << 1;
    if (chkAdult->Value()) out << 2;
    if (chkOther->Value()) out << 3;
    return out;
}

} // namespace ui
