#pragma once
// The list form of server mode: the rows of one server view in the server grid, with the
// seventeen-button command group under it and the box of the incremental search. Rows are marked
// in the list cursor; edits go through the edit form the list names, adds and deletions straight
// to the server's main table, and after each of them the view is read again (marks kept on the
// rows still there). The filter editor and the column set-up rebuild the list when they close; the
// print menu exports all or the marked rows and offers the view's registers of `HB_Reports`.
//
// Stored menu commands open it by the registry name "viewer" with four arguments: the view, the
// type code, the caption and the fixed condition (`Do Form viewer With 'VW_X', 'TYPE', 'Caption',
// 'Column = 1'`).
#include "ui/server/oracle/ServerViewerQuery.h"
#include "ui/server/oracle/oform.h"
#include "ui/shell/Windows.h"

#include <QColor>
#include <QString>
#include <QVariant>

class QLineEdit;
class QMenu;

namespace ui::oracle {

class ServerViewerBar;
class ServerViewerGrid;

class viewer : public oform
{
    Q_OBJECT
  public:
    // The marks of a row (`GridForeColor`, the run time's RGB number): white, and (0, 140, 255).
    static constexpr qint64 kWhite = 16777215;
    static constexpr qint64 kMarked = 0 + 140 * 256 + 255 * 65536;
    static inline const QColor kCurrentGrey = QColor(212, 208, 200);
    static inline const QColor kCurrentMarked = QColor(0, 152, 255);

    static inline const QString kFormName = QStringLiteral("viewer");
    static inline const QString kWindowPrefix = QStringLiteral("View_");
    static inline const QString kDefaultSource = QStringLiteral("VW_ListPerson");
    static inline const QString kNoSource = QStringLiteral("Не задан источник данных");
    static inline const QString kSourceMissing = QStringLiteral("Не найден источник данных ");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
    static inline const QString kDeleteTitle = QStringLiteral("Внимание");
    static inline const QString kPrintAll = QStringLiteral("Печатать все записи");
    static inline const QString kPrintMarked = QStringLiteral("Печатать помеченные записи");
    static inline const QString kQueryFailed = QStringLiteral("Не удалось прочитать список:\n");
    static inline const QString kDeleteFailed = QStringLiteral("Запись не удалена:\n");
    static inline const QString kAddFailed = QStringLiteral("Запись не добавлена:\n");
    static inline const QString kBadCondition = QStringLiteral("Неверное условие списка: ");
    static inline const QString kEdited = QStringLiteral("Edit");
    static inline const QString kFilterCursor = QStringLiteral("qFilter");
    // The forms the list opens by name.
    static inline const QString kFilterForm = QStringLiteral("filterview");
    static inline const QString kColumnsForm = QStringLiteral("tablewizardoracle");
    static inline const QString kReportsForm = QStringLiteral("Reports");

    explicit viewer(QWidget* parent = nullptr);
    ~viewer() override;

    // Settings; `MainTable`, `FormEdit` (of the base) and the group's further fields keep their
    // defaults unless the window built on the class sets them.
    QString NameTableSource = kDefaultSource;
    QString TBP;
    QString FormFilter;
    QString MainTable;
    qint64 NewId = 0;

    ServerViewerGrid* oGrid = nullptr;
    ServerViewerBar* Manipulatedbffull = nullptr;
    QLineEdit* txtShowSearch = nullptr;

    // Opens the list: the view (its name becomes the window's "View_" + view), the type code,
    // the caption and the fixed condition. False, with the message shown, when the list cannot
    // open (no source, the source missing, a fixed condition that does not read); the caller
    // then deletes the window.
    bool Init(const QVariant& view = QVariant(), const QVariant& type = QVariant(), const QVariant& caption = QVariant(),
              const QVariant& condition = QVariant());
    // Binds the group to the list cursor, applies the header look, refreshes and focuses the grid.
    void Select();
    // The list query standing on the row with the key `id` (the first row when it is gone). False
    // when the server refused it: the failure was shown and the list is as it was.
    bool CreateColumn(qint64 id = 0);
    // Run after every query; the class does nothing.
    virtual void SelectSQLDop() {}

    // The marking keys: Ins, "*", "+", "-" without shift keys.
    bool Insert(int nKeyCode, int nShiftAltCtrl);
    // The list's keys while the grid has an active column; true when the key was taken.
    bool handleKey(int nKeyCode, int nShiftAltCtrl);
    void KeyPress(int nKeyCode, int nShiftAltCtrl) override;

    // The actions of the command group.
    void RefreshClick();
    void EditRecord();
    void AddRecord();
    void DeleteRecord();
    void FilterClick();
    void ColumnsClick();
    void PrintMenu();
    void HelpClick();
    // The print menu's bars (the export bars, then the view's registers), for the menu shown.
    void PrintMenuCreate(QMenu* menu);

    // The list's condition: the fixed condition and, for a view named VW_..., the user's column
    // conditions; false (shown) when the fixed condition does not read.
    bool listCondition(BoundCondition* out);
    // True when a `FilterView` row of the view holds a condition (the filter button is red).
    bool filterSet() const;
    // The caption as given, and as shown (with the conditions of hidden columns).
    QString baseCaption() const { return caption_; }

    QString listCursor() const { return NameTableSource.trimmed(); }
    qint64 currentId() const;
    int markedCount() const;
    // The ids of the marked rows joined by commas, or the current row's id when none is marked,
    // "0" on an empty list; between apostrophes.
    QString ListSelectedRecord() const;
    // The highlight of the current row from its mark.
    void paintCurrentRow();
    QColor currentRowColor() const { return currentColor_; }

    // The registry's opener: Init with the four arguments, shown maximised; an open window of the
    // same view is brought forward instead. True when a list window is open.
    static bool openList(const FormArgs& args);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void setMarks(int how); // 0 unmark all, 1 mark all, 2 flip all
    void updateCaption();
    void showFailure(const QString& prefix);

    QString caption_;
    QColor currentColor_ = kCurrentGrey;
    bool ownsFilterCursor_ = false;
    bool conditionRefused_ = false; // the fixed condition did not read (already said)
};

// Registers the server list form under "viewer".
void registerOracleViewerForms();

} // namespace ui::oracle
