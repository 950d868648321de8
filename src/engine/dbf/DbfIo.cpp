/*
 * Reads and writes byte ranges of one unbuffered file through a single memory window. view()
 * checks the range against the remembered size, answers from the window when it can, and otherwise
 * has fill() load a new window that starts at the requested position. write() goes straight to the
 * file and then patches the part of the window it overlaps, so later views see the new bytes.
 */
#include "engine/dbf/DbfIo.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace engine::dbf {

namespace {
constexpr qint64 kMinWindow = 64 * 1024;
constexpr qint64 kMaxWindow = 4 * 1024 * 1024;
} // namespace

bool BlockFile::open(const QString& path, bool writable)
{
    close();
    m_file.setFileName(path);
    const QIODevice::OpenMode mode =
        (writable ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered;
    if (!m_file.open(mode))
        return false;
    m_size = m_file.size();
    return true;
}

bool BlockFile::create(const QString& path)
{
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    m_size = 0;
    return true;
}

void BlockFile::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_size = 0;
    m_bufPos = m_bufLen = 0;
    m_window = kMinWindow;
    std::vector<char>().swap(m_buf);
}

const char* BlockFile::view(qint64 pos, qint64 len)
{
    // Written as a subtraction because pos + len could overflow; it is evaluated only when pos is
    // already known to be within the file.
    if (pos < 0 || len < 0 || pos > m_size || len > m_size - pos)
        return nullptr;
    // An empty range gets a real address, since null means failure to the caller.
    static const char kNothing = 0;
    if (len == 0)
        return &kNothing;
    if (pos >= m_bufPos && pos + len <= m_bufPos + m_bufLen)
        return m_buf.data() + (pos - m_bufPos);
    if (!fill(pos, len))
        return nullptr;
    return m_buf.data();
}

bool BlockFile::fill(qint64 pos, qint64 len)
{
    // Reads that go on where the window ended widen the window; a jump starts small again.
    const bool sequential = m_bufLen > 0 && pos >= m_bufPos && pos <= m_bufPos + m_bufLen + m_window;
    // A sequential run loads 64 KB, then 128 KB, 256 KB and so on up to 4 MB.
    m_window = sequential ? std::min(m_window * 2, kMaxWindow) : kMinWindow;
    // A request longer than the window is still loaded whole; otherwise the window is cut at the
    // end of the file.
    const qint64 want = std::max(len, std::min(m_window, m_size - pos));
    if (qint64(m_buf.size()) < want)
        m_buf.resize(size_t(want));
    // Emptied before the buffer is overwritten, so a failed read leaves no window that describes
    // old contents.
    m_bufLen = 0;
    if (!m_file.seek(pos))
        return false;
    qint64 got = 0;
    while (got < want) {
        const qint64 n = m_file.read(m_buf.data() + got, want - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < len) { // the file is shorter than when it was opened
        m_size = pos + got;
        return false;
    }
    m_bufPos = pos;
    m_bufLen = got;
    return true;
}

bool BlockFile::write(qint64 pos, const char* data, qint64 len)
{
    if (pos < 0 || len < 0 || !m_file.seek(pos))
        return false;
    qint64 done = 0;
    while (done < len) {
        const qint64 n = m_file.write(data + done, len - done);
        if (n <= 0)
            return false;
        done += n;
    }
    // Keep the read window in step with what was written.
    const qint64 from = std::max(pos, m_bufPos);
    const qint64 to = std::min(pos + len, m_bufPos + m_bufLen);
    if (from < to)
        std::memcpy(m_buf.data() + (from - m_bufPos), data + (from - pos), size_t(to - from));
    m_size = std::max(m_size, pos + len);
    return true;
}

bool BlockFile::sync()
{
    if (!m_file.isOpen())
        return false;
    return ::fsync(m_file.handle()) == 0;
}

} // namespace engine::dbf
