#pragma once
// The extra details of a material "Изменить (дополнительно)": the questions put to the offender,
// the earlier-record flags with their details (pending changes of the material editor's row) and
// the material's extra attributes, whose values the editor stores or drops with the material.
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QPointer>
#include <QVector>

class QTableWidget;

namespace ui {

class ListEditProtokol;
class read_editbox;

class ListEditProtokolDop : public oform
{
    Q_OBJECT
  public:
    // A name of its own, so that its place and guard never mix with the card window's.
    static inline const QString kName = QStringLiteral("ofrmListEditProtokolDop");
    static inline const QString kCaption = QStringLiteral("Изменить (дополнительно)");
    static inline const QString kColumnName = QStringLiteral("Реквизит");
    static inline const QString kColumnValue = QStringLiteral("Значение");
    static constexpr int kHelpContext = 13;

    explicit ListEditProtokolDop(ListEditProtokol* editor, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    // The value box of row n (0-based); nullptr past the last.
    read_editbox* valueBox(int row) const;
    // Opens the long-text window on a row's value.
    void EditValue(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void fill();
    void moveTo(int row);

    QPointer<ListEditProtokol> editor_;
    QTableWidget* grid_ = nullptr;
    QVector<qint64> attributes_;
};

QVariant openListEditProtokolDop(const FormArgs& args);

} // namespace ui
