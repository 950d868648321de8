#pragma once
// Positional reads and writes on one file through a read-ahead window: sequential reads cost
// one system call per window, not per record, and nothing is read past the real file size.
#include <QFile>
#include <QString>
#include <vector>

namespace engine::dbf {

class BlockFile {
public:
    bool open(const QString& path, bool writable);
    bool create(const QString& path); // empties or creates the file, writable
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString errorText() const { return m_file.errorString(); }
    QString path() const { return m_file.fileName(); }
    qint64 size() const { return m_size; }

    // len bytes at pos, valid until the next call on this object; null when the range is not
    // inside the file or cannot be read.
    const char* view(qint64 pos, qint64 len);
    bool write(qint64 pos, const char* data, qint64 len);
    bool sync();

private:
    bool fill(qint64 pos, qint64 len);

    QFile m_file;
    qint64 m_size = 0;
    std::vector<char> m_buf;
    qint64 m_bufPos = 0;
    qint64 m_bufLen = 0;
    qint64 m_window = 0;
};

} // namespace engine::dbf
