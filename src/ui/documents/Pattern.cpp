/*
 * Lists the template files on disk and opens them for editing. A window fills a session cursor
 * from a folder scan, shows its names in a grid and rebuilds the full path from the current record
 * when the user picks one; a separate program does the same checks for a path handed to it. The
 * cursor has a fixed name in the shared session, so the code keeps one window at a time, and a new
 * window must pass Init before it is shown. The registry part at the end publishes these entry
 * points together with the creation dialogs.
 */
#include "ui/documents/Pattern.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/OpenDocument.h"
#include "ui/controls/Buttons.h"
#include "ui/documents/PatternCreate.h"
#include "ui/documents/PostanovilDot.h"
#include "ui/documents/Templates.h"
#include "ui/documents/WordListMenu.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

const QString kError = QStringLiteral("Ошибка");
const QString kContracts = QStringLiteral("Договоры и акты");

// Turns each extension into a wildcard, ".dot" into "*.dot". QDir matches these without regard to
// case, so "АКТ.DOT" is found, and against the whole name, so "*.doc" does not take "a.docx" and a
// file is listed once.
QStringList patternsOf(const QDir& dir, const QStringList& extensions)
{
    QStringList filters;
    for (const QString& e : extensions)
        filters << QLatin1Char('*') + e;
    return dir.entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// Compares the end of the name without regard to case, as the folder scan does, so whatever the
// list shows also passes this test.
bool hasExtension(const QString& name, const QStringList& extensions)
{
    for (const QString& e : extensions)
        if (name.endsWith(e, Qt::CaseInsensitive)) return true;
    return false;
}

// A failure is reported to the user here and goes no further: callers cannot learn from this
// function whether the document opened.
void openInOffice(const QString& file)
{
    QString error;
    if (!office::openVisibleDocument(file, &error))
        core::ui().message(QStringLiteral("Шаблон ") + file + QStringLiteral(" не открылся: ") + error,
                           kError, core::Icon::Exclamation);
}

} // namespace

// Takes the data folder, or the current directory when none is set, and adds a separator only if
// neither kind closes it: "D:/data" gives "D:/data/Шаблоны/".
QString templatesRoot()
{
    QString root = core::globals().pcPath;
    if (root.isEmpty()) root = QDir::currentPath();
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\'))) root += QLatin1Char('/');
    return root + QStringLiteral("Шаблоны/");
}

QStringList wordTemplateExtensions()
{
    return {QStringLiteral(".dot"), QStringLiteral(".ott"), QStringLiteral(".doc"), QStringLiteral(".docx"),
            QStringLiteral(".odt")};
}

QStringList excelTemplateExtensions()
{
    return {QStringLiteral(".xlt"), QStringLiteral(".ots"), QStringLiteral(".xls"), QStringLiteral(".xlsx"),
            QStringLiteral(".ods")};
}

// Scans the root and one level of folders below it; deeper folders are not entered. Root files get
// an empty path, those of a sub-folder "Письма" get "Письма\". A root that does not exist gives an
// empty list.
QVector<PatternEntry> listPatterns(const QString& root)
{
    QVector<PatternEntry> entries;
    const QDir top(root);
    auto addFolder = [&](const QDir& dir, const QString& path) {
        for (const QString& n : patternsOf(dir, wordTemplateExtensions()))
            entries.append({path, n});
        for (const QString& n : patternsOf(dir, excelTemplateExtensions()))
            entries.append({path, n});
    };
    addFolder(top, QString());
    for (const QString& sub :
         top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (sub.toUpper() == kContracts.toUpper()) continue;
        addFolder(QDir(top.filePath(sub)), sub + QLatin1Char('\\'));
    }
    // Both keys ignore case. An empty path compares lower than any other, so the root's own
    // templates head the list.
    std::stable_sort(entries.begin(), entries.end(), [](const PatternEntry& a, const PatternEntry& b) {
        const int byPath = QString::compare(a.path, b.path, Qt::CaseInsensitive);
        if (byPath != 0) return byPath < 0;
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

// Falls back to the last template used when the name is blank. The result is false only if that is
// blank too; a missing file, an unknown extension or an office failure shows a message and still
// returns true.
bool PatternEdit(const QString& ltcNameFile)
{
    QString file = ltcNameFile.trimmed();
    if (file.isEmpty()) file = core::globals().pcToolsPrint.trimmed();
    if (file.isEmpty()) {
        core::ui().message(QStringLiteral("Имя шаблона не задано."), kError, core::Icon::Exclamation);
        return false;
    }
    if (!QFileInfo(file).isFile()) {
        core::ui().message(QStringLiteral("Шаблон ") + file + QStringLiteral(" не найден."), kError,
                           core::Icon::Exclamation);
        return true;
    }
    if (!hasExtension(file, wordTemplateExtensions()) && !hasExtension(file, excelTemplateExtensions())) {
        core::ui().message(QStringLiteral("Шаблон не известного формата"), kError, core::Icon::Exclamation);
        return true;
    }
    openInOffice(file);
    return true;
}

// --- Pattern -------------------------------------------------------------------------------------

Pattern::Pattern(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    HelpContextID = 14;
    MemorySize = true;
    setMinimumSize(500, 197);
    // Pairs with runOpeningSteps at the end of Init: the opening steps wait until the grid has its
    // records and column.
    deferOpeningSteps();

    grdList = new ogrid(this, QStringLiteral("grdList"));
    QFont f = grdList->font();
    f.setPointSize(10);
    grdList->setFont(f);
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->setSelectionMode(QAbstractItemView::SingleSelection);
    grdList->aliasModel()->setEditable(false);
    grdList->horizontalHeader()->setStretchLastSection(true);
    connect(grdList, &QAbstractItemView::doubleClicked, this, [this] { EditTemplate(); });

    auto* edit = new QPushButton(QStringLiteral("Редактировать"), this);
    edit->setObjectName(QStringLiteral("cmdEdit"));
    edit->setToolTip(QStringLiteral("Редактировать шаблон MS Word"));
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, [this] { EditTemplate(); });
    cmdEdit = edit;
    cmdHelp = new cmdhelp(this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setHelpTopic(QStringLiteral("Шаблоны для печати"));
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(edit);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdExit);
    auto* column = new QVBoxLayout(this);
    column->addWidget(grdList, 1);
    column->addLayout(buttons);
}

Pattern::~Pattern()
{
    // The session outlives the window, so the list cursor has to be closed here.
    engine::Session& s = core::session();
    if (s.alias(kCursor)) s.close(kCursor);
}

bool Pattern::Init()
{
    // Builds the cursor anew on each call, closing an earlier one of the same name first. On false
    // the opening steps have not run, so the window must not be shown.
    engine::Session& s = core::session();
    if (s.alias(kCursor)) s.close(kCursor);
    engine::Schema schema;
    schema.append(engine::Field::make(QStringLiteral("Path"), engine::FieldType::Memo));
    schema.append(engine::Field::make(QStringLiteral("Name"), engine::FieldType::Character, 250));
    engine::Alias* c = s.createCursor(kCursor, schema);
    if (!c) return false;
    QVector<QVector<engine::Value>> rows;
    for (const PatternEntry& e : listPatterns(templatesRoot()))
        rows.append({engine::Value::text(e.path), engine::Value::text(e.name)});
    // A folder without templates is no failure: the append is skipped and the window opens with an
    // empty grid.
    if (!rows.isEmpty() && !c->appendRows(rows)) return false;
    // Puts the cursor on the first record, so the edit button has a template to work on before the
    // user selects a row.
    c->goTop();
    grdList->clearDesignedColumns();
    grdList->setRecordSource(kCursor);
    grdList->addColumn(kCursor + QStringLiteral(".Name"), QStringLiteral("Имя шаблона"), 400);
    grdList->HeaderProp();
    grdList->Refresh();
    resize(sizeHint().expandedTo(QSize(560, 360)));
    runOpeningSteps();
    return true;
}

// Joins the root, the folder and the name of the current record, with the folder's backslash
// turned round: "Письма\" and "Запрос.dot" end in "Шаблоны/Письма/Запрос.dot". With no cursor or
// no current record the result is empty.
QString Pattern::currentFile() const
{
    engine::Alias* c = core::session().alias(kCursor);
    if (!c || c->eof() || c->bof()) return QString();
    QString folder = c->field(QStringLiteral("Path")).toString().trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return templatesRoot() + folder + c->field(QStringLiteral("Name")).toString().trimmed();
}

// Serves both the button and a double click. The file is looked up again because it may have gone
// since Init read the folder.
void Pattern::EditTemplate()
{
    const QString file = currentFile();
    if (file.isEmpty()) return;
    if (!QFileInfo(file).isFile()) {
        core::ui().message(QStringLiteral("Шаблон ") + file + QStringLiteral(" не найден."), kError,
                           core::Icon::Exclamation);
        return;
    }
    if (!hasExtension(file, wordTemplateExtensions()) && !hasExtension(file, excelTemplateExtensions())) {
        core::ui().message(QStringLiteral("Шаблон не формата MS Word и не MS Excel"), kError,
                           core::Icon::Exclamation);
        return;
    }
    openInOffice(file);
}

// --- Registry ------------------------------------------------------------------------------------

namespace {

// Returns the window only when it was newly made; for one already open, or when Init fails, the
// result is an empty QVariant.
QVariant openPattern(const FormArgs&)
{
    if (QWidget* open = findWindow(Pattern::kName)) {
        open->raise();
        open->activateWindow();
        return {};
    }
    auto* w = new Pattern(mainWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (!w->Init()) {
        // The window was not shown, so no closing will delete it.
        delete w;
        return {};
    }
    w->Show();
    refreshToolbar();
    return QVariant::fromValue<QObject*>(w);
}

// The dialog lives on the stack and runs modally, so its answer is final when this returns. A
// missing second argument reads as false, that is, no table.
QVariant openCreateDialog(CreateTemplateDialog::Kind kind, const FormArgs& args)
{
    CreateTemplateDialog dialog(kind, args.value(0).toString().trimmed(), args.value(1).toBool(),
                                mainWindow());
    return dialog.ShowModal();
}

} // namespace

void registerTemplateForms()
{
    registerWordListMenu();
    registerPostanovilDotForms();
    registerForm(QStringLiteral("Pattern"), Pattern::kName, openPattern);
    // The two programs answer both as commands and as forms: the list windows run them, the
    // register editor opens them.
    const Command edit = [](const FormArgs& args) { return QVariant(PatternEdit(args.value(0).toString())); };
    const Command create = [](const FormArgs& args) {
        return QVariant(PatternCreate(args.value(0).toString(), args.value(1).toString()));
    };
    registerCommand(QStringLiteral("PatternEdit"), edit);
    // The window name is empty because these programs open no registered window of their own.
    registerForm(QStringLiteral("PatternEdit"), QString(), edit);
    registerCommand(QStringLiteral("PatternCreate"), create);
    registerForm(QStringLiteral("PatternCreate"), QString(), create);
    registerForm(QStringLiteral("CreateDot"), CreateTemplateDialog::kDotName, [](const FormArgs& args) {
        return openCreateDialog(CreateTemplateDialog::Kind::Document, args);
    });
    registerForm(QStringLiteral("CreateXlt"), CreateTemplateDialog::kXltName, [](const FormArgs& args) {
        // The flag has no effect on a workbook: Create tests the kind first and writes the
        // captions whatever the flag says.
        return openCreateDialog(CreateTemplateDialog::Kind::Workbook, {args.value(0), true});
    });
}

} // namespace ui
