#pragma once
// The window "Архивация": the path of the archive to make (today's free name in the data root, or
// in a folder the user picks), the button that makes it, and a status line that follows the run to
// "Архивация окончена" or "Ошибки архивации" with the reason. The window stays open after a run.
#include "core/Archive.h"
#include "ui/forms/oform.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class PictureButton;
class cmdexit;
class cmdhelp;
class pit;

class ZipArchive : public oform, private core::ArchiveView
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmZipArchive");
    static inline const QString kCaption = QStringLiteral("Архивация");
    static inline const QString kFolderTip = QStringLiteral("Выбрать каталог");
    static inline const QString kFolderDialogTitle = QStringLiteral("Выбор пути");
    static inline const QString kArchiveCaption = QStringLiteral("Архивация");
    static inline const QString kCloseCaption = QStringLiteral("Закрыть");
    static inline const QString kHelpTopic = QStringLiteral("Архивация");
    static inline const QString kInitialStatus = QStringLiteral("    ");

    explicit ZipArchive(QWidget* parent = nullptr);

    // The full path of the archive to make.
    QString archivePath() const;
    // The folder button: a folder dialog at the folder of the current path; the path becomes the
    // chosen folder and today's free archive name, or the data root's when the dialog is cancelled.
    void chooseFolder();
    // The button "Архивация".
    core::ArchiveResult Archive();

    QString statusText() const;

  private:
    void status(const QString& text) override;

    QLineEdit* txtPath_;
    PictureButton* cmdFolder_;
    pit* pitStatus_;
    QLabel* lblStatus_;
    QPushButton* cmdArchive_;
    cmdexit* cmdExit_;
    cmdhelp* cmdHelp_;
    bool running_ = false;
};

// Registers "ZipArchive" (no arguments, modeless) and "NewCodePage" in the form registry.
void registerArchiveForms();

} // namespace ui
