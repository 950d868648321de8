#pragma once
// The incoming-material list "Входящий материал": every material with its person's details, a
// panel that narrows the list by hearing state, hearing period and offender kind (the user's own
// switches of `ListUser`), an add that asks for the offender kind first, and the print menu's
// letters, notices, resolutions and registers.
#include "ui/forms/viewer.h"
#include "ui/grid/ogrid.h"

#include <QPointer>

class QLabel;
class QTableView;
class QWidget;

namespace ui {

class chk;
class read_textbox;

// The offender-kind pop-up at the mouse pointer: 1 minor, 2 adult, 3 other offender, 0 when
// dismissed. A kind is disabled while a window of its list or its editor is open.
int TypePerson(QWidget* parent = nullptr);

// The texts of the pop-up, in its order.
inline const QString kTypeMinor = QStringLiteral("Несовершеннолетний");
inline const QString kTypeAdult = QStringLiteral("Взрослый");
inline const QString kTypeOther = QStringLiteral("Прочие");

// Keeps the first `count` columns of a grid in place while it scrolls sideways: a second view
// over the same model and selection laid over the grid's left edge.
class FrozenColumns : public QObject
{
    Q_OBJECT
  public:
    FrozenColumns(QTableView* grid, int count);
    QTableView* view() const { return frozen_; }
    int count() const { return count_; }
    // The columns the frozen view shows (logical indexes), in visual order.
    QList<int> frozenColumns() const;
    void sync();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void place();
    QTableView* grid_;
    QTableView* frozen_;
    int count_;
};

class VW_Protokol : public viewer
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmViewerListProtokol");
    static inline const QString kCaption = QStringLiteral("Входящий материал");
    // The caption while the panel narrows the list.
    static inline const QString kCaptionFiltered = QStringLiteral("Входящий материал (отбор по панели)");
    static inline const QString kCursor = QStringLiteral("VW_Protokol");
    static inline const QString kEditor = QStringLiteral("ListEditProtokol");
    static inline const QString kInquiry = QStringLiteral("Запрос по нарушителю");
    static inline const QString kF199 = QStringLiteral("Уведомление Ф.199");
    static constexpr int kHelpContext = 4;
    static constexpr int kFrozen = 3;

    explicit VW_Protokol(QWidget* parent = nullptr);

    bool SelectSQL(const QString& cursorName, const QString& extra,
                   const QVector<engine::Value>& params) override;
    void PrintMenuCreate(QMenu* menu) override;

    // The add of the list: the kind first, then a material of that kind and its editor.
    void AddProtokol();
    // Whether the panel narrows the list now (shown, and some condition in force).
    bool panelFilters() const;
    FrozenColumns* frozen() const { return frozen_; }

  private:
    // The panel's conditions added to a query; false when the panel is off.
    bool panelConditions(QString* sql, QVector<engine::Value>* params) const;
    void panelChanged();
    void commitUser();
    bool userRow() const;

    QWidget* panel_ = nullptr;
    read_textbox* dateFrom_ = nullptr;
    read_textbox* dateTo_ = nullptr;
    FrozenColumns* frozen_ = nullptr;
};

// Registers "VW_Protokol", "ListEditProtokol", "ListEditProtokolDop", "EditMemo" and the pop-up
// command "TypePerson".
void registerProtokolForms();

} // namespace ui
