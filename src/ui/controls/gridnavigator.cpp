/*
 * Lets the user choose the font of the grid in the active window and remembers it per user and
 * grid in `GridDesign`. CodeGrid says which grid is served. Refresh loads the stored row into the
 * controls, or adds one from the grid's present look. A change in a control leads to Save, which
 * stores the values and then applies them to the grid. The flag loading_ keeps values set by the
 * program from being saved as if the user had chosen them.
 */
#include "ui/controls/gridnavigator.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/custom_in_visible.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

namespace ui {

namespace {

const QString kGridDesign = QStringLiteral("GridDesign");
const QString kFontName = QStringLiteral("FontName");
const QString kErrorTitle = QStringLiteral("Ошибка");

QString userName()
{
    return core::globals().pcNameUser.trimmed();
}

// Puts the design table on the user's row of the grid; false when he has none.
bool findDesign(engine::Alias& gd, const QString& code)
{
    // User "Anna" and grid "frm.oGrid" give the key "ANNA!FRM.OGRID"; letter case and outer spaces
    // do not count.
    const QString key = userName().toUpper() + QLatin1Char('!') + code.trimmed().toUpper();
    if (gd.seek(engine::Value::text(key), QStringLiteral("UserCode")) && gd.found()) return true;
    // Without the look-up tag, the same match by condition; both names as bound values.
    return gd.locate(
               QStringLiteral("upper(trim(NameUser)) = ? AND upper(trim(CodeGrid)) = ?"),
               {engine::Value::text(userName().toUpper()), engine::Value::text(code.trimmed().toUpper())}) &&
           !gd.eof();
}

void reportFailure(const QString& detail)
{
    QString text = gridnavigator::kSaveFailed;
    if (!detail.trimmed().isEmpty()) text += QStringLiteral(": ") + detail.trimmed();
    core::ui().message(text, kErrorTitle, core::Icon::Stop);
}

// Whether the design table has every column to be written; a missing one is reported.
bool hasColumns(engine::Alias& gd, const QVector<QPair<QString, engine::Value>>& values)
{
    for (const auto& field : values) {
        if (!gd.has(field.first)) {
            reportFailure(QStringLiteral("нет поля %1 в таблице %2").arg(field.first, gd.tableName()));
            return false;
        }
    }
    return true;
}

// Adds the user's row of the grid with the given values; false (reported) when it could not be
// added. A refusal of changes on this workstation is told by NewRecord itself.
bool addDesign(engine::Alias& gd, const QString& code, const QVector<QPair<QString, engine::Value>>& values)
{
    engine::Session& s = core::session();
    QVector<QPair<QString, engine::Value>> row{
        {QStringLiteral("CodeGrid"), engine::Value::text(code.trimmed())},
        {QStringLiteral("NameUser"), engine::Value::text(userName())}};
    row += values;
    // Checked before the record is created, so a missing column leaves no half-filled row behind.
    if (!hasColumns(gd, row)) return false;
    // A result of 0 means no record was added. The failure is reported here only when writeRefusal
    // is empty, as a refusal has already been told.
    if (core::NewRecord(gd.name()) == 0) {
        if (core::writeRefusal().isEmpty()) reportFailure(s.lastError());
        return false;
    }
    if (!gd.setFields(row)) {
        reportFailure(gd.lastError());
        // The row NewRecord committed with its key only is taken back.
        gd.revert();
        // The deletion needs its own commit, because the row itself was already committed.
        if (gd.deleteRow()) core::UpdateRecord(gd);
        return false;
    }
    return core::UpdateRecord(gd);
}

} // namespace

gridnavigator::gridnavigator(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    cmbFontName = new QComboBox(this);
    cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
    cmbFontName->setMinimumContentsLength(18);
    cmbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    spFontSize = new QSpinBox(this);
    spFontSize->setObjectName(QStringLiteral("spFontSize"));
    spFontSize->setRange(1, 72);
    spFontSize->setKeyboardTracking(false); // a typed size counts once it is complete
    chkFontBold = new QToolButton(this);
    chkFontBold->setObjectName(QStringLiteral("chkFontBold"));
    chkFontBold->setText(kBold);
    chkFontBold->setCheckable(true);
    QFont bold = chkFontBold->font();
    bold.setBold(true);
    chkFontBold->setFont(bold);
    chkFontItalic = new QToolButton(this);
    chkFontItalic->setObjectName(QStringLiteral("chkFontItalic"));
    chkFontItalic->setText(kItalic);
    chkFontItalic->setCheckable(true);
    QFont italic = chkFontItalic->font();
    italic.setItalic(true);
    chkFontItalic->setFont(italic);
    for (QToolButton* b : {chkFontBold, chkFontItalic}) {
        // A tool button takes focus by Tab only; StrongFocus adds the mouse click.
        b->setFocusPolicy(Qt::StrongFocus);
        b->setMinimumWidth(26);
    }
    txtRecNo = new QLineEdit(this);
    txtRecNo->setObjectName(QStringLiteral("txtRecNo"));
    txtRecNo->setReadOnly(true);
    txtRecNo->setEnabled(false);
    txtRecNo->setAlignment(Qt::AlignCenter);
    // Wide enough for two six-digit numbers, plus a margin.
    txtRecNo->setFixedWidth(txtRecNo->fontMetrics().horizontalAdvance(QStringLiteral("000000 / 000000")) +
                            16);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(cmbFontName);
    row->addWidget(spFontSize);
    row->addWidget(chkFontBold);
    row->addWidget(chkFontItalic);
    row->addWidget(txtRecNo);
    setTabOrder(cmbFontName, spFontSize);
    setTabOrder(spFontSize, chkFontBold);
    setTabOrder(chkFontBold, chkFontItalic);

    fillFonts();
    // The controls stay disabled until Refresh finds a grid to serve.
    setFontControlsEnabled(false);

    connect(cmbFontName, &QComboBox::activated, this, [this] {
        if (!loading_) Save();
    });
    // Unlike `activated` and `clicked`, this signal is also sent when the program sets the value,
    // so without the test showValues would start a save.
    connect(spFontSize, &QSpinBox::valueChanged, this, [this] {
        if (!loading_) Save();
    });
    connect(chkFontBold, &QToolButton::clicked, this, [this] {
        if (!loading_) Save();
    });
    connect(chkFontItalic, &QToolButton::clicked, this, [this] {
        if (!loading_) Save();
    });

    // Only the navigator with exactly this name registers itself; others need a call of install.
    if (name == QStringLiteral("Gridnavigator")) install();
}

gridnavigator::~gridnavigator()
{
    // Another navigator may have been installed since; its registration must stay.
    if (gridNavigator() == this) setGridNavigator(nullptr);
}

void gridnavigator::install()
{
    setGridNavigator(this);
}

void gridnavigator::fillFonts()
{
    QStringList names;
    // An open `FontName` table decides the list even when it is empty; the system's fonts are used
    // only when that table is not open.
    if (engine::Alias* fonts = core::session().alias(kFontName)) {
        for (bool ok = fonts->goTop(); ok && !fonts->eof(); ok = fonts->skip(1)) {
            const QString n = fonts->field(QStringLiteral("Name")).toString().trimmed();
            if (!n.isEmpty()) names << n;
        }
    } else {
        names = QFontDatabase::families();
    }
    const bool was = loading_;
    loading_ = true;
    cmbFontName->clear();
    cmbFontName->addItems(names);
    // The earlier value is put back rather than plain false, so a call during another load would
    // not end that load's protection.
    loading_ = was;
}

void gridnavigator::setFontControlsEnabled(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(cmbFontName), static_cast<QWidget*>(spFontSize),
                       static_cast<QWidget*>(chkFontBold), static_cast<QWidget*>(chkFontItalic)})
        w->setEnabled(on);
}

void gridnavigator::setRecNoText(const QString& text)
{
    txtRecNo->setText(text);
}

bool gridnavigator::DefNameObject()
{
    const QString code = CodeGrid.trimmed();
    const int dot = code.indexOf(QLatin1Char('.'));
    // "frm.pgf.Page1.oGrid" gives "pgf.Page1.oGrid". A code without a dot gives an empty name, and
    // servedGrid then finds no grid.
    NameObject = dot < 0 ? QString() : code.mid(dot + 1);
    return true;
}

QWidget* gridnavigator::activeForm()
{
    // A modal window comes first. Otherwise, when the active window holds an MDI area, the form is
    // the content of its active subwindow, and there is none when no subwindow is active.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* w = QApplication::activeWindow();
    if (!w) return nullptr;
    if (auto* mdi = w->findChild<QMdiArea*>()) {
        QMdiSubWindow* sub = mdi->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    return w;
}

// The grid is looked up afresh at each call, because the active form may have changed or closed
// since the last one. The result is nullptr when the path leads nowhere or to an object that is
// not an ogrid.
ogrid* gridnavigator::servedGrid()
{
    DefNameObject();
    QWidget* form = activeForm();
    if (!form || NameObject.isEmpty()) return nullptr;
    return qobject_cast<ogrid*>(objectByPath(form, QStringLiteral("This.") + NameObject));
}

void gridnavigator::showValues(const QString& name, double size, bool bold, bool italic)
{
    loading_ = true;
    if (!name.isEmpty()) {
        // MatchFixedString ignores letter case, so "arial" finds "Arial".
        int at = cmbFontName->findText(name, Qt::MatchFixedString);
        if (at < 0) {
            // A stored font missing from the list is added. Save reads the name from this box, so
            // it would otherwise write another font when only the size is changed.
            cmbFontName->addItem(name);
            at = cmbFontName->count() - 1;
        }
        cmbFontName->setCurrentIndex(at);
    }
    // The spin box holds whole sizes from 1 to 72: 9.75 is shown as 10, and 0 as 1.
    spFontSize->setValue(qRound(size));
    chkFontBold->setChecked(bold);
    chkFontItalic->setChecked(italic);
    loading_ = false;
}

void gridnavigator::Refresh()
{
    // The list may have come out empty at construction, so it is tried again here.
    if (cmbFontName->count() == 0) fillFonts();
    ogrid* grid = servedGrid();
    engine::Session& s = core::session();
    engine::Alias* gd = s.alias(kGridDesign);
    // OldCodeGrid is left alone on this way out, so coming back to the same grid does not reload
    // the controls.
    if (!grid || CodeGrid.trimmed().isEmpty() || !gd) {
        setFontControlsEnabled(false);
        return;
    }
    setFontControlsEnabled(true);
    if (CodeGrid.trimmed() == OldCodeGrid.trimmed()) return; // the controls keep their values
    OldCodeGrid = CodeGrid;
    // The search and the new record may change the selected work area; the guard puts the
    // selection back on leaving.
    engine::Session::SelectGuard guard(s);
    if (findDesign(*gd, CodeGrid)) {
        showValues(gd->field(QStringLiteral("FontName")).toString().trimmed(),
                   gd->field(QStringLiteral("FontSize")).toDouble(),
                   gd->field(QStringLiteral("FontBold")).toInt() == 1,
                   gd->field(QStringLiteral("FontItalic")).toInt() == 1);
        return;
    }
    // No row yet: one from the grid as it is now.
    const QFont f = grid->font();
    // A font set in pixels has no point size and reports a value below zero; 9 is taken then.
    const double size = f.pointSizeF() > 0 ? f.pointSizeF() : 9;
    addDesign(
        *gd, CodeGrid,
        {{QStringLiteral("FontName"), engine::Value::text(f.family())},
         {QStringLiteral("FontSize"), engine::Value::number(qRound(size))},
         {QStringLiteral("FontBold"), engine::Value::number(f.bold() ? 1 : 0)},
         {QStringLiteral("FontItalic"), engine::Value::number(f.italic() ? 1 : 0)},
         {QStringLiteral("HeaderHeight"), engine::Value::number(grid->horizontalHeader()->height())},
         {QStringLiteral("RowHeight"), engine::Value::number(grid->verticalHeader()->defaultSectionSize())}});
    // Shown even when the row could not be added, so the controls still match the grid.
    showValues(f.family(), size, f.bold(), f.italic());
}

// Storing and applying are separate: the grid takes the font even when `GridDesign` is not open or
// the write fails. Without a grid neither happens.
void gridnavigator::Save()
{
    ogrid* grid = servedGrid();
    if (!grid) return;
    const QString name = cmbFontName->currentText().trimmed();
    // The spin box allows sizes from 1, so a value below kMinFontSize is raised here. The controls
    // then show the raised size, and loading_ keeps that from starting a second save.
    const int size = std::max(kMinFontSize, spFontSize->value());
    const bool bold = chkFontBold->isChecked();
    const bool italic = chkFontItalic->isChecked();
    if (spFontSize->value() != size) showValues(name, size, bold, italic);

    engine::Session& s = core::session();
    engine::Alias* gd = s.alias(kGridDesign);
    if (!CodeGrid.trimmed().isEmpty() && gd) {
        engine::Session::SelectGuard guard(s);
        // An existing row gets only these four columns, so its stored heights stay as they are.
        const QVector<QPair<QString, engine::Value>> values{
            {QStringLiteral("FontName"), engine::Value::text(name)},
            {QStringLiteral("FontSize"), engine::Value::number(size)},
            {QStringLiteral("FontBold"), engine::Value::number(bold ? 1 : 0)},
            {QStringLiteral("FontItalic"), engine::Value::number(italic ? 1 : 0)}};
        if (findDesign(*gd, CodeGrid)) {
            // A refused commit is told by UpdateRecord itself.
            if (hasColumns(*gd, values)) {
                if (gd->setFields(values))
                    core::UpdateRecord(*gd);
                else
                    reportFailure(gd->lastError());
            }
        } else {
            // A new row also needs the heights, which are taken from the grid as it stands.
            QVector<QPair<QString, engine::Value>> row = values;
            row.append(
                {QStringLiteral("HeaderHeight"), engine::Value::number(grid->horizontalHeader()->height())});
            row.append({QStringLiteral("RowHeight"),
                        engine::Value::number(grid->verticalHeader()->defaultSectionSize())});
            addDesign(*gd, CodeGrid, row);
        }
    }

    // The cells and their editors take the chosen font; the headers keep their own.
    QFont f = grid->font();
    // With a blank name the grid keeps its present family and takes only size, bold and italic.
    if (!name.isEmpty()) f.setFamily(name);
    f.setPointSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    grid->setFont(f);
    // Setting the grid's font also reaches child widgets without a font of their own, so the
    // header font is set explicitly, and after it.
    QFont header(kHeaderFont, kHeaderSize);
    header.setBold(true);
    header.setItalic(false);
    grid->horizontalHeader()->setFont(header);
}

} // namespace ui
