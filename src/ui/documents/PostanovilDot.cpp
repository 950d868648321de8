/*
 * Lists the rows of one template type in a grid and edits a single row in a dialog. The list works
 * on its own query cursor, while adding, deleting and editing go through a work area opened on the
 * row's Id. Each successful change is followed by Requery, which rebuilds the cursor and puts it
 * back on a chosen row. Both forms are built in two steps: the constructor lays out controls and
 * defers the opening steps, then Init finds the data and runs them, so a form is shown only after
 * Init returned true. Windows are reached by name through the form registry filled at the end.
 */
#include "ui/documents/PostanovilDot.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "office/OpenDocument.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/documents/Pattern.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

using engine::Value;

const QString kId = QStringLiteral("Id");
const int kHelpTopic = 16;

// Gives the name under which the alias's table is kept in its container, which is what the query
// text in Requery needs in its FROM clause. The alias must not be null.
QString stored(const engine::Alias* a)
{
    return a->container()->storageName(a->tableName());
}

QPushButton* toolButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    // With autoDefault on, Qt would let Enter in a dialog press the button; here it must be
    // clicked or focused.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Extensions are compared without regard to case, and the name is kept whole when one matches.
// Otherwise ".dot" is appended: "Group\Main" becomes "Group/Main.dot" under the template root. The
// root is joined as it stands, with no separator added here. An empty word would give just ".dot",
// so EditTemplate returns before calling this for an empty field.
QString resolutionTemplatePath(const QString& word)
{
    QString name = word.trimmed();
    bool known = false;
    for (const QString& e : wordTemplateExtensions())
        known = known || name.endsWith(e, Qt::CaseInsensitive);
    if (!known) name += QStringLiteral(".dot");
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return templatesRoot() + name;
}

// --- HB_PostanovilDot ----------------------------------------------------------------------------

HB_PostanovilDot::HB_PostanovilDot(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    HelpContextID = kHelpTopic;
    MemorySize = true;
    setMinimumSize(500, 197);
    // Holds the opening steps back until Init has a cursor and grid columns for them; Init calls
    // runOpeningSteps as its last step.
    deferOpeningSteps();

    grdList = new ogrid(this, QStringLiteral("grdList"));
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid only displays: its rows come from a query result, and changes are made in the edit
    // dialog on the table itself.
    grdList->aliasModel()->setEditable(false);
    grdList->horizontalHeader()->setStretchLastSection(true);
    connect(grdList, &QAbstractItemView::doubleClicked, this, [this] { Edit(); });

    cmdAdd = toolButton(this, QStringLiteral("cmdAdd"), QStringLiteral("Создать"), QStringLiteral("Создать"));
    cmdDelete =
        toolButton(this, QStringLiteral("cmdDelete"), QStringLiteral("Удалить"), QStringLiteral("Удалить"));
    cmdEdit = toolButton(this, QStringLiteral("cmdEdit"), QStringLiteral("Редактировать"),
                         QStringLiteral("Редактировать"));
    cmdHelp = new cmdhelp(this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { Edit(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdEdit);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdExit);
    auto* column = new QVBoxLayout(this);
    column->addWidget(grdList, 1);
    column->addLayout(buttons);
}

// The cursor has one fixed name in the session, so it is released with the window. It may not
// exist if Init failed before the first Requery.
HB_PostanovilDot::~HB_PostanovilDot()
{
    engine::Session& s = core::session();
    if (s.alias(kCursor)) s.close(kCursor);
}

// The order matters: the type is set first because Requery filters by it, and Requery creates the
// cursor that the grid column is then bound to. Passing 0 puts the list on its first row.
bool HB_PostanovilDot::Init(const QString& ltcType)
{
    if (!core::session().alias(kTable)) return false;
    type_ = ltcType.trimmed().toUpper();
    Requery(0);
    grdList->clearDesignedColumns();
    grdList->setRecordSource(kCursor);
    grdList->addColumn(kCursor + QStringLiteral(".Name"), QStringLiteral("Имя отчета"), 400);
    grdList->HeaderProp();
    grdList->Refresh();
    resize(sizeHint().expandedTo(QSize(560, 320)));
    runOpeningSteps();
    return true;
}

// Rebuilds the cursor for the current type and stands on row `id`. With 0, or when the row is no
// longer in the result, it goes to the top. A null type or name counts as an empty string, so rows
// without a type belong to the list opened with an empty type. The Id in the ordering keeps rows
// of equal name in a steady order.
void HB_PostanovilDot::Requery(qint64 id)
{
    engine::Session& s = core::session();
    engine::Alias* t = s.alias(kTable);
    if (!t) return;
    engine::Alias* c = nullptr;
    {
        engine::Session::SelectGuard guard(s);
        // Rows marked deleted stay in the list only while the session shows deleted ones; this is
        // what lets Delete find a marked row to recall.
        const QString shown = s.showDeleted() ? QString() : QStringLiteral(" AND _deleted = 0");
        engine::Schema hints;
        // The name is a computed expression here, so the hint states its type and width of 100
        // characters for the cursor.
        hints.append(engine::Field::make(QStringLiteral("Name"), engine::FieldType::Character, 100));
        c = s.query(
            QStringLiteral("SELECT \"Id\" AS \"Id\", trim(coalesce(\"Name\", '')) AS \"Name\", "
                           "_deleted AS \"Deleted\" FROM %1 WHERE upper(trim(coalesce(\"Type\", ''))) = ?%2 "
                           "ORDER BY upper(coalesce(\"Name\", '')), \"Id\"")
                .arg(stored(t), shown),
            kCursor, {Value::text(type_)}, hints);
    }
    if (c && (id == 0 || !c->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)}))) c->goTop();
    grdList->setRecordSource(kCursor);
    grdList->Refresh();
}

// Returns 0 when the cursor is missing, empty or off either end; Delete and Edit take 0 as nothing
// to act on.
qint64 HB_PostanovilDot::currentId() const
{
    engine::Alias* c = core::session().alias(kCursor);
    if (!c || c->eof() || c->bof()) return 0;
    return c->field(kId).toInt();
}

void HB_PostanovilDot::Add()
{
    const qint64 id = core::NewRecord(kTable);
    if (id == 0) return;
    // The new row takes the list's type; set as a value, so no quoting of the text is needed.
    if (!type_.isEmpty()) {
        const QString area = openWorkArea(kTable, this, id);
        engine::Alias* a = core::session().alias(area);
        // The type is written only if the work area really stands on the new row, so another row
        // can't be changed by mistake.
        if (a && !a->eof() && a->field(kId).toInt() == id &&
            a->setField(QStringLiteral("Type"), Value::text(type_)))
            core::UpdateRecord(*a);
    }
    // The list must be requeried before Edit, which takes its row from the list cursor rather than
    // from an argument.
    Requery(id);
    Edit();
}

// Works as a toggle: a live row is marked deleted after a question, a marked one is recalled
// without asking and stays current. Refusing the question leaves the table and the list as they
// were.
void HB_PostanovilDot::Delete()
{
    const qint64 id = currentId();
    if (id == 0) return;
    const QString area = openWorkArea(kTable, this, id);
    engine::Alias* a = core::session().alias(area);
    if (!a || a->eof() || a->field(kId).toInt() != id) return;
    qint64 next = id;
    if (a->isDeleted()) {
        // A marked row comes back at once.
        if (a->recall()) core::UpdateRecord(*a);
    } else {
        if (!core::ui().question(QStringLiteral("Вы действительно хотите удалить запись?"),
                                 QStringLiteral("Вопрос"), core::Icon::Question))
            return;
        if (a->deleteRow()) core::UpdateRecord(*a);
        // The list moves on to the next row.
        if (engine::Alias* c = core::session().alias(kCursor)) {
            if (c->skip(1) && !c->eof())
                next = c->field(kId).toInt();
            else
                next = 0;
        }
    }
    Requery(next);
}

// An empty type opens the single-resolution editor, any other type the group one. The Id is taken
// before the dialog opens, so the same row is found again afterwards.
void HB_PostanovilDot::Edit()
{
    const qint64 id = currentId();
    if (id == 0) return;
    // The dialog runs its own event loop, and the list is deleted on close, so the window may be
    // gone on return. The guarded pointer turns null in that case and the requery is skipped.
    QPointer<HB_PostanovilDot> self(this);
    openForm(type_.isEmpty() ? QStringLiteral("HB_PostanovilDotEdit")
                             : QStringLiteral("HB_PostanovilDotEditGroup"),
             {QVariant(id)});
    if (self) Requery(id);
}

// --- Edit dialogs --------------------------------------------------------------------------------

HB_PostanovilDotEdit::HB_PostanovilDotEdit(bool group, QWidget* parent)
    : oform(group ? kGroupName : kName, parent)
{
    setWindowTitle(QStringLiteral("Редактирование"));
    HelpContextID = kHelpTopic;
    AutoCenter = true;
    MemorySize = false;
    deferOpeningSteps();
    // Only the name of the work area is settled here, so that the controls can be bound to its
    // fields; Init opens the area and checks that it got this very name.
    work_ = workAreaName(HB_PostanovilDot::kTable, this);
    const QString f = work_ + QLatin1Char('.');

    txtName = new read_textbox(this, QStringLiteral("txtName"));
    txtName->setControlSource(f + QStringLiteral("Name"));
    txtWord = new read_textbox(this, QStringLiteral("txtWord"));
    txtWord->setControlSource(f + QStringLiteral("Word"));
    cmdWord = toolButton(this, QStringLiteral("cmdWord"), QString(),
                         QStringLiteral("Редактировать / создать шаблон"));
    cmdWord->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(cmdWord, &QPushButton::clicked, this, [this] { EditTemplate(); });
    cmdHelp = new cmdhelp(this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    const int chars = txtName->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Наименование"), this);
    nameLabel->setBuddy(txtName);
    auto* wordLabel = new QLabel(QStringLiteral("Шаблон MS Word"), this);
    wordLabel->setBuddy(txtWord);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(txtName, 0, 1, 1, 2);
    grid->addWidget(wordLabel, 1, 0);
    grid->addWidget(txtWord, 1, 1);
    grid->addWidget(cmdWord, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, chars * 50);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    // Only the group dialog creates `edtStr`; in the single one the pointer stays null, so test it
    // before use.
    if (group) {
        auto* strLabel = new inscription(this, QStringLiteral("lblStr"));
        strLabel->setText(QStringLiteral("[Строка для подстановки]"));
        edtStr = new read_editbox(this, QStringLiteral("edtStr"));
        edtStr->setControlSource(f + QStringLiteral("Str"));
        edtStr->setTabChangesFocus(true);
        edtStr->setMinimumHeight(edtStr->fontMetrics().lineSpacing() * 8 + 12);
        column->addWidget(strLabel);
        column->addWidget(edtStr, 1);
    } else {
        column->addStretch(1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdExit);
    column->addLayout(buttons);
}

// An `id` of 0 is replaced by the Id of the table's current row. The dialog goes on only if the
// work area opened under the expected name and stands on that row. The controls were bound before
// the area had data, hence the explicit refresh before sizing and showing.
bool HB_PostanovilDotEdit::Init(qint64 id)
{
    if (id == 0) {
        engine::Alias* t = core::session().alias(HB_PostanovilDot::kTable);
        if (!t || t->eof() || t->bof()) return false;
        id = t->field(kId).toInt();
    }
    if (id == 0 || openWorkArea(HB_PostanovilDot::kTable, this, id) != work_) return false;
    engine::Alias* a = core::session().alias(work_);
    if (!a || a->eof() || a->field(kId).toInt() != id) return false;
    refreshBound(this);
    adjustSize();
    runOpeningSteps();
    txtName->setFocus(Qt::OtherFocusReason);
    return true;
}

void HB_PostanovilDotEdit::EditTemplate()
{
    // The name being typed may still be only in the text box; committing it first makes the
    // template path follow what the user sees.
    commitFocusedEdit(this);
    engine::Alias* a = core::session().alias(work_);
    if (!a || a->eof()) return;
    const QString word = a->field(QStringLiteral("Word")).toString().trimmed();
    if (word.isEmpty()) return;
    const QString file = resolutionTemplatePath(word);
    // An existing template is opened in the office program, and a failure is reported with the
    // file and the reason. A missing one goes to the "CreateDot" form with the full path.
    if (QFileInfo(file).isFile()) {
        QString error;
        if (!office::openVisibleDocument(file, &error))
            core::ui().message(QStringLiteral("Шаблон ") + file + QStringLiteral(" не открылся: ") + error,
                               QStringLiteral("Ошибка"), core::Icon::Exclamation);
        return;
    }
    openForm(QStringLiteral("CreateDot"), {file, false});
}

// Closing is what saves the row. The focused control is committed first, since its text would
// otherwise miss the update, and the base class handles the event last, after the work area has
// been used.
void HB_PostanovilDotEdit::closeEvent(QCloseEvent* e)
{
    commitFocusedEdit(this);
    if (engine::Alias* a = core::session().alias(work_)) core::UpdateRecord(*a);
    oform::closeEvent(e);
}

// --- Registry ------------------------------------------------------------------------------------

namespace {

// Only one list may exist because its cursor name is fixed, so an open window is brought forward
// and an empty value returned. A new window deletes itself on close; if Init fails it was never
// shown, so it is deleted here.
QVariant openList(const FormArgs& args)
{
    if (QWidget* open = findWindow(HB_PostanovilDot::kName)) {
        open->raise();
        open->activateWindow();
        return {};
    }
    auto* w = new HB_PostanovilDot(mainWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (!w->Init(args.value(0).toString())) {
        delete w;
        return {};
    }
    w->Show();
    return QVariant::fromValue<QObject*>(w);
}

// The dialog lives on the stack, which works because ShowModal returns only when it is finished. A
// missing argument converts to 0, which Init reads as the table's current row.
QVariant openEditor(bool group, const FormArgs& args)
{
    HB_PostanovilDotEdit dialog(group, mainWindow());
    if (!dialog.Init(args.value(0).toLongLong())) return {};
    return dialog.ShowModal();
}

} // namespace

// Both editors are one class; the flag bound in each lambda chooses the layout and the window
// name. HB_PostanovilDot::Edit opens them by the names given here.
void registerPostanovilDotForms()
{
    registerForm(QStringLiteral("HB_PostanovilDot"), HB_PostanovilDot::kName, openList);
    registerForm(QStringLiteral("HB_PostanovilDotEdit"), HB_PostanovilDotEdit::kName,
                 [](const FormArgs& args) { return openEditor(false, args); });
    registerForm(QStringLiteral("HB_PostanovilDotEditGroup"), HB_PostanovilDotEdit::kGroupName,
                 [](const FormArgs& args) { return openEditor(true, args); });
}

} // namespace ui
