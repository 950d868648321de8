#pragma once
// The files attached to a material, "Список файлов": one icon per file linked to the material,
// attach, detach and view. A file stays where it lies; the row keeps its path, relative to the
// data folder when the file lies inside it. Viewing goes by the extension: documents and
// workbooks to LibreOffice, text and PDF to the desktop's program, tables, video and sound, and
// pictures to the program's own viewers.
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <functional>

namespace ui {

class list;
class PictureButton;
class cmdexit;

// How a file is opened, by its extension in capitals.
enum class AttachedKind { Word, Excel, Text, Pdf, Dbf, Archive, Video, Sound, Picture, Other };
AttachedKind attachedKindOf(const QString& path);
// The key of the kind's picture in the window's image list ("Word", "Excel", "TXT", ...).
QString attachedIconKey(AttachedKind kind);

// The outside programs the window hands files to; tests put fakes in their place. An empty member
// stands for the program's own: LibreOffice for `office`, the desktop (QDesktopServices) for
// `desktop`, the file-open dialog for `dialog` (the chosen path, empty on cancel).
struct AttachedFileOpeners
{
    std::function<bool(const QString& path, QString* error)> office;
    std::function<bool(const QString& path)> desktop;
    std::function<QString(const QString& title, const QString& filter, const QString& folder)> dialog;
};
void setAttachedFileOpeners(const AttachedFileOpeners& openers);

// The text stored for a chosen file: its path relative to the data folder when the file lies in
// it, else its full path; and back, the full path of a stored text.
QString storedAttachedName(const QString& path);
QString attachedFullPath(const QString& stored);

// The file-open dialog: the chosen file's full path, empty when the user cancels. The filter is a
// description and a pattern separated by "|" (more pairs may follow); the current folder is the
// same afterwards.
QString GetFiles(const QString& filter = QString(), const QString& folder = QString());

class ListFile : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmListFile");
    static inline const QString kCaption = QStringLiteral("Список файлов");
    static inline const QString kTipView = QStringLiteral("Просмотреть / отредактировать файл");
    static inline const QString kTipDetach = QStringLiteral("Удалить файл");
    static inline const QString kTipAttach = QStringLiteral("Присоеденить файл");
    static inline const QString kAskDetach1 = QStringLiteral("Вы действительно хотите удалить ");
    static inline const QString kAskDetach2 = QStringLiteral(" ?");
    static inline const QString kQuestionTitle = QStringLiteral("Вопрос");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка");
    static inline const QString kMissing1 = QStringLiteral("Файл ");
    static inline const QString kMissing2 = QStringLiteral(" не найден");
    static inline const QString kUnknownKind = QStringLiteral("Не известный тип файла");
    static inline const QString kAlreadyAttached = QStringLiteral("Этот файл уже присоединен к материалу: ");
    static inline const QString kNotOpened = QStringLiteral("Не удалось открыть файл ");
    static inline const QString kNotTable = QStringLiteral("Файл не открывается как таблица: ");
    static constexpr int kHelpContext = 13;

    // `material` the Protokol row's Id.
    explicit ListFile(qint64 material, QWidget* parent = nullptr);

    qint64 material() const { return material_; }
    // The current file: the item last clicked or the file last attached; 0 when none.
    qint64 IdFile = 0;

    // Empties the list and fills it again with the material's files.
    void CreateListFile();
    // The three commands.
    void Attach();
    void Detach();
    void ViewFile();

    list* files() const { return list_; }

  private:
    // The stored text of a ListFile row of the material, empty when none has that Id.
    QString storedName(qint64 id) const;
    void pick(int index);

    qint64 material_ = 0;
    list* list_ = nullptr;
};

QVariant openListFile(const FormArgs& args);

// Registers "ListFile" and its viewers "View_Dbf", "View_Video" and "View_Foto".
void registerFileForms();

} // namespace ui
