/*
 * Builds the form that edits the one `My` row and the user's switches in `ListUser`, prints papers
 * from that row, and registers the service forms. The constructor first puts both tables on their
 * rows, then makes boxes bound by "alias.field" names, so the boxes find the right row from the
 * start. Saving and printing both begin by committing the focused edit. Saving then checks the
 * requisites before the button pair stores the row, while printing goes through a hidden word
 * button whose hook fills in the placeholders.
 */
#include "ui/forms/MyKomiss.h"

#include "core/Contracts.h"
#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Requisites.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/cmdword.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/okcancel.h"
#include "ui/shell/Windows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString kContractHeading = QStringLiteral("Реквизиты для договора:");
const QString kErrorTitle = QStringLiteral("Ошибка");

// A multi-line box a little over two lines high.
read_editbox* editBox(QWidget* parent, const QString& field)
{
    // The object name is "edt" plus the field, and boxOf() finds the box again by that name, so
    // the prefix must stay the same in both places.
    auto* e = new read_editbox(parent, QStringLiteral("edt") + field);
    e->setControlSource(MyKomiss::kMy + QLatin1Char('.') + field);
    // Tab moves on to the next control instead of putting a tab character into the stored text.
    e->setTabChangesFocus(true);
    const int line = e->fontMetrics().lineSpacing();
    // Two text lines plus the document margin and frame on both sides, and 4 spare pixels. With a
    // line spacing of 16, a margin of 4 and a frame of 1 this gives 32 + 8 + 2 + 4 = 46.
    e->setFixedHeight(line * 2 + 2 * int(e->document()->documentMargin()) + 2 * e->frameWidth() + 4);
    return e;
}

// The alias is `My` unless another is given. As with the multi-line boxes, the "txt" prefix of the
// name is what boxOf() searches for.
read_textbox* textBox(QWidget* parent, const QString& field, const QString& alias = MyKomiss::kMy)
{
    auto* t = new read_textbox(parent, QStringLiteral("txt") + field);
    t->setControlSource(alias + QLatin1Char('.') + field);
    return t;
}

// A box for a code of digits, wide enough to show all of them.
read_textbox* codeBox(QWidget* parent, const QString& field, int digits)
{
    read_textbox* t = textBox(parent, field);
    // Two digits more than the code has, plus 8 pixels, leave room for the frame: a 6-digit index
    // gets the width of eight zeros plus 8.
    t->setMinimumWidth(t->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('0'))) + 8);
    return t;
}

// Takes the alias explicitly, because the options panel mixes switches stored in `My` with those
// stored in `ListUser`.
chk* checkBox(QWidget* parent, const QString& alias, const QString& field, const QString& caption)
{
    auto* c = new chk(parent, QStringLiteral("chk") + field, caption);
    c->setControlSource(alias + QLatin1Char('.') + field);
    return c;
}

} // namespace

// Returns false at once when `My` is not open. Otherwise it asks the database for the lowest rowid
// not marked deleted and moves the alias there.
bool MyKomiss::positionMy()
{
    engine::Session& s = core::session();
    engine::Alias* my = s.alias(kMy);
    if (!my) return false;
    bool ok = false;
    const engine::Value rowid =
        s.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE _deleted = 0 ORDER BY rowid LIMIT 1")
                     .arg(my->container()->storageName(my->tableName())),
                 {}, &ok);
    // A failed query, an empty result and a failed move all fall through to the making of a new
    // row.
    if (ok && !rowid.isNull() && my->go(rowid.toInt())) return true;
    // No row in use: the one row of the table is made now.
    return core::NewRecord(kMy) != 0;
}

// A user id of 0 counts as nobody logged in and gives false without a search.
bool MyKomiss::positionUser()
{
    engine::Alias* users = core::session().alias(kListUser);
    const qint64 id = qint64(core::globals().pnIdListUser);
    if (!users || id == 0) return false;
    // A current row that is already the user's own and not deleted is kept, which saves the
    // search. The eof test comes first so that no field is read without a row.
    if (!users->eof() && users->field(QStringLiteral("Id")).toInt() == id && !users->isDeleted()) return true;
    return users->locate(QStringLiteral("_deleted = 0 AND \"Id\" = ?"), {engine::Value::integer(id)}) &&
           users->found();
}

MyKomiss::MyKomiss(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    AutoCenter = true;
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);

    {
        engine::Session::SelectGuard guard(core::session());
        positionMy();
    }
    // Done before the switches are bound below; the result decides later whether they are enabled.
    const bool userRow = positionUser();

    auto* details = new QGridLayout;
    details->setColumnStretch(1, 3);
    details->setColumnStretch(3, 2);
    int row = 0;
    // Both helpers share `row` by reference, so the order of the calls below is the order on
    // screen. A wide box spans grid columns 1 to 3, the space that pair() divides between box,
    // caption and box.
    const auto wide = [&](const QString& caption, QWidget* box) {
        // A multi-line box has its caption at its first line.
        const Qt::Alignment at = qobject_cast<read_editbox*>(box) ? Qt::AlignTop : Qt::AlignVCenter;
        details->addWidget(new inscription(this, QString(), caption), row, 0, at);
        details->addWidget(box, row, 1, 1, 3);
        ++row;
    };
    const auto pair = [&](const QString& c1, QWidget* b1, const QString& c2, QWidget* b2) {
        details->addWidget(new inscription(this, QString(), c1), row, 0);
        details->addWidget(b1, row, 1);
        details->addWidget(new inscription(this, QString(), c2), row, 2);
        details->addWidget(b2, row, 3);
        ++row;
    };
    wide(QStringLiteral("Наименование"), editBox(this, QStringLiteral("Name")));
    wide(QStringLiteral("Муниципальное образование"), editBox(this, QStringLiteral("Municipal")));
    {
        // The two boxes are made in separate statements because C++ does not fix the order in
        // which call arguments are evaluated, and Qt's default tab order follows the order of
        // creation.
        QWidget* town = textBox(this, QStringLiteral("Town"));
        QWidget* index = codeBox(this, QStringLiteral("Index"), 6);
        pair(QStringLiteral("Город"), town, QStringLiteral("Индекс"), index);
    }
    wide(QStringLiteral("Юридический адрес"), editBox(this, QStringLiteral("Adress")));
    {
        QWidget* phone = textBox(this, QStringLiteral("Phone"));
        QWidget* faks = textBox(this, QStringLiteral("Faks"));
        pair(QStringLiteral("Телефон"), phone, QStringLiteral("Факс"), faks);
    }
    wide(QStringLiteral("E-Mail"), textBox(this, QStringLiteral("EMail")));
    wide(QStringLiteral("ФИО руководителя"), textBox(this, QStringLiteral("Boss_FIO")));
    wide(QStringLiteral("Должность (РП)"), editBox(this, QStringLiteral("Boss_Dolvn")));
    {
        QWidget* inn = codeBox(this, QStringLiteral("INN"), 12);
        QWidget* kpp = codeBox(this, QStringLiteral("KPP"), 9);
        pair(QStringLiteral("ИНН"), inn, QStringLiteral("КПП"), kpp);
    }
    wide(QStringLiteral("Банковские реквизиты"), editBox(this, QStringLiteral("Bank")));
    {
        QWidget* bik = codeBox(this, QStringLiteral("BIK"), 9);
        QWidget* rs = codeBox(this, QStringLiteral("RS"), 20);
        pair(QStringLiteral("БИК"), bik, QStringLiteral("Р/сч"), rs);
    }

    // The contract fields and the papers made from them.
    auto* contract = new QVBoxLayout;
    auto* heading = new inscription(this, QStringLiteral("lblContract"), kContractHeading);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    contract->addWidget(heading);
    auto* fields = new QGridLayout;
    const auto contractField = [&](int r, const QString& caption, const QString& field) {
        fields->addWidget(new inscription(this, QString(), caption), r, 0);
        fields->addWidget(textBox(this, field), r, 1);
    };
    contractField(0, QStringLiteral("Цена"), QStringLiteral("Price"));
    contractField(1, QStringLiteral("Номер"), QStringLiteral("Nomer"));
    contractField(2, QStringLiteral("Дата"), QStringLiteral("Date"));
    contract->addLayout(fields);
    // Matched by position with core::contractPapers(): entry i names the button of paper i. The
    // list of papers must therefore not be longer than this array, and a change of order there
    // needs the same change here.
    static const char* const kPaperNames[] = {"cmdContract", "cmdAct",     "cmdInvoice",
                                              "cmdBill",     "cmdWaybill", "cmdEnvelope"};
    const QVector<core::ContractPaper>& papers = core::contractPapers();
    for (int i = 0; i < papers.size(); ++i) {
        auto* b = new QPushButton(papers.at(i).caption, this);
        b->setObjectName(QString::fromLatin1(kPaperNames[i]));
        b->setAutoDefault(false);
        // The index is captured by value, so each button keeps its own paper after the loop has
        // ended.
        connect(b, &QPushButton::clicked, this, [this, i] { printPaper(i); });
        contract->addWidget(b);
        paperButtons << b;
    }
    contract->addStretch(1);
    cmdWord = new cmdword(this, QStringLiteral("cmdWord"));
    // Never shown to the user: printPaper() sets its template name and calls Fill() from code.
    cmdWord->setVisible(false);
    // The placeholders are read from the row when the hook runs, not when the form is built, so
    // later edits reach the paper.
    cmdWord->PrintHook = [this] { fillPlaceholders(); };

    // Options of the program and the user's own list switches.
    auto* options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("grpOptions"));
    auto* optionsLayout = new QGridLayout(options);
    optionsLayout->addWidget(checkBox(options, kMy, QStringLiteral("Memory_Arh"),
                                      QStringLiteral("Напоминать об архивации данных")),
                             0, 0);
    optionsLayout->addWidget(
        checkBox(options, kMy, QStringLiteral("OpenOffice"), QStringLiteral("OpenOffice")), 1, 0);
    // These three are bound to the current row of `ListUser`, not to `My`, so they rely on
    // positionUser() having found the user's row.
    chk* filter1 = checkBox(options, kListUser, QStringLiteral("DopFilterForm1"),
                            QStringLiteral("Доп.фильтр (список н/с)"));
    chk* filter2 = checkBox(options, kListUser, QStringLiteral("DopFilterForm2"),
                            QStringLiteral("Доп.фильтр (вход.матер.)"));
    chk* age = checkBox(options, kListUser, QStringLiteral("ShowYear"), QStringLiteral("Расчет возраста"));
    age->setToolTip(kAgeTip);
    optionsLayout->addWidget(filter1, 0, 1);
    optionsLayout->addWidget(filter2, 1, 1);
    optionsLayout->addWidget(age, 2, 1);
    optionsLayout->setColumnStretch(2, 1);
    // Without a row of his own in the user list the switches have nowhere to go.
    for (chk* c : {filter1, filter2, age})
        c->setEnabled(userRow);

    auto* buttons = new QHBoxLayout;
    cmdHelp = new cmdhelp(this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    OkCancel = new okcancel(this, kMy);
    // Routed through the form's Save() so that the requisites are checked before OkCancel->Save()
    // is reached.
    OkCancel->SaveAction = [this] { Save(); };
    // Copies the office choice from the row into the global that the running program uses. Without
    // an open table, a current row or the field itself, the global keeps its value.
    OkCancel->Click = [] {
        engine::Alias* my = core::session().alias(kMy);
        if (my && !my->eof() && my->has(QStringLiteral("OpenOffice")))
            core::globals().plOpenOffice = my->field(QStringLiteral("OpenOffice")).toBool();
    };
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(OkCancel);

    auto* top = new QGridLayout(this);
    top->addLayout(details, 0, 0);
    top->addLayout(contract, 0, 1);
    top->addWidget(options, 1, 0, 1, 2);
    top->addLayout(buttons, 2, 0, 1, 2);
    top->setColumnStretch(0, 1);
    // At least 760 pixels wide; the 0 leaves the height to the layout's own hint.
    resize(sizeHint().expandedTo(QSize(760, 0)));
}

// Turns a field name back into its box: "INN" is found as "txtINN", and "Bank", which has no "txt"
// box, as "edtBank". Returns null when the form has no box for the field.
QWidget* MyKomiss::boxOf(const QString& field) const
{
    for (const QString& prefix : {QStringLiteral("txt"), QStringLiteral("edt")})
        if (auto* w = findChild<QWidget*>(prefix + field)) return w;
    return nullptr;
}

// The order matters: the focused text must reach the row before hasChanges() and the rules look at
// it. A refused edit or a broken rule returns early, leaving the row unsaved.
void MyKomiss::Save()
{
    if (!commitFocusedEdit(this)) return;
    engine::Alias* my = core::session().alias(kMy);
    // The rules apply only to a changed row. An untouched one goes straight to OkCancel->Save(),
    // so old data that breaks a rule does not hold the user in the form.
    if (my && OkCancel->hasChanges()) {
        if (const core::RequisiteRule* broken = core::brokenRequisite(*my)) {
            core::ui().message(broken->message, kErrorTitle, core::Icon::Exclamation);
            // The cursor goes to the box of the offending field; a rule on a field without a box
            // here shows just the message.
            if (QWidget* box = boxOf(broken->field)) box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    OkCancel->Save();
}

// The index is a position in core::contractPapers(). False means an index out of range, a refused
// edit or whatever failure Fill() reports.
bool MyKomiss::printPaper(int index)
{
    const QVector<core::ContractPaper>& papers = core::contractPapers();
    if (index < 0 || index >= papers.size()) return false;
    // What is being typed reaches the row first: the papers take the edited values.
    if (!commitFocusedEdit(this)) return false;
    // Must be set before Fill(), since one word button serves all the papers.
    cmdWord->NameDot = papers.at(index).templateName;
    return cmdWord->Fill();
}

// Each pair is a code in the template and the text that takes its place, made from the current
// `My` row. Without the table nothing is replaced.
void MyKomiss::fillPlaceholders()
{
    engine::Alias* my = core::session().alias(kMy);
    if (!my) return;
    for (const auto& [code, value] : core::contractPlaceholders(core::contractDetailsOf(*my)))
        cmdWord->Replace(code, value);
}

// --- The registry ---

void registerAboutForm();
void registerProgrammerForm();
void registerSetFontMenuForm();

// The last three functions are only declared above, so their definitions must stay in namespace ui
// with the same signatures.
void registerServiceForms()
{
    registerForm(QStringLiteral("MyKomiss"), MyKomiss::kName, [](const FormArgs&) -> QVariant {
        // One window at a time: a second request brings the open one forward instead of binding
        // another set of boxes to the same row.
        if (QWidget* open = findWindow(MyKomiss::kName)) {
            open->activateWindow();
            return {};
        }
        // The pointer turns null if the window is destroyed during the modal run, for example
        // along with its parent. The delete below then does nothing instead of freeing it twice.
        QPointer<MyKomiss> w = new MyKomiss(mainWindow());
        w->ShowModal();
        delete w.data();
        return {};
    });
    registerAboutForm();
    registerProgrammerForm();
    registerSetFontMenuForm();
}

} // namespace ui
