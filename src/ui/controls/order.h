#pragma once
// The pair of buttons, up and down, that moves the current row of a list one place earlier or
// later by exchanging its `Order` with that of the neighbouring row in the table's current order
// and filter. The same row stays current, the list grid beside the buttons gets the focus and
// the `AfterValid` hook runs after every click, also when the row could not move.
//
// Rows that share an `Order` value are numbered 1, 2, 3... in their shown order first, so that a
// move always moves the row one place.
#include <QString>
#include <QWidget>
#include <functional>

namespace engine {
class Alias;
}

namespace ui {

class PictureButton;

class order : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString NameTable READ NameTable WRITE setNameTable)
    Q_PROPERTY(QString NameGrid READ NameGrid WRITE setNameGrid)
  public:
    static inline const QString kOrderField = QStringLiteral("Order");
    static inline const QString kTipUp = QStringLiteral("Вверх");
    static inline const QString kTipDown = QStringLiteral("Вниз");

    explicit order(QWidget* parent = nullptr, const QString& name = QStringLiteral("order"));

    // The alias whose rows are reordered; empty = the alias selected at the click.
    QString NameTable() const { return m_nameTable; }
    void setNameTable(const QString& alias) { m_nameTable = alias; }
    // The grid, a sibling of this container, that shows the rows and gets the focus.
    QString NameGrid() const { return m_nameGrid; }
    void setNameGrid(const QString& name) { m_nameGrid = name; }

    PictureButton* cmdUp() const { return up_; }
    PictureButton* cmdDown() const { return down_; }

    // Runs after every click; empty in the class.
    std::function<void()> AfterValid;

    // The buttons' clicks. A window that keeps its order elsewhere overrides them.
    virtual void UpClick();
    virtual void DownClick();

    // Moves the current row of `a` one place: -1 earlier, +1 later. False when it is the first
    // (last) row, the alias has no `Order` column or the row is not among the shown ones.
    static bool moveRow(engine::Alias& a, int step);

  protected:
    // The alias the buttons work on: NameTable, else the selected one.
    engine::Alias* table() const;
    // The common end of a click: the grid takes the focus, then AfterValid runs.
    void finishClick();

  private:
    void click(int step);

    QString m_nameTable;
    QString m_nameGrid = QStringLiteral("oGrid");
    PictureButton* up_;
    PictureButton* down_;
};

} // namespace ui
