#pragma once
// The multi-line box of every window: bound to a field, yellow while it has the focus, its value
// at focus time kept in `OldValue`. With `ShowDynamicToolTipText` its whole text becomes its tool
// tip while the text is wider than the box. With `GroupNameField` ("Alias.Field n") it shows and
// edits part n of a field whose parts are separated by "%"; the boxes of one field and window
// write the whole field together.
#include "engine/Value.h"
#include "ui/controls/Binding.h"

#include <QPlainTextEdit>

namespace ui {

class read_editbox : public QPlainTextEdit, public BoundControl
{
    Q_OBJECT
  public:
    explicit read_editbox(QWidget* parent = nullptr, const QString& name = QString());

    double Dostup;
    QString AutoFill;
    engine::Value OldValue;
    bool ShowDynamicToolTipText = false;
    bool ReadOnlyStory = false; // the designed read-only setting, for access rules to restore

    void setControlSource(const QString& source);
    const Binding& binding() const { return binding_; }
    // Binds the box to part n of a "%"-separated field: "Alias.Field n".
    void setGroupNameField(const QString& group);
    QString GroupNameField() const { return group_; }

    QString Value() const { return toPlainText(); }
    void setValue(const QString& text);

    // BoundControl
    bool writeBack() override;
    void Refresh() override;

    // The name of the grouped-parts cursor.
    static inline const QString kGroupCursor = QStringLiteral("edtFieldGroup");

  protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void dynamicTip();
    bool writeGroup();
    QString formName() const;
    QString groupField() const; // "Alias.Field" of the group
    int groupPart() const;

    Binding binding_;
    QString group_;
    bool modified_ = false;
    bool tipDone_ = false;
};

} // namespace ui
