#pragma once
// The maintainers' small programs: the check of the help file, the emptying of the user data of
// a distribution copy of the data, and the opening of the program's tables without building or
// upgrading anything.
#include <QString>
#include <QStringList>

namespace core::tools {

// The tables whose rows a distribution copy must not carry: the user data and the per-user
// interface tables. Handbooks, the commission details and the images stay as they are.
inline const QStringList kClearedTables{QStringLiteral("Adress"),    QStringLiteral("AdultChildren"),
                                        QStringLiteral("GridDesign"), QStringLiteral("List"),
                                        QStringLiteral("ListUser"),   QStringLiteral("Person"),
                                        QStringLiteral("Protokol"),   QStringLiteral("ShowColumn"),
                                        QStringLiteral("SizeForm")};

inline const QString kToolTitle = QStringLiteral("Внимание!");
inline const QString kClearQuestion = QStringLiteral("Удалить все записи таблиц %1 базы данных %2 в папке %3?");
inline const QString kClearRefused = QStringLiteral("Папка %1 - рабочая папка данных программы: её таблицы не очищаются.");
inline const QString kClearNoDatabase = QStringLiteral("В папке %1 нет базы данных %2.");
inline const QString kClearBusy = QStringLiteral("База данных %1 занята другой программой, таблицы не очищены.\n%2");
inline const QString kClearFailed = QStringLiteral("Таблицы не очищены: %1");
inline const QString kClearDone = QStringLiteral("Очищены таблицы %1 в папке %2.");
inline const QString kClearMissing = QStringLiteral("\nНет в базе данных: %1.");
inline const QString kHelpOk = QStringLiteral("Файл помощи %1 в порядке. Его открывает программа просмотра справки рабочего стола.");
inline const QString kHelpMissing = QStringLiteral("Файл помощи %1 не найден.");
inline const QString kHelpUnreadable = QStringLiteral("Файл помощи %1 не открывается: %2");
inline const QString kHelpTitle = QStringLiteral("Настройка файла помощи");

// The database file of the program's database under a data folder: DATE/<db>/<db>.db.
QString databaseFile(const QString& folder);

// True when the folder is the data folder this program works on: the data root of this run, or
// (with no data root yet) the current folder, or the folder of the database the session has open.
bool isWorkingFolder(const QString& folder);

// Empties the listed tables of the program's database in the data folder `folder`, after the
// question naming the folder and the tables; refused for the working data folder. All the
// tables are emptied in one exclusive transaction, or none is. True when they were emptied.
bool ClearTable(const QString& folder);

// Checks that the program's help file is there and reads as a compiled help file, and says so.
// Nothing is copied or registered anywhere on this platform. True when the file is in order.
bool TuneHelp();

// Opens the program's database shared and, for every image of its image folder, the table the
// image names, with optimistic row buffering, without creating or upgrading anything. False
// when the database or its image folder is missing (nothing is opened then).
bool OpenTableShared();

} // namespace core::tools
