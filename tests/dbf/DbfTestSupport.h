#pragma once
// Helpers of the DBF codec's tests: a temporary folder, whole-file reads and writes, and raw
// dBase files built byte by byte for the formats this codec only reads or extends.
#include "engine/dbf/Dbf.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << (v.isValid() ? v.typeName() : "invalid") << '(' << v.toString().toStdString() << ')';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "bytes(" << b.toHex(' ').toStdString() << ')'; }

namespace dbftest {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

inline quint32 le32(const QByteArray& b, int at)
{
    return quint8(b[at]) | (quint8(b[at + 1]) << 8) | (quint8(b[at + 2]) << 16) | (quint32(quint8(b[at + 3])) << 24);
}

inline void putLe32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

inline void putLe16(QByteArray& b, int at, int v)
{
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}

inline void putBe32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

inline engine::dbf::DbfField field(const char* name, char type, int width = 0, int decimals = 0,
                                  bool nullable = false, bool binary = false)
{
    engine::dbf::DbfField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    f.nullable = nullable;
    f.binary = binary;
    return f;
}

// A field of a hand-built dBase file.
struct RawField {
    const char* name;
    char type;
    int width;
    int decimals = 0;
};

// A dBase-style file (no field offsets, no backlink area) with the given records; each record
// is the field bytes without the deleted mark, padded or cut to the record length.
inline QByteArray dbaseFile(quint8 version, const QVector<RawField>& fields, const QVector<QByteArray>& records,
                            quint8 codePage = 0, const QVector<bool>& deleted = {})
{
    int recordLength = 1;
    for (const RawField& f : fields)
        recordLength += f.width;
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray b(headerLength, '\0');
    b[0] = char(version);
    b[1] = char(124);
    b[2] = char(5);
    b[3] = char(17);
    putLe32(b, 4, quint32(records.size()));
    putLe16(b, 8, headerLength);
    putLe16(b, 10, recordLength);
    b[29] = char(codePage);
    for (int i = 0; i < fields.size(); ++i) {
        const int at = 32 + 32 * i;
        const QByteArray name(fields[i].name);
        for (int k = 0; k < name.size() && k < 10; ++k)
            b[at + k] = name[k];
        b[at + 11] = fields[i].type;
        b[at + 16] = char(fields[i].width);
        b[at + 17] = char(fields[i].decimals);
    }
    b[headerLength - 1] = 0x0D;
    for (int r = 0; r < records.size(); ++r) {
        QByteArray rec = records[r].left(recordLength - 1);
        rec.append(QByteArray(recordLength - 1 - rec.size(), ' '));
        b.append(r < deleted.size() && deleted[r] ? '*' : ' ');
        b.append(rec);
    }
    b.append(char(0x1A));
    return b;
}

// A record's bytes made of fields laid side by side, each padded to its width.
inline QByteArray rawRecord(const QVector<RawField>& fields, const QVector<QByteArray>& values, bool rightAlign = false)
{
    QByteArray out;
    for (int i = 0; i < fields.size(); ++i) {
        QByteArray v = i < values.size() ? values[i] : QByteArray();
        v = v.left(fields[i].width);
        const QByteArray pad(fields[i].width - v.size(), ' ');
        const bool right = rightAlign || fields[i].type == 'N' || fields[i].type == 'M';
        out += right ? pad + v : v + pad;
    }
    return out;
}

class TempDirTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace dbftest
