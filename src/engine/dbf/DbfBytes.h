/*
 * Assembles and splits 16-, 32- and 64-bit integers one byte at a time, so results depend neither
 * on the host's byte order nor on pointer alignment. No function checks a length: the caller must
 * make sure that all the bytes lie inside its buffer.
 */
#pragma once
// Little- and big-endian integers in the bytes of DBF and memo files.
#include <QtGlobal>

namespace engine::dbf {

inline quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}
inline quint64 le64(const char* p) { return quint64(le32(p)) | (quint64(le32(p + 4)) << 32); }
// Both bytes widen as unsigned, so FF FF gives 65535, not a negative number.
inline int le16(const char* p) { return quint8(p[0]) | (quint8(p[1]) << 8); }
inline quint32 be32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

inline void putLe16(char* p, int v)
{
    p[0] = char(v);
    p[1] = char(v >> 8);
}
inline void putLe32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char(v >> (8 * i));
}
inline void putLe64(char* p, quint64 v)
{
    putLe32(p, quint32(v));
    putLe32(p + 4, quint32(v >> 32));
}
inline void putBe32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char(v >> (24 - 8 * i));
}

} // namespace engine::dbf
