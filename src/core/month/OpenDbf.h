#pragma once
// The oldest start-up opener `opendbf`: a fixed list of tables opened in two passes over the
// image engine of the main opener. The first pass maintains what this station can get for
// exclusive use (vanished tables dropped from the container, missing columns, captions and the
// comment taken from the image, index tags rebuilt from the image's index commands, rows marked
// deleted removed only when the user says so); the second pass opens everything shared for work.
// Tables missing from their database are made from their images.
//
// Nothing absorbed is dropped: every failure is written to TEMP/opener.log and told to the user
// once at the end.
#include "core/UserInterface.h"
#include "core/startup/Opener.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace core::month {

inline const QString kOpenDbfCaption = QStringLiteral(" Идет подготовка к работе ...");
inline const QString kOpenDbfOpening = QStringLiteral("Открываются базы данных");
inline const QString kOpenDbfTable = QStringLiteral("Открывается:  ");
inline const QString kOpenDbfDone = QStringLiteral("Подготовка завершена");
inline const QString kOpenDbfErrorTitle = QStringLiteral("Ошибка !");
inline const QString kOpenDbfNoImage = QStringLiteral("Эталон %1 не найден");
inline const QString kOpenDbfNoTable = QStringLiteral("Таблица %1 не найдена");
inline const QString kOpenDbfVanishedTitle = QStringLiteral("Внимание");
inline const QString kOpenDbfVanished = QStringLiteral("Файл %1.dbf пропал\nОн будет создан автоматически.");
inline const QString kOpenDbfPack = QStringLiteral("Помечено на удаление %1 записей \nУдалить ли помеченные записи ");

// One table of the shared database: file, alias, order tag.
struct OpenDbfEntry
{
    const char* file;
    const char* alias;
    const char* tag;
};
// The tables of Public in the order they are opened.
const QVector<OpenDbfEntry>& openDbfPublicTables();

// The index commands of an image's INDEX text: the pieces that a ";" ends, with their line breaks
// taken as blanks; a text without any ";" holds one command per line. What follows the last ";"
// is no command and goes to `ignored`. The commands are only parsed as index commands later.
QStringList indexCommands(const QString& text, QString* ignored = nullptr);

class opendbf
{
  public:
    explicit opendbf(const QString& ltHidden = QString());
    virtual ~opendbf();

    // Properties.
    bool OpenPublicDbf = true;
    QString CurrentBase;
    QString WorkDir;
    QString Parametr;
    QString PCError;
    QString txtNameDbf = kOpenDbfOpening;
    bool Hidden = false;
    // True during the maintenance pass, false during the shared pass.
    bool pSetExclusive = false;

    // What the opener needs of its window and of the wing.
    std::function<void(const QString&)> showName;
    std::function<void()> foundMyOrgan; // places MyOrgan on the station's own organisation

    // Both passes and the closing steps, once.
    void Activate();

    // The program's own tables; a subclass opens them with one OpenNow each.
    virtual void OpenDbf() {}
    void OpenDbfPublic();
    // Makes when needed, maintains in the first pass and opens one table of CurrentBase; false
    // only when the table is still missing afterwards.
    bool OpenNow(const QString& ltcNameOpenDbfNow, const QString& ltcAlias = QString(),
                 const QString& ltcIndex = QString(), const QString& ltcAgain = QString());
    void CreateDir();
    bool CreateTable(const QString& ltcNameTable);
    void CheckStructure(const QString& ltcNameTable, const QString& ltcAlias);
    void IndexTable(const QString& ltcNameTable, const QString& ltcAlias);
    // Drops the entries of the container `container` (in folder `lcPath`) whose tables are gone.
    void CheckTable(const QString& lcPath, const QString& container);

    // What was absorbed in this run, the image engine's errors included.
    QStringList errors() const;
    // 1 once the passes ran (a second activation does nothing).
    int CountZapusk = 0;

    // Paths of this run.
    QString containerPath(const QString& db) const;
    QString tableFolder(const QString& db) const; // data root + DATE/<db>/[<month>/]
    QString imagePath(const QString& db, const QString& name) const;

  private:
    void absorb(const QString& step, const QString& error);
    void show(const QString& text);
    void tell(const QString& text, const QString& title, Icon icon);
    void openFreeTables();
    void writeListArh();
    bool exclusiveFree(const QString& path);
    void Pack(const QString& table);

    core::opentable engine_;
    QStringList errors_;
    QStringList told_;
    QVector<QVector<QPair<QString, engine::Value>>> listArh_;
};

} // namespace core::month
