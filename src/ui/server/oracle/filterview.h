#pragma once
// The filter window of a server list: the shown columns of the view with their conditions (the
// working copy `ShowFilterView` of the list's `FilterView` rows), a condition editor per line by
// the column's type, "Очистить" for every line, and "Применить" that writes the working copy back
// into `FilterView`; "Отмена" and the close box drop it.
//
// A condition is kept as what the user chose (values and codes as typed, letter case kept) and
// turned into a term of the server's own dialect: a column, an operator and values that are bound
// where the query binds, and written as checked literals in `Term` for the list query that takes
// the terms as text.
#include "engine/Value.h"
#include "ui/server/oracle/oformeditrecord.h"

#include <QString>
#include <QVector>

class QPushButton;

namespace engine {
class Alias;
}

namespace ui::oracle {

class ogrid;

// A condition of the server's dialect: "?" marks and the values they take, in order.
struct ServerTerm
{
    QString sql;
    QVector<engine::Value> params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The term of one column's stored choice: `type` "C", "D"/"T" or "N"; `field` the column ("VW_X.FIO"
// or "FIO"); the entries as the condition editors store them. Empty for no condition, an unknown
// code or type, or values that do not read as the type's.
ServerTerm serverTerm(const QString& type, const QString& field, const QString& value1, int term1,
                      const QString& value2, int term2, bool reg1);
// The same from the current row of `FilterView` or of its working copy.
ServerTerm serverTermOf(engine::Alias& row);
// The term with its values written in as the server's literals (apostrophes doubled, and on MySQL
// no backslash left inside a literal), as `Term` keeps it.
QString literalTerm(const ServerTerm& t);
// Every condition of a view's `FilterView` rows (the view compared as the server grid compares
// it), joined with " And ", each in brackets; empty when there is none.
ServerTerm viewConditions(const QString& view);

class filterview : public oformeditrecord
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("TABLEWIZARD");
    static inline const QString kCaption = QStringLiteral("Фильтр");
    static inline const QString kApply = QStringLiteral("Применить");
    static inline const QString kCancel = QStringLiteral("Отмена");
    static inline const QString kClear = QStringLiteral("Очистить");
    static inline const QString kCaptionColumn = QStringLiteral("Наименование реквизита");
    static inline const QString kValueColumn = QStringLiteral("Значение");

    explicit filterview(QWidget* parent = nullptr);

    QString NameView;
    QString NameAlias;

    // The working copy of the view's shown columns and the grid over it; false when there was no
    // `FilterView` to show.
    bool Init(const QString& view, const QString& cursorName);

    ogrid* grid() const { return grid_; }
    QPushButton* Command1() const { return command1_; }

    // Opens the condition editor of the current line: the typed character, or else the column's
    // value in the list's current row, is the start value.
    void DoFormEditValue(const QString& typed = QString());
    // Del: the current line loses its condition (its case option stays).
    void ClearLine();
    // "Очистить": every line loses its condition; the same line stays current.
    void ClearAll();
    // "Применить": the working copy goes back into `FilterView`; the window closes.
    bool Apply();
    // "Отмена": closes; the working copy is dropped.
    void Cancel();

    // Opens the window modal over the view and its list cursor; true when the user applied it.
    static bool open(const QString& view, const QString& cursorName);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void openWindowSteps() override;

  private:
    void redraw();
    void keepValueColumn();
    void fitColumns();

    ogrid* grid_ = nullptr;
    QPushButton* command1_ = nullptr;
    bool ready_ = false;
};

} // namespace ui::oracle
