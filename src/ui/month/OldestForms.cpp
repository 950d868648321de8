/*
 * Shows a small modal window while an opener object does its work, and makes two forms available
 * by name. The window owns the opener and lends it a callback that writes the passed text into a
 * label. The first show queues Activate; when that returns, a one-shot timer accepts the dialog,
 * which ends exec in runOpenDbf.
 */
#include "ui/month/OldestForms.h"

#include "ui/controls/Frames.h"
#include "ui/month/MyOrgan.h"
#include "ui/month/ScanDir.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::forms {

// ltHidden goes to the opener made here; an opener passed in keeps the Hidden value it came with.
OpenDbfForm::OpenDbfForm(const QString& ltHidden, std::unique_ptr<core::month::opendbf> opener, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      opener_(opener ? std::move(opener) : std::make_unique<core::month::opendbf>(ltHidden))
{
    setObjectName(kName);
    setWindowTitle(core::month::kOpenDbfCaption);
    setModal(true);
    Pit1 = new pit(this);
    Pit1->setObjectName(QStringLiteral("Pit1"));
    txtNameDbf = new QLabel(opener_->txtNameDbf, Pit1);
    txtNameDbf->setObjectName(QStringLiteral("txtNameDbf"));
    txtNameDbf->setMinimumWidth(360);
    auto* inner = new QVBoxLayout(Pit1);
    inner->setContentsMargins(10, 8, 10, 8);
    inner->addWidget(txtNameDbf);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Pit1);
    TimerExit = new QTimer(this);
    TimerExit->setObjectName(QStringLiteral("TimerExit"));
    TimerExit->setSingleShot(true);
    connect(TimerExit, &QTimer::timeout, this, &QDialog::accept);
    opener_->showName = [this](const QString& t) {
        txtNameDbf->setText(t);
        // Activate runs on the GUI thread, so the label would not repaint without this pass
        // through the event loop. User input is held back so that clicks and keys do not arrive in
        // the middle of the run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // A handler already set on the passed opener is kept.
    if (!opener_->foundMyOrgan) opener_->foundMyOrgan = [] { FoundMyOrgan(); };
    if (opener_->Hidden) setWindowState(Qt::WindowMinimized);
    centreOnMainWindow(this);
}

OpenDbfForm::~OpenDbfForm()
{
    // The callback captures this window, so it is cut while opener_ still exists; opener_ is
    // destroyed after this body.
    opener_->showName = nullptr;
}

void OpenDbfForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (started_) return;
    started_ = true;
    // The zero delay lets exec enter its event loop first. Restoring a minimised window brings
    // another show event, which started_ turns away.
    QTimer::singleShot(0, this, [this] {
        opener_->Activate();
        // The window releases itself as soon as events run again.
        TimerExit->start(1);
    });
}

void OpenDbfForm::keyPressEvent(QKeyEvent* e)
{
    // QDialog would take Escape as reject and end the window before the opener is done.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void runOpenDbf(const QString& ltHidden, std::unique_ptr<core::month::opendbf> opener)
{
    OpenDbfForm form(ltHidden, std::move(opener), mainWindow());
    form.exec();
}

} // namespace ui::forms

namespace ui {

void registerOldestForms()
{
    using namespace ui::forms;
    registerForm(QStringLiteral("OpenDbf"), OpenDbfForm::kName, [](const FormArgs& a) {
        runOpenDbf(a.value(0).toString());
        return QVariant();
    });
    registerForm(QStringLiteral("ScanDir"), forms::scandir::kName, [](const FormArgs&) {
        forms::scandir form(mainWindow());
        if (form.Init()) form.ShowModal();
        return QVariant();
    });
}

} // namespace ui
