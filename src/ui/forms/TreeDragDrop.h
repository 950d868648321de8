#pragma once
// The drop dialog of a tree handbook: after a node was dragged onto another it asks whether the
// dragged row goes into the target as into a folder, before it or after it among the target's
// siblings, and moves the row in the table. Rows the moved row leaves keep their `Order`
// values; gaps are never closed.
#include "engine/Value.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QString>

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace ui {

class okcancel;
class PictureButton;

class treedragdrop : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmTreeDragDrop");
    static inline const QString kCaption = QStringLiteral("Перенос");
    static inline const QString kIntoFolder = QStringLiteral("Перенести в папку");
    static inline const QString kBefore = QStringLiteral("Поставить перед");
    static inline const QString kAfter = QStringLiteral("Поставить после");
    static inline const QString kApply = QStringLiteral("Применить");
    static inline const QString kCancel = QStringLiteral("Отмена");
    static inline const QString kHelpTip = QStringLiteral("Помощь");

    enum Option { IntoFolder = 1, Before = 2, After = 3 };

    explicit treedragdrop(QWidget* parent = nullptr);

    // The five arguments: dragged Id and text, target Id and text, table alias.
    void Init(const FormArgs& args);

    engine::Value Id1;
    QString Text1;
    engine::Value Id2;
    QString Text2;
    QString Alias;

    int option() const;
    void setOption(int option);
    // Applies the chosen option and closes; a refused change keeps the table as it was.
    void Apply();
    bool applied() const { return applied_; }

    // Moves the row `dragged` of the table relative to the row `target`; true when committed.
    static bool Move(const QString& alias, const engine::Value& dragged, const engine::Value& target, int option);

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QButtonGroup* group_;
    QRadioButton* options_[3];
    okcancel* OkCancel_;
    PictureButton* help_;
    bool applied_ = false;
};

// Registers the form "TreeDragDrop" (modal; it gives nothing back).
void registerTreeDragDropForm();

} // namespace ui
