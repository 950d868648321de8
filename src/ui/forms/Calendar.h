#pragma once
// The calendar: a month sheet from which the user picks a day into the global `CalendarDate`.
// Opened without a date it is an ordinary window centred on the main window; opened with a
// date (the empty date too) it is modal at the mouse pointer.
#include "ui/shell/Windows.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QVector>

class QComboBox;
class QToolButton;
class QSpinBox;

namespace engine {
class Alias;
}

namespace ui {

class Calendar : public QDialog
{
    Q_OBJECT

  public:
    static inline const QString kWindowName = QStringLiteral("ofrmCalendar");
    static inline const QString kCursorName = QStringLiteral("Calendar");

    // Shows the month of `date` with its day focused; the empty date shows today.
    explicit Calendar(const QDate& date, QWidget* parent = nullptr);
    ~Calendar() override;

    // The month on the sheet, as its first day.
    QDate shownMonth() const { return QDate(year_, month_, 1); }
    // Day button 1..42, row by row from the top left.
    QToolButton* dayButton(int number) const;
    // The button that takes the focus when the sheet does: the given day, or the 1st after a move.
    QToolButton* currentDay() const { return current_; }

    // Puts the month on the sheet; `day` becomes the current day, focused when `focus` is set.
    void showMonth(int year, int month, int day, bool focus);

  protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void choose(int buttonIndex);
    void moveFrom(int buttonIndex, int key);
    void focusCurrent();
    void paintDay(int index);
    void finish();

    QComboBox* cboMonth_ = nullptr;
    QSpinBox* spnMonth_ = nullptr;
    QSpinBox* spnYear_ = nullptr;
    QVector<QToolButton*> days_;
    QVector<int> dayOf_;      // the day each button shows
    QVector<QColor> colours_; // its text colour; none for the neighbouring months' days
    QToolButton* current_ = nullptr;
    int year_ = 0;
    int month_ = 0;
    bool finished_ = false;
};

// The day cursor `Calendar` of the session, created (with its tag IMD) when no calendar has it
// open; nullptr when it cannot be made.
engine::Alias* calendarCursor();
// Adds the days of a month that the day cursor does not hold yet.
bool fillCalendarMonth(int year, int month);

// The top-left corner of a modal calendar inside the main window's area: at the pointer, moved
// up and left only as far as needed to stay inside, never to negative coordinates.
QPoint calendarPlacement(const QPoint& pointer, const QSize& frame, const QSize& calendar);

// The form `Calendar`: no argument (or an invalid one) opens the window modeless; a date argument
// opens it modal and gives the chosen date, or nothing when it was closed without a choice.
QVariant openCalendar(const FormArgs& args);

} // namespace ui
