/*
 * Shows a modal window over the row that the material editor already has open. The memos and flags
 * are bound straight to the editor's work area, while the attribute values are passed by hand:
 * fill reads them through rekvizit, and typing in a value box sends the text back through
 * setRekvizit. Nothing is saved here; the editor keeps or drops the changes. An event filter on
 * the value boxes makes the column of separate text boxes behave like one grid.
 */
#include "ui/records/ProtokolDop.h"

#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_editbox.h"
#include "ui/records/ProtokolEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

read_editbox* memo(QWidget* parent, const QString& area, const QString& field, int lines)
{
    auto* e = new read_editbox(parent, QStringLiteral("edt") + field);
    e->setControlSource(area + QLatin1Char('.') + field);
    e->setTabChangesFocus(true);
    const int line = e->fontMetrics().lineSpacing();
    // Text lines plus the document margin and the frame at both edges, and 2 pixels to spare. Two
    // lines of 15 pixels with a margin of 4 and a frame of 1 give 30 + 8 + 2 + 2 = 42.
    e->setFixedHeight(line * lines + 2 * int(e->document()->documentMargin()) + 2 * e->frameWidth() + 2);
    return e;
}

} // namespace

ListEditProtokolDop::ListEditProtokolDop(ListEditProtokol* editor, QWidget* parent)
    : oform(kName, parent), editor_(editor)
{
    setWindowTitle(kCaption);
    setModal(true);
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    // The bindings below are built from this name, so the editor must have opened its work area
    // before this window is made.
    const QString a = editor ? editor->workArea() : QString();

    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    fields->addWidget(new inscription(this, QString(), QStringLiteral("Задавались вопросы:")), 0, 0, 1, 2);
    fields->addWidget(memo(this, a, QStringLiteral("Question"), 3), 1, 0, 1, 2);
    auto* attract1 = new chk(this, QStringLiteral("chkAttract1"), QStringLiteral("Ранее привлекался"));
    attract1->setControlSource(a + QStringLiteral(".Attract1"));
    fields->addWidget(attract1, 2, 0, Qt::AlignTop);
    fields->addWidget(memo(this, a, QStringLiteral("AttractText1"), 2), 2, 1);
    auto* attract2 = new chk(this, QStringLiteral("chkAttract2"), QStringLiteral("Ранее обсуждался"));
    attract2->setControlSource(a + QStringLiteral(".Attract2"));
    fields->addWidget(attract2, 3, 0, Qt::AlignTop);
    fields->addWidget(memo(this, a, QStringLiteral("AttractText2"), 2), 3, 1);

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("grdRekvizit"));
    grid_->setColumnCount(2);
    grid_->setHorizontalHeaderLabels({kColumnName, kColumnValue});
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 200);
    grid_->horizontalHeader()->setMinimumSectionSize(50);
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    // The grid itself takes no edits and no focus: typing happens in the boxes set into column 1,
    // and Tab goes from box to box.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);
    grid_->setFocusPolicy(Qt::NoFocus);

    auto* exit = new cmdexit(this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setToolTip(kTipExit);
    auto* help = new cmdhelp(this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(exit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(fields);
    column->addWidget(grid_, 1);
    column->addLayout(buttons);
    // Called while the window is still hidden, so moveTo selects the first row without asking for
    // the focus.
    fill();
    setFixedSize(640, 520);
}

void ListEditProtokolDop::fill()
{
    grid_->clearContents();
    attributes_.clear();
    const QVector<RekvizitValue> rows = editor_ ? editor_->rekvizit() : QVector<RekvizitValue>();
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const RekvizitValue& v = rows.at(r);
        // Kept in row order, in step with the rows of the grid.
        attributes_ << v.attribute;
        // The placeholder that the resolutions fill with the value; not to be entered.
        auto* name = new QTableWidgetItem(QLatin1Char('[') + v.name + QLatin1Char(']'));
        name->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(r, 0, name);
        auto* box = new read_editbox(grid_, QStringLiteral("edtValue%1").arg(r + 1));
        // The text is set before textChanged is connected, so filling the box does not count as
        // typing.
        box->setValue(v.text);
        box->setTabChangesFocus(true);
        box->setFrameShape(QFrame::NoFrame);
        box->installEventFilter(this);
        // Keys and focus changes arrive at the box, mouse events at its viewport, so both are
        // watched.
        box->viewport()->installEventFilter(this);
        // The handler holds the attribute's Id and not the row number, as setRekvizit finds the
        // value by attribute.
        const qint64 attribute = v.attribute;
        connect(box, &QPlainTextEdit::textChanged, this, [this, box, attribute] {
            if (editor_) editor_->setRekvizit(attribute, box->toPlainText());
        });
        grid_->setCellWidget(r, 1, box);
        grid_->setRowHeight(r, box->fontMetrics().lineSpacing() * 2 + 10);
    }
    if (!rows.isEmpty()) moveTo(0);
}

// Rows outside the grid, below 0 included, give nullptr, so callers can pass a computed row and
// test the result.
read_editbox* ListEditProtokolDop::valueBox(int row) const
{
    return row >= 0 && row < grid_->rowCount() ? qobject_cast<read_editbox*>(grid_->cellWidget(row, 1))
                                               : nullptr;
}

void ListEditProtokolDop::moveTo(int row)
{
    if (read_editbox* box = valueBox(row)) {
        grid_->setCurrentCell(row, 1);
        grid_->scrollToItem(grid_->item(row, 0));
        // Setting the focus brings a FocusIn to the event filter, which sets the same current cell
        // again; that does no harm.
        if (isVisible()) box->setFocus(Qt::OtherFocusReason);
    }
}

void ListEditProtokolDop::EditValue(int row)
{
    read_editbox* box = valueBox(row);
    if (!box) return;
    // The window gets the current text and the box itself as a QObject. Text put back into the box
    // raises textChanged and so reaches the editor like typed text.
    openForm(QStringLiteral("EditMemo"), {box->toPlainText(), QVariant::fromValue<QObject*>(box)});
}

// Finds the row whose box or viewport sent the event, then handles keys, double clicks and focus
// for it. Whatever is not taken goes on to oform, as do events of other objects.
bool ListEditProtokolDop::eventFilter(QObject* watched, QEvent* e)
{
    for (int r = 0; r < grid_->rowCount(); ++r) {
        read_editbox* box = valueBox(r);
        if (!box || (watched != box && watched != box->viewport())) continue;
        if (e->type() == QEvent::KeyPress && watched == box) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Up and Down go to the previous and the next attribute, no further than the ends.
            if (k->modifiers() == Qt::NoModifier && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
                const int to = k->key() == Qt::Key_Up ? r - 1 : r + 1;
                if (to >= 0 && to < grid_->rowCount()) moveTo(to);
                // The key is swallowed at the ends too: with 3 rows, Down in row 2 gives 3, which
                // is no row, so the focus stays and the caret does not move. Arrows with Shift or
                // Ctrl still reach the text.
                return true;
            }
        }
        if (e->type() == QEvent::MouseButtonDblClick && watched == box->viewport()) {
            EditValue(r);
            return true;
        }
        // Keeps the current cell with the focus when the user comes by Tab or mouse; the event is
        // not taken, so the box still handles it.
        if (e->type() == QEvent::FocusIn && watched == box) grid_->setCurrentCell(r, 1);
        break;
    }
    return oform::eventFilter(watched, e);
}

QVariant openListEditProtokolDop(const FormArgs& args)
{
    // The editor comes as the first argument or, failing that, is the open window of its name.
    // Without one there is no row to bind to, and an empty result is returned.
    auto* editor = qobject_cast<ListEditProtokol*>(args.value(0).value<QObject*>());
    if (!editor) editor = qobject_cast<ListEditProtokol*>(findWindow(ListEditProtokol::kName));
    if (!editor) return {};
    ListEditProtokolDop w(editor, mainWindow());
    return w.ShowModal();
}

} // namespace ui
