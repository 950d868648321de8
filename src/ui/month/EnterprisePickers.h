#pragma once
// The organisation pickers of the accounting wing over the handbook `Enterprise`:
// `selectenterprise`, a grid picker of organisations (short name, taxpayer number, comment), and
// `cboselectenterprise`, a panel that shows the organisation a row refers to in its field
// `Enterprise`, with a button that opens the picker form `SelectEnterprise` and one that clears
// the reference. Organisations that share a short name are offered each on its own row, told
// apart by their taxpayer number and comment.
#include "ui/month/ListPickers.h"

#include <QWidget>

class QToolButton;

namespace ui {
class inscription;
class read_textbox;
} // namespace ui

namespace ui::forms {

class selectenterprise : public selectedit
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Выбор организации");
    explicit selectenterprise(QWidget* parent = nullptr);
};

class cboselectenterprise : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kInscription = QStringLiteral("Организация");
    static inline const QString kForm = QStringLiteral("SelectEnterprise");

    explicit cboselectenterprise(QWidget* parent = nullptr,
                                 const QString& name = QStringLiteral("cboSelectEnterprise"));

    QString NameBase;
    inscription* Inscription4 = nullptr;
    read_textbox* txtShowEnterprise = nullptr;
    QToolButton* imgEnterpriseSelect = nullptr;
    QToolButton* imgEnterpriseErase = nullptr;

    void Refresh();
    void Pick();
    void Clear();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    double reference() const;
};

// The form `SelectEnterprise`: arguments the current organisation's Id and the target
// ("<alias>.Enterprise"); modal; on acceptance the chosen Id is written into the target.
QVariant openSelectEnterprise(const FormArgs& args);

} // namespace ui::forms
