#pragma once
// The two card windows of a person: the preventive-registration card "Изменить (Учетно-
// профилактическая карточка)" and the extra details "Изменить (дополнительно)". Both edit the
// person's row in the opening editor's work area and commit nothing: every change stays pending
// for the editor's "Сохранить" or "Отмена". They have no Save or Cancel of their own and close
// without a question.
#include "ui/controls/editboxautocomplete.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QString>

class QGridLayout;
class QLabel;
class QToolButton;

namespace ui {

class read_editbox;
class read_textbox;
class select;

// The issuing-authority box: free text with a type-ahead list of the authorities' handbook; a
// name taken from the handbook picker becomes the box's text, which stays editable.
class PasportIssuerBox : public editboxautocomplete
{
    Q_OBJECT
  public:
    using editboxautocomplete::editboxautocomplete;
    // A picker's chosen name (see deliverPick); true when it reached the field.
    Q_INVOKABLE bool takePick(const QVariant& value, qint64 recNo);
    bool picked = false;
};

// What the two card windows share: the person's work area, the boxes bound to its fields, the
// help and exit buttons, and the hand-over of the box being edited when the window closes.
class CardForm : public oform
{
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 13;
    // Lines of the multi-line boxes.
    static constexpr int kMemoLines = 2;

    CardForm(const QString& name, const QString& caption, const QString& area, QWidget* parent);

    // The alias the boxes are bound to (the opening editor's work area over Person).
    QString area() const { return area_; }
    // The person whose row the window edits.
    qint64 person() const { return Id; }

  protected:
    void closeEvent(QCloseEvent* e) override;

    read_textbox* textBox(const QString& field, int maxLength = 0);
    read_textbox* dateBox(const QString& field);
    read_editbox* memoBox(const QString& field, int lines = kMemoLines);
    QLabel* caption(const QString& text, QWidget* buddy = nullptr);
    QLabel* heading(const QString& text);
    // The help and exit buttons under the boxes.
    QLayout* buttonRow();
    // Sets the Tab order to the given widgets in turn.
    void chain(const QList<QWidget*>& order);

  private:
    QString area_;
};

class ListEditDop : public CardForm
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmListEditDop");
    static inline const QString kCaption = QStringLiteral("Изменить (Учетно-профилактическая карточка)");
    static inline const QString kOfficersHeading =
        QStringLiteral("Должностные лица ОВД осуществляющих работу с несовершеннолетним:");
    static inline const QString kFamilyHeading = QStringLiteral("Характеристика семьи:");
    static inline const QString kConditionsHeading = QStringLiteral("Семейно-бытовые условия:");
    static inline const QString kIssuers = QStringLiteral("HB_PasportWidan");
    // The boxes that take at most this many characters.
    static constexpr int kShortText = 13;

    ListEditDop(const QString& area, QWidget* parent = nullptr);

    // Opens the handbook of issuing authorities as a picker for "Кем выдан".
    void PickIssuer();

    select* selPasport = nullptr;
    select* selMen[4] = {nullptr, nullptr, nullptr, nullptr}; // IdHB_Men2 .. IdHB_Men5
    PasportIssuerBox* edtPasportKemWidan = nullptr;
    QToolButton* selPasportKemWidan = nullptr;

  private:
    select* lookupBox(const QString& field, const QString& table, const QString& name);
};

class ListEditDop2 : public CardForm
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmListEditDop2");
    static inline const QString kCaption = QStringLiteral("Изменить (дополнительно)");
    static inline const QString kStatusHeading = QStringLiteral("Данные статуса:");
    static inline const QString kAdviceHeading = QStringLiteral("Рекомендации:");

    ListEditDop2(const QString& area, QWidget* parent = nullptr);
};

// Opens one of the two card windows modally on {personId, workArea}: the work area when it is
// open, else the shared Person alias, put on the person. Nothing when the person is not found.
QVariant openCard(const FormArgs& args, bool extraDetails);

} // namespace ui
