// The families of the return of heard materials as a table of rules.
#include "ui/documents/StatFamilies.h"

#include "core/Data.h"
#include "core/records/CaseQueries.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "engine/Value.h"
#include "ui/documents/ReestrCommon.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace documents {

using engine::Value;

namespace {

// The materials a family looks at: those heard in the period, paid in it, or protested or
// complained of in it.
enum class Source { Heard, Paid, Protest, Complaint };
// The handbook whose code groups the materials; None for a placeholder without a code.
enum class Code { None, Kind, From, Article, Decision };
// Count adds one for each material and is written as a whole number; Sum adds up the material's
// summa and is written as roubles.
enum class Measure { Count, Sum };

using Test = std::function<bool(const StatMaterial&)>;

// One placeholder form of a family: "{code}" the whole code, "{bare}" the bare code, "{k}" the
// short form of the offender kind (the rule then counts per kind and skips kind 0).
struct Rule
{
    // The step is only passed on to the result. Which rule goes first is decided by its place in
    // the table.
    int step;
    Source source;
    Test test;
    // For any code but None, a material whose code is blank is left out of the rule.
    Code code;
    QString form;
    Measure measure = Measure::Count;
};

bool has(const QString& text, const QString& part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

// The mark must be exactly "+" once trimmed; other text does not count.
bool byArticle(const StatMaterial& m)
{
    return m.kindStatya.trimmed() == QStringLiteral("+");
}
// Both the kind of material and the decision must carry a mark. A marked kind with an unmarked
// decision is not administrative.
bool administrative(const StatMaterial& m)
{
    return !m.kindAdm.trimmed().isEmpty() && !m.decisionAdm.trimmed().isEmpty();
}
bool fine(const StatMaterial& m)
{
    return has(m.decisionCode, QStringLiteral("штраф"));
}
// The opening bracket is part of the test, so the word must begin the code; elsewhere in it, it
// does not count.
bool termination(const StatMaterial& m)
{
    return m.decisionCode.trimmed().startsWith(QStringLiteral("[Прекращено"), Qt::CaseInsensitive);
}
bool warning(const StatMaterial& m)
{
    return has(m.decisionCode, QStringLiteral("предупреждение"));
}
// The stem is matched so that different endings of the word are found.
bool voluntary(const StatMaterial& m)
{
    return has(m.oplataName, QStringLiteral("добровольн"));
}
bool bailiff(const StatMaterial& m)
{
    return has(m.oplataName, QStringLiteral("Исполнено через ССП"));
}

// The occupation of an administrative material's offender: a missing place counts as none.
QString studyPlace(const StatMaterial& m)
{
    // A blank place is replaced by the phrase the occupation tests search for, so blank and
    // explicitly written "none" are treated alike.
    return m.school.trimmed().isEmpty() ? QStringLiteral("не учится") : m.school;
}
QString workPlace(const StatMaterial& m)
{
    return m.work.trimmed().isEmpty() ? QStringLiteral("не работает") : m.work;
}
// This and the next two tests split by study and work: study only, work only, neither. An offender
// with both a study place and a work place falls into none of the three.
bool studies(const StatMaterial& m)
{
    return administrative(m) && !has(studyPlace(m), QStringLiteral("не учится")) &&
           has(workPlace(m), QStringLiteral("не работает"));
}
bool works(const StatMaterial& m)
{
    return administrative(m) && has(studyPlace(m), QStringLiteral("не учится")) &&
           !has(workPlace(m), QStringLiteral("не работает"));
}
bool idle(const StatMaterial& m)
{
    return administrative(m) && has(studyPlace(m), QStringLiteral("не учится")) &&
           has(workPlace(m), QStringLiteral("не работает"));
}

// The returned test holds its own copies of the kind and the inner test, so it can outlive this
// call in the static table.
Test kindIs(int k, Test t)
{
    return [k, t](const StatMaterial& m) { return m.kind == k && t(m); };
}
Test both(Test a, Test b)
{
    return [a, b](const StatMaterial& m) { return a(m) && b(m); };
}
const Test kAll = [](const StatMaterial&) { return true; };

const QString kMinor = QStringLiteral("н/с");
const QString kAdult = QStringLiteral("в");
const QString kOther = QStringLiteral("пр");

// The table is built on the first call and then reused. Its order matters: statFamilies keeps the
// first value for a placeholder, so an earlier rule wins when two rules form the same text.
const QVector<Rule>& rules()
{
    static const QVector<Rule> table = [] {
        QVector<Rule> r;
        const auto add = [&r](int step, Source s, Test t, Code c, const char* form,
                              Measure m = Measure::Count) {
            r.append(Rule{step, s, std::move(t), c, QString::fromUtf8(form), m});
        };
        const Source H = Source::Heard;
        add(4, H, kAll, Code::Kind, "{code}");
        add(5, H, kAll, Code::From, "{code}");
        add(6, H, byArticle, Code::Article, "{code}");
        // For kind 1 and the code "[12]" this forms "[н/с 12]": the code loses its own brackets
        // because the form supplies them.
        add(7, H, byArticle, Code::Article, "[{k} {bare}]");
        add(8, H, kAll, Code::None, "[всего {k}]");
        add(
            9, H, [](const StatMaterial& m) { return m.kindAdm.trimmed().isEmpty(); }, Code::None,
            "[КДН {k}]");
        add(10, H, kAll, Code::Decision, "{code}");
        add(11, H, termination, Code::None, "[прекращено {k}]");
        // Adults only, as the earlier returns counted it.
        add(12, H, kindIs(2, both(administrative, byArticle)), Code::Article, "[адм.отв. {bare}]");
        add(13, H, administrative, Code::None, "[адм.отв. {k}]");
        add(14, H, administrative, Code::Article, "[адм.отв. {k} {bare}]");
        add(15, H, studies, Code::None, "[адм.отв. {k} (учится)]");
        add(15, H, works, Code::None, "[адм.отв. {k} (работает)]");
        add(15, H, idle, Code::None, "[адм.отв. {k} (не уч не раб)]");
        add(16, H, fine, Code::None, "[штраф количество]");
        add(16, H, fine, Code::None, "[штраф сумма]", Measure::Sum);
        add(17, H, fine, Code::Article, "[штраф {bare}]");
        // Step and kind do not run in parallel: 18 is kind 2, 19 is kind 3 and 20 is kind 1. The
        // per-article form counts fines, while the total form adds up their amounts.
        const struct
        {
            int step, kind;
            const char* perArticle;
            const char* total;
        } fines[] = {
            {18, 2, "[штраф {bare} в]", "[штраф в]"},
            {19, 3, "[штраф {bare} пр]", "[штраф пр]"},
            {20, 1, "[штраф {bare} н/с]", "[штраф н/с]"},
        };
        for (const auto& f : fines) {
            add(f.step, H, kindIs(f.kind, fine), Code::Article, f.perArticle);
            add(f.step, H, kindIs(f.kind, fine), Code::None, f.total, Measure::Sum);
        }
        // Minors only, that is kind 1, fined and flagged as having no earnings.
        const Test earnless = kindIs(1, both(fine, [](const StatMaterial& m) { return m.noZarplata; }));
        add(21, H, earnless, Code::None, "[кол.штраф н/с без заработка]");
        add(21, H, earnless, Code::None, "[сум.штраф н/с без заработка]", Measure::Sum);
        // The Paid source goes by the payment date, so a fine from a hearing before the period is
        // included when it was paid within it.
        add(22, Source::Paid, voluntary, Code::None, "[добровольно оплачен]", Measure::Sum);
        add(23, Source::Paid, bailiff, Code::None, "[оплачен через ССП]", Measure::Sum);
        // A material that meets both tests is added once here but also appears in each of the two
        // sums above, so this total need not equal their sum.
        add(
            24, Source::Paid, [](const StatMaterial& m) { return voluntary(m) || bailiff(m); }, Code::None,
            "[штраф оплачен]", Measure::Sum);
        add(25, H, warning, Code::None, "[предупреждение]");
        // Unlike the line above, this form skips materials whose kind is not 1, 2 or 3, so the
        // per-kind counts may add up to less than the total.
        add(25, H, warning, Code::None, "[предупреждение {k}]");
        add(26, Source::Protest, kAll, Code::None, "[протест]");
        add(
            26, Source::Protest, [](const StatMaterial& m) { return m.protestOk; }, Code::None,
            "[протест удовлетворен]");
        add(
            26, Source::Protest, [](const StatMaterial& m) { return !m.protestOk; }, Code::None,
            "[протест отклонен]");
        add(27, Source::Complaint, kAll, Code::None, "[Жалоба]");
        add(
            27, Source::Complaint, [](const StatMaterial& m) { return m.complaintOk; }, Code::None,
            "[Жалоба удовлетворена]");
        add(
            27, Source::Complaint, [](const StatMaterial& m) { return !m.complaintOk; }, Code::None,
            "[Жалоба отклонена]");
        return r;
    }();
    return table;
}

// Both ends belong to the period. An invalid date is outside any period, which leaves out
// materials that were never paid, protested or complained of.
bool inPeriod(const QDate& d, const QDate& from, const QDate& to)
{
    return d.isValid() && d >= from && d <= to;
}

bool fromSource(const StatMaterial& m, Source s, const QDate& from, const QDate& to)
{
    switch (s) {
    case Source::Heard:
        return inPeriod(m.hearing, from, to);
    case Source::Paid:
        return inPeriod(m.paidOn, from, to);
    case Source::Protest:
        return inPeriod(m.protestDate, from, to);
    case Source::Complaint:
        return inPeriod(m.complaintDate, from, to);
    }
    return false;
}

// Codes are trimmed here and again when the zeros are written, so that both passes form the same
// placeholder text.
QString codeOf(const StatMaterial& m, Code c)
{
    switch (c) {
    case Code::None:
        return QString();
    case Code::Kind:
        return m.kindCode.trimmed();
    case Code::From:
        return m.fromCode.trimmed();
    case Code::Article:
        return m.articleCode.trimmed();
    case Code::Decision:
        return m.decisionCode.trimmed();
    }
    return QString();
}

QStringList handbookCodes(const StatCodes& codes, Code c)
{
    switch (c) {
    case Code::None:
        // One empty code, not an empty list: the loop that writes zeros must run once for a rule
        // without a code.
        return {QString()};
    case Code::Kind:
        return codes.kinds;
    case Code::From:
        return codes.froms;
    case Code::Article:
        return codes.articles;
    case Code::Decision:
        return codes.decisions;
    }
    return {};
}

// The empty result for any other kind also serves as the signal to skip the material in per-kind
// rules.
QString kindShort(int kind)
{
    switch (kind) {
    case 1:
        return kMinor;
    case 2:
        return kAdult;
    case 3:
        return kOther;
    default:
        return QString();
    }
}

QString placeholderOf(const Rule& r, const QString& code, int kind)
{
    QString p = r.form;
    p.replace(QStringLiteral("{code}"), code);
    p.replace(QStringLiteral("{bare}"), bareCode(code));
    p.replace(QStringLiteral("{k}"), kindShort(kind));
    return p;
}

} // namespace

QString statCount(qint64 n)
{
    return QString::number(n);
}

QString statAmount(double sum)
{
    // QString::number always writes a dot, so it is exchanged for the comma: 1500.5 gives "1500,50
    // руб.".
    return QString::number(sum, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" руб.");
}

QString bareCode(const QString& code)
{
    QString b = code;
    // Brackets are removed wherever they stand, not just at the ends.
    b.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return b;
}

// Runs each rule over all materials, groups the matches by finished placeholder text, writes those
// groups and then fills the rest of the family with zeros. Materials may lie outside a rule's
// period, since each rule checks its own date.
QList<StatValue> statFamilies(const QVector<StatMaterial>& materials, const StatCodes& codes,
                              const QDate& from, const QDate& to)
{
    QList<StatValue> out;
    QSet<QString> written;
    const auto put = [&](int step, const QString& placeholder, const QString& value) {
        // The set spans all rules. A later rule, or a later zero, cannot change a placeholder that
        // already has its value.
        if (placeholder.isEmpty() || written.contains(placeholder)) return; // already replaced in the sheet
        written.insert(placeholder);
        out.append(StatValue{step, placeholder, value});
    };
    for (const Rule& r : rules()) {
        const bool perKind = r.form.contains(QStringLiteral("{k}"));
        // Counts and sums by placeholder, in the order the groups were first met.
        QStringList order;
        QHash<QString, qint64> counts;
        QHash<QString, double> sums;
        for (const StatMaterial& m : materials) {
            if (!fromSource(m, r.source, from, to) || !r.test(m)) continue;
            const QString code = codeOf(m, r.code);
            if (r.code != Code::None && code.isEmpty()) continue;
            if (perKind && kindShort(m.kind).isEmpty()) continue;
            const QString p = placeholderOf(r, code, m.kind);
            // This must be asked before the next line, since counts[p] creates the entry.
            if (!counts.contains(p)) order << p;
            counts[p] += 1;
            // Both figures are gathered for every rule, and the measure picks one of them below.
            sums[p] += m.summa;
        }
        // Real values go first; were the zeros written before them, put would drop the real ones
        // as repeats.
        for (const QString& p : order)
            put(r.step, p,
                r.measure == Measure::Count ? statCount(counts.value(p)) : statAmount(sums.value(p)));
        // The placeholders of the family that got nothing receive the zero.
        const QString zero = r.measure == Measure::Count ? statCount(0) : statAmount(0);
        for (const QString& raw : handbookCodes(codes, r.code)) {
            const QString code = raw.trimmed();
            if (r.code != Code::None && code.isEmpty()) continue;
            if (!perKind) {
                // The kind is irrelevant here, as the form has no place for it.
                put(r.step, placeholderOf(r, code, 0), zero);
                continue;
            }
            // Every handbook code gets its three kinds: two codes make six placeholders, less
            // those already written.
            for (int k = 1; k <= 3; ++k)
                put(r.step, placeholderOf(r, code, k), zero);
        }
    }
    return out;
}

namespace {

// The value is trimmed inside the query. A missing table, row or value gives the empty text, which
// the rules read as no code or no mark.
QString handbookColumn(const QString& handbook, const QString& column, const QString& keyExpr)
{
    const QString table = storedTable(handbook);
    if (table.isEmpty()) return QStringLiteral("''");
    return QStringLiteral("coalesce((SELECT trim(h.\"%1\") FROM %2 h WHERE h._deleted = 0 AND h.\"Id\" = %3 "
                          "LIMIT 1), '')")
        .arg(column, table, keyExpr);
}

} // namespace

// Loads each undeleted material with at least one of its four dates in the period, a wider set
// than any single rule uses. A missing table or an invalid date gives an empty list without a
// query.
QVector<StatMaterial> loadStatMaterials(const QDate& from, const QDate& to)
{
    QVector<StatMaterial> out;
    const QString protokol = storedTable(QStringLiteral("Protokol"));
    if (protokol.isEmpty() || !from.isValid() || !to.isValid()) return out;
    const QString k = QStringLiteral("p.\"IdHB_ProtokolName\"");
    const QString r = QStringLiteral("p.\"IdHB_Reshenie\"");
    // The numbered parameters ?1 and ?2 are used four times each, so two bound values are enough.
    // The loop below reads the columns by position, so a column added or moved here needs the same
    // change there.
    const QString sql =
        QStringLiteral(
            "SELECT p.\"Id\", p.\"IdPerson\", p.\"Children\", p.\"KomissDate\", p.\"OplataDate\", "
            "p.\"ProtestDate\", p.\"ComplaintDate\", p.\"Summa\", p.\"NoZarplata\", p.\"ProtestOk\", "
            "p.\"ComplaintOk\", %1 AS kcode, %2 AS fcode, %3 AS scode, %4 AS rcode, %5 AS kadm, %6 AS kst, "
            "%7 AS radm, %8 AS opl "
            "FROM %9 p WHERE p._deleted = 0 AND ("
            "(p.\"KomissDate\" >= ?1 AND p.\"KomissDate\" <= ?2) OR (p.\"OplataDate\" >= ?1 AND "
            "p.\"OplataDate\" <= ?2) "
            "OR (p.\"ProtestDate\" >= ?1 AND p.\"ProtestDate\" <= ?2) "
            "OR (p.\"ComplaintDate\" >= ?1 AND p.\"ComplaintDate\" <= ?2)) ORDER BY p.\"Id\"")
            .arg(handbookColumn(QStringLiteral("HB_ProtokolName"), QStringLiteral("KodeOtchet"), k),
                 handbookColumn(QStringLiteral("HB_From"), QStringLiteral("KodeOtchet"),
                                QStringLiteral("p.\"IdHB_From\"")),
                 handbookColumn(QStringLiteral("HB_Statya"), QStringLiteral("KodeOtchet"),
                                QStringLiteral("p.\"IdHB_Statya\"")),
                 handbookColumn(QStringLiteral("HB_Reshenie"), QStringLiteral("KodeOtchet"), r),
                 handbookColumn(QStringLiteral("HB_ProtokolName"), QStringLiteral("Adm"), k),
                 handbookColumn(QStringLiteral("HB_ProtokolName"), QStringLiteral("Statya"), k),
                 handbookColumn(QStringLiteral("HB_Reshenie"), QStringLiteral("Adm"), r),
                 handbookColumn(QStringLiteral("HB_Oplata"), QStringLiteral("Name"),
                                QStringLiteral("p.\"IdHB_Oplata\"")),
                 protokol);
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    const QString cursor = QStringLiteral("prnReestr");
    engine::Alias* c =
        s.query(sql, cursor, {Value::text(engine::isoDate(from)), Value::text(engine::isoDate(to))});
    if (!c) return out;
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1)) {
        StatMaterial m;
        m.id = c->field(0).toInt();
        m.person = c->field(1).toInt();
        m.kind = static_cast<int>(c->field(2).toDouble());
        m.hearing = dateOf(c->field(3));
        m.paidOn = dateOf(c->field(4));
        m.protestDate = dateOf(c->field(5));
        m.complaintDate = dateOf(c->field(6));
        m.summa = c->field(7).toDouble();
        m.noZarplata = c->field(8).toBool();
        m.protestOk = c->field(9).toBool();
        m.complaintOk = c->field(10).toBool();
        m.kindCode = c->field(11).toString();
        m.fromCode = c->field(12).toString();
        m.articleCode = c->field(13).toString();
        m.decisionCode = c->field(14).toString();
        m.kindAdm = c->field(15).toString();
        m.kindStatya = c->field(16).toString();
        m.decisionAdm = c->field(17).toString();
        m.oplataName = c->field(18).toString();
        out << m;
    }
    s.close(cursor);
    // The occupation family needs the places as of the hearing, for the administrative materials only.
    for (StatMaterial& m : out) {
        // The other materials keep empty places, which does no harm because the occupation tests
        // check administrative first. An administrative material without a person also keeps them
        // and so counts as neither studying nor working.
        if (!inPeriod(m.hearing, from, to) || !administrative(m) || m.person == 0) continue;
        m.school = core::GetEmp(static_cast<double>(m.person), m.hearing, QStringLiteral("School"));
        m.work = core::GetEmp(static_cast<double>(m.person), m.hearing, QStringLiteral("Work"));
    }
    return out;
}

// Collects the codes that must appear in the return even when no material has them; statFamilies
// gives those a zero.
StatCodes loadStatCodes()
{
    StatCodes codes;
    const auto read = [](const QString& handbook, QStringList* into) {
        const QString table = storedTable(handbook);
        // The list then stays empty, and the rules on this handbook's code write no zeros.
        if (table.isEmpty()) return;
        engine::Session& s = core::session();
        engine::Session::SelectGuard guard(s);
        const QString cursor = QStringLiteral("_qv_statcodes");
        // Blank codes are filtered out, and rowid order sets the order of the zeros. A code used
        // by two rows is listed twice, but its second zero is dropped by put.
        engine::Alias* c = s.query(QStringLiteral("SELECT trim(\"KodeOtchet\") FROM %1 WHERE _deleted = 0 "
                                                  "AND trim(coalesce(\"KodeOtchet\", '')) "
                                                  "<> '' ORDER BY rowid")
                                       .arg(table),
                                   cursor);
        if (!c) return;
        for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1))
            *into << c->field(0).toString().trimmed();
        s.close(cursor);
    };
    read(QStringLiteral("HB_ProtokolName"), &codes.kinds);
    read(QStringLiteral("HB_From"), &codes.froms);
    read(QStringLiteral("HB_Statya"), &codes.articles);
    read(QStringLiteral("HB_Reshenie"), &codes.decisions);
    return codes;
}

} // namespace documents
