#pragma once
// The list form: a grid over the list cursor of one main table, the 17-button command bar under
// it and the box of the incremental search. It queries the list (its query hook, then the
// grid's column conditions), refreshes one row after an edit, hands a row to its editor and back,
// adds, deletes and restores records, marks rows, sorts by a header, and offers the print, set-up
// and header menus. Record list windows are built on it: they name their tables, editor, list
// code and list cursor and fill the query hook `SelectSQL`.
#include "engine/Value.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

class QMenu;
class QTimer;
class QLineEdit;

namespace ui {

class ogrid;
class viewer;
class viewerbar;

// The list grid: offers the columns of the column catalogue `ImageReports` of its window's list
// code to the user's column layout.
class viewerGrid;

// The header of the list grid: the text colour of each section can be set (the sorted column
// shows green).
class viewerHeader : public QHeaderView
{
    Q_OBJECT
  public:
    explicit viewerHeader(QWidget* parent = nullptr);
    void setSectionColor(int logicalIndex, const QColor& c);
    void clearSectionColors();
    QColor sectionColor(int logicalIndex) const;

  protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

  private:
    QHash<int, QColor> colors_;
};

class viewer : public oform
{
    Q_OBJECT
  public:
    // The marks of a row (GridForeColor): white unmarked, blue RGB(0,140,255) marked.
    static constexpr qint64 kWhite = 16777215;
    static constexpr qint64 kBlue = 0 + 140 * 256 + 255 * 65536;
    static inline const QColor kCurrentGrey = QColor(212, 208, 200);
    static inline const QColor kSortedHeader = QColor(0, 128, 0);

    static inline const QString kNoSource = QStringLiteral("Не задан источник данных");
    static inline const QString kSourceMissing = QStringLiteral("Не найден источник данных ");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kTipCancel = QStringLiteral("Отмена");
    static inline const QString kPrintAll = QStringLiteral("Печатать все записи");
    static inline const QString kPrintMarked = QStringLiteral("Печатать помеченные записи");
    static inline const QString kSetUpColumns = QStringLiteral("Настройка колонок");
    static inline const QString kNewTemplate = QStringLiteral("Новый шаблон");
    static inline const QString kSetUpRegisters = QStringLiteral("Настройка реестров");
    static inline const QString kSortAZ = QStringLiteral("Сортировка от А до Я");
    static inline const QString kSortZA = QStringLiteral("Сортировка от Я до А");
    static inline const QString kClearFilter = QStringLiteral("Снять фильтр с ");
    static inline const QString kTemplatesFolder = QStringLiteral("Шаблоны");
    static inline const QString kRefreshPrefix = QStringLiteral("Refresh_");
    static inline const QString kFilterForm = QStringLiteral("FilterView_Local");

    // `name` is the window's name; `listCursor` the list cursor's name ("VW_Children").
    explicit viewer(const QString& name, const QString& listCursor = QStringLiteral("VW_List"),
                    QWidget* parent = nullptr);
    ~viewer() override;

    // Settings (a list window sets them before Open).
    QString NameTableSource = QStringLiteral("List");
    QString MainTable = QStringLiteral("List");
    QString CodeForm;
    QString lReturn;
    QString cIndex;   // the sort in force: "<column> ASC" or "<column> DESC"; empty = query order
    int tmpTimer = 0; // the deferred re-query is due

    // The list cursor this window fills: its list's name, or that name with a suffix of its own
    // when another window (a second window of the list, a picker) already holds the name.
    QString listCursor() const { return cursor_; }
    // The list's own cursor name, as document programs read it.
    QString baseCursor() const { return base_; }
    // The fixed fields of a new record, as the call text "'Children','1'"; false when it does not read.
    bool setAddOtherField(const QString& callText);

    ogrid* grid() const;
    viewerbar* bar() const { return bar_; }
    QLineEdit* searchBox() const { return txtShowSearch_; }
    QTimer* TimerRefresh() const { return timer_; }
    bool isPicker() const { return picker_; }

    // The opening steps: checks the source table, takes the picker or position argument (an
    // object whose value receives `lReturn`, or an id) and runs the first full query. False, with
    // the message, when the window cannot open; the caller then deletes it.
    bool Open(const QVariant& first = QVariant(), const QString& expression = QString());
    // Opens a window made by a factory: Open, then modal (picker) or modeless; the picker's
    // window is deleted once closed. Returns the window while it stays open (nullptr otherwise).
    static viewer* openWindow(viewer* w, const FormArgs& args);

    // The query: an empty mode the full query positioned on `id` (0 the first row), any other
    // mode the one-row refresh of `id`.
    void Select(qint64 id, const QString& mode = QString());
    // Applies the grid's column conditions to the freshly queried list cursor.
    void Filter();
    // The query hook: leaves in the cursor `cursorName` the undeleted rows of the main table
    // (alias p) that the window admits, each with `Id` and a white `GridForeColor`. `extra` starts
    // with " And " (or is empty) and its ? placeholders take `params`. This default serves a
    // plain table: every undeleted row of `NameTableSource`.
    virtual bool SelectSQL(const QString& cursorName, const QString& extra, const QVector<engine::Value>& params);
    // Run after a new row was put into the list cursor, before its editor opens.
    virtual void AfterAdd(const QString& cursorName, qint64 id);
    // Run when the editor of a record added in this list was cancelled, before the record goes
    // again: a list whose editor adds rows hanging on the record gives them up here.
    virtual void AfterCancelAdd(qint64 id);
    // The print menu's bars of a list window, numbered from 4 on.
    virtual void PrintMenuCreate(QMenu* menu);

    // Adds the template bars and register bars of the list code to a print menu being built,
    // through the document service `WordListMenu` of the registry (the menu handed over as a
    // QObject*); the number of the last bar used (`lastBar` when the service added none).
    int WordListMenu(QMenu* menu, int lastBar, const QString& command, const QString& selectionCursor = QString(),
                     const QStringList& skip = QStringList());

    // The ids a print command works on: the marked rows' ids joined by commas, or the current
    // row's id in ten characters, between apostrophes.
    QString ListSelectedRecord() const;
    // The current row's id (0 on an empty list).
    qint64 currentId() const;

    // The actions of the command bar.
    void EditRecord();
    void AddRecord();
    void DeleteRecord();
    void Accept();
    void FilterClick();
    void RefreshClick();
    void PrintMenu();
    void SetUpMenu();
    void ToolsGrid();

    // The marking keys: Ins, "*", "+", "-" (without modifiers).
    bool Insert(int nKeyCode, int nShiftAltCtrl);
    // The key table; true when the key was taken.
    bool handleKey(int nKeyCode, int nShiftAltCtrl);
    void KeyPress(int nKeyCode, int nShiftAltCtrl) override;

    // Sort by a header click, and the header menu of a column (at a global position).
    void HeaderClick(int column);
    void HeaderRightClick(int column, const QPoint& globalPos);

    // The number of marked rows of the list cursor.
    int markedCount() const;
    // The paint of the current row after a row change.
    void paintCurrentRow();

    bool summatorOnCells() const override { return false; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    friend class viewerbar;
    engine::Alias* list() const;
    void bindGrid();
    void rebuildSort();
    bool buildSort(const QString& field, bool descending);
    bool positionOn(qint64 id);
    void refreshOne(qint64 id);
    bool moveMainTo(qint64 id);
    void dropListRow(qint64 id);
    void setMarks(int how); // 0 unmark all, 1 mark all, 2 invert
    void timerFired();
    void updateFilterPicture();
    void releaseCursor();
    QString templatesDir() const;

    QString base_;
    QString cursor_;
    viewerGrid* grid_ = nullptr;
    viewerbar* bar_ = nullptr;
    QLineEdit* txtShowSearch_ = nullptr;
    QTimer* timer_ = nullptr;
    bool picker_ = false;
    bool holdsCursor_ = false;
};

} // namespace ui
