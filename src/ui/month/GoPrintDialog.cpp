/*
 * Sends one named report to the destination the user picks, or starts a registry command in its
 * place. Each print action puts its destination word into `WidPrint`, and GoPrint passes that on
 * with the names Init stored, so Init has to run before the dialog is shown. Init also raises two
 * global menu flags and remembers the selected table; Destroy lowers the flags and selects that
 * table again, once, whether the dialog was closed or merely destroyed.
 */
#include "ui/month/GoPrintDialog.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "engine/Session.h"
#include "ui/print/GoPrint.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>

namespace ui::forms {

goprint::goprint(QWidget* parent) : oform(kName, parent)
{
    // The dialog keeps no window memory and is no open data form: the base steps never run.
    deferOpeningSteps();
    setWindowTitle(kCaption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMaximumSize(kMaxWidth, kMaxHeight);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 14, 14, 14);
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Auto-default would let Enter press the focused button and start a print; here a button
        // has to be clicked or pressed with the space bar.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        h->addWidget(b);
        return b;
    };
    cmdPreview = button("cmdPreview", QStringLiteral("Просмотр"));
    cmdPrint = button("cmdPrint", QStringLiteral("Печать"));
    cmdExcel = button("cmdExcel", QStringLiteral("Excel"));
    cmdExit = button("cmdExit", QStringLiteral("Отмена"));
    cmdExcel->setEnabled(false);
    // `clicked` is emitted for the left button only, so the right click has to be caught as a raw
    // mouse event.
    cmdPrint->installEventFilter(this);
    connect(cmdPreview, &QPushButton::clicked, this, [this] {
        WidPrint = QStringLiteral("Preview");
        GoPrint();
    });
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        WidPrint = QStringLiteral("To Print");
        GoPrint();
    });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { Excel(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    cmdPreview->setFocus();
}

goprint::~goprint()
{
    Destroy();
}

std::function<void(const QString&, const QString&, const QString&)>& goprint::printer()
{
    // One static shared by all dialogs and returned by reference: assigning to it changes the
    // printing of every later GoPrint, and an empty function turns GoPrint into a no-op.
    static std::function<void(const QString&, const QString&, const QString&)> p =
        [](const QString& report, const QString& alias, const QString& widPrint) {
            ui::GoPrint(report, alias, widPrint);
        };
    return p;
}

void goprint::Init(const QString& lcNameReport, const QString& lcNameDbf, const QString& lcCaption,
                   const QString& lcPrgExcel)
{
    if (!lcCaption.trimmed().isEmpty()) setWindowTitle(lcCaption);
    prgExcel = lcPrgExcel.trimmed();
    cmdExcel->setEnabled(!prgExcel.isEmpty());
    core::Globals& g = core::globals();
    g.plShowExit = true;
    g.plShowMenu = true;
    NameReport = lcNameReport.trimmed();
    // Trimmed first, since trailing blanks would hide the extension; "Balance.FRX " becomes
    // "Balance".
    if (NameReport.endsWith(QStringLiteral(".frx"), Qt::CaseInsensitive)) NameReport.chop(4);
    NameDbf = lcNameDbf.trimmed();
    Alias = core::session().selectedName();
}

void goprint::GoPrint()
{
    if (printer()) printer()(NameReport, NameDbf, WidPrint);
}

bool goprint::Excel()
{
    // The command text names a registry entry and its arguments; it is never run as code.
    const QStringList words = prgExcel.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty()) return false;
    FormArgs args;
    for (qsizetype i = 1; i < words.size(); ++i)
        args << words.at(i);
    bool ok = false;
    runCommand(words.first(), args, &ok);
    return ok;
}

bool goprint::eventFilter(QObject* watched, QEvent* e)
{
    // Acts on release inside the button, so dragging off it cancels, as with a left click.
    if (watched == cmdPrint && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton && cmdPrint->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) {
        WidPrint = QStringLiteral("To Print Prompt");
        GoPrint();
        return true;
    }
    return oform::eventFilter(watched, e);
}

void goprint::showEvent(QShowEvent* e)
{
    oform::showEvent(e);
    centreOnMainWindow(this);
}

void goprint::closeEvent(QCloseEvent* e)
{
    e->accept();
    Destroy();
    QDialog::done(QDialog::Rejected);
}

void goprint::reject()
{
    close();
}

void goprint::Destroy()
{
    // A normal close comes here twice, from closeEvent and from the destructor; the second pass
    // must not touch the selection or the menu again.
    if (destroyed_) return;
    destroyed_ = true;
    setObjectName(kDestroyedName);
    engine::Session& s = core::session();
    // The table may have been closed while the dialog was up, so it is looked up before it is
    // selected.
    if (!Alias.isEmpty() && s.alias(Alias)) s.select(Alias);
    core::Globals& g = core::globals();
    g.plShowExit = false;
    g.plShowMenu = false;
    if (auto* m = qobject_cast<QMainWindow*>(mainWindow())) TopLevelMenu(m);
}

QVariant openGoPrint(const QVariantList& args)
{
    goprint d(mainWindow());
    // Arguments left out of the list come as empty strings, which Init takes as its defaults.
    d.Init(args.value(0).toString(), args.value(1).toString(), args.value(2).toString(), args.value(3).toString());
    d.exec();
    return {};
}

} // namespace ui::forms
