#pragma once
// The window of the older opener, "Идет подготовка к работе": a modal window without a control
// box that runs the preparation once when shown, naming each table as it opens, and the log-in
// dialog over `ListPerson` that the preparation asks for.
#include "core/month/OldOpener.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui::forms {

class ListPersonDialog : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Выбор пользователя");
    static inline const QString kName = QStringLiteral("ofrmPersonPasswordOld");
    explicit ListPersonDialog(core::month::ListPersonLogin& login, QWidget* parent = nullptr);
    QComboBox* cboUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOk = nullptr;
    void Ok();
    bool loggedIn() const { return ok_; }

  private:
    core::month::ListPersonLogin& login_;
    bool ok_ = false;
};

class OldOpenerForm : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmOpenTableOld");
    OldOpenerForm(const QString& ltHidden, bool ltlUpdateStru, QWidget* parent = nullptr);
    core::month::opentable_old opener;
    QLineEdit* txtShowNameDBF = nullptr;
    bool result() const { return result_; }

    // The folder dialog asked for a blank data root (replaceable, for the tests).
    static std::function<QString(QWidget*)>& folderDialog();

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    bool result_ = false;
};

// Runs the older opener in its window; false when the log-in failed.
bool runOldOpener(const QString& ltHidden = QString(), bool ltlUpdateStru = false);

} // namespace ui::forms
