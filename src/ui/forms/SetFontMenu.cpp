/*
 * Edits the menu font held in the current row of the kCustomer alias and applies it to the running
 * menu. The font name and size are bound straight to their fields, while bold and italic live in
 * two members until the end. The constructor fills a cursor with the installed font families for
 * the picker. Then store, reached from an accepted close or from the destructor, writes the style
 * letters, copies the row into the globals and has the shell define the menu again.
 */
#include "ui/forms/SetFontMenu.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/startup/Shell.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>

namespace ui {

SetFontMenu::SetFontMenu(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    fillFonts();
    // Without a current row both switches keep their initial values. The stored style is
    // upper-cased, so "bi" sets bold and italic just as "BI" does.
    if (engine::Alias* c = core::session().alias(kCustomer); c && !c->eof()) {
        const QString style = c->field(QStringLiteral("MStyleFont")).toString().toUpper();
        mFontBold = style.contains(QLatin1Char('B'));
        mFontItalic = style.contains(QLatin1Char('I'));
    }

    selFont = new select(this, QStringLiteral("selFont"));
    selFont->Table_Out = kCursor;
    selFont->Field_In = kCustomer + QStringLiteral(".MNameFont");
    selFont->Field_Out = QStringLiteral("Name");
    selFont->Field_Select = QStringLiteral("Name");
    selFont->Field_Show = QStringLiteral("!Name");
    selFont->Field_Index = QStringLiteral("Name");
    selFont->Form_Name.clear(); // the grid picker, not the handbook window
    selFont->Form_Field_Show = QStringLiteral("!Name");
    selFont->Form_Column_Length = QStringLiteral("300");
    selFont->Form_Header_Caption = QStringLiteral("Шрифт");
    selFont->setCaption(QStringLiteral("Шрифт"));

    txtSize = new read_textbox(this, QStringLiteral("txtSize"));
    txtSize->setControlSource(kCustomer + QStringLiteral(".MSizeFont"));
    // The two switches stand for the window's own properties.
    chkBold = new chk(this, QStringLiteral("chkBold"), QStringLiteral("Жирный"));
    // The value is set before the signal is connected, so only later changes are written to the
    // member.
    chkBold->setValue(mFontBold);
    connect(chkBold, &QCheckBox::toggled, this, [this](bool on) { mFontBold = on; });
    chkItalic = new chk(this, QStringLiteral("chkItalic"), QStringLiteral("Курсив"));
    chkItalic->setValue(mFontItalic);
    connect(chkItalic, &QCheckBox::toggled, this, [this](bool on) { mFontItalic = on; });
    cmdHelp = new cmdhelp(this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setHelpTopic(kHelpTopic);
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(selFont, 0, 0, 1, 3);
    grid->addWidget(new inscription(this, QString(), QStringLiteral("Размер")), 1, 0);
    grid->addWidget(txtSize, 1, 1);
    auto* styles = new QHBoxLayout;
    styles->addWidget(chkBold);
    styles->addWidget(chkItalic);
    styles->addStretch(1);
    grid->addLayout(styles, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    txtSize->setMaximumWidth(txtSize->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 24);
    // Takes the larger of the two in each direction: a hint of 300 by 200 gives 380 by 200, so the
    // height stays the layout's own.
    resize(sizeHint().expandedTo(QSize(380, 0)));
}

// Covers a window deleted without being closed; after a normal close stored_ makes this call do
// nothing.
SetFontMenu::~SetFontMenu()
{
    store();
}

void SetFontMenu::fillFonts()
{
    engine::Session& s = core::session();
    engine::Schema schema;
    schema.append(engine::Field::make(QStringLiteral("Name"), engine::FieldType::Character, 30));
    engine::Alias* c = s.createCursor(kCursor, schema);
    // Without the cursor the form still opens, only with no font list made here.
    if (!c) return;
    QVector<QVector<engine::Value>> rows;
    QStringList families = QFontDatabase::families();
    families.removeDuplicates();
    // Names are cut to the 30 characters that the Name field is declared with.
    for (const QString& f : families)
        rows.append({engine::Value::text(f.trimmed().left(30))});
    c->appendRows(rows);
    s.cursors()->createTag(kCursor, QStringLiteral("Index On Name Tag Name"));
    // The rows were appended in the order Qt gave them; goTop comes after setOrder so that it
    // lands on the first name of the index.
    c->setOrder(QStringLiteral("Name"));
    c->goTop();
}

// Gives "B", "I", "BI" or an empty string for a plain font, the same letters the constructor looks
// for.
QString SetFontMenu::styleOf(bool bold, bool italic)
{
    return QString(bold ? QStringLiteral("B") : QString()) + (italic ? QStringLiteral("I") : QString());
}

void SetFontMenu::store()
{
    // The flag is set before any work, so the row is written and the menu redefined at most once
    // per window, also if a step below leads back here.
    if (stored_) return;
    stored_ = true;
    // A size still being typed must reach its field before the row is read below.
    commitFocusedEdit(this);
    engine::Session& s = core::session();
    // Closed ahead of the row check, so the font list is released even when there is no row to
    // write.
    s.close(kCursor);
    engine::Alias* c = s.alias(kCustomer);
    if (!c || c->eof()) return;
    c->setField(QStringLiteral("MStyleFont"), engine::Value::text(styleOf(mFontBold, mFontItalic)));
    // The settings row is not buffered; a buffered one is committed here all the same.
    if (c->hasPendingChange()) c->commit(true);
    core::Globals& g = core::globals();
    // Read back from the row, not from the controls, so the globals get what the table holds. They
    // are set before the shell is told to define the menu.
    g.pcFontNameMenu = c->field(QStringLiteral("MNameFont")).toString().trimmed();
    g.pnFontSizeMenu = c->field(QStringLiteral("MSizeFont")).toDouble();
    g.pcFontStyleMenu = c->field(QStringLiteral("MStyleFont")).toString().trimmed();
    if (core::Shell* shell = core::shell()) shell->defineMenu();
}

void SetFontMenu::closeEvent(QCloseEvent* e)
{
    // The base form goes first because it may refuse the close. Storing then would use up the
    // single store, and later changes in the window that stayed open would be lost.
    oform::closeEvent(e);
    if (e->isAccepted()) store();
}

void registerSetFontMenuForm()
{
    registerForm(QStringLiteral("SetFontMenu"), SetFontMenu::kName, [](const FormArgs&) -> QVariant {
        // One window at a time: a second would share the font cursor, and the first to close would
        // take it from the other.
        if (QWidget* open = findWindow(SetFontMenu::kName)) {
            open->activateWindow();
            return {};
        }
        auto* w = new SetFontMenu;
        w->Show();
        return {};
    });
}

} // namespace ui
