#pragma once
// The lookup combo box: a drop-down over a private copy of a handbook (the cursor "cbo_" and
// eight characters, one per control) that stores the chosen row's key in a target, as the
// lookup control does. The copy is read again whenever the handbook changed since it was taken,
// so rows added or deleted while the window is open are offered or withdrawn. Typed text must
// name a row (letter case aside when one row alone has that name); Ctrl+Del clears the target,
// Esc brings back the stored row's text, F2 opens the list.
#include "engine/Value.h"
#include "ui/controls/ComboCore.h"

namespace ui {

class cbo : public ComboCore
{
    Q_OBJECT
  public:
    explicit cbo(QWidget* parent = nullptr, const QString& name = QString());
    ~cbo() override;

    // Settings read as SQL written in the code, "!" standing for the private cursor in
    // Field_Show and for Dbf_Out in Filter and Index; Field_Select empty copies every column,
    // Index empty keeps the record order.
    QString ShowEmptyMessage;
    double Dostup;
    bool ReadOnlyStory = false;

  protected:
    void prepare() override;
    bool fill() override;
    void freshen() override;
    void beforeFind() override { freshen(); }

  private:
    struct Stamp
    {
        quint64 serial = 0;
        qint64 dataVersion = -1;
        bool operator==(const Stamp&) const = default;
    };

    QString sourceSql() const;
    QVector<QVector<engine::Value>> sourceRows(bool* ok) const;
    Stamp stamp() const;

    QVector<QVector<engine::Value>> snapshot_;
    Stamp stamp_;
};

} // namespace ui
