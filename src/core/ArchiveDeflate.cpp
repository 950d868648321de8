/*
 * Packs a file piece by piece, so that several threads share the work while the output stays one
 * stream. deflateFile reads a batch of at most one piece per thread, gives each piece its
 * dictionary while reading, and lets the workers take pieces off a shared counter; a worker
 * checksums, compresses and re-inflates its piece. Once all have joined, the calling thread writes
 * the batch in file order, so it does not matter which worker finishes first. Faults travel back
 * in the piece itself, because workers write to nothing but their own pieces and the counter.
 */
#include "core/ArchiveDeflate.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include <zlib.h>

namespace core {

namespace {

constexpr qint64 kPiece = qint64(1) << 21; // 2 MiB of input per piece
constexpr int kWindow = 32768;             // the deflate window: the dictionary of the next piece

struct Piece
{
    QByteArray input;
    // The input just before this piece, uncompressed; empty only for the first piece of the file.
    QByteArray dictionary;
    bool last = false;
    QByteArray packed;
    quint32 crc = 0;
    // Empty after the join means that the piece was compressed and read back correctly.
    QString error;
};

const Bytef* bytes(const QByteArray& b)
{
    return reinterpret_cast<const Bytef*>(b.constData());
}

bool compress(Piece& p, int level)
{
    z_stream zs{};
    // Negative window bits give a raw stream without zlib header and trailer, which would
    // otherwise stand between the joined pieces.
    if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        p.error = QStringLiteral("deflateInit2");
        return false;
    }
    if (!p.dictionary.isEmpty()) deflateSetDictionary(&zs, bytes(p.dictionary), uInt(p.dictionary.size()));
    // The bound is meant for a stream ended with Z_FINISH; the spare bytes leave room for the
    // marker of a sync flush.
    p.packed.resize(qsizetype(deflateBound(&zs, uLong(p.input.size())) + 64));
    zs.next_in = const_cast<Bytef*>(bytes(p.input));
    zs.avail_in = uInt(p.input.size());
    const int flush = p.last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = Z_OK;
    for (;;) {
        // The resize below can move the buffer, so the write position is worked out afresh from
        // total_out in each round.
        zs.next_out = reinterpret_cast<Bytef*>(p.packed.data()) + zs.total_out;
        zs.avail_out = uInt(p.packed.size() - qsizetype(zs.total_out));
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR) break;
        // A sync flush is complete only when output room is left over: a full buffer may mean
        // bytes still pending, so it is doubled and deflate called again.
        const bool done = p.last ? rc == Z_STREAM_END : (zs.avail_in == 0 && zs.avail_out > 0);
        if (done) break;
        p.packed.resize(p.packed.size() * 2);
    }
    p.packed.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    if (rc == Z_STREAM_ERROR) {
        p.error = QStringLiteral("deflate");
        return false;
    }
    return true;
}

// Inflates the piece again (with the same dictionary) and compares it with its input.
bool verify(Piece& p)
{
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        p.error = QStringLiteral("inflateInit2");
        return false;
    }
    if (!p.dictionary.isEmpty()) inflateSetDictionary(&zs, bytes(p.dictionary), uInt(p.dictionary.size()));
    // The spare byte lets inflate go on to the closing flush marker, and makes a piece that
    // inflates too long show up as a wrong length.
    QByteArray back(p.input.size() + 1, Qt::Uninitialized);
    zs.next_in = const_cast<Bytef*>(bytes(p.packed));
    zs.avail_in = uInt(p.packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(back.data());
    zs.avail_out = uInt(back.size());
    const int rc = inflate(&zs, Z_SYNC_FLUSH);
    const bool ended = p.last ? rc == Z_STREAM_END : (rc == Z_OK || rc == Z_BUF_ERROR) && zs.avail_in == 0;
    const bool same = ended && qsizetype(zs.total_out) == p.input.size() &&
                      std::memcmp(back.constData(), p.input.constData(), size_t(p.input.size())) == 0;
    inflateEnd(&zs);
    if (!same) p.error = QStringLiteral("the compressed data do not read back as the file");
    return same;
}

} // namespace

int archiveThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1.
    return int(std::clamp(n, 1u, 16u));
}

bool deflateFile(const QString& input, const QString& output, int level, DeflatedFile* out, QString* error,
                 const std::function<void(qint64)>& progress, int threads)
{
    QFile src(input);
    QFile dst(output);
    if (!src.open(QIODevice::ReadOnly)) {
        *error = src.errorString();
        return false;
    }
    if (!dst.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = dst.errorString();
        return false;
    }
    if (threads <= 0) threads = archiveThreads();
    const qint64 total = src.size();
    // Rounded up: 5 MiB make 3 pieces of 2, 2 and 1 MiB. An empty file still gets one empty piece,
    // so that its stream is properly ended.
    const qint64 pieces = std::max<qint64>(1, (total + kPiece - 1) / kPiece);
    DeflatedFile d;
    uLong crc = crc32(0, nullptr, 0);
    uLong packedCrc = crc32(0, nullptr, 0);
    QByteArray tail; // the last window of input before the batch
    qint64 next = 0; // the next piece to read
    while (next < pieces) {
        std::vector<Piece> batch;
        while (next < pieces && qsizetype(batch.size()) < threads) {
            Piece p;
            p.input = src.read(std::min(kPiece, total - next * kPiece));
            if (p.input.size() != std::min(kPiece, total - next * kPiece)) {
                *error = src.errorString().isEmpty() ? QStringLiteral("the file changed while it was read")
                                                     : src.errorString();
                return false;
            }
            // The dictionary is plain input, so it is known as soon as the neighbour is read and
            // no piece waits for another's compression.
            p.dictionary = batch.empty() ? tail : batch.back().input.right(kWindow);
            p.last = ++next == pieces;
            batch.push_back(std::move(p));
        }
        std::atomic<size_t> cursor{0};
        const auto work = [&] {
            for (size_t i; (i = cursor.fetch_add(1)) < batch.size();) {
                Piece& p = batch[i];
                p.crc = quint32(crc32(0, bytes(p.input), uInt(p.input.size())));
                if (compress(p, level)) verify(p);
            }
        };
        std::vector<std::thread> workers;
        // Counts from 1 because the calling thread works too: 8 threads and 3 pieces start 2
        // workers.
        for (size_t t = 1; t < std::min(batch.size(), size_t(threads)); ++t)
            workers.emplace_back(work);
        work();
        for (std::thread& w : workers)
            w.join();
        for (const Piece& p : batch) {
            if (!p.error.isEmpty()) {
                *error = p.error;
                return false;
            }
            if (dst.write(p.packed) != p.packed.size()) {
                *error = dst.errorString();
                return false;
            }
            // Joins the checksums computed in parallel; this needs the length of the piece being
            // appended and the pieces in file order.
            crc = crc32_combine(crc, p.crc, z_off_t(p.input.size()));
            packedCrc = crc32(packedCrc, bytes(p.packed), uInt(p.packed.size()));
            d.size += p.input.size();
            d.packedSize += p.packed.size();
        }
        tail = batch.back().input.right(kWindow);
        if (progress) progress(d.size);
    }
    if (!dst.flush()) {
        *error = dst.errorString();
        return false;
    }
    d.crc = quint32(crc);
    d.packedCrc = quint32(packedCrc);
    *out = d;
    return true;
}

} // namespace core
