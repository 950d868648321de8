/*
 * Stores and fetches memos as runs of whole blocks, addressed by block number times the block
 * size. Opening or creating a file fixes the kind and block size that every later offset depends
 * on, so one of them must succeed before any read or write. Reading checks the block against the
 * file size, then finds the memo's end from a stored length or an end byte, depending on the
 * format. Writing builds the complete block image in memory, places it over an old FoxPro memo or
 * after the end of the file, and moves the header's next-free pointer only after an append.
 */
#include "engine/dbf/DbfMemo.h"

#include "engine/dbf/DbfBytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine::dbf {

namespace {

constexpr qint64 kHeaderSize = 512;
constexpr qint64 kDbtBlock = 512;
// Bounds the search for an end byte, so a bad block number in a huge file cannot make a read scan
// all of it.
constexpr qint64 kMaxTerminatedMemo = 16 * 1024 * 1024;
const char kDbt4Mark[4] = {'\xFF', '\xFF', '\x08', '\x00'};

const char* const kTruncatedHeader = "заголовок мемо-файла обрезан";
const char* const kBadBlockSize = "недопустимый размер блока мемо-файла (%1)";
const char* const kBlockOutside = "блок %1 лежит вне мемо-файла";
const char* const kLengthPastEnd = "длина записи в блоке %1 выходит за конец мемо-файла";
const char* const kCannotRead = "не удалось прочитать мемо-файл";
const char* const kCannotWrite = "не удалось записать мемо-файл: %1";
const char* const kTooLarge = "мемо-файл слишком велик";
const char* const kNoTerminator = "у записи в блоке %1 нет конца";

QString text(const char* s) { return QString::fromUtf8(s); }

} // namespace

bool MemoFile::open(const QString& path, MemoKind kind, bool writable, QString& problem)
{
    m_kind = kind;
    if (!m_file.open(path, writable)) {
        problem = m_file.errorText();
        return false;
    }
    const char* h = m_file.view(0, kHeaderSize);
    if (!h) {
        problem = text(kTruncatedHeader);
        m_file.close();
        return false;
    }
    if (kind == MemoKind::Fpt) {
        m_nextFree = be32(h);
        // The size is big-endian here: bytes 0x00 0x40 give 64. A stored zero is refused below,
        // since every block computation divides or multiplies by it.
        m_blockSize = (quint8(h[6]) << 8) | quint8(h[7]);
    } else {
        m_nextFree = le32(h);
        m_blockSize = kDbtBlock;
        if (kind == MemoKind::Dbt4) {
            // Little-endian, unlike the FoxPro size; zero keeps the 512-byte default instead of
            // failing.
            const qint64 declared = quint8(h[20]) | (quint8(h[21]) << 8);
            if (declared)
                m_blockSize = declared;
        }
    }
    if (m_blockSize <= 0) {
        problem = text(kBadBlockSize).arg(m_blockSize);
        m_file.close();
        return false;
    }
    return true;
}

bool MemoFile::create(const QString& path, MemoKind kind, QString& problem)
{
    m_kind = kind;
    if (!m_file.create(path)) {
        problem = m_file.errorText();
        return false;
    }
    char h[kHeaderSize] = {};
    if (kind == MemoKind::Fpt) {
        m_blockSize = 64;
        // The first block past the header: 512 / 64 = 8.
        m_nextFree = kHeaderSize / m_blockSize;
        putBe32(h, quint32(m_nextFree));
        h[6] = char(m_blockSize >> 8);
        h[7] = char(m_blockSize);
    } else {
        m_blockSize = kDbtBlock;
        m_nextFree = 1;
        putLe32(h, 1);
        if (kind == MemoKind::Dbt3) {
            h[16] = 0x03;
        } else {
            h[20] = char(m_blockSize);
            h[21] = char(m_blockSize >> 8);
        }
    }
    if (!m_file.write(0, h, kHeaderSize)) {
        problem = text(kCannotWrite).arg(m_file.errorText());
        return false;
    }
    return true;
}

bool MemoFile::read(quint32 block, const char*& data, qint64& size, quint32& type, QString& problem)
{
    const qint64 offset = qint64(block) * m_blockSize;
    // The block number is widened to 64 bits before multiplying, so the offset cannot wrap. With
    // 64-byte blocks, numbers 1 to 7 still fall inside the header and are refused.
    if (block == 0 || offset < kHeaderSize || offset >= m_file.size()) {
        problem = text(kBlockOutside).arg(block);
        return false;
    }
    if (m_kind == MemoKind::Fpt)
        return readFpt(offset, block, data, size, type, problem);

    type = kText;
    const char* head = m_file.view(offset, std::min<qint64>(8, m_file.size() - offset));
    if (!head) {
        problem = text(kCannotRead);
        return false;
    }
    // The mark in the block decides, not the file's kind, so either .dbt kind can hold both forms.
    // The size test comes first because a block at the very end may have fewer than eight bytes to
    // compare.
    if (m_file.size() - offset >= 8 && std::memcmp(head, kDbt4Mark, 4) == 0) {
        // dBase IV block: its length counts the eight bytes of the block header.
        const qint64 length = le32(head + 4);
        if (length < 8 || length > m_file.size() - offset) {
            problem = text(kLengthPastEnd).arg(block);
            return false;
        }
        size = length - 8;
        data = m_file.view(offset + 8, size);
    } else if (!readTerminated(offset, data, size)) {
        problem = text(kNoTerminator).arg(block);
        return false;
    }
    if (!data) {
        problem = text(kCannotRead);
        return false;
    }
    return true;
}

bool MemoFile::readFpt(qint64 offset, quint32 block, const char*& data, qint64& size, quint32& type,
                       QString& problem)
{
    const char* head = m_file.view(offset, 8);
    if (!head) {
        problem = text(kLengthPastEnd).arg(block);
        return false;
    }
    type = be32(head);
    const qint64 length = be32(head + 4);
    // The stored length excludes the eight header bytes, so they are subtracted from what remains
    // of the file.
    if (length > m_file.size() - offset - 8) {
        problem = text(kLengthPastEnd).arg(block);
        return false;
    }
    size = length;
    data = m_file.view(offset + 8, length);
    if (!data) {
        problem = text(kCannotRead);
        return false;
    }
    return true;
}

// A dBase III memo ends at its first 0x1A; one that has none runs to the end of the file, as
// long as that stays within a sane length.
bool MemoFile::readTerminated(qint64 offset, const char*& data, qint64& size)
{
    const qint64 rest = m_file.size() - offset;
    const qint64 limit = std::min(rest, kMaxTerminatedMemo);
    // The window starts at 4096 bytes and doubles up to the limit, so short memos need only a
    // small view.
    qint64 len = std::min<qint64>(limit, 4096);
    qint64 searched = 0;
    for (;;) {
        const char* p = m_file.view(offset, len);
        if (!p)
            return false;
        // Only the newly added bytes are searched, but p is fetched anew each round because an
        // earlier view may no longer be valid.
        const void* end = std::memchr(p + searched, 0x1A, size_t(len - searched));
        if (end || len == rest) {
            size = end ? static_cast<const char*>(end) - p : len;
            data = p;
            return true;
        }
        // The cap was reached before the end of the file, so the memo's end is unknown.
        if (len == limit)
            return false;
        searched = len;
        len = std::min(limit, len * 2);
    }
}

bool MemoFile::write(const char* data, qint64 size, quint32 type, quint32 reuseBlock, quint32& block,
                     QString& problem)
{
    const qint64 headerBytes = m_kind == MemoKind::Dbt3 ? 0 : 8;
    const qint64 trailerBytes = m_kind == MemoKind::Dbt3 ? 2 : 0;
    const qint64 total = headerBytes + size + trailerBytes;
    // With 64-byte blocks, a 100-byte FoxPro memo needs 108 bytes, hence 2 blocks and a 128-byte
    // zero-padded buffer.
    const qint64 blocks = blocksFor(total);

    std::vector<char> buf(size_t(blocks * m_blockSize), '\0');
    if (m_kind == MemoKind::Fpt) {
        putBe32(buf.data(), type);
        putBe32(buf.data() + 4, quint32(size));
    } else if (m_kind == MemoKind::Dbt4) {
        std::memcpy(buf.data(), kDbt4Mark, 4);
        // This length includes the block header, matching the subtraction in read; the FoxPro one
        // above does not.
        putLe32(buf.data() + 4, quint32(size + 8));
    }
    if (size)
        std::memcpy(buf.data() + headerBytes, data, size_t(size));
    if (m_kind == MemoKind::Dbt3)
        buf[size_t(size)] = buf[size_t(size) + 1] = '\x1A';

    // FoxPro memos are rewritten where they stand when the new text fits the old blocks.
    if (m_kind == MemoKind::Fpt && reuseBlock) {
        const qint64 offset = qint64(reuseBlock) * m_blockSize;
        const char* head = offset >= kHeaderSize ? m_file.view(offset, 8) : nullptr;
        if (head) {
            const qint64 oldLength = be32(head + 4);
            // An old length that runs past the file is not believed, and the memo is appended
            // instead. An old 100-byte memo in 64-byte blocks owns 2 blocks, so up to 120 new
            // bytes fit.
            if (oldLength <= m_file.size() - offset - 8 && blocks <= blocksFor(8 + oldLength)) {
                if (!m_file.write(offset, buf.data(), total)) {
                    problem = text(kCannotWrite).arg(m_file.errorText());
                    return false;
                }
                block = reuseBlock;
                return true;
            }
        }
    }

    // New memos go after the end of the file: a damaged next-free pointer in the header can then
    // neither overwrite a memo nor make the file sparse and huge.
    const qint64 first = std::max(blocksFor(kHeaderSize), blocksFor(m_file.size()));
    // Both the memo's block and the next-free number after it must fit in 32 bits.
    if (first + blocks > qint64(0xFFFFFFFFu)) {
        problem = text(kTooLarge);
        return false;
    }
    if (!m_file.write(first * m_blockSize, buf.data(), qint64(buf.size()))) {
        problem = text(kCannotWrite).arg(m_file.errorText());
        return false;
    }
    block = quint32(first);
    return writeNextFree(quint32(first + blocks), problem);
}

bool MemoFile::writeNextFree(quint32 next, QString& problem)
{
    char b[4];
    if (m_kind == MemoKind::Fpt)
        putBe32(b, next);
    else
        putLe32(b, next);
    if (!m_file.write(0, b, 4)) {
        problem = text(kCannotWrite).arg(m_file.errorText());
        return false;
    }
    m_nextFree = next;
    return true;
}

} // namespace engine::dbf
