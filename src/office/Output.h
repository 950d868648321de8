#pragma once
// What the Word and Excel functions share: the office objects, the messages, loading a template,
// and finishing a document (print, show, save, close). Used only inside the office layer.
#include "office/OfficeState.h"
#include "office/OutputRules.h"
#include "office/Session.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace office::detail {

namespace css = com::sun::star;

// The messages of the output functions.
namespace msg {
inline const QString kError = QStringLiteral("Ошибка");
inline const QString kAttention = QStringLiteral("Внимание");
inline const QString kTemplateMissing1 = QStringLiteral("Шаблон ");
inline const QString kTemplateMissing2 = QStringLiteral(" не найден");
inline const QString kWordNotCreated = QStringLiteral("Объект Word не создан");
inline const QString kWriterMissing = QStringLiteral("Не найдено приложение. Установите OpenOffice.org");
inline const QString kExcelNotCreated = QStringLiteral("Объект Exel не создан");
inline const QString kCalcMissing = QStringLiteral("Пакет OpenOffice.org не установлен на данном компьютере!");
inline const QString kCalcMissingTitle = QStringLiteral("Измените настройки программы");
inline const QString kMaking = QStringLiteral("Идет формирование файла");
inline const QString kWriterStarting = QStringLiteral("Запуск OpenOffice.org Writer. Ждите...");
inline const QString kCalcStarting = QStringLiteral("Запуск OpenOffice.org Calc. Ждите...");
inline const QString kTemplateUnreadable = QStringLiteral("Не удалось открыть шаблон ");
inline const QString kLost = QStringLiteral("Связь с LibreOffice прервана, документ не сформирован");
inline const QString kOfficeStopped = QStringLiteral("LibreOffice прекратил работу, документ не сформирован");
inline const QString kFillFailed = QStringLiteral("Не удалось заполнить документ");
inline const QString kSaveFailed = QStringLiteral("Не удалось сохранить файл ");
inline const QString kPrintFailed = QStringLiteral("Не удалось напечатать документ");
inline const QString kSavedForViewing = QStringLiteral("Документ сохранен в файл ");
inline const QString kNoSheet = QStringLiteral("В книге нет листа ");
inline const QString kNoCell = QStringLiteral("В книге нет ячейки или имени ");
} // namespace msg

OfficeState& objects();
void setLastError(const QString& error);

// One document in progress, from its Create to its Print.
struct DocInfo {
    bool open = false;
    bool failed = false;
    bool openOffice = false; // the OpenDocument suite's rules and formats
    int generation = 0;      // the office start the document belongs to
    QString baseName;        // the template's name without folder and extension
    int sequence = 0;        // counts the documents opened, so that the latest one can be told
};

// The sequence number for a document being opened.
int nextSequence();

// Whether an open document can still be worked on; a document whose office is gone is marked
// failed, once, with the message.
bool documentUsable(DocInfo& doc);

// Runs a job for an open document. A document whose office is gone, or a job that fails, marks the
// document failed and says so once; later calls on it return false at once.
bool runForDocument(DocInfo& doc, const std::function<void(const OfficeConnection&)>& job, int timeoutMs = 0);

// Says why a Create failed: an office that died or hung during the load, a template the running office
// could not open, or the suite's own message when the office is missing or could not be started.
void reportCreateFailure(DocKind kind, bool openOffice, RunFailure failure, const QString& templatePath);

// The template's file, found regardless of letter case; false, after saying so, when it is missing.
bool findTemplate(const QString& path, QString* file);
// Whether LibreOffice is installed; a Create without it fails with the suite's message.
bool officeInstalled(DocKind kind, bool openOffice);

// Loads a new hidden document from a template file (empty: the kind's blank document). An empty file,
// or one that the office opens as something else than a document of the kind (plain text, the other
// suite's kind), is refused with an exception, and nothing of it stays open.
css::uno::Reference<css::lang::XComponent> loadDocument(const OfficeConnection& conn, const QString& file,
                                                        DocKind kind);
// Closes the document, asking nothing.
void closeDocument(const css::uno::Reference<css::lang::XComponent>& doc);

// Finishes a document in the given mode: prints, shows (or, with no display, saves it to TEMP and
// says where), saves or discards it. prepareView runs before a document is shown or printed.
bool finishDocument(DocInfo& doc, const css::uno::Reference<css::lang::XComponent>& component, DocKind kind,
                    OutputMode mode, int copies, const QVariant& fileName,
                    const std::function<void(const css::uno::Reference<css::lang::XComponent>&)>& prepareView);

// The word-processor document in progress (kept by the Word functions).
DocInfo& wordDocument();
// Puts the waiting replacements into the word-processor document; false when they could not go in.
bool flushWordReplacements();

} // namespace office::detail
