/*
 * Edits stored settings in two modal dialogs that share their save, cancel and close logic. An
 * opener function builds the dialog, calls Load and shows it if that succeeded. Load fills the
 * controls and keeps a snapshot in loaded_, against which changed compares what the controls show.
 * Save calls the dialog's own store, and after success releases the window and puts the new
 * settings into effect. One dialog works on the Prop table and the other on Path, and both also
 * use the current row of Customer.
 */
#include "ui/month/Properties.h"

#include "core/Data.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/startup/OtherProperties.h"
#include "core/startup/Startup.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/read_textbox.h"
#include "ui/month/OldOpenerForm.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui::forms {

using engine::Value;

// One object serves the whole process and is made on the first call; properties::store fills it
// with the account and its text.
AccountSettings& accountSettings()
{
    static AccountSettings s;
    return s;
}

bool folderExists(const QString& text)
{
    QString t = text.trimmed();
    // A blank path counts as existing, so a setting left empty passes the folder checks.
    if (t.isEmpty()) return true;
    // One trailing separator is cut, but a path that is a single slash stays whole. "D:\Base\" is
    // looked up as "D:/Base".
    if (t.size() > 1 && (t.endsWith(QLatin1Char('\\')) || t.endsWith(QLatin1Char('/')))) t.chop(1);
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(t).isDir();
}

// --- settingsform ---

settingsform::settingsform(const QString& name, const QString& caption, QWidget* parent) : oform(name, parent)
{
    setWindowTitle(caption);
    setModal(true);
    AutoCenter = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The flag stays true while the form is in use; Save, Cancel, closeEvent and the destructor
    // set it back to false.
    core::globals().plShowMenu = true;
}

settingsform::~settingsform()
{
    // Covers a form that is destroyed without being shown, as when Load fails.
    core::globals().plShowMenu = false;
}

// Creates cmdHelp, cmdSave and cmdCancel as well as their row, so a constructor has to call it
// before it puts these buttons into the tab order.
QWidget* settingsform::buttonRow(const QString& helpTopic)
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    cmdHelp = new cmdhelp(row);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setHelpTopic(helpTopic);
    cmdSave = new QPushButton(kSettingsSave, row);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(kSettingsCancel, row);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Otherwise QDialog could let Enter in a text box press one of these buttons.
    for (QPushButton* b : {cmdSave, cmdCancel})
        b->setAutoDefault(false);
    h->addWidget(cmdHelp);
    h->addStretch(1);
    h->addWidget(cmdSave);
    h->addWidget(cmdCancel);
    connect(cmdSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    return row;
}

bool settingsform::Save()
{
    // When storing fails the window stays open with the typed entries, and true is returned just
    // for a completed save.
    if (!store()) return false;
    saved_ = true;
    // Set before Release so that closeEvent does not ask about leaving once the decision is made.
    leaving_ = true;
    core::globals().plShowMenu = false;
    Release();
    // afterSave takes the place of applyStored, it does not add to it. Either one runs after
    // Release, and the form object must still exist then; the openers below ensure this by keeping
    // it on the stack until ShowModal returns.
    if (afterSave)
        afterSave();
    else
        applyStored();
    return true;
}

bool settingsform::Cancel()
{
    // The question appears only if something differs from the loaded values. A refusal returns
    // false and changes nothing, so editing goes on.
    if (changed() && !core::ui().question(kSettingsLeave, kSettingsLeaveTitle, core::Icon::Question, true))
        return false;
    leaving_ = true;
    core::globals().plShowMenu = false;
    Release();
    return true;
}

void settingsform::closeEvent(QCloseEvent* e)
{
    // The close box asks as "Отмена" does.
    if (!leaving_ && !isReleasing() && changed() &&
        !core::ui().question(kSettingsLeave, kSettingsLeaveTitle, core::Icon::Question, true)) {
        // An ignored close event leaves the window open with its entries.
        e->ignore();
        return;
    }
    leaving_ = true;
    core::globals().plShowMenu = false;
    oform::closeEvent(e);
}

void settingsform::reject()
{
    // Escape in a dialog arrives as reject, which by default hides the window without a close
    // event. Going through close() brings it to the same question as the close box.
    close();
}

// --- properties ---

properties::properties(QWidget* parent) : settingsform(kName, kCaption, parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 10);
    int row = 0;
    // Adds one line with a label and a field and moves the shared row counter on. The check boxes
    // carry their own text, so they are placed straight into the second column.
    const auto labelled = [&](const QString& label, QWidget* w) {
        auto* l = new QLabel(label, this);
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };
    edtCaption = new read_textbox(this, QStringLiteral("edtCaption"));
    edtCaption->setMinimumWidth(320);
    labelled(QStringLiteral("Название"), edtCaption);
    chkAutoNom = new chk(this, QStringLiteral("chkAutoNom"), QStringLiteral("Автоматическая нумерация"));
    chkAutoDate = new chk(this, QStringLiteral("chkAutoDate"), QStringLiteral("Автоматическая подстановка даты"));
    Chk1 = new chk(this, QStringLiteral("Chk1"), QStringLiteral("Нумерация по году"));
    for (chk* c : {chkAutoNom, chkAutoDate, Chk1})
        grid->addWidget(c, row++, 1);
    txtSch = new read_textbox(this, QStringLiteral("txtSch"));
    labelled(QStringLiteral("Счет"), txtSch);
    txtSchText = new read_textbox(this, QStringLiteral("txtSchText"));
    labelled(QStringLiteral("Расшифровка"), txtSchText);
    Read_textbox1 = new read_textbox(this, QStringLiteral("Read_textbox1"));
    // The replacement is a single character, so the box takes no more than one.
    Read_textbox1->setMaxLength(1);
    labelled(QStringLiteral("Заменять в счетах на символ"), Read_textbox1);
    Chk5 = new chk(this, QStringLiteral("Chk5"), QStringLiteral("Показывать удаленные записи"));
    grid->addWidget(Chk5, row++, 1);
    for (read_textbox* t : {edtCaption, txtSch, txtSchText, Read_textbox1})
        t->setRightClickEnabled(false);
    // Has to come before the tab order below, which names the three buttons made here.
    grid->addWidget(buttonRow(kHelpTopic), row, 0, 1, 2);
    setTabOrder(edtCaption, chkAutoNom);
    setTabOrder(chkAutoNom, chkAutoDate);
    setTabOrder(chkAutoDate, Chk1);
    setTabOrder(Chk1, txtSch);
    setTabOrder(txtSch, txtSchText);
    setTabOrder(txtSchText, Read_textbox1);
    setTabOrder(Read_textbox1, Chk5);
    setTabOrder(Chk5, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    // Help stands first in the button row but comes last in the tab order.
    setTabOrder(cmdCancel, cmdHelp);
}

// Returns false after a message when Prop is not open or the parameter's row cannot be made; the
// opener then shows no window. On success the controls and loaded_ hold the same settings.
bool properties::Load()
{
    core::Globals& g = core::globals();
    engine::Session& s = core::session();
    engine::Alias* p = s.alias(QStringLiteral("Prop"));
    if (!p) {
        core::ui().message(kNoSettingsTable.arg(QStringLiteral("Prop")), kSettingsTitle, core::Icon::Exclamation);
        return false;
    }
    const QString parametr = g.pcParametr.trimmed();
    // Both sides are trimmed, so padding in the column or in the global does not hide the row.
    p->locate(QStringLiteral("trim(\"PARAMETR\") = ?"), {Value::text(parametr)});
    if (!p->found()) {
        // The parameter's row is made at once, with the program's title.
        if (!p->append({{QStringLiteral("PARAMETR"), Value::text(parametr)},
                        {QStringLiteral("CAPTION"), Value::text(g.pcCaption.trimmed())}}) ||
            p->commit(true) == engine::CommitResult::Failed) {
            core::ui().message(p->lastError(), kSettingsTitle, core::Icon::Exclamation);
            return false;
        }
        // Searched for again after the commit, so that the fields below are read from the new row.
        p->locate(QStringLiteral("trim(\"PARAMETR\") = ?"), {Value::text(parametr)});
    }
    // A column the table does not have reads as an empty text, which lets tables of an older
    // layout load.
    const auto text = [p](const char* f) {
        return p->has(QString::fromLatin1(f)) ? p->field(QString::fromLatin1(f)).toString().trimmed() : QString();
    };
    // A missing table, no current row or a missing column all read as false. Customer may
    // therefore be absent, and its check box is then simply clear.
    const auto flag = [](engine::Alias* a, const char* f) {
        return a && !a->eof() && a->has(QString::fromLatin1(f)) && a->field(QString::fromLatin1(f)).toBool();
    };
    Values v;
    v.caption = text("CAPTION");
    // A blank stored title is shown as the program's current one. The substitute also goes into
    // loaded_, so it does not count as a change by the user.
    if (v.caption.isEmpty()) v.caption = g.pcCaption.trimmed();
    v.autoNom = flag(p, "AUTONOM");
    v.autoDate = flag(p, "AUTODATE");
    v.autoNomYear = flag(p, "AutoNomYear");
    v.sch = text("Sch");
    v.schText = text("SchText");
    v.replaceChr = text("ReplaceChrSch");
    v.showDel = flag(s.alias(QStringLiteral("Customer")), "ShowDel");
    edtCaption->setValue(Value::text(v.caption));
    chkAutoNom->setValue(v.autoNom);
    chkAutoDate->setValue(v.autoDate);
    Chk1->setValue(v.autoNomYear);
    txtSch->setValue(Value::text(v.sch));
    txtSchText->setValue(Value::text(v.schText));
    Read_textbox1->setValue(Value::text(v.replaceChr));
    Chk5->setValue(v.showDel);
    // The baseline for changed. Texts are trimmed here and in shown(), so spaces typed around an
    // entry do not raise the question on leaving.
    loaded_ = v;
    return true;
}

properties::Values properties::shown() const
{
    Values v;
    v.caption = edtCaption->text().trimmed();
    v.autoNom = chkAutoNom->isChecked();
    v.autoDate = chkAutoDate->isChecked();
    v.autoNomYear = Chk1->isChecked();
    v.sch = txtSch->text().trimmed();
    v.schText = txtSchText->text().trimmed();
    v.replaceChr = Read_textbox1->text().trimmed();
    v.showDel = Chk5->isChecked();
    return v;
}

bool properties::changed() const
{
    return !(shown() == loaded_);
}

// Writes Prop first and Customer second, and touches the globals and loaded_ after the table
// writes have succeeded. A false result keeps the window open through Save.
bool properties::store()
{
    core::Globals& g = core::globals();
    engine::Session& s = core::session();
    engine::Alias* p = s.alias(QStringLiteral("Prop"));
    if (!p) return false;
    const Values v = shown();
    // The row is looked up again, since Prop is shared through the session and may have been moved
    // since Load.
    p->locate(QStringLiteral("trim(\"PARAMETR\") = ?"), {Value::text(g.pcParametr.trimmed())});
    if (!p->found()) return false;
    QVector<QPair<QString, Value>> fields{{QStringLiteral("CAPTION"), Value::text(v.caption)},
                                          {QStringLiteral("AUTONOM"), Value::logical(v.autoNom)},
                                          {QStringLiteral("AUTODATE"), Value::logical(v.autoDate)},
                                          {QStringLiteral("AutoNomYear"), Value::logical(v.autoNomYear)},
                                          {QStringLiteral("Sch"), Value::text(v.sch)},
                                          {QStringLiteral("SchText"), Value::text(v.schText)},
                                          {QStringLiteral("ReplaceChrSch"), Value::text(v.replaceChr)}};
    // A settings table of an older layout may lack the account columns: what it has is stored.
    fields.erase(std::remove_if(fields.begin(), fields.end(), [p](const auto& f) { return !p->has(f.first); }),
                 fields.end());
    if (!p->setFields(fields) || p->commit(true) == engine::CommitResult::Failed) {
        // Drops the pending field values, so that a refused edit does not linger in the shared
        // table.
        p->revert();
        core::ui().message(p->lastError(), kSettingsTitle, core::Icon::Exclamation);
        return false;
    }
    // The display of deleted records is stored in Customer, not in Prop. Without a current row or
    // the column this step is passed over and the save still succeeds.
    if (engine::Alias* c = s.alias(QStringLiteral("Customer")); c && !c->eof() && c->has(QStringLiteral("ShowDel"))) {
        if (!c->setField(QStringLiteral("ShowDel"), Value::logical(v.showDel)) ||
            c->commit(true) == engine::CommitResult::Failed) {
            c->revert();
            core::ui().message(c->lastError(), kSettingsTitle, core::Icon::Exclamation);
            return false;
        }
    }
    // The running program takes the new values from here on; applyStored then refreshes what
    // depends on them.
    g.pcCaption = v.caption;
    g.plAutoNom = v.autoNom;
    g.plAutoDate = v.autoDate;
    accountSettings().pcSch = v.sch;
    accountSettings().pcSchText = v.schText;
    loaded_ = v;
    return true;
}

void properties::applyStored()
{
    // Runs after store has set the globals, so the title and the other properties are refreshed
    // with the new values in place.
    core::Caption();
    core::OtherProperties();
    engine::Session& s = core::session();
    // Taken from the stored field rather than the check box, so the session follows what Customer
    // really holds.
    if (engine::Alias* c = s.alias(QStringLiteral("Customer")); c && !c->eof() && c->has(QStringLiteral("ShowDel")))
        s.setShowDeleted(c->field(QStringLiteral("ShowDel")).toBool());
}

// --- texproperties ---

texproperties::texproperties(QWidget* parent) : settingsform(kName, kCaption, parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 10);
    // Makes a folder button that cannot take the focus. Clicking it therefore does not count as
    // leaving the path box, and no folder check starts before the choice is made.
    const auto folderButton = [this](const QString& name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setIcon(QIcon::fromTheme(QStringLiteral("folder-open"), style()->standardIcon(QStyle::SP_DirOpenIcon)));
        b->setFocusPolicy(Qt::NoFocus); // left out of the tab order
        b->setAutoDefault(false);
        return b;
    };
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    edtPath->setMinimumWidth(320);
    cmdGetDir = folderButton(QStringLiteral("cmdGetDir"));
    edtPathArhiv = new QLineEdit(this);
    edtPathArhiv->setObjectName(QStringLiteral("edtPathArhiv"));
    cmdGetDirArhiv = folderButton(QStringLiteral("cmdGetDirArhiv"));
    txtLogin = new QLineEdit(this);
    txtLogin->setObjectName(QStringLiteral("txtLogin"));
    // The network name is for display: store does not write it and changed does not look at it.
    txtLogin->setReadOnly(true);
    txtLogin->setFocusPolicy(Qt::NoFocus);
    int row = 0;
    const auto labelled = [&](const QString& label, QWidget* w, QWidget* button) {
        auto* l = new QLabel(label, this);
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        // A field without a folder button also takes the button's column, so the right edges line
        // up.
        grid->addWidget(w, row, 1, 1, button ? 1 : 2);
        if (button) grid->addWidget(button, row, 2);
        ++row;
    };
    labelled(QStringLiteral("Базы данных"), edtPath, cmdGetDir);
    labelled(QStringLiteral("Архиватор"), edtPathArhiv, cmdGetDirArhiv);
    labelled(QStringLiteral("Сетевое имя"), txtLogin, nullptr);
    ChkBindingArh = new chk(this, QStringLiteral("ChkBindingArh"), QStringLiteral("Обязательная архивация"));
    grid->addWidget(ChkBindingArh, row++, 1, 1, 2);
    // options hands the button group back through its last argument; the three groups must exist
    // before Load marks a choice in them.
    optDostup = options(QStringLiteral("optDostup"), QStringLiteral("Правка"),
                        {QStringLiteral("Полный доступ"), QStringLiteral("Только чтение")}, &dostup_);
    // Its value is not part of Values either, so it is neither compared nor stored.
    optDostup->setEnabled(false); // shown, not editable
    Optiongroup1 = options(QStringLiteral("Optiongroup1"), QString(),
                           {QStringLiteral("Можно править прошлый месяц"), QStringLiteral("Нельзя править прошлый месяц")},
                           &editOld_);
    Optiongroup2 = options(QStringLiteral("Optiongroup2"), QStringLiteral("Отображение"),
                           {QStringLiteral("Все показывать"), QStringLiteral("По сетевому имени")}, &visible_);
    for (QGroupBox* b : {optDostup, Optiongroup1, Optiongroup2})
        grid->addWidget(b, row++, 0, 1, 3);
    grid->addWidget(buttonRow(kHelpTopic), row, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // The filter lets eventFilter see when either path box loses the focus.
    for (QLineEdit* e : {edtPath, edtPathArhiv})
        e->installEventFilter(this);
    connect(cmdGetDir, &QPushButton::clicked, this, [this] { getDir(edtPath); });
    connect(cmdGetDirArhiv, &QPushButton::clicked, this, [this] { getDir(edtPathArhiv); });
    // The default step after saving, kept in a member so that a caller can put another in its
    // place.
    reopen = [] { runOldOpener(); };
    setTabOrder(edtPath, edtPathArhiv);
    setTabOrder(edtPathArhiv, ChkBindingArh);
    setTabOrder(cmdSave, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);
}

// Builds a titled box of radio buttons and gives them the ids 1, 2 and so on in the order of the
// texts. These ids are the numbers kept in the tables: "Только чтение", second in its list, is 2.
// The box owns both the group and the buttons.
QGroupBox* texproperties::options(const QString& name, const QString& title, const QStringList& texts,
                                  QButtonGroup** group)
{
    auto* box = new QGroupBox(title, this);
    box->setObjectName(name);
    auto* v = new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    int id = 1;
    for (const QString& t : texts) {
        auto* r = new QRadioButton(t, box);
        r->setObjectName(QStringLiteral("Option%1").arg(id));
        (*group)->addButton(r, id++);
        v->addWidget(r);
    }
    return box;
}

int texproperties::checkedOf(const QButtonGroup* g)
{
    // With nothing marked checkedId is -1, which is read as the first choice.
    return g->checkedId() > 0 ? g->checkedId() : 1;
}

void texproperties::check(QButtonGroup* g, int value)
{
    // Anything other than 2 marks the first choice, so a stored 0 or 3 shows as 1.
    if (QAbstractButton* b = g->button(value == 2 ? 2 : 1)) b->setChecked(true);
}

// Returns a reference to the one shared function, so assigning to the result replaces the folder
// dialog for later calls too.
std::function<QString(QWidget*, const QString&)>& texproperties::folderDialog()
{
    static std::function<QString(QWidget*, const QString&)> f = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    };
    return f;
}

// Uses Path if the session already has it open, and otherwise opens it as a free table from the
// current folder, provided the file exists. Without either it shows a message and returns false.
bool texproperties::Load()
{
    engine::Session& s = core::session();
    engine::Alias* p = s.alias(QStringLiteral("Path"));
    if (!p) {
        const QString file = core::freeTablePath(QDir::currentPath() + QLatin1Char('/'), QStringLiteral("Path"));
        if (QFileInfo::exists(file)) p = s.useFree(file, QStringLiteral("Path"));
    }
    if (!p) {
        core::ui().message(kNoSettingsTable.arg(QStringLiteral("Path")), kSettingsTitle, core::Icon::Exclamation);
        return false;
    }
    // A table with rows is brought to its first one. An empty table stays at the end, and the text
    // reader below then gives empty strings.
    if (p->eof()) p->goTop();
    engine::Alias* c = s.alias(QStringLiteral("Customer"));
    const bool haveC = c && !c->eof();
    // Gives the default when Customer has no current row or lacks the column. Otherwise 2 stays 2
    // and every other number becomes 1, so loaded_ holds just what the radio buttons can show.
    const auto num = [&](const char* f, int dflt) {
        if (!haveC || !c->has(QString::fromLatin1(f))) return dflt;
        const int n = int(c->field(QString::fromLatin1(f)).toDouble());
        return n == 2 ? 2 : 1;
    };
    const auto text = [p](const char* f) {
        return !p->eof() && p->has(QString::fromLatin1(f)) ? p->field(QString::fromLatin1(f)).toString().trimmed()
                                                           : QString();
    };
    Values v;
    v.basePath = text("BasePath");
    v.arhPath = text("ArhPath");
    v.bindingArh = haveC && c->has(QStringLiteral("BindingArh")) && c->field(QStringLiteral("BindingArh")).toBool();
    v.editOldMes = num("EditOldMes", 1);
    v.visible = num("Visible", 1);
    edtPath->setText(v.basePath);
    edtPathArhiv->setText(v.arhPath);
    txtLogin->setText(text("Login"));
    ChkBindingArh->setValue(v.bindingArh);
    // Read straight into the buttons and left out of loaded_, as the user cannot change it.
    check(dostup_, num("Dostup", 1));
    check(editOld_, v.editOldMes);
    check(visible_, v.visible);
    loaded_ = v;
    return true;
}

texproperties::Values texproperties::shown() const
{
    Values v;
    v.basePath = edtPath->text().trimmed();
    v.arhPath = edtPathArhiv->text().trimmed();
    v.bindingArh = ChkBindingArh->isChecked();
    v.editOldMes = checkedOf(editOld_);
    v.visible = checkedOf(visible_);
    return v;
}

bool texproperties::changed() const
{
    return !(shown() == loaded_);
}

bool texproperties::checkFolder(QLineEdit* box)
{
    if (folderExists(box->text())) return true;
    // The message box takes the focus from the path box, and checking_ stops that loss of focus
    // from starting a second check.
    checking_ = true;
    core::ui().message(kNoSuchFolder, kNoSuchFolderTitle, core::Icon::Stop);
    checking_ = false;
    return false;
}

bool texproperties::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving a path box checks its folder; the typed entry stays and the focus moves on.
    // Going to Save or Cancel leaves the check to them.
    if (e->type() == QEvent::FocusOut && !checking_ && (watched == edtPath || watched == edtPathArhiv) &&
        !isReleasing()) {
        // Losing the focus because another window became active or a popup opened is not leaving
        // the box, so these reasons start no check.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // By the time FocusOut is delivered this already names the widget that gets the focus.
        // That is how a move to Save, where store checks both folders, or to Cancel, which stores
        // nothing, is told apart.
        QWidget* to = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && to != cmdSave &&
            to != cmdCancel && isVisible())
            checkFolder(static_cast<QLineEdit*>(watched));
    }
    // The event is handed on whether or not the folder was found, so the check does not hold the
    // focus back.
    return settingsform::eventFilter(watched, e);
}

void texproperties::getDir(QLineEdit* box)
{
    // The dialog starts from the typed path. An empty answer means it was cancelled, and the entry
    // stays as it was.
    const QString chosen = folderDialog()(this, box->text().trimmed());
    if (!chosen.isEmpty()) box->setText(QDir::toNativeSeparators(chosen));
    // With the focus back in the box, the chosen folder is checked like a typed one when the user
    // leaves it.
    box->setFocus();
}

// Checks both folders before any write, then stores the paths in Path and the other choices in
// Customer. Any false result keeps the window open.
bool texproperties::store()
{
    const Values v = shown();
    // A path that names no folder is refused and nothing at all is stored.
    for (QLineEdit* box : {edtPath, edtPathArhiv})
        if (!checkFolder(box)) {
            // Moving the focus can take it from the other path box. If edtPath is refused while
            // edtPathArhiv has the focus, the latter's FocusOut would start its own check and
            // could bring up a second message.
            checking_ = true;
            box->setFocus();
            checking_ = false;
            return false;
        }
    engine::Session& s = core::session();
    engine::Alias* p = s.alias(QStringLiteral("Path"));
    if (!p) return false;
    // The paths live in one row. If the table is still at its end after goTop it is empty, and a
    // blank row is added and committed for setFields to fill.
    if (p->eof()) p->goTop();
    if (p->eof() && (!p->appendBlank() || p->commit(true) == engine::CommitResult::Failed)) {
        core::ui().message(p->lastError(), kSettingsTitle, core::Icon::Exclamation);
        return false;
    }
    if (!p->setFields({{QStringLiteral("BasePath"), Value::text(v.basePath)},
                       {QStringLiteral("ArhPath"), Value::text(v.arhPath)}}) ||
        p->commit(true) == engine::CommitResult::Failed) {
        p->revert();
        core::ui().message(p->lastError(), kSettingsTitle, core::Icon::Exclamation);
        return false;
    }
    // Without a current Customer row the paths alone are stored, and the save still counts as
    // successful.
    if (engine::Alias* c = s.alias(QStringLiteral("Customer")); c && !c->eof()) {
        QVector<QPair<QString, Value>> f{{QStringLiteral("BindingArh"), Value::logical(v.bindingArh)},
                                         {QStringLiteral("EditOldMes"), Value::integer(v.editOldMes)},
                                         {QStringLiteral("Visible"), Value::integer(v.visible)}};
        // Columns that this Customer table lacks are dropped from the list, so the remaining ones
        // can still be written.
        f.erase(std::remove_if(f.begin(), f.end(), [c](const auto& x) { return !c->has(x.first); }), f.end());
        if (!c->setFields(f) || c->commit(true) == engine::CommitResult::Failed) {
            c->revert();
            core::ui().message(c->lastError(), kSettingsTitle, core::Icon::Exclamation);
            return false;
        }
    }
    // From here the stored values are the baseline, and changed answers false until the next edit.
    loaded_ = v;
    return true;
}

// Save calls this after Release, so the opener's window comes up once this one has been released.
// An empty reopen means that nothing is run.
void texproperties::applyStored()
{
    // The opener reads the stored settings again: access, display, closed months, archiving.
    if (reopen) reopen();
}

// --- openers ---

QVariant openProperties(const QVariantList&)
{
    // The form lives on the stack and is destroyed on return, also when Load fails. The arguments
    // are not used and the result is an empty QVariant either way.
    properties f(mainWindow());
    if (!f.Load()) return {};
    f.ShowModal();
    return {};
}

QVariant openTexProperties(const QVariantList&)
{
    texproperties f(mainWindow());
    // Load has already told the user what is missing, so nothing more is shown here.
    if (!f.Load()) return {};
    f.ShowModal();
    return {};
}

} // namespace ui::forms
