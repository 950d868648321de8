/*
 * Builds the two modal card windows over one person's row and opens them. openCard() chooses the
 * work area, puts it on the person, constructs the window, fills its bound boxes and waits in
 * ShowModal(). The boxes come from the CardForm factories, which bind them to "area.field", so the
 * constructors mainly choose fields and place them in grids. The alias must therefore stand on the
 * right row before refreshBound() runs. The picker for the issuing authority works through the box
 * itself, which takes the chosen name and writes it to its field.
 */
#include "ui/records/Card.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/inscription.h"
#include "ui/controls/lstautocomplete.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The shared alias openCard() falls back to when the caller names no work area or one that is not
// open.
const QString kPerson = QStringLiteral("Person");
const QString kId = QStringLiteral("Id");

} // namespace

// --- PasportIssuerBox ----------------------------------------------------------------------------

bool PasportIssuerBox::takePick(const QVariant& value, qint64)
{
    // The text goes into the box before writeBack(), which has to find the new name there. The
    // result is kept in `picked` as well as returned, so it can still be read after the picker has
    // closed.
    setBoxText(value.toString().trimmed());
    picked = writeBack();
    return picked;
}

// --- CardForm ------------------------------------------------------------------------------------

CardForm::CardForm(const QString& name, const QString& caption, const QString& area, QWidget* parent)
    : oform(name, parent), area_(area)
{
    setWindowTitle(caption);
    setModal(true);
    AutoCenter = true;
    // The member and the Qt property carry the same number and have to change together.
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);
}

void CardForm::closeEvent(QCloseEvent* e)
{
    // The box being edited hands its text to the person's row first; a text it refuses keeps the
    // window open with the focus in that box.
    if (!commitFocusedEdit(this)) {
        e->ignore();
        return;
    }
    // The base handler runs only once the text has been accepted; after ignore() it must not be
    // reached, or the window would go on closing.
    oform::closeEvent(e);
}

// The object name and the binding both come from the field: "Uchastok" in the area Person gives
// txtUchastok bound to Person.Uchastok. A maxLength of 0 sets neither a limit nor a fixed width,
// so the layout decides how wide the box is.
read_textbox* CardForm::textBox(const QString& field, int maxLength)
{
    auto* t = new read_textbox(this, QStringLiteral("txt") + field);
    t->setControlSource(area_ + QLatin1Char('.') + field);
    if (maxLength > 0) {
        t->setMaxLength(maxLength);
        // The width is three quarters of a run of W, since ordinary text is narrower, plus 12
        // pixels. With 13 characters and a W of 12 pixels that is 156 * 3 / 4 + 12 = 129.
        t->setFixedWidth(t->fontMetrics().horizontalAdvance(QString(maxLength, QLatin1Char('W'))) * 3 / 4 +
                         12);
    }
    return t;
}

read_textbox* CardForm::dateBox(const QString& field)
{
    auto* t = new read_textbox(this, QStringLiteral("txt") + field);
    t->setControlSource(area_ + QLatin1Char('.') + field);
    // The sample has one digit more than a date with a four-digit year, which leaves a little room
    // beside the text.
    t->setFixedWidth(t->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    return t;
}

read_editbox* CardForm::memoBox(const QString& field, int lines)
{
    auto* e = new read_editbox(this, QStringLiteral("edt") + field);
    e->setControlSource(area_ + QLatin1Char('.') + field);
    // Without this, Tab would put a tab character into the text and the order set by chain() would
    // stop at this box.
    e->setTabChangesFocus(true);
    const int line = e->fontMetrics().lineSpacing();
    // The height is the text lines plus the document margin and the frame, both counted at top and
    // bottom, plus 2 pixels. With a spacing of 16, two lines, a margin of 4 and a frame of 1 it is
    // 32 + 8 + 2 + 2 = 44.
    e->setFixedHeight(line * lines + 2 * int(e->document()->documentMargin()) + 2 * e->frameWidth() + 2);
    e->setMinimumWidth(240);
    return e;
}

QLabel* CardForm::caption(const QString& text, QWidget* buddy)
{
    auto* l = new inscription(this, QString(), text);
    // heading() passes no buddy, because its text stands over a group of rows and belongs to no
    // single box.
    if (buddy) l->setBuddy(buddy);
    return l;
}

QLabel* CardForm::heading(const QString& text)
{
    QLabel* l = caption(text);
    // The label's font is copied, changed and set back, so the heading keeps the family and size
    // of the other captions.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The stretch between the two buttons holds help at the left edge and exit at the right. The
// buttons are children of the form from the start, while the row itself has no parent until the
// caller adds it to a layout.
QLayout* CardForm::buttonRow()
{
    auto* help = new cmdhelp(this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setToolTip(kTipHelp);
    auto* exit = new cmdexit(this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setToolTip(kTipExit);
    auto* row = new QHBoxLayout;
    row->addWidget(help);
    row->addStretch(1);
    row->addWidget(exit);
    return row;
}

void CardForm::chain(const QList<QWidget*>& order)
{
    // Each call places one widget right after the one before it, so the pairs must be set from the
    // front of the list. An empty list or a single widget leaves the order as it was.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// --- ListEditDop ---------------------------------------------------------------------------------

select* ListEditDop::lookupBox(const QString& field, const QString& table, const QString& name)
{
    // Ties a field of the person's row to a handbook: for "IdHB_Pasport" the row's field is
    // matched with Id in HB_Pasport, and the handbook's Name is what the box shows.
    auto* l = new select(this, name);
    l->Table_Out = table;
    l->Field_In = area() + QLatin1Char('.') + field;
    l->Field_Out = kId;
    l->Field_Show = QStringLiteral("!Name");
    l->Form_Name = QStringLiteral("HandBook");
    l->setMinimumWidth(240);
    return l;
}

ListEditDop::ListEditDop(const QString& area, QWidget* parent) : CardForm(kName, kCaption, area, parent)
{
    read_textbox* nomerCard = textBox(QStringLiteral("NomerCard"), kShortText);
    read_textbox* uchastok = textBox(QStringLiteral("Uchastok"), kShortText);
    read_textbox* dKarta = textBox(QStringLiteral("DKarta"), kShortText);
    read_textbox* date1 = dateBox(QStringLiteral("DateAccount1"));
    read_editbox* text1 = memoBox(QStringLiteral("TextAccount1"));
    read_textbox* date2 = dateBox(QStringLiteral("DateAccount2"));
    read_editbox* text2 = memoBox(QStringLiteral("TextAccount2"));
    selPasport =
        lookupBox(QStringLiteral("IdHB_Pasport"), QStringLiteral("HB_Pasport"), QStringLiteral("selPasport"));
    read_textbox* seriya = textBox(QStringLiteral("PasportSeriya"), kShortText);
    // No length is given, so this box has no fixed width and can take the spare space of its row,
    // unlike the series and the date beside it.
    read_textbox* nomer = textBox(QStringLiteral("PasportNomer"));
    read_textbox* issued = dateBox(QStringLiteral("PasportDate"));
    // This box has a type of its own, so memoBox() cannot make it. Its binding, Tab behaviour and
    // height are repeated here and must follow any change made there.
    edtPasportKemWidan = new PasportIssuerBox(this, QStringLiteral("edtPasportKemWidan"));
    edtPasportKemWidan->setControlSource(area + QStringLiteral(".PasportKemWidan"));
    edtPasportKemWidan->setTabChangesFocus(true);
    edtPasportKemWidan->setFixedHeight(edtPasportKemWidan->fontMetrics().lineSpacing() * kMemoLines +
                                       2 * int(edtPasportKemWidan->document()->documentMargin()) +
                                       2 * edtPasportKemWidan->frameWidth() + 2);
    // Called with the typed text to supply the list of suggestions, matched on the Name column of
    // the handbook that PickIssuer() opens.
    edtPasportKemWidan->SelectHook = [](const QString& typed) {
        return fillAutoComplete(kIssuers, QStringLiteral("Name"), typed);
    };
    selPasportKemWidan = new QToolButton(this);
    selPasportKemWidan->setObjectName(QStringLiteral("selPasportKemWidan"));
    selPasportKemWidan->setText(QStringLiteral("..."));
    // Without focus of its own, the button leaves the focus where it was when clicked, so
    // PickIssuer() can still hand over the box being edited. It is also why the button is absent
    // from the Tab order.
    selPasportKemWidan->setFocusPolicy(Qt::NoFocus); // F2 in the box clicks it
    connect(selPasportKemWidan, &QToolButton::clicked, this, [this] { PickIssuer(); });
    read_editbox* moniker = memoBox(QStringLiteral("Moniker"));
    read_editbox* primeta = memoBox(QStringLiteral("Primeta"));
    read_editbox* psih = memoBox(QStringLiteral("Psih"));
    read_editbox* dosug = memoBox(QStringLiteral("Dosug"));
    read_editbox* men1 = memoBox(QStringLiteral("Men1"));
    // The array starts at 0 but the fields start at 2: selMen[0] is bound to IdHB_Men2 and named
    // selMen2, selMen[3] to IdHB_Men5. Men1 is a free-text box made above.
    for (int i = 0; i < 4; ++i)
        selMen[i] = lookupBox(QStringLiteral("IdHB_Men%1").arg(i + 2), QStringLiteral("HB_Men"),
                              QStringLiteral("selMen%1").arg(i + 2));
    read_editbox* family[3] = {memoBox(QStringLiteral("Family_1")), memoBox(QStringLiteral("Family_2")),
                               memoBox(QStringLiteral("Family_3"))};
    read_editbox* rest = memoBox(QStringLiteral("Rest"));
    read_editbox* sanitar = memoBox(QStringLiteral("Sanitar"));

    // The left half: the card, the registration, the identity document and the person.
    auto* left = new QGridLayout;
    left->setHorizontalSpacing(6);
    left->setVerticalSpacing(4);
    // The next free grid row. A caption is placed at r and its box at r++, so both share a row and
    // the counter moves on only after the second.
    int r = 0;
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(6);
    numbers->addWidget(nomerCard);
    numbers->addSpacing(10);
    numbers->addWidget(caption(QStringLiteral("Участок"), uchastok));
    numbers->addWidget(uchastok);
    numbers->addSpacing(10);
    numbers->addWidget(caption(QStringLiteral("Дактилокарта"), dKarta));
    numbers->addWidget(dKarta);
    numbers->addStretch(1);
    left->addWidget(caption(QStringLiteral("Карточка №"), nomerCard), r, 0);
    left->addLayout(numbers, r++, 1);
    // Puts the date and its grounds side by side in one grid row. It writes to `left` and advances
    // `r` by reference, so it must not be called once `r` counts the rows of the right half.
    const auto account = [&](const QString& text, read_textbox* date, read_editbox* grounds) {
        auto* row = new QHBoxLayout;
        row->addWidget(date, 0, Qt::AlignTop);
        row->addSpacing(10);
        row->addWidget(caption(QStringLiteral("основание"), grounds), 0, Qt::AlignTop);
        row->addWidget(grounds, 1);
        left->addWidget(caption(text, date), r, 0, Qt::AlignTop);
        left->addLayout(row, r++, 1);
    };
    account(QStringLiteral("Поставлен на учет"), date1, text1);
    account(QStringLiteral("Снят с учета"), date2, text2);
    left->addWidget(caption(QStringLiteral("Вид документа"), selPasport), r, 0);
    left->addWidget(selPasport, r++, 1);
    auto* document = new QHBoxLayout;
    document->setSpacing(6);
    document->addWidget(seriya);
    document->addSpacing(10);
    document->addWidget(caption(QStringLiteral("Номер"), nomer));
    document->addWidget(nomer, 1);
    document->addSpacing(10);
    document->addWidget(caption(QStringLiteral("Дата выдачи"), issued));
    document->addWidget(issued);
    left->addWidget(caption(QStringLiteral("Серия"), seriya), r, 0);
    left->addLayout(document, r++, 1);
    auto* issuer = new QHBoxLayout;
    issuer->addWidget(edtPasportKemWidan, 1);
    issuer->addWidget(selPasportKemWidan, 0, Qt::AlignTop);
    left->addWidget(caption(QStringLiteral("Кем выдан"), edtPasportKemWidan), r, 0, Qt::AlignTop);
    left->addLayout(issuer, r++, 1);
    // The grid and the counter are parameters here, so that both halves can use it. The counter
    // moves on after the box is placed.
    const auto memoRow = [](QGridLayout* g, int* row, QLabel* label, QWidget* box) {
        g->addWidget(label, *row, 0, Qt::AlignTop);
        g->addWidget(box, (*row)++, 1);
    };
    memoRow(left, &r, caption(QStringLiteral("Кличка"), moniker), moniker);
    memoRow(left, &r, caption(QStringLiteral("Особые приметы"), primeta), primeta);
    memoRow(left, &r, caption(QStringLiteral("Наблюдается ли у психиатра"), psih), psih);
    memoRow(left, &r, caption(QStringLiteral("Досуг"), dosug), dosug);
    memoRow(left, &r, caption(QStringLiteral("Кем выявлен"), men1), men1);
    left->setColumnStretch(1, 1);
    // By now r is the first row after the last box. Being empty, it takes the spare height and
    // keeps the filled rows together at the top.
    left->setRowStretch(r, 1);

    // The right half: the officers, the family and the living conditions.
    auto* right = new QGridLayout;
    right->setHorizontalSpacing(6);
    right->setVerticalSpacing(4);
    // The counter starts again for the second grid.
    r = 0;
    // A heading spans both columns, so its long text does not widen the column of captions.
    right->addWidget(heading(kOfficersHeading), r++, 0, 1, 2);
    const QString officers[4] = {QStringLiteral("Инспектор ПДН"), QStringLiteral("Участковый инспектор"),
                                 QStringLiteral("Оперуполномоченный уг.розыска"),
                                 QStringLiteral("Карточку составил")};
    // officers[i] and selMen[i] go together by index, so the captions must stay in the order of
    // the fields IdHB_Men2 to IdHB_Men5.
    for (int i = 0; i < 4; ++i) {
        right->addWidget(caption(officers[i], selMen[i]), r, 0);
        right->addWidget(selMen[i], r++, 1);
    }
    right->addWidget(heading(kFamilyHeading), r++, 0, 1, 2);
    const QString families[3] = {QStringLiteral("Материальное положение"),
                                 QStringLiteral("Взаимоотнош м/у членами семьи"),
                                 QStringLiteral("Отрицательное воздейств.на детей")};
    for (int i = 0; i < 3; ++i)
        memoRow(right, &r, caption(families[i], family[i]), family[i]);
    right->addWidget(heading(kConditionsHeading), r++, 0, 1, 2);
    memoRow(right, &r, caption(QStringLiteral("Условия для занятий и отдыха"), rest), rest);
    memoRow(right, &r, caption(QStringLiteral("Санитарное состояние"), sanitar), sanitar);
    right->setColumnStretch(1, 1);
    right->setRowStretch(r, 1);

    auto* halves = new QHBoxLayout;
    halves->setSpacing(16);
    halves->addLayout(left, 1);
    halves->addLayout(right, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addLayout(halves, 1);
    column->addLayout(buttonRow());

    // The natural order: the left half top to bottom, then the right half.
    chain({nomerCard,
           uchastok,
           dKarta,
           date1,
           text1,
           date2,
           text2,
           selPasport->txtShow,
           seriya,
           nomer,
           issued,
           edtPasportKemWidan,
           moniker,
           primeta,
           psih,
           dosug,
           men1,
           selMen[0]->txtShow,
           selMen[1]->txtShow,
           selMen[2]->txtShow,
           selMen[3]->txtShow,
           family[0],
           family[1],
           family[2],
           rest,
           sanitar});
    // The window is at least 1100 pixels wide. The 0 never wins over the hinted height, so the
    // content decides that.
    resize(sizeHint().expandedTo(QSize(1100, 0)));
}

// The choice does not come back as a return value: the picker is given the box as its receiver,
// and the name arrives through takePick().
void ListEditDop::PickIssuer()
{
    commitFocusedEdit(this);
    // Cleared before the picker opens, so that a true value afterwards belongs to this pick and
    // not to an earlier one.
    edtPasportKemWidan->picked = false;
    QPointer<ListEditDop> self(this);
    openForm(QStringLiteral("HandBook"),
             {kIssuers, QVariant(), QVariant(), receiverArg(edtPasportKemWidan), QStringLiteral("Name")});
    // The card may have been destroyed while the picker was open; its members must not be touched
    // then.
    if (!self) return;
    edtPasportKemWidan->setFocus(Qt::OtherFocusReason);
}

// --- ListEditDop2 --------------------------------------------------------------------------------

ListEditDop2::ListEditDop2(const QString& area, QWidget* parent) : CardForm(kName, kCaption, area, parent)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    QList<QWidget*> order;
    int r = 0;
    // The position of a caption decides its field: the first under "Status_" is Status_1, the
    // fifth Status_5. Moving a caption in a list would bind its text to another field. The boxes
    // are also gathered in `order`, which gives chain() the order from top to bottom.
    const auto group = [&](const QString& title, const QString& prefix, const QStringList& captions) {
        grid->addWidget(heading(title), r++, 0, 1, 2);
        for (int i = 0; i < captions.size(); ++i) {
            read_editbox* box = memoBox(prefix + QString::number(i + 1));
            grid->addWidget(caption(captions.at(i), box), r, 0, Qt::AlignTop);
            grid->addWidget(box, r++, 1);
            order << box;
        }
    };
    group(kStatusHeading, QStringLiteral("Status_"),
          {QStringLiteral("Категория ребенка"), QStringLiteral("Проблемный статус ребенка"),
           QStringLiteral("Состав семьи"), QStringLiteral("Социальный статус семьи"),
           QStringLiteral("Проблемный статус семьи")});
    group(kAdviceHeading, QStringLiteral("Sovet_"),
          {QStringLiteral("реабилитолог (соц.педагог)"), QStringLiteral("Мед.работник"),
           QStringLiteral("Психолог"), QStringLiteral("Консилиум специалистов")});
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(r, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addLayout(grid, 1);
    column->addLayout(buttonRow());
    chain(order);
    resize(sizeHint().expandedTo(QSize(720, 0)));
}

// --- Opening -------------------------------------------------------------------------------------

QVariant openCard(const FormArgs& args, bool extraDetails)
{
    // One window of each kind may be open at a time. A second request for the same kind only
    // beeps, while the other kind is not looked at here.
    const QString windowName = extraDetails ? ListEditDop2::kName : ListEditDop::kName;
    if (findWindow(windowName)) {
        core::ui().beep();
        return {};
    }
    // A missing argument reads as 0, which means that no person is named: the row the alias stands
    // on is then taken as it is.
    const qint64 person = args.value(0).toLongLong();
    engine::Session& s = core::session();
    QString area = args.value(1).toString().trimmed();
    if (area.isEmpty() || !s.alias(area)) area = kPerson;
    engine::Alias* a = s.alias(area);
    if (!a) return {};
    // The editor holds the row already; a caller that only names the person is put on him.
    if (person != 0 && (a->eof() || a->field(kId).toInt() != person))
        a->seek(engine::Value::integer(person), kId);
    // Checked again after the seek, because a failed one may leave the alias at its end or on
    // another row, and the card would then edit the wrong person.
    if (a->eof() || (person != 0 && a->field(kId).toInt() != person)) return {};
    // A modal window that is already up, such as the editor that called, becomes the parent, so
    // the card opens above it. Otherwise the main window does.
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mainWindow();
    QPointer<CardForm> w;
    if (extraDetails)
        w = new ListEditDop2(area, parent);
    else
        w = new ListEditDop(area, parent);
    w->Id = a->field(kId).toInt();
    // The boxes are filled from the row here, so the alias must already stand on the person.
    refreshBound(w);
    const int result = w->ShowModal();
    // The guarded pointer is null if the window was destroyed while it was shown, and deleting
    // null does nothing.
    delete w.data();
    // A shown window gives back a valid number, even when it is 0; the early returns give an
    // invalid value, so a caller can tell the two apart.
    return result;
}

} // namespace ui
