/*
 * Holds a table's description as rows in memory and moves it to and from a dbf file with its memo
 * file. Each row describes one field, while values that belong to the whole table share the same
 * rows and are looked for in the first one. readImage fills the structure, the editing methods
 * change it, and writeImage builds a temporary copy and renames it over the target. The list of
 * deletion marks runs parallel to the rows, so edits have to keep both in step.
 */
#include "core/tools/TableImage.h"

#include "core/Lookups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <utility>

#include <cstdio>

namespace core::tools {

using engine::dbf::DbfField;
using engine::dbf::DbfRow;
using engine::dbf::DbfTable;

namespace {

// Builds one column description; the decimals matter for numeric types and stay 0 when left out.
DbfField field(const char* name, char type, int width, int decimals = 0)
{
    DbfField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    return f;
}

// The empty value of a column, in the type the codec reads it in.
QVariant emptyOf(const DbfField& f)
{
    // Blank cells get a typed value, not an invalid variant: 'N' gives the double 0.0, 'I' the
    // integer 0, and a type not listed an empty byte array.
    switch (f.type) {
    case 'C':
    case 'M':
    case 'V': return QString();
    case 'N':
    case 'F':
    case 'B':
    case 'Y': return 0.0;
    case 'I': return 0;
    case 'L': return false;
    case 'D': return QDate();
    case 'T': return QDateTime();
    default: return QByteArray();
    }
}

bool renameOver(const QString& from, const QString& to)
{
    // rename() replaces an existing target on POSIX systems, whereas QFile::rename refuses when
    // the target exists. The names are encoded for the file system first.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

// Case does not matter in the name. The result is an index into fields and into a row's cells
// alike, or -1 for an unknown column.
int TableImage::column(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// An unknown column, a row out of range or a row too short to reach the column gives an invalid
// variant, which reads as an empty string or zero.
QVariant TableImage::value(int row, const QString& name) const
{
    const int c = column(name);
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows.at(row).size()) return {};
    return rows.at(row).at(c);
}

void TableImage::setValue(int row, const QString& name, const QVariant& v)
{
    const int c = column(name);
    if (c < 0 || row < 0 || row >= rows.size()) return;
    // A row may hold fewer cells than there are columns, so it is widened before the cell is
    // assigned. Writes to unknown columns or rows were dropped above.
    if (rows[row].size() <= c) rows[row].resize(fields.size());
    rows[row][c] = v;
}

void TableImage::insertBlank(int at, const QString& fieldType)
{
    DbfRow row;
    for (const DbfField& f : fields) row << emptyOf(f);
    // A position out of range means the end: with 3 rows, -1 and 9 both become 3. This has to
    // precede both inserts, which use the same position for the row and its mark and so need the
    // two lists to be equally long.
    if (at < 0 || at > rows.size()) at = rows.size();
    rows.insert(at, row);
    deleted.insert(at, false);
    setValue(at, QStringLiteral("FIELD_TYPE"), fieldType);
}

// Divides the columns in two: those listed describe a single field and travel with it, and any
// other column, including one added later by addImageColumn, counts as a value of the table.
bool TableImage::isFieldColumn(const QString& name)
{
    static const QStringList kField{QStringLiteral("FIELD_NAME"), QStringLiteral("FIELD_TYPE"), QStringLiteral("FIELD_LEN"),
                                    QStringLiteral("FIELD_DEC"),  QStringLiteral("FIELD_NUL"),  QStringLiteral("FIELD_NOCP"),
                                    QStringLiteral("FIELD_DEFA"), QStringLiteral("FIELD_RULE"), QStringLiteral("FIELD_ERR"),
                                    QStringLiteral("CAPTION"),    QStringLiteral("HB_FIELD"),   QStringLiteral("HB_WIDTH")};
    return kField.contains(name, Qt::CaseInsensitive);
}

// Carries the table's values from one row to another and leaves blanks behind, while the field
// descriptions of both rows stay put. What the target row held in those columns is overwritten.
void TableImage::moveTableValues(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= rows.size() || to >= rows.size()) return;
    for (int c = 0; c < fields.size(); ++c) {
        if (isFieldColumn(fields.at(c).name)) continue;
        // Both rows must reach full width before they are indexed by column.
        rows[to].resize(fields.size());
        rows[from].resize(fields.size());
        rows[to][c] = rows[from][c];
        rows[from][c] = emptyOf(fields.at(c));
    }
}

// Changes the order of two fields without moving the table's values. If row 0 holds Id and the
// TABLE_NAME and row 1 holds Name, swapping them puts Name in row 0 beside the unchanged
// TABLE_NAME.
void TableImage::swapFieldRows(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= rows.size() || b >= rows.size()) return;
    rows[a].resize(fields.size());
    rows[b].resize(fields.size());
    for (int c = 0; c < fields.size(); ++c)
        if (isFieldColumn(fields.at(c).name)) std::swap(rows[a][c], rows[b][c]);
    // The deletion mark belongs to the field, so it moves along with it.
    if (deleted.size() == rows.size()) std::swap(deleted[a], deleted[b]);
}

// Prepares for packing, which drops marked rows and would take the table's values with a marked
// first row. They go to the first unmarked row: with marks true, true, false they land in row 2,
// which is row 0 once packed. When every row is marked nothing moves.
void TableImage::keepTableValuesOnTop()
{
    if (rows.isEmpty() || deleted.size() != rows.size() || !deleted.first()) return;
    for (int i = 1; i < rows.size(); ++i) {
        if (deleted.at(i)) continue;
        moveTableValues(0, i);
        return;
    }
}

QString imageFile(const QString& root, const QString& database, const QString& table)
{
    // For the root "/data", database "X" and table "T" the path put together is
    // /data/IMAGE/X/T.dbf; an empty root gives a relative path.
    QString base = root;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return resolveCase(base + QStringLiteral("IMAGE/") + database.trimmed() + QLatin1Char('/') + table.trimmed() +
                       QStringLiteral(".dbf"));
}

// The layout of a fresh image. It has to include the columns readImage insists on, or a newly
// created image could not be read back.
QVector<DbfField> newImageFields()
{
    return {field("FIELD_NAME", 'C', 128), field("FIELD_TYPE", 'C', 1), field("FIELD_LEN", 'N', 3),
            field("FIELD_DEC", 'N', 3),    field("FIELD_NUL", 'L', 1),  field("FIELD_NOCP", 'L', 1),
            field("FIELD_DEFA", 'M', 4),   field("FIELD_RULE", 'M', 4), field("FIELD_ERR", 'M', 4),
            field("TABLE_RULE", 'M', 4),   field("TABLE_ERR", 'M', 4),  field("TABLE_NAME", 'C', 128),
            field("INS_TRIG", 'M', 4),     field("UPD_TRIG", 'M', 4),   field("DEL_TRIG", 'M', 4),
            field("TABLE_CMT", 'M', 4),    field("CAPTION", 'C', 90),   field("INDEX", 'M', 4),
            field("SALDO", 'L', 1),        field("HB_ORDER", 'C', 15),  field("HB_FIELD", 'C', 1),
            field("HB_WIDTH", 'N', 4),     field("HB_HELP", 'C', 30),   field("HB_REPORT", 'C', 30),
            field("HB_UPDATE", 'L', 1),    field("SALDOEXPR", 'M', 4),  field("DOUBLFIELD", 'C', 30),
            field("CHKTABLE", 'C', 30)};
}

// Writes a starter image with two fields, Id and Name, creating the folder when needed. An image
// already at that path is replaced, since writeImage renames over its target.
bool createImage(const QString& path, const QString& table, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    TableImage image;
    image.path = path;
    image.fields = newImageFields();
    image.insertBlank(0, QStringLiteral("I"));
    image.setValue(0, QStringLiteral("FIELD_NAME"), QStringLiteral("Id"));
    image.setValue(0, QStringLiteral("CAPTION"), QStringLiteral("Код"));
    image.setValue(0, QStringLiteral("TABLE_NAME"), table.trimmed());
    // The index definitions are one text with a carriage return between them. The HB_ORDER value
    // below names the second tag, so the two must agree.
    image.setValue(0, QStringLiteral("INDEX"), QStringLiteral("Index On Id Tag Id\rIndex On Name Tag Name"));
    image.setValue(0, QStringLiteral("HB_ORDER"), QStringLiteral("Name"));
    image.insertBlank(1, QStringLiteral("C"));
    image.setValue(1, QStringLiteral("FIELD_NAME"), QStringLiteral("Name"));
    image.setValue(1, QStringLiteral("CAPTION"), QStringLiteral("Наименование"));
    return writeImage(image, false, error);
}

// Builds the image in a local variable and copies it out at the very end, so a failure at any step
// leaves the caller's image as it was. A null error pointer is accepted.
bool readImage(const QString& path, TableImage* out, QString* error)
{
    DbfTable t;
    if (!t.open(path, true)) {
        if (error) *error = t.errorString();
        return false;
    }
    TableImage image;
    image.path = path;
    image.memoPath = t.memoPath();
    // A file that reports no code page is taken as 1251, the Windows Cyrillic one; writeImage
    // passes the same value on when it creates the file.
    image.codePage = t.codePage() > 0 ? t.codePage() : 1251;
    image.fields = t.fields();
    // These columns are what tells an image from some other dbf file, and the first one absent is
    // named in the error.
    for (const char* needed : {"FIELD_NAME", "FIELD_TYPE", "FIELD_LEN", "FIELD_DEC", "CAPTION", "TABLE_NAME"}) {
        if (image.column(QString::fromLatin1(needed)) < 0) {
            if (error) *error = QStringLiteral("нет столбца %1").arg(QString::fromLatin1(needed));
            return false;
        }
    }
    const qint64 n = t.recordCount();
    for (qint64 i = 0; i < n; ++i) {
        DbfRow row;
        bool del = false;
        if (!t.read(i, row, &del)) {
            if (error) *error = t.errorString();
            return false;
        }
        row.resize(image.fields.size());
        // Marked records are kept along with their marks, so a row's index equals its record
        // number in the file.
        image.rows << row;
        image.deleted << del;
    }
    *out = image;
    return true;
}

bool writeImage(const TableImage& given, bool pack, QString* error)
{
    // Packing may move the table's values between rows, so it is done on a copy and the caller's
    // image stays unchanged.
    TableImage image = given;
    if (pack) image.keepTableValuesOnTop();
    const QFileInfo target(image.path);
    // The temporary file sits in the target's own folder because a rename cannot cross file
    // systems. For T.dbf it is called .~T.dbf.
    const QString temp = target.absoluteDir().filePath(QStringLiteral(".~") + target.completeBaseName() +
                                                       QStringLiteral(".dbf"));
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Taken out of the block below because the renames need the path after the table object is
    // gone.
    QString tempMemo;
    {
        DbfTable t;
        if (!t.create(temp, image.fields, image.codePage)) return fail(t.errorString());
        tempMemo = t.memoPath();
        for (int i = 0; i < image.rows.size(); ++i) {
            // A row beyond the end of the marks list counts as not deleted.
            const bool del = i < image.deleted.size() && image.deleted.at(i);
            if (pack && del) continue;
            if (!t.append(image.rows.at(i))) return fail(t.errorString());
            // The mark goes on the record just appended, which is the last one in the file.
            if (del && !t.setDeleted(t.recordCount() - 1, true)) return fail(t.errorString());
        }
        if (!t.flush()) return fail(t.errorString());
        t.close();
    }
    // The memo first: an image whose memo file is the old one still reads, the other way not.
    if (!tempMemo.isEmpty()) {
        // The memo file found on reading is replaced under its own name; a new image gets one
        // named after the table with the extension .fpt.
        const QString memo = image.memoPath.isEmpty()
                                 ? target.absoluteDir().filePath(target.completeBaseName() + QStringLiteral(".fpt"))
                                 : image.memoPath;
        if (!renameOver(tempMemo, memo)) return fail(QStringLiteral("не удалось заменить ") + memo);
    }
    if (!renameOver(temp, image.path)) return fail(QStringLiteral("не удалось заменить ") + image.path);
    return true;
}

// Appends a character column with an upper-cased name and a blank cell in every row. False means a
// column of that name exists, in whatever case, and nothing was changed.
bool addImageColumn(TableImage* image, const QString& name, int width)
{
    if (image->column(name) >= 0) return false;
    image->fields << field(name.toUpper().toLatin1().constData(), 'C', width);
    for (DbfRow& row : image->rows) {
        // Rows are first brought to the old width so that the new cell falls under the new column:
        // with 28 columns before the call, a row of 20 cells grows to 28 and then gets its 29th.
        row.resize(image->fields.size() - 1);
        row << QString();
    }
    return true;
}

// Counts the names of unmarked rows, trimmed and without regard to case. Of several duplicates it
// returns the first in key order, spelled as first met: id, Name, NAME, Id gives "id". An empty
// result means no duplicate, or no FIELD_NAME column.
QString duplicateFieldName(const TableImage& image)
{
    QMap<QString, int> counts; // upper-cased name -> rows
    QMap<QString, QString> shown;
    const int c = image.column(QStringLiteral("FIELD_NAME"));
    if (c < 0) return QString();
    for (int i = 0; i < image.rows.size(); ++i) {
        if (i < image.deleted.size() && image.deleted.at(i)) continue;
        const QString name = image.rows.at(i).value(c).toString().trimmed();
        if (name.isEmpty()) continue;
        const QString key = name.toUpper();
        ++counts[key];
        if (!shown.contains(key)) shown.insert(key, name);
    }
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > 1) return shown.value(it.key());
    return QString();
}

void removeBackups(const QString& imagePath)
{
    const QFileInfo fi(imagePath);
    // Both spellings are tried since file names may be case-sensitive. Removing a file that is not
    // there merely returns false, which is ignored.
    for (const char* ext : {".tbk", ".bak", ".TBK", ".BAK"})
        QFile::remove(fi.absoluteDir().filePath(fi.completeBaseName() + QString::fromLatin1(ext)));
}

} // namespace core::tools
