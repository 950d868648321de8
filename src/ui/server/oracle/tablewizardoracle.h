#pragma once
// The column set-up of a server list: every column of the view's metadata with a "+" for the
// shown ones, flipped by a click, all marked or unmarked at once, moved up and down; "Save"
// stores the shown flags and places in the user's design row of the view (`ViewFieldDesign`).
//
// The view's metadata is found by the rule the server grid uses (blanks and letter case
// ignored), so a view name written in another case still finds its columns; a set-up that has no
// columns, or in which nothing changed, writes nothing over the user's layout.
#include "ui/server/oracle/oformeditrecord.h"
#include "ui/server/oracle/ogrid.h"

#include <QString>
#include <QVector>

class QPushButton;

namespace ui {
class order;
}

namespace ui::oracle {

class tablewizardoracle : public oformeditrecord
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("TABLEWIZARD");
    static inline const QString kCaption = QStringLiteral("Настройка колонок");
    static inline const QString kCursor = QStringLiteral("ShowVisibleColumn");
    static inline const QString kShown = QStringLiteral("+");
    static inline const QString kColumnHeader = QStringLiteral("Наименование колонки");
    static inline const QString kTipSelectAll = QStringLiteral("Пометить все");
    static inline const QString kTipNoselectAll = QStringLiteral("Убрать пометку со всего");

    explicit tablewizardoracle(QWidget* parent = nullptr);
    ~tablewizardoracle() override;

    QString NameView;

    // Reads the view's metadata with the user's design merged into the working cursor; false
    // when the metadata or the design could not be read (the window is then not opened).
    bool Init(const QString& view);

    ogrid* grid() const { return grid_; }
    ui::order* Order1() const { return order_; }
    QPushButton* SelectAll() const { return selectAll_; }
    QPushButton* NoselectAll() const { return noselectAll_; }

    // Flips the shown flag of the current column.
    void ToggleVisible();
    // "Пометить все" (true) and "Убрать пометку со всего" (false); the current row stays.
    void MarkAll(bool shown);
    // The columns as they stand now, in metadata order (the order of the design lists).
    QVector<ViewColumn> columns() const;

    // Stores the lists when they differ from the stored ones and closes. True when something was
    // written.
    bool Save();
    // Closes without storing.
    void Cancel();
    // Closes the working cursor when it is still open.
    void Destroy();

    // Opens the window modal over the view; true when the user saved a change.
    static bool open(const QString& view);

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void openWindowSteps() override;
    void closeWindowSteps() override;

  private:
    void redraw();
    void fitColumns();
    bool setShown(engine::Alias& a, bool shown);

    ogrid* grid_ = nullptr;
    ui::order* order_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* noselectAll_ = nullptr;
    QVector<ViewColumn> loaded_;
    bool wrote_ = false;
};

} // namespace ui::oracle
