#pragma once
// The small pieces the person and group editors are built from: the sex box, the width of a date
// column, the picture buttons beside the grids, the running of a grid's query and the commit of
// one row of a child table, with the names and texts they share.
#include "engine/Value.h"
#include "ui/controls/Binding.h"

#include <QComboBox>
#include <QList>
#include <QString>
#include <QStyle>
#include <QVector>
#include <functional>
#include <initializer_list>

class QEvent;
class QHBoxLayout;
class QLayout;
class QToolButton;
class QVBoxLayout;

namespace engine {
class Alias;
class Schema;
} // namespace engine

namespace ui {

class ogrid;

namespace personedit {

// The tables and columns the editors share.
inline const QString kPerson = QStringLiteral("Person");
inline const QString kProtokol = QStringLiteral("Protokol");
inline const QString kAdultChildren = QStringLiteral("AdultChildren");
inline const QString kId = QStringLiteral("Id");
// What a record editor puts in its caller's `ChildrenFormEdit`/`FormEdit` when it saved.
inline const QString kEdited = QStringLiteral("Edit");

// The texts of the questions and messages the editors share.
inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
inline const QString kQuestionTitle = QStringLiteral("Вопрос");
inline const QString kAttention = QStringLiteral("Внимание");
inline const QString kErrorTitle = QStringLiteral("Ошибка");

} // namespace personedit

// The sex box: one of "М", "Ж" or nothing, chosen from that list, bound to the person's row.
class SexBox : public QComboBox, public BoundControl
{
  public:
    SexBox(QWidget* parent, const QString& source);
    bool writeBack() override;
    void Refresh() override;

  private:
    Binding binding_;
    bool refreshing_ = false;
};

// A date column's width: 70 pixels, or what a whole date needs in the grid's font.
int dateWidth(const QWidget* grid);

// A small picture button of the grids' button columns.
QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& tip,
                           QStyle::StandardPixmap pixmap);

// One button of a grid's button column: its name, tip, picture and what a click runs.
struct GridButton
{
    QString name;
    QString tip;
    QStyle::StandardPixmap pixmap;
    std::function<void()> run;
};

// The buttons of a grid one under another, in this order; `tabStops` false leaves them out of the
// Tab order. The caller adds what comes after them (a stretch, a help button).
QVBoxLayout* gridButtons(QWidget* owner, const QList<GridButton>& buttons, bool tabStops);

// A grid with its button column on its right, the grid taking the width.
QHBoxLayout* gridBeside(ogrid* grid, QLayout* buttons);

// Runs a grid's query into the cursor and stands on the row with this Id (0 or not found: the
// first row); nullptr, after the error's message, when the query fails.
engine::Alias* queryGridRows(const QString& sql, const QString& cursor, const QVector<engine::Value>& params,
                             const engine::Schema& hints, qint64 id);

// One column of a grid over a cursor: the cursor's field, the caption, the width and alignment.
struct GridField
{
    QString field;
    QString caption;
    int width = 0;
    int alignment = 0;
};

// Puts the grid over the cursor and shows its rows; the columns are laid out the first time only.
void showGridRows(ogrid* grid, const QString& cursor, const QList<GridField>& columns);

// An integer field of the cursor's current row; 0 when the cursor is not open or at its end.
qint64 cursorValue(const QString& cursor, const QString& field);

// Opens a work area of `owner` on the row of the table with this Id, applies `change` to it and
// commits it; false when the row is not there or the change or its commit is refused.
bool commitRowChange(QObject* owner, const QString& table, qint64 id,
                     const std::function<bool(engine::Alias&)>& change);

// A double click on the grid's rows: a left one on a row makes it current and runs `run`. True
// when the event was the grid's (taken, whatever it was), false when it is none of its business.
bool takeGridDoubleClick(ogrid* grid, QObject* watched, QEvent* e, const std::function<void()>& run);

// Sets the Tab order of the widgets as listed; a widget listed twice in a row counts once.
void chainTabOrder(std::initializer_list<QWidget*> widgets);

} // namespace ui
