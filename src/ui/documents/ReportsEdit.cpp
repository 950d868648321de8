// The editor of one register definition.
#include "ui/documents/ReportsEdit.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/documents/Reports.h"
#include "ui/documents/ReportsList_Field.h"
#include "ui/shell/Windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace ui {

using engine::Value;

namespace {
// Edits the register definition on which the `ReportsList` alias currently stands. The constructor
// copies that row into the controls, `sqlText_` and `kind_`, and from then on the user changes
// only these copies. `EditFields` rebuilds the column names and their captions through a temporary
// cursor, while `EditPattern` and `Save` both put the copies back with `writeRow`. Only `Save`
// commits, and `closeEvent` runs it, so the alias must still stand on the same row when the window
// closes.
engine::Alias* table()
{
    return core::session().alias(documents::kReportsTable);
}
} // namespace

// The list code is trimmed and upper-cased once here, and `EditFields` later uses it to ask for
// the catalogue. Without a current row the controls keep the defaults set below.
ReportsEdit::ReportsEdit(const QString& listCode, QWidget* parent)
    : oform(kWindowName, parent), code_(listCode.trimmed().toUpper())
{
    setWindowTitle(kCaption);
    HelpContextID = 15;
    engine::Alias* t = table();
    QString name, pattern, fields;
    int header = 5;
    bool npp = false;
    if (t && !t->eof()) {
        name = t->field(QStringLiteral("Name")).toString().trimmed();
        pattern = t->field(QStringLiteral("Pattern")).toString().trimmed();
        kind_ = static_cast<int>(t->field(QStringLiteral("Word_Excel")).toInt());
        header = static_cast<int>(t->field(QStringLiteral("MaxHeader")).toInt());
        // The column names have no control of their own: they live in `sqlText_`, while the
        // read-only `txtFields` shows the matching captions.
        sqlText_ = t->field(QStringLiteral("SQLText")).toString().trimmed();
        fields = t->field(QStringLiteral("SQLText_RUS")).toString().trimmed();
        npp = t->field(QStringLiteral("NPP")).toBool();
    }
    if (kind_ == 0) kind_ = 2; // a new register is an Excel register

    auto* lblName = new QLabel(QStringLiteral("Наименование отчета"), this);
    txtName = new QLineEdit(name, this);
    txtName->setObjectName(QStringLiteral("txtName"));
    lblPattern = new QLabel(this);
    txtPattern = new QLineEdit(pattern, this);
    txtPattern->setObjectName(QStringLiteral("txtPattern"));
    optWord = new QRadioButton(QStringLiteral("MS Word"), this);
    optWord->setObjectName(QStringLiteral("optWord"));
    optExcel = new QRadioButton(QStringLiteral("MS Excel"), this);
    optExcel->setObjectName(QStringLiteral("optExcel"));
    // Set before the signals are connected, so opening a definition does not run `setKind` and
    // cannot rewrite the stored template name. A stored kind such as 3 leaves both buttons off.
    optWord->setChecked(kind_ == 1);
    optExcel->setChecked(kind_ == 2);
    lblMaxHeader = new QLabel(QStringLiteral("Количество строк в заголовке"), this);
    spnMaxHeader = new QSpinBox(this);
    spnMaxHeader->setObjectName(QStringLiteral("spnMaxHeader"));
    // The range goes first because a spin box clamps its value to the current range: with Qt's
    // default maximum of 99, a stored 150 would become 99.
    spnMaxHeader->setRange(0, 999);
    spnMaxHeader->setValue(header);
    chkNPP = new QCheckBox(QStringLiteral("Номер п/п"), this);
    chkNPP->setObjectName(QStringLiteral("chkNPP"));
    chkNPP->setChecked(npp);
    auto* lblFields = new QLabel(QStringLiteral("Список полей"), this);
    txtFields = new QLineEdit(fields, this);
    txtFields->setObjectName(QStringLiteral("txtFields"));
    txtFields->setReadOnly(true);
    cmdFields = new QPushButton(QStringLiteral("Редактировать"), this);
    cmdFields->setObjectName(QStringLiteral("cmdFields"));
    cmdPattern = new QPushButton(QStringLiteral("Редактировать / создать шаблон"), this);
    cmdPattern->setObjectName(QStringLiteral("cmdPattern"));
    cmdExit = new cmdexit(this);
    cmdHelp = new cmdhelp(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(txtName, 0, 1, 1, 2);
    grid->addWidget(lblPattern, 1, 0);
    grid->addWidget(txtPattern, 1, 1, 1, 2);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(optWord);
    kinds->addWidget(optExcel);
    kinds->addStretch(1);
    grid->addLayout(kinds, 2, 1, 1, 2);
    grid->addWidget(lblMaxHeader, 3, 0);
    grid->addWidget(spnMaxHeader, 3, 1);
    grid->addWidget(chkNPP, 4, 1);
    grid->addWidget(lblFields, 5, 0);
    grid->addWidget(txtFields, 5, 1);
    grid->addWidget(cmdFields, 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPattern);
    buttons->addStretch(1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 6, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(560);

    connect(txtName, &QLineEdit::editingFinished, this, [this] { nameLeft(); });
    txtName->installEventFilter(this);
    connect(txtPattern, &QLineEdit::textChanged, this, [this] { updateState(); });
    // Switching kinds toggles both buttons, one off and one on; only the one turned on acts, so
    // `setKind` runs once per switch.
    connect(optWord, &QRadioButton::toggled, this, [this](bool on) {
        if (on) setKind(1);
    });
    connect(optExcel, &QRadioButton::toggled, this, [this](bool on) {
        if (on) setKind(2);
    });
    connect(cmdFields, &QPushButton::clicked, this, [this] { EditFields(); });
    connect(cmdPattern, &QPushButton::clicked, this, [this] { EditPattern(); });
    setTabOrder(txtName, txtPattern);
    setTabOrder(txtPattern, optWord);
    setTabOrder(optWord, optExcel);
    setTabOrder(optExcel, spnMaxHeader);
    setTabOrder(spnMaxHeader, chkNPP);
    setTabOrder(chkNPP, cmdFields);
    setTabOrder(cmdFields, cmdPattern);
    setTabOrder(cmdPattern, cmdHelp);
    setTabOrder(cmdHelp, cmdExit);
    updateState();
}

// Proposes a template name from the register name, but only while the template box is empty, so a
// name already there is never replaced. With the Excel kind, "Acts" gives "Acts.xlt". Calling it
// twice is harmless, since the second call finds the box filled.
void ReportsEdit::nameLeft()
{
    if (!txtPattern->text().trimmed().isEmpty()) return;
    const QString stem = txtName->text().trimmed();
    if (stem.isEmpty()) return;
    txtPattern->setText(stem + (kind_ == 1 ? QStringLiteral(".dot") : QStringLiteral(".xlt")));
}

// Keeps the template extension in step with the kind: "Acts.xlt" becomes "Acts.dot" on a switch to
// Word by cutting four characters and adding the new ending. A name with any other extension stays
// as typed.
void ReportsEdit::setKind(int kind)
{
    // Must come before the text is changed, because `setText` fires `textChanged`, and
    // `updateState` then reads `kind_`.
    kind_ = kind;
    QString p = txtPattern->text();
    const QString trimmed = p.trimmed();
    if (kind == 1 && trimmed.endsWith(QLatin1String(".xlt"), Qt::CaseInsensitive))
        txtPattern->setText(trimmed.left(trimmed.size() - 4) + QStringLiteral(".dot"));
    else if (kind == 2 && trimmed.endsWith(QLatin1String(".dot"), Qt::CaseInsensitive))
        txtPattern->setText(trimmed.left(trimmed.size() - 4) + QStringLiteral(".xlt"));
    // Still needed after the renaming: when the extension did not change, no `textChanged` was
    // fired and the label would keep the old kind.
    updateState();
}

void ReportsEdit::updateState()
{
    lblPattern->setText(kind_ == 1   ? QStringLiteral("Шаблон MS Word")
                        : kind_ == 2 ? QStringLiteral("Шаблон MS Excel")
                                     : QStringLiteral("Шаблон"));
    // The header row count can be edited only for an Excel register that has a template name.
    // Disabling the box keeps its value, and `writeRow` stores it all the same.
    const bool header = kind_ == 2 && !txtPattern->text().trimmed().isEmpty();
    lblMaxHeader->setEnabled(header);
    spnMaxHeader->setEnabled(header);
}

// Offers every catalogue field with its current position, where 0 means not chosen, and turns the
// picker's answer back into two comma-separated lists. The row itself is not touched here; the new
// lists reach it through `writeRow`.
void ReportsEdit::EditFields()
{
    const QVector<documents::CatalogueField> catalogue = documents::catalogueFields(code_);
    QVector<RegisterField> rows;
    for (const documents::CatalogueField& f : catalogue)
        rows << RegisterField{f.name, f.caption, 0};
    // Each stored name numbered in its place; a name the catalogue lacks drops out.
    const QStringList names = sqlText_.split(QLatin1Char(','), Qt::SkipEmptyParts);
    int n = 0;
    for (const QString& raw : names) {
        // Counts names the catalogue lacks too, so numbers may have gaps: for "A,X,B" with X
        // unknown, A gets 1 and B gets 3. Gaps do no harm, as only the order and being above zero
        // matter later.
        ++n;
        // Requiring order 0 means a field keeps its first position: in "A,B,A" the second A does
        // not renumber the first.
        for (RegisterField& r : rows)
            if (r.order == 0 && r.name.compare(raw.trimmed(), Qt::CaseInsensitive) == 0) {
                r.order = n;
                break;
            }
    }
    // The picker works on the cursor ShowImageReports, built here for one run and closed after it.
    engine::Session& s = core::session();
    engine::Schema schema;
    // The column order here is a contract with the code below, which fills the rows and reads them
    // back by position: 0 name, 1 caption, 2 order.
    schema.append(engine::Field::make(QStringLiteral("Field_Name"), engine::FieldType::Character, 30));
    schema.append(engine::Field::make(QStringLiteral("Caption"), engine::FieldType::Character, 100));
    schema.append(engine::Field::make(QStringLiteral("Order"), engine::FieldType::Numeric, 7));
    QVector<RegisterField> result;
    if (engine::Alias* c = s.createCursor(kPickerCursor, schema)) {
        QVector<QVector<Value>> data;
        for (const RegisterField& r : rows)
            data << QVector<Value>{Value::text(r.name), Value::text(r.caption), Value::number(r.order)};
        if (!data.isEmpty()) c->appendRows(data);
        openForm(QStringLiteral("ReportsList_Field"));
        // The alias is looked up again by name after the form has run, rather than trusting the
        // pointer taken before it.
        if ((c = s.alias(kPickerCursor))) {
            for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1))
                result << RegisterField{c->field(0).toString().trimmed(), c->field(1).toString().trimmed(),
                                        static_cast<int>(c->field(2).toInt())};
            s.close(kPickerCursor);
        }
    }
    QStringList chosen, captions;
    // The stable sort leaves fields with equal numbers in the order they were read from the
    // cursor. Unchosen fields, at 0, come before the numbered ones and are skipped in the loop
    // below.
    std::stable_sort(result.begin(), result.end(),
                     [](const RegisterField& a, const RegisterField& b) { return a.order < b.order; });
    for (const RegisterField& r : result)
        if (r.order > 0) {
            chosen << r.name.trimmed();
            // A caption is split at commas wherever it is read: a comma in it would shift the headers.
            captions << QString(r.caption).replace(QLatin1Char(','), QLatin1Char(';')).trimmed();
        }
    // Both lists are built in the same pass, so the n-th caption belongs to the n-th name. For
    // that reason they must be replaced together.
    sqlText_ = chosen.join(QLatin1Char(','));
    txtFields->setText(captions.join(QLatin1Char(',')));
}

// Works out the template path from the program folder, the register folder and the `Type` of the
// current row, then opens the existing template or starts the creation dialog for the chosen kind.
void ReportsEdit::EditPattern()
{
    engine::Alias* t = table();
    const QString type = t && !t->eof() ? t->field(QStringLiteral("Type")).toString().trimmed() : QString();
    QString root = core::globals().pcPath;
    // Without a configured program path the process's current directory serves as the root. A
    // separator is added only when the root lacks one, in either slash style.
    if (root.isEmpty()) root = QDir::currentPath();
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\'))) root += QLatin1Char('/');
    const QString folder = root + QStringLiteral("Шаблоны/Реестры/") + type;
    // Creates missing parent folders as well and is harmless when the folder exists. It runs
    // before the name is checked, so the folder appears even if no template name has been entered.
    QDir().mkpath(folder);
    const QString pattern = txtPattern->text().trimmed();
    // An empty name would make the path point at the folder itself, and a kind other than 1 or 2
    // has no creation dialog.
    if (pattern.isEmpty() || (kind_ != 1 && kind_ != 2)) return;
    // The template's name is a file name inside the register folder, nothing more.
    if (!documents::isTemplateFileName(pattern)) {
        core::ui().message(QStringLiteral("Недопустимое имя шаблона"), documents::kErrorTitle, core::Icon::Stop);
        return;
    }
    const QString path = folder + QLatin1Char('/') + pattern;
    // The creation dialogs build the header from the row: it gets what the editor shows now.
    writeRow();
    if (QFileInfo::exists(path))
        runCommand(QStringLiteral("PatternEdit"), {path});
    else
        openForm(kind_ == 1 ? QStringLiteral("CreateDot") : QStringLiteral("CreateXlt"), {path, true});
}

// Copies all edited values at once, leaving `Type` as it was. It does nothing without a current
// row, and committing is left to `Save`.
void ReportsEdit::writeRow()
{
    engine::Alias* t = table();
    if (!t || t->eof()) return;
    t->setFields({{QStringLiteral("Name"), Value::text(txtName->text().trimmed())},
                  {QStringLiteral("Pattern"), Value::text(txtPattern->text().trimmed())},
                  {QStringLiteral("Word_Excel"), Value::number(kind_)},
                  {QStringLiteral("MaxHeader"), Value::number(spnMaxHeader->value())},
                  {QStringLiteral("NPP"), Value::logical(chkNPP->isChecked())},
                  {QStringLiteral("SQLText"), Value::text(sqlText_)},
                  {QStringLiteral("SQLText_RUS"), Value::text(txtFields->text())}});
}

// Both checks run before the row is written, so a refusal leaves the row as it stood and the
// user's input in the controls. An empty template name and an empty column list are accepted.
bool ReportsEdit::Save()
{
    engine::Alias* t = table();
    // With no row there is nothing to commit; answering true lets the window close instead of
    // trapping the user in it.
    if (!t || t->eof()) return true;
    const QString type = t->field(QStringLiteral("Type")).toString();
    QString error;
    if (!documents::isTemplateFileName(txtPattern->text().trimmed())) {
        core::ui().message(QStringLiteral("Недопустимое имя шаблона"), documents::kErrorTitle, core::Icon::Stop);
        return false;
    }
    // Only the verdict and the message are needed, hence no list for the parsed names. The code
    // comes from the row's `Type`, not from `code_`.
    if (!documents::checkRegisterColumns(type, sqlText_, nullptr, &error)) {
        core::ui().message(error, documents::kErrorTitle, core::Icon::Stop);
        return false;
    }
    writeRow();
    core::UpdateRecord(*t);
    // Tells `closeEvent` that the row is already committed, so closing does not commit it a second
    // time.
    saved_ = true;
    return true;
}

bool ReportsEdit::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving the name box by Tab or Enter sets the template name before the focus moves on.
    if (watched == txtName && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter)
            nameLeft();
    }
    // The key is passed on after the name is set, so normal handling continues. If
    // `editingFinished` then calls `nameLeft` again, it changes nothing.
    return oform::eventFilter(watched, e);
}

void ReportsEdit::closeEvent(QCloseEvent* e)
{
    // Leaving the editor commits the row, whichever way it is closed; a refused column list keeps
    // the editor open.
    if (!saved_ && !Save()) {
        // Ignoring the event keeps the window open after a refusal, and `saved_` stays false, so
        // the next attempt to close checks again.
        e->ignore();
        return;
    }
    oform::closeEvent(e);
}

} // namespace ui
