#pragma once
// The archive formset `arhive`: the month's tables archived (errors told at once, before any
// volume is offered), the volume picker, and the log window "Копирование архива на диск" that
// follows the copy to the chosen volume or folder with its checks, Retry or Cancel.
#include "core/month/MonthArchive.h"
#include "ui/forms/oform.h"
#include "ui/month/ListPickers.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QPlainTextEdit;

namespace ui::forms {

class ArchiveLog : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("frmProcessArhive");
    explicit ArchiveLog(QWidget* parent = nullptr);
    QPlainTextEdit* edtProcess = nullptr;
    std::function<void()> onDestroy;

  protected:
    void closeEvent(QCloseEvent* e) override;
};

class arhive : public QObject
{
    Q_OBJECT
  public:
    explicit arhive(QObject* parent = nullptr);
    ~arhive() override;

    core::month::MonthArchive archive;
    QPointer<selectdisk> frmSelectDisk;
    QPointer<ArchiveLog> frmProcessArhive;
    // The Retry/Cancel box; true for Retry.
    std::function<bool(const QString&)> retryBox;

    // The archiving; false (after the message) when no archive could be made.
    bool Init();
    // Shows the volume picker modal, and after a choice the log window, until it is closed.
    void Show();
    // A volume chosen: the copy to it (the current volume means the archive folder).
    void chosen(const QString& root);
    bool copied() const { return copied_; }

  private:
    bool copied_ = false;
};

// The procedure `Arhive`: makes the formset and shows it.
void Arhive();

} // namespace ui::forms
