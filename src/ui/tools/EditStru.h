#pragma once
// The maintainers' editor of table images: one image of one database opened for this window
// alone, its field rows in a grid, the table-level settings of its first row on a page of their
// own, rows and the two optional columns added, the structure printed to a spreadsheet, and on
// closing the rows marked deleted removed and a field name used twice reported. Every change is
// written back to the image as it is made, so nothing typed waits for the closing.
#include "core/tools/TableImage.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;

namespace ui {

class BoundControl;
class chk;
class cmdexcel;
class ogrid;
class read_editbox;
class read_textbox;

class EditStru : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("EditStru");
    static inline const QString kCaption = QStringLiteral("Редактирование образа таблицы");
    static inline const QString kTitle = QStringLiteral("Внимание!");
    static inline const QString kPublic = QStringLiteral("Public");
    static inline const QString kNotFound = QStringLiteral("Файл %1 не найден. Создать?");
    static inline const QString kBroken = QStringLiteral("Образ таблицы %1 не открывается: %2");
    static inline const QString kBusy = QStringLiteral("Образ таблицы %1 уже открыт для изменения в другом окне или программе.");
    static inline const QString kNotCreated = QStringLiteral("Образ таблицы %1 не создан: %2");
    static inline const QString kNotSaved = QStringLiteral("Образ таблицы %1 не записан: %2");
    static inline const QString kMaster = QStringLiteral("Заменить образ %1 копией из %2?");
    static inline const QString kMasterFailed = QStringLiteral("Образ %1 не заменён копией: %2");
    static inline const QString kTwice = QStringLiteral("2 поля ");
    static inline const QString kPrintTitle = QStringLiteral("Структура таблицы ");

    explicit EditStru(QWidget* parent = nullptr);
    ~EditStru() override;

    // The globals the editor needs when it runs on its own: the development data folder (or the
    // current folder), the current folder's name as the database, full access, Excel formats.
    static void setUpGlobals();

    read_textbox* txtDataBase = nullptr;
    read_textbox* txtTable = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdAppend = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdChkTable = nullptr;
    QPushButton* cmdEditForm = nullptr;
    cmdexcel* cmdExcel = nullptr;
    read_editbox* edtCaption = nullptr;
    QTabWidget* pgfPages = nullptr;
    ogrid* grdFields = nullptr;
    // The page "Свойства таблицы".
    read_editbox* edtAlias = nullptr;
    read_editbox* edtComment = nullptr;
    read_editbox* edtIndex = nullptr;
    read_textbox* txtHbOrder = nullptr;
    read_textbox* txtHbHelp = nullptr;
    read_textbox* txtHbReport = nullptr;
    chk* chkHbUpdate = nullptr;
    read_textbox* txtDoublField = nullptr;
    read_textbox* txtChkTable = nullptr;
    read_textbox* txtEditForm = nullptr;

    // "Открыть таблицу": true when an image is open for editing afterwards.
    bool OpenImage();
    // "Закрыть таблицу": the closing steps, then the image is let go.
    void CloseImage();
    // "Добавить в конец" and "Добавить перед".
    void AppendRow();
    void InsertRow();
    // "chkTable" and "EditForm": the column of that name added when the image lacks it.
    bool AddColumn(const QString& name);
    // The deletion mark of the current field row switched (Ctrl+Del in the grid).
    void ToggleDeleted();
    // Ctrl+Up, Ctrl+Down: the current field row moved one place up or down.
    void MoveRow(int step);
    // Writes what was changed to the image; true when the image holds it.
    bool Save();

    bool isOpen() const { return !alias_.isEmpty(); }
    const QString& imagePath() const { return image_.path; }
    // The alias the rows are edited under: the table name, unless the program has that in use.
    const QString& aliasName() const { return alias_; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void buildGrid();
    void bindControls();
    void printStructure();
    void release(bool closingSteps);
    bool snapshot();       // the cursor's rows into image_
    bool rebuild(int row); // the cursor made anew from image_, the pointer on `row` (0-based)
    int currentRow() const; // 0-based row of the image the pointer stands on; -1 when none
    QVector<BoundControl*> propertyControls() const;
    void writeBackShown(); // what the shown boxes hold, handed to the rows
    void refreshControls();
    bool useMaster(const QString& path, const QString& table);

    core::tools::TableImage image_;
    QVector<engine::dbf::DbfRow> savedRows_;
    QVector<bool> savedDeleted_;
    QString alias_;
    QString folderName_; // what the space in "База данных" switches back to
    int lock_ = -1;      // the image held for this window alone
    qint64 remembered_ = 0; // the grid's row while the properties page shows the first one
    bool rereading_ = false; // the grid reads its rows again after an edit
    QWidget* pageFields_ = nullptr;
    QWidget* pageProps_ = nullptr;
};

} // namespace ui
