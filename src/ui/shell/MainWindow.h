#pragma once
// The main window: caption " Веларис ", grey background, maximised, an MDI area for the list
// windows; its close box runs the orderly shut-down without the question.
#include "core/startup/Shell.h"

#include <QMainWindow>

class QMdiArea;

namespace ui {

class MainWindow final : public QMainWindow, public core::Shell {
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QMdiArea* mdi() const { return mdi_; }

    // core::Shell
    void setupMainWindow(const QString& caption) override;
    void setCaption(const QString& caption) override;
    void restoreMainWindow() override;
    void runOpener(const QString& type, bool updateStru) override;
    QStringList fontFamilies() override;
    // The log-in dialog from the form registry; an empty user list logs in without it. False
    // (the program ends) when the log-in failed, was abandoned or has no dialog to run.
    bool runLogin(bool hasUsers) override;
    void defineMenu() override;
    void createToolbar() override;
    void hideToolbar() override;
    bool hasToolbar() const override;
    void setHelpFile(const QString& path) override { helpFile_ = path; }
    bool loginOpen() const override;
    bool modalActive() const override;
    void quit() override;

    QString helpFile() const { return helpFile_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QMdiArea* mdi_;
    QString helpFile_;
    bool quitting_ = false;
};

} // namespace ui
