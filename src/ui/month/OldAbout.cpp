/*
 * Builds a small modal box with the program's icon in a raised frame on the left and its title in
 * a sunken frame on the right. The constructor does all the layout, showEvent centres the box on
 * the main window, and a key press closes it. The title is copied from the globals at
 * construction, so they must be filled in before that.
 */
#include "ui/month/OldAbout.h"

#include "core/Globals.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace ui::forms {

about::about(QWidget* parent) : QDialog(parent)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The animated coin of the older framework has no counterpart here: a hand over the whole box.
    setCursor(Qt::PointingHandCursor);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 14, 14, 14);
    auto* shape1 = new QFrame(this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setFrameStyle(QFrame::Box | QFrame::Raised);
    auto* shape2 = new QFrame(this);
    shape2->setObjectName(QStringLiteral("Shape2"));
    shape2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1 = new QLabel(shape1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // An application without a window icon gets the style's information icon, so the left frame is
    // not empty.
    const QIcon icon = qApp->windowIcon().isNull() ? style()->standardIcon(QStyle::SP_MessageBoxInformation)
                                                   : qApp->windowIcon();
    Image1->setPixmap(icon.pixmap(64, 64));
    auto* v1 = new QVBoxLayout(shape1);
    v1->addWidget(Image1, 0, Qt::AlignCenter);
    Label1 = new QLabel(core::globals().pcCaption, shape2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setBold(true);
    // The size is relative to the inherited font: 10 points become 16.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    Label1->setFont(f);
    Label1->setMinimumWidth(260);
    auto* v2 = new QVBoxLayout(shape2);
    v2->setContentsMargins(16, 16, 16, 16);
    v2->addWidget(Label1);
    grid->addWidget(shape1, 0, 0);
    grid->addWidget(shape2, 0, 1);
    grid->setColumnStretch(1, 1);
}

void about::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    centreOnMainWindow(this);
}

void about::keyPressEvent(QKeyEvent* e)
{
    // The key is accepted and not passed to QDialog, so Escape and Enter take the same path
    // through close() as other keys.
    e->accept();
    close();
}

} // namespace ui::forms
