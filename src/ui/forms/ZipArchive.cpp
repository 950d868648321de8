/*
 * Lets the user pick a folder and make an archive there, showing progress in a status line. The
 * path box holds the proposed file in native separators, and archivePath turns it back into Qt's
 * form for the other methods. Archive passes the folder to core::runArchive together with the
 * window itself, which receives progress texts through its private ArchiveView base and status().
 * When the run succeeds, the path it reports replaces the proposed one.
 */
#include "ui/forms/ZipArchive.h"

#include "core/startup/OtherProperties.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/Frames.h"
#include "ui/forms/NewCodePage.h"
#include "ui/shell/Windows.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

// The status label is built inside pitStatus_, so that member must stay declared before
// lblStatus_: members are initialised in the order of the class, not of this list.
ZipArchive::ZipArchive(QWidget* parent)
    : oform(kName, parent), txtPath_(new QLineEdit(this)), cmdFolder_(new PictureButton(this)),
      pitStatus_(new pit(this)), lblStatus_(new QLabel(kInitialStatus, pitStatus_)),
      cmdArchive_(new QPushButton(kArchiveCaption, this)), cmdExit_(new cmdexit(this)),
      cmdHelp_(new cmdhelp(this))
{
    setWindowTitle(kCaption);
    AutoCenter = true;

    txtPath_->setObjectName(QStringLiteral("txtPath"));
    // The path changes through chooseFolder or a successful run, not by typing, so it needs no
    // checking as user input.
    txtPath_->setReadOnly(true);
    txtPath_->setText(QDir::toNativeSeparators(core::freeArchivePath(core::dataRoot())));
    txtPath_->setMinimumWidth(txtPath_->fontMetrics().averageCharWidth() * 60);

    cmdFolder_->setObjectName(QStringLiteral("cmdFolder"));
    cmdFolder_->setPicture(QStringLiteral("folder-open"), QStyle::SP_DirOpenIcon);
    cmdFolder_->setToolTip(kFolderTip);
    connect(cmdFolder_, &QPushButton::clicked, this, [this] { chooseFolder(); });

    pitStatus_->setObjectName(QStringLiteral("pitStatus"));
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setWordWrap(true);
    lblStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* inside = new QVBoxLayout(pitStatus_);
    inside->setContentsMargins(8, 6, 8, 6);
    inside->addWidget(lblStatus_);
    // Room for two lines from the start, so a message that wraps once does not make the window
    // jump.
    lblStatus_->setMinimumHeight(lblStatus_->fontMetrics().height() * 2);

    cmdArchive_->setObjectName(QStringLiteral("cmdArchive"));
    cmdArchive_->setAutoDefault(false);
    connect(cmdArchive_, &QPushButton::clicked, this, [this] {
        cmdArchive_->setFocus(Qt::OtherFocusReason);
        Archive();
    });
    cmdExit_->setObjectName(QStringLiteral("cmdexit"));
    cmdExit_->setText(kCloseCaption);
    cmdHelp_->setObjectName(QStringLiteral("cmdhelp"));
    cmdHelp_->setHelpTopic(kHelpTopic);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(txtPath_, 0, 0);
    grid->addWidget(cmdFolder_, 0, 1);
    grid->addWidget(pitStatus_, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp_);
    buttons->addStretch(1);
    buttons->addWidget(cmdArchive_);
    buttons->addWidget(cmdExit_);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    setTabOrder(txtPath_, cmdFolder_);
    setTabOrder(cmdFolder_, cmdArchive_);
    setTabOrder(cmdArchive_, cmdExit_);
    setTabOrder(cmdExit_, cmdHelp_);
    cmdArchive_->setFocus(Qt::OtherFocusReason);
}

QString ZipArchive::archivePath() const
{
    return QDir::fromNativeSeparators(txtPath_->text());
}

QString ZipArchive::statusText() const
{
    return lblStatus_->text();
}

void ZipArchive::status(const QString& text)
{
    lblStatus_->setText(text);
    // Draws at once instead of waiting for the event loop, so a text set in the middle of a run is
    // visible while the run still occupies this thread.
    lblStatus_->repaint();
}

void ZipArchive::chooseFolder()
{
    // Opens at the folder part of the current path: for D:/Data/a.zip that is D:/Data.
    QFileDialog dialog(this, kFolderDialogTitle, QFileInfo(archivePath()).absolutePath());
    dialog.setObjectName(QStringLiteral("dlgFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    QString folder;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        folder = dialog.selectedFiles().constFirst();
    // A cancelled dialog stands for the data root.
    if (folder.isEmpty()) folder = core::dataRoot();
    txtPath_->setText(QDir::toNativeSeparators(core::freeArchivePath(folder)));
}

core::ArchiveResult ZipArchive::Archive()
{
    // A call that arrives during a run gets a default result and starts nothing. The disabled
    // button alone would not stop a direct call to this public method.
    if (running_) return {};
    running_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdFolder_, cmdArchive_, cmdExit_})
        w->setEnabled(false);
    // Only the folder is handed over, not the file name on display, so the name really used comes
    // back in r.path. After a failure the box keeps its earlier text.
    const core::ArchiveResult r = core::runArchive(QFileInfo(archivePath()).absolutePath(), this);
    if (r.ok) txtPath_->setText(QDir::toNativeSeparators(r.path));
    refreshToolbar();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdFolder_, cmdArchive_, cmdExit_})
        w->setEnabled(true);
    running_ = false;
    return r;
}

void registerArchiveForms()
{
    registerForm(QStringLiteral("ZipArchive"), ZipArchive::kName, [](const FormArgs&) -> QVariant {
        // Keeps to a single window: opening the form again brings the existing one to the front,
        // with its path and status untouched.
        if (QWidget* w = findWindow(ZipArchive::kName)) {
            w->raise();
            w->activateWindow();
            return {};
        }
        auto* w = new ZipArchive;
        w->Show();
        return {};
    });
    registerNewCodePageForm();
}

} // namespace ui
