#pragma once
// The one-row editor of the server windows: reads the rows of the server table `NameTable` that
// meet its condition into a cursor of the same name and edits its current row with the member
// `OkCancel`, whose Cancel question also runs at the close box.
#include "engine/Value.h"
#include "ui/server/oracle/oform.h"

#include <QVector>

namespace ui::oracle {

class okcancel;

class oformeditrecord : public oform
{
    Q_OBJECT
  public:
    // `nameTable` is the server table (without the owner prefix) and the cursor's name; with none
    // the container's buttons start disabled.
    explicit oformeditrecord(const QString& name, const QString& nameTable = QString(), QWidget* parent = nullptr);

    QString NameTable;

    okcancel* OkCancel() const { return okcancel_; }

    // Runs the opening steps, then, when `NameTable` is set, reads its rows meeting `ltWhere`:
    // null or an empty text = every row; a number n = the row whose Id is n; a text = a condition
    // of columns, operators and literals (parsed; its literals are bound, never pasted). False when
    // the condition does not parse or the server refused the query (the message is shown).
    bool Init(const engine::Value& ltWhere = engine::Value());
    // The same with a condition whose "?" marks take `params` in order: how a window passes
    // typed values.
    bool Init(const QString& condition, const QVector<engine::Value>& params);

  protected:
    bool confirmClose() override;

  private:
    okcancel* okcancel_;
};

} // namespace ui::oracle
