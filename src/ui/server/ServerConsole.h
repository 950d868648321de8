#pragma once
// The server forms of the per-user `Tools` row: the developer console `ProgrammerOracle` (the
// user's statements kept in `Tools.Programmer`, run on the server for the administrator only and
// never opened into running) and the menu font form `SetFontMenuOracle`.
#include "core/server/ServerSettings.h"
#include "ui/forms/oform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace ui {

class cmdexit;

class ProgrammerOracle : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmProgrammerOracle");
    static inline const QString kCaption = QStringLiteral("Программирование");
    static inline const QString kRun = QStringLiteral("Выполнить");
    static inline const QString kResultCursor = QStringLiteral("ProgrammerOracleResult");
    static inline const QString kDone = QStringLiteral("Выполнено операторов: %1");
    static inline const QString kFailed = QStringLiteral("Ошибка в операторе %1");
    static inline const QString kAdminOnly = QStringLiteral("Выполнять операторы может только администратор");

    explicit ProgrammerOracle(QWidget* parent = nullptr);

    QPlainTextEdit* edtProgrammer = nullptr;
    QPushButton* cmdRun = nullptr;
    cmdexit* cmdExit = nullptr;
    QLabel* lblResult = nullptr;

    // "Выполнить": the statements in the box as they stand now, on the server, for the
    // administrator only; true when every one ran.
    bool Run();
    bool hasRow() const { return hasRow_; }

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    core::ToolsRow row_;
    bool hasRow_ = false;
    bool written_ = false;
};

class SetFontMenuOracle : public oform
{
    Q_OBJECT
    Q_PROPERTY(bool mFontBold MEMBER mFontBold)
    Q_PROPERTY(bool mFontItalic MEMBER mFontItalic)
  public:
    static inline const QString kName = QStringLiteral("ofrmStyleMenu");
    static inline const QString kCaption = QStringLiteral("Шрифт меню");
    static inline const QString kRestart = QStringLiteral("Новые параметры вступят в силу после перзагрузки программы");

    explicit SetFontMenuOracle(QWidget* parent = nullptr);

    bool mFontBold = false;
    bool mFontItalic = false;
    QComboBox* cboFont = nullptr;
    QSpinBox* spnSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // "Сохранить": the style letters, the globals, the row on the server, the notice; closes.
    bool Save();
    // "Отмена": asks when something changed; true when the form closed.
    bool Cancel();
    bool changed() const;
    bool hasRow() const { return hasRow_; }

  private:
    core::ToolsRow row_;
    bool hasRow_ = false;
};

} // namespace ui
