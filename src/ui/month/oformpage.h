#pragma once
// The paged handbook window of the accounting wing: one table kept in a list page ("Список", a
// grid and the incremental-search box) and edited on a second page ("Изменение данных") whose
// content a subclass names; under them the record toolbar. Beyond a plain handbook it keeps slave
// tables filtered to the current row (their rows added, marked and restored with it), adds a row
// as a copy of the current one, fills a running number and today's date into a new row when the
// settings ask for it, and refuses additions and deletions in a closed, read-only month.
#include "ui/controls/manipulatedbffull.h"
#include "ui/forms/oform.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTabWidget;

namespace ui {
class createobjectsonpage;
class ogrid;
class read_textbox;
} // namespace ui

namespace ui::forms {

class oformpage;

// The record toolbar of the paged handbook: the plain toolbar with the handbook's refresh,
// search, add (a right click adds a copy), delete/restore and help.
class oformpagebar : public manipulatedbffull
{
    Q_OBJECT
  public:
    explicit oformpagebar(oformpage* owner);

    // Add, a copy of the current row when `ltlCopy`; the new Id, 0 when nothing was added.
    qint64 AddClick(bool ltlCopy);
    void AddClick() override { AddClick(false); }
    QString DelClick() override;
    void LocateClick() override;
    void HelpClick() override;
    void RefreshGo() override;
    // The window routes its keys itself.
    bool KeyPress(int, int) override { return false; }

    // The toolbar's own refresh (navigation, commit, grid focus, caption), without the handbook's.
    void baseRefreshGo() { manipulatedbffull::RefreshGo(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    oformpage* owner_;
};

class oformpage : public oform
{
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("Справочник");
    static inline const QString kPage1Caption = QStringLiteral("Список");
    static inline const QString kPage2Caption = QStringLiteral("Изменение данных");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kNoParameter = QStringLiteral("Не указан параметр");
    static inline const QString kBadParameter = QStringLiteral("Ошибка типа параметра");
    static inline const QString kNoBase = QStringLiteral("База данных %1 не найдена");
    static inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
    static inline const QString kRestoreQuestion = QStringLiteral("Вы действительно хотите восстановить запись?");
    static inline const QString kQuestionTitle = QStringLiteral("Вопрос");
    static inline const QString kSlaveFailed = QStringLiteral("Не удалось изменить подчинённые записи");
    static inline const QString kGetUpDefault = QStringLiteral("txtNomer");
    static constexpr int kMinWidth = 450;
    static constexpr int kMinHeight = 240;
    static constexpr int kRowHeight = 21;

    explicit oformpage(QWidget* parent = nullptr);
    ~oformpage() override;

    // Properties a subclass sets before or after Init.
    QString SlaveBase;        // comma list of slave aliases, each linked by "Id" + NameBase
    bool AddSlaveBase = true; // an added main row adds one row to each slave
    qint64 RecNo = 0;         // the main table's record number at the last refresh
    QString Filter;           // condition on the main table (SQLite, its columns)
    bool GoPage2 = true;      // after an add the edit page comes forward
    bool AskDelete = true;    // delete and restore ask first

    oformpagebar* ManipulateDbfFull = nullptr;
    QTabWidget* pgfHandBook = nullptr;
    QWidget* Page1 = nullptr;
    QWidget* Page2 = nullptr;
    ui::ogrid* ogHandBook = nullptr;
    ui::read_textbox* txtShowSearch = nullptr;
    // Placed on Page2 by setPageClass; creates the content `ObjectsOnPage` on first sight.
    ui::createobjectsonpage* CreateObjectsOnPage1 = nullptr;

    // Opening: the main alias (text); false with its message when the window must not open.
    virtual bool Init(const QVariant& lcNameHandBook);
    // Names the content class of the edit page ("EnterprisePage2").
    void setPageClass(const QString& nameClass);
    // The content of the edit page, nullptr until it is made.
    QWidget* ObjectsOnPage() const;
    // Makes the edit page content now (nothing when it exists).
    void createPageContent();

    // Sorts by an index tag and marks the column's header (member name "Column2").
    void Order(const QString& ltcOrder, const QString& ltcColumn);
    int CountSlaveBase() const;
    QString IdSlaveBase(int ltnId) const; // 1-based; empty when none
    static QStringList parseSlaveList(const QString& list);
    void GoFilter();
    bool CopyRecord(qint64 ltnId);
    virtual void AfterKeyPress(int nKeyCode, int nShiftAltCtrl);
    void KeyPress(int nKeyCode, int nShiftAltCtrl) override;

    // The handbook's part of the toolbar's actions (the toolbar calls them).
    virtual void RefreshGo();
    virtual qint64 AddClick(bool ltlCopy);
    virtual QString DelClick();
    virtual void LocateClick();
    // A topic list, one per page: help on the active page's; without one the row's Id is shown.
    virtual void HelpClick(const QString& lcHelpTopic = QString());

    // The automatic number the next added row would take (the rule of the add).
    qint64 nextNumber();
    // The grid column (0-based) the latest Order marked; -1 none.
    int sortedColumn() const { return sortedColumn_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void pageChanged(int index);
    bool cascadeDeletion(qint64 id, bool restore);
    QWidget* focusTarget(const QString& path) const;
    bool commitMain();

    int sortedColumn_ = -1;
};

} // namespace ui::forms
