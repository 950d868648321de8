#pragma once
// The base of the saved filter dialogs of server handbooks: the dialog registers its controls
// (named after the handbook columns they restrict), their stored values are loaded into the
// one-row cursor `tmpFilterForm` and shown, and every value is written back when the dialog
// closes. A control name reaches the server only when the dialog has a control of that name.
#include "core/server/ServerFilter.h"
#include "ui/forms/oform.h"

#include <memory>

namespace ui {

class cmdexit;

class filterform : public oform
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("FilterForm");

    // `formName`: the name the metadata gives the dialog; it is also the window's name.
    explicit filterform(const QString& formName, QWidget* parent = nullptr);
    ~filterform() override;

    // LoadControlList, then CreateTmpTable, then the controls show the values.
    bool Load();
    // The dialog's own list of LoadControl calls.
    virtual void LoadControlList() {}
    // Registers a control (a child widget of that object name) with its stored type.
    bool LoadControl(const QString& name, const QString& type);
    bool CreateTmpTable();
    // The controls' values into the cursor, every value written back, the cursor closed.
    bool Destroy();

    cmdexit* cmdExit = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void showValues();
    void takeValues();
    std::unique_ptr<core::FilterStore> store_;
    QStringList registered_;
    bool destroyed_ = false;
};

} // namespace ui
