#include "ui/records/AdultEdit.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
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

// The sex box: one of "М", "Ж" or nothing, chosen from that list, bound to the person's row.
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
QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& tip,
                           QStyle::StandardPixmap pixmap)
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

ListEditAdult::ListEditAdult(int kind, QWidget* parent)
    : oform(kind == 2 ? kAdultName : kOtherName, parent), kind_(kind == 2 ? 2 : 3)
{
    setWindowTitle(isAdult() ? kAdultCaption : kOtherCaption);
    AutoCenter = true;
    MemorySize = true;
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    deferOpeningSteps();
    workArea_ = workAreaName(kPerson, this);
    const QString wa = workArea_ + QLatin1Char('.');

    // The person's own details.
    auto* details = new QGridLayout;
    details->setHorizontalSpacing(6);
    details->setVerticalSpacing(4);
    const auto caption = [this](const QString& name, const QString& text) {
        return new inscription(this, name, text);
    };
    txtFIO = new read_textbox(this, QStringLiteral("txtFIO"));
    txtFIO->setControlSource(wa + QStringLiteral("FIO"));
    txtFIO->ValidHook = [this](const Value& v) {
        // A name typed into a row without a sex gives the sex the name tells.
        engine::Alias* a = core::session().alias(workArea_);
        const QString name = v.toString().trimmed();
        if (a && !a->eof() && !name.isEmpty() &&
            a->field(QStringLiteral("Sex")).toString().trimmed().isEmpty()) {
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
                return a->setField(
                    QStringLiteral("BirthDay"),
                    Value::text(d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString()));
            return a->setField(QStringLiteral("BirthDay"), Value::date(d));
        },
        FieldType::Date));
    txtBirthDay->setFixedWidth(txtBirthDay->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) +
                               16);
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
    const auto historyButton = [this](const QString& name, const QString& tip) {
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus); // skipped by Tab, as the other buttons of the window
        b->setFixedWidth(32);
        return b;
    };
    auto* cmdAdress = historyButton(QStringLiteral("cmdAdress"), QStringLiteral("Место жительства"));
    connect(cmdAdress, &QPushButton::clicked, this, [this] { OpenAdress(); });
    QPushButton* empButtons[3] = {historyButton(QStringLiteral("cmdSchool"), QStringLiteral("Занятость")),
                                  historyButton(QStringLiteral("cmdWork"), QStringLiteral("Занятость")),
                                  historyButton(QStringLiteral("cmdDolvn"), QStringLiteral("Занятость"))};
    for (QPushButton* b : empButtons)
        connect(b, &QPushButton::clicked, this, [this] { OpenEmp(); });

    int r = 0;
    details->addWidget(caption(QStringLiteral("lblFIO"), QStringLiteral("Фамилия, имя, отчество")), r, 0);
    details->addWidget(txtFIO, r, 1, 1, 6);
    ++r;
    details->addWidget(caption(QStringLiteral("lblSex"), QStringLiteral("Пол")), r, 0);
    details->addWidget(cboSex, r, 1);
    details->addWidget(caption(QStringLiteral("lblBirthDay"), QStringLiteral("Дата рождения")), r, 2,
                       Qt::AlignRight);
    details->addWidget(txtBirthDay, r, 3);
    details->addWidget(caption(QStringLiteral("lblPhone"),
                               isAdult() ? QStringLiteral("Телефон") : QStringLiteral("телефон")),
                       r, 4, Qt::AlignRight);
    details->addWidget(txtPhone, r, 5, 1, 2);
    ++r;
    details->addWidget(caption(QStringLiteral("lblBirthPlace"), QStringLiteral("Место рождения")), r, 0);
    details->addWidget(txtBirthPlace, r, 1, 1, 6);
    ++r;
    details->addWidget(caption(QStringLiteral("lblAdress"), QStringLiteral("Адрес")), r, 0);
    details->addWidget(txtAdress, r, 1, 1, 5);
    details->addWidget(cmdAdress, r, 6);
    ++r;
    const QString empCaptions[3] = {QStringLiteral("Место учебы"), QStringLiteral("Место работы"),
                                    QStringLiteral("Должность")};
    const QString empNames[3] = {QStringLiteral("lblSchool"), QStringLiteral("lblWork"),
                                 QStringLiteral("lblDolvn")};
    QLineEdit* empBoxes[3] = {txtSchool, txtWork, txtDolvn};
    for (int i = 0; i < 3; ++i, ++r) {
        details->addWidget(caption(empNames[i], empCaptions[i]), r, 0);
        details->addWidget(empBoxes[i], r, 1, 1, 5);
        details->addWidget(empButtons[i], r, 6);
    }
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

    // The buttons beside the details (all skipped by Tab).
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    const auto sideButton = [this, side](const QString& name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        if (!tip.isEmpty()) b->setToolTip(tip);
        side->addWidget(b);
        return b;
    };
    connect(sideButton(QStringLiteral("cmdFotoFace"), QStringLiteral("Фото. (фас)"), QString()),
            &QPushButton::clicked, this, [this] { OpenFoto(true); });
    connect(sideButton(QStringLiteral("cmdFotoProfile"), QStringLiteral("Фото. (профиль)"), QString()),
            &QPushButton::clicked, this, [this] { OpenFoto(false); });
    connect(isAdult() ? sideButton(QStringLiteral("cmdDop"), QStringLiteral("УПК"),
                                   QStringLiteral("Учетно-профилактическая карточка"))
                      : sideButton(QStringLiteral("cmdDop"), QStringLiteral("Доп."),
                                   QStringLiteral("Дополнительная информация")),
            &QPushButton::clicked, this, [this] { OpenCard(); });
    auto* help = new cmdhelp(this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setToolTip(QStringLiteral("Помощь"));
    help->setFocusPolicy(Qt::NoFocus);
    side->addWidget(help);
    side->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(details, 1);
    top->addSpacing(8);
    top->addLayout(side);

    // The grids of the materials and (for an adult) of the children, each with its buttons.
    const auto makeGrid = [this](const QString& name) {
        auto* g = new ogrid(this, name);
        g->SaveColumn = false;
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->aliasModel()->setEditable(false);
        // The grids only show rows: Tab goes on to the next control instead of from cell to cell.
        g->setTabKeyNavigation(false);
        QFont f = g->font();
        f.setBold(true);
        f.setPointSize(kGridFontSize);
        g->setFont(f);
        g->viewport()->installEventFilter(this);
        return g;
    };
    const auto addTo = [](QVBoxLayout* column, QToolButton* b) {
        b->setFocusPolicy(Qt::NoFocus);
        column->addWidget(b);
        return b;
    };
    grdProtokol = makeGrid(QStringLiteral("grdProtokol"));
    grdProtokol->setMinimumHeight(150);
    auto* materialButtons = new QVBoxLayout;
    materialButtons->setSpacing(2);
    connect(addTo(materialButtons,
                  pictureButton(this, QStringLiteral("cmdAddProtokol"), QStringLiteral("Добавить материал"),
                                QStyle::SP_FileDialogNewFolder)),
            &QToolButton::clicked, this, [this] { AddProtokol(); });
    connect(addTo(materialButtons,
                  pictureButton(this, QStringLiteral("cmdEditProtokol"), QStringLiteral("Редактировать"),
                                QStyle::SP_FileDialogDetailedView)),
            &QToolButton::clicked, this, [this] { EditProtokolClick(); });
    connect(addTo(materialButtons, pictureButton(this, QStringLiteral("cmdDeleteProtokol"),
                                                 QStringLiteral("Удалить строку"), QStyle::SP_TrashIcon)),
            &QToolButton::clicked, this, [this] { DeleteProtokol(); });
    connect(addTo(materialButtons, pictureButton(this, QStringLiteral("cmdPrintProtokol"),
                                                 QStringLiteral("Печать"), QStyle::SP_FileIcon)),
            &QToolButton::clicked, this, [this] { PrintProtokol(); });
    materialButtons->addStretch(1);
    auto* materials = new QHBoxLayout;
    materials->addWidget(grdProtokol, 1);
    materials->addLayout(materialButtons);

    OkCancel = new okcancel(this, workArea_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(caption(QStringLiteral("lblProtokol"), QStringLiteral("Правонарушения:")));
    column->addLayout(materials, 3);

    if (isAdult()) {
        grdChildren = makeGrid(QStringLiteral("grdChildren"));
        grdChildren->setMinimumHeight(110);
        auto* childButtons = new QVBoxLayout;
        childButtons->setSpacing(2);
        connect(addTo(childButtons, pictureButton(this, QStringLiteral("cmdAddChildren"),
                                                  QStringLiteral("Добавить ссылку на ребенка"),
                                                  QStyle::SP_FileDialogNewFolder)),
                &QToolButton::clicked, this, [this] { AddChildren(); });
        connect(addTo(childButtons, pictureButton(this, QStringLiteral("cmdSelectChildren"),
                                                  QStringLiteral("Выбор из списка несовершеннолетних"),
                                                  QStyle::SP_FileDialogContentsView)),
                &QToolButton::clicked, this, [this] { SelectChildren(); });
        connect(addTo(childButtons,
                      pictureButton(this, QStringLiteral("cmdEditChildren"), QStringLiteral("Редактировать"),
                                    QStyle::SP_FileDialogDetailedView)),
                &QToolButton::clicked, this, [this] { EditChildrenClick(); });
        connect(addTo(childButtons,
                      pictureButton(this, QStringLiteral("cmdDeleteChildren"),
                                    QStringLiteral("Удалить ссылку на ребенка"), QStyle::SP_TrashIcon)),
                &QToolButton::clicked, this, [this] { DeleteChildren(); });
        childButtons->addStretch(1);
        auto* children = new QHBoxLayout;
        children->addWidget(grdChildren, 1);
        children->addLayout(childButtons);
        column->addWidget(caption(QStringLiteral("lblChildren"), QStringLiteral("Дети:")));
        column->addLayout(children, 2);
    }
    column->addWidget(OkCancel);

    // The natural order: the details row by row, then the grids, then Save and Cancel.
    QWidget* order[] = {txtFIO,
                        cboSex,
                        txtBirthDay,
                        txtPhone,
                        txtBirthPlace,
                        chkOnAccount,
                        txtDateAccount1,
                        txtDateAccount2,
                        edtComm,
                        grdProtokol,
                        grdChildren ? static_cast<QWidget*>(grdChildren) : grdProtokol,
                        OkCancel->cmdOk(),
                        OkCancel->cmdCancel()};
    for (size_t i = 1; i < std::size(order); ++i)
        if (order[i - 1] != order[i]) setTabOrder(order[i - 1], order[i]);
    resize(1040, isAdult() ? 760 : 640);
}

QString ListEditAdult::materialsCursor() const
{
    return isAdult() ? kAdultMaterials : kOtherMaterials;
}

bool ListEditAdult::Init(qint64 id, oform* listWindow)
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
    refreshBound(this);
    ShowProtokol();
    if (isAdult()) ShowChildren();
    txtFIO->setFocus(Qt::OtherFocusReason);
    return true;
}

void ListEditAdult::SeekId()
{
    oform::SeekId();
    if (!isAdult()) return;
    // The link to the minor's record as stored now.
    const QString stored = storedTable(kPerson);
    IdLinkPerson =
        stored.isEmpty()
            ? 0
            : core::session()
                  .scalar(
                      QStringLiteral("SELECT coalesce(\"IdLinkPerson\", 0) FROM %1 WHERE \"Id\" = ? LIMIT 1")
                          .arg(stored),
                      {Value::integer(Id)})
                  .toInt();
}

// --- The grids ---

void ListEditAdult::ShowProtokol(qint64 id)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString protokol = shownTable(kProtokol);
    if (protokol.isEmpty()) return;
    const QString cursor = materialsCursor();
    // The other offender's materials are his own; an adult's include those of his minor's record.
    const QString who = isAdult() ? QStringLiteral("p.\"IdPerson\" = ?1 OR (?2 <> 0 AND p.\"IdPerson\" = ?2)")
                                  : QStringLiteral("p.\"IdPerson\" = ?1");
    const QString sql =
        QStringLiteral("SELECT p.*, %3 AS WidMaterial, %4 AS Statya, %5 AS KomissResh, "
                       "substr(trim(coalesce(p.\"QuorvelText\", '')), 1, 240) AS ShortText "
                       "FROM %1 p WHERE %2 ORDER BY coalesce(p.\"KomissDate\", ''), p.\"Id\"")
            .arg(protokol, who,
                 handbookName(QStringLiteral("HB_ProtokolName"), QStringLiteral("p.\"IdHB_ProtokolName\"")),
                 handbookName(QStringLiteral("HB_Statya"), QStringLiteral("p.\"IdHB_Statya\"")),
                 handbookName(QStringLiteral("HB_Reshenie"), QStringLiteral("p.\"IdHB_Reshenie\"")));
    engine::Schema hints;
    hints.append(Field::make(QStringLiteral("WidMaterial"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("Statya"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("KomissResh"), FieldType::Character, 200));
    hints.append(Field::make(QStringLiteral("ShortText"), FieldType::Memo));
    QVector<Value> params{Value::integer(Id)};
    if (isAdult()) params.append(Value::integer(IdLinkPerson));
    engine::Alias* c = s.query(sql, cursor, params, hints);
    if (!c) {
        core::ui().message(s.lastError(), QStringLiteral("Ошибка"), core::Icon::Stop);
        return;
    }
    c->setBuffering(engine::Buffering::None);
    if (id == 0 || !c->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)}) || !c->found()) c->goTop();
    grdProtokol->setRecordSource(cursor);
    if (grdProtokol->aliasModel()->columns().isEmpty()) {
        grdProtokol->addColumn(cursor + QStringLiteral(".KomissDate"), QStringLiteral("Комис.д"),
                               dateWidth(grdProtokol), 2);
        grdProtokol->addColumn(cursor + QStringLiteral(".WidMaterial"), QStringLiteral("вид материала"), 200);
        grdProtokol->addColumn(cursor + QStringLiteral(".Statya"), QStringLiteral("статья"), 100);
        grdProtokol->addColumn(cursor + QStringLiteral(".KomissResh"), QStringLiteral("Решение комиссии"),
                               200);
        grdProtokol->addColumn(cursor + QStringLiteral(".ShortText"),
                               QStringLiteral("Существо правонарушения"), 450);
    }
    grdProtokol->Refresh();
}

void ListEditAdult::ShowChildren(qint64 id)
{
    if (!grdChildren) return;
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString links = shownTable(kAdultChildren);
    const QString persons = shownTable(kPerson);
    if (links.isEmpty() || persons.isEmpty()) return;
    const QString sql =
        QStringLiteral(
            "SELECT ac.\"Id\" AS Id, ac.\"IdAdult\" AS IdAdult, ac.\"IdChildren\" AS IdChildren, "
            "coalesce(pe.\"FIO\", '') AS FIO, %3 AS Birthday, %4 AS School "
            "FROM %1 ac LEFT JOIN %2 pe ON ac.\"IdChildren\" <> 0 AND pe.\"Id\" = ac.\"IdChildren\" "
            "WHERE ac.\"IdAdult\" = ? ORDER BY ac.rowid")
            .arg(links, persons,
                 QStringLiteral("coalesce(%1, '')").arg(dottedBirthDay(QStringLiteral("pe.\"BirthDay\""))),
                 handbookName(QStringLiteral("HB_School"), QStringLiteral("pe.\"IdHB_School\"")));
    engine::Schema hints;
    hints.append(Field::make(QStringLiteral("FIO"), FieldType::Character, 100));
    hints.append(Field::make(QStringLiteral("Birthday"), FieldType::Character, 10));
    hints.append(Field::make(QStringLiteral("School"), FieldType::Character, 200));
    engine::Alias* c = s.query(sql, kChildren, {Value::integer(Id)}, hints);
    if (!c) {
        core::ui().message(s.lastError(), QStringLiteral("Ошибка"), core::Icon::Stop);
        return;
    }
    c->setBuffering(engine::Buffering::None);
    if (id == 0 || !c->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)}) || !c->found()) c->goTop();
    grdChildren->setRecordSource(kChildren);
    if (grdChildren->aliasModel()->columns().isEmpty()) {
        grdChildren->addColumn(kChildren + QStringLiteral(".FIO"), QStringLiteral("ФИО"), 200);
        grdChildren->addColumn(kChildren + QStringLiteral(".Birthday"), QStringLiteral("д.рожд"),
                               dateWidth(grdChildren), 2);
        grdChildren->addColumn(kChildren + QStringLiteral(".School"), QStringLiteral("занятость"), 130);
    }
    grdChildren->Refresh();
}

qint64 ListEditAdult::currentMaterial() const
{
    engine::Alias* c = core::session().alias(materialsCursor());
    return c && !c->eof() ? c->field(kId).toInt() : 0;
}

qint64 ListEditAdult::currentLink() const
{
    engine::Alias* c = grdChildren ? core::session().alias(kChildren) : nullptr;
    return c && !c->eof() ? c->field(kId).toInt() : 0;
}

qint64 ListEditAdult::currentLinkMinor() const
{
    engine::Alias* c = grdChildren ? core::session().alias(kChildren) : nullptr;
    return c && !c->eof() ? c->field(QStringLiteral("IdChildren")).toInt() : 0;
}

bool ListEditAdult::markDeleted(const QString& table, qint64 id)
{
    const QString name = openWorkArea(table, this, id);
    engine::Alias* a = name.isEmpty() ? nullptr : core::session().alias(name);
    if (!a || a->eof() || a->field(kId).toInt() != id) return false;
    return a->deleteRow() && core::UpdateRecord(*a);
}

// --- Materials ---

void ListEditAdult::EditProtokol(bool added)
{
    if (windowExists(kMaterialWindow)) {
        core::ui().beep();
        return;
    }
    const qint64 material = currentMaterial();
    if (material == 0) return;
    QPointer<ListEditAdult> self(this);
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

void ListEditAdult::AddProtokol()
{
    qint64 material = 0;
    {
        engine::Session::SelectGuard guard(core::session());
        material =
            core::NewRecord(kProtokol, kPerson, Id, QStringLiteral("Children"), QString::number(kind_));
    }
    if (material == 0) return;
    ShowProtokol(material);
    EditProtokol(true);
    ShowProtokol(material);
    grdProtokol->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditAdult::EditProtokolClick()
{
    const qint64 material = currentMaterial();
    if (material == 0) return;
    EditProtokol(false);
    ShowProtokol(material);
    grdProtokol->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditAdult::DeleteProtokol()
{
    const qint64 material = currentMaterial();
    if (material == 0) return;
    if (core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, true)) {
        markDeleted(kProtokol, material);
        ShowProtokol();
    }
    grdProtokol->setFocus(Qt::OtherFocusReason);
}

void ListEditAdult::PrintProtokol()
{
    const qint64 material = currentMaterial();
    QString root = core::globals().pcPath;
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\'))) root += QLatin1Char('/');
    const QString folder = core::resolveCase(root + QStringLiteral("Шаблоны/") + kMaterialTemplates);
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.dot"), QStringLiteral("*.dotx"), QStringLiteral("*.ott"), QStringLiteral("*.doc"),
         QStringLiteral("*.docx"), QStringLiteral("*.odt")},
        QDir::Files, QDir::Name | QDir::IgnoreCase);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuPrintProtokol"));
    QHash<QAction*, QString> templates;
    for (const QFileInfo& f : files)
        if (!f.completeBaseName().isEmpty())
            templates.insert(menu.addAction(f.completeBaseName()), f.fileName());
    QPointer<ListEditAdult> self(this);
    QAction* chosen = templates.isEmpty() ? nullptr : menu.exec(QCursor::pos());
    if (!self) return;
    if (chosen && material != 0)
        runCommand(QStringLiteral("prnPostanovil"),
                   {material, kMaterialTemplates + QLatin1Char('\\') + templates.value(chosen)});
    grdProtokol->setFocus(Qt::OtherFocusReason);
}

// --- Children ---

bool ListEditAdult::minorLinked(qint64 minor, qint64 exceptLink) const
{
    const QString links = storedTable(kAdultChildren);
    if (links.isEmpty() || minor == 0) return false;
    return core::session()
               .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND \"IdAdult\" = ? AND "
                                      "\"IdChildren\" = ? AND \"Id\" <> ?")
                           .arg(links),
                       {Value::integer(Id), Value::integer(minor), Value::integer(exceptLink)})
               .toInt() > 0;
}

qint64 ListEditAdult::pickMinor(qint64 current)
{
    // The minors' list as a picker, standing on the link's minor: its choice lands in the
    // receiver's value, its cancel leaves the value as it was.
    QWidget receiver;
    receiver.setObjectName(QStringLiteral("pickMinor"));
    receiver.setProperty("Value", current);
    QPointer<ListEditAdult> self(this);
    openForm(kMinorPicker, {QVariant::fromValue<QObject*>(&receiver), kId});
    if (!self) return 0;
    return receiver.property("Value").toLongLong();
}

void ListEditAdult::AddChildren()
{
    if (!grdChildren) return;
    // The minor is chosen first: a cancelled pick leaves no link without a minor.
    const qint64 minor = pickMinor(0);
    if (minor != 0) {
        if (minorLinked(minor, 0)) {
            core::ui().message(kAlreadyLinked, kAttention, core::Icon::Exclamation);
        } else {
            qint64 link = 0;
            {
                engine::Session::SelectGuard guard(core::session());
                link = core::NewRecord(kAdultChildren, QString(), 0, QStringLiteral("IdAdult,IdChildren"),
                                       QStringLiteral("%1,%2").arg(Id).arg(minor));
            }
            if (link != 0) ShowChildren(link);
        }
    }
    grdChildren->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditAdult::SelectChildren()
{
    const qint64 link = currentLink();
    if (link == 0) return;
    const qint64 before = currentLinkMinor();
    const qint64 minor = pickMinor(before);
    if (minor != 0 && minor != before) {
        if (minorLinked(minor, link)) {
            core::ui().message(kAlreadyLinked, kAttention, core::Icon::Exclamation);
        } else {
            const QString name = openWorkArea(kAdultChildren, this, link);
            engine::Alias* a = name.isEmpty() ? nullptr : core::session().alias(name);
            if (a && !a->eof() && a->field(kId).toInt() == link &&
                a->setField(QStringLiteral("IdChildren"), Value::integer(minor)))
                core::UpdateRecord(*a);
        }
    }
    ShowChildren(link);
    grdChildren->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditAdult::EditChildren()
{
    if (windowExists(kMinorWindow)) {
        core::ui().beep();
        return;
    }
    const qint64 minor = currentLinkMinor();
    if (minor == 0) return;
    openForm(kMinorEditor, {minor});
}

void ListEditAdult::EditChildrenClick()
{
    const qint64 link = currentLink();
    if (link == 0 || currentLinkMinor() == 0) return;
    QPointer<ListEditAdult> self(this);
    EditChildren();
    if (!self) return;
    ShowChildren(link);
    grdChildren->setFocus(Qt::OtherFocusReason);
    SeekId();
}

void ListEditAdult::DeleteChildren()
{
    const qint64 link = currentLink();
    if (link == 0) return;
    if (core::ui().question(kDeleteQuestion, kQuestionTitle, core::Icon::Question, true)) {
        markDeleted(kAdultChildren, link);
        ShowChildren();
    }
    grdChildren->setFocus(Qt::OtherFocusReason);
}

// --- Address, employment and the other windows ---

void ListEditAdult::ShowAdress()
{
    // The box shows "Адрес не задан" for a person without an address, but the row receives only
    // a real address: the text shown is never stored as one.
    txtAdress->setText(core::GetAdress(double(Id)).trimmed());
    txtAdress->setCursorPosition(0);
    engine::Alias* a = core::session().alias(workArea_);
    if (!a || a->eof() || a->field(kId).toInt() != Id) return;
    const QString copy = core::personCopies(Id).adress;
    if (a->field(QStringLiteral("Adress")).toString().trimmed() != copy)
        a->setField(QStringLiteral("Adress"), Value::text(copy));
}

void ListEditAdult::ShowEmp()
{
    txtSchool->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("School")).trimmed());
    txtWork->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("Work")).trimmed());
    txtDolvn->setText(core::GetEmp(double(Id), QDate(), QStringLiteral("Dolvn")).trimmed());
}

// The histories write the person's copies into this window's work area, as a pending change that
// "Сохранить" stores and "Отмена" drops.
void ListEditAdult::OpenAdress()
{
    if (!commitFocusedEdit(this)) return;
    QPointer<ListEditAdult> self(this);
    openForm(QStringLiteral("ListAdress"), {Id, workArea_});
    if (!self) return;
    SeekId();
    ShowAdress();
}

void ListEditAdult::OpenEmp()
{
    if (!commitFocusedEdit(this)) return;
    QPointer<ListEditAdult> self(this);
    openForm(QStringLiteral("ListEmp"), {Id, workArea_});
    if (!self) return;
    SeekId();
    ShowEmp();
}

void ListEditAdult::OpenFoto(bool face)
{
    if (!commitFocusedEdit(this)) return;
    openForm(QStringLiteral("Foto"),
             {workArea_, face ? QStringLiteral("Foto_Face") : QStringLiteral("Foto_Profile"),
              face ? kFotoFaceCaption : kFotoProfileCaption});
}

void ListEditAdult::OpenCard()
{
    if (!commitFocusedEdit(this)) return;
    QPointer<ListEditAdult> self(this);
    openForm(QStringLiteral("ListEditDop"), {Id, workArea_});
    if (!self) return;
    SeekId();
    refreshBound(this);
}

bool ListEditAdult::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(e);
        for (ogrid* g : {grdProtokol, grdChildren}) {
            if (!g || watched != g->viewport()) continue;
            const QModelIndex at = g->indexAt(me->position().toPoint());
            if (me->button() != Qt::LeftButton || !at.isValid()) return true;
            if (at != g->currentIndex()) g->setCurrentIndex(at);
            if (g == grdProtokol)
                EditProtokolClick();
            else
                EditChildrenClick();
            return true;
        }
    }
    return oform::eventFilter(watched, e);
}

} // namespace ui
