/*
 * Builds and runs a page with a lookup for the marital status, a container for the spouses and an
 * editable grid of relatives. The constructor only creates, configures and lays out the controls;
 * data arrives with Init, which queries the relatives into a cursor, binds the grids and then
 * refreshes the caption and the lookup. The parts share session cursors looked up by name, and the
 * ids of the person and of the picked kinship travel through globals. Clicks and keys on the
 * relatives grid are caught by the event filter, which leads to PickRelative. The add, delete and
 * pick actions change the cursor through the grid or directly, then make the grid reread its rows
 * and take the focus back.
 */
#include "ui/server/oracle/person.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "engine/Session.h"
#include "ui/server/oracle/gridforedit.h"
#include "ui/server/oracle/select.h"
#include "ui/server/oracle/slavebase.h"
#include "ui/shell/Windows.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace ui::oracle {

namespace {

const QString kId = QStringLiteral("Id");
const QString kIdList = QStringLiteral("IdList");
const QString kIdRelative = QStringLiteral("IdRelative");
const QString kRelativeName = QStringLiteral("RelativeName");
const QString kSex = QStringLiteral("Sex");
const QString kMan = QStringLiteral("М");

// The pick column shows its "..." only in the current row, as a small button would.
class PickDelegate final : public QStyledItemDelegate
{
  public:
    explicit PickDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base painting comes first so that the cell keeps its normal background and
        // selection, with the button drawn on top.
        QStyledItemDelegate::paint(p, option, index);
        // Only rows are compared, so the button shows whichever cell of the row is current. With
        // no current cell the row is -1 and nothing is drawn.
        if (index.row() != view_->currentIndex().row()) return;
        p->save();
        p->setPen(option.palette.color(QPalette::ButtonText));
        // The outline of drawRect is one pixel larger than the rectangle given, so a cell 20 wide
        // gets a frame over pixels 1 to 18, one pixel clear on either side.
        p->drawRect(option.rect.adjusted(1, 1, -2, -2));
        p->drawText(option.rect, Qt::AlignCenter, person::kPickCaption);
        p->restore();
    }

  private:
    // Not owned: the delegate is created as a child of this view and goes with it.
    QAbstractItemView* view_;
};

// Turns a numeric field or global into an id. Null gives 0, and rounding rather than truncating
// keeps a double such as 6.9999999 from becoming 6.
qint64 wholeNumber(const engine::Value& v)
{
    return v.isNull() ? 0 : qint64(std::llround(v.toDouble()));
}

} // namespace

person::person(QWidget* parent, const QString& name) : ui::pgf(parent)
{
    setObjectName(name);

    SelectSemPol = new select(this, QStringLiteral("SelectSemPol"));
    SelectSemPol->Table_Out = QStringLiteral("SemPol");
    // The lookup is tied to a field of the `List` cursor by name only, so the cursor need not
    // exist until Init.
    SelectSemPol->Field_In = kList + QStringLiteral(".IdSemPol");
    SelectSemPol->Field_Out = kId;
    SelectSemPol->Field_Select = QStringLiteral("Id,Name");
    SelectSemPol->Field_Show = QStringLiteral("!Name");
    SelectSemPol->Field_Index = QStringLiteral("Name");
    SelectSemPol->Form_Field_Show = QStringLiteral("!Name");
    SelectSemPol->Form_Column_Length = QStringLiteral("250");
    SelectSemPol->setCaption(kSemPolCaption);

    txtCaption = new QLabel(kHusband, this);
    txtCaption->setObjectName(QStringLiteral("txtCaption"));
    QFont bold = txtCaption->font();
    bold.setBold(true);
    txtCaption->setFont(bold);

    SlaveBaseSuprug = new slavebase(this, QStringLiteral("SlaveBaseSuprug"));
    SlaveBaseSuprug->NameBase = kSpouses;
    SlaveBaseSuprug->ParentNameBase = kList;
    SlaveBaseSuprug->Totals = false; // the spouses carry no amounts

    auto* relativesCaption = new QLabel(QStringLiteral("Родственники"), this);
    relativesCaption->setObjectName(QStringLiteral("lblRelatives"));
    relativesCaption->setFont(bold);

    oGridRelativeList = new gridforedit(this, QStringLiteral("oGridRelativeList"));
    oGridRelativeList->FieldList = kSavedFields;
    // Two filters are needed: mouse presses in a scroll area are delivered to its viewport, key
    // presses to the grid itself.
    oGridRelativeList->viewport()->installEventFilter(this);
    oGridRelativeList->installEventFilter(this);

    cmdAddNadbavka = new QToolButton(this);
    cmdAddNadbavka->setObjectName(QStringLiteral("cmdAddNadbavka"));
    cmdAddNadbavka->setIcon(
        QIcon::fromTheme(QStringLiteral("list-add"), style()->standardIcon(QStyle::SP_FileDialogNewFolder)));
    cmdAddNadbavka->setToolTip(kTipAdd);
    cmdDelNadbavka = new QToolButton(this);
    cmdDelNadbavka->setObjectName(QStringLiteral("cmdDelNadbavka"));
    cmdDelNadbavka->setIcon(
        QIcon::fromTheme(QStringLiteral("list-remove"), style()->standardIcon(QStyle::SP_TrashIcon)));
    cmdDelNadbavka->setToolTip(kTipDel);
    // A tool button takes the focus by Tab alone by default; StrongFocus lets a click move it
    // there too.
    for (QToolButton* b : {cmdAddNadbavka, cmdDelNadbavka}) {
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::StrongFocus);
    }
    connect(cmdAddNadbavka, &QToolButton::clicked, this, [this] { AddRelative(); });
    connect(cmdDelNadbavka, &QToolButton::clicked, this, [this] { DelRelative(); });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(4);
    layout->addWidget(SelectSemPol, 0, 0, 1, 2);
    layout->addWidget(txtCaption, 1, 0, 1, 2);
    layout->addWidget(SlaveBaseSuprug, 2, 0, 1, 2);
    layout->addWidget(relativesCaption, 3, 0, 1, 2);
    // The grid spans rows 4 to 6 while the buttons sit in rows 4 and 5. The stretch given to row 6
    // takes the spare height, which keeps the buttons together at the top.
    layout->addWidget(oGridRelativeList, 4, 0, 3, 1);
    layout->addWidget(cmdAddNadbavka, 4, 1);
    layout->addWidget(cmdDelNadbavka, 5, 1);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(2, 1);
    layout->setRowStretch(6, 1);
    setTabOrder(SelectSemPol, SlaveBaseSuprug);
    setTabOrder(SlaveBaseSuprug, oGridRelativeList);
    setTabOrder(oGridRelativeList, cmdAddNadbavka);
    setTabOrder(cmdAddNadbavka, cmdDelNadbavka);
}

person::~person() = default;

bool person::readRelatives()
{
    // Every relative of the person, with the kinship's name where there is one, and a blank
    // marker; the key is a number of the program's, never typed text.
    const qint64 id = wholeNumber(engine::Value::number(core::globals().pnIdEdit));
    // The left join keeps relatives whose `IdRelative` matches no kinship; their `RelativeName` is
    // then null. With `pnIdEdit` at 15 the filter reads "RelativeList.IdList = 15".
    return core::SQLSelect(
        QStringLiteral("RelativeList.*, Relative.Name As RelativeName, '          ' As Edit"),
        QStringLiteral("!RelativeList RelativeList Left Join !Relative Relative On Relative.Id = "
                       "RelativeList.IdRelative"),
        QStringLiteral("RelativeList.IdList = %1").arg(id), QStringLiteral("RelativeList.Id"), kRelatives);
}

void person::setUpRelatives()
{
    gridforedit* g = oGridRelativeList;
    g->RealName = kRelatives;
    g->setRecordSource(kRelatives);
    g->clearDesignedColumns();
    const QString p = kRelatives + QLatin1Char('.');
    g->addColumn(p + gridforedit::kMarker, QString(), 20);
    g->addColumn(p + QStringLiteral("Famil"), QStringLiteral("Фамилия"), 150);
    g->addColumn(p + QStringLiteral("Imya"), QStringLiteral("Имя"), 120);
    g->addColumn(p + QStringLiteral("Otches"), QStringLiteral("Отчество"), 110);
    g->addColumn(p + QStringLiteral("Data"), QStringLiteral("д.рождения"), 80);
    g->addColumn(p + kRelativeName, QStringLiteral("Степень родства"), 150);
    // The pick column is bound to no field; its content comes from PickDelegate.
    g->addColumn(QString(), kPickCaption, 20);
    g->Init();
    g->CreateColumn();
    const int widths[] = {20, 150, 120, 110, 80, 150, 20};
    // `widths` must have an entry for each index below `kPickColumn`: 7 columns, indexes 0 to 6.
    for (int i = 0; i < kPickColumn; ++i)
        g->setColumnWidth(i, widths[i]);
    QFont header = g->horizontalHeader()->font();
    header.setPointSize(10);
    g->horizontalHeader()->setFont(header);
    // `kPickColumn` is 1-based and Qt's columns start at 0, so column 7 is index 6. The view does
    // not take ownership of a delegate, hence the grid as its parent.
    g->setItemDelegateForColumn(kPickColumn - 1, new PickDelegate(g));
}

void person::setUpSpouses()
{
    ogrid* g = SlaveBaseSuprug->ogGrid;
    g->clearDesignedColumns();
    const QString p = kSpouses + QLatin1Char('.');
    g->addColumn(p + QStringLiteral("Famil"), QStringLiteral("Фамилия"), 150);
    g->addColumn(p + QStringLiteral("Imya"), QStringLiteral("Имя"), 120);
    g->addColumn(p + QStringLiteral("Otches"), QStringLiteral("Отчество"), 110);
    g->addColumn(p + QStringLiteral("Data"), QStringLiteral("д.рождения"), 80);
    g->addColumn(p + QStringLiteral("DateBrak"), QStringLiteral("д.рег.брака"), 90);
    g->addColumn(p + QStringLiteral("DateRazvod"), QStringLiteral("д.развода"), 90);
    g->RowHeight = 21;
    g->verticalHeader()->setDefaultSectionSize(21);
    g->setRecordSource(kSpouses);
    g->CreateColumn();
    SlaveBaseSuprug->Init();
}

// A failed read skips only the relatives grid, since there is no fresh cursor to bind; the spouses
// and the lookup are still set up. The result reports the relatives' read alone, so a missing
// `Suprug` cursor does not make it false.
bool person::Init()
{
    const bool read = readRelatives();
    if (read) setUpRelatives();
    if (core::session().alias(kSpouses)) setUpSpouses();
    // Comes before Refresh, which already uses the lookup.
    SelectSemPol->Init();
    Refresh();
    return read;
}

// With no `List` cursor, no row or no `Sex` field the sex stays empty and the caption falls back
// to `kHusband`.
void person::Refresh()
{
    engine::Alias* list = core::session().alias(kList);
    QString sex;
    if (list && list->has(kSex) && !list->eof()) {
        sex = list->field(kSex).toString();
        // Trailing blanks of a padded field would make the comparison with `kMan` fail.
        while (sex.endsWith(QLatin1Char(' ')))
            sex.chop(1);
    }
    txtCaption->setText(sex == kMan ? kWife : kHusband);
    SelectSemPol->Refresh();
}

void person::PickRelative()
{
    engine::Alias* r = core::session().alias(kRelatives);
    if (!r || r->eof()) return;
    const qint64 old = wholeNumber(r->field(kIdRelative));
    // `pnIdHB` carries the id both ways: the row's present kinship goes in and the choice is read
    // back once openForm returns. With 3 going in and 5 coming back the row is changed; 3 coming
    // back leaves it unmarked. A null kinship goes in as 0.
    core::globals().pnIdHB = double(old);
    openForm(QStringLiteral("HB"), {kKinship, double(old)});
    const qint64 chosen = wholeNumber(engine::Value::number(core::globals().pnIdHB));
    if (chosen != old) {
        // The cursor is looked up again because the pointer taken before the handbook ran may no
        // longer hold.
        r = core::session().alias(kRelatives);
        if (!r || r->eof()) return;
        // The name is stored beside the id because the grid shows `RelativeName`, which the query
        // joined in only at reading time; `kSavedFields` does not include it.
        r->setFields({{kIdRelative, engine::Value::integer(chosen)},
                      {kRelativeName, core::SQLGetField(kKinship, QStringLiteral("Name"), chosen)}});
        oGridRelativeList->MetkaEdit();
    }
    oGridRelativeList->aliasModel()->invalidateRows();
    oGridRelativeList->syncToAlias();
    oGridRelativeList->setFocus(Qt::OtherFocusReason);
}

void person::AddRelative()
{
    engine::Alias* list = core::session().alias(kList);
    // The new row's parent comes from the `List` row, while readRelatives filters by `pnIdEdit`;
    // the two must name the same person for the row to appear at the next read. Without a `List`
    // row the parent is 0.
    const engine::Value parent = list && !list->eof() ? list->field(kId) : engine::Value::integer(0);
    oGridRelativeList->AddRow({{kIdList, engine::Value::integer(wholeNumber(parent))}});
    oGridRelativeList->aliasModel()->invalidateRows();
    oGridRelativeList->syncToAlias();
    oGridRelativeList->setFocus(Qt::OtherFocusReason);
}

void person::DelRelative()
{
    oGridRelativeList->DeleteRow();
    oGridRelativeList->aliasModel()->invalidateRows();
    oGridRelativeList->syncToAlias();
    oGridRelativeList->setFocus(Qt::OtherFocusReason);
}

bool person::eventFilter(QObject* watched, QEvent* event)
{
    if (oGridRelativeList && watched == oGridRelativeList->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QModelIndex at = oGridRelativeList->indexAt(me->position().toPoint());
        if (me->button() == Qt::LeftButton && at.isValid() && at.column() == kPickColumn - 1) {
            // PickRelative works on the cursor's current row, not on the clicked index, so the
            // clicked cell is made current first.
            oGridRelativeList->setCurrentIndex(at);
            PickRelative();
            // The press is consumed, so the grid does not handle it a second time after the
            // handbook has closed.
            return true;
        }
    }
    if (oGridRelativeList && watched == oGridRelativeList && event->type() == QEvent::KeyPress) {
        // F2 on the pick column opens the handbook, as a lookup's F2 does.
        auto* ke = static_cast<QKeyEvent*>(event);
        // Without a current cell the column is -1, so F2 passes on to the grid, as it does with
        // any modifier held.
        if (ke->key() == Qt::Key_F2 && ke->modifiers() == Qt::NoModifier &&
            oGridRelativeList->currentIndex().column() == kPickColumn - 1) {
            PickRelative();
            return true;
        }
    }
    return ui::pgf::eventFilter(watched, event);
}

} // namespace ui::oracle
