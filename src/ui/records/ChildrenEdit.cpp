#include "ui/records/ChildrenEdit.h"
#include "ui/records/RecordSql.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "core/text/CaseFIO.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/controls/lstautocomplete.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/textboxautocomplete.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/grid/ogrid.h"
#include "ui/records/History.h"
#include "ui/shell/Windows.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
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

const QString kPerson = QStringLiteral("Person");
const QString kProtokol = QStringLiteral("Protokol");
const QString kAdultChildren = QStringLiteral("AdultChildren");
const QString kId = QStringLiteral("Id");
const QString kEdited = QStringLiteral("Edit");

// The sex box: one of "М", "Ж" or nothing, chosen from that list, bound to the minor's row.
class SexBox : public QComboBox, public BoundControl
{
  public:
    SexBox(QWidget* parent, const QString& source) : QComboBox(parent)
    {
        setObjectName(QStringLiteral("cboSex"));
        addItems({QString(), QStringLiteral("М"), QStringLiteral("Ж")});
        binding_ = Binding::parse(source, this);
        connect(this, &QComboBox::activated, this, [this] { writeBack(); });
    }
    bool writeBack() override
    {
        if (refreshing_ || binding_.read().toString().trimmed() == currentText()) return true;
        return binding_.write(Value::text(currentText()));
    }
    void Refresh() override
    {
        refreshing_ = true;
        const int at = findText(binding_.read().toString().trimmed());
        setCurrentIndex(at < 0 ? 0 : at);
        refreshing_ = false;
    }

  private:
    Binding binding_;
    bool refreshing_ = false;
};

// A date column's width: 70 pixels, or what a whole date needs in the grid's bold font.
int dateWidth(const QWidget* grid)
{
    return qMax(70, grid->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 14);
}

// A small picture button of the grids' button columns.
QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& tip, QStyle::StandardPixmap pixmap)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(pixmap));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(false);
    return b;
}

} // namespace

ListEditChildren::ListEditChildren(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    AutoCenter = true;
    MemorySize = true;
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    deferOpeningSteps();
    workArea_ = workAreaName(kPerson, this);
    const QString wa = workArea_ + QLatin1Char('.');

    // The minor's own details.
    auto* details = new QGridLayout;
    details->setHorizontalSpacing(6);
    details->setVerticalSpacing(4);
    const auto caption = [this](const QString& name, const QString& text) { return new inscription(this, name, text); };
    txtFIO = new read_textbox(this, QStringLiteral("txtFIO"));
    txtFIO->setControlSource(wa + QStringLiteral("FIO"));
    txtFIO->ValidHook = [this](const Value& v) {
        // A name typed into a row without a sex gives the sex the name tells.
        engine::Alias* a = core::session().alias(workArea_);
        const QString name = v.toString().trimmed();
        if (a && !a->eof() && !name.isEmpty() && a->field(QStringLiteral("Sex")).toString().trimmed().isEmpty()) {
            const QString sex = core::getFIOtoSex(name);
            if (!sex.isEmpty()) {
                a->setField(QStringLiteral("Sex"), Value::text(sex));
                if (auto* box = dynamic_cast<BoundControl*>(cboSex)) box->Refresh();
            }
        }
        return true;
    };
    cboSex = new SexBox(this, wa + QStringLiteral("Sex"));
    txtBirthDay = new read_textbox(this, QStringLiteral("txtBirthDay"));
    txtBirthDay->setBinding(Binding::custom(
        [this] {
            engine::Alias* a = core::session().alias(workArea_);
            if (!a || a->eof()) return Value::date(QDate());
            return Value::date(core::readBirthDay(a->field(QStringLiteral("BirthDay"))));
        },
        [this](const Value& v) {
            engine::Alias* a = core::session().alias(workArea_);
            if (!a || a->eof()) return false;
            const QDate d = v.toDate();
            // Where the table keeps the date as eight characters: the digits without the dots.
            if (birthDayIsText())
                return a->setField(QStringLiteral("BirthDay"),
                                   Value::text(d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString()));
            return a->setField(QStringLiteral("BirthDay"), Value::date(d));
        },
        FieldType::Date));
    txtBirthDay->setFixedWidth(txtBirthDay->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    txtBirthPlace = new textboxautocomplete(this, QStringLiteral("txtBirthPlace"));
    txtBirthPlace->setControlSource(wa + QStringLiteral("BirthPlace"));
    txtBirthPlace->SelectHook = [](const QString& text) {
        return fillAutoComplete(QStringLiteral("HB_BirthPlace"), QStringLiteral("Name"), text);
    };
    txtPhone = new read_textbox(this, QStringLiteral("txtPhone"));
    txtPhone->setControlSource(wa + QStringLiteral("Phone"));
    edtComm = new read_editbox(this, QStringLiteral("edtComm"));
    edtComm->setControlSource(wa + QStringLiteral("CommPerson"));
    edtComm->setFixedHeight(edtComm->fontMetrics().lineSpacing() * 3 + 12);
    chkOnAccount = new chk(this, QStringLiteral("chkOnAccount"), QStringLiteral("Состоит на учете"));
    chkOnAccount->setControlSource(wa + QStringLiteral("OnAccount"));
    txtDateAccount1 = new read_textbox(this, QStringLiteral("txtDateAccount1"));
    txtDateAccount1->setControlSource(wa + QStringLiteral("DateAccount1"));
    txtDateAccount1->setFixedWidth(txtBirthDay->width());
    txtDateAccount2 = new read_textbox(this, QStringLiteral("txtDateAccount2"));
    txtDateAccount2->setControlSource(wa + QStringLiteral("DateAccount2"));
    txtDateAccount2->setFixedWidth(txtBirthDay->width());

    const auto readOnly = [this](const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    };
    txtAdress = readOnly(QStringLiteral("txtAdress"));
    txtSchool = readOnly(QStringLiteral("txtSchool"));
    txtWork = readOnly(QStringLiteral("txtWork"));
    txtDolvn = readOnly(QStringLiteral("txtDolvn"));
    auto* cmdAdress = new QPushButton(QStringLiteral("..."), this);
    cmdAdress->setObjectName(QStringLiteral("cmdAdress"));
    cmdAdress->setToolTip(QStringLiteral("Место жительства"));
    cmdAdress->setAutoDefault(false);
    cmdAdress->setFixedWidth(32);
    connect(cmdAdress, &QPushButton::clicked, this, [this] { OpenAdress(); });
    auto* cmdEmp = new QPushButton(QStringLiteral("..."), this);
    cmdEmp->setObjectName(QStringLiteral("cmdEmp"));
    cmdEmp->setToolTip(QStringLiteral("Занятость"));
    cmdEmp->setAutoDefault(false);
    cmdEmp->setFixedWidth(32);
    connect(cmdEmp, &QPushButton::clicked, this, [this] { OpenEmp(); });

    int r = 0;
    details->addWidget(caption(QStringLiteral("lblFIO"), QStringLiteral("Фамилия, имя, отчество")), r, 0);
    details->addWidget(txtFIO, r, 1, 1, 6);
    ++r;
    details->addWidget(caption(QStringLiteral("lblSex"), QStringLiteral("Пол")), r, 0);
    details->addWidget(cboSex, r, 1);
    details->addWidget(caption(QStringLiteral("lblBirthDay"), QStringLiteral("Дата рождения")), r, 2, Qt::AlignRight);
    details->addWidget(txtBirthDay, r, 3);
    details->addWidget(caption(QStringLiteral("lblPhone"), QStringLiteral("Телефон")), r, 4, Qt::AlignRight);
    details->addWidget(txtPhone, r, 5, 1, 2);
    ++r;
    details->addWidget(caption(QStringLiteral("lblBirthPlace"), QStringLiteral("Место рождения")), r, 0);
    details->addWidget(txtBirthPlace, r, 1, 1, 6);
    ++r;
    details->addWidget(caption(QStringLiteral("lblAdress"), QStringLiteral("Адрес")), r, 0);
    details->addWidget(txtAdress, r, 1, 1, 5);
    details->addWidget(cmdAdress, r, 6);
    ++r;
    details->addWidget(caption(QStringLiteral("lblSchool"), QStringLiteral("Место учебы")), r, 0);
    details->addWidget(txtSchool, r, 1, 1, 5);
    details->addWidget(cmdEmp, r, 6);
    ++r;
    details->addWidget(caption(QStringLiteral("lblWork"), QStringLiteral("Место работы")), r, 0);
    details->addWidget(txtWork, r, 1, 1, 5);
    ++r;
    details->addWidget(caption(QStringLiteral("lblDolvn"), QStringLiteral("Должность")), r, 0);
    details->addWidget(txtDolvn, r, 1, 1, 5);
    ++r;
    auto* account = new QHBoxLayout;
    account->setSpacing(6);
    account->addWidget(chkOnAccount);
    account->addSpacing(12);
    account->addWidget(caption(QStringLiteral("lblDateAccount1"), QStringLiteral("Дата постановки на учет")));
    account->addWidget(txtDateAccount1);
    account->addSpacing(12);
    account->addWidget(caption(QStringLiteral("lblDateAccount2"), QStringLiteral("Дата снятия с учета")));
    account->addWidget(txtDateAccount2);
    account->addStretch(1);
    details->addLayout(account, r, 0, 1, 7);
    ++r;
    details->addWidget(caption(QStringLiteral("lblComm"), QStringLiteral("Комментарий")), r, 0, Qt::AlignTop);
    details->addWidget(edtComm, r, 1, 1, 6);
    details->setColumnStretch(1, 1);
    details->setColumnStretch(5, 1);

    // The buttons beside the details.
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    const auto sideButton = [this, side](const QString& name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        if (!tip.isEmpty()) b->setToolTip(tip);
        side->addWidget(b);
        return b;
    };
    connect(sideButton(QStringLiteral("cmdFotoFace"), QStringLiteral("Фото. (фас)"), QString()), &QPushButton::clicked,
            this, [this] { OpenFoto(true); });
    connect(sideButton(QStringLiteral("cmdFotoProfile"), QStringLiteral("Фото.(профиль)"), QString()),
            &QPushButton::clicked, this, [this] { OpenFoto(false); });
    connect(sideButton(QStringLiteral("cmdDop"), QStringLiteral("УПК"), QStringLiteral("Учетно-профилактическая карточка")),
            &QPushButton::clicked, this, [this] { OpenCard(QStringLiteral("ListEditDop")); });
    connect(sideButton(QStringLiteral("cmdDop2"), QStringLiteral("Доп."), QStringLiteral("Дополнительные сведения")),
            &QPushButton::clicked, this, [this] { OpenCard(QStringLiteral("ListEditDop2")); });
    auto* copy = new QPushButton(this);
    copy->setObjectName(QStringLiteral("cmdChildren2Adult"));
    copy->setToolTip(QStringLiteral("Копировать в журнал взрослых"));
    copy->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this] { CopyToAdults(); });
    side->addWidget(copy);
    auto* help = new cmdhelp(this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setToolTip(QStringLiteral("Помощь"));
    side->addWidget(help);
    side->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(details, 1);
    top->addSpacing(8);
    top->addLayout(side);

    // The grids of the materials and of the parents, each with its buttons.
    const auto makeGrid = [this](const QString& name) {
        auto* g = new ogrid(this, name);
        g->SaveColumn = false;
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->aliasModel()->setEditable(false);
        QFont f = g->font();
        f.setBold(true);
        f.setPointSize(kGridFontSize);
        g->setFont(f);
        g->viewport()->installEventFilter(this);
        return g;
    };
    grdProtokol = makeGrid(QStringLiteral("grdProtokol"));
    grdAdult = makeGrid(QStringLiteral("grdAdult"));
    grdAdult->setMinimumHeight(110);
    grdProtokol->setMinimumHeight(150);

    auto* materialButtons = new QVBoxLayout;
    materialButtons->setSpacing(2);
    const auto addTo = [](QVBoxLayout* column, QToolButton* b) {
        column->addWidget(b);
        return b;
    };
    connect(addTo(materialButtons, pictureButton(this, QStringLiteral("cmdAddProtokol"), QStringLiteral("Добавить материал"),
                                                 QStyle::SP_FileDialogNewFolder)),
            &QToolButton::clicked, this, [this] { AddProtokol(); });
    connect(addTo(materialButtons, pictureButton(this, QStringLiteral("cmdEditProtokol"), QStringLiteral("Редактировать"),
                                                 QStyle::SP_FileDialogDetailedView)),
            &QToolButton::clicked, this, [this] { EditProtokolClick(); });
    connect(addTo(materialButtons, pictureButton(this, QStringLiteral("cmdDeleteProtokol"), QStringLiteral("Удалить строку"),
                                                 QStyle::SP_TrashIcon)),
            &QToolButton::clicked, this, [this] { DeleteProtokol(); });
    connect(addTo(materialButtons, pictureButton(this, QStringLiteral("cmdPrintProtokol"), QStringLiteral("Печать"),
                                                 QStyle::SP_FileIcon)),
            &QToolButton::clicked, this, [this] { PrintProtokol(); });
    materialButtons->addStretch(1);
    auto* parentButtons = new QVBoxLayout;
    parentButtons->setSpacing(2);
    connect(addTo(parentButtons, pictureButton(this, QStringLiteral("cmdAddAdult"), QStringLiteral("Добавить ссылку на родителя"),
                                               QStyle::SP_FileDialogNewFolder)),
            &QToolButton::clicked, this, [this] { AddAdult(); });
    connect(addTo(parentButtons, pictureButton(this, QStringLiteral("cmdSelectAdult"), QStringLiteral("Выбор из списка взрослых"),
                                               QStyle::SP_FileDialogContentsView)),
            &QToolButton::clicked, this, [this] { SelectAdult(); });
    connect(addTo(parentButtons, pictureButton(this, QStringLiteral("cmdEditAdult"), QStringLiteral("Редактировать"),
                                               QStyle::SP_FileDialogDetailedView)),
            &QToolButton::clicked, this, [this] { EditAdultClick(); });
    connect(addTo(parentButtons, pictureButton(this, QStringLiteral("cmdDeleteAdult"), QStringLiteral("Удалить ссылку на взрослого"),
                                               QStyle::SP_TrashIcon)),
            &QToolButton::clicked, this, [this] { DeleteAdult(); });
    parentButtons->addStretch(1);

    auto* materials = new QHBoxLayout;
    materials->addWidget(grdProtokol, 1);
    materials->addLayout(materialButtons);
    auto* parents = new QHBoxLayout;
    parents->addWidget(grdAdult, 1);
    parents->addLayout(parentButtons);

    OkCancel = new okcancel(this, workArea_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(caption(QStringLiteral("lblProtokol"), QStringLiteral("Правонарушения:")));
    column->addLayout(materials, 3);
    column->addWidget(caption(QStringLiteral("lblAdult"), QStringLiteral("Родители:")));
    column->addLayout(parents, 2);
    column->addWidget(OkCancel);

    // The natural order: the details row by row, then the grids, then Save and Cancel.
    QWidget* order[] = {txtFIO, cboSex, txtBirthDay, txtPhone, txtBirthPlace, chkOnAccount, txtDateAccount1,
                        txtDateAccount2, edtComm, grdProtokol, grdAdult, OkCancel->cmdOk(), OkCancel->cmdCancel()};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    resize(1040, 760);
}

bool ListEditChildren::Init(qint64 id, oform* listWindow)
{
    RefFormParent = listWindow;
    Id = id;
    if (openWorkArea(kPerson, this, id).isEmpty()) return false;
    engine::Alias* a = core::session().alias(workArea_);
    if (!a || a->eof() || a->field(kId).toInt() != id) return false;
    SeekId();
    notePersonEdited(id);
    runOpeningSteps();
    ShowAdress();
    ShowEmp();
    ShowProtokol();
    ShowAdult();
    refreshBound(this);
    txtFIO->setFocus(Qt::OtherFocusReason);
    return true;
}

QString ListEditChildren::personStorage() const
{
    return storedTable(kPerson);
}

void ListEditChildren::SeekId()
{
    oform::SeekId();
    // The link to the adult copy as stored now: the copy writes it while this row is being edited.
    const QString stored = personStorage();
    IdLinkPerson = stored.isEmpty()
                       ? 0
                       : core::session()
                             .scalar(QStringLiteral("SELECT coalesce(\"IdLinkPerson\", 0) FROM %1 WHERE \"Id\" = ? LIMIT 1")
                                         .arg(stored),
                                     {Value::integer(Id)})
                             .toInt();
}

// --- The grids ---

void ListEditChildren::ShowProtokol(qint64 id)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString protokol = shownTable(kProtokol);
    if (protokol.isEmpty()) return;
    const QString sql =
        QStringLiteral("SELECT p.\"Id\" AS Id, p.\"IdPerson\" AS IdPerson, p.\"KomissDate\" AS KomissDate, %2 AS ProtokolName, "
                       "%3 AS Statya, %4 AS Reshenie, trim(coalesce(p.\"QuorvelText\", '')) AS QuorvelText "
                       "FROM %1 p WHERE p.\"IdPerson\" = ?1 OR (?2 <> 0 AND p.\"IdPerson\" = ?2) "
                       "ORDER BY coalesce(p.\"KomissDate\", ''), p.\"Id\"")
            .arg(protokol, handbookName(QStringLiteral("HB_ProtokolName"), QStringLiteral("p.\"IdHB_ProtokolName\"")),
                 handbookName(QStringLiteral("HB_Statya"), QStringLiteral("p.\"IdHB_Statya\"")),
                 handbookName(QStringLiteral("HB_Reshenie"), QStringLiteral("p.\"IdHB_Reshenie\"")));
    engine::Schema hints;
    hints.append(Field::make(QStringLiteral("KomissDate"), FieldType::Date));
    hints.append(Field::make(QStringLiteral("ProtokolName"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("Statya"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("Reshenie"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("QuorvelText"), FieldType::Memo));
    engine::Alias* c = s.query(sql, kMaterials, {Value::integer(Id), Value::integer(IdLinkPerson)}, hints);
    if (!c) {
        core::ui().message(s.lastError(), QStringLiteral("Ошибка"), core::Icon::Stop);
        return;
    }
    c->setBuffering(engine::Buffering::None);
    if (id == 0 || !c->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)}) || !c->found()) c->goTop();
    grdProtokol->setRecordSource(kMaterials);
    if (grdProtokol->aliasModel()->columns().isEmpty()) {
        grdProtokol->addColumn(kMaterials + QStringLiteral(".KomissDate"), QStringLiteral("Комис.д"), dateWidth(grdProtokol), 2);
        grdProtokol->addColumn(kMaterials + QStringLiteral(".ProtokolName"), QStringLiteral("вид материала"), 200);
        grdProtokol->addColumn(kMaterials + QStringLiteral(".Statya"), QStringLiteral("статья"), 100);
        grdProtokol->addColumn(kMaterials + QStringLiteral(".Reshenie"), QStringLiteral("Решение комиссии"), 200);
        grdProtokol->addColumn(kMaterials + QStringLiteral(".QuorvelText"), QStringLiteral("Существо правонарушения"), 450);
    }
    grdProtokol->Refresh();
}

void ListEditChildren::ShowAdult(qint64 id)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString links = shownTable(kAdultChildren);
    const QString persons = shownTable(kPerson);
    if (links.isEmpty() || persons.isEmpty()) return;
    const QString sql = QStringLiteral("SELECT ac.\"Id\" AS Id, ac.\"IdChildren\" AS IdChildren, ac.\"IdAdult\" AS IdAdult, "
                                       "coalesce(pe.\"FIO\", '') AS FIO, %3 AS BirthDay, %4 AS Work "
                                       "FROM %1 ac LEFT JOIN %2 pe ON ac.\"IdAdult\" <> 0 AND pe.\"Id\" = ac.\"IdAdult\" "
                                       "WHERE ac.\"IdChildren\" = ? ORDER BY ac.\"Id\"")
                            .arg(links, persons, QStringLiteral("coalesce(%1, '')").arg(dottedBirthDay(QStringLiteral("pe.\"BirthDay\""))),
                                 handbookName(QStringLiteral("HB_Work"), QStringLiteral("pe.\"IdHB_Work\"")));
    engine::Schema hints;
    hints.append(Field::make(QStringLiteral("FIO"), FieldType::Character, 100));
    hints.append(Field::make(QStringLiteral("BirthDay"), FieldType::Character, 10));
    hints.append(Field::make(QStringLiteral("Work"), FieldType::Character, 200));
    engine::Alias* c = s.query(sql, kParents, {Value::integer(Id)}, hints);
    if (!c) {
        core::ui().message(s.lastError(), QStringLiteral("Ошибка"), core::Icon::Stop);
        return;
    }
    c->setBuffering(engine::Buffering::None);
    if (id == 0 || !c->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)}) || !c->found()) c->goTop();
    grdAdult->setRecordSource(kParents);
    if (grdAdult->aliasModel()->columns().isEmpty()) {
        grdAdult->addColumn(kParents + QStringLiteral(".FIO"), QStringLiteral("ФИО"), 200);
        grdAdult->addColumn(kParents + QStringLiteral(".BirthDay"), QStringLiteral("д.рожд"), dateWidth(grdAdult), 2);
        grdAdult->addColumn(kParents + QStringLiteral(".Work"), QStringLiteral("занятость"), 130);
    }
    grdAdult->Refresh();
}

qint64 ListEditChildren::currentMaterial() const
{
    engine::Alias* c = core::session().alias(kMaterials);
    return c && !c->eof() ? c->field(kId).toInt() : 0;
}

qint64 ListEditChildren::currentLink() const
{
    engine::Alias* c = core::session().alias(kParents);
    return c && !c->eof() ? c->field(kId).toInt() : 0;
}

qint64 ListEditChildren::currentLinkAdult() const
{
    engine::Alias* c = core::session().alias(kParents);
    return c && !c->eof() ? c->field(QStringLiteral("IdAdult")).toInt() : 0;
}

bool ListEditChildren::markDeleted(const QString& table, qint64 id)
{
    const QString name = openWorkArea(table, this, id);
    engine::Alias* a = name.isEmpty() ? nullptr : core::session().alias(name);
    if (!a || a->eof() || a->field(kId).toInt() != id) return false;
    return a->deleteRow() && core::UpdateRecord(*a);
}

// --- Materials ---

void ListEditChildren::EditProtokol(bool added)
{
    if (windowExists(kMaterialWindow)) {
        core::ui().beep();
        return;
    }
    const qint64 material = currentMaterial();
    if (material == 0) return;
    QPointer<ListEditChildren> self(this);
    ChildrenFormEdit.clear();
    // A new material's editor is told about this window, so that its Save says it stored it.
    if (added)
        openForm(kMaterialEditor, {material, QVariant::fromValue<QObject*>(this)});
    else
        openForm(kMaterialEditor, {material});
    if (!self) return;
    // A material added here and left without saving goes again: no empty material stays behind.
    if (added && ChildrenFormEdit != kEdited) markDeleted(kProtokol, material);
    ChildrenFormEdit.clear();
}

void ListEditChildren::AddProtokol()
{
    qint64 material = 0;
    {
        engine::Session::SelectGuard guard(core::session());
        material = core::NewRecord(kProtokol, kPerson, Id, QStringLiteral("Children"), QStringLiteral("1"));
    }
    if (material == 0) return;
    ShowProtokol(material);
    EditProtokol(true);
    ShowProtokol(material);
    grdProtokol->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditChildren::EditProtokolClick()
{
    const qint64 material = currentMaterial();
    if (material == 0) return;
    EditProtokol(false);
    ShowProtokol(material);
    grdProtokol->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditChildren::DeleteProtokol()
{
    const qint64 material = currentMaterial();
    if (material == 0) return;
    if (core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, false)) {
        markDeleted(kProtokol, material);
        ShowProtokol();
    }
    grdProtokol->setFocus(Qt::OtherFocusReason);
}

void ListEditChildren::PrintProtokol()
{
    const qint64 material = currentMaterial();
    QString root = core::globals().pcPath;
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\'))) root += QLatin1Char('/');
    const QString folder = core::resolveCase(root + QStringLiteral("Шаблоны/") + kMaterialTemplates);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.dot"), QStringLiteral("*.dotx"), QStringLiteral("*.ott"),
                                    QStringLiteral("*.doc"), QStringLiteral("*.docx"), QStringLiteral("*.odt")},
                                   QDir::Files, QDir::Name | QDir::IgnoreCase);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuPrintProtokol"));
    menu.addSeparator();
    QHash<QAction*, QString> templates;
    for (const QFileInfo& f : files)
        if (!f.completeBaseName().isEmpty()) templates.insert(menu.addAction(f.completeBaseName()), f.fileName());
    QPointer<ListEditChildren> self(this);
    QAction* chosen = templates.isEmpty() ? nullptr : menu.exec(QCursor::pos());
    if (!self) return;
    if (chosen && material != 0)
        runCommand(QStringLiteral("prnPostanovil"), {material, kMaterialTemplates + QLatin1Char('\\') + templates.value(chosen)});
    grdProtokol->setFocus(Qt::OtherFocusReason);
}

// --- Parents ---

bool ListEditChildren::adultLinked(qint64 adult, qint64 exceptLink) const
{
    const QString links = storedTable(kAdultChildren);
    if (links.isEmpty() || adult == 0) return false;
    return core::session()
               .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND \"IdChildren\" = ? AND "
                                      "\"IdAdult\" = ? AND \"Id\" <> ?")
                           .arg(links),
                       {Value::integer(Id), Value::integer(adult), Value::integer(exceptLink)})
               .toInt() > 0;
}

qint64 ListEditChildren::pickAdult(qint64 current)
{
    // The picker over the adults, by name, standing on the link's adult.
    const QString birth = dottedBirthDay(QStringLiteral("\"BirthDay\""));
    QPointer<ListEditChildren> self(this);
    const QVariant chosen = openForm(
        QStringLiteral("SelectForm"),
        {current, kPerson, QStringLiteral("pnIdEdit"), kId, QStringLiteral("\"Id\", \"FIO\", %1 AS BDay").arg(birth),
         QStringLiteral("!FIO,!BDay"), QStringLiteral("Variable"), QStringLiteral("\"Children\" = 2"),
         QStringLiteral("\"FIO\""), QStringLiteral("300,85"), QStringLiteral("ФИО,д.рожд")});
    if (!self || !chosen.isValid()) return 0;
    return chosen.toLongLong();
}

void ListEditChildren::AddAdult()
{
    // The adult is chosen first: a cancelled pick leaves no link without an adult.
    const qint64 adult = pickAdult(0);
    if (adult == 0) return;
    if (adultLinked(adult, 0)) {
        core::ui().message(kAlreadyLinked, kAttention, core::Icon::Exclamation);
        grdAdult->setFocus(Qt::OtherFocusReason);
        return;
    }
    qint64 link = 0;
    {
        engine::Session::SelectGuard guard(core::session());
        link = core::NewRecord(kAdultChildren, QString(), 0, QStringLiteral("IdChildren,IdAdult"),
                               QStringLiteral("%1,%2").arg(Id).arg(adult));
    }
    if (link == 0) return;
    ShowAdult(link);
    grdAdult->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditChildren::SelectAdult()
{
    const qint64 link = currentLink();
    if (link == 0) return;
    const qint64 before = currentLinkAdult();
    const qint64 adult = pickAdult(before);
    if (adult != 0 && adult != before) {
        if (adultLinked(adult, link)) {
            core::ui().message(kAlreadyLinked, kAttention, core::Icon::Exclamation);
        } else {
            const QString name = openWorkArea(kAdultChildren, this, link);
            engine::Alias* a = name.isEmpty() ? nullptr : core::session().alias(name);
            if (a && !a->eof() && a->field(kId).toInt() == link && a->setField(QStringLiteral("IdAdult"), Value::integer(adult)))
                core::UpdateRecord(*a);
        }
    }
    ShowAdult(link);
    grdAdult->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditChildren::EditAdult()
{
    if (windowExists(kAdultWindow)) {
        core::ui().beep();
        return;
    }
    const qint64 adult = currentLinkAdult();
    if (adult == 0) return;
    openForm(kAdultEditor, {adult});
}

void ListEditChildren::EditAdultClick()
{
    const qint64 link = currentLink();
    if (link == 0 || currentLinkAdult() == 0) return;
    QPointer<ListEditChildren> self(this);
    EditAdult();
    if (!self) return;
    ShowAdult(link);
    grdAdult->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditChildren::DeleteAdult()
{
    const qint64 link = currentLink();
    if (link == 0) return;
    if (core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, false)) {
        markDeleted(kAdultChildren, link);
        ShowAdult();
    }
    grdAdult->setFocus(Qt::OtherFocusReason);
}

// --- Address, employment and the other windows ---

void ListEditChildren::ShowAdress()
{
    txtAdress->setText(core::GetAdress(double(Id)));
    txtAdress->setCursorPosition(0);
}

void ListEditChildren::ShowEmp()
{
    txtSchool->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("School")));
    txtWork->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("Work")));
    txtDolvn->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("Dolvn")));
}

// The histories write the minor's copies into this window's work area, as a pending change that
// "Сохранить" stores and "Отмена" drops.
void ListEditChildren::OpenAdress()
{
    if (!commitFocusedEdit(this)) return;
    QPointer<ListEditChildren> self(this);
    openForm(QStringLiteral("ListAdress"), {Id, workArea_});
    if (!self) return;
    SeekId();
    ShowAdress();
}

void ListEditChildren::OpenEmp()
{
    if (!commitFocusedEdit(this)) return;
    QPointer<ListEditChildren> self(this);
    openForm(QStringLiteral("ListEmp"), {Id, workArea_});
    if (!self) return;
    SeekId();
    ShowEmp();
}

void ListEditChildren::OpenFoto(bool face)
{
    if (!commitFocusedEdit(this)) return;
    openForm(QStringLiteral("Foto"), {workArea_, face ? QStringLiteral("Foto_Face") : QStringLiteral("Foto_Profile"),
                                      face ? kFotoFaceCaption : kFotoProfileCaption});
}

void ListEditChildren::OpenCard(const QString& form)
{
    if (!commitFocusedEdit(this)) return;
    QPointer<ListEditChildren> self(this);
    openForm(form, {Id, workArea_});
    if (!self) return;
    SeekId();
    refreshBound(this);
}

void ListEditChildren::CopyToAdults()
{
    if (!commitFocusedEdit(this)) return;
    QPointer<ListEditChildren> self(this);
    bool ok = false;
    // The copy reads the minor's details from this window's work area, what is typed included.
    const QVariant done = runCommand(QStringLiteral("Children2Adult"), {Id, workArea_}, &ok);
    if (!self) return;
    SeekId();
    if (!ok || (done.isValid() && !done.toBool())) return;
    ShowProtokol(currentMaterial());
    core::ui().message(kCopyDone, kCopyTitle, core::Icon::Information);
}

bool ListEditChildren::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(e);
        for (ogrid* g : {grdProtokol, grdAdult}) {
            if (!g || watched != g->viewport()) continue;
            const QModelIndex at = g->indexAt(me->position().toPoint());
            if (me->button() != Qt::LeftButton || !at.isValid()) return true;
            if (at != g->currentIndex()) g->setCurrentIndex(at);
            if (g == grdProtokol) EditProtokolClick();
            else EditAdultClick();
            return true;
        }
    }
    return oform::eventFilter(watched, e);
}

} // namespace ui
