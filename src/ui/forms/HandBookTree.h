#pragma once
// The tree handbook: a handbook whose rows (`Id`, `Parent`, `Order`, `Name`) form folders and
// items, shown as a tree. Rows are added, edited (through the table's "<alias>_Edit" form) and
// deleted here, and moved by dragging a node onto another. Opened with a receiving control it
// is a picker that hands over a value of a chosen item, never of a folder. Always modal.
#include "engine/Value.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QPointer>
#include <QString>

namespace ui {

class tree;
class PictureButton;

class handbooktree : public oform
{
    Q_OBJECT
  public:
    static inline const QString kDesignName = QStringLiteral("handbooktree");
    static inline const QString kWindowPrefix = QStringLiteral("ofrm");
    static inline const QString kCursorPrefix = QStringLiteral("tree_");
    static inline const QString kEditSuffix = QStringLiteral("_Edit");
    static inline const QString kHelpTopic = QStringLiteral("Справочники");

    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kBadParameter = QStringLiteral("Ошибка типа параметра");
    static inline const QString kNoParameter = QStringLiteral("Не указан параметр");
    static inline const QString kNoTable = QStringLiteral("Таблица не найдена");
    static inline const QString kRightsTitle = QStringLiteral("Ошибка доступа");
    static inline const QString kNoRights = QStringLiteral("У вас не достаточно прав");
    static inline const QString kAttentionTitle = QStringLiteral("Внимание");
    static inline const QString kHasChildren = QStringLiteral("Удаление не возможно, есть дочерние объекты");
    static inline const QString kLinkedTitle = QStringLiteral("Внимание !");
    static inline const QString kLinked = QStringLiteral("Удаление не возможно, имеются связанные данные");
    static inline const QString kLinkedTable = QStringLiteral(" (таблица %1)");
    static inline const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить запись?");
    static inline const QString kTipHelp = QStringLiteral("Помощь");
    static inline const QString kTipExit = QStringLiteral("Выход");
    static inline const QString kTipMove = QStringLiteral("Перенести в папку");
    static inline const QString kTipAccept = QStringLiteral("Принять");
    static inline const QString kBadReturn = QStringLiteral("Поле результата не найдено: %1");
    static inline const QString kBadFilter = QStringLiteral("Условие отбора не выполнено: %1");
    static inline const QString kBadAfter = QStringLiteral("Не удалось разобрать параметры программы: %1");

    explicit handbooktree(QWidget* parent = nullptr);
    ~handbooktree() override;

    // The opening with up to seven arguments (Id to select, alias, receiving control, lReturn,
    // After, Filter, collapsed flag). False after the refusal's message: the window must not open.
    bool Init(const FormArgs& args);

    // Window properties.
    QString NameTable;
    QString Order;
    QString Filter;
    QString lReturn;
    QString After;
    QString HelpTopic;
    QString chkTable;

    tree* Tree = nullptr;
    PictureButton* cmdAdd = nullptr;
    PictureButton* cmdDel = nullptr;
    PictureButton* cmdEdit = nullptr;
    PictureButton* cmdHelp = nullptr;
    PictureButton* cmbExit = nullptr;
    PictureButton* cmdOk = nullptr;

    // The actions of the buttons.
    qint64 Add();
    void Edit();
    void Delete();
    void Accept();
    void Help();

    // The tree query: the table's rows in the configured order and filter into the tree cursor.
    bool SelectRows();
    QString cursorName() const { return cursor_; }

    bool pickerMode() const { return picker_; }
    bool accepted() const { return accepted_; }
    const engine::Value& result() const { return result_; }
    // The current node's Id; null when no node is current.
    engine::Value currentId() const;
    // Runs the program named in `After` with its arguments (after the window is gone).
    void runAfter();

  private:
    bool refuse(const QString& text);
    bool rightsAllow();
    bool linksAllow(qint64 id);
    bool hasChildRows(const engine::Value& id);
    void readImage();
    QString source() const; // the table's view for queries
    engine::Value maxOrder(const engine::Value& parent, bool* any);

    QPointer<QObject> receiver_;
    bool picker_ = false;
    bool accepted_ = false;
    engine::Value result_;
    QString cursor_;
};

// The form "HandBookTree": opens the window modal; a picker gives the accepted value (nothing
// when closed without accept), otherwise nothing.
QVariant openHandBookTree(const FormArgs& args);

// Registers the forms "HandBookTree" and "TreeDragDrop" in the form registry.
void registerTreeForms();

} // namespace ui
