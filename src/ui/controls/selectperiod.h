#pragma once
// The period control: "За период:" the first month "-" the last month, each month shown in words
// in a disabled box, with a picture button beside it that opens the month picker (the form
// `Month`, this year's months only) and takes the chosen folder. A choice that would put the
// first month after the last is refused with a message and changes nothing.
#include <QString>
#include <QWidget>

class QLabel;

namespace ui {

class PictureButton;
class inscription;
class read_textbox;

class selectperiod : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kInscription = QStringLiteral("За период:");
    static inline const QString kDash = QStringLiteral("-");
    static inline const QString kTip = QStringLiteral("Выбор месяца");
    static inline const QString kYear = QStringLiteral(" г.");
    static inline const QString kOrderRefused =
        QStringLiteral("Первый месяц периода не может быть позже последнего");
    static inline const QString kOrderTitle = QStringLiteral("Внимание");
    static inline const QString kMonthForm = QStringLiteral("Month");

    explicit selectperiod(QWidget* parent = nullptr, const QString& name = QStringLiteral("SelectPeriod"));

    // The period's months as folder names ("yyyy_mm"); both the working month at creation.
    QString DateBegin;
    QString DateEnd;

    inscription* Inscription1 = nullptr;
    QLabel* Label2 = nullptr;
    read_textbox* txtDateBegin = nullptr;
    read_textbox* txtDateEnd = nullptr;
    PictureButton* imgDateBegin = nullptr;
    PictureButton* imgDateEnd = nullptr;

    // Shows both months in words ("март 2003 г."); an empty month shows nothing.
    void Refresh();
    // The clicks of the two picture buttons: the picker for the first or the last month.
    void chooseBegin() { choose(true); }
    void chooseEnd() { choose(false); }

  signals:
    // A month of the period was changed by the picker.
    void periodChanged();

  private:
    void choose(bool first);
};

} // namespace ui
