#pragma once
// The adults' list "Список взрослых" and the other offenders' list "Список прочих правонарушителей":
// two twin list windows over `Person` for offender kind 2 and kind 3, with a frozen first column
// and the print menu's inquiry letter, card templates and registers. They differ only in their
// settings, which the kind chooses.
#include "ui/forms/viewer.h"

namespace ui {

class FrozenColumns;

class OffenderList : public viewer
{
    Q_OBJECT
  public:
    static inline const QString kInquiry = QStringLiteral("Запрос по нарушителю");
    static constexpr int kHelpContext = 3;

    // `kind` is the offender kind the list shows and adds: 2 adults, 3 other offenders.
    int kind() const { return kind_; }
    FrozenColumns* frozen() const { return frozen_; }

    bool SelectSQL(const QString& cursorName, const QString& extra,
                   const QVector<engine::Value>& params) override;
    void PrintMenuCreate(QMenu* menu) override;
    // A new person given up takes with him the materials, links and history rows his editor added.
    void AfterCancelAdd(qint64 id) override;

  protected:
    OffenderList(int kind, const QString& name, const QString& cursor, QWidget* parent);
    void showEvent(QShowEvent* e) override;

  private:
    int kind_;
    FrozenColumns* frozen_ = nullptr;
};

class VW_Adult : public OffenderList
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmViewerListAdult");
    static inline const QString kCaption = QStringLiteral("Список взрослых");
    static inline const QString kCursor = QStringLiteral("VW_Adult");
    static inline const QString kEditor = QStringLiteral("ListEditAdult");
    static inline const QString kListCode = QStringLiteral("Список взрослых");
    explicit VW_Adult(QWidget* parent = nullptr);
};

class VW_Other : public OffenderList
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmViewerListOther");
    static inline const QString kCaption = QStringLiteral("Список прочих правонарушителей");
    static inline const QString kCursor = QStringLiteral("VW_Other");
    static inline const QString kEditor = QStringLiteral("ListEditOther");
    static inline const QString kListCode = QStringLiteral("Список прочих");
    explicit VW_Other(QWidget* parent = nullptr);
};

} // namespace ui
