/*
 * Shows the minors through a query narrowed by a filter panel. A change in the panel goes through
 * panelChanged to the viewer's RefreshClick; SelectSQL then appends the text and values from
 * panelCondition to those of its caller. The panel switch and the three register boxes live in the
 * current user's row of `ListUser`, while the officers and the district last only as long as the
 * window. Values are bound by position, so condition text and value list must grow in the same
 * order.
 */
#include "ui/records/ChildrenList.h"

#include "ui/forms/workarea.h"
#include "ui/records/PersonListParts.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/records/CaseQueries.h"
#include "engine/Session.h"
#include "ui/controls/cbo.h"
#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/records/ProtokolList.h"
#include "ui/shell/Windows.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace ui {

namespace {

const QString kUsers = QStringLiteral("ListUser");
const QString kPanelSwitch = QStringLiteral("DopFilterForm1");
const QString kBoxFields[3] = {QStringLiteral("DopFilterChk11"), QStringLiteral("DopFilterChk12"),
                               QStringLiteral("DopFilterChk13")};

// What a minor's register state is, as SQL over `p`.
const QString kOnRegister = QStringLiteral("coalesce(p.\"OnAccount\", 0) <> 0");
// The coalesce makes NULL and an empty string count alike as "no date", here and in the two
// conditions below.
const QString kRemovedFrom = QStringLiteral("coalesce(p.\"DateAccount2\", '') <> ''");
const QString kNeverOn = QStringLiteral("coalesce(p.\"DateAccount1\", '') = ''");
const QString kEverOn = QStringLiteral("coalesce(p.\"DateAccount1\", '') <> ''");

// The rows kept for each state of the boxes "На учете", "Снят с учета", "Не состоял на учете".
struct RegisterRule
{
    bool onAccount, removed, never;
    const QString* first;
    const QString* second; // or-ed with the first; nullptr when there is one
};
// One row for each of the eight states of three boxes. None ticked and all ticked both give no
// condition. The first two ticked together ask for a filled "DateAccount1" instead of or-ing their
// own conditions, so the pair also keeps a row with that date whose "OnAccount" is 0 and
// "DateAccount2" is empty.
const RegisterRule kRegisterRules[] = {
    {false, false, false, nullptr, nullptr},           {true, false, false, &kOnRegister, nullptr},
    {false, true, false, &kRemovedFrom, nullptr},      {false, false, true, &kNeverOn, nullptr},
    {true, true, false, &kEverOn, nullptr},            {true, false, true, &kOnRegister, &kNeverOn},
    {false, true, true, &kRemovedFrom, &kNeverOn},     {true, true, true, nullptr, nullptr},
};

// The district box: leaving it re-queries when its text changed since the last query.
class DistrictBox : public QLineEdit
{
  public:
    DistrictBox(QWidget* parent, std::function<void()> left) : QLineEdit(parent), left_(std::move(left)) {}

  protected:
    // The base class handles the event first, so the callback runs on a box that has already
    // finished its own focus work.
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        if (left_) left_();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        QLineEdit::keyPressEvent(e);
        // Enter applies the district without leaving the box. Once the query has stored the text
        // in districtQueried_, leaving the box later finds nothing changed and does not query
        // again.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && left_) left_();
    }

  private:
    std::function<void()> left_;
};

} // namespace

QString VW_Children::registerCondition(bool onAccount, bool removed, bool never)
{
    for (const RegisterRule& r : kRegisterRules) {
        if (r.onAccount != onAccount || r.removed != removed || r.never != never) continue;
        if (!r.first) return QString();
        if (!r.second) return *r.first;
        // The parentheses are needed because the result is joined to other conditions with And,
        // which binds tighter than OR: without them the second half would let rows past the
        // officer and district filters.
        return QStringLiteral("(%1 OR %2)").arg(*r.first, *r.second);
    }
    return QString();
}

VW_Children::VW_Children(QWidget* parent) : viewer(kName, kCursor, parent)
{
    setWindowTitle(kCaption);
    NameTableSource = QStringLiteral("Person");
    MainTable = QStringLiteral("Person");
    FormEdit = kEditor;
    CodeForm = kListCode;
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    setAddOtherField(QStringLiteral("'Children','1'"));

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("cntFilter"));
    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    auto* registerBoxes = new QVBoxLayout;
    registerBoxes->setSpacing(2);
    const QString captions[3] = {kOnAccount, kRemoved, kNever};
    for (int i = 0; i < 3; ++i) {
        boxes_[i] = new chk(panel_, QStringLiteral("chk") + kBoxFields[i], captions[i]);
        const QString field = kBoxFields[i];
        // Connected to clicked, which a program's setChecked does not emit, so restoring the boxes
        // at the end of the constructor neither writes to `ListUser` nor starts a query.
        connect(boxes_[i], &QCheckBox::clicked, this, [this, field](bool on) {
            storeFlag(field, on);
            panelChanged();
        });
        registerBoxes->addWidget(boxes_[i]);
    }
    row->addLayout(registerBoxes);
    row->addSpacing(10);

    // The officer boxes: the not-deleted officers by name; each choice or clearing re-queries.
    auto* officerGrid = new QGridLayout;
    officerGrid->setHorizontalSpacing(4);
    officerGrid->setVerticalSpacing(2);
    const QString officerCaptions[3] = {kMen2, kMen3, kMen4};
    for (int i = 0; i < 3; ++i) {
        // Box 0 to 2 stands for officer 2 to 4, the numbers used in the member names, the control
        // names and the "IdHB_Men" columns.
        const int n = i + 2;
        auto* caption = new inscription(panel_, QStringLiteral("lblMen%1").arg(n), officerCaptions[i]);
        auto* box = new cbo(panel_, QStringLiteral("cboMen%1").arg(n));
        box->Dbf_Out = QStringLiteral("HB_Men");
        box->Field_Select = QStringLiteral("!Id, !Name");
        box->Field_Show = QStringLiteral("!Name");
        box->Field_Out = QStringLiteral("Id");
        box->Index = QStringLiteral("!Name");
        box->setMinimumWidth(200);
        // The box works directly on the window's IdHB_Men member, which is also what
        // panelCondition reads, so there is no second copy to keep in step. The lambdas take n by
        // value because the loop variable is gone when they run.
        box->setTarget(Binding::custom([this, n] { return engine::Value::integer(*officer(n)); },
                                       [this, n](const engine::Value& v) {
                                           *officer(n) = v.toInt();
                                           return true;
                                       },
                                       engine::FieldType::Integer));
        box->AfterValidHook = [this] { panelChanged(); };
        auto* erase = new QToolButton(panel_);
        erase->setObjectName(QStringLiteral("imgEraseMen%1").arg(n));
        erase->setToolTip(kEraseTip);
        erase->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
        erase->setFocusPolicy(Qt::NoFocus);
        // The member is zeroed before Refresh because the box's target reads from it; the query
        // comes last, when the choice is already gone.
        connect(erase, &QToolButton::clicked, this, [this, n, box] {
            *officer(n) = 0;
            box->Refresh();
            panelChanged();
        });
        officers_[i] = box;
        officerGrid->addWidget(caption, i, 0);
        officerGrid->addWidget(box, i, 1);
        officerGrid->addWidget(erase, i, 2);
    }
    row->addLayout(officerGrid);
    row->addSpacing(10);
    auto* districtColumn = new QVBoxLayout;
    districtColumn->setSpacing(2);
    districtColumn->addWidget(new inscription(panel_, QStringLiteral("lblUchastok"), kDistrict));
    // Passing through the box with the focus must not cost a query, so the raw text is compared
    // with the text of the last one.
    district_ = new DistrictBox(panel_, [this] {
        if (district_->text() == districtQueried_) return;
        panelChanged();
    });
    district_->setObjectName(QStringLiteral("txtUchastok"));
    district_->setMaxLength(13);
    district_->setFixedWidth(district_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWW")) + 12);
    districtColumn->addWidget(district_);
    districtColumn->addStretch(1);
    row->addLayout(districtColumn);
    row->addStretch(1);
    // Index 0 puts the panel above everything the viewer has already placed in its column.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) column->insertWidget(0, panel_);
    setTabOrder(boxes_[0], boxes_[1]);
    setTabOrder(boxes_[1], boxes_[2]);
    setTabOrder(boxes_[2], officers_[0]);
    setTabOrder(officers_[0], officers_[1]);
    setTabOrder(officers_[1], officers_[2]);
    setTabOrder(officers_[2], district_);
    resize(1000, 560);

    // The panel and the boxes as the user left them.
    panelOn_ = userFlag(kPanelSwitch);
    panel_->setVisible(panelOn_);
    for (int i = 0; i < 3; ++i) boxes_[i]->setChecked(userFlag(kBoxFields[i]));
}

void VW_Children::showEvent(QShowEvent* e)
{
    // The frozen columns join the grid once its first query has laid the columns out, so that
    // the opening sizes each column once rather than the frozen part with it.
    if (!frozen_) frozen_ = new FrozenColumns(grid(), kFrozen);
    viewer::showEvent(e);
}

// Returns the member's address so that one lookup serves reading, choosing and erasing. Only 2, 3
// and 4 are meant: any other number falls through to IdHB_Men4.
qint64* VW_Children::officer(int n)
{
    return n == 2 ? &IdHB_Men2 : n == 3 ? &IdHB_Men3 : &IdHB_Men4;
}

// Puts the shared `ListUser` alias on the current user's row and leaves it there, so other users
// of that alias see the move despite the const. False when the alias is not open, no user is set,
// or his row is missing or deleted; callers must check it before touching a field.
bool VW_Children::positionUser() const
{
    engine::Alias* users = core::session().alias(kUsers);
    const qint64 id = qint64(core::globals().pnIdListUser);
    if (!users || id == 0) return false;
    // Already on the right live row: no search is needed, which matters as each flag read or
    // stored comes through here.
    if (!users->eof() && users->field(QStringLiteral("Id")).toInt() == id && !users->isDeleted()) return true;
    return users->locate(QStringLiteral("_deleted = 0 AND \"Id\" = ?"), {engine::Value::integer(id)}) &&
           users->found();
}

// A missing alias, user row or column reads as false, so without them the panel stays hidden and
// its boxes unticked.
bool VW_Children::userFlag(const QString& field) const
{
    engine::Alias* users = core::session().alias(kUsers);
    if (!users || !positionUser() || !users->has(field)) return false;
    return users->field(field).toBool();
}

void VW_Children::storeFlag(const QString& field, bool on)
{
    engine::Alias* users = core::session().alias(kUsers);
    if (!users || !positionUser() || !users->has(field)) return;
    // The record is written only when setField reports success.
    if (users->setField(field, engine::Value::logical(on))) core::UpdateRecord(*users);
}

// Appends to `params` without clearing it, one value for each "?" in the text, in the same order.
// With only the first box ticked, IdHB_Men3 = 7 and the district " 12 ", the text is the
// "OnAccount" condition, then p."IdHB_Men3" = ?, then the district comparison, and the values
// added are 7 and "12".
QString VW_Children::panelCondition(QVector<engine::Value>* params) const
{
    // A panel switched off narrows nothing: what the user cannot see does not filter.
    if (!panelOn_) return QString();
    QString sql;
    const QString reg = registerCondition(boxes_[0]->isChecked(), boxes_[1]->isChecked(), boxes_[2]->isChecked());
    if (!reg.isEmpty()) sql += QStringLiteral(" And ") + reg;
    const qint64 men[3] = {IdHB_Men2, IdHB_Men3, IdHB_Men4};
    for (int i = 0; i < 3; ++i) {
        if (men[i] == 0) continue;
        sql += QStringLiteral(" And p.\"IdHB_Men%1\" = ?").arg(i + 2);
        params->append(engine::Value::integer(men[i]));
    }
    // Both the typed and the stored district are trimmed, so outer spaces do not matter and a box
    // holding only spaces filters nothing.
    const QString district = district_->text().trimmed();
    if (!district.isEmpty()) {
        // Exactly, with case: SQLite's "=" on text compares the characters as they stand.
        sql += QStringLiteral(" And trim(coalesce(p.\"Uchastok\", '')) = ?");
        params->append(engine::Value::text(district));
    }
    return sql;
}

// Builds the real condition and drops its values, so the caption cannot disagree with what the
// query applies.
bool VW_Children::panelFilters() const
{
    QVector<engine::Value> params;
    return !panelCondition(&params).isEmpty();
}

bool VW_Children::SelectSQL(const QString& cursorName, const QString& extra, const QVector<engine::Value>& params)
{
    // Only a query for the list's own cursor updates the panel, the remembered district and the
    // caption. A query into another cursor gets the same panel condition but leaves the window as
    // it is.
    if (cursorName.compare(listCursor(), Qt::CaseInsensitive) == 0) {
        // The panel shows exactly while the user's switch is on (it may change in the settings).
        panelOn_ = userFlag(kPanelSwitch);
        panel_->setVisible(panelOn_);
        // The switch must be read before updateCaption, since panelFilters depends on panelOn_.
        districtQueried_ = district_->text();
        updateCaption();
    }
    QString condition = extra;
    // The caller's values go first because the caller's condition stands first in the text.
    QVector<engine::Value> values = params;
    condition += panelCondition(&values);
    return core::SelectChildren(cursorName, condition, values);
}

void VW_Children::updateCaption()
{
    setWindowTitle(panelFilters() ? kCaptionFiltered : kCaption);
}

void VW_Children::panelChanged()
{
    RefreshClick();
}

void VW_Children::PrintMenuCreate(QMenu* menu)
{
    addPersonPrintItems(this, menu);
}

void VW_Children::AfterCancelAdd(qint64 id)
{
    markPersonRows(id, QStringLiteral("IdChildren"), this);
}

} // namespace ui
