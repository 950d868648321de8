#pragma once
// The offender groups' list "Группы правонарушителей": every group by name with its comment, the
// name column kept in view while the grid scrolls sideways, no printout. Its editor is
// "ListEditGroups".
#include "ui/forms/viewer.h"

namespace ui {

class FrozenColumns;

class VW_Groups : public viewer
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmViewerListGroups");
    static inline const QString kCaption = QStringLiteral("Группы правонарушителей");
    static inline const QString kCursor = QStringLiteral("VW_Groups");
    static inline const QString kEditor = QStringLiteral("ListEditGroups");
    static inline const QString kListCode = QStringLiteral("Группа правонарушителей");
    static constexpr int kHelpContext = 2;

    explicit VW_Groups(QWidget* parent = nullptr);

    bool SelectSQL(const QString& cursorName, const QString& extra,
                   const QVector<engine::Value>& params) override;
    // A new group given up in its editor takes its member rows with it.
    void AfterCancelAdd(qint64 id) override;

    FrozenColumns* frozen() const { return frozen_; }

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    FrozenColumns* frozen_ = nullptr;
};

} // namespace ui
