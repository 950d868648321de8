/*
 * Reads table images, DBF files with one row for each column of a data table, into plain
 * structures that tests can compare. readImages() goes through the database folders under a root
 * and calls readImage() for each DBF file; that keeps the raw records, then fills the typed rows
 * from them and takes the table-level values from the first record. A file that cannot be read is
 * still returned, with the reason in its error text, so callers should look at that before
 * trusting the rest.
 */
#pragma once
// Reading the table images that the build wrote, for the image tests.
#include "engine/dbf/Dbf.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVector>

namespace imagetest {

// The directory macros must be string literals, as they are joined to the path at compile time.
inline QString sourceRoot()
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/data/images");
}
inline QString builtRoot()
{
    return QStringLiteral(QUORVEL_BINARY_DIR "/data/images");
}
inline QString imagecPath()
{
    return QStringLiteral(QUORVEL_BINARY_DIR "/tools/imagec/imagec");
}

// One image row: a column of the data table.
struct ImageRow
{
    QString name;
    QString type;
    int width = 0;
    int decimals = 0;
    bool nullable = false;
    QString defaultExpr;
    QString caption;
    QString hbField;
    int hbWidth = 0;
};

// One image: its table-level values (first row) and its rows.
struct Image
{
    QString database;
    QString table; // file name without extension
    QString path;
    QString error; // empty when the file read
    int codePage = 0;
    // fields and raw go together: the position of a column in fields is the position of its value
    // in each raw row.
    QVector<engine::dbf::DbfField> fields;
    QVector<engine::dbf::DbfRow> raw;
    QString alias, comment, hbOrder, hbHelp, hbReport, doublField, chkTable, editForm;
    bool saldo = false, hbUpdate = false;
    // One trimmed command to an entry, in the order of the INDEX text, with blank lines dropped.
    QStringList index;
    QVector<ImageRow> rows;

    // Returns null when no column has the name. The pointer points into rows and lasts only until
    // rows changes or the image is destroyed.
    const ImageRow* row(const QString& name) const
    {
        for (const ImageRow& r : rows)
            if (r.name.compare(name, Qt::CaseInsensitive) == 0) return &r;
        return nullptr;
    }
    // An unknown column gives an invalid QVariant, which converts to an empty string, 0 or false,
    // so callers need no check of their own. The row number must be in range.
    QVariant value(int row, const char* field) const
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return raw.at(row).value(i);
        return {};
    }
    // The tag names of the index commands ("... Tag <name> ...").
    QStringList tags() const
    {
        QStringList out;
        for (const QString& cmd : index) {
            const QStringList words = cmd.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Takes the word after each "Tag": "Index On Id Tag Id" gives "Id". The bound i + 1
            // passes over a "Tag" that ends the command with no name after it.
            for (int i = 0; i + 1 < words.size(); ++i)
                if (words.at(i).compare(QLatin1String("Tag"), Qt::CaseInsensitive) == 0)
                    out << words.at(i + 1);
        }
        return out;
    }
    bool hasTag(const QString& tag) const { return tags().contains(tag, Qt::CaseInsensitive); }
};

inline Image readImage(const QString& path, const QString& database)
{
    Image img;
    img.database = database;
    img.path = path;
    // Drops only the last extension, so HB_TOWN.dbf gives HB_TOWN.
    img.table = QFileInfo(path).completeBaseName();
    engine::dbf::DbfTable t;
    if (!t.open(path, true)) {
        img.error = t.errorString();
        return img;
    }
    img.codePage = t.codePage();
    img.fields = t.fields();
    for (qint64 i = 0; i < t.recordCount(); ++i) {
        engine::dbf::DbfRow r;
        // A record that fails ends the reading: the raw rows before it are kept, but rows and the
        // table-level values stay empty.
        if (!t.read(i, r)) {
            img.error = t.errorString();
            return img;
        }
        img.raw << r;
    }
    for (int i = 0; i < img.raw.size(); ++i) {
        ImageRow r;
        r.name = img.value(i, "FIELD_NAME").toString().trimmed();
        r.type = img.value(i, "FIELD_TYPE").toString().trimmed();
        // Numbers are fetched as double and rounded to the nearest integer.
        r.width = qRound(img.value(i, "FIELD_LEN").toDouble());
        r.decimals = qRound(img.value(i, "FIELD_DEC").toDouble());
        r.nullable = img.value(i, "FIELD_NUL").toBool();
        // Kept exactly as stored, blanks included, unlike the names and captions around it.
        r.defaultExpr = img.value(i, "FIELD_DEFA").toString();
        r.caption = img.value(i, "CAPTION").toString().trimmed();
        r.hbField = img.value(i, "HB_FIELD").toString().trimmed();
        r.hbWidth = qRound(img.value(i, "HB_WIDTH").toDouble());
        img.rows << r;
    }
    // An image without records has no first row to read, so its table-level values keep their
    // defaults.
    if (!img.raw.isEmpty()) {
        img.alias = img.value(0, "TABLE_NAME").toString().trimmed();
        img.comment = img.value(0, "TABLE_CMT").toString().trimmed();
        img.hbOrder = img.value(0, "HB_ORDER").toString().trimmed();
        img.hbHelp = img.value(0, "HB_HELP").toString().trimmed();
        img.hbReport = img.value(0, "HB_REPORT").toString().trimmed();
        img.doublField = img.value(0, "DOUBLFIELD").toString().trimmed();
        img.chkTable = img.value(0, "CHKTABLE").toString().trimmed();
        img.editForm = img.value(0, "EDITFORM").toString().trimmed();
        img.saldo = img.value(0, "SALDO").toBool();
        img.hbUpdate = img.value(0, "HB_UPDATE").toBool();
        for (const QString& line :
             img.value(0, "INDEX").toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The split is on LF alone, so this trim also removes the CR that the CR LF separator
            // leaves behind.
            const QString cmd = line.trimmed();
            if (!cmd.isEmpty()) img.index << cmd;
        }
    }
    return img;
}

// Every image under `root`, database by database.
inline QVector<Image> readImages(const QString& root = builtRoot())
{
    QVector<Image> out;
    const QDir dir(root);
    // Folders and files are sorted by name, which gives the same order on every run. A root that
    // does not exist gives an empty list.
    for (const QString& db : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir d(dir.filePath(db));
        // The pattern leaves out the FPT files that lie beside the images.
        for (const QString& f : d.entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name))
            out << readImage(d.filePath(f), db);
    }
    return out;
}

} // namespace imagetest
