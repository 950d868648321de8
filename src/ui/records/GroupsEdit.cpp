#include "ui/records/GroupsEdit.h"
#include "ui/records/RecordSql.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

namespace ui {

namespace {

using engine::Field;
using engine::FieldType;
using engine::Value;

const QString kGroups = QStringLiteral("Groups");
const QString kPersonGroups = QStringLiteral("PersonGroups");
const QString kPerson = QStringLiteral("Person");
const QString kId = QStringLiteral("Id");
const QString kIdPerson = QStringLiteral("IdPerson");
const QString kEdited = QStringLiteral("Edit");

QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& tip,
                           QStyle::StandardPixmap pixmap)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(pixmap));
    b->setIconSize(QSize(20, 20));
    return b;
}

} // namespace

ListEditGroups::ListEditGroups(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    AutoCenter = true;
    MemorySize = true;
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    deferOpeningSteps();
    workArea_ = workAreaName(kGroups, this);
    const QString wa = workArea_ + QLatin1Char('.');

    txtName = new read_textbox(this, QStringLiteral("txtName"));
    txtName->setControlSource(wa + QStringLiteral("Name"));
    edtComm = new read_editbox(this, QStringLiteral("edtComm"));
    edtComm->setControlSource(wa + QStringLiteral("Comm"));
    edtComm->setTabChangesFocus(true);
    edtComm->setFixedHeight(edtComm->fontMetrics().lineSpacing() * 3 + 12);

    auto* details = new QGridLayout;
    details->setHorizontalSpacing(6);
    details->setVerticalSpacing(4);
    details->addWidget(
        new inscription(this, QStringLiteral("lblName"), QStringLiteral("Наименование группы")), 0, 0);
    details->addWidget(txtName, 0, 1);
    details->addWidget(new inscription(this, QStringLiteral("lblComm"), QStringLiteral("Комментарий")), 1, 0,
                       Qt::AlignTop);
    details->addWidget(edtComm, 1, 1);
    details->setColumnStretch(1, 1);

    grdPerson = new ogrid(this, QStringLiteral("grdPerson"));
    grdPerson->SaveColumn = false;
    grdPerson->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPerson->aliasModel()->setEditable(false);
    grdPerson->setMinimumHeight(180);
    grdPerson->setTabKeyNavigation(false); // Tab leaves the grid for its buttons
    grdPerson->viewport()->installEventFilter(this);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    const auto add = [this, buttons](QToolButton* b, void (ListEditGroups::*run)()) {
        buttons->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, run] { (this->*run)(); });
        return b;
    };
    add(pictureButton(this, QStringLiteral("cmdAddPerson"), QStringLiteral("Добавить"),
                      QStyle::SP_FileDialogNewFolder),
        &ListEditGroups::AddPerson);
    add(pictureButton(this, QStringLiteral("cmdSelectPerson"),
                      QStringLiteral("Выбор из списка правонарушителей"), QStyle::SP_FileDialogContentsView),
        &ListEditGroups::SelectPerson);
    add(pictureButton(this, QStringLiteral("cmdEditPerson"), QStringLiteral("Редактировать"),
                      QStyle::SP_FileDialogDetailedView),
        &ListEditGroups::EditPerson);
    add(pictureButton(this, QStringLiteral("cmdDeletePerson"), QStringLiteral("Удалить строку"),
                      QStyle::SP_TrashIcon),
        &ListEditGroups::DeletePerson);
    auto* help = new cmdhelp(this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setToolTip(kTipHelp);
    help->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    buttons->addWidget(help);
    buttons->addStretch(1);

    auto* members = new QHBoxLayout;
    members->addWidget(grdPerson, 1);
    members->addLayout(buttons);

    OkCancel = new okcancel(this, workArea_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addLayout(details);
    column->addWidget(new inscription(this, QStringLiteral("lblPerson"), kMembersCaption));
    column->addLayout(members, 1);
    column->addWidget(OkCancel);

    // The natural order: the name, the comment, the grid and its buttons, then Save and Cancel.
    QWidget* order[] = {txtName,
                        edtComm,
                        grdPerson,
                        findChild<QToolButton*>(QStringLiteral("cmdAddPerson")),
                        findChild<QToolButton*>(QStringLiteral("cmdSelectPerson")),
                        findChild<QToolButton*>(QStringLiteral("cmdEditPerson")),
                        findChild<QToolButton*>(QStringLiteral("cmdDeletePerson")),
                        OkCancel->cmdOk(),
                        OkCancel->cmdCancel()};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    resize(720, 480);
}

bool ListEditGroups::Init(qint64 id, oform* listWindow)
{
    RefFormParent = listWindow;
    Id = id;
    if (openWorkArea(kGroups, this, id).isEmpty()) return false;
    engine::Alias* a = core::session().alias(workArea_);
    if (!a || a->eof() || a->field(kId).toInt() != id) return false;
    runOpeningSteps();
    refreshBound(this);
    ShowPerson();
    txtName->setFocus(Qt::OtherFocusReason);
    return true;
}

void ListEditGroups::ShowPerson(qint64 id)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString members = shownTable(kPersonGroups);
    const QString persons = shownTable(kPerson);
    if (members.isEmpty() || persons.isEmpty()) return;
    const QString sql =
        QStringLiteral(
            "SELECT pg.\"Id\" AS Id, pg.\"IdGroups\" AS IdGroups, pg.\"IdPerson\" AS IdPerson, "
            "coalesce(pe.\"FIO\", '') AS FIO, coalesce(%3, '') AS Birthday, %4 AS Work, %5 AS School "
            "FROM %1 pg LEFT JOIN %2 pe ON pg.\"IdPerson\" <> 0 AND pe.\"Id\" = pg.\"IdPerson\" "
            "WHERE pg.\"IdGroups\" = ? ORDER BY pg.\"Id\"")
            .arg(members, persons, dottedBirthDay(QStringLiteral("pe.\"BirthDay\"")),
                 handbookName(QStringLiteral("HB_Work"), QStringLiteral("pe.\"IdHB_Work\"")),
                 handbookName(QStringLiteral("HB_School"), QStringLiteral("pe.\"IdHB_School\"")));
    engine::Schema hints;
    hints.append(Field::make(QStringLiteral("FIO"), FieldType::Character, 100));
    hints.append(Field::make(QStringLiteral("Birthday"), FieldType::Character, 10));
    hints.append(Field::make(QStringLiteral("Work"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("School"), FieldType::Character, 200));
    engine::Alias* c = s.query(sql, kMembers, {Value::integer(Id)}, hints);
    if (!c) {
        core::ui().message(s.lastError(), QStringLiteral("Ошибка"), core::Icon::Stop);
        return;
    }
    c->setBuffering(engine::Buffering::None);
    if (id == 0 || !c->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)}) || !c->found()) c->goTop();
    grdPerson->setRecordSource(kMembers);
    if (grdPerson->aliasModel()->columns().isEmpty()) {
        const int date =
            qMax(70, grdPerson->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 14);
        grdPerson->addColumn(kMembers + QStringLiteral(".FIO"), QStringLiteral("ФИО"), 230);
        grdPerson->addColumn(kMembers + QStringLiteral(".Birthday"), QStringLiteral("д.рожд"), date, 2);
        grdPerson->addColumn(kMembers + QStringLiteral(".School"), QStringLiteral("место учебы"), 160);
        grdPerson->addColumn(kMembers + QStringLiteral(".Work"), QStringLiteral("место работы"), 160);
    }
    grdPerson->Refresh();
}

qint64 ListEditGroups::currentMember() const
{
    engine::Alias* c = core::session().alias(kMembers);
    return c && !c->eof() ? c->field(kId).toInt() : 0;
}

qint64 ListEditGroups::currentPerson() const
{
    engine::Alias* c = core::session().alias(kMembers);
    return c && !c->eof() ? c->field(kIdPerson).toInt() : 0;
}

qint64 ListEditGroups::memberRowOf(qint64 person, qint64 exceptRow) const
{
    const QString members = storedTable(kPersonGroups);
    if (members.isEmpty() || person == 0) return 0;
    return core::session()
        .scalar(QStringLiteral(
                    "SELECT coalesce(min(\"Id\"), 0) FROM %1 WHERE _deleted = 0 AND \"IdGroups\" = ? AND "
                    "\"IdPerson\" = ? AND \"Id\" <> ?")
                    .arg(members),
                {Value::integer(Id), Value::integer(person), Value::integer(exceptRow)})
        .toInt();
}

qint64 ListEditGroups::pickMinor(qint64 current)
{
    Value_ = current;
    QPointer<ListEditGroups> self(this);
    // The minors' list as a picker fills a cursor of its own, so an open minors' list keeps its rows.
    openForm(kMinors, {QVariant::fromValue<QObject*>(this), kId});
    if (!self) return 0;
    return Value_ == current ? 0 : Value_;
}

void ListEditGroups::refuseDuplicate(qint64 row)
{
    core::ui().message(kAlreadyMember, kAttention, core::Icon::Exclamation);
    ShowPerson(row);
}

void ListEditGroups::membersChanged()
{
    // The editor's Save then tells the list to re-read the group, even with no typed change.
    FormEdit = kEdited;
}

void ListEditGroups::AddPerson()
{
    // The minor is chosen first: a pick given up leaves no member row without a person.
    const qint64 person = pickMinor(0);
    if (person != 0) {
        if (const qint64 existing = memberRowOf(person, 0)) {
            refuseDuplicate(existing);
        } else {
            qint64 row = 0;
            {
                engine::Session::SelectGuard guard(core::session());
                row = core::NewRecord(kPersonGroups, kGroups, Id, kIdPerson, QString::number(person));
            }
            if (row != 0) membersChanged();
            ShowPerson(row);
        }
    }
    grdPerson->setFocus(Qt::OtherFocusReason);
}

void ListEditGroups::SelectPerson()
{
    const qint64 row = currentMember();
    if (row == 0) return;
    const qint64 before = currentPerson();
    const qint64 person = pickMinor(before);
    if (person != 0 && person != before) {
        if (memberRowOf(person, row) != 0) {
            core::ui().message(kAlreadyMember, kAttention, core::Icon::Exclamation);
        } else {
            const QString name = openWorkArea(kPersonGroups, this, row);
            engine::Alias* a = name.isEmpty() ? nullptr : core::session().alias(name);
            if (a && !a->eof() && a->field(kId).toInt() == row &&
                a->setField(kIdPerson, Value::integer(person)) && core::UpdateRecord(*a))
                membersChanged();
        }
    }
    ShowPerson(row);
    grdPerson->setFocus(Qt::OtherFocusReason);
}

void ListEditGroups::EditPerson()
{
    const qint64 row = currentMember();
    const qint64 person = currentPerson();
    if (row == 0) return;
    if (windowExists(kMinorWindow)) {
        core::ui().beep();
    } else if (person != 0) {
        QPointer<ListEditGroups> self(this);
        openForm(kMinorEditor, {person});
        if (!self) return;
    }
    ShowPerson(row);
    grdPerson->setFocus(Qt::OtherFocusReason);
}

void ListEditGroups::DeletePerson()
{
    const qint64 row = currentMember();
    if (row == 0) return;
    if (core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, false)) {
        const QString name = openWorkArea(kPersonGroups, this, row);
        engine::Alias* a = name.isEmpty() ? nullptr : core::session().alias(name);
        if (a && !a->eof() && a->field(kId).toInt() == row && a->deleteRow() && core::UpdateRecord(*a))
            membersChanged();
        ShowPerson();
    }
    grdPerson->setFocus(Qt::OtherFocusReason);
}

bool ListEditGroups::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && grdPerson && watched == grdPerson->viewport()) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QModelIndex at = grdPerson->indexAt(me->position().toPoint());
        if (me->button() != Qt::LeftButton || !at.isValid()) return true;
        if (at != grdPerson->currentIndex()) grdPerson->setCurrentIndex(at);
        EditPerson();
        return true;
    }
    return oform::eventFilter(watched, e);
}

} // namespace ui
