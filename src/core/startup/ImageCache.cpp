/*
 * Saves the rows of the Image cursor in a container and brings them back later if they still
 * match. store writes the rows, the list of entries, the column signature and the stamp in one
 * transaction. To read back, load comes first: it compares the stamp and the image list and hands
 * out the signature, which fillImage then needs to build or check the cursor before copying the
 * rows.
 */
#include "core/startup/ImageCache.h"

#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"

#include <sqlite3.h>

namespace core::imagecache {

using engine::Field;
using engine::FieldType;
using engine::quoteId;

namespace {
const QString kStamp = QStringLiteral("image_stamp");
const QString kColumns = QStringLiteral("image_columns");

// Names the columns explicitly for both halves of an INSERT ... SELECT, so values are matched by
// name and not by table position.
QString columnList(const engine::Schema& s)
{
    QStringList cols;
    for (const Field& f : s.fields()) cols << quoteId(f.name);
    return cols.join(QStringLiteral(", "));
}

// The schema prefix lets one statement use the container's tables together with the cursor's own
// storage.
QString q(const engine::Container& c, const QString& name) { return quoteId(c.schemaName()) + QLatin1Char('.') + quoteId(name); }
} // namespace

// Each field becomes name:letter:width:decimals, for example NAME:C:30:0, joined by semicolons.
// The text is compared as a whole in fillImage, so any change to this format makes signatures
// saved earlier stop matching.
QString signature(const engine::Schema& schema)
{
    QStringList parts;
    for (const Field& f : schema.fields())
        parts << QStringLiteral("%1:%2:%3:%4").arg(f.name).arg(QChar(engine::letterOf(f.type))).arg(f.width).arg(f.decimals);
    return parts.join(QLatin1Char(';'));
}

// Reverses signature. One malformed part empties the whole schema, which fillImage treats as a
// refusal.
engine::Schema fromSignature(const QString& text)
{
    engine::Schema s;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = part.split(QLatin1Char(':'));
        FieldType t = FieldType::Character;
        if (p.size() != 4 || p.at(1).isEmpty() || !engine::fieldTypeFromLetter(p.at(1).at(0), &t)) return engine::Schema();
        Field f = Field::make(p.at(0), t, p.at(2).toInt(), p.at(3).toInt());
        // Set again after make so that the field carries exactly the saved width. Nullability is
        // not part of the signature, so every field is made nullable to accept whatever was
        // stored.
        f.width = p.at(2).toInt();
        f.nullable = true;
        s.append(f);
    }
    return s;
}

// Use `entries` and `columns` only after true; a refusal can come after they have been changed.
bool load(const engine::Container& c, const QString& stamp, const QStringList& images, QVector<Entry>* entries,
          QString* columns)
{
    if (stamp.trimmed().isEmpty() || c.meta(kStamp) != stamp) return false;
    *columns = c.meta(kColumns);
    if (columns->isEmpty()) return false;
    entries->clear();
    engine::sql::Statement st(c.db(), QStringLiteral("SELECT image, alias, saldo, codepage FROM %1 ORDER BY seq")
                                          .arg(q(c, QStringLiteral("_qv_imagecache"))));
    while (st.ok() && st.step() == SQLITE_ROW)
        entries->append({st.columnText(0), st.columnText(1), st.columnInt(2) != 0, int(st.columnInt(3))});
    // An error ends the loop just as the last row does, hence the second look at ok. The sizes are
    // compared first, which keeps the index below in range, and the order counts: a cache of A, B
    // is refused for B, A.
    if (!st.ok() || entries->size() != images.size()) return false;
    for (int i = 0; i < images.size(); ++i)
        if (entries->at(i).image != images.at(i)) return false;
    return true;
}

// Rows are added to an Image cursor that is already open, without clearing it, provided its
// columns match exactly. Otherwise a new cursor is created from the signature.
bool fillImage(engine::Session& s, const engine::Container& c, const QString& columns)
{
    const engine::Schema schema = fromSignature(columns);
    if (schema.isEmpty()) return false;
    engine::Alias* img = s.alias(QStringLiteral("Image"));
    if (img && signature(img->schema()) != columns) return false;
    if (!img) {
        auto guard = s.guard();
        img = s.createCursor(QStringLiteral("Image"), schema);
        if (!img) return false;
    }
    const QString cols = columnList(schema);
    const bool ok = s.execute(QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3 ORDER BY rowid")
                                  .arg(s.cursors()->storageName(QStringLiteral("Image")), cols,
                                       q(c, QStringLiteral("_qv_imagerows"))));
    // The rows went in by plain SQL, past the alias, so it is refreshed to take notice of them.
    img->refresh();
    return ok;
}

// Only rows with a rowid above `firstRow` are saved: with 120, saving starts at row 121. The copy
// is numbered afresh from 1 in the same order, which fillImage follows when it reads by rowid.
bool store(engine::Session& s, const engine::Container& c, const QString& stamp, const QVector<Entry>& entries,
           qint64 firstRow)
{
    engine::Alias* img = s.alias(QStringLiteral("Image"));
    if (!img || stamp.trimmed().isEmpty()) return false;
    const QString columns = signature(img->schema());
    const QString cols = columnList(img->schema());
    if (!s.begin()) return false;
    // The && chain stops at the first statement that fails. The row table is dropped and rebuilt
    // because its columns may differ from last time, while the entry table has a fixed shape and
    // is just emptied.
    bool ok = s.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(q(c, QStringLiteral("_qv_imagerows")))) &&
              s.execute(QStringLiteral("CREATE TABLE %1 AS SELECT %2 FROM %3 WHERE rowid > ? ORDER BY rowid")
                            .arg(q(c, QStringLiteral("_qv_imagerows")), cols, s.cursors()->storageName(QStringLiteral("Image"))),
                        {engine::Value::integer(firstRow)}) &&
              s.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(seq INTEGER PRIMARY KEY, image TEXT NOT NULL, "
                                       "alias TEXT NOT NULL, saldo INTEGER NOT NULL, codepage INTEGER NOT NULL)")
                            .arg(q(c, QStringLiteral("_qv_imagecache")))) &&
              s.execute(QStringLiteral("DELETE FROM %1").arg(q(c, QStringLiteral("_qv_imagecache"))));
    for (const Entry& e : entries) {
        if (!ok) break;
        // seq is left out, so SQLite numbers the entries in insertion order; load depends on that
        // when it compares them by position.
        ok = s.execute(QStringLiteral("INSERT INTO %1(image, alias, saldo, codepage) VALUES(?, ?, ?, ?)")
                           .arg(q(c, QStringLiteral("_qv_imagecache"))),
                       {engine::Value::text(e.image), engine::Value::text(e.alias), engine::Value::integer(e.saldo),
                        engine::Value::integer(e.codePage)});
    }
    // The stamp goes last: a cache without it is never taken.
    ok = ok && const_cast<engine::Container&>(c).setMeta(kColumns, columns) &&
         const_cast<engine::Container&>(c).setMeta(kStamp, stamp);
    // The rollback also undoes the DROP and DELETE, so the previous cache tables survive a failed
    // save.
    if (!ok) {
        s.rollback();
        return false;
    }
    return s.commitTransaction();
}

} // namespace core::imagecache
