#pragma once
// The incoming-material editor "Редактирование входящего материала": every field of one
// material in a work area of its own over `Protokol`, the six handbook lookups, the person block
// read-only, the choice of the person, the payer of a minor's fine among the adults linked to
// him, and the extra details, whose attribute values are stored and dropped with the material's
// own "Сохранить" and "Отмена".
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QMap>
#include <QVector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace ui {

class chk;
class okcancel;
class read_textbox;
class select;

// One extra attribute of a material as the details window lists it.
struct RekvizitValue
{
    qint64 attribute = 0; // HB_Rekvizit.Id
    qint64 row = 0;       // Rekvizit.Id, 0 while the material has no row for it
    QString name;         // HB_Rekvizit.Name, trimmed
    QString text;
};

class ListEditProtokol : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmListEditProtokol");
    static inline const QString kCaption = QStringLiteral("Редактирование входящего материала");
    static inline const QString kPayerCursor = QStringLiteral("SelectAdult");
    // The time messages close by themselves after ten seconds.
    static constexpr int kTimeMessageMs = 10000;
    static inline const QString kHourError = QStringLiteral("Ошибка при наборе часа");
    static inline const QString kMinuteError = QStringLiteral("Ошибка при наборе минут");
    static inline const QString kAttention = QStringLiteral("Внимание!");
    static inline const QString kPayerNotLinked =
        QStringLiteral("Штраф может взыскиваться только с родителя, связанного с несовершеннолетним");
    static inline const QString kChooseTip = QStringLiteral("Выбор");
    static inline const QString kDopTip = QStringLiteral("Дополнительная информация");
    static inline const QString kFilesTip = QStringLiteral("Копии документов");
    static constexpr int kHelpContext = 7;

    // `id` the material; `list` the list window that opened it, or nothing.
    ListEditProtokol(qint64 id, oform* list = nullptr, QWidget* parent = nullptr);

    // The work area the window edits ("Protokol_ofrmListEditProtokol").
    QString workArea() const { return area_; }
    qint64 materialId() const { return Id; }
    int kind() const;

    // Fills the person block for a person, or for the material's person when 0.
    void RefreshPerson(qint64 person = 0);
    // Rebuilds the payer cursor for the material's person.
    void SelectAdult();
    // Every control shows the row again, and the kind's controls are shown or hidden.
    void refreshAll();
    // The person choice ("Выбор").
    void ChoosePerson();
    // "Доп." and "Документы".
    void OpenDop();
    void OpenFiles();

    // The extra attributes of the material with what was typed for them in this window.
    QVector<RekvizitValue> rekvizit() const;
    void setRekvizit(qint64 attribute, const QString& text);
    bool hasRekvizitChanges() const { return !rekvizit_.isEmpty(); }

    // "Сохранить" and the Cancel question ("Отмена", the close box); false when the window stays.
    bool Save();
    bool confirmLeave();

    okcancel* OkCancel = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    engine::Alias* area() const;
    void applyKindRules();
    bool checkTime(const QString& text);
    void hearingLeft(const engine::Value& before);
    void personChanged(qint64 before);
    bool storeRekvizit();

    QString area_;
    QScrollArea* scroll_ = nullptr;
    QWidget* page_ = nullptr;
    read_textbox* time_ = nullptr;
    chk* noZarplata_ = nullptr;
    QLabel* payerCaption_ = nullptr;
    select* payer_ = nullptr;
    QLabel* childCaption_ = nullptr;
    read_textbox* child_ = nullptr;
    QVector<read_textbox*> person_;
    QMap<qint64, QString> rekvizit_; // attribute -> text typed, until Save or Cancel
};

QVariant openListEditProtokol(const FormArgs& args);

} // namespace ui
