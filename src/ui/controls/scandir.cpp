/*
 * Gathers the rows of the listed tables from a range of monthly databases into cursors, one for
 * each table, and marks each row with its month folder. Start closes the cursors of the previous
 * run, prepares the lists, runs `BeforeFor` to create the cursors, `BodyFor` once a month to fill
 * them, reports what was missing and ends with `AfterFor`. The table, alias and database lists are
 * parallel: index i means the same table in all three. The cursors stay open after the run, until
 * the next Start or the end of the object.
 */
#include "ui/controls/scandir.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "ui/controls/custom_in_visible.h"
#include "ui/shell/Windows.h"

#include <QFileInfo>
#include <QMetaMethod>

namespace ui {

namespace {

const QString kContainerExtension = QStringLiteral(".db");

// An empty text gives one empty item, not an empty list; prepareLists clears the table list itself
// for that case.
QStringList commaList(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(',')))
        out << part.trimmed();
    return out;
}

QString monthFolder(int year, int month)
{
    // Year 2024 and month 3 give "2024_03", the form that readFolder takes apart again.
    return QStringLiteral("%1_%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// Year and month of a folder name: the first four characters and the last two; false when they
// are not a year and a month 1 to 12.
bool readFolder(const QString& name, int* year, int* month)
{
    const QString n = name.trimmed();
    // Six characters are the least for which the first four and the last two do not overlap.
    // "2024_03" reads as 2024 and 3, while "2024_13" fails the month test.
    if (n.size() < 6) return false;
    bool okYear = false, okMonth = false;
    *year = n.left(4).toInt(&okYear);
    *month = n.right(2).toInt(&okMonth);
    return okYear && okMonth && *month >= 1 && *month <= 12;
}

bool samePath(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    // The canonical path of a file that does not exist is empty, so two missing files do not count
    // as the same one.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

scandir::scandir(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    // The scanner has nothing to show.
    setVisible(false);
    BeforeFor = new custom_in_visible(this, QStringLiteral("BeforeFor"), [this](const QVariantList&) {
        defaultBeforeFor();
        return QVariant();
    });
    BodyFor = new custom_in_visible(this, QStringLiteral("BodyFor"), [this](const QVariantList& args) {
        defaultBodyFor(args.value(0).toString());
        return QVariant();
    });
    // Has no default action; it is a place for a window's own step after the gathering.
    AfterFor = new custom_in_visible(this, QStringLiteral("AfterFor"));
}

scandir::~scandir()
{
    Destroy();
}

void scandir::prepareLists()
{
    // The defaults are stored in the public properties themselves, so they are still set at the
    // next run.
    if (ListAlias.trimmed().isEmpty()) ListAlias = ListTable;
    tables_ = commaList(ListTable);
    if (ListTable.trimmed().isEmpty()) tables_.clear();
    if (ListDataBase.trimmed().isEmpty()) {
        QString dbs;
        // Two tables and the name "abc" give "abc,abc,", which splits into three items; the cut to
        // the table count below drops the empty last one.
        for (int i = 0; i < tables_.size(); ++i)
            dbs += core::globals().pcBriefName + QLatin1Char(',');
        ListDataBase = dbs;
    }
    aliases_ = commaList(ListAlias);
    databases_ = commaList(ListDataBase);
    // A list shorter than the tables falls back to the table name and the program's database.
    for (int i = 0; i < tables_.size(); ++i) {
        if (aliases_.size() <= i) aliases_ << QString();
        if (aliases_[i].isEmpty()) aliases_[i] = tables_.at(i);
        if (databases_.size() <= i) databases_ << QString();
        if (databases_[i].isEmpty()) databases_[i] = core::globals().pcBriefName;
    }
    // Extra entries are cut, so index i of a table is valid in all three lists.
    aliases_ = aliases_.mid(0, tables_.size());
    databases_ = databases_.mid(0, tables_.size());
}

QStringList scandir::MissingTables() const
{
    QStringList out;
    for (const auto& [table, month] : missingTables_)
        out << QStringLiteral("%1 (%2)").arg(table, month);
    return out;
}

QString scandir::cursorName(int i) const
{
    return kCursorPrefix + aliases_.value(i);
}

bool scandir::Start()
{
    return Start(core::CountMonth(QStringLiteral("First")).text,
                 core::CountMonth(QStringLiteral("Last")).text);
}

bool scandir::Start(const QString& first, const QString& last)
{
    int y1 = 0, m1 = 0, y2 = 0, m2 = 0;
    // Names that are no month folders (no folders and no working month) give an empty range.
    if (!readFolder(first, &y1, &m1) || !readFolder(last, &y2, &m2)) return Start(0, 0, 0, 0);
    return Start(y1, m1, y2, m2);
}

bool scandir::Start(int firstYear, int firstMonth, int lastYear, int lastMonth)
{
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    // Must come before prepareLists: the cursor names are built from the old lists, and with new
    // ones the earlier cursors would not be found.
    Destroy(); // the cursors of an earlier run, whatever its tables were
    prepareLists();
    missingMonths_.clear();
    missingTables_.clear();

    BeforeFor->Actions();

    // An unusable range skips the loop only; the hooks still run, so the default `BeforeFor`
    // leaves empty cursors.
    const bool validMonths = firstMonth >= 1 && firstMonth <= 12 && lastMonth >= 1 && lastMonth <= 12;
    // November 2023 to February 2024 gives 2 + 0 + 2 = 4. Within one year the middle term is -12:
    // March to May gives 10 - 12 + 5 = 3.
    const int total = (12 - firstMonth + 1) + (lastYear - firstYear - 1) * 12 + lastMonth;
    QWidget* window = formOf(this);
    // Looks the method up once by signature, so a window without it is not called.
    const bool windowShows = window && window != this &&
                             window->metaObject()->indexOfMethod(
                                 QMetaObject::normalizedSignature("ShowProcent(int,int,int,int)")) >= 0;
    int counter = 0;
    for (int year = firstYear; validMonths && year <= lastYear; ++year) {
        const int from = year == firstYear ? firstMonth : 1;
        const int to = year == lastYear ? lastMonth : 12;
        for (int month = from; month <= to; ++month) {
            ++counter;
            if (ShowProcent) {
                emit procent(counter, total, year, month);
                if (windowShows)
                    QMetaObject::invokeMethod(window, "ShowProcent", Qt::DirectConnection,
                                              Q_ARG(int, counter), Q_ARG(int, total), Q_ARG(int, year),
                                              Q_ARG(int, month));
            }
            BodyFor->Actions({monthFolder(year, month)});
        }
    }

    core::ui().notice(QString());
    reportMissing();
    AfterFor->Actions();
    return true;
}

// Creates a cursor for each table with the structure of the alias of that name if it is open, else
// with the one its database knows. When neither is there, the cursor has just the month folder
// column.
void scandir::defaultBeforeFor()
{
    engine::Session& s = core::session();
    for (int i = 0; i < tables_.size(); ++i) {
        engine::Schema schema;
        if (engine::Alias* a = s.alias(aliases_.at(i))) {
            schema = a->schema();
        } else if (engine::Container* c = s.container(databases_.at(i)); c && c->knows(tables_.at(i))) {
            schema = c->schema(tables_.at(i));
        }
        // The gathering writes this column for every row, so it is added when the source lacks it.
        if (schema.indexOf(kFromDir) < 0)
            schema.append(engine::Field::make(kFromDir, engine::FieldType::Character, kFromDirWidth));
        s.createCursor(cursorName(i), schema);
    }
}

void scandir::defaultBodyFor(const QString& month)
{
    // Lets the body work when it is called without Start before it.
    if (tables_.isEmpty()) prepareLists();
    core::ui().notice(core::DateLitere(month));
    const core::Globals& g = core::globals();
    const QString own =
        core::FullNameFile(g.pcBriefName, g.pcBriefName, month, QString(), kContainerExtension);
    // A month without the program's own database is noted once as a month, and its tables are not
    // listed one by one.
    if (!QFileInfo::exists(own)) {
        missingMonths_ << month;
        return;
    }
    const bool currentMonth = month.trimmed() == g.pcWorkDir.trimmed();
    for (int i = 0; i < tables_.size(); ++i)
        if (!gatherTable(i, month, currentMonth)) missingTables_.append({tables_.at(i), month});
}

bool scandir::gatherTable(int i, const QString& month, bool currentMonth)
{
    engine::Session& s = core::session();
    engine::Alias* svod = s.alias(cursorName(i));
    if (!svod || !svod->isCursor()) return true; // a replaced BeforeFor made no cursor for it
    const QString& db = databases_.at(i);
    const QString& table = tables_.at(i);

    // The current month's database is the one the program has open; another month's is opened
    // under a name of its own only while its rows are read.
    engine::Container* c = s.container(db);
    QString attached;
    const QString path = core::FullNameFile(db, db, month, QString(), kContainerExtension);
    if (!(c && (currentMonth || samePath(c->path(), path)))) {
        c = nullptr;
        if (!QFileInfo::exists(path)) return false;
        // The name also serves as the mark that the database was opened here; it stays empty when
        // an open one is used.
        attached = QStringLiteral("Scan_%1_%2").arg(db, month);
        c = s.openContainer(path, attached);
        if (!c) return false;
    }

    bool found = c->hasTable(table);
    if (found) {
        const engine::Schema source = c->schema(table);
        QStringList columns;
        // Takes only the columns that both sides have, so a month with an older or newer structure
        // can still be read. The folder column is left out because its value comes from the
        // parameter.
        for (const engine::Field& f : svod->schema().fields())
            if (f.name.compare(kFromDir, Qt::CaseInsensitive) != 0 && source.indexOf(f.name) >= 0)
                columns << engine::quoteId(f.name);
        const QString list = columns.join(QStringLiteral(", "));
        // With columns A and B the row is filled from "SELECT A, B, ?", the parameter being the
        // month folder. Without common columns the separator is empty too, and just the folder is
        // written. Rows marked as deleted are left out.
        const QString sql =
            QStringLiteral("INSERT INTO %1(%2%3%4) SELECT %2%3? FROM %5 WHERE _deleted = 0 ORDER BY rowid")
                .arg(s.cursors()->storageName(svod->tableName()), list,
                     columns.isEmpty() ? QString() : QStringLiteral(", "), engine::quoteId(kFromDir),
                     c->storageName(table));
        found = s.execute(sql, {engine::Value::text(month)});
        // The rows were inserted by SQL and not through the alias, so it is refreshed after the
        // insert.
        svod->refresh();
    }
    // Closes just what was opened here; the program's own database stays open.
    if (!attached.isEmpty()) s.closeContainer(attached);
    return found;
}

void scandir::reportMissing()
{
    // Switching the report off silences the message only; the missing tables can still be read
    // from MissingTables.
    if (!ReportMissing || (missingMonths_.isEmpty() && missingTables_.isEmpty())) return;
    QStringList lines;
    if (!missingMonths_.isEmpty()) {
        QStringList months;
        for (const QString& m : missingMonths_)
            months << core::DateLitere(m);
        lines << kMissingMonths.arg(months.join(QStringLiteral(", ")));
    }
    for (const auto& [table, month] : missingTables_)
        lines << kMissingTable.arg(table, core::DateLitere(month));
    core::ui().message(lines.join(QLatin1Char('\n')), kMissingTitle, core::Icon::Exclamation);
}

void scandir::Destroy()
{
    engine::Session& s = core::session();
    for (int i = 0; i < tables_.size(); ++i) {
        const QString name = cursorName(i);
        // Only cursors are closed, so a real table open under the same name stays open. A repeated
        // call finds no alias and does nothing.
        if (engine::Alias* a = s.alias(name); a && a->isCursor()) s.close(name);
    }
}

} // namespace ui
