/*
 * Makes new template files and opens them in the office. There are two ways in: a program that
 * asks for a name and saves an empty file in a given folder, and a dialog for a template that was
 * not found, which either creates it or copies a file the user picks to its path. For a register
 * the created file gets its column captions from the current record of the ReportsList cursor, so
 * that record must be the right one before the dialog runs. Each step reports its own failure to
 * the user, and a file is opened only after it is found on disk.
 */
#include "ui/documents/PatternCreate.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/OpenDocument.h"
#include "office/Session.h"
#include "office/Uno.h"
#include "ui/documents/Pattern.h"
#include "ui/shell/Windows.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XCloseable.hpp>

namespace ui {

namespace {

const QString kError = QStringLiteral("Ошибка");

// The file exists by now, so a failure to show it is only reported and does not undo the creation.
void openCreated(const QString& path)
{
    QString error;
    if (!office::openVisibleDocument(path, &error))
        core::ui().message(QStringLiteral("Шаблон ") + path + QStringLiteral(" не открылся: ") + error,
                           kError, core::Icon::Exclamation);
}

// An empty document or workbook saved under `path`; false after a message.
bool makeEmpty(const QString& path, bool workbook)
{
    // The first call makes the document and the second stores it; && keeps the save from running
    // when nothing was made.
    const bool ok = workbook
                        ? (office::ExcelCreate() && office::ExcelPrint({}, {}, QStringLiteral("Save"), path))
                        : (office::WordCreate() && office::WordPrint({}, QStringLiteral("Save"), path));
    // The office's answer alone is not enough: the file must really be there, since the callers go
    // on to open it.
    if (!ok || !QFileInfo(path).isFile()) {
        core::ui().message(QStringLiteral("Шаблон ") + path + QStringLiteral(" не создан: ") +
                               office::lastError(),
                           kError, core::Icon::Exclamation);
        return false;
    }
    return true;
}

// The register captions of the current ReportsList row: "№ п/п" first when it numbers its rows.
QStringList registerCaptions(int* headerRow)
{
    // For a workbook, a blank SQLText_RUS or no current record means no captions at all, not even
    // the number column, and header row 1. With NPP set and "ФИО, Дата" the list is "№ п/п",
    // "ФИО", "Дата".
    QStringList captions;
    *headerRow = 1;
    engine::Alias* r = core::session().alias(QStringLiteral("ReportsList"));
    if (!r || r->eof() || r->bof()) return captions;
    const QString rus = r->has(QStringLiteral("SQLText_RUS"))
                            ? r->field(QStringLiteral("SQLText_RUS")).toString()
                            : QString();
    if (rus.trimmed().isEmpty()) return captions;
    if (r->has(QStringLiteral("NPP")) && r->field(QStringLiteral("NPP")).toBool())
        captions << QStringLiteral("№ п/п");
    // Empty parts are kept, so "ФИО,,Дата" leaves a blank middle column and the later captions
    // hold their places. A comma inside a caption would split it in two.
    for (const QString& c : rus.split(QLatin1Char(',')))
        captions << c.trimmed();
    // Rows count from 1, so 0 or a negative value becomes 1, while 3 puts the captions in the
    // third row.
    if (r->has(QStringLiteral("MaxHeader")))
        *headerRow = qMax(1, int(r->field(QStringLiteral("MaxHeader")).toInt()));
    return captions;
}

// Picks the export filter by extension, since storeToURL does not work out the format from the
// file name. Anything not listed, ".dot" and ".doc" included, is written in the binary Word
// format.
const char* documentFilter(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".odt")) || lower.endsWith(QLatin1String(".ott"))) return "writer8";
    if (lower.endsWith(QLatin1String(".docx"))) return "MS Word 2007 XML";
    return "MS Word 97";
}

// The register captions of the current ReportsList row for a document table: "№ п/п" first when
// the register numbers its rows.
QStringList tableCaptions()
{
    // Differs from registerCaptions when SQLText_RUS is blank: the number column is still returned
    // if NPP is set, so the table can consist of "№ п/п" alone.
    QStringList captions;
    engine::Alias* r = core::session().alias(QStringLiteral("ReportsList"));
    if (!r || r->eof() || r->bof()) return captions;
    if (r->has(QStringLiteral("NPP")) && r->field(QStringLiteral("NPP")).toBool())
        captions << QStringLiteral("№ п/п");
    const QString rus = r->has(QStringLiteral("SQLText_RUS"))
                            ? r->field(QStringLiteral("SQLText_RUS")).toString()
                            : QString();
    if (!rus.trimmed().isEmpty())
        for (const QString& c : rus.split(QLatin1Char(',')))
            captions << c.trimmed();
    return captions;
}

// A document holding a register table of two rows, one column per caption (one column when there
// are none): the captions in row 1, the marker "[Таблица]" in row 2, column 1, all in 8 points.
// Saved under `path` and closed; false with `error` when the office failed.
bool makeTableDocument(const QString& path, const QStringList& captions, QString* error)
{
    using namespace com::sun::star;
    using uno::Reference;
    office::Session& session = office::Session::instance();
    if (!session.installed()) {
        *error = QStringLiteral("LibreOffice не установлен");
        return false;
    }
    // The office takes URLs, not paths; full encoding turns the Cyrillic letters and spaces of a
    // template name into percent escapes.
    const QString url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    // A table needs at least one column, and the marker in row 2 needs a cell even when there are
    // no captions.
    const int columns = qMax(1, int(captions.size()));
    // The work is handed to the office session with its load timeout; a failure comes back as
    // false with the text in `error`.
    return session.run(
        [&](const office::OfficeConnection& conn) {
            Reference<frame::XComponentLoader> loader(conn.desktop, uno::UNO_QUERY_THROW);
            // Loaded hidden, so the user does not see the table being built; the finished file is
            // opened visibly afterwards by openCreated.
            Reference<lang::XComponent> doc = loader->loadComponentFromURL(
                office::ou(QStringLiteral("private:factory/swriter")), office::ou(QStringLiteral("_blank")),
                0, office::props({office::prop("Hidden", uno::Any(true))}));
            if (!doc.is()) throw uno::RuntimeException(office::ou(QStringLiteral("Документ не создан")));
            try {
                Reference<text::XTextDocument> textDoc(doc, uno::UNO_QUERY_THROW);
                Reference<text::XText> body = textDoc->getText();
                Reference<lang::XMultiServiceFactory> factory(doc, uno::UNO_QUERY_THROW);
                Reference<text::XTextTable> table(
                    factory->createInstance(office::ou(QStringLiteral("com.sun.star.text.TextTable"))),
                    uno::UNO_QUERY_THROW);
                // The size has to be set before the table goes into the text: a Writer table
                // cannot be initialized once inserted.
                table->initialize(2, columns);
                body->insertTextContent(body->getEnd(),
                                        Reference<text::XTextContent>(table, uno::UNO_QUERY_THROW), false);
                // The local variable `table` does not hide the namespace here, because a name
                // before :: is looked up only among namespaces and types.
                Reference<table::XCellRange> cells(table, uno::UNO_QUERY_THROW);
                // CharHeight is a float property, so the value is wrapped as a float and not as an
                // integer.
                const uno::Any eight(float(8));
                for (int row = 0; row < 2; ++row) {
                    for (int col = 0; col < columns; ++col) {
                        Reference<text::XText> cell(cells->getCellByPosition(col, row), uno::UNO_QUERY_THROW);
                        if (row == 0 && col < captions.size()) cell->setString(office::ou(captions.at(col)));
                        if (row == 1 && col == 0) cell->setString(office::ou(QStringLiteral("[Таблица]")));
                        // The cursor is made after the text is set and stretched from start to
                        // end, so the size covers the whole cell content.
                        Reference<text::XTextCursor> c = cell->createTextCursor();
                        c->gotoStart(false);
                        c->gotoEnd(true);
                        Reference<beans::XPropertySet>(c, uno::UNO_QUERY_THROW)
                            ->setPropertyValue(office::ou(QStringLiteral("CharHeight")), eight);
                    }
                }
                Reference<text::XTextCursor> all = body->createTextCursor();
                all->gotoStart(false);
                all->gotoEnd(true);
                Reference<beans::XPropertySet>(all, uno::UNO_QUERY_THROW)
                    ->setPropertyValue(office::ou(QStringLiteral("CharHeight")), eight);
                Reference<frame::XStorable> storable(doc, uno::UNO_QUERY_THROW);
                // storeToURL writes a copy and leaves the open document untitled, which suits one
                // that is closed right after.
                storable->storeToURL(
                    office::ou(url),
                    office::props({office::prop("FilterName", uno::Any(office::ou(QString::fromLatin1(
                                                                  documentFilter(path))))),
                                   office::prop("Overwrite", uno::Any(true))}));
            } catch (...) {
                // A hidden document has no window the user could close, so it must be closed on
                // failure as well. Rethrowing lets the error leave the lambda, so that a failed
                // build does not pass for a finished one.
                Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
                throw;
            }
            Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
        },
        session.options().loadTimeoutMs, error);
}

} // namespace

// Accepts a bare file name only. Separators and the colon would lead to another folder or drive,
// and ".." is refused anywhere in the name, so "Акт..1" fails too. Outer blanks are ignored.
bool isValidTemplateName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".")) return false;
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n.contains(QLatin1Char(':')))
        return false;
    if (n.contains(QLatin1String(".."))) return false;
    if (QDir::isAbsolutePath(n)) return false;
    return true;
}

// Gives an empty string for a name that is refused, which callers must test. Folder
// "/data/Шаблоны", name " Акт " and ".dot" give "/data/Шаблоны/Акт.dot".
QString templatePathIn(const QString& folder, const QString& name, const QString& extension)
{
    if (!isValidTemplateName(name)) return QString();
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    // Both sides of the comparison below are cleaned absolute paths; without that, a folder given
    // with a closing slash would not equal the parent of its own file.
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name.trimmed() + extension);
    // The file lands in the folder itself, nowhere else.
    if (QFileInfo(path).absolutePath() != dir) return QString();
    return path;
}

// The type is searched for "dot" first and then "xlt", in any case; with neither, nothing happens
// and the result is true. Cancelling or a blank name also gives true. False means a refused name
// or a file that already exists, while a failed creation is shown by makeEmpty and still returns
// true.
bool PatternCreate(const QString& ltcPath, const QString& ltcType)
{
    const QString type = ltcType.toLower();
    bool workbook = false;
    if (type.contains(QLatin1String("dot")))
        workbook = false;
    else if (type.contains(QLatin1String("xlt")))
        workbook = true;
    else
        return true;

    QInputDialog input(mainWindow());
    input.setObjectName(QStringLiteral("frmNewTemplate"));
    input.setWindowTitle(workbook ? QStringLiteral("Новый шаблон MS Excel")
                                  : QStringLiteral("Новый шаблон MS Word"));
    input.setLabelText(QStringLiteral("Введите название нового шаблона"));
    input.setTextValue(QStringLiteral("Новый шаблон"));
    input.setOkButtonText(QStringLiteral("ОК"));
    input.setCancelButtonText(QStringLiteral("Отмена"));
    if (input.exec() != QDialog::Accepted) return true;
    const QString name = input.textValue().trimmed();
    if (name.isEmpty()) return true;

    const QString path =
        templatePathIn(ltcPath, name, workbook ? QStringLiteral(".xlt") : QStringLiteral(".dot"));
    if (path.isEmpty()) {
        core::ui().message(kBadTemplateName, kError, core::Icon::Stop);
        return false;
    }
    // An existing template is left untouched, and the user has to choose another name.
    if (QFileInfo::exists(path)) {
        core::ui().message(QStringLiteral("Файл ") + path + QStringLiteral(" уже существует"),
                           QStringLiteral("Ошибка!"), core::Icon::Stop);
        return false;
    }
    // The folder may not exist yet, and the office would have nowhere to save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (makeEmpty(path, workbook)) openCreated(path);
    return true;
}

// --- CreateDot / CreateXlt -----------------------------------------------------------------------

CreateTemplateDialog::CreateTemplateDialog(Kind kind, const QString& path, bool withTable, QWidget* parent)
    : oform(kind == Kind::Document ? kDotName : kXltName, parent), kind_(kind), path_(path),
      withTable_(withTable)
{
    setWindowTitle(QStringLiteral("Внимание"));
    AutoCenter = true;
    MemorySize = false;

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgQuestion"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    lblText = new QLabel(QStringLiteral("Шаблон ") + path + QStringLiteral(" не существует"), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    lblText->setMinimumWidth(360);

    cmdCreate = new QPushButton(QStringLiteral("Создать"), this);
    cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
    cmdFind = new QPushButton(QStringLiteral("Найти"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With autoDefault off, Enter in a dialog goes to the default button, Create, even while
    // another button has the focus.
    for (QPushButton* b : {cmdCreate, cmdFind, cmdCancel})
        b->setAutoDefault(false);
    cmdCreate->setDefault(true);

    // The dialog closes as accepted whether or not the file was made; Create has already told the
    // user about a failure.
    connect(cmdCreate, &QPushButton::clicked, this, [this] {
        Create();
        accept();
    });
    connect(cmdFind, &QPushButton::clicked, this, [this] {
        const QString filter = kind_ == Kind::Document
                                   ? QStringLiteral("Документы (*.doc *.dot *.rtf *.docx *.odt *.ott)")
                                   : QStringLiteral("Книги (*.xls *.xlt *.xlsx *.ods *.ots)");
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Найти"), QString(), filter);
        // Cancelling the file picker skips the copy, but the dialog still closes as accepted.
        if (!chosen.isEmpty()) Find(chosen);
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(lblText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdFind);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addSpacing(column->contentsMargins().top());
    column->addLayout(buttons);
    adjustSize();
}

// Three ways to build the file: a workbook with captions, a document with a register table, or an
// empty document. An empty path returns false without a message. The folder is made first, as
// saving needs it.
bool CreateTemplateDialog::Create()
{
    if (path_.isEmpty()) return false;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (kind_ == Kind::Workbook) {
        int headerRow = 1;
        const QStringList captions = registerCaptions(&headerRow);
        bool ok = office::ExcelCreate();
        // The loop stops at the first cell the office refuses, and `ok` then blocks the borders
        // and the save. List index 0 goes to column 1.
        for (int i = 0; ok && i < captions.size(); ++i)
            ok = office::ExcelValue(headerRow, i + 1, captions.at(i));
        if (ok && !captions.isEmpty())
            ok = office::ExcelSelect(headerRow, 1, headerRow, int(captions.size())) &&
                 office::ExcelBorders(QStringLiteral("210"));
        ok = ok && office::ExcelPrint({}, {}, QStringLiteral("Save"), path_);
        if (!ok || !QFileInfo(path_).isFile()) {
            core::ui().message(QStringLiteral("Шаблон ") + path_ + QStringLiteral(" не создан: ") +
                                   office::lastError(),
                               kError, core::Icon::Exclamation);
            return false;
        }
    } else if (withTable_) {
        QString error;
        // Here the error text comes through `error`, since this path runs on the office session
        // directly and not through the Excel and Word helpers.
        if (!makeTableDocument(path_, tableCaptions(), &error) || !QFileInfo(path_).isFile()) {
            core::ui().message(QStringLiteral("Шаблон ") + path_ + QStringLiteral(" не создан: ") + error,
                               kError, core::Icon::Exclamation);
            return false;
        }
    } else if (!makeEmpty(path_, false)) {
        return false;
    }
    openCreated(path_);
    return true;
}

// Puts the picked file under the path the missing template was expected at, so the next search for
// it there succeeds. The copy keeps the extension of path_, whatever that of the picked file.
bool CreateTemplateDialog::Find(const QString& chosen)
{
    // Tested before anything on disk is changed.
    if (path_.isEmpty() || !QFileInfo(chosen).isFile()) return false;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (QFileInfo::exists(path_)) QFile::remove(path_);
    if (!QFile::copy(chosen, path_)) {
        core::ui().message(QStringLiteral("Файл ") + chosen + QStringLiteral(" не скопирован в ") + path_,
                           kError, core::Icon::Exclamation);
        return false;
    }
    openCreated(path_);
    return true;
}

} // namespace ui
