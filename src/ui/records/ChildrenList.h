#pragma once
// The minors' list "Список несовершеннолетних": every minor with his officers, study and work
// places and register state, a panel that narrows the list by preventive registration (the
// user's own switches of `ListUser`), by the three officers and by the police district, two
// frozen columns, and the print menu's inquiry letter, card templates and registers.
#include "ui/forms/viewer.h"

#include <QVector>

class QLineEdit;
class QWidget;

namespace ui {

class cbo;
class chk;
class FrozenColumns;

class VW_Children : public viewer
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmViewerListChildren");
    static inline const QString kCaption = QStringLiteral("Список несовершеннолетних");
    // The caption while the panel narrows the list.
    static inline const QString kCaptionFiltered = QStringLiteral("Список несовершеннолетних (отбор по панели)");
    static inline const QString kCursor = QStringLiteral("VW_Children");
    static inline const QString kEditor = QStringLiteral("ListEditChildren");
    static inline const QString kListCode = QStringLiteral("Список НС");
    static inline const QString kInquiry = QStringLiteral("Запрос по нарушителю");
    static inline const QString kOnAccount = QStringLiteral("На учете");
    static inline const QString kRemoved = QStringLiteral("Снят с учета");
    static inline const QString kNever = QStringLiteral("Не состоял на учете");
    static inline const QString kMen2 = QStringLiteral("Инспектор ПДН");
    static inline const QString kMen3 = QStringLiteral("Участковый инспектор");
    static inline const QString kMen4 = QStringLiteral("Оперуполн.уг.роз.");
    static inline const QString kDistrict = QStringLiteral("Участок");
    static inline const QString kEraseTip = QStringLiteral("Очистить");
    static constexpr int kHelpContext = 2;
    static constexpr int kFrozen = 2;

    explicit VW_Children(QWidget* parent = nullptr);

    // The officers chosen in the panel (0: none); they start at 0 with every window.
    qint64 IdHB_Men2 = 0;
    qint64 IdHB_Men3 = 0;
    qint64 IdHB_Men4 = 0;

    bool SelectSQL(const QString& cursorName, const QString& extra, const QVector<engine::Value>& params) override;
    void PrintMenuCreate(QMenu* menu) override;
    // A new minor given up takes with him the materials, parent links and history rows his editor
    // added.
    void AfterCancelAdd(qint64 id) override;

    // The panel's conditions on `p` (each starting with " And ") and their bound values; empty
    // when the panel is switched off or asks for nothing.
    QString panelCondition(QVector<engine::Value>* params) const;
    // Whether the panel narrows the list now.
    bool panelFilters() const;
    bool panelShown() const { return panelOn_; }
    // The first two columns kept in place (made when the window is first shown).
    FrozenColumns* frozen() const { return frozen_; }
    QWidget* panel() const { return panel_; }

    // The condition of the three register boxes (on the register, removed, never registered).
    static QString registerCondition(bool onAccount, bool removed, bool never);

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    bool positionUser() const;
    bool userFlag(const QString& field) const;
    void storeFlag(const QString& field, bool on);
    void panelChanged();
    void updateCaption();
    qint64* officer(int n);

    QWidget* panel_ = nullptr;
    chk* boxes_[3] = {nullptr, nullptr, nullptr};
    cbo* officers_[3] = {nullptr, nullptr, nullptr};
    QLineEdit* district_ = nullptr;
    QString districtQueried_;
    FrozenColumns* frozen_ = nullptr;
    bool panelOn_ = false;
};

} // namespace ui
