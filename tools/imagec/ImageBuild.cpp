/*
 * Turns a tree of text sources, one folder per database, into table images. The sources are parsed
 * one by one and then checked as a set, and the output folder is touched only after both steps
 * pass. Old images are removed first and the new ones written after that, so a failure in this
 * later stage can leave the output partly updated. Problems are gathered as diagnostics, if the
 * caller passed a list, and the returned bool tells whether there were any.
 */
#include "imagec/ImageBuild.h"

#include "imagec/ImageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace imagec {

namespace {

QString sourceExtension()
{
    return QStringLiteral("txt");
}

bool isImageFile(const QFileInfo& f)
{
    const QString ext = f.suffix().toLower();
    return ext == QLatin1String("dbf") || ext == QLatin1String("fpt");
}

// Removes the image files of `dir` whose table is not in `keep` (upper-cased table names).
bool removeStale(const QDir& dir, const QSet<QString>& keep, QVector<Diagnostic>* diagnostics)
{
    // A failed removal does not stop the loop, so one run reports every file that could not be
    // removed.
    bool ok = true;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files)) {
        // The base name is compared in upper case, so a table's .dbf and .fpt share one entry and
        // are kept or removed together. Files with other extensions are left alone.
        if (!isImageFile(f) || keep.contains(f.completeBaseName().toUpper())) continue;
        if (!QFile::remove(f.absoluteFilePath())) {
            ok = false;
            if (diagnostics)
                *diagnostics << Diagnostic{f.absoluteFilePath(), 0,
                                           QStringLiteral("cannot remove the old image")};
        }
    }
    return ok;
}

} // namespace

bool loadSources(const QString& root, QVector<ImageSource>* sources, QVector<Diagnostic>* diagnostics)
{
    const QDir dir(root);
    if (!dir.exists()) {
        if (diagnostics) *diagnostics << Diagnostic{root, 0, QStringLiteral("no such folder")};
        return false;
    }
    bool ok = true;
    const QStringList databases = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& database : databases) {
        const QDir db(dir.filePath(database));
        const QStringList files =
            db.entryList({QStringLiteral("*.") + sourceExtension()}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            const QString path = db.filePath(name);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                ok = false;
                if (diagnostics) *diagnostics << Diagnostic{path, 0, file.errorString()};
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            ImageSource s;
            if (parseImageSource(text, path, database, &s, diagnostics))
                *sources << s;
            else
                ok = false;
        }
    }
    // Runs even after a failed file, to report as much as possible in one pass. A file that did
    // not parse is not in the list, so a chkTable that names it is reported as well.
    if (!checkImageSet(*sources, diagnostics)) ok = false;
    return ok;
}

bool buildImages(const QString& root, const QString& outRoot, QVector<Diagnostic>* diagnostics)
{
    QVector<ImageSource> sources;
    if (!loadSources(root, &sources, diagnostics)) return false;

    QHash<QString, QSet<QString>> tablesOf; // database -> upper-cased tables
    for (const ImageSource& s : sources)
        tablesOf[s.database].insert(s.table.toUpper());

    bool ok = true;
    QDir out(outRoot);
    // Databases whose sources are all gone lose their images too.
    if (out.exists()) {
        // The empty `keep` set removes all image files of such a database; its folder and other
        // files stay.
        for (const QString& db : out.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!tablesOf.contains(db) && !removeStale(QDir(out.filePath(db)), {}, diagnostics)) ok = false;
        }
    }
    for (auto it = tablesOf.constBegin(); it != tablesOf.constEnd(); ++it) {
        if (!out.mkpath(it.key())) {
            if (diagnostics)
                *diagnostics << Diagnostic{out.filePath(it.key()), 0,
                                           QStringLiteral("cannot make the folder")};
            // Without its folder no image of this database can be written, so the build stops
            // here. A failed write further down only moves on to the next source.
            return false;
        }
        if (!removeStale(QDir(out.filePath(it.key())), it.value(), diagnostics)) ok = false;
    }
    for (const ImageSource& s : sources) {
        const QString path = QDir(out.filePath(s.database)).filePath(s.table + QStringLiteral(".dbf"));
        QString error;
        if (!writeImage(s, path, &error)) {
            ok = false;
            if (diagnostics) *diagnostics << Diagnostic{path, 0, error};
        }
    }
    return ok;
}

} // namespace imagec
