/*
 * Runs one archiving session: Init makes the archive and builds a volume picker and a log window,
 * and Show then opens the picker. The picker's Action leads to chosen, which copies the archive
 * while its log text flows into the log window. After that the log stays open until the user
 * closes it, and the local archive is removed then, or at once when no volume was picked. Init
 * must succeed before Show has anything to display.
 */
#include "ui/month/ArchiveForms.h"

#include "core/UserInterface.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ui::forms {

ArchiveLog::ArchiveLog(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(core::month::kArchiveLogCaption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    edtProcess = new QPlainTextEdit(this);
    edtProcess->setObjectName(QStringLiteral("edtProcess"));
    // Read-only and out of the tab order, but not greyed, so the log stays legible.
    edtProcess->setReadOnly(true);
    edtProcess->setFocusPolicy(Qt::NoFocus);
    edtProcess->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtProcess->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtProcess->setMinimumSize(380, 260);
    layout->addWidget(edtProcess);
}

void ArchiveLog::closeEvent(QCloseEvent* e)
{
    oform::closeEvent(e);
    // A refused close leaves the hook in place for the next attempt. It is moved out and cleared
    // before it runs, so a second close cannot run it again.
    if (e->isAccepted() && onDestroy) {
        auto run = std::move(onDestroy);
        onDestroy = nullptr;
        run();
    }
}

arhive::arhive(QObject* parent) : QObject(parent)
{
    retryBox = [](const QString& text) {
        QMessageBox box(QMessageBox::Critical, core::month::kArchiveTitle, text,
                        QMessageBox::Retry | QMessageBox::Cancel, mainWindow());
        box.setObjectName(QStringLiteral("msgRetry"));
        return box.exec() == QMessageBox::Retry;
    };
}

arhive::~arhive()
{
    // The main window is the parent of both forms and may have destroyed them already; QPointer is
    // then null and the delete does nothing.
    delete frmSelectDisk;
    delete frmProcessArhive;
}

bool arhive::Init()
{
    if (!archive.Archive()) {
        core::ui().message(core::month::kArchiveNotMade.arg(archive.error()), core::month::kArchiveTitle,
                           core::Icon::Stop);
        return false;
    }
    frmSelectDisk = new selectdisk(mainWindow());
    frmSelectDisk->Action = [this](selectdisk* d) { chosen(d->SelectDisk); };
    frmProcessArhive = new ArchiveLog(mainWindow());
    archive.logChanged = [this](const QString& log) {
        if (frmProcessArhive) {
            frmProcessArhive->edtProcess->setPlainText(log);
            // Lets the log repaint in the middle of the copy, while clicks and keys wait, so the
            // user cannot close the window under it.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    frmProcessArhive->onDestroy = [this] { archive.removeLocalArchive(); };
    return true;
}

void arhive::chosen(const QString& root)
{
    QString target = root;
    // The current volume stands for the archive folder itself.
    if (frmSelectDisk && root == frmSelectDisk->currentRoot())
        target = core::month::MonthArchive::archiveFolder();
    if (frmSelectDisk) frmSelectDisk->hide();
    if (frmProcessArhive) {
        frmProcessArhive->edtProcess->clear();
        frmProcessArhive->show();
    }
    copied_ = archive.ArhToDisk(target, retryBox);
    if (frmSelectDisk) frmSelectDisk->Release();
}

void arhive::Show()
{
    if (!frmSelectDisk) return;
    frmSelectDisk->ShowModal();
    // A visible log means that chosen ran. It was shown without blocking for the copy, so it is
    // hidden and shown again modally, which holds Show until the user closes it.
    if (frmProcessArhive && frmProcessArhive->isVisible()) {
        frmProcessArhive->hide();
        frmProcessArhive->ShowModal();
    } else {
        // Cancelled at the picker: the archive stays in the archive folder only.
        archive.removeLocalArchive();
    }
}

void Arhive()
{
    arhive set;
    if (set.Init()) set.Show();
}

} // namespace ui::forms
