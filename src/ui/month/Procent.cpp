/*
 * Draws a progress bar from two nested frames and runs a piece of work inside the dialog. Both the
 * show event and a window activation lead to Activate, and whichever comes first starts the work.
 * The work then reports back through ShowProcent, which sets the bar from the step counter
 * lnProcent and the row count of the session's selected table.
 */
#include "ui/month/Procent.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "ui/shell/Windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace ui::forms {

procent::procent(QWidget* parent) : QDialog(parent)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 14);
    PitProcent = new QFrame(this);
    PitProcent->setObjectName(QStringLiteral("PitProcent"));
    PitProcent->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PitProcent->setFixedSize(kPitWidth, 22);
    shpLineProcent = new QFrame(PitProcent);
    shpLineProcent->setObjectName(QStringLiteral("shpLineProcent"));
    shpLineProcent->setAutoFillBackground(true);
    QPalette pal = shpLineProcent->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 160));
    shpLineProcent->setPalette(pal);
    shpLineProcent->setGeometry(1, 2, 0, 18);
    lblProcent = new QLabel(QStringLiteral("%"), this);
    lblProcent->setObjectName(QStringLiteral("lblProcent"));
    lblProcent->setAlignment(Qt::AlignCenter);
    v->addWidget(PitProcent, 0, Qt::AlignHCenter);
    v->addWidget(lblProcent);
}

void procent::Action()
{
    if (work) work(*this);
}

void procent::ShowProcent(int every)
{
    if (every <= 0) every = 10;
    engine::Alias* a = core::session().selected();
    const qint64 count = a ? a->recCount() : 0;
    const qint64 recno = a ? a->recNo() : 0;
    const int frame = PitProcent->width();
    // The bar follows the counter lnProcent, not the record number, which merely tells when the
    // last row is reached. With 200 rows and lnProcent at 50 the bar is 50 * 300 / 200 = 75 pixels
    // wide and the label says 25 %. No selected table, no rows or the last row gives the full bar.
    if (count > 0 && recno < count) {
        shpLineProcent->resize(int(qint64(lnProcent) * (frame - 2) / count), shpLineProcent->height());
        lblProcent->setText(QString::number(std::lround(double(lnProcent) * 100.0 / double(count))) +
                            QStringLiteral(" %"));
        ++lnProcent;
    } else {
        shpLineProcent->resize(frame - 4, shpLineProcent->height());
        lblProcent->setText(QStringLiteral("100 %"));
    }
    // The counter starts at 1 and has already moved on here, so with every = 10 the first pause
    // comes on the ninth call.
    if (lnProcent % every == 0) {
        // A moment for the window to be drawn; keys typed meanwhile reach it and are dropped.
        ++waits_;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

void procent::Activate()
{
    if (Begin) return;
    // Set before the work starts, because the events that ShowProcent lets through can bring
    // another activation.
    Begin = true;
    Action();
}

void procent::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    centreOnMainWindow(this);
    // Where the platform reports no activation the work still starts once the window is up.
    QTimer::singleShot(0, this, [this] { Activate(); });
}

void procent::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Activate();
}

void procent::keyPressEvent(QKeyEvent* e)
{
    // The key is not passed to QDialog, so Escape cannot close the window during the work.
    e->accept();
}

} // namespace ui::forms
