#pragma once
// The inquiry letter about one offender ("Запрос по нарушителю"): the fixed template "Запрос"
// addressed to the person typed in the window, with the offender's particulars, the commission's
// composition of today, the executor and the list of the offender's materials at "[Материалы]".
#include "ui/forms/oform.h"

#include <QString>

class QLabel;

namespace ui {

class ReestrButton;
class cmdexit;
class read_textbox;

class prnZaprosPerson : public oform
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("ofrmprnZaprosPerson");
    static inline const QString kCaption = QStringLiteral("Запрос по нарушителю");
    static inline const QString kAddressee = QStringLiteral("Куму направлен запрос:");
    static inline const QString kDolvn = QStringLiteral("Должность");
    static inline const QString kFio = QStringLiteral("ФИО");
    static inline const QString kTemplate = QStringLiteral("Запрос");
    static constexpr int kMaxLength = 230;

    explicit prnZaprosPerson(qint64 ltnId, QWidget* parent = nullptr);

    QLabel* lblAddressee = nullptr;
    read_textbox* txtDolvn = nullptr;
    read_textbox* txtFIO = nullptr;
    ReestrButton* cmdWord = nullptr;
    cmdexit* cmdExit = nullptr;
};

} // namespace ui

namespace documents {

// Fills the open letter for the offender `person`, addressed to `dolvn` and `fio`. False when the
// office failed.
bool zaprosFill(qint64 person, const QString& dolvn, const QString& fio);

// The program that takes a list of ids and does nothing; nothing calls it.
inline bool prnZapros(const QString&)
{
    return true;
}

} // namespace documents
