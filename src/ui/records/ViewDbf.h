#pragma once
// The table viewer of an attached DBF file: every field of the table as a column headed by the
// field's name, every row not marked deleted. It opens read-only; after "Изменить" the cells can
// be edited, and the edits wait in the window until "Сохранить" writes them into the file or
// "Отмена" drops them, leaving the file exactly as it was.
#include "engine/dbf/Dbf.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QMap>
#include <QVector>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace ui {

class View_Dbf : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmViewDbf");
    static inline const QString kEditCaption = QStringLiteral("Изменить");
    static inline const QString kEditTip = QStringLiteral("Разрешить изменение таблицы");
    static inline const QString kSaveCaption = QStringLiteral("Сохранить");
    static inline const QString kCancelCaption = QStringLiteral("Отмена");
    static inline const QString kBadValue = QStringLiteral("Неверное значение для поля ");
    static inline const QString kSaveFailed = QStringLiteral("Изменения не записаны в файл ");
    static inline const QString kLeaveQuestion = QStringLiteral("Вы хотите выйти без сохранения изменений?");
    static inline const QString kLeaveTitle = QStringLiteral("Внимание!");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kBinary = QStringLiteral("(двоичные данные)");

    // `path` the table file; `caption` the window's caption.
    View_Dbf(const QString& path, const QString& caption, QWidget* parent = nullptr);
    ~View_Dbf() override;

    // False when the file could not be read; the window then shows nothing.
    bool isLoaded() const { return loaded_; }
    QTableWidget* grid() const { return grid_; }
    bool isEditing() const { return editing_; }
    bool hasChanges() const { return !changed_.isEmpty(); }

    // "Изменить": the cells become editable.
    void BeginEdit();
    // "Сохранить": the waiting edits are written into the file; false (after a message) when the
    // file refused them, the edits still waiting.
    bool Save();
    // "Отмена": the waiting edits are dropped and the grid shows the file again, read-only.
    void Cancel();

    // A field's value as the grid shows it, and a typed text back as the field's value; false
    // when the text does not read as a value of the field.
    static QString display(const engine::dbf::DbfField& f, const QVariant& v);
    static bool parse(const engine::dbf::DbfField& f, const QString& text, QVariant* out);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    bool load();
    void fill();
    void cellChanged(QTableWidgetItem* item);
    void applyMode();
    static bool editable(const engine::dbf::DbfField& f);

    QString path_;
    bool loaded_ = false;
    bool editing_ = false;
    bool filling_ = false;
    QVector<engine::dbf::DbfField> fields_;
    QVector<engine::dbf::DbfRow> rows_;      // the shown rows as read
    QVector<qint64> records_;                // their record numbers in the file, 0-based
    QMap<int, engine::dbf::DbfRow> changed_; // shown row -> the row with the edits
    QTableWidget* grid_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the viewer modally for {path, caption}.
QVariant openViewDbf(const FormArgs& args);

} // namespace ui
