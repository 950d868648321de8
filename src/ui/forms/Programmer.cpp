/*
 * Takes SQL text from an edit box to core::runConsole and brings back its rows, counts or error.
 * The text is read from the script file at construction and written back when the box loses focus,
 * before each run and on closing. Rows come back through the session cursor named by
 * kResultCursor, from whose schema Run builds the grid's columns; the destructor closes that
 * cursor. The right to use the console is checked when the form is opened, and asked again in Run
 * only after a failure.
 */
#include "ui/forms/Programmer.h"

#include "core/Console.h"
#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/read_editbox.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace ui {

namespace {

// One path shared by scriptFile and setScriptFile, returned by reference so the setter can assign
// through it. Being local to the function, it is built on first use and depends on no start-up
// order.
QString& scriptFileSetting()
{
    static QString path;
    return path;
}

} // namespace

// A path given to setScriptFile wins, and setting an empty one brings the default back.
// GenericConfigLocation carries no application name, so pcBriefName is added by hand: with "abc"
// the file is abc/console.sql under that folder.
QString Programmer::scriptFile()
{
    if (!scriptFileSetting().isEmpty()) return scriptFileSetting();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(core::globals().pcBriefName + QStringLiteral("/console.sql"));
}

void Programmer::setScriptFile(const QString& path)
{
    scriptFileSetting() = path;
}

Programmer::Programmer(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    MemorySize = true;

    edtScript = new read_editbox(this, QStringLiteral("edtScript"));
    // Tab leaves the box instead of typing a tab character; leaving it also triggers the save in
    // eventFilter.
    edtScript->setTabChangesFocus(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    edtScript->setFont(mono);
    edtScript->setMinimumHeight(edtScript->fontMetrics().lineSpacing() * 8);
    edtScript->installEventFilter(this);
    // A file that cannot be opened, as before the first save, just leaves the box empty.
    QFile file(scriptFile());
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        edtScript->setValue(QString::fromUtf8(file.readAll()));

    cmdRun = new QPushButton(kRun, this);
    cmdRun->setObjectName(QStringLiteral("cmdRun"));
    cmdRun->setDefault(true);
    connect(cmdRun, &QPushButton::clicked, this, [this] { Run(); });
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // The table-image editor of the program's maintainers (it checks the admin mark itself).
    cmdEditStru = new QPushButton(QStringLiteral("Образ таблицы"), this);
    cmdEditStru->setObjectName(QStringLiteral("cmdEditStru"));
    connect(cmdEditStru, &QPushButton::clicked, this, [] { openForm(QStringLiteral("EditStru")); });

    lblDebug = new QLabel(this);
    lblDebug->setObjectName(QStringLiteral("lblDebug"));
    // A QLabel has no click signal, so its mouse presses are caught in eventFilter.
    lblDebug->installEventFilter(this);
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    lblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grdResult = new ogrid(this, QStringLiteral("grdResult"));
    grdResult->NameCommandButton.clear();
    grdResult->aliasModel()->setEditable(false);
    grdResult->setMinimumHeight(160);

    auto* grid = new QGridLayout(this);
    grid->addWidget(edtScript, 0, 0, 1, 5);
    grid->addWidget(lblDebug, 1, 0);
    grid->addWidget(lblResult, 1, 1);
    grid->addWidget(cmdEditStru, 1, 2);
    grid->addWidget(cmdRun, 1, 3);
    grid->addWidget(cmdExit, 1, 4);
    grid->addWidget(grdResult, 2, 0, 1, 5);
    grid->setHorizontalSpacing(16);
    // Column 1 holds the result label, so long messages get the spare width; spare height is split
    // 1 to 2 between script and grid.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 2);
    setTabOrder(edtScript, cmdEditStru);
    setTabOrder(cmdEditStru, cmdRun);
    setTabOrder(cmdRun, cmdExit);
    showDebug();
    resize(720, 520);
    edtScript->setFocus();
}

// The cursor belongs to the session, not to the window, so it would stay open after the form is
// gone.
Programmer::~Programmer()
{
    core::session().close(kResultCursor);
}

void Programmer::showDebug()
{
    lblDebug->setText(kDebugText + QString::number(qint64(core::globals().pnDebug)));
}

bool Programmer::saveScript() const
{
    // The folder is made first because QSaveFile does not create it. QSaveFile writes to a
    // temporary file and replaces the old one in commit, so a failed save keeps the previous text;
    // commit also reports an earlier failed write.
    const QString path = scriptFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    out.write(edtScript->Value().toUtf8());
    if (!out.commit()) return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool Programmer::Run()
{
    // Saved before running, so the text is on disk even if a statement never returns.
    saveScript();
    const core::ConsoleRun run = core::runConsole(edtScript->Value(), kResultCursor);
    // A failure without the right to the console is treated as a refusal: a message is shown, and
    // the grid and label keep what they had.
    if (!run.ok && !core::consoleAllowed()) {
        core::ui().message(core::kConsoleAdminOnly, core::kConsoleTitle, core::Icon::Exclamation);
        return false;
    }
    // Depends on run.rows alone, not on run.ok. The old columns go first because each query brings
    // its own fields; a field Name becomes a column reading ProgrammerResult.Name under the
    // heading Name.
    if (run.rows) {
        grdResult->clearDesignedColumns();
        grdResult->CreateColumn();
        grdResult->setRecordSource(kResultCursor);
        if (engine::Alias* a = core::session().alias(kResultCursor)) {
            a->goTop();
            for (const engine::Field& f : a->schema().fields())
                grdResult->addColumn(kResultCursor + QLatin1Char('.') + f.name, f.name);
        }
        grdResult->Refresh();
    }
    if (run.ok) {
        QString text = kDone.arg(run.done);
        if (run.changes > 0) text += kChanged.arg(run.changes);
        lblResult->setText(text);
    } else {
        // run.done counts the finished statements, so after 3 of them the failing one is number 4.
        // The error text is put in last, so a "%1" inside it is not taken for a place marker.
        lblResult->setText(kFailed.arg(run.done + 1).arg(run.error));
    }
    return run.ok;
}

bool Programmer::eventFilter(QObject* watched, QEvent* e)
{
    // The left button raises the level by 1, the right one lowers it but not below 0. A press of
    // another button is swallowed too, with the level unchanged.
    if (watched == lblDebug && e->type() == QEvent::MouseButtonPress) {
        core::Globals& g = core::globals();
        const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
        if (b == Qt::LeftButton)
            g.pnDebug += 1;
        else if (b == Qt::RightButton)
            g.pnDebug = qMax(0.0, g.pnDebug - 1);
        showDebug();
        return true;
    }
    // The event goes on to the base filter after the save, so the box still handles its own loss
    // of focus.
    if (watched == edtScript && e->type() == QEvent::FocusOut) saveScript();
    return oform::eventFilter(watched, e);
}

void Programmer::closeEvent(QCloseEvent* e)
{
    saveScript();
    oform::closeEvent(e);
}

void registerProgrammerForm()
{
    registerForm(QStringLiteral("Programmer"), Programmer::kName, [](const FormArgs&) -> QVariant {
        if (!core::consoleAllowed()) {
            core::ui().message(core::kConsoleAdminOnly, core::kConsoleTitle, core::Icon::Exclamation);
            return false;
        }
        // An open window is brought forward instead of making a second one, since both would use
        // the same result cursor.
        if (QWidget* open = findWindow(Programmer::kName)) {
            open->activateWindow();
            return true;
        }
        auto* w = new Programmer;
        w->Show();
        return true;
    });
}

} // namespace ui
