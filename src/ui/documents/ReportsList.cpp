// The register constructor and the registration of the register windows.
#include "ui/documents/ReportsList.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/documents/Registers.h"
#include "ui/documents/ReestrCommon.h"
#include "ui/documents/Reports.h"
#include "ui/documents/ReportsEdit.h"
#include "ui/documents/ReportsList_Field.h"
#include "ui/shell/Windows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

using engine::Value;

// Lists the register definitions of one list code and lets the user add, edit, delete or restore
// them; the end of the file registers the register windows by name. The grid is filled by a query
// in `Refresh`, which also keeps the ids in `ids_`, one per grid row. The actions take the id of
// the current row, move the shared `ReportsList` alias to it with `seek`, change and commit that
// row, and then call `Refresh`. The editor receives no id: it works on the row where `seek` left
// the alias.
ReportsList::ReportsList(const QString& listCode, QWidget* parent) : oform(kWindowName, parent), code_(listCode)
{
    setWindowTitle(kCaption);
    HelpContextID = 15;
    MemorySize = true;
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("grdReportsList"));
    grid->setColumnCount(1);
    grid->setHorizontalHeaderLabels({QStringLiteral("Имя отчета")});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdAdd = new QPushButton(QStringLiteral("Добавить"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdEdit = new QPushButton(QStringLiteral("Редактировать"), this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdDelete = new QPushButton(QStringLiteral("Удалить"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdExit = new cmdexit(this);
    cmdHelp = new cmdhelp(this);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { Edit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdEdit);
    buttons->addWidget(cmdDelete);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(520, 380);
    setTabOrder(grid, cmdAdd);
    setTabOrder(cmdAdd, cmdEdit);
    setTabOrder(cmdEdit, cmdDelete);
    setTabOrder(cmdDelete, cmdHelp);
    setTabOrder(cmdHelp, cmdExit);
    Refresh();
}

// Grid row r corresponds to `ids_[r]`, so the grid must keep the query's order. No current row
// (-1) or an empty list gives 0, which `seek` refuses, so editing and deleting then do nothing.
qint64 ReportsList::currentId() const
{
    const int r = grid->currentRow();
    return r >= 0 && r < ids_.size() ? ids_[r] : 0;
}

// Rebuilds the ids and the grid from the database, so a change must be committed before this is
// called. When the table name is empty or the query fails, the grid ends up empty.
void ReportsList::Refresh(qint64 id)
{
    ids_.clear();
    QStringList names;
    QVector<bool> marked;
    const QString table = documents::storedTable(documents::kReportsTable);
    if (!table.isEmpty()) {
        engine::Session& s = core::session();
        // The values are bound in the order of the question marks: the deleted-rows switch, then
        // the code twice, once to test for an empty code and once to compare. A code " act " is
        // bound as "ACT" and finds the type "Act".
        engine::Session::SelectGuard guard(s);
        const QString scratch = QStringLiteral("_qv_reports");
        // The list code is bound as a value, never put into the statement's text.
        // Rows marked deleted show (in grey) only while the deleted-rows setting shows them.
        engine::Alias* a = s.query(QStringLiteral("SELECT \"Id\", \"Name\", CASE WHEN _deleted <> 0 THEN '*' ELSE '-' END AS \"Marked\" FROM %1 WHERE (_deleted = 0 OR ? = 1) AND "
                                                  "(? = '' OR upper(trim(coalesce(\"Type\", ''))) = ?) "
                                                  "ORDER BY upper(\"Name\"), \"Id\"")
                                       .arg(table),
                                   scratch,
                                   {Value::integer(s.showDeleted() ? 1 : 0), Value::text(code_.trimmed().toUpper()),
                                    Value::text(code_.trimmed().toUpper())});
        if (a) {
            for (bool ok = a->goTop(); ok && !a->eof(); ok = a->skip(1)) {
                // Ids, names and marks are appended together, so one index serves all three lists
                // when the grid is filled below.
                ids_ << a->field(0).toInt();
                names << a->field(1).toString().trimmed();
                marked << (a->field(2).toString().trimmed() == QLatin1String("*"));
            }
            s.close(scratch);
        }
    }
    grid->setRowCount(static_cast<int>(ids_.size()));
    for (int r = 0; r < ids_.size(); ++r) {
        auto* item = new QTableWidgetItem(names[r]);
        if (marked[r]) item->setForeground(Qt::gray);
        grid->setItem(r, 0, item);
    }
    // An id that is not in the list, including the default 0, leaves the first row current.
    int current = 0;
    for (int r = 0; r < ids_.size(); ++r)
        if (ids_[r] == id) current = r;
    if (!ids_.isEmpty()) grid->setCurrentCell(current, 0);
}

// Moves the alias shared with the editor. A false result means there is no open table, no id or no
// such row, and callers must then leave the table alone.
bool ReportsList::seek(qint64 id)
{
    engine::Alias* t = core::session().alias(documents::kReportsTable);
    if (!t || id == 0) return false;
    return t->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)});
}

// The new row is given its list code and a header of 5 rows, committed and shown before the editor
// opens. Closing the editor therefore does not decide whether the row exists.
void ReportsList::Add()
{
    const qint64 id = core::NewRecord(documents::kReportsTable);
    if (id == 0) return;
    engine::Alias* t = core::session().alias(documents::kReportsTable);
    if (!t || !seek(id)) return;
    t->setFields({{QStringLiteral("Type"), Value::text(code_)}, {QStringLiteral("MaxHeader"), Value::number(5)}});
    core::UpdateRecord(*t);
    // Makes the new row current in the grid, which `Edit` relies on, since it takes its id from
    // there.
    Refresh(id);
    Edit();
}

// Serves both the button and a double click. `ShowModal` blocks until the editor closes, and the
// inner block destroys the editor before the list is read again.
void ReportsList::Edit()
{
    const qint64 id = currentId();
    if (!seek(id)) return;
    {
        ReportsEdit editor(code_, this);
        editor.ShowModal();
    }
    // The name may have changed, and with it the row's place in the sorted list; passing the id
    // keeps the same definition current.
    Refresh(id);
}

// Works as a switch: a row already marked deleted is restored without a question, any other is
// marked deleted after confirmation. Both ways end in the same commit.
void ReportsList::Delete()
{
    const qint64 id = currentId();
    engine::Alias* t = core::session().alias(documents::kReportsTable);
    if (!t || !seek(id)) return;
    if (t->isDeleted()) {
        t->recall();
    } else {
        if (!core::ui().question(kAskDelete, QStringLiteral("Вопрос"), core::Icon::Question)) return;
        t->deleteRow();
    }
    core::UpdateRecord(*t);
    // Taken before `Refresh`, which moves to the first row. If the last of three rows (r = 2)
    // disappears, two remain and min(2, 1) selects row 1; if deleted rows are shown, the row stays
    // and remains current.
    const int r = grid->currentRow();
    Refresh();
    if (!ids_.isEmpty()) grid->setCurrentCell(std::min(r, static_cast<int>(ids_.size()) - 1), 0);
}

// Makes the windows available to `openForm` under their names, which is how the editor reaches its
// field picker. The register print is registered from here too, so one call covers them all.
void registerRegisterForms()
{
    registerForm(QStringLiteral("ReportsList"), ReportsList::kWindowName, [](const FormArgs& args) -> QVariant {
        // An empty code opens the constructor over the definitions of every list.
        const QString code = args.value(0).toString().trimmed();
        // One constructor at a time: the open one comes forward for its own list code and gives
        // way to the constructor of another list.
        if (auto* open = qobject_cast<ReportsList*>(findWindow(ReportsList::kWindowName))) {
            if (open->listCode().compare(code, Qt::CaseInsensitive) == 0) {
                open->raise();
                open->activateWindow();
                return {};
            }
            open->close();
        }
        auto* w = new ReportsList(code);
        // The constructor is shown without blocking and outlives this function, so it is created
        // on the heap and deletes itself on closing. The editor below is modal and can live on the
        // stack.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Show();
        return {};
    });
    registerForm(QStringLiteral("ReportsEdit"), ReportsEdit::kWindowName, [](const FormArgs& args) -> QVariant {
        // Edits whichever row the `ReportsList` alias stands on; the argument is only the list
        // code for the catalogue, so the caller must position the alias first.
        ReportsEdit editor(args.value(0).toString());
        return editor.ShowModal();
    });
    registerForm(QStringLiteral("ReportsList_Field"), ReportsList_Field::kWindowName, [](const FormArgs&) -> QVariant {
        ReportsList_Field::runOnCursor();
        return {};
    });
    registerReportsPrint();
}

} // namespace ui
