/*
 * Turns the picker's text arguments into one SQL query and keeps the result in the session cursor
 * that the grid shows. Init hands the arguments to the picker core; buildCursor finds the source,
 * runs the query, paints rows and has addComputed append a column for each shown expression.
 * resolveColumn then maps a shown item to a cursor column, using the expression map that
 * addComputed fills, so it needs the cursor to exist first. The cursor lives as long as the window
 * stays open.
 */
#include "ui/forms/selectform.h"

#include "core/Data.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/forms/Locate.h"
#include "ui/forms/MonthForm.h"
#include "ui/grid/ogrid.h"

#include <QCloseEvent>
#include <QRegularExpression>

namespace ui {

namespace {

const QString kNoSource = QStringLiteral("Таблица %1 не найдена");
const QString kPrefix = QStringLiteral("SelectBase.");

// A plain column name: the name unquoted; empty for anything else.
QString plainName(QString s)
{
    s = s.trimmed();
    if (s.startsWith(kPrefix, Qt::CaseInsensitive)) s = s.mid(kPrefix.size()).trimmed();
    // The pattern below then decides: SelectBase."Name" gives Name, while a.b or a name with a
    // space fails it and is treated as an expression.
    if (s.size() > 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) s = s.mid(1, s.size() - 2);
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return ident.match(s).hasMatch() ? s : QString();
}

// The local picker: the mark cleared to an empty text, the grid in Arial, every global a target.
PickerCore::Style localStyle()
{
    PickerCore::Style style;
    style.fontFamily = QStringLiteral("Arial");
    return style;
}

} // namespace

selectform::selectform(QWidget* parent) : oform(kWindowPrefix, parent), PickerCore(this, localStyle())
{
    buildWindow([this] { return oGrid = new ogrid(this, QStringLiteral("oGrid")); });
}

// A window can be destroyed without an accepted close event, so the cursor is released here as
// well as in closeEvent.
selectform::~selectform() { closeCursor(); }

QString selectform::expand(const QString& item, bool apostrophes)
{
    QString s = item;
    // With both replacements, coalesce(!Name'0) becomes coalesce(SelectBase.Name,0).
    if (apostrophes) s.replace(QLatin1Char('\''), QLatin1Char(','));
    // "!" before a name is the cursor's prefix; "!=" stays the operator.
    static const QRegularExpression bang(QStringLiteral("!(?=[A-Za-z_\"])"));
    s.replace(bang, kPrefix);
    return s.trimmed();
}

bool selectform::Init(const engine::Value& tnIdBegin, const QString& ltcDbf_Out, const QString& ltcField_In,
                      const QString& ltcField_Out, const QString& ltcField_Select, const QString& ltcField_Show,
                      const QString& ltcStore_Type, const QString& ltcFilter, const QString& ltcIndex,
                      const QString& ltcColumn_Length, const QString& ltcHeader_Caption, const QString& ltcColor,
                      bool ltlMultiMark)
{
    // A false argument leaves an earlier MultiMark as it was.
    if (ltlMultiMark) MultiMark = true;
    return initPicker(tnIdBegin, ltcDbf_Out, ltcField_In, ltcField_Out, ltcField_Select, ltcField_Show, ltcStore_Type,
                      ltcFilter, ltcIndex, ltcColumn_Length, ltcHeader_Caption, ltcColor);
}


QString selectform::sourceTable(QString* error)
{
    engine::Session& s = core::session();
    const QString name = Dbf_Out.trimmed();
    engine::Alias* a = s.alias(name);
    // An alias that is already open is used as it stands; otherwise the name is opened as a table.
    if (!a && !name.isEmpty()) {
        engine::Session::SelectGuard guard(s);
        a = s.use(name);
    }
    if (!a) {
        *error = kNoSource.arg(name);
        return {};
    }
    // The source keeps its alias name in the query, so the caller's SQL can qualify columns with
    // it.
    return a->container()->storageName(a->tableName()) + QStringLiteral(" AS ") + engine::quoteId(a->name());
}

bool selectform::buildCursor(const QString& ltcColor)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    QString error;
    const QString from = sourceTable(&error);
    if (from.isEmpty()) {
        refuse(error);
        return false;
    }
    QString fields = Field_Select.trimmed();
    // An empty list or a lone "*" becomes the quoted names of the source's schema; the alias is
    // open by now because sourceTable succeeded.
    if (fields.isEmpty() || fields == QStringLiteral("*")) {
        QStringList all;
        for (const engine::Field& f : s.alias(Dbf_Out.trimmed())->schema().fields()) all << engine::quoteId(f.name);
        fields = all.join(QStringLiteral(", "));
    }
    // Filter, grouping and order are the program's own SQL over the source's columns.
    QString sql = QStringLiteral("SELECT 0 AS %1, '' AS %2, 0 AS %3, %4 FROM %5 WHERE _deleted = 0")
                      .arg(kIdAdd, kTmpMark, kForeColor, fields, from);
    // The parentheses keep an OR inside the filter from bypassing the _deleted test: a = 1 OR b =
    // 2 becomes _deleted = 0 AND (a = 1 OR b = 2).
    if (!Filter.trimmed().isEmpty()) sql += QStringLiteral(" AND (%1)").arg(Filter.trimmed());
    if (!Field_Group.trimmed().isEmpty()) sql += QStringLiteral(" GROUP BY ") + Field_Group.trimmed();
    if (!Index.trimmed().isEmpty()) sql += QStringLiteral(" ORDER BY ") + Index.trimmed();
    engine::Alias* c = openCursor(sql, {});
    if (!c) return false;
    // The colour condition is the program's own SQL over the cursor's columns.
    if (!ltcColor.trimmed().isEmpty()) paintRed(c, expand(ltcColor, false), {});
    // Shown items that are expressions become columns of their own, computed once.
    computed_.clear();
    QStringList computed;
    for (const QString& item : shown_) {
        const QString source = expand(item);
        const QString plain = plainName(source);
        // A plain name that the cursor lacks is computed too. Repeats are dropped without regard
        // to case, to match the upper-cased keys of computed_.
        if ((plain.isEmpty() || !c->has(plain)) && !computed.contains(source, Qt::CaseInsensitive))
            computed.append(source);
    }
    if (!computed.isEmpty() && !addComputed(computed)) return false;
    // addComputed replaces the cursor, so the earlier pointer must not be used after it. An empty
    // cursor still counts as success.
    c = s.alias(kCursor);
    if (c) c->goTop();
    return c != nullptr;
}

// Queries the cursor into itself with the extra columns. Existing fields are copied along, so
// colours already painted survive.
bool selectform::addComputed(const QStringList& sources)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    engine::Alias* c = s.alias(kCursor);
    if (!c) return false;
    const qint64 at = c->eof() ? 0 : c->recNo();
    QStringList list;
    for (const engine::Field& f : c->schema().fields()) list << QStringLiteral("SelectBase.") + engine::quoteId(f.name);
    QStringList names;
    for (const QString& source : sources) {
        QString name = QStringLiteral("Show_%1").arg(computed_.size() + names.size() + 1);
        // With one expression computed before, the next name is Show_2; if that is taken, Show_2_2
        // and then Show_2_3 are tried.
        for (int k = 2; c->has(name) || names.contains(name, Qt::CaseInsensitive); ++k)
            name = QStringLiteral("Show_%1_%2").arg(computed_.size() + names.size() + 1).arg(k);
        names << name;
        // Both places are filled in one pass, so a "%2" inside the expression stays as written.
        list << QStringLiteral("(%1) AS %2").arg(source, engine::quoteId(name));
    }
    // The cursor read again in its record order, with a column for each expression.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 AS SelectBase WHERE _deleted = 0 ORDER BY rowid")
                            .arg(list.join(QStringLiteral(", ")), c->container()->storageName(c->tableName()));
    engine::Alias* made = s.query(sql, kCursor);
    if (!made) {
        refuse(s.lastError());
        return false;
    }
    // The names are recorded only after the query succeeded, so a failed one leaves no entry for a
    // column that does not exist.
    for (int k = 0; k < sources.size(); ++k) computed_.insert(sources.at(k).toUpper(), names.at(k));
    if (at > 0) made->go(at);
    // The grid is bound again because the cursor it showed has been replaced.
    oGrid->setRecordSource(kCursor);
    return true;
}

bool selectform::resolveColumn(const QString& item, ShownColumn* col)
{
    const QString source = expand(item);
    engine::Alias* c = core::session().alias(kCursor);
    const QString plain = plainName(source);
    if (c && !plain.isEmpty() && c->has(plain)) {
        col->field = c->schema().find(plain)->name;
    } else {
        // An expression not computed yet gets a column of the cursor.
        if (!computed_.contains(source.toUpper())) addComputed({source});
        col->field = computed_.value(source.toUpper());
    }
    col->source = source;
    // Only the prefixed form counts as the mark column: !tmpMark expands to it, a bare tmpMark
    // does not.
    col->mark = source.compare(kMarkSource, Qt::CaseInsensitive) == 0;
    return true;
}

QString selectform::resultField(const engine::Alias* c) const
{
    const QString out = Field_Out.trimmed();
    return c->has(out) ? out : QString();
}

QString selectform::targetField(const engine::Alias* t, const QString& name) const
{
    const QString field = name.trimmed();
    return t->has(field) ? field : QString();
}

QString selectform::columnSource(int n) const { return n >= 1 && n <= columns_.size() ? columns_.at(n - 1).source : QString(); }

bool selectform::eventFilter(QObject* watched, QEvent* event)
{
    // An empty optional means the picker core left the event alone; a value, even false, is the
    // final answer.
    if (const std::optional<bool> taken = gridEvent(watched, event)) return *taken;
    return oform::eventFilter(watched, event);
}

void selectform::closeEvent(QCloseEvent* e)
{
    oform::closeEvent(e);
    // A refused close leaves the window open, and its grid still needs the cursor.
    if (e->isAccepted()) closeCursor();
}

QVariant openSelectForm(const FormArgs& args)
{
    selectform form(mainWindow());
    return form.runForm(args);
}

void registerPickerForms()
{
    // The picker's window is "Select" followed by its source table, one per source.
    registerForm(QStringLiteral("SelectForm"), selectform::kWindowPrefix, openSelectForm);
    registerForm(QStringLiteral("Locate"), locate::kWindowName, openLocate);
    registerForm(QStringLiteral("Month"), kMonthWindowName, openMonth);
}

} // namespace ui
