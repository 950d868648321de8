// libFuzzer entry for the DBF codec. The input is a .dbf file, optionally followed by the
// separator "--FPT--\n" and the bytes of its memo file. The table is opened and every row read;
// a small table is then changed (delete, update, append, pack, add a column) on a copy.
#include "engine/dbf/Dbf.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

using engine::dbf::DbfField;
using engine::dbf::DbfRow;
using engine::dbf::DbfTable;

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Writes the table and its memo under both memo names, so that dBase and FoxPro headers alike
// find one.
void lay(const QTemporaryDir& dir, const QString& base, const QByteArray& dbf, const QByteArray* memo)
{
    put(dir.filePath(base + QStringLiteral(".dbf")), dbf);
    for (const char* ext : {".fpt", ".dbt"}) {
        const QString path = dir.filePath(base + QLatin1String(ext));
        if (memo)
            put(path, *memo);
        else
            QFile::remove(path);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray separator("--FPT--\n");
    const qsizetype at = input.indexOf(separator);
    const QByteArray dbf = at < 0 ? input : input.left(at);
    const QByteArray memo = at < 0 ? QByteArray() : input.mid(at + separator.size());
    lay(dir, QStringLiteral("t"), dbf, at < 0 ? nullptr : &memo);

    DbfTable t;
    if (!t.open(dir.filePath(QStringLiteral("t.dbf"))))
        return 0;
    DbfRow row, first;
    bool firstRead = false;
    for (qint64 i = 0; i < t.recordCount(); ++i) {
        bool deleted = false;
        const bool ok = t.read(i, row, &deleted);
        if (ok && i == 0) {
            first = row;
            firstRead = true;
        }
    }
    (void)t.fieldIndex(QStringLiteral("NAME"));
    t.close();
    if (t.recordCount() > 64 || size > 65536)
        return 0;

    // The writing paths, on a copy of the same files.
    lay(dir, QStringLiteral("w"), dbf, at < 0 ? nullptr : &memo);
    DbfTable w;
    if (!w.open(dir.filePath(QStringLiteral("w.dbf")), false))
        return 0;
    if (w.recordCount() > 0) {
        w.setDeleted(0, true);
        if (firstRead)
            w.update(0, first);
    }
    w.append(firstRead ? first : DbfRow());
    w.pack();
    DbfField extra;
    extra.name = QStringLiteral("FUZZEXTRA");
    extra.type = 'M';
    w.addField(extra);
    for (qint64 i = 0; i < w.recordCount(); ++i)
        w.read(i, row);
    w.setCodePage(866);
    w.flush();
    return 0;
}
