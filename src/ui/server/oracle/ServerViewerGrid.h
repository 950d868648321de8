#pragma once
// The grid of the server list: the server grid whose view query is the list's own, with the
// list's fixed condition and the user's column conditions bound as parameters. A refused query
// leaves the grid as it was.
#include "ui/server/oracle/ServerViewerQuery.h"
#include "ui/server/oracle/ogrid.h"

#include <functional>

namespace ui::oracle {

class ServerViewerGrid : public ogrid
{
    Q_OBJECT
  public:
    explicit ServerViewerGrid(QWidget* parent = nullptr, const QString& name = QStringLiteral("oGrid"));

    // The list's condition; false (the user told why) when it could not be built.
    std::function<bool(BoundCondition*)> ListCondition;

    // The list query standing on `Id`: the condition and its values are replaced by the list's
    // own. False when the condition or the query failed: nothing changed.
    bool CreateColumn(const QString& where, qint64 Id, const QVector<engine::Value>& params) override;
    using ogrid::CreateColumn;

    // The statement and values of the last query sent (for the failure's message and tests).
    QString lastStatement() const { return lastStatement_; }

  private:
    QString lastStatement_;
};

} // namespace ui::oracle
