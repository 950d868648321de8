#pragma once
// The register constructor: the register definitions of one list code (every definition without
// one), by name, with adding, editing and deleting.
#include "ui/forms/oform.h"

#include <QString>
#include <QVector>

class QPushButton;
class QTableWidget;

namespace ui {

class cmdexit;
class cmdhelp;

class ReportsList : public oform
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("ofrmReportsList");
    static inline const QString kCaption = QStringLiteral("Конструктор реестров");
    static inline const QString kAskDelete = QStringLiteral("Вы действительно хотите удалить запись?");

    explicit ReportsList(const QString& listCode, QWidget* parent = nullptr);

    QTableWidget* grid = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    cmdexit* cmdExit = nullptr;
    cmdhelp* cmdHelp = nullptr;

    // The ids shown, in shown order.
    const QVector<qint64>& ids() const { return ids_; }
    qint64 currentId() const;
    QString listCode() const { return code_; }

    void Add();
    void Edit();
    void Delete();
    // Reads the definitions again and stands on `id` (0: the first).
    void Refresh(qint64 id = 0);

  private:
    bool seek(qint64 id);
    QString code_;
    QVector<qint64> ids_;
};

} // namespace ui
