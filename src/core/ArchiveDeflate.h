#pragma once
// Packs one file into a raw deflate stream (the compression of a ZIP entry) on several threads:
// the file is cut into pieces, each piece is compressed with the last 32 KiB before it as its
// dictionary, so the stream is as small as one compressor would make it, and every compressed
// piece is inflated again and compared with its input before it is written. The pieces join into
// one valid stream (each but the last ends on a byte boundary after a sync flush).
#include <QString>
#include <functional>

namespace core {

struct DeflatedFile
{
    qint64 size = 0;       // bytes of the input
    qint64 packedSize = 0; // bytes of the stream
    quint32 crc = 0;       // CRC-32 of the input, as a ZIP entry records it
    quint32 packedCrc = 0; // CRC-32 of the stream, to recognise it when it is read back
};

// Compresses `input` into `output` at the zlib level; `threads` 0 takes the machine's cores.
// `progress` receives the input bytes done. False with the reason on a read, write or
// compression fault, or when a piece does not inflate back to its input.
bool deflateFile(const QString& input, const QString& output, int level, DeflatedFile* out, QString* error,
                 const std::function<void(qint64)>& progress = {}, int threads = 0);

// The number of worker threads for the machine (at least 1, at most 16).
int archiveThreads();

} // namespace core
