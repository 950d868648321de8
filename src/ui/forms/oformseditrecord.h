#pragma once
// A one-record editor: opens centred and modal on the row of its table whose Id it was given,
// with "Сохранить" and "Отмена" in its member `Okcancel`, and tells the list window that opened
// it when Save committed something.
#include "ui/forms/oform.h"

namespace ui {

class okcancel;

class oformseditrecord : public oform
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Редактировать");

    // `alias` is the edited table; the window's own controls are added by the class built on it.
    oformseditrecord(const QString& name, const QString& alias, QWidget* parent = nullptr);

    okcancel* Okcancel() const { return okcancel_; }

    // Puts the table on the record and opens the window modal; returns once it is closed.
    int Edit(qint64 id, oform* listWindow = nullptr);

  private:
    okcancel* okcancel_;
};

} // namespace ui
