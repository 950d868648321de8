/*
 * Holds two forms that edit the same per-user settings row: a console for server statements and a
 * dialog for the menu font. Each reads the row into row_ when it is built, and hasRow_ records
 * whether one was found; without it nothing is written back. The console splits its text into
 * statements, runs them in order up to the first failure and stores the text on closing. The font
 * dialog writes only on Save, which also updates the globals.
 */
#include "ui/server/ServerConsole.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"
#include "ui/controls/Buttons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ui {

namespace {

// The statements of a text: split at the ";" that stand outside quotes; blank ones dropped.
QStringList statementsOf(const QString& text)
{
    // A null quote means the scan is outside quotes. The text SELECT 'a;b'; ;DELETE FROM t gives
    // two statements, SELECT 'a;b' and DELETE FROM t: the first semicolon is quoted, and the blank
    // piece between the other two is dropped.
    QStringList out;
    QString current;
    QChar quote;
    for (const QChar c : text) {
        if (quote.isNull() && c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
            continue;
        }
        // Only the character that opened a quotation closes it, so a double quote inside single
        // quotes is plain text. A doubled quote closes and reopens at once, which leaves the state
        // right for what follows.
        if (quote.isNull() && (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')))
            quote = c;
        else if (c == quote)
            quote = QChar();
        current += c;
    }
    // The last statement needs no closing semicolon.
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

// Tells the statements that return rows by the word before the first space, in any letter case.
// Run uses the answer to choose whether a result cursor is named.
bool isQuery(const QString& statement)
{
    const QString w = statement.section(QLatin1Char(' '), 0, 0).toUpper();
    return w == QLatin1String("SELECT") || w == QLatin1String("SHOW") || w == QLatin1String("DESCRIBE") ||
           w == QLatin1String("EXPLAIN") || w == QLatin1String("WITH");
}

} // namespace

// --- ProgrammerOracle ---

ProgrammerOracle::ProgrammerOracle(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    // Its own opening and closing: no remembered size, not counted among the data windows.
    deferOpeningSteps();
    edtProgrammer = new QPlainTextEdit(this);
    edtProgrammer->setObjectName(QStringLiteral("edtProgrammer"));
    edtProgrammer->setMinimumSize(520, 260);
    cmdRun = new QPushButton(kRun, this);
    cmdRun->setObjectName(QStringLiteral("cmdRun"));
    cmdRun->setDefault(true);
    cmdRun->setAutoDefault(true);
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    connect(cmdRun, &QPushButton::clicked, this, [this] { Run(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblResult, 1);
    buttons->addWidget(cmdRun);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtProgrammer, 1);
    layout->addLayout(buttons);

    hasRow_ = core::readToolsRow(&row_);
    if (hasRow_) edtProgrammer->setPlainText(row_.programmer);
    // Only running is kept for the administrator: other users can still edit the text, and it is
    // stored for them on closing.
    const bool admin = core::serverAdmin();
    cmdRun->setEnabled(admin);
    if (!admin) cmdRun->setToolTip(kAdminOnly);
    setTabOrder(edtProgrammer, cmdRun);
    setTabOrder(cmdRun, cmdExit);
}

// Runs the statements in order and stops at the first that fails; those already run are not undone
// here. A text without statements counts as success with zero done.
bool ProgrammerOracle::Run()
{
    // The method is public, so the right is checked here as well and does not rest on the disabled
    // button.
    if (!core::serverAdmin()) {
        core::ui().message(kAdminOnly, QStringLiteral("Внимание"), core::Icon::Exclamation);
        return false;
    }
    const QStringList statements = statementsOf(edtProgrammer->toPlainText());
    int done = 0;
    for (const QString& st : statements) {
        const bool ok = isQuery(st) ? core::SQLExecMy(st, {}, kResultCursor) : core::SQLExecMy(st, {}, QString());
        if (!ok) {
            // done counts the finished statements, so the failing one is the next: when the third
            // fails, done is 2 and the message says 3.
            lblResult->setText(kFailed.arg(done + 1));
            return false;
        }
        ++done;
    }
    QString text = kDone.arg(done);
    // All queries share one cursor name, so a cursor may be left from an earlier statement or run;
    // its rows are counted only when the last statement was itself a query. The test of done must
    // stay before statements.last(), which may not be called on an empty list.
    if (engine::Alias* r = core::session().alias(kResultCursor); r && done > 0 && isQuery(statements.last()))
        text += QStringLiteral(", строк: %1").arg(r->count());
    lblResult->setText(text);
    return true;
}

void ProgrammerOracle::closeEvent(QCloseEvent* e)
{
    // The row goes back whether it changed or not.
    if (hasRow_ && !written_) {
        row_.programmer = edtProgrammer->toPlainText();
        core::writeToolsProgrammer(row_);
        written_ = true;
    }
    oform::closeEvent(e);
}

// --- SetFontMenuOracle ---

SetFontMenuOracle::SetFontMenuOracle(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    setModal(true);
    AutoCenter = true;
    cboFont = new QComboBox(this);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    cboFont->setMinimumWidth(240);
    spnSize = new QSpinBox(this);
    spnSize->setObjectName(QStringLiteral("spnSize"));
    spnSize->setRange(6, 72);
    chkBold = new QCheckBox(QStringLiteral("Жирный"), this);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    chkItalic = new QCheckBox(QStringLiteral("Курсив"), this);
    chkItalic->setObjectName(QStringLiteral("chkItalic"));
    cmdOk = new QPushButton(QStringLiteral("Сохранить"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOk, &QPushButton::clicked, this, [this] { Save(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    // Save and changed read the two flags, not the check boxes, so each box has to pass on its
    // state.
    connect(chkBold, &QCheckBox::toggled, this, [this](bool on) { mFontBold = on; });
    connect(chkItalic, &QCheckBox::toggled, this, [this](bool on) { mFontItalic = on; });

    // The installed fonts: the cursor qNameFont, as FontName is made.
    QStringList fonts;
    // Without the FontName cursor the list starts empty, and only the font of the stored row is
    // offered.
    if (engine::Alias* f = core::session().alias(QStringLiteral("FontName")); f) {
        auto guard = core::session().guard();
        for (f->goTop(); !f->eof(); f->skip())
            fonts << f->field(QStringLiteral("Name")).toString().trimmed();
    }
    cboFont->addItems(fonts);

    hasRow_ = core::readToolsRow(&row_);
    if (hasRow_) {
        // A stored font that is not in the list is added, because setCurrentText on a box without
        // editing ignores a text it cannot find. The dialog would then show another font and seem
        // changed from the start.
        if (cboFont->findText(row_.nameFont) < 0) cboFont->addItem(row_.nameFont);
        cboFont->setCurrentText(row_.nameFont);
        spnSize->setValue(int(row_.sizeFont));
        // The style is a string of letters: BI means bold and italic, and a string with neither
        // letter means plain.
        mFontBold = row_.styleFont.contains(QLatin1Char('B'), Qt::CaseInsensitive);
        mFontItalic = row_.styleFont.contains(QLatin1Char('I'), Qt::CaseInsensitive);
    }
    chkBold->setChecked(mFontBold);
    chkItalic->setChecked(mFontItalic);
    cmdOk->setEnabled(hasRow_);

    auto* grid = new QGridLayout(this);
    auto* lblFont = new QLabel(QStringLiteral("Шрифт"), this);
    lblFont->setBuddy(cboFont);
    auto* lblSize = new QLabel(QStringLiteral("Размер"), this);
    lblSize->setBuddy(spnSize);
    grid->addWidget(lblFont, 0, 0);
    grid->addWidget(cboFont, 0, 1, 1, 2);
    grid->addWidget(lblSize, 1, 0);
    grid->addWidget(spnSize, 1, 1);
    grid->addWidget(chkBold, 2, 1);
    grid->addWidget(chkItalic, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    setTabOrder(cboFont, spnSize);
    setTabOrder(spnSize, chkBold);
    setTabOrder(chkBold, chkItalic);
    setTabOrder(chkItalic, cmdOk);
    setTabOrder(cmdOk, cmdCancel);
}

bool SetFontMenuOracle::changed() const
{
    if (!hasRow_) return false;
    // Builds the style in the form Save stores it, B before I, so that it can be compared with the
    // row as text.
    const QString style = QString(mFontBold ? QStringLiteral("B") : QString()) + (mFontItalic ? QStringLiteral("I") : QString());
    return cboFont->currentText() != row_.nameFont || spnSize->value() != int(row_.sizeFont) ||
           style != row_.styleFont.toUpper();
}

bool SetFontMenuOracle::Save()
{
    if (!hasRow_) return false;
    // The row is filled first, and the globals and the server are then both given the values from
    // it, so the two agree.
    row_.nameFont = cboFont->currentText().trimmed();
    row_.sizeFont = spnSize->value();
    row_.styleFont = QString(mFontBold ? QStringLiteral("B") : QString()) + (mFontItalic ? QStringLiteral("I") : QString());
    core::Globals& g = core::globals();
    g.pcFontNameMenu = row_.nameFont;
    g.pnFontSizeMenu = row_.sizeFont;
    g.pcFontStyleMenu = row_.styleFont;
    const bool ok = core::writeToolsFont(row_);
    // Exit has to be set before Release ends the modal loop, since the code that opened the form
    // tests it for "Save" afterwards.
    Exit = QStringLiteral("Save");
    Release();
    // The notice appears only when the row was really written; a failed write is reported to the
    // caller by the false result.
    if (ok) core::ui().message(kRestart, QStringLiteral("Внимание"), core::Icon::Information);
    return ok;
}

bool SetFontMenuOracle::Cancel()
{
    // The question is asked only when something differs from the row, and a refusal leaves the
    // form open. Without a row changed is false, so the form closes at once.
    if (changed() && !core::ui().question(QStringLiteral("Вы хотите выйти без сохранения изменений?"),
                                          QStringLiteral("Внимание!"), core::Icon::Question, false))
        return false;
    Release();
    return true;
}

} // namespace ui
