/*
 * Fills word-processor and spreadsheet templates through the office output. Each fill goes in one
 * order: the template is opened, Print writes the values into the open document, and only then is
 * it shown or saved; when opening fails, Print is not called. Print runs the installed PrintHook,
 * or a default write without one. The table-driven fill has a step before that: it collects its
 * rows in the cursor `ListWordItem`, and its default Print walks them, running one registered
 * command per placeholder.
 */
#include "ui/controls/cmdword.h"

#include "core/Data.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "ui/shell/Windows.h"

#include <QDate>
#include <QDateTime>
#include <QStyle>

namespace ui {

namespace {

// The selected work area is noted before a fill and selected again after it, when there was one.
class KeepSelected
{
  public:
    // The name is kept rather than a pointer to the work area, so nothing dangles here if that
    // area is closed during the fill.
    KeepSelected() : name_(core::session().selectedName()) {}
    ~KeepSelected()
    {
        if (!name_.isEmpty()) core::session().select(name_);
    }
    // A copy would run the destructor's selection a second time.
    KeepSelected(const KeepSelected&) = delete;
    KeepSelected& operator=(const KeepSelected&) = delete;

  private:
    QString name_;
};

// Shared by the button and the action object. Each passes a lambda that calls its own virtual
// Print, so an override in a derived class is the one that runs. The selection is put back on both
// ways out, after WordPrint on the successful one.
bool wordFill(const QString& nameDot, const std::function<void()>& print)
{
    KeepSelected keep;
    if (!office::WordCreate(nameDot.trimmed())) return false; // the output has told the user
    print();
    return office::WordPrint();
}

// The value a word action object writes: dates as dd.mm.yyyy, the empty date as nothing.
QVariant directValue(const QVariant& v)
{
    // The type of the value decides, not its look: the date 5 March 2024 gives "05.03.2024", while
    // a text that resembles a date passes unchanged.
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    // Only the date part is written; the time of day is dropped.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDate d = v.toDateTime().date();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    return v;
}

// A static inside the function is built at its first use, so the setting does not depend on the
// order in which static objects are initialised. One value serves all exportinword objects.
QString& tablesFolderSetting()
{
    static QString folder;
    return folder;
}

} // namespace

// --- cmdword ---

cmdword::cmdword(QWidget* parent, const QString& name) : PictureButton(parent)
{
    if (!name.isEmpty()) setObjectName(name);
    setPicture(QStringLiteral("x-office-document"), QStyle::SP_FileIcon);
}

bool cmdword::Fill()
{
    return wordFill(NameDot, [this] { Print(); });
}

void cmdword::Print()
{
    if (PrintHook)
        PrintHook();
    else
        Replace(kDefaultFind, kDefaultReplace);
}

// The value goes on as it is; unlike the Replace of the two action objects, this one does not pass
// dates through directValue.
bool cmdword::Replace(const QString& find, const QVariant& replacement)
{
    return office::WordReplace(find, replacement);
}

// --- cmdexcel ---

cmdexcel::cmdexcel(QWidget* parent, const QString& name) : PictureButton(parent)
{
    if (!name.isEmpty()) setObjectName(name);
    setPicture(QStringLiteral("x-office-spreadsheet"), QStyle::SP_FileDialogContentsView);
}

bool cmdexcel::Fill()
{
    KeepSelected keep;
    if (!office::ExcelCreate(NameXLT.trimmed())) return false;
    Print();
    // A name of spaces only counts as no name, so the workbook is then shown instead of saved.
    if (NameFile.trimmed().isEmpty()) return office::ExcelPrint();
    return office::ExcelPrint(QString(), 0, QStringLiteral("Save"), NameFile.trimmed());
}

void cmdexcel::Print()
{
    if (PrintHook) {
        PrintHook();
        return;
    }
    engine::Alias* a = core::session().selected();
    // Record number 0 stands for both cases without a current record: no work area selected, or
    // the selected one at its end.
    const qint64 recno = a && !a->eof() ? a->recNo() : 0;
    office::ExcelValue(1, QStringLiteral("A"), recno);
    core::globals().pnExcelStr = 4;
}

// --- prnword ---

prnword::prnword(QObject* owner, const QString& memberName) : custom_in_visible(owner, memberName) {}

// The result of Fill is not handed on; a caller that needs to know whether the document was made
// calls Fill itself.
QVariant prnword::Actions(const QVariantList&)
{
    Fill();
    return true;
}

bool prnword::Fill()
{
    return wordFill(NameDot, [this] { Print(); });
}

void prnword::Print()
{
    if (PrintHook)
        PrintHook();
    else
        Replace(kDefaultFind, kDefaultReplace);
}

bool prnword::Replace(const QString& find, const QVariant& replacement)
{
    return office::WordReplace(find, directValue(replacement));
}

// --- exportinword ---

exportinword::exportinword(QObject* owner, const QString& memberName) : custom_in_visible(owner, memberName)
{
}

void exportinword::setTablesFolder(const QString& folder)
{
    tablesFolderSetting() = folder;
}

// The fallback is worked out at each call, so a later change of pcPath is followed while no folder
// is set.
QString exportinword::tablesFolder()
{
    const QString folder = tablesFolderSetting().trimmed();
    return folder.isEmpty() ? core::globals().pcPath : folder;
}

engine::Schema exportinword::wordListSchema()
{
    engine::Schema s;
    s.append(engine::Field::make(QStringLiteral("Id"), engine::FieldType::Numeric, 10));
    s.append(engine::Field::make(QStringLiteral("Name"), engine::FieldType::Character, 254));
    return s;
}

engine::Schema exportinword::wordItemSchema()
{
    engine::Schema s;
    // The query in Fill compares this column with NumberDot.
    s.append(engine::Field::make(QStringLiteral("IdWordList"), engine::FieldType::Numeric, 10));
    s.append(engine::Field::make(QStringLiteral("Code"), engine::FieldType::Character, 100));
    s.append(engine::Field::make(QStringLiteral("Value"), engine::FieldType::Character, 254));
    s.append(engine::Field::make(QStringLiteral("Function"), engine::FieldType::Memo));
    return s;
}

QVariant exportinword::Actions(const QVariantList&)
{
    Fill();
    return true;
}

bool exportinword::Fill()
{
    KeepSelected keep;
    engine::Session& s = core::session();
    QString folder = tablesFolder();
    // "D:/data" becomes "D:/data/". An empty folder stays empty, as a lone slash would point at
    // the root of the file system.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    // The tables are opened here only when nobody has them open, and closed again after use.
    const auto openShared = [&](const QString& name) {
        // False also when the opening below fails, so true means exactly that this fill opened the
        // table and has to close it.
        if (s.isOpen(name)) return false;
        const QString path = core::resolveCase(core::freeTablePath(folder, name));
        return s.useFree(path, name) != nullptr;
    };
    const bool ownList = openShared(kList);
    const bool ownItem = openShared(kItem);

    // Each fill overwrites NameDot, so a value set beforehand does not last. The name has to be
    // read before WordList is closed on the next line.
    NameDot = core::FromHB(NumberDot, kList, QStringLiteral("Name")).toString();
    if (ownList) s.close(kList);

    // A cursor left under this name is closed first. Otherwise, with WordItem not open, Print
    // would apply the rows of another document.
    s.close(kCursor);
    if (engine::Alias* item = s.alias(kItem)) {
        QStringList columns;
        for (const engine::Field& f : item->schema().fields())
            columns << engine::quoteId(f.name);
        // Deleted rows are left out, and rowid order fixes the sequence of the replacements. The
        // document number is bound as a parameter, not written into the text.
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE _deleted = 0 AND \"IdWordList\" = ? ORDER BY rowid")
                .arg(columns.join(QStringLiteral(", ")), item->container()->storageName(item->tableName()));
        if (!s.query(sql, kCursor, {engine::Value::number(NumberDot)}))
            core::ui().message(s.lastError(), QStringLiteral("Ошибка"), core::Icon::Stop);
    }
    if (ownItem) s.close(kItem);

    bool made = false;
    if (office::WordCreate(NameDot.trimmed())) {
        Print();
        made = office::WordPrint();
    }
    // Reached whether or not the document was made, so the cursor does not outlive the fill.
    s.close(kCursor);
    return made;
}

void exportinword::Print()
{
    if (PrintHook) {
        PrintHook();
        return;
    }
    engine::Session& s = core::session();
    engine::Alias* items = s.alias(kCursor);
    if (!items) return;
    for (bool ok = items->goTop(); ok && !items->eof(); ok = items->skip(1)) {
        // The texts are copied out of the row before the command runs, so the final Replace does
        // not depend on where the cursor stands by then.
        const QString code = items->field(QStringLiteral("Code")).toString().trimmed();
        // The column may be absent from the table; the entry then works through Value alone.
        const QString function = items->has(QStringLiteral("Function"))
                                     ? items->field(QStringLiteral("Function")).toString().trimmed()
                                     : QString();
        const QString value = items->field(QStringLiteral("Value")).toString().trimmed();
        // Function wins over Value: with Function "A" and Value "B" the command is "A", and "B" is
        // used only when Function is blank.
        const QString command = function.isEmpty() ? value : function;
        // Tested before the command, because a row without a placeholder must not reach Replace
        // with an empty search text.
        if (code.isEmpty()) continue;
        if (command.isEmpty()) {
            Replace(code, QString()); // an entry naming nothing removes its placeholder
            continue;
        }
        if (!isCommandRegistered(command) && !isFormRegistered(command)) {
            core::ui().message(kUnknownCommand.arg(command, code), QStringLiteral("Ошибка"),
                               core::Icon::Exclamation);
            // The placeholder stays in the document and the remaining rows are still applied.
            continue;
        }
        const qint64 at = items->recNo();
        // The placeholder is passed as the only argument, so one command can serve several of
        // them. The command may also close or reopen the cursor, which is why the pointer is
        // compared with the current alias before it is used again.
        const QVariant result = runCommand(command, {code});
        // A command may move the cursor; the next row follows the one just applied.
        if (s.alias(kCursor) != items) return;
        if (items->recNo() != at) items->go(at);
        Replace(code, result);
    }
}

bool exportinword::Replace(const QString& find, const QVariant& replacement)
{
    return office::WordReplace(find, directValue(replacement));
}

} // namespace ui
