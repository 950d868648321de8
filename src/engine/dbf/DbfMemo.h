#pragma once
// The memo file of a table: FoxPro .fpt (big-endian block headers, any block size) and the
// dBase III and IV .dbt files. Every block read is checked against the real file size.
#include "engine/dbf/DbfIo.h"

#include <QString>

namespace engine::dbf {

enum class MemoKind { Fpt, Dbt3, Dbt4 };

class MemoFile {
public:
    // FoxPro block types.
    static constexpr quint32 kPicture = 0; // binary data
    static constexpr quint32 kText = 1;
    static constexpr quint32 kObject = 2;

    bool open(const QString& path, MemoKind kind, bool writable, QString& problem);
    bool create(const QString& path, MemoKind kind, QString& problem);
    void close() { m_file.close(); }
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.path(); }
    MemoKind kind() const { return m_kind; }

    // The memo at a block (not 0): a view of its bytes, valid until the next call, and its type.
    bool read(quint32 block, const char*& data, qint64& size, quint32& type, QString& problem);
    // Stores a memo and gives its block. A memo that fits in the blocks of reuseBlock (0 for
    // none) overwrites it there; any other goes to the end of the file.
    bool write(const char* data, qint64 size, quint32 type, quint32 reuseBlock, quint32& block,
               QString& problem);
    bool sync() { return m_file.sync(); }

private:
    bool readFpt(qint64 offset, quint32 block, const char*& data, qint64& size, quint32& type,
                 QString& problem);
    bool readTerminated(qint64 offset, const char*& data, qint64& size);
    bool writeNextFree(quint32 next, QString& problem);
    qint64 blocksFor(qint64 bytes) const { return (bytes + m_blockSize - 1) / m_blockSize; }

    BlockFile m_file;
    MemoKind m_kind = MemoKind::Fpt;
    qint64 m_blockSize = 64;
    qint64 m_nextFree = 0;
};

} // namespace engine::dbf
