/*
 * Edits one material in a work area of its own. The bound controls write pending values into that
 * row, while the extra attributes wait in a map until storeRekvizit writes them to their own
 * table. Choosing a person refreshes the read-only person block, rebuilds the cursor of possible
 * payers and drops a payer who is not in it; the row's kind decides which payer and child fields
 * are shown. Saving and leaving must both look at the two stores, the row and the map, since a
 * change in one is not seen in the other.
 */
#include "ui/records/ProtokolEdit.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "core/records/CaseQueries.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/select.h"
#include "ui/forms/okcancel.h"
#include "ui/forms/workarea.h"
#include "ui/records/ProtokolBoxes.h"
#include "ui/records/ProtokolList.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

using engine::Value;

const QString kProtokol = QStringLiteral("Protokol");
const QString kPerson = QStringLiteral("Person");
const QString kRekvizit = QStringLiteral("Rekvizit");
const QString kAttributes = QStringLiteral("HB_Rekvizit");

// The name a table has in SQL text, taken from its open alias. An empty result means the alias is
// not open, and callers must test for that before they build a query with it.
QString storage(const QString& alias)
{
    engine::Alias* a = core::session().alias(alias);
    return a ? a->container()->storageName(a->tableName()) : QString();
}

// The rows of a query as values, the caller's selected table kept.
QVector<QVector<Value>> rowsOf(const QString& sql, const QVector<Value>& params = {})
{
    return lookup::rows(sql, params);
}

// A multi-line box about three lines high.
read_editbox* memoBox(QWidget* parent, const QString& area, const QString& field, int lines = 3)
{
    auto* e = new read_editbox(parent, QStringLiteral("edt") + field);
    e->setControlSource(area + QLatin1Char('.') + field);
    e->setTabChangesFocus(true);
    const int line = e->fontMetrics().lineSpacing();
    // Lines times line spacing, plus the document margin and the frame at both edges, and 2 pixels
    // to spare. Three lines of 16 pixels with a margin of 4 and a frame of 1 give 48 + 8 + 2 + 2 =
    // 60.
    e->setFixedHeight(line * lines + 2 * int(e->document()->documentMargin()) + 2 * e->frameWidth() + 2);
    e->setMinimumWidth(220);
    return e;
}

read_textbox* textBox(QWidget* parent, const QString& area, const QString& field)
{
    auto* t = new read_textbox(parent, QStringLiteral("txt") + field);
    t->setControlSource(area + QLatin1Char('.') + field);
    return t;
}

// A template so that the hearing date can be a LeaveBox while the other dates stay plain boxes.
// The width is measured on a date with one digit too many, which leaves room for the caret.
template <class Box = read_textbox> Box* dateBox(QWidget* parent, const QString& area, const QString& field)
{
    auto* t = new Box(parent, QStringLiteral("txt") + field);
    t->setControlSource(area + QLatin1Char('.') + field);
    t->setFixedWidth(t->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    return t;
}

chk* checkBox(QWidget* parent, const QString& area, const QString& field, const QString& caption)
{
    auto* c = new chk(parent, QStringLiteral("chk") + field, caption);
    c->setControlSource(area + QLatin1Char('.') + field);
    return c;
}

// A box that stores the Id of a handbook row in the material's field and shows the row's Name. The
// object name drops the first three characters of the table, so HB_From gives selFrom; a table
// without a prefix of that length would lose part of its name.
select* lookupBox(QWidget* parent, const QString& area, const QString& table, const QString& field)
{
    auto* l = new select(parent, QStringLiteral("sel") + table.mid(3));
    l->Table_Out = table;
    l->Field_In = area + QLatin1Char('.') + field;
    l->Field_Out = QStringLiteral("Id");
    l->Field_Show = QStringLiteral("!Name");
    l->Form_Name = QStringLiteral("HandBook");
    l->setMinimumWidth(220);
    return l;
}

QLabel* caption(QWidget* parent, const QString& text, const QString& name = QString())
{
    return new inscription(parent, name, text);
}

QLabel* heading(QWidget* parent, const QString& text)
{
    QLabel* l = caption(parent, text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The four characters of a time as the box shows it ("12 : 30" -> "1230"); blanks stay.
QString timeDigits(const QString& shown)
{
    // Padding to 7 characters makes the fixed positions valid for short text. Positions 0-1 hold
    // the hours and 5-6 the minutes; the " : " between them is skipped. A box with no digits gives
    // an empty string and not four blanks.
    const QString padded = shown.leftJustified(7, QLatin1Char(' '));
    const QString digits = padded.mid(0, 2) + padded.mid(5, 2);
    return digits.trimmed().isEmpty() ? QString() : digits;
}

// The birth date of the picker's rows as dd.mm.yyyy, whether stored as a date or as ddmmyyyy.
const QString kBirthShown = QStringLiteral(
    "CASE WHEN length(!BirthDay) = 10 THEN substr(!BirthDay'9'2) || char(46) || substr(!BirthDay'6'2) || "
    "char(46) || "
    "substr(!BirthDay'1'4) WHEN length(!BirthDay) = 8 THEN substr(!BirthDay'1'2) || char(46) || "
    "substr(!BirthDay'3'2) || char(46) || substr(!BirthDay'5'4) ELSE NULL END");

} // namespace

// The work area is opened first because the bindings below are made from its name. Controls
// follow, then the buttons and the size, and the data is shown last, when the members that
// refreshAll touches exist. If the area could not be opened the window is still built, and
// openListEditProtokol checks for that before showing it.
ListEditProtokol::ListEditProtokol(qint64 id, oform* list, QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    setModal(true);
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
    deferOpeningSteps();
    Id = id;
    RefFormParent = list;
    area_ = openWorkArea(kProtokol, this, id);
    const QString a = area_;

    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("cntPage"));
    auto* columns = new QHBoxLayout(page_);
    columns->setContentsMargins(6, 6, 6, 6);
    columns->setSpacing(12);

    // --- left: the person, the material, the offence ---
    auto* left = new QGridLayout;
    left->setHorizontalSpacing(6);
    left->setVerticalSpacing(4);
    left->setColumnStretch(1, 1);
    int row = 0;
    auto* personBox = new QGroupBox(page_);
    personBox->setObjectName(QStringLiteral("grpPerson"));
    auto* pg = new QGridLayout(personBox);
    pg->setContentsMargins(6, 6, 6, 6);
    pg->setVerticalSpacing(3);
    const QStringList personCaptions{QStringLiteral("Фамилия, имя, отчество"),
                                     QStringLiteral("Пол"),
                                     QStringLiteral("Д.рождения"),
                                     QStringLiteral("Место учебы / работы"),
                                     QStringLiteral("Адрес регистрации"),
                                     QStringLiteral("Тел.")};
    // The order is fixed: name, sex, birth date, school or work, address, phone. The captions
    // above, the layout below and RefreshPerson all address the boxes by these indexes, so an
    // entry moved here must be moved there as well.
    const QStringList personNames{QStringLiteral("txtFIO"),      QStringLiteral("txtSex"),
                                  QStringLiteral("txtBirthDay"), QStringLiteral("txtWork"),
                                  QStringLiteral("txtAdress"),   QStringLiteral("txtPhone")};
    for (int i = 0; i < personCaptions.size(); ++i) {
        auto* box = new read_textbox(personBox, personNames.at(i));
        // The boxes have no binding. They show data of another table, which RefreshPerson fills
        // in, and they cannot be typed into.
        box->setEnabled(false);
        person_ << box;
    }
    auto* choose = new PictureButton(personBox);
    choose->setObjectName(QStringLiteral("cmdChoose"));
    choose->setPicture(QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView);
    choose->setToolTip(kChooseTip);
    connect(choose, &QPushButton::clicked, this, [this] { ChoosePerson(); });
    pg->addWidget(caption(personBox, personCaptions.at(0)), 0, 0);
    pg->addWidget(person_.at(0), 0, 1, 1, 3);
    pg->addWidget(choose, 0, 4);
    pg->addWidget(caption(personBox, personCaptions.at(1)), 1, 0);
    person_.at(1)->setFixedWidth(40);
    auto* sexRow = new QHBoxLayout;
    sexRow->setSpacing(6);
    sexRow->addWidget(person_.at(1));
    sexRow->addWidget(caption(personBox, personCaptions.at(2)));
    person_.at(2)->setFixedWidth(
        person_.at(2)->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    sexRow->addWidget(person_.at(2));
    sexRow->addWidget(caption(personBox, personCaptions.at(5)));
    sexRow->addWidget(person_.at(5), 1);
    pg->addLayout(sexRow, 1, 1, 1, 4);
    pg->addWidget(caption(personBox, personCaptions.at(3)), 2, 0);
    pg->addWidget(person_.at(3), 2, 1, 1, 4);
    pg->addWidget(caption(personBox, personCaptions.at(4)), 3, 0);
    pg->addWidget(person_.at(4), 3, 1, 1, 4);
    pg->setColumnStretch(1, 1);
    left->addWidget(personBox, row++, 0, 1, 2);

    // Adds a caption and its control as one grid row and moves the caller's row counter on.
    // Captions of multi-line boxes stand at the top, beside the first line of text.
    const auto line = [&](QGridLayout* g, int& r, const QString& text, QWidget* w) {
        const Qt::Alignment at = qobject_cast<read_editbox*>(w) ? Qt::AlignTop : Qt::AlignVCenter;
        g->addWidget(caption(page_, text), r, 0, at);
        g->addWidget(w, r, 1);
        ++r;
    };
    // Puts two captioned controls in one grid row. The row counter is taken by reference here too,
    // so calls must stay in the order the rows are to appear.
    const auto pairLine = [&](QGridLayout* g, int& r, const QString& c1, QWidget* w1, const QString& c2,
                              QWidget* w2) {
        g->addWidget(caption(page_, c1), r, 0);
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        h->addWidget(w1);
        h->addSpacing(8);
        h->addWidget(caption(page_, c2));
        h->addWidget(w2);
        h->addStretch(1);
        g->addLayout(h, r, 1);
        ++r;
    };
    line(left, row, QStringLiteral("Вид материала"),
         lookupBox(page_, a, QStringLiteral("HB_ProtokolName"), QStringLiteral("IdHB_ProtokolName")));
    {
        read_textbox* number = textBox(page_, a, QStringLiteral("ProtokolNomer"));
        number->setFixedWidth(140);
        pairLine(left, row, QStringLiteral("Номер"), number, QStringLiteral("Дата"),
                 dateBox(page_, a, QStringLiteral("ProtokolDate")));
    }
    line(left, row, QStringLiteral("Откуда"),
         lookupBox(page_, a, QStringLiteral("HB_From"), QStringLiteral("IdHB_From")));
    line(left, row, QStringLiteral("Комментарий"), memoBox(page_, a, QStringLiteral("ProtokolComm"), 2));
    left->addWidget(heading(page_, QStringLiteral("Правонарушение:")), row++, 0, 1, 2);
    {
        time_ = new read_textbox(page_, QStringLiteral("txtQuorvelTime"));
        time_->setRightClickEnabled(false);
        time_->setFixedWidth(time_->fontMetrics().horizontalAdvance(QStringLiteral("00 : 000")) + 16);
        QPointer<read_textbox> box = time_;
        // The field holds four bare characters, "1230", while the box shows "12 : 30", so a plain
        // control source would not do. The getter gives the stored characters for the mask to
        // spread out, and the setter packs the shown text again with timeDigits.
        time_->setBinding(Binding::custom(
            [this] {
                engine::Alias* p = area();
                return p && !p->eof() ? Value::text(p->field(QStringLiteral("QuorvelTime")).toString())
                                      : Value::text(QString());
            },
            [this, box](const Value& v) {
                engine::Alias* p = area();
                if (!p || p->eof()) return false;
                // Reads the box's shown text, where each digit keeps its place in the mask. The
                // guarded pointer covers a box that is already gone; then the value passed in is
                // used.
                const QString digits = timeDigits(box ? box->displayText() : v.toString());
                return p->setField(QStringLiteral("QuorvelTime"), Value::text(digits));
            },
            engine::FieldType::Character));
        // The mask after the binding: binding a box sets the mask of its type.
        time_->setInputMask(QStringLiteral("99 : 99"));
        // Checks the shown text and not the value, because checkTime expects the mask's layout
        // with the minutes at position 5.
        time_->ValidHook = [this](const Value&) { return checkTime(time_->displayText()); };
        pairLine(left, row, QStringLiteral("Дата"), dateBox(page_, a, QStringLiteral("QuorvelDate")),
                 QStringLiteral("Время"), time_);
    }
    line(left, row, QStringLiteral("Место"), memoBox(page_, a, QStringLiteral("QuorvelMesto"), 2));
    line(left, row, QStringLiteral("Статья"),
         lookupBox(page_, a, QStringLiteral("HB_Statya"), QStringLiteral("IdHB_Statya")));
    left->addWidget(caption(page_, QStringLiteral("Существо правонарушения:")), row++, 0, 1, 2);
    left->addWidget(memoBox(page_, a, QStringLiteral("QuorvelText"), 3), row++, 0, 1, 2);
    left->addWidget(caption(page_, QStringLiteral("Прилагаемые материалы:")), row++, 0, 1, 2);
    left->addWidget(memoBox(page_, a, QStringLiteral("DopDokum"), 2), row++, 0, 1, 2);
    {
        auto* flags = new QHBoxLayout;
        flags->addWidget(checkBox(page_, a, QStringLiteral("Attract1"), QStringLiteral("Ранее привлекался")));
        flags->addWidget(checkBox(page_, a, QStringLiteral("Attract2"), QStringLiteral("Ранее обсуждался")));
        flags->addWidget(checkBox(page_, a, QStringLiteral("NoSign"), QStringLiteral("Отказ от подписи")));
        flags->addStretch(1);
        left->addLayout(flags, row++, 0, 1, 2);
    }
    left->setRowStretch(row, 1);

    // --- right: the commission ---
    auto* right = new QGridLayout;
    right->setHorizontalSpacing(6);
    right->setVerticalSpacing(4);
    right->setColumnStretch(1, 1);
    row = 0;
    right->addWidget(heading(page_, QStringLiteral("Комиссия:")), row++, 0, 1, 2);
    line(right, row, QStringLiteral("Дата определения"),
         dateBox(page_, a, QStringLiteral("KomissOpredelil")));
    {
        auto* hearing = dateBox<LeaveBox>(page_, a, QStringLiteral("KomissDate"));
        // Runs once the box has handed its value over, so hearingLeft can read the new date from
        // the row.
        hearing->AfterLeave = [this](const Value& before) { hearingLeft(before); };
        read_textbox* number = textBox(page_, a, QStringLiteral("KomissNomer"));
        number->setFixedWidth(140);
        pairLine(right, row, QStringLiteral("Дата комис."), hearing, QStringLiteral("№ пост."), number);
    }
    line(right, row, QStringLiteral("Присутствовали:"), memoBox(page_, a, QStringLiteral("Appear"), 2));
    line(right, row, QStringLiteral("Отягчающие обстоятельства"),
         memoBox(page_, a, QStringLiteral("Burden"), 2));
    line(right, row, QStringLiteral("Смягчающие обстоятельства"),
         memoBox(page_, a, QStringLiteral("Softening"), 2));
    line(right, row, QStringLiteral("Предлагаемые комиссией меры"),
         memoBox(page_, a, QStringLiteral("KomissMera"), 2));
    line(right, row, QStringLiteral("Комиссия постановляет:"),
         lookupBox(page_, a, QStringLiteral("HB_Reshenie"), QStringLiteral("IdHB_Reshenie")));
    line(right, row, QStringLiteral("Решение вступает в силу"), dateBox(page_, a, QStringLiteral("DBegin")));
    {
        read_textbox* sum = textBox(page_, a, QStringLiteral("Summa"));
        sum->setFixedWidth(140);
        sum->setAlignment(Qt::AlignRight);
        pairLine(right, row, QStringLiteral("Сумма штрафа"), sum, QStringLiteral("Дата оплаты"),
                 dateBox(page_, a, QStringLiteral("OplataDate")));
    }
    line(right, row, QStringLiteral("Оплата"),
         lookupBox(page_, a, QStringLiteral("HB_Oplata"), QStringLiteral("IdHB_Oplata")));
    noZarplata_ = checkBox(page_, a, QStringLiteral("NoZarplata"),
                           QStringLiteral("Не имеет самостоятельного заработка"));
    right->addWidget(noZarplata_, row++, 0, 1, 2);
    // The payer lines follow the flag at once, before anything is saved. applyKindRules uses the
    // payer and child controls made further down, so nothing may toggle this box until they exist.
    connect(noZarplata_, &QCheckBox::toggled, this, [this] { applyKindRules(); });
    payerCaption_ =
        caption(page_, QStringLiteral("Определение взыскания штрафа:"), QStringLiteral("lblParent"));
    // Set up by hand and not by lookupBox, as it picks from Person by FIO and opens no handbook.
    // Its filter is set in SelectAdult, which must run again whenever the material's person
    // changes.
    payer_ = new select(page_, QStringLiteral("selParent"));
    payer_->Table_Out = kPerson;
    payer_->Field_In = a + QStringLiteral(".IdParent");
    payer_->Field_Out = QStringLiteral("Id");
    payer_->Field_Show = QStringLiteral("!FIO");
    payer_->Form_Name = QString();
    payer_->Field_Select = QStringLiteral("Id,FIO");
    payer_->Form_Field_Show = QStringLiteral("!FIO");
    payer_->Field_Index = QStringLiteral("FIO");
    payer_->Form_Column_Length = QStringLiteral("400,");
    payer_->Form_Header_Caption = QStringLiteral("ФИО");
    payer_->MessageNotFound = kPayerNotLinked;
    payer_->setMinimumWidth(220);
    right->addWidget(payerCaption_, row, 0);
    right->addWidget(payer_, row++, 1);
    {
        select* makeFor = lookupBox(page_, a, QStringLiteral("HB_MakeFor"), QStringLiteral("IdHB_MakeFor"));
        line(right, row, QStringLiteral("Направлено"), makeFor);
    }
    line(right, row, QStringLiteral("Дата направления"),
         dateBox(page_, a, QStringLiteral("KomissMakeForDate")));
    childCaption_ = caption(page_, QStringLiteral("ФИО сына / дочери"), QStringLiteral("lblFIOChildren"));
    child_ = textBox(page_, a, QStringLiteral("FIOChildren"));
    right->addWidget(childCaption_, row, 0);
    right->addWidget(child_, row++, 1);
    line(right, row, QStringLiteral("Комментарий"), memoBox(page_, a, QStringLiteral("CommProtokol"), 2));
    pairLine(right, row, QStringLiteral("Протест прокуратуры"),
             dateBox(page_, a, QStringLiteral("ProtestDate")), QString(),
             checkBox(page_, a, QStringLiteral("ProtestOk"), QStringLiteral("удовлетворен")));
    pairLine(right, row, QStringLiteral("Жалоба"), dateBox(page_, a, QStringLiteral("ComplaintDate")),
             QString(), checkBox(page_, a, QStringLiteral("ComplaintOk"), QStringLiteral("удовлетворена")));
    right->setRowStretch(row, 1);

    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrPage"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(page_);

    // --- the buttons; Tab passes over the three on the left ---
    auto* buttons = new QHBoxLayout;
    auto* dop = new QPushButton(QStringLiteral("Доп."), this);
    dop->setObjectName(QStringLiteral("cmdDop"));
    dop->setToolTip(kDopTip);
    auto* files = new QPushButton(QStringLiteral("Документы"), this);
    files->setObjectName(QStringLiteral("cmdFiles"));
    files->setToolTip(kFilesTip);
    auto* help = new cmdhelp(this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton* b : {static_cast<QPushButton*>(dop), static_cast<QPushButton*>(files),
                           static_cast<QPushButton*>(help)}) {
        // Click focus keeps these buttons out of the Tab order, and without autoDefault the Enter
        // key does not press them.
        b->setFocusPolicy(Qt::ClickFocus);
        b->setAutoDefault(false);
    }
    connect(dop, &QPushButton::clicked, this, [this] { OpenDop(); });
    connect(files, &QPushButton::clicked, this, [this] { OpenFiles(); });
    OkCancel = new okcancel(this, a, QStringLiteral("OkCancel"));
    OkCancel->SaveAction = [this] { Save(); };
    OkCancel->CancelAction = [this] {
        // Release is called only after confirmLeave agrees; a refusal leaves the window open with
        // its changes.
        if (confirmLeave()) Release();
        return true;
    };
    buttons->addWidget(dop);
    buttons->addWidget(files);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(OkCancel);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 6);
    outer->addWidget(scroll_, 1);
    outer->addLayout(buttons);

    // A window of fixed size: its design, or what the main window leaves of it (then scrolled).
    QSize designed = page_->sizeHint() + QSize(12, buttons->sizeHint().height() + 20);
    if (QWidget* main = mainWindow()) designed = designed.boundedTo(main->size());
    setFixedSize(designed);

    // The payer filter has to be in place before the bound controls are refreshed, since the payer
    // box looks its name up among the linked adults.
    SelectAdult();
    refreshAll();
}

// Looked up by name at each call and not kept as a pointer, so a work area that has been closed
// gives nullptr and not a dangling pointer. Callers must also test eof before they read a field.
engine::Alias* ListEditProtokol::area() const
{
    return core::session().alias(area_);
}

// The row's Children value, or 0 when there is no row or no kind has been set yet. The code here
// tells 1 and 2 apart from 0.
int ListEditProtokol::kind() const
{
    engine::Alias* p = area();
    return p && !p->eof() ? int(p->field(QStringLiteral("Children")).toInt()) : 0;
}

// The order matters: applyKindRules reads the state of the "no earnings" box, which refreshBound
// has just loaded from the row.
void ListEditProtokol::refreshAll()
{
    refreshBound(this);
    applyKindRules();
    RefreshPerson();
}

// Kind 1 shows the flag, and the payer too once the flag is ticked. Kind 2 shows the child's name
// instead, and kind 0 shows none of them. Hiding a control does not clear its field, so a value
// entered earlier stays in the row.
void ListEditProtokol::applyKindRules()
{
    const int k = kind();
    noZarplata_->setVisible(k == 1);
    const bool payer = k == 1 && noZarplata_->isChecked();
    payerCaption_->setVisible(payer);
    payer_->setVisible(payer);
    childCaption_->setVisible(k == 2);
    child_->setVisible(k == 2);
}

// Fills the six person boxes from the person's stored row. With no argument value, 0, the person
// of the material is taken. When there is no person, or the query finds nothing, the boxes are
// emptied, because the blank list is written to them at the end in any case.
void ListEditProtokol::RefreshPerson(qint64 person)
{
    engine::Alias* p = area();
    if (person == 0 && p && !p->eof()) person = p->field(QStringLiteral("IdPerson")).toInt();
    QStringList shown(6);
    const QString table = storage(kPerson);
    if (person != 0 && !table.isEmpty()) {
        const QString school = storage(QStringLiteral("HB_School"));
        const QString work = storage(QStringLiteral("HB_Work"));
        // When the handbook is not open, the constant '' takes the place of the subquery, so the
        // column count and the indexes used below stay the same. The subquery gives NULL for a
        // person with no school set.
        const QString schoolName =
            school.isEmpty()
                ? QStringLiteral("''")
                : QStringLiteral("(SELECT trim(s.\"Name\") FROM %1 s WHERE s.\"Id\" = p.\"IdHB_School\" "
                                 "AND coalesce(p.\"IdHB_School\", 0) <> 0 LIMIT 1)")
                      .arg(school);
        const QString workName =
            work.isEmpty()
                ? QStringLiteral("''")
                : QStringLiteral("(SELECT trim(w.\"Name\") FROM %1 w WHERE w.\"Id\" = p.\"IdHB_Work\" "
                                 "AND coalesce(p.\"IdHB_Work\", 0) <> 0 LIMIT 1)")
                      .arg(work);
        // Deleted rows are not filtered out but sorted last, so a material whose person has been
        // deleted still shows that person, and a live row with the same Id wins.
        const auto got = rowsOf(
            QStringLiteral("SELECT p.\"FIO\", p.\"Sex\", p.\"BirthDay\", %1, %2, p.\"Phone\" FROM %3 p "
                           "WHERE p.\"Id\" = ? ORDER BY p._deleted, p.rowid LIMIT 1")
                .arg(schoolName, workName, table),
            {Value::integer(person)});
        if (!got.isEmpty()) {
            const QVector<Value>& r = got.first();
            shown[0] = r.at(0).toString().trimmed();
            shown[1] = r.at(1).toString().trimmed();
            // A stored date reads back as its ISO text; eight digits of text stay as they are.
            const QString birth = r.at(2).toString().trimmed();
            shown[2] = birth.size() == 10 && birth.at(4) == QLatin1Char('-')
                           ? core::birthDayText(Value::date(engine::dateFromIso(birth)))
                           : core::birthDayText(r.at(2));
            // School and work share one box; the outer trim removes the joining space when one of
            // them is empty.
            shown[3] =
                (r.at(3).toString().trimmed() + QLatin1Char(' ') + r.at(4).toString().trimmed()).trimmed();
            // The address is asked for as of the hearing date, which is why hearingLeft refreshes
            // this block as well. A missing date is passed on as a null QDate.
            const QDate hearing = p && !p->eof() ? p->field(QStringLiteral("KomissDate")).toDate() : QDate();
            shown[4] = core::GetAdress(double(person), hearing);
            shown[5] = r.at(5).toString().trimmed();
        }
    }
    for (int i = 0; i < person_.size(); ++i) {
        person_.at(i)->setText(shown.at(i));
        // setText leaves the cursor at the end, and a long name or address would then show its
        // tail.
        person_.at(i)->setCursorPosition(0);
    }
}

// Rebuilds the cursor of adults linked to the material's person and limits the payer box to them.
// It must run before anything searches that cursor for a payer, as personChanged does.
void ListEditProtokol::SelectAdult()
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    engine::Alias* p = area();
    const qint64 person = p && !p->eof() ? p->field(QStringLiteral("IdPerson")).toInt() : 0;
    const QString links = storage(QStringLiteral("AdultChildren"));
    engine::Schema schema;
    schema.append(engine::Field::make(QStringLiteral("Id"), engine::FieldType::Integer));
    if (links.isEmpty()) {
        // Without the link table an empty cursor with the same Id column is made, so the filter
        // below still works and simply admits nobody.
        s.createCursor(kPayerCursor, schema);
    } else {
        // DISTINCT gives an adult linked twice a single row, and links without an adult are left
        // out.
        s.query(QStringLiteral(
                    "SELECT DISTINCT \"IdAdult\" AS \"Id\" FROM %1 WHERE _deleted = 0 AND \"IdChildren\" = ? "
                    "AND coalesce(\"IdAdult\", 0) <> 0")
                    .arg(links),
                kPayerCursor, {Value::integer(person)}, schema);
    }
    if (engine::Alias* c = s.alias(kPayerCursor)) {
        c->container()->createTag(c->tableName(), QStringLiteral("Index On Id Tag Id"));
        // The payer's type-ahead, picker and typed names take only the linked adults.
        payer_->Filtr = QStringLiteral("\"Id\" IN (SELECT \"Id\" FROM %1 WHERE _deleted = 0)")
                            .arg(c->container()->storageName(c->tableName()));
    } else {
        // A condition that is never true: with no cursor, no payer can be chosen, where an empty
        // filter could offer every person.
        payer_->Filtr = QStringLiteral("1 = 0");
    }
}

// Checks the text as the box shows it, with hours at positions 0-1 and minutes at 5-6. "24 : 00"
// is refused for its hour and "12 : 60" for its minutes. A blank part converts to 0, so an empty
// time passes. The message is shown here, and the caller needs just the result.
bool ListEditProtokol::checkTime(const QString& text)
{
    const QString padded = text.leftJustified(7, QLatin1Char(' '));
    const int hour = padded.mid(0, 2).trimmed().toInt();
    const int minute = padded.mid(5, 2).trimmed().toInt();
    // A day has the hours 0 to 23 (midnight is 00); minutes go to 59.
    if (hour < 0 || hour > 23) {
        core::ui().timedMessage(kHourError, kAttention, core::Icon::None, kTimeMessageMs);
        return false;
    }
    if (minute < 0 || minute > 59) {
        core::ui().timedMessage(kMinuteError, kAttention, core::Icon::None, kTimeMessageMs);
        return false;
    }
    return true;
}

void ListEditProtokol::hearingLeft(const Value& before)
{
    engine::Alias* p = area();
    if (!p || p->eof()) return;
    const QDate now = p->field(QStringLiteral("KomissDate")).toDate();
    if (now == before.toDate()) return;
    // The decision takes effect ten days after the hearing: 05.03.2024 gives 15.03.2024, and an
    // emptied hearing date empties this one. A date typed into DBegin by hand is overwritten.
    p->setField(QStringLiteral("DBegin"), Value::date(now.isValid() ? now.addDays(10) : QDate()));
    // The field was set behind the control's back, so its box has to be told to read it again.
    if (auto* box = findChild<read_textbox*>(QStringLiteral("txtDBegin"))) box->Refresh();
    RefreshPerson();
}

// Settles the kind first, as it filters the picker, then lets SelectForm write the chosen Id
// straight into the row's IdPerson. What has to follow from a new person is left to personChanged,
// which compares with the Id noted before the picker opened.
void ListEditProtokol::ChoosePerson()
{
    engine::Alias* p = area();
    if (!p || p->eof()) return;
    const qint64 before = p->field(QStringLiteral("IdPerson")).toInt();
    int k = kind();
    if (k == 0) {
        // A material without a kind asks for it; 0 from the question means no choice, and the
        // picker is not opened.
        k = TypePerson(this);
        if (k == 0) return;
        p->setField(QStringLiteral("Children"), Value::number(k));
    }
    // The shown columns, the widths and the captions are parallel lists of two entries, the name
    // and the birth date, and have to be changed together.
    openForm(QStringLiteral("SelectForm"),
             {before, kPerson, area_ + QStringLiteral(".IdPerson"), QStringLiteral("Id"),
              QStringLiteral("Id, FIO, BirthDay"), QStringLiteral("!FIO,") + kBirthShown,
              QStringLiteral("Field"), QStringLiteral("\"Children\" = %1").arg(k), QStringLiteral("FIO"),
              QStringLiteral("300,85"), QStringLiteral("ФИО,д.рожд")});
    // The picker runs its own event loop, in which the area may be closed or moved, so the earlier
    // pointer is not used again.
    p = area();
    if (!p || p->eof()) return;
    personChanged(before);
}

// Brings the row and the window in line with the chosen person. The caller must have checked that
// the area stands on a row, because the pointer is used here without a test.
void ListEditProtokol::personChanged(qint64 before)
{
    engine::Alias* p = area();
    const qint64 now = p->field(QStringLiteral("IdPerson")).toInt();
    if (now != before) {
        RefreshPerson();
        // Has to come before the payer check, which searches the cursor made here for the new
        // person.
        SelectAdult();
        // A payer who is not linked to the new person no longer belongs to this material.
        const qint64 payer = p->field(QStringLiteral("IdParent")).toInt();
        if (payer != 0) {
            engine::Alias* links = core::session().alias(kPayerCursor);
            // locate alone does not say that a row matched, so found is asked too. A missing
            // cursor counts as not linked.
            const bool linked = links &&
                                links->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(payer)}) &&
                                links->found();
            if (!linked) p->setField(QStringLiteral("IdParent"), Value::integer(0));
        }
    }
    // Done for an unchanged person too, as ChoosePerson may just have set the kind that decides
    // which fields are shown.
    refreshBound(this);
    applyKindRules();
}

void ListEditProtokol::OpenDop()
{
    // The modal window runs an event loop in which this editor could be destroyed; the guarded
    // pointer tells whether it may still be touched. The refresh is needed because both windows
    // edit the same row, the Attract1 and Attract2 flags among it.
    QPointer<ListEditProtokol> self(this);
    openForm(QStringLiteral("ListEditProtokolDop"), {QVariant::fromValue<QObject*>(this)});
    if (self) refreshAll();
}

void ListEditProtokol::OpenFiles()
{
    QPointer<ListEditProtokol> self(this);
    // The file list is told which record it serves by the material's Id and the table's name.
    openForm(QStringLiteral("ListFile"), {Id, kProtokol});
    if (self) refreshAll();
}

// Gives one entry per attribute: first those with a stored row, then the rest of the handbook with
// row 0 and empty text. Unsaved text from the map replaces the stored text last, so callers see
// what the user has typed. An attribute deleted from the handbook still appears if the material
// has a row for it, since the join does not test the handbook's _deleted.
QVector<RekvizitValue> ListEditProtokol::rekvizit() const
{
    QVector<RekvizitValue> out;
    const QString values = storage(kRekvizit);
    const QString names = storage(kAttributes);
    // Without the handbook there are no names to show. A missing value table is different: the
    // attributes are then listed as having no rows.
    if (names.isEmpty()) return out;
    QSet<qint64> seen;
    if (!values.isEmpty()) {
        // The material's rows in the order they were made.
        const auto got =
            rowsOf(QStringLiteral("SELECT r.\"Id\", r.\"IdHB_Rekvizit\", h.\"Name\", r.\"Text\" FROM %1 r "
                                  "JOIN %2 h ON h.\"Id\" = r.\"IdHB_Rekvizit\" WHERE r._deleted = 0 AND "
                                  "r.\"IdProtokol\" = ? ORDER BY r.rowid")
                       .arg(values, names),
                   {Value::integer(Id)});
        for (const auto& r : got) {
            const qint64 attribute = r.at(1).toInt();
            // If an attribute has several rows, the first one made is used, and the later ones are
            // neither shown nor written.
            if (seen.contains(attribute)) continue;
            seen.insert(attribute);
            out.append({attribute, r.at(0).toInt(), r.at(2).toString().trimmed(), r.at(3).toString()});
        }
    }
    // Then the attributes it has no row for yet, in the handbook's order.
    const auto rest =
        rowsOf(QStringLiteral("SELECT \"Id\", \"Name\" FROM %1 WHERE _deleted = 0 ORDER BY \"Orders\", rowid")
                   .arg(names));
    for (const auto& r : rest) {
        const qint64 attribute = r.at(0).toInt();
        if (seen.contains(attribute)) continue;
        seen.insert(attribute);
        out.append({attribute, 0, r.at(1).toString().trimmed(), QString()});
    }
    for (RekvizitValue& v : out)
        if (rekvizit_.contains(v.attribute)) v.text = rekvizit_.value(v.attribute);
    return out;
}

// Records typed text as pending, or forgets it when it equals the stored text. With "A" stored,
// typing "AB" adds an entry and deleting the "B" removes it, so hasRekvizitChanges turns false
// again. An attribute that rekvizit does not list is ignored.
void ListEditProtokol::setRekvizit(qint64 attribute, const QString& text)
{
    // Typing back to what is stored leaves nothing to save.
    QMap<qint64, QString> typed;
    // rekvizit lays the pending map over the stored values, so the map is emptied for the call to
    // get the bare stored text, and swapped back right after. Nothing between the two swaps may
    // return early, or the typed text would be lost.
    typed.swap(rekvizit_);
    const QVector<RekvizitValue> stored = rekvizit();
    typed.swap(rekvizit_);
    for (const RekvizitValue& v : stored) {
        if (v.attribute != attribute) continue;
        if (v.text == text)
            rekvizit_.remove(attribute);
        else
            rekvizit_.insert(attribute, text);
    }
}

// Writes the pending texts to their rows, making a row where an attribute has none. A row that
// fails is skipped and the others are still tried; the result is false if one failed. With nothing
// pending it succeeds without touching the table.
bool ListEditProtokol::storeRekvizit()
{
    if (rekvizit_.isEmpty()) return true;
    engine::Session& s = core::session();
    engine::Alias* rows = s.alias(kRekvizit);
    if (!rows) return false;
    bool ok = true;
    // Must be read before the map is cleared: the texts written below are the typed ones that
    // rekvizit took from it.
    const QVector<RekvizitValue> all = rekvizit();
    for (const RekvizitValue& v : all) {
        if (!rekvizit_.contains(v.attribute)) continue;
        qint64 id = v.row;
        // Row 0 marks an attribute without a stored row, so one is created first, and an Id of 0
        // coming back means that failed. An existing row has to be located instead, because
        // setField writes to the alias's current row.
        if (id == 0) {
            id = core::NewRecord(kRekvizit, kProtokol, Id, QStringLiteral("IdHB_Rekvizit"),
                                 QString::number(v.attribute));
            if (id == 0) {
                ok = false;
                continue;
            }
        } else if (!(rows->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)}) && rows->found())) {
            ok = false;
            continue;
        }
        rows->setField(QStringLiteral("Text"), Value::text(v.text));
        // The call stands before && ok so that it still runs after an earlier row has failed.
        ok = core::UpdateRecord(kRekvizit) && ok;
    }
    rekvizit_.clear();
    return ok;
}

// Returns true when the editor closes. There are two ways out: changes in the attributes alone are
// handled here, and everything else goes through OkCancel, which looks after the row.
bool ListEditProtokol::Save()
{
    // The text still being typed has to reach the row first, or hasChanges would miss it. A value
    // that is refused stops the save and keeps the window open.
    if (!commitFocusedEdit(this)) return false;
    // OkCancel knows the row's changes but not the map's, so typed attributes alone would look to
    // it like nothing to save.
    if (!OkCancel->hasChanges() && hasRekvizitChanges()) {
        // Only the extra attributes were changed: they go, and the list re-reads the row.
        storeRekvizit();
        Exit = QStringLiteral("Save");
        if (RefFormParent) RefFormParent->ChildrenFormEdit = QStringLiteral("Edit");
        Release();
        return true;
    }
    OkCancel->Click = [this] { storeRekvizit(); };
    // Held in a local guarded pointer, so that the list can be told after Save without going
    // through the members of a window that has just closed.
    QPointer<oform> list = RefFormParent;
    const bool closed = OkCancel->Save();
    // "Сохранить" keeps the material even when nothing was typed: the list re-reads it rather
    // than taking a new one back as abandoned.
    if (closed && list) list->ChildrenFormEdit = QStringLiteral("Edit");
    return closed;
}

// Asks before changes are dropped and returns whether the window may close. Both the cancel button
// and closeEvent come through here.
bool ListEditProtokol::confirmLeave()
{
    // An edit that cannot be committed is still a change the user would lose, so it leads to the
    // question even when the row and the map are unchanged.
    const bool unread = !commitFocusedEdit(this);
    Exit = QStringLiteral("NoSave");
    if (!OkCancel->hasChanges() && !unread && !hasRekvizitChanges()) return true;
    if (!core::ui().question(okcancel::kLeaveQuestion, okcancel::kLeaveTitle, core::Icon::Question, false))
        return false;
    // Both stores are emptied, the row by revert and the attributes by clearing the map. The
    // refresh then puts the stored values back into the controls, so that no typed text is left to
    // be written again.
    if (engine::Alias* p = area()) p->revert();
    rekvizit_.clear();
    refreshAll();
    return true;
}

void ListEditProtokol::closeEvent(QCloseEvent* e)
{
    // A window closed through Release has already been saved or confirmed, and the test keeps the
    // user from being asked a second time.
    if (!isReleasing() && !confirmLeave()) {
        e->ignore();
        return;
    }
    oform::closeEvent(e);
}

QVariant openListEditProtokol(const FormArgs& args)
{
    // One material editor at a time.
    if (windowExists(ListEditProtokol::kName)) {
        core::ui().beep();
        return {};
    }
    const qint64 id = args.value(0).toLongLong();
    // The list may be missing; the cast then gives nullptr, and Save tests for that before it
    // reports the edit.
    oform* list = qobject_cast<oform*>(args.value(1).value<QObject*>());
    ListEditProtokol w(id, list, mainWindow());
    // The constructor cannot refuse to open, so the missing source is noticed here, before the
    // window is shown. Returning destroys the local window.
    if (!core::session().alias(w.workArea())) {
        core::ui().message(QStringLiteral("Не найден источник данных Protokol"), QStringLiteral("Ошибка"),
                           core::Icon::Stop);
        return {};
    }
    // The constructor put these steps off with deferOpeningSteps; they run once the work area is
    // known to exist, and before the window is shown.
    w.runOpeningSteps();
    return w.ShowModal();
}

} // namespace ui
