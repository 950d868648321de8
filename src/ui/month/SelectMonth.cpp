/*
 * Lets the user pick the working month from the month folders, stores the choice and reopens the
 * program's data for it. Init() calls ReadDir(), which fills a cursor, the visible list and ids_
 * in the same order, so a list row number leads straight to a folder name. Ok() turns the row into
 * that name, writes it to the WorkDir table and to pcWorkDir, and then calls reopen. The cursor
 * and the plShowMenu flag last only as long as the form, and both the close event and the
 * destructor clear them.
 */
#include "ui/month/SelectMonth.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/month/MonthFolders.h"
#include "core/month/OldOpener.h"
#include "engine/Session.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::forms {

using engine::Value;

selectmonth::selectmonth(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    MemorySize = true;
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setMinimumSize(kWidth, kMinHeight);
    setMaximumWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    lstAllMonth = new QListWidget(this);
    lstAllMonth->setObjectName(QStringLiteral("lstAllMonth"));
    lstAllMonth->setStatusTip(QStringLiteral(" Выбор месяца для работы из созданных ранее месяцев"));
    lstAllMonth->installEventFilter(this);
    connect(lstAllMonth, &QListWidget::itemDoubleClicked, this, [this] { Ok(); });
    layout->addWidget(lstAllMonth, 1);
    auto* buttons = new QHBoxLayout;
    cmdOk = new QPushButton(kOpen, this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setStatusTip(QStringLiteral(" Подтвердить выбор"));
    cmdCancel = new QPushButton(kExit, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setStatusTip(QStringLiteral(" Выход без выбора"));
    cmdHelp = new QPushButton(kHelp, this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setStatusTip(QStringLiteral(" Помощь"));
    for (QPushButton* b : {cmdOk, cmdCancel, cmdHelp}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Release(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { showHelp(kHelpTopic); });
    // Default action after a choice; Ok() runs whatever is stored here, so it can be replaced
    // before the form is shown.
    reopen = [] {
        core::month::opentable_old o(QStringLiteral("Hidden"), false);
        o.Activate();
    };
    resize(kWidth, 300);
}

// Repeats the cleanup of closeEvent() for a form that ends without one; doing it twice is
// harmless, because closeCursor() looks for the alias first.
selectmonth::~selectmonth()
{
    closeCursor();
    core::globals().plShowMenu = false;
}

void selectmonth::Init()
{
    ReadDir();
    const QString wd = core::globals().pcWorkDir.trimmed();
    // ReadDir() must have filled ids_ by now. A working month that is not in the list gives -1,
    // and the first row is selected instead.
    const int at = int(ids_.indexOf(wd));
    lstAllMonth->setCurrentRow(at >= 0 ? at : 0);
    core::globals().plShowMenu = true;
}

void selectmonth::ReadDir()
{
    QStringList bad;
    const QStringList folders = core::month::monthFolders(&bad);
    core::month::reportMalformed(bad);
    const core::Globals& g = core::globals();
    engine::Schema sch;
    sch.append(engine::Field::make(QStringLiteral("Litere"), engine::FieldType::Character, 15));
    // Seven characters hold exactly one folder name, such as "2024_03".
    sch.append(engine::Field::make(QStringLiteral("ID"), engine::FieldType::Character, 7));
    engine::Session& s = core::session();
    // A cursor left from an earlier read is closed before one of the same name is created.
    if (s.alias(kCursor)) s.close(kCursor);
    engine::Alias* c = s.createCursor(kCursor, sch);
    QVector<QVector<Value>> rows;
    ids_.clear();
    if (!folders.isEmpty()) {
        for (const QString& f : folders) {
            rows.append({Value::text(core::month::monthLitere(f)), Value::text(f)});
            ids_ << f;
        }
        cmdOk->setEnabled(true);
        lstAllMonth->setEnabled(true);
    } else {
        // With no folders, the current month is offered as the single row. In March 2024 its ID is
        // "2024_03" and its text is "2024_" followed by Mes.at(2), as Mes counts from 0.
        const QDate today = QDate::currentDate();
        rows.append({Value::text(QString::number(today.year()) + QLatin1Char('_') +
                                 g.Mes.at(std::size_t(today.month() - 1))),
                     Value::text(today.toString(QStringLiteral("yyyy_MM")))});
        ids_ << today.toString(QStringLiteral("yyyy_MM"));
    }
    // The list below is filled from rows rather than from the cursor, so it appears even when the
    // cursor could not be created.
    if (c) c->appendRows(rows);
    lstAllMonth->clear();
    for (const auto& r : std::as_const(rows))
        lstAllMonth->addItem(r.at(0).toString());
}

// Gives an empty string when no row is selected, which Ok() takes as no choice.
QString selectmonth::current() const
{
    const int row = lstAllMonth->currentRow();
    return row >= 0 && row < ids_.size() ? ids_.at(row).trimmed() : QString();
}

void selectmonth::Ok()
{
    cmdOk->setFocus();
    // Read before the list is cleared further down, since clearing it also loses the current row.
    const QString chosen = current();
    if (!chosen.isEmpty()) {
        core::Globals& g = core::globals();
        engine::Session& s = core::session();
        if (engine::Alias* w = s.alias(QStringLiteral("WorkDir"))) {
            if (g.plAllParametr) {
                // One working month for every parameter of the program.
                s.execute(QStringLiteral(
                              "UPDATE %1 SET \"WORKDIR\" = ? WHERE _deleted = 0 AND trim(\"PROGRAMM\") = ?")
                              .arg(w->container()->storageName(w->tableName())),
                          {Value::text(chosen), Value::text(g.pcBriefName)});
                s.bump();
                // The UPDATE went to storage directly and not through this alias, so the alias is
                // refreshed afterwards.
                w->refresh();
            } else {
                // Only the row of this program and this parameter is changed. When there is none,
                // nothing is stored and the choice lives in pcWorkDir alone.
                w->locate(QStringLiteral("trim(\"PROGRAMM\") = ? AND trim(\"PARAMETR\") = ?"),
                          {Value::text(g.pcBriefName), Value::text(g.pcParametr.trimmed())});
                if (w->found()) {
                    w->setField(QStringLiteral("WORKDIR"), Value::text(chosen));
                    w->commit(true);
                }
            }
        }
        // The new month is set and the cursor closed before reopen() runs, so the opener starts
        // with the chosen month in place.
        g.pcWorkDir = chosen;
        lstAllMonth->clear();
        closeCursor();
        if (reopen) reopen();
    }
    Release();
}

// The buttons have auto-default off, so Enter in the list is handled here and acts as the open
// button.
bool selectmonth::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstAllMonth && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Ok();
            return true;
        }
    }
    return oform::eventFilter(watched, event);
}

void selectmonth::resizeEvent(QResizeEvent* e)
{
    oform::resizeEvent(e);
    // Only the height may change. The nested resize raises another event, but the width then
    // matches and the recursion stops.
    if (width() != kWidth) resize(kWidth, height());
}

void selectmonth::closeEvent(QCloseEvent* e)
{
    oform::closeEvent(e);
    // A refused close keeps the form in use, so its cursor and flag must stay.
    if (e->isAccepted()) {
        closeCursor();
        core::globals().plShowMenu = false;
    }
}

void selectmonth::closeCursor()
{
    if (core::session().alias(kCursor)) core::session().close(kCursor);
}

// Returns the working month in force afterwards: the new one after a choice, the previous one
// after leaving without it.
QVariant openSelectMonth(const FormArgs&)
{
    selectmonth form(mainWindow());
    form.Init();
    form.ShowModal();
    return core::globals().pcWorkDir;
}

} // namespace ui::forms
