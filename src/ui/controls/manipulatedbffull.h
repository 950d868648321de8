#pragma once
// The record toolbar of list windows: fourteen picture buttons that move through the rows of one
// alias, open the search dialog, preview and print through the window's print objects (`Prn`,
// `Prn1`, ...), add a row, mark or restore a row, close the window, and a hidden OK button for
// windows used as pickers. The grid of the window calls SelectDbf before and RefreshGo after
// every row change.
//
// Also the pieces the handbook group and the detail container share with it: the search loop,
// the refresh of a window after a change, and the adding of a row with fixed field values.
#include "engine/Value.h"
#include "ui/controls/Buttons.h"
#include "ui/grid/ogrid.h"

#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <QWidget>
#include <functional>

class QMenu;

namespace ui {

inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
inline const QString kQuestionTitle = QStringLiteral("Вопрос");
inline const QString kMarkedDeleted = QStringLiteral(" (Помечен на удаление)");
inline const QString kTipAccept = QStringLiteral("Принять");
inline const QString kNewMenuBar = QStringLiteral("Новый пункт меню");
inline const QString kAddFailed = QStringLiteral("Не удалось добавить запись");
inline const QString kDeleteFailed = QStringLiteral("Не удалось изменить отметку удаления");
inline const QString kErrorTitle = QStringLiteral("Ошибка");

// Field names with the values a new row takes (`Children` = 1 for the list of minors).
using FieldValues = QVector<QPair<QString, engine::Value>>;

// Parses the run time's call text of the fixed fields, a quoted field list and a quoted value
// list separated by a comma ("'Children','1'"); false when it does not read. Empty text gives
// no pairs.
bool parseFieldValues(const QString& callText, FieldValues* out);

// Adds a row to the open table `alias` through NewRecord, with the parent's link column and the
// fixed field values; the new key, or 0. A failure that NewRecord did not tell the user about
// is reported with a message.
qint64 addRecordWith(const QString& alias, const FieldValues& values, const QString& parent = QString(),
                     qint64 parentId = 0);

// Commits an alias through the window's UpdateRecord (the plain commit without a window).
bool commitThroughWindow(QWidget* control, const QString& alias);

// The refresh of a window after a change: its grids read their rows again and stand on their
// alias's row, bound controls show their sources again, record groups set their buttons.
void refreshWindowOf(QWidget* control);

// The search loop of the command groups: the search dialog `Locate` with the host's arguments,
// then the focus to the object named by `objectShow` (or a refresh of the window), again for as
// long as the dialog reports that the user wants the next match.
void runSearchLoop(QWidget* button, const QVariantList& args, const QString& objectShow);

// A button of a command group: a picture, no caption, no tab stop.
class GroupButton : public PictureButton
{
    Q_OBJECT
  public:
    explicit GroupButton(QWidget* parent, const QString& name, const QString& themeIcon, int standardPixmap,
                         const QString& tip);
    using PictureButton::takeFocus;
};

// Makes a command group watch the keys of the window it stands on; `watched` keeps which window
// that is, so a group moved to another window follows it.
void watchGroupWindow(QWidget* group, QPointer<QWidget>& watched);

class manipulatedbffull : public QWidget, public GridPartner
{
    Q_OBJECT
  public:
    static inline const QString kTipGoTop = QStringLiteral("Переход в начало таблицы");
    static inline const QString kTipGoPred = QStringLiteral("Переход к предыдущей записи");
    static inline const QString kTipGoNext = QStringLiteral("Переход к следующей записи");
    static inline const QString kTipGoEnd = QStringLiteral("Переход в конец таблицы");
    static inline const QString kTipLocate = QStringLiteral("Поиск");
    static inline const QString kTipPreview = QStringLiteral("Предварительный просмотр");
    static inline const QString kTipPrint = QStringLiteral("Вывод на принтер");
    static inline const QString kTipAdd = QStringLiteral("Добавление записи");
    static inline const QString kTipDel = QStringLiteral("Удаление записи");
    static inline const QString kTipExit = QStringLiteral("Выход");
    static inline const QString kTipHelp = QStringLiteral("Помощь");
    static inline const QString kRecAll = QStringLiteral("RecAll");
    static inline const QString kDelete = QStringLiteral("Delete");

    explicit manipulatedbffull(QWidget* parent = nullptr,
                               const QString& name = QStringLiteral("ManipulateDbfFull"));
    // Commits NameDbf, so that nothing typed is lost with the window.
    ~manipulatedbffull() override;

    QString NameDbf;  // the alias navigated and committed
    QString NameGrid; // object path of the grid RefreshGo focuses ("Thisform.oGrid"); empty = none
    // The window caption RefreshGo sets; empty = the caption stays.
    std::function<QString()> FormCaption;
    // Runs before a preview or print; it may choose the print object by setting pcNumberReport.
    std::function<void()> PrintMenu;
    QString WidPrint;          // "Preview", "To Print" or "To Print Prompt"
    FieldValues AddOtherField; // the fixed fields of an added row
    QString AutoFillNomer = QStringLiteral("Nomer");
    QString AutoFillDate = QStringLiteral("Date");
    QString GetUp;
    QString HelpTopic;
    QString Position = QStringLiteral("H");
    // The search arguments the host's search action sets: alias, field or expression, caption,
    // input mask, and the object path focused afterwards.
    QString tSearch1, tSearch2, tSearch3, tSearch4, tObjectShow;
    // Delete asks before it marks a row; a host that asks on its own switches this off.
    bool AskDelete = true;

    GroupButton* cmbGoTop;
    GroupButton* cmbGoPred;
    GroupButton* cmbGoNext;
    GroupButton* cmbGoEnd;
    GroupButton* cmbLocate;
    GroupButton* cmbPreview;
    GroupButton* cmbPrint;
    GroupButton* cmbAdd;
    GroupButton* cmbDel;
    GroupButton* cmbExit;
    GroupButton* cmbHelp;
    GroupButton* cmbSpace1;
    GroupButton* cmbSpace2;
    GroupButton* cmbOk;

    // Sets AddOtherField from the call text ("'Children','1'"); false when it does not read.
    bool setAddOtherField(const QString& callText);

    // GridPartner
    void SelectDbf() override;
    void RefreshGo() override;

    Q_INVOKABLE void Refresh() { RefreshGo(); }
    void Init() { Resize(); }
    virtual void Resize() {}

    // Runs Actions() of the window's print object "Prn" + pcNumberReport; nothing without one.
    void Print(const QString& cText = QString());
    // For print objects: the report over the alias to WidPrint; a given alias is closed after.
    bool GoPrint(const QString& lcNameReport, const QString& lcNameDbf = QString());
    // Bars of the print shortcut menu from bar 4 on; the class's own bar only beeps.
    virtual void PrintMenuCreate(QMenu* menu);

    // The keys of list windows: F1 help, F3 search, F6 add, F8 delete, F10 close, Ctrl+F
    // preview, Ctrl+P print, Ctrl+Home and Ctrl+End first and last row, Ctrl+Enter OK. True when
    // the key was taken (a disabled button's key beeps). The window hands the keys it routes to
    // its own handler here; the others reach the group when no control took them.
    virtual bool KeyPress(int nKeyCode, int nShiftAltCtrl);

    // Makes the OK button visible with the tool tip "Принять" and the picker's accept action.
    void setAccept(std::function<void()> accept);

    // The buttons' actions; hosts override them.
    virtual void GoTopClick();
    virtual void GoPredClick();
    virtual void GoNextClick();
    virtual void GoEndClick();
    virtual void LocateClick();
    virtual void PreviewClick();
    virtual void PrintClick(bool prompt = false);
    virtual void AddClick();
    // "RecAll" when the row was restored, "Delete" when it was marked; empty when nothing
    // changed (no row, the question answered No, the change refused).
    virtual QString DelClick();
    virtual void ExitClick();
    virtual void HelpClick();
    virtual void OkClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    engine::Alias* table() const;
    void setNavigation(bool first, bool prev, bool next, bool last);
    // The common end of a move: button states and the window shown again.
    void afterMove();

  private:
    void watchWindow();

    QPointer<QWidget> watched_;
    std::function<void()> accept_;
};

} // namespace ui
