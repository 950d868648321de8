/*
 * Shows the modal About box and, if asked, goes on to the developer console. A key press or a
 * double click on the title closes the box; the double click also sets a flag. The opener
 * registered here waits in exec, reads the flag, deletes the box and then opens the Programmer
 * form.
 */
#include "ui/forms/About.h"

#include "core/Globals.h"
#include "ui/controls/Buttons.h"
#include "ui/shell/Windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace ui {

About::About(QWidget* parent) : QDialog(parent)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setCursor(Qt::PointingHandCursor);

    lblTitle = new QLabel(kTitle, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setBold(true);
    // A 10 point font becomes 22 points.
    f.setPointSizeF(f.pointSizeF() * 2.2);
    lblTitle->setFont(f);
    lblTitle->setAlignment(Qt::AlignCenter);
    // Mouse events go to the label itself, so the dialog has to watch it to learn of the double
    // click.
    lblTitle->installEventFilter(this);

    auto* versionCaption = new QLabel(kVersionCaption, this);
    lblVersion = new QLabel(core::globals().ver_program, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* makerCaption = new QLabel(kMakerCaption, this);
    auto* makerText = new QLabel(kMakerText, this);
    makerText->setObjectName(QStringLiteral("lblMaker"));

    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // With no label taking the focus, keys go first to the exit button, and those it ignores reach
    // keyPressEvent.
    for (QLabel* l : {lblTitle, versionCaption, lblVersion, makerCaption, makerText})
        l->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 18, 24, 14);
    grid->setVerticalSpacing(10);
    grid->addWidget(lblTitle, 0, 0, 1, 2);
    grid->addWidget(versionCaption, 1, 0, Qt::AlignRight);
    grid->addWidget(lblVersion, 1, 1, Qt::AlignLeft);
    grid->addWidget(makerCaption, 2, 0, Qt::AlignRight);
    grid->addWidget(makerText, 2, 1, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cmdExit);
    grid->addLayout(row, 3, 0, 1, 2);
    cmdExit->setFocus();
}

bool About::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lblTitle && e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        consoleAsked_ = true;
        close();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// Replaces the dialog's own handling of Enter and Esc; a Shift pressed alone closes the box as
// well.
void About::keyPressEvent(QKeyEvent* e)
{
    // Whatever key reaches the box itself closes it.
    e->accept();
    close();
}

void registerAboutForm()
{
    registerForm(QStringLiteral("About"), About::kName, [](const FormArgs&) -> QVariant {
        // exec runs its own event loop, in which the parent window could be destroyed and take the
        // box with it. The pointer then turns null, and the test and the delete below still hold.
        QPointer<About> w = new About(mainWindow());
        w->exec();
        const bool console = w && w->consoleAsked();
        delete w.data();
        // The console is a window of its own: it opens once the modal box is gone.
        if (console) openForm(QStringLiteral("Programmer"));
        return {};
    });
}

} // namespace ui
