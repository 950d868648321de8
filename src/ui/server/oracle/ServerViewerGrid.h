#pragma once
// The grid of the server list: the server grid whose view query is the list's own, with the
// list's fixed condition and the user's column conditions bound as parameters. The rows are read
// first; only when the server gave them are the columns rebuilt and the rows shown, so a refused
// query leaves the grid as it was.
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

    // The list query standing on `Id`: the condition argument is replaced by the list's own. False
    // when the condition or the query failed: nothing changed.
    bool CreateColumn(const QString& where, qint64 Id = 0) override;
    using ogrid::CreateColumn;

    // The statement and values of the last query sent (for the failure's message and tests).
    QString lastStatement() const { return lastStatement_; }

  private:
    // Every column of the view has its `FilterView` row (a row the server grid did not register
    // yet is added with the column's caption, type, place and shown flag).
    void registerMissingFilterRows();

    QString lastStatement_;
};

} // namespace ui::oracle
