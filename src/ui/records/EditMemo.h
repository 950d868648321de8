#pragma once
// The long-text window "Редактирование": one text in a large box; "Сохранить" hands it to the
// control that opened the window, "Отмена" asks before a changed text is dropped.
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QPointer>

namespace ui {

class okcancel;
class read_editbox;

class EditMemo : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmEditMemo");
    static inline const QString kCaption = QStringLiteral("Редактирование");

    EditMemo(const QString& text, QObject* receiver, QWidget* parent = nullptr);

    read_editbox* box() const { return box_; }
    okcancel* OkCancel = nullptr;

    void Save();
    // False when the user chose to stay.
    bool confirmLeave();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    read_editbox* box_ = nullptr;
    QPointer<QObject> receiver_;
    QString start_;
};

QVariant openEditMemo(const FormArgs& args);

} // namespace ui
