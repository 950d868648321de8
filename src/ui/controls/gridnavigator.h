#pragma once
// The main toolbar's panel for the type face of the grid the user works in (font name, size,
// bold, italic), kept per user and grid in `GridDesign`, and the grid's row counter. The grids
// tell it which grid is current (GridNavigatorSink); a change in a font control stores the
// choice and applies it to that grid, whose headers keep Arial 10 bold.
#include "ui/grid/ogrid.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace ui {

class gridnavigator : public QWidget, public GridNavigatorSink
{
    Q_OBJECT
  public:
    static inline const QString kBold = QStringLiteral("Ж");
    static inline const QString kItalic = QStringLiteral("К");
    static inline const QString kHeaderFont = QStringLiteral("Arial");
    static inline const QString kSaveFailed = QStringLiteral("Не удалось сохранить шрифт таблицы");
    static constexpr int kHeaderSize = 10;
    static constexpr int kMinFontSize = 5;

    // Named `Gridnavigator`, as the toolbar's member is, the panel serves the grids at once.
    explicit gridnavigator(QWidget* parent = nullptr, const QString& name = QStringLiteral("Gridnavigator"));
    ~gridnavigator() override;

    // Makes this panel the one the grids talk to.
    void install();

    QString CodeGrid;    // grid code of the grid served
    QString OldCodeGrid; // grid code whose design the controls show
    QString NameObject;  // the served grid's path within the active window

    QComboBox* cmbFontName;
    QSpinBox* spFontSize;
    QToolButton* chkFontBold;
    QToolButton* chkFontItalic;
    QLineEdit* txtRecNo;

    // GridNavigatorSink
    void setCodeGrid(const QString& code) override { CodeGrid = code; }
    Q_INVOKABLE void Refresh() override;
    void setRecNoText(const QString& text) override;

    // NameObject from CodeGrid: the part after the window's name. True.
    bool DefNameObject();
    // Stores the font controls' values in the user's design row of the grid (adding the row when
    // it is missing) and applies them to the grid.
    void Save();

    // The served grid in the active window; nullptr when that window has none.
    ogrid* servedGrid();
    // The window the user works in: the modal one, else the active subwindow of the main
    // window, else the active top-level window.
    static QWidget* activeForm();

  private:
    void fillFonts();
    void setFontControlsEnabled(bool on);
    void showValues(const QString& name, double size, bool bold, bool italic);

    bool loading_ = false;
};

} // namespace ui
