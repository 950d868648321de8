#pragma once
// The base form of the server windows. It is the local base form (key routing, incremental
// search, the cell summator, the showing inside the main window) with the window memory kept in
// the server table `SizeForm`, one row per user (`NAMEUSER` = `pcNameUser`) and window name
// (`NAMEFORM`), a commit that leaves the server's cursors alone, and a search that also takes F7
// (the next matching row) and Backspace on an empty search text.
#include "engine/Value.h"
#include "ui/forms/oform.h"

#include <QString>

namespace ui::oracle {

class oform : public ui::oform
{
    Q_OBJECT
  public:
    explicit oform(const QString& name, QWidget* parent = nullptr);
    ~oform() override;

    // The window's position and size from the user's `SizeForm` row on the server (a missing row
    // is inserted with the present ones); false when the server could not be read or written.
    bool SizeFormLoad();
    // Writes the window's position and size into the user's `SizeForm` row (when there is one).
    bool SizeFormSave();

    // The server's rows are written by the data-access functions, never by a commit of their
    // cursor: nothing is done and the answer is true.
    bool UpdateRecord(const QString& ltcAlias) override;

    // The incremental search of the local base, except that a search character is always added
    // (also after a failed search), no separators are converted, Backspace on an empty text is
    // taken, and F7 (code -6) after a successful search moves to the next matching row.
    bool ChangeTxtSearch(int nKeyCode, int nShiftAltCtrl, const QString& ltcAlias, const QString& ltcField,
                         int ltuNoNumeric = 0) override;

    // The server table of the window memory.
    static inline const QString kSizeFormTable = QStringLiteral("SizeForm");

  protected:
    // Opening: the window memory from the server, the toolbar refreshed; closing: the memory
    // written back, the window renamed, the toolbar refreshed. The windows built on this class
    // are not counted among the open data windows.
    void openWindowSteps() override;
    void closeWindowSteps() override;
    void closeEvent(QCloseEvent* e) override;
    // Asked before a user's close (close box, Esc, F10); false keeps the window open. The base
    // asks nothing.
    virtual bool confirmClose() { return true; }

  private:
    bool lastFound_ = false;
    QString lastCondition_; // the condition and value of the last search that found a row
    engine::Value lastValue_;
};

// Registers the server filter editor ("filterview") and the server column set-up
// ("tablewizardoracle") in the form registry.
void registerOracleFormForms();

} // namespace ui::oracle
