#pragma once
// Document-producing steps behind one button or one action object: `cmdword` fills a word-
// processor template and `cmdexcel` a spreadsheet template through the office output, with the
// hook `Print` in which the window writes its values; `prnword` is the action-object form of the
// word button, and `exportinword` fills a template from the tables `WordList` and `WordItem`,
// whose entries name commands of the registry that give the values.
#include "ui/controls/Buttons.h"
#include "ui/controls/custom_in_visible.h"

#include "engine/Schema.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace ui {

// The placeholder and the replacement of the default word hook.
inline const QString kDefaultFind = QStringLiteral("[Что]");
inline const QString kDefaultReplace = QStringLiteral("на что");

// Word-processor template button.
class cmdword : public PictureButton
{
    Q_OBJECT
    Q_PROPERTY(QString NameDot MEMBER NameDot)
  public:
    explicit cmdword(QWidget* parent = nullptr, const QString& name = QString());

    // The template relative to "Шаблоны\"; the output adds the extension when missing.
    QString NameDot;
    // The window's values; when empty the default hook replaces "[Что]" with "на что".
    std::function<void()> PrintHook;

    void Click() override { Fill(); }
    // The fill: the template opened, Print, the document shown; the selected table kept. True
    // when the document was made and shown.
    bool Fill();
    virtual void Print();
    // Replaces every occurrence of the placeholder in the open document.
    bool Replace(const QString& find, const QVariant& replacement);
};

// Spreadsheet template button.
class cmdexcel : public PictureButton
{
    Q_OBJECT
    Q_PROPERTY(QString NameXLT MEMBER NameXLT)
    Q_PROPERTY(QString NameFile MEMBER NameFile)
  public:
    explicit cmdexcel(QWidget* parent = nullptr, const QString& name = QString());

    // The template relative to "Шаблоны\"; empty gives an empty workbook.
    QString NameXLT;
    // The file the workbook is saved in instead of being shown.
    QString NameFile;
    // The window's values; when empty the default hook writes the selected table's record number
    // into column A of the next running row and sets the running row to 4.
    std::function<void()> PrintHook;

    void Click() override { Fill(); }
    bool Fill();
    virtual void Print();
};

// The word button as an action object: `Actions` runs the fill.
class prnword : public custom_in_visible
{
    Q_OBJECT
  public:
    explicit prnword(QObject* owner = nullptr, const QString& memberName = QStringLiteral("prnword"));

    QString NameDot;
    std::function<void()> PrintHook;

    QVariant Actions(const QVariantList& args = {}) override;
    bool Fill();
    virtual void Print();
    // A date becomes its dd.mm.yyyy text (the empty date the empty text); other values pass as
    // they are.
    bool Replace(const QString& find, const QVariant& replacement);
};

// A template filled from tables: `WordList` names the template of document `NumberDot`, and each
// `WordItem` row of that document replaces its `Code` with what the command named in `Function`
// (or, when that is empty, in `Value`) returns. Commands are looked up in the registry by name;
// nothing from the tables is run as code.
class exportinword : public custom_in_visible
{
    Q_OBJECT
  public:
    static inline const QString kList = QStringLiteral("WordList");
    static inline const QString kItem = QStringLiteral("WordItem");
    static inline const QString kCursor = QStringLiteral("ListWordItem");
    static inline const QString kUnknownCommand = QStringLiteral("Не найдена команда \"%1\" для поля %2");

    explicit exportinword(QObject* owner = nullptr,
                          const QString& memberName = QStringLiteral("exportinword"));

    QString NameDot;
    double NumberDot = 0;
    std::function<void()> PrintHook;

    QVariant Actions(const QVariantList& args = {}) override;
    bool Fill();
    virtual void Print();
    bool Replace(const QString& find, const QVariant& replacement);

    // The folder of `WordList.db` and `WordItem.db`; empty means the data root.
    static void setTablesFolder(const QString& folder);
    static QString tablesFolder();
    // Id N(10), Name C(254).
    static engine::Schema wordListSchema();
    // IdWordList N(10), Code C(100), Value C(254), Function M.
    static engine::Schema wordItemSchema();
};

} // namespace ui
