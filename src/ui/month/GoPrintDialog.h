#pragma once
// The print-destination dialog of the accounting wing's reports, "Выбор назначения отчета": one
// report over one table to the screen, to the printer, or to the printer after its dialog (a
// right click on "Печать"), as often as the user likes; "Excel" runs the report's spreadsheet
// variant, a command of the form registry named by `prgExcel`; only "Отмена" or Esc closes it.
#include "ui/forms/oform.h"

#include <QString>
#include <QVariantList>
#include <functional>

class QPushButton;

namespace ui::forms {

class goprint : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmGoPrint");
    static inline const QString kCaption = QStringLiteral("Выбор назначения отчета");
    static constexpr int kMaxWidth = 1024;
    static constexpr int kMaxHeight = 638;

    explicit goprint(QWidget* parent = nullptr);
    ~goprint() override;

    QString NameReport;
    QString NameDbf;
    QString Alias;
    QString WidPrint;
    QString prgExcel;

    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExcel = nullptr;
    QPushButton* cmdExit = nullptr;

    // The report name (".frx" left off), the table it prints (empty: the one selected now), a
    // caption in place of the dialog's own, and the registry command of the Excel variant (its
    // name, then its arguments separated by blanks; empty: no Excel variant).
    void Init(const QString& lcNameReport, const QString& lcNameDbf = QString(),
              const QString& lcCaption = QString(), const QString& lcPrgExcel = QString());
    // One copy of the report to `WidPrint`.
    void GoPrint();
    // Runs `prgExcel` through the registry; false when it names nothing there.
    bool Excel();

    // What prints the report (the program's report printing; replaceable for the tests).
    static std::function<void(const QString& report, const QString& alias, const QString& widPrint)>& printer();

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void Destroy();
    bool destroyed_ = false;
};

// Opens the dialog modal with the arguments of Init.
QVariant openGoPrint(const QVariantList& args);

} // namespace ui::forms
