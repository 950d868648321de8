// The field placeholders of a record, from its table images' captions.
#include "ui/documents/TotalStr.h"

#include "core/Data.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"
#include "core/UserInterface.h"
#include "office/Office.h"
#include "office/OutputRules.h"
#include "office/Session.h"

#include <QDateTime>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace documents {

namespace {

// Turns the fields of a cursor's current row into placeholder and text pairs for a word-processor
// document. openFieldCatalogue first builds a cursor of field names, types and captions; totalStr
// then walks it, picks a rule for each field by type and name, and sends the pairs through
// putInto, either into a value map or straight into the open document. A field that refers to an
// open handbook branches into handbookFields, which adds that handbook's shown columns.
// catalogueRows and handbookFields share the cache g_scope, which exists only while a
// TotalStrScope lives. The remaining functions parse id lists, give a person's address and
// employment texts, and hand the filled document over.
const QString kYes = QStringLiteral("да");
const QString kNo = QStringLiteral("нет");
// Holds its own opening bracket; totalStr appends the caption and the closing one, so the caption
// "Дата" gives "[Строка.Дата]".
const QString kInWords = QStringLiteral("[Строка.");

// The upper-cased names a `NoField` text lists: each between double (or single) quotes.
QSet<QString> skippedFields(const QString& noField)
{
    // The comma split is tried only when no quoted name was found: `,"FIO","SEX"` gives FIO and
    // SEX by the quotes, `fio, sex` gives the same two by the commas. Names are upper-cased
    // because totalStr compares them with upper-cased field names.
    QSet<QString> out;
    static const QRegularExpression quoted(QStringLiteral("[\"']([^\"']*)[\"']"));
    for (auto it = quoted.globalMatch(noField); it.hasNext();)
        out.insert(it.next().captured(1).trimmed().toUpper());
    // A plain comma list is taken as well.
    if (out.isEmpty())
        for (const QString& name : noField.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!name.trimmed().isEmpty())
                out.insert(name.trimmed().toUpper());
    return out;
}

// The handbook a reference field names: the field's name after "Id" with every digit removed
// (IdHB_Men2 to IdHB_Men5 all name HB_Men), when such a table is open.
QString referencedTable(const QString& upperName)
{
    // Expects the name already upper-cased. A bare "ID" is the row's own key and refers to
    // nothing.
    if (!upperName.startsWith(QLatin1String("ID")) || upperName.size() <= 2)
        return {};
    QString rest = upperName.mid(2);
    rest.remove(QRegularExpression(QStringLiteral("[0-9]")));
    // IDHB_MEN2 loses "ID", then the digit, and HB_MEN is looked up. An ordinary field that merely
    // begins with "ID" finds no open table, gives an empty name and falls through to the later
    // rules of totalStr.
    engine::Alias* a = rest.isEmpty() ? nullptr : core::session().alias(rest);
    return a ? a->name() : QString();
}

// A handbook's column in its row with the key; the handbook's own row pointer stays where it was.
engine::Value handbookValue(const QString& table, double id, const QString& field)
{
    engine::Alias* a = core::session().alias(table);
    if (!a)
        return {};
    // Taken before core::FromHB, which may move the handbook's pointer. At the end of file there
    // is no row to return to, so 0 is kept and go is not called.
    const qint64 back = a->eof() ? 0 : a->recNo();
    const engine::Value v = core::FromHB(id, table, field);
    if (back > 0)
        a->go(back);
    return v;
}

// Both readers and catalogueRowsRead upper-case the type, so totalStr can test for "L" alone; the
// caption keeps its spelling because it becomes the placeholder's text.
struct CatalogueRow {
    QString name, type, caption;
};

// What a TotalStrScope keeps: catalogue rows by cursor, shown fields by handbook.
struct ScopeCache {
    // Keyed by the upper-cased cursor name.
    QHash<QString, QList<CatalogueRow>> catalogues;
    // Keyed by the upper-cased table name; each pair is a field name and its caption, in the order
    // of the Image rows.
    QHash<QString, QList<QPair<QString, QString>>> shown;
};
// Null while no scope lives; the readers then query the tables on every call.
ScopeCache* g_scope = nullptr;

QList<CatalogueRow> catalogueRowsRead(const QString& catalogue);

QList<CatalogueRow> catalogueRows(const QString& catalogue)
{
    if (!g_scope)
        return catalogueRowsRead(catalogue);
    // Rows cached here stay until the scope ends, so the catalogue cursor must be complete before
    // its first use within a scope: rebuilding it under the same name does not refresh them. An
    // empty result is cached too.
    const QString key = catalogue.toUpper();
    auto it = g_scope->catalogues.find(key);
    if (it == g_scope->catalogues.end())
        it = g_scope->catalogues.insert(key, catalogueRowsRead(catalogue));
    return *it;
}

// The catalogue's rows, read without moving it.
QList<CatalogueRow> catalogueRowsRead(const QString& catalogue)
{
    QList<CatalogueRow> rows;
    const QString storage = storageOf(catalogue);
    if (storage.isEmpty())
        return rows;
    engine::Session& s = core::session();
    auto guard = s.guard();
    const QString scratch = QStringLiteral("_qv_catalogue");
    // The query fills a scratch cursor, which leaves the catalogue's own pointer alone. The rowid
    // order is the order in which openFieldCatalogue appended the rows; it matters because, of two
    // fields with one caption, the value map keeps the first.
    engine::Alias* c = s.query(
        QStringLiteral("SELECT \"Field_Name\", \"Field_Type\", \"Caption\" FROM %1 ORDER BY rowid").arg(storage),
        scratch);
    if (!c)
        return rows;
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1))
        rows.append({c->field(0).toString().trimmed(), c->field(1).toString().trimmed().toUpper(),
                     c->field(2).toString().trimmed()});
    // The scratch name is fixed, so it is released here for the next call.
    s.close(scratch);
    return rows;
}

// The rows of a table image file as catalogue rows; false when the file cannot be read.
bool readImageFile(const QString& table, QList<CatalogueRow>* rows)
{
    QString root = QDir::fromNativeSeparators(core::globals().pcPath);
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // With pcPath "D:/app" and pcBriefName "X", the image of Person is sought as
    // D:/app/IMAGE/X/Person.dbf.
    const QString path = core::resolveCase(root + QStringLiteral("IMAGE/") + core::globals().pcBriefName +
                                           QLatin1Char('/') + table + QStringLiteral(".dbf"));
    engine::dbf::DbfTable img;
    if (!img.open(path, true))
        return false;
    const int iName = img.fieldIndex(QStringLiteral("FIELD_NAME")), iType = img.fieldIndex(QStringLiteral("FIELD_TYPE")),
              iCaption = img.fieldIndex(QStringLiteral("CAPTION"));
    // Only the name column is required. A missing type or caption column has a negative index,
    // which the lambda below turns into an empty text. Both failing returns come before any row is
    // appended, so the caller can try another source without doubling rows.
    if (iName < 0)
        return false;
    engine::dbf::DbfRow row;
    for (qint64 r = 0; r < img.recordCount(); ++r) {
        bool deleted = false;
        // A row that cannot be read ends the loop, but the rows taken so far stay and the image
        // counts as read.
        if (!img.read(r, row, &deleted))
            break;
        if (deleted)
            continue;
        const auto text = [&row](int i) { return i >= 0 && i < row.size() ? row.at(i).toString().trimmed() : QString(); };
        const CatalogueRow c{text(iName), text(iType).toUpper(), text(iCaption)};
        if (!c.name.isEmpty())
            rows->append(c);
    }
    return true;
}

// The rows the program read from a table image at start-up (the cursor Image), when the file
// itself cannot be read.
bool readImageCursor(const QString& table, QList<CatalogueRow>* rows)
{
    const QString storage = storageOf(QStringLiteral("Image"));
    if (storage.isEmpty())
        return false;
    engine::Session& s = core::session();
    auto guard = s.guard();
    const QString scratch = QStringLiteral("_qv_image");
    engine::Alias* c = s.query(QStringLiteral("SELECT \"Field_Name\", \"Field_Type\", \"Caption\" FROM %1 "
                                              "WHERE upper(trim(\"NameTable\")) = ? ORDER BY rowid")
                                   .arg(storage),
                               scratch, {engine::Value::text(table.toUpper())});
    if (!c)
        return false;
    // Unlike the file reader, this one reports success only when at least one row names the table;
    // an image file without rows still counts as read.
    bool any = false;
    for (bool ok = c->goTop(); ok && !c->eof(); ok = c->skip(1)) {
        any = true;
        rows->append({c->field(0).toString().trimmed(), c->field(1).toString().trimmed().toUpper(),
                      c->field(2).toString().trimmed()});
    }
    s.close(scratch);
    return any;
}

void putInto(office::PendingReplacements* values, const QString& placeholder, const QVariant& value)
{
    // A null map means the document being filled: the raw value goes to the word processor at
    // once. With a map the value is turned into text now and replaced later.
    if (values)
        putValue(*values, placeholder, value);
    else
        office::WordReplace(placeholder, value);
}

// Works in two queries: the first lists the handbook's fields marked "+" in Image, the second
// reads those columns of the one row with the key. Then each field the table has gets its pair.
// Reading the row by query leaves the handbook's pointer where it is.
void handbookFields(office::PendingReplacements* values, const QString& ltct, double ltnidhb,
                    const QString& ltccaption)
{
    engine::Session& s = core::session();
    engine::Alias* hb = s.alias(ltct);
    const QString image = storageOf(QStringLiteral("Image"));
    // Without the open handbook or the cursor Image nothing is put at all, so the sub-field
    // placeholders stay in the document as they are.
    if (!hb || image.isEmpty())
        return;
    auto guard = s.guard();
    // The table's name, not the alias, is the key, as Image lists tables by name; two aliases of
    // one table thus share a cached list.
    const QString key = hb->tableName().toUpper();
    QList<QPair<QString, QString>> fields;
    if (g_scope && g_scope->shown.contains(key)) {
        fields = g_scope->shown.value(key);
    } else {
        const QString scratchFields = QStringLiteral("_qv_hbfields");
        engine::Alias* shown = s.query(QStringLiteral("SELECT \"Field_Name\", \"Caption\" FROM %1 WHERE "
                                                      "upper(trim(\"NameTable\")) = ? AND trim(\"HB_Field\") = '+' "
                                                      "ORDER BY rowid")
                                           .arg(image),
                                       scratchFields, {engine::Value::text(key)});
        // A failed query leaves before the list is cached, so a later record tries again; a list
        // that is merely empty is cached.
        if (!shown)
            return;
        for (bool ok = shown->goTop(); ok && !shown->eof(); ok = shown->skip(1))
            fields.append({shown->field(0).toString().trimmed(), shown->field(1).toString().trimmed()});
        s.close(scratchFields);
        if (g_scope)
            g_scope->shown.insert(key, fields);
    }
    if (fields.isEmpty())
        return;
    QStringList columns;
    for (const auto& field : fields)
        if (hb->has(field.first))
            columns << QStringLiteral("\"%1\"").arg(hb->schema().find(field.first)->name);
    if (columns.isEmpty())
        return;
    const QString scratchRow = QStringLiteral("_qv_hbrow");
    engine::Alias* row = s.query(QStringLiteral("SELECT %1 FROM %2 WHERE \"Id\" = ? AND _deleted = 0 LIMIT 1")
                                     .arg(columns.join(QStringLiteral(", ")), storageOf(ltct)),
                                 scratchRow, {engine::Value::integer(qint64(ltnidhb))});
    // When no undeleted row has the key, for instance key 0 of an unfilled reference, the loop
    // below still runs and puts empty texts, so the placeholders vanish from the document instead
    // of being printed.
    const bool found = row && row->goTop() && !row->eof();
    for (const auto& [name, caption] : fields) {
        if (!hb->has(name))
            continue;
        // The reference's caption "Статья" and the sub-field's caption "Код" give "[Статья.Код]".
        const QString placeholder = QLatin1Char('[') + ltccaption + QLatin1Char('.') + caption + QLatin1Char(']');
        putInto(values, placeholder, found && row->has(name) ? wordValue(row->field(name)) : QVariant(QString()));
    }
    if (row)
        s.close(scratchRow);
}

// The first matching rule wins, in this order: logical, handbook reference, date, companion
// column, plain value. A logical field is therefore not looked up as a reference even if its name
// looks like one.
bool totalStr(office::PendingReplacements* values, const QString& NoField, const QString& record,
              const QString& catalogue)
{
    engine::Session& s = core::session();
    engine::Alias* rec = s.alias(record);
    // The only failure; from here on the result is true, even when no field yields a placeholder.
    if (!rec || !s.alias(catalogue))
        return false;
    const QSet<QString> skip = skippedFields(NoField);
    // Off a row the fields read as a default Value, so their placeholders are still put rather
    // than left standing.
    const bool atRow = !rec->eof() && !rec->bof();
    for (const CatalogueRow& c : catalogueRows(catalogue)) {
        const QString name = c.name.toUpper();
        if (name.isEmpty() || name == QLatin1String("ID") || skip.contains(name) || !rec->has(name))
            continue;
        const QString placeholder = QLatin1Char('[') + c.caption + QLatin1Char(']');
        const engine::Value v = atRow ? rec->field(name) : engine::Value();
        // The type letter comes from the table image, not from the record; a field whose image has
        // no type goes on to the rules below.
        if (c.type.startsWith(QLatin1Char('L'))) {
            putInto(values, placeholder, v.toBool() ? kYes : kNo);
            continue;
        }
        // The handbook's Name goes under "[caption]" and its shown fields under
        // "[caption.sub-caption]". The loop moves on even when the handbook has no Name, so the
        // bare key is not printed in its place.
        if (const QString table = referencedTable(name); !table.isEmpty()) {
            engine::Alias* hb = s.alias(table);
            if (hb && hb->has(QStringLiteral("Name")))
                putInto(values, placeholder, wordValue(handbookValue(table, v.toDouble(), QStringLiteral("Name"))));
            handbookFields(values, table, v.toDouble(), c.caption);
            continue;
        }
        const engine::Field* f = rec->schema().find(name);
        // The schema is asked as well as the value, so that a date column whose value carries
        // another kind, such as null, still takes this branch and gets both of its placeholders.
        const bool isDate = v.kind() == engine::Value::Kind::Date || v.kind() == engine::Value::Kind::DateTime ||
                            (f && (f->type == engine::FieldType::Date || f->type == engine::FieldType::DateTime));
        if (isDate) {
            const QDate d = v.toDate();
            putInto(values, placeholder, d.isValid() ? QVariant(d) : QVariant(QString()));
            putInto(values, kInWords + c.caption + QLatin1Char(']'), core::DateLitere(d));
            continue;
        }
        // For a field Summa the column cSumma is preferred when the record has it, even if its
        // value is empty.
        const QString companion = QLatin1Char('c') + c.name;
        if (rec->has(companion))
            putInto(values, placeholder, atRow ? wordValue(rec->field(companion)) : QVariant());
        else
            putInto(values, placeholder, wordValue(v));
    }
    return true;
}

} // namespace

TotalStrScope::TotalStrScope()
{
    // Only the scope that finds no cache creates and owns it. Scopes should nest like the blocks
    // that hold them: once the owner is gone, a scope still living has no cache and the reads go
    // to the tables again.
    if (!g_scope) {
        g_scope = new ScopeCache;
        owner_ = true;
    }
}

TotalStrScope::~TotalStrScope()
{
    if (!owner_)
        return;
    delete g_scope;
    // The readers test this pointer, so it must not outlive the cache.
    g_scope = nullptr;
}

// The text "'5, 7,5,0'" gives 5 and 7: the quotes go, the pieces are trimmed, the second 5 is a
// repeat and 0 means no record.
QList<qint64> idList(const QVariant& ids)
{
    QList<qint64> out;
    QSet<qint64> seen;
    const auto take = [&](qint64 id) {
        if (id != 0 && !seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
    };
    if (office::isNumber(ids)) {
        // A fraction is cut off, and a single 0 gives an empty list.
        take(qint64(ids.toDouble()));
        return out;
    }
    QString text = ids.toString();
    text.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        // A piece that is not a whole number, such as "7.5", is dropped without a word and the
        // rest still count.
        if (ok)
            take(id);
    }
    return out;
}

QVariant wordValue(const engine::Value& v)
{
    using K = engine::Value::Kind;
    switch (v.kind()) {
    case K::Null:
        return {};
    case K::Text:
        return v.toString();
    case K::Number:
        return v.toDouble();
    case K::Integer:
        return QVariant(qlonglong(v.toInt()));
    case K::Date:
        return v.toDate();
    case K::DateTime:
        return v.toDateTime();
    case K::Logical:
        return v.toBool();
    case K::Binary:
        // Binary content has no text to print, so it is passed on as null.
        return {};
    }
    return {};
}

QString storageOf(const QString& alias)
{
    engine::Alias* a = core::session().alias(alias);
    // An alias without a container has no stored table to name in SQL, and gives the same empty
    // answer as a closed one.
    if (!a || !a->container())
        return {};
    return a->container()->storageName(a->tableName());
}

void putValue(office::PendingReplacements& values, const QString& placeholder, const QVariant& value)
{
    if (placeholder.isEmpty())
        return;
    values.add(placeholder, office::wordValueText(value));
}

void putAddress(office::PendingReplacements& values, const PersonOnDate& place, const QDate& date)
{
    // Each pair is the placeholder and the part name that PersonOnDate::adress understands; the
    // two must stay in step, since an unknown part gives an empty text.
    static const char* const kAddressParts[][2] = {{"[Индекс]", "Индекс"},
                                                   {"[Нас.пункт]", "Нас.пункт"},
                                                   {"[Улица]", "Улица"},
                                                   {"[Дом]", "Дом"},
                                                   {"[Квартира]", "Квартира"}};
    // Asked first because adress would otherwise answer every part with the "no address" text.
    // Person 0 counts as having an address, so no message appears and the texts come out empty.
    if (!place.hasAdress()) {
        core::ui().message(QStringLiteral("Не возможно определить место жительства на дату ") +
                               engine::formatDate(date) + QLatin1Char('\n') +
                               QStringLiteral("Документ будет выведен без адреса"),
                           QStringLiteral("Ошибка"), core::Icon::Stop);
        putValue(values, QStringLiteral("[Адрес]"), QString());
        for (const auto& part : kAddressParts)
            putValue(values, QString::fromUtf8(part[0]), QString());
    } else {
        putValue(values, QStringLiteral("[Адрес]"), place.adress().trimmed());
        for (const auto& part : kAddressParts)
            putValue(values, QString::fromUtf8(part[0]), place.adress(QString::fromUtf8(part[1])));
    }
}

bool openFieldCatalogue(const QStringList& tables, const QString& cursor)
{
    QList<CatalogueRow> rows;
    bool any = false;
    for (const QString& table : tables) {
        QList<CatalogueRow> read;
        // The cursor Image is tried only when the file cannot be read. One readable image among
        // the tables is enough for success.
        if (readImageFile(table, &read) || readImageCursor(table, &read))
            any = true;
        rows += read;
    }
    engine::Session& s = core::session();
    auto guard = s.guard();
    // The old cursor goes even when no image could be read, so a failed call leaves no stale
    // catalogue and a following prnTotalStr returns false.
    if (s.isOpen(cursor))
        s.close(cursor);
    if (!any)
        return false;
    engine::Schema schema;
    schema.append(engine::Field::make(QStringLiteral("Field_Name"), engine::FieldType::Character, 128));
    schema.append(engine::Field::make(QStringLiteral("Field_Type"), engine::FieldType::Character, 1));
    schema.append(engine::Field::make(QStringLiteral("Caption"), engine::FieldType::Character, 254));
    engine::Alias* c = s.createCursor(cursor, schema);
    if (!c)
        return false;
    // The union drops identical rows; the first of them keeps its place.
    QSet<QString> seen;
    QVector<QVector<engine::Value>> out;
    for (const CatalogueRow& r : rows) {
        // The name is compared without regard to case, the type and caption exactly. FIO and Fio
        // with one type and caption become one row in the first spelling; the same field under two
        // captions stays twice and fills two placeholders.
        const QString key = r.name.toUpper() + QLatin1Char('\n') + r.type + QLatin1Char('\n') + r.caption;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append({engine::Value::text(r.name), engine::Value::text(r.type), engine::Value::text(r.caption)});
    }
    // Images that were read but hold no rows leave an open, empty catalogue, which is still a
    // success.
    return out.isEmpty() || c->appendRows(out);
}

bool prnTotalStr(office::PendingReplacements& values, const QString& NoField, const QString& record,
                 const QString& catalogue)
{
    return totalStr(&values, NoField, record, catalogue);
}

bool prnTotalStr(const QString& NoField)
{
    return totalStr(nullptr, NoField, kRecordCursor, kCatalogueCursor);
}

void prnHB(office::PendingReplacements& values, const QString& ltct, double ltnidhb, const QString& ltccaption)
{
    handbookFields(&values, ltct, ltnidhb, ltccaption);
}

void prnHB(const QString& ltct, double ltnidhb, const QString& ltccaption)
{
    handbookFields(nullptr, ltct, ltnidhb, ltccaption);
}

bool showWordDocument()
{
    if (office::Session::instance().visible())
        return office::WordPrint();
    QString root = QDir::fromNativeSeparators(core::globals().pcPath);
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    QString dir = root.isEmpty() ? QString() : core::resolveCase(root + QStringLiteral("TEMP"));
    // Falls back to the system's temporary folder when there is no data root or its TEMP cannot be
    // made.
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    // Only the last extension is cut: "act.v2.dot" gives "act.v2".
    QString base = QFileInfo(QDir::fromNativeSeparators(core::globals().pcToolsPrint)).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("Документ");
    const QString extension = core::globals().plOpenOffice ? QStringLiteral(".odt") : QStringLiteral(".doc");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString file;
    for (int n = 1; n < 10000 && file.isEmpty(); ++n) {
        const QString candidate = QDir(dir).filePath(base + QLatin1Char('_') + stamp + QLatin1Char('_') +
                                                     QString::number(n) + extension);
        QFile reserve(candidate);
        // NewOnly makes opening fail when the file exists, so checking and claiming the name are
        // one step and two runs in the same second get different numbers. The empty file is closed
        // at the end of the pass, before the office writes to it.
        if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file = candidate;
    }
    // No name could be reserved, for instance because the folder is not writable; the plain print
    // call is used instead.
    if (file.isEmpty())
        return office::WordPrint();
    if (!office::WordPrint(0, QStringLiteral("Save"), file)) {
        // Removes the reserved file, which would otherwise stay behind as an empty document.
        QFile::remove(file);
        return false;
    }
    core::ui().message(QStringLiteral("Документ сохранен в файл ") + QDir::toNativeSeparators(file),
                       QStringLiteral("Внимание"), core::Icon::Information);
    return true;
}

PersonOnDate::PersonOnDate(qint64 person, const QDate& date)
    : person_(person)
{
    // Person 0 stands for nobody: no lookup is made and the getters answer with empty texts.
    if (person_ == 0)
        return;
    address_ = core::addressOn(person_, date);
    employment_ = core::employmentOn(person_, date);
}

QString PersonOnDate::adress(const QString& part) const
{
    if (person_ == 0)
        return {};
    // This answer is given for whichever part is asked, so a caller that wants empty parts checks
    // hasAdress first, as putAddress does.
    if (!address_.found)
        return core::kNoAddress;
    if (part == QLatin1String("ALL") || part.isEmpty())
        return address_.text();
    if (part == QStringLiteral("Индекс"))
        return address_.index;
    if (part == QStringLiteral("Нас.пункт"))
        return address_.town;
    if (part == QStringLiteral("Улица"))
        return address_.street;
    // The prefix appears only with a value: house 5 gives "д.5", an empty house gives nothing. The
    // flat below works alike, with a leading blank before its prefix.
    if (part == QStringLiteral("Дом"))
        return address_.house.isEmpty() ? QString() : QStringLiteral("д.") + address_.house;
    if (part == QStringLiteral("Квартира"))
        return address_.flat.isEmpty() ? QString() : QStringLiteral(" кв.") + address_.flat;
    return {};
}

QString PersonOnDate::emp(const QString& part) const
{
    if (person_ == 0 || !employment_.found)
        return {};
    if (part == QLatin1String("School"))
        return employment_.schoolName;
    if (part == QLatin1String("Work"))
        return employment_.workName;
    if (part == QLatin1String("Dolvn"))
        return employment_.dolvn;
    // Any other part name, "ALL" included, gives both places; the slash stays even when one or
    // both names are empty.
    return employment_.schoolName + QStringLiteral(" / ") + employment_.workName;
}

} // namespace documents
