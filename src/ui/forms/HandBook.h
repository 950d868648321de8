#pragma once
// The handbook editor: one window for every flat handbook table (the `HB_<Name>` tables and the
// user list). Its columns, headers, widths, order, help, related-data check, duplicate check,
// print command and edit form come from the table's image. Opened with the table alone it is an
// editor beside the other windows; opened with a receiving control it is a modal picker that
// hands the chosen row's value to that control. Column widths the user changes are kept in his
// own layout rows (`ShowColumn`), never in the image.
#include "engine/Value.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ui {

class custom_in_visible;
class manipulatedbf;
class ogrid;
class PictureButton;
class scandir;

class handbook : public oform
{
    Q_OBJECT
  public:
    static inline const QString kDesignName = QStringLiteral("handbook");
    static inline const QString kWindowPrefix = QStringLiteral("ofrm");
    static inline const QString kCaption = QStringLiteral("Справочник");
    static inline const QString kHelpTopic = QStringLiteral("Справочники");
    static inline const QString kDuplicatesCursor = QStringLiteral("HBDoubleField");
    static inline const QString kDuplicatesWindow = QStringLiteral("ofrmHBDoubleField");
    static inline const QString kDuplicatesCaption = QStringLiteral("Повторяющиеся записи: %1");
    static inline const QString kFieldCountCaption = QStringLiteral("Количество");

    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kBadParameter = QStringLiteral("Ошибка типа параметра");
    static inline const QString kNoParameter = QStringLiteral("Не указан параметр");
    static inline const QString kNoTable = QStringLiteral("Таблица не найдена");
    static inline const QString kAlreadyOpen = QStringLiteral("Форма уже открыта");
    static inline const QString kRightsTitle = QStringLiteral("Ошибка доступа");
    static inline const QString kNoRights = QStringLiteral("У вас не достаточно прав");
    static inline const QString kAdminOnly =
        QStringLiteral("Список пользователей доступен только администратору");
    static inline const QString kLinkedTitle = QStringLiteral("Внимание !");
    static inline const QString kLinked = QStringLiteral("Удаление не возможно, имеются связанные данные");
    static inline const QString kLinkedTable = QStringLiteral(" (таблица %1)");
    static inline const QString kQuestionTitle = QStringLiteral("Внимание");
    static inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
    static inline const QString kRestoreQuestion =
        QStringLiteral("Вы действительно хотите восстановить запись?");
    static inline const QString kTipEdit = QStringLiteral("Редактировать");
    static inline const QString kTipAccept = QStringLiteral("Принять");
    static inline const QString kUserList = QStringLiteral("ListUser");
    static inline const QString kPasswordField = QStringLiteral("Password");
    static constexpr int kIdWidth = 100;

    explicit handbook(QWidget* parent = nullptr);
    ~handbook() override;

    // The opening with the seven arguments (alias, type value, unused, receiving control,
    // lReturn, Id to stand on, filter field). False after the refusal's message: the window
    // must not be shown.
    bool Init(const FormArgs& args);

    // Window properties.
    engine::Value Type; // the type value; null when none
    QString Filter = QStringLiteral("Type");
    QString lReturn;
    QString HelpTopic = kHelpTopic;
    QString Report;
    QString chkTable;
    QString EditForm;
    bool HB_UpDate = false;

    ogrid* ogHandBook = nullptr;
    manipulatedbf* cmgManipulateDbf = nullptr;
    PictureButton* cmdEditForm = nullptr;
    custom_in_visible* Prn = nullptr;
    scandir* ScanDir = nullptr;

    // Builds the grid's columns from the image of the table.
    void DefColumn(const QString& alias);
    // The month merge; months are never split in this program, so it returns at once.
    void UpdateHB();

    // The actions of the keys and buttons.
    qint64 Add();
    void Delete();
    void Accept();
    void Search();
    void Help();
    void OpenEditForm();
    // The listing of the table in a new workbook handed to the spreadsheet's output in `mode`
    // ("Print", "Preview", "Save" with a file name); runs `Report` instead when the image names
    // one. False when nothing was made.
    bool PrintList(const QString& mode, const QString& fileName = QString());

    void KeyPress(int nKeyCode, int nShiftAltCtrl) override;
    // Wide enough for the image's columns: the size a new subwindow takes.
    QSize sizeHint() const override { return preferred_; }
    bool summatorOnCells() const override { return false; }

    bool pickerMode() const { return picker_; }
    bool accepted() const { return accepted_; }
    const engine::Value& result() const { return result_; }
    bool hasType() const;
    // The image's table order and duplicate fields, as read at the opening.
    QString imageOrder() const { return order_; }
    QStringList duplicateFields() const { return doubleFields_; }
    // The grid column bound to a field of the table, -1 when none.
    int columnOf(const QString& field) const;
    // The alias of the referencing table that refused the last delete; empty when none did.
    QString refusedBy() const { return refusedBy_; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    struct ImageColumn
    {
        QString field;
        QString caption;
        int width = 1;
    };
    engine::Alias* table() const;
    bool refuse(const QString& text, const QString& title = kErrorTitle);
    bool readImage(const QString& alias, QVector<ImageColumn>* shown);
    void applyType();
    void refreshButtons();
    void refreshGrid();
    bool linksAllow(qint64 id);
    qint64 referenceCount(const QString& referencing, qint64 id);
    engine::Value returnValue();
    void runClosing();
    void saveWidths();
    int userWidth(const QString& source, int fallback) const;
    void showDuplicates();
    void selectTable();

    QPointer<QObject> receiver_;
    bool picker_ = false;
    bool accepted_ = false;
    engine::Value result_;
    qint64 findId_ = 0;
    bool hasFindId_ = false;
    QString order_;
    QStringList doubleFields_;
    QVector<int> imageWidths_; // the width each column opened with
    QString refusedBy_;
    QSize preferred_{560, 420};
    bool initialized_ = false;
    bool closingDone_ = false;
};

// The form "HandBook": creates the window from the arguments; a picker runs modal and gives the
// accepted value (nothing when closed without accept), an editor is shown and gives nothing.
QVariant openHandBook(const FormArgs& args);

// Registers the form "HandBook" in the form registry.
void registerHandbookForms();

} // namespace ui
