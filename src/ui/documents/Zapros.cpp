// The inquiry letter.
#include "ui/documents/Zapros.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/records/CaseQueries.h"
#include "core/text/CaseFIO.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Office.h"
#include "office/Tables.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/read_textbox.h"
#include "ui/documents/ReestrCommon.h"
#include "ui/documents/ReestrWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace documents {

using engine::Value;

namespace {

const QString kPerson = QStringLiteral("_qv_zapros_person");
const QString kMaterials = QStringLiteral("_qv_zapros_materials");

// The entries of the materials list: the hearing date and a dash in the other weight, the kind,
// then the offence and the decision.
QList<office::TextRun> materialRuns(qint64 person, qint64 linked)
{
    QList<office::TextRun> runs;
    const QString protokol = storedTable(QStringLiteral("Protokol"));
    // The result is also empty when the table has no stored name or the query fails; zaprosFill
    // treats this like an offender without materials.
    if (protokol.isEmpty()) return runs;
    engine::Session& s = core::session();
    QVector<Value> params{Value::integer(person)};
    QString condition = QStringLiteral("p.\"IdPerson\" = ?");
    if (linked != 0) {
        // The brackets are needed: AND binds tighter than OR, and without them deleted rows of the
        // linked person would be listed. The question marks are filled in order, person first,
        // then linked.
        condition = QStringLiteral("(p.\"IdPerson\" = ? OR p.\"IdPerson\" = ?)");
        params << Value::integer(linked);
    }
    // The arg call with several texts fills its places in one pass, so a percent sign inside a
    // built expression is not taken for a place. A missing date sorts as an empty text, and Id
    // settles the order within one date.
    const QString sql =
        QStringLiteral("SELECT p.\"KomissDate\", %1 AS kind, p.\"QuorvelText\", %2 AS decision FROM %3 p "
                       "WHERE p._deleted = 0 AND %4 ORDER BY coalesce(p.\"KomissDate\", ''), p.\"Id\"")
            .arg(handbookName(QStringLiteral("HB_ProtokolName"), QStringLiteral("p.\"IdHB_ProtokolName\"")),
                 handbookName(QStringLiteral("HB_Reshenie"), QStringLiteral("p.\"IdHB_Reshenie\"")), protokol,
                 condition);
    engine::Alias* m = s.query(sql, kMaterials, params);
    if (!m) return runs;
    for (bool ok = m->goTop(); ok && !m->eof(); ok = m->skip(1)) {
        const QDate hearing = dateOf(m->field(0));
        // An entry without a valid date starts straight with its kind. A hearing on 5 March 2024
        // puts "05.03.2024 - " in front of it.
        if (hearing.isValid())
            runs << office::TextRun{engine::formatDate(hearing) + QStringLiteral(" - "), true, false};
        // This run and the next are added for each row even when their texts are blank, so a
        // single row is enough to make the list non-empty.
        runs << office::TextRun{m->field(1).toString().trimmed(), false, true};
        runs << office::TextRun{m->field(2).toString().trimmed() + QLatin1Char(' ') +
                                    m->field(3).toString().trimmed(),
                                false, true};
    }
    s.close(kMaterials);
    return runs;
}

} // namespace

// Works in two steps: the offender's particulars are copied into locals and the scratch cursor is
// closed, then the markers of the open letter are replaced one after another. The materials come
// last, and their outcome is the return value.
bool zaprosFill(qint64 person, const QString& dolvn, const QString& fio)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard keep(s);
    const QString table = storedTable(QStringLiteral("Person"));
    if (table.isEmpty()) return false;
    const QString sql =
        QStringLiteral(
            "SELECT ps.\"FIO\", ps.\"Sex\", ps.\"BirthDay\", ps.\"IdHB_Work\", ps.\"IdHB_School\", "
            "ps.\"Dolvn\", ps.\"IdLinkPerson\", %1 AS wk, %2 AS sc FROM %3 ps "
            "WHERE ps.\"Id\" = ? AND ps._deleted = 0 LIMIT 1")
            .arg(handbookName(QStringLiteral("HB_Work"), QStringLiteral("ps.\"IdHB_Work\"")),
                 handbookName(QStringLiteral("HB_School"), QStringLiteral("ps.\"IdHB_School\"")), table);
    engine::Alias* row = s.query(sql, kPerson, {Value::integer(person)});
    // An offender who is not found does not stop the letter: the locals stay empty or zero and the
    // replacements still run.
    const bool found = row && row->goTop() && !row->eof();
    // The field numbers are places in the SELECT list above, from 0 for FIO to 8 for sc, so a
    // column added in the middle shifts them. Place 4, IdHB_School, is not read here.
    const QString name = found ? row->field(0).toString().trimmed() : QString();
    const QString sex = found ? row->field(1).toString().trimmed() : QString();
    const Value birth = found ? row->field(2) : Value();
    const qint64 work = found ? row->field(3).toInt() : 0;
    const QString position = found ? row->field(5).toString().trimmed() : QString();
    const qint64 linked = found ? row->field(6).toInt() : 0;
    const QString workName = found ? row->field(7).toString().trimmed() : QString();
    const QString schoolName = found ? row->field(8).toString().trimmed() : QString();
    if (row) s.close(kPerson);

    // Read once, so the letter's date, the commission and the address refer to the same day even
    // if midnight passes during the fill.
    const QDate today = QDate::currentDate();
    office::WordReplace(QStringLiteral("[Исполнитель]"), executorName());
    office::WordReplace(QStringLiteral("[Кому должность]"), dolvn.trimmed());
    office::WordReplace(QStringLiteral("[Кому ФИО]"), fio.trimmed());
    office::WordReplace(QStringLiteral("[Дата заполнения]"), core::DateLitere(today));
    const Composition c = compositionOn(today);
    office::WordReplace(QStringLiteral("[Председатель]"), c.predsedatel);
    office::WordReplace(QStringLiteral("[Секретарь]"), c.sekretar);
    office::WordReplace(QStringLiteral("[Члены комиссии]"), c.chlens);
    office::WordReplace(QStringLiteral("[Присутствовали]"), c.prisutstvovali);
    office::WordReplace(QStringLiteral("[ФИО.РП]"), core::CaseFIO(name, {}, {}, sex, QStringLiteral("Р")));
    office::WordReplace(QStringLiteral("[д. рождения]"), core::birthDayText(birth));
    office::WordReplace(QStringLiteral("[Адрес]"), core::GetAdress(static_cast<double>(person), today));
    // With IdHB_Work 0 the position is the fixed word and the place is the school; Dolvn is not
    // used. With IdHB_Work 12, say, Dolvn and the name from HB_Work are used.
    if (work == 0) {
        office::WordReplace(QStringLiteral("[должность]"), QStringLiteral("учащегося"));
        office::WordReplace(QStringLiteral("[Место работы/учебы]"), schoolName);
    } else {
        office::WordReplace(QStringLiteral("[должность]"), position);
        office::WordReplace(QStringLiteral("[Место работы/учебы]"), workName);
    }
    const QList<office::TextRun> runs = materialRuns(person, linked);
    if (runs.isEmpty()) return true; // nothing to list: the marker stays as typed
    return office::WordTypeAtMarker(QStringLiteral("[Материалы]"), runs);
}

} // namespace documents

namespace ui {

prnZaprosPerson::prnZaprosPerson(qint64 ltnId, QWidget* parent) : oform(kWindowName, parent)
{
    Id = ltnId;
    AutoCenter = true;
    setWindowTitle(kCaption);
    auto* grid = new QGridLayout(this);
    lblAddressee = new QLabel(kAddressee, this);
    lblAddressee->setObjectName(QStringLiteral("lblAddressee"));
    grid->addWidget(lblAddressee, 0, 0, 1, 2);
    // Makes one labelled row and returns its box, so both entries share the length limit and the
    // link from label to box.
    auto box = [&](int row, const QString& caption, const QString& name) {
        auto* label = new QLabel(caption, this);
        auto* b = new read_textbox(this, name);
        b->setMaxLength(kMaxLength);
        b->setMinimumWidth(320);
        label->setBuddy(b);
        grid->addWidget(label, row, 0);
        grid->addWidget(b, row, 1);
        return b;
    };
    txtDolvn = box(1, kDolvn, QStringLiteral("txtDolvn"));
    txtFIO = box(2, kFio, QStringLiteral("txtFIO"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdWord = new ReestrButton(this, QStringLiteral("cmdWord"));
    cmdWord->NameDot = kTemplate;
    cmdWord->setToolTip(kTipPrint);
    // Reads the boxes when the hook is run, not now, so the letter gets the texts as they stand
    // then.
    cmdWord->FillHook = [this] { return documents::zaprosFill(Id, txtDolvn->text(), txtFIO->text()); };
    cmdExit = new cmdexit(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdWord);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Each call starts from the widget the one before ended with; the calls have to stay in this
    // order for the chain to hold.
    setTabOrder(txtDolvn, txtFIO);
    setTabOrder(txtFIO, cmdWord);
    setTabOrder(cmdWord, cmdExit);
}

} // namespace ui
