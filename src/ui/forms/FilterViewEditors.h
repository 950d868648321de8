#pragma once
// The condition editors of one column of a list grid: `FilterView_C` for text, `FilterView_D`
// for dates and `FilterView_N` for numbers. Each shows the choice stored in the current row of
// the working copy `ShowFilterView` and, on "Применить", writes the chosen values and codes, the
// shown text and the ready term into that row; "Отказать" and the close box write nothing.
#include "engine/Value.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QToolButton;

namespace engine {
class Alias;
}

namespace ui {

class okcancel;
class read_textbox;

// What the three editors share: the row they edit, its caption as the window's, the buttons
// "Применить" and "Отказать", Ctrl+Enter as "Применить", opening centred and modal.
class FilterConditionEditor : public QDialog
{
    Q_OBJECT
  public:
    static inline const QString kApply = QStringLiteral("Применить");
    static inline const QString kRefuse = QStringLiteral("Отказать");
    static inline const QString kBadDate = QStringLiteral("Неверная дата");
    static inline const QString kBadNumber = QStringLiteral("Неверное число");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");

    okcancel* OkCancel() const { return okcancel_; }
    // True when a row of the working copy was there to edit.
    bool hasRow() const { return hasRow_; }
    // "Применить": writes the row and closes; false, the window left open, when the input was
    // refused (the user has been told why).
    bool Apply();
    // "Отказать": closes without writing.
    void Refuse();
    bool applied() const { return applied_; }

  protected:
    FilterConditionEditor(const QString& name, QWidget* parent);
    // Lays the window out: the editor's own controls above, the buttons below.
    void finish(QGridLayout* body);
    // Writes the choice into the working copy's current row; false to keep the window open.
    virtual bool write(engine::Alias& row) = 0;
    // The control that takes the focus when the window opens.
    virtual QWidget* firstFocus() const = 0;

    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void setVisible(bool visible) override;

    // The row's fields as they were when the window opened.
    QString field_, caption_, value1_, value2_;
    int term1_ = 0, term2_ = 0;
    bool reg1_ = false;

  private:
    okcancel* okcancel_ = nullptr;
    bool hasRow_ = false;
    bool applied_ = false;
    bool centred_ = false;
};

// The text condition: "Значение", "Условие" (the nine text codes), "Учитывать регистр" and the
// value picker over the values now in the list cursor.
class FilterView_C : public FilterConditionEditor
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("FilterView_C");
    static inline const QString kValueLabel = QStringLiteral("Значение");
    static inline const QString kTermLabel = QStringLiteral("Условие");
    static inline const QString kCaseLabel = QStringLiteral("Учитывать регистр");
    static inline const QString kPickTip = QStringLiteral("Выбрать значение из списка");
    // The cursor the picker is given: the distinct values of the column.
    static inline const QString kValuesCursor = QStringLiteral("FilterViewValues");

    FilterView_C(const QString& startValue, const QString& cursorName, QWidget* parent = nullptr);
    ~FilterView_C() override;

    read_textbox* txtValue() const { return txtValue_; }
    QComboBox* cboTerm() const { return cboTerm_; }
    QCheckBox* chkReg() const { return chkReg_; }
    QToolButton* cmdSelect() const { return cmdSelect_; }

    // The value picker: the box takes the picked value, trimmed, when it differs from its text.
    void Pick();

  protected:
    bool write(engine::Alias& row) override;
    QWidget* firstFocus() const override;

  private:
    QString cursor_;
    read_textbox* txtValue_ = nullptr;
    QComboBox* cboTerm_ = nullptr;
    QCheckBox* chkReg_ = nullptr;
    QToolButton* cmdSelect_ = nullptr;
};

// The date condition: an exact date, an interval, before or after a date.
class FilterView_D : public FilterConditionEditor
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("FilterView_D");
    static inline const QString kHeading = QStringLiteral("Выберите тип диапазона");
    static inline const QString kExact = QStringLiteral("Точная дата");
    static inline const QString kInterval = QStringLiteral("Интервал дат: С");
    static inline const QString kTo = QStringLiteral("По");
    static inline const QString kBefore = QStringLiteral("Раньше");
    static inline const QString kAfter = QStringLiteral("Позже");
    static inline const QString kReversed =
        QStringLiteral("Дата «С» позже даты «По»: такой интервал не содержит ни одного дня.");
    static inline const QString kAttention = QStringLiteral("Внимание!");
    static inline const QString kCalendarTip = QStringLiteral("Календарь");

    enum Option { Exact = 1, Interval, Before, After };

    explicit FilterView_D(const QDate& startValue, QWidget* parent = nullptr);

    int option() const;
    void setOption(int option);
    QRadioButton* optionButton(int option) const;
    read_textbox* txtExact() const { return txtExact_; }
    read_textbox* txtFrom() const { return txtFrom_; }
    read_textbox* txtTo() const { return txtTo_; }
    read_textbox* txtBefore() const { return txtBefore_; }
    read_textbox* txtAfter() const { return txtAfter_; }

  protected:
    bool write(engine::Alias& row) override;
    QWidget* firstFocus() const override;

  private:
    void enableBoxes();
    read_textbox* dateBox(const QString& name, const QDate& d);
    QToolButton* calendarButton(const QString& name, read_textbox* box);

    QButtonGroup* options_ = nullptr;
    read_textbox* txtExact_ = nullptr;
    read_textbox* txtFrom_ = nullptr;
    read_textbox* txtTo_ = nullptr;
    read_textbox* txtBefore_ = nullptr;
    read_textbox* txtAfter_ = nullptr;
    QVector<QPair<int, QWidget*>> byOption_; // the controls each option enables
};

// The number condition: a first comparison and, after "> Больше" or ">= Больше или равно", a
// second one. An empty box gives no number; 0 is the number zero.
class FilterView_N : public FilterConditionEditor
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("FilterView_N");
    static inline const QString kValue1Label = QStringLiteral("Значение 1");
    static inline const QString kValue2Label = QStringLiteral("Значение 2");
    static inline const QString kTermLabel = QStringLiteral("Условие");

    // `startValue`: a number, shown with the column's decimals; a text (a typed character) shown
    // as it stands when it begins a number; anything else leaves the box empty.
    FilterView_N(const QVariant& startValue, int width, int decimals, QWidget* parent = nullptr);

    read_textbox* txtValue1() const { return txtValue1_; }
    read_textbox* txtValue2() const { return txtValue2_; }
    QComboBox* cboTerm1() const { return cboTerm1_; }
    QComboBox* cboTerm2() const { return cboTerm2_; }

  protected:
    bool write(engine::Alias& row) override;
    QWidget* firstFocus() const override;

  private:
    void enableSecond();
    read_textbox* numberBox(const QString& name);
    QString shown(double n) const;
    // Reads a box: false when its text is not a number; `given` false for an empty box.
    bool readBox(read_textbox* box, bool* given, double* n) const;

    int width_ = 12;
    int decimals_ = 0;
    read_textbox* txtValue1_ = nullptr;
    read_textbox* txtValue2_ = nullptr;
    QComboBox* cboTerm1_ = nullptr;
    QComboBox* cboTerm2_ = nullptr;
};

// The items of the editors' lists, in the order of their codes.
const QStringList& textConditionItems();
const QStringList& compareConditionItems();
const QStringList& secondConditionItems();

} // namespace ui
