#pragma once
// The editor of one register definition: the current row of `ReportsList`. The column list is
// checked against the column catalogue before the row is committed.
#include "ui/forms/oform.h"

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ui {

class cmdexit;
class cmdhelp;

class ReportsEdit : public oform
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("ofrmReportsEdit");
    static inline const QString kCaption = QStringLiteral("Настройка реестра");

    explicit ReportsEdit(const QString& listCode, QWidget* parent = nullptr);

    QLineEdit* txtName = nullptr;
    QLabel* lblPattern = nullptr;
    QLineEdit* txtPattern = nullptr;
    QRadioButton* optWord = nullptr;
    QRadioButton* optExcel = nullptr;
    QLabel* lblMaxHeader = nullptr;
    QSpinBox* spnMaxHeader = nullptr;
    QCheckBox* chkNPP = nullptr;
    QLineEdit* txtFields = nullptr;
    QPushButton* cmdFields = nullptr;
    QPushButton* cmdPattern = nullptr;
    cmdexit* cmdExit = nullptr;
    cmdhelp* cmdHelp = nullptr;

    QString sqlText() const { return sqlText_; }
    int kind() const { return kind_; }
    // Runs the field picker and takes its choice.
    void EditFields();
    // Opens the template for editing, or offers to create it.
    void EditPattern();
    // Writes the row and commits it; false (with the message) when the column list is refused.
    bool Save();

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // Puts the editor's values into the row, uncommitted.
    void writeRow();
    void nameLeft();
    void setKind(int kind);
    void updateState();
    QString code_;
    QString sqlText_;
    int kind_ = 2;
    bool saved_ = false;
};

} // namespace ui
