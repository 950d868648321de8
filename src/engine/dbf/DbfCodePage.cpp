/*
 * Translates text between single-byte code pages and UTF-16 through lookup tables. codeTable()
 * builds a table at the first request, from iconv or as plain Latin-1, and keeps it in a map
 * guarded by a mutex; decodeWith() and encodeWith() then only index into it. decode() and encode()
 * join both steps for callers that hold just a code page number. The list of header marks is
 * independent of these tables.
 */
#include "engine/dbf/DbfCodePage.h"

#include "engine/dbf/Dbf.h"

#include <QMutex>
#include <QMutexLocker>
#include <iconv.h>
#include <map>
#include <memory>

namespace engine::dbf {

namespace {

// Header marks and their code pages; the first mark of a code page is the one written.
struct CodePageMark {
    quint8 mark;
    int codePage;
};
// Order matters where a code page occurs twice: 0x65 and 0x26 both read as 866, but
// codePageToByte(866) stops at the first and gives 0x65.
constexpr CodePageMark kMarks[] = {
    {0x65, 866},  {0xC9, 1251}, {0x03, 1252}, {0x01, 437},  {0x26, 866},  {0x57, 1252},
    {0x02, 850},  {0x64, 852},  {0x66, 865},  {0xC8, 1250}, {0xCA, 1254}, {0xCB, 1253},
};

// Code pages whose tables come from iconv; all of them keep ASCII in 0x00-0x7F.
constexpr int kIconvPages[] = {437, 850, 852, 865, 866, 1250, 1251, 1252, 1253, 1254};

bool isKnownPage(int codePage)
{
    for (int cp : kIconvPages)
        if (cp == codePage)
            return true;
    return false;
}

void fillReverse(CodeTable& t)
{
    // One entry for each possible UTF-16 unit, so encodeWith() can index with any char16_t without
    // a range check.
    t.fromUnicode.assign(0x10000, CodeTable::kNoByte);
    for (int b = 255; b >= 0; --b) // the lowest byte of a character wins
        if (t.toUnicode[b] != 0xFFFD)
            t.fromUnicode[t.toUnicode[b]] = quint16(b);
}

std::unique_ptr<CodeTable> buildLatin1()
{
    auto t = std::make_unique<CodeTable>();
    for (int b = 0; b < 256; ++b)
        t->toUnicode[b] = char16_t(b);
    fillReverse(*t);
    return t;
}

std::unique_ptr<CodeTable> buildFromIconv(int codePage)
{
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == iconv_t(-1))
        return nullptr;
    auto t = std::make_unique<CodeTable>();
    t->codePage = codePage;
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        // Puts the converter back into its initial state, so that a byte that failed cannot affect
        // the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Only a byte that gives exactly one UTF-16 unit is accepted; 0xFFFD marks the others for
        // the pass below.
        if (rc == size_t(-1) || sizeof out - outLeft != 2)
            t->toUnicode[b] = 0xFFFD;
        else
            t->toUnicode[b] = char16_t(out[0] | (out[1] << 8));
    }
    iconv_close(cd);
    // A byte the code page leaves undefined becomes the control character of the same code, as
    // Windows does, so that such bytes survive a read and a write.
    for (int b = 0x80; b < 0x100; ++b) {
        if (t->toUnicode[b] != 0xFFFD)
            continue;
        bool taken = false;
        // The control character is used only when no other byte maps to it. Otherwise two bytes
        // would share one character, and the reverse table could return just one of them.
        for (int o = 0; o < 256 && !taken; ++o)
            taken = t->toUnicode[o] == char16_t(b);
        if (!taken)
            t->toUnicode[b] = char16_t(b);
    }
    fillReverse(*t);
    return t;
}

} // namespace

const CodeTable& codeTable(int codePage)
{
    static QMutex mutex;
    static std::map<int, std::unique_ptr<CodeTable>> tables;
    // Unknown numbers share the entry with key 0, so odd values from callers do not add tables to
    // the map.
    if (!isKnownPage(codePage))
        codePage = 0;
    // Held during the build as well, so two threads that ask for the same new page cannot both
    // build it.
    QMutexLocker lock(&mutex);
    auto it = tables.find(codePage);
    if (it != tables.end())
        return *it->second;
    std::unique_ptr<CodeTable> t = codePage ? buildFromIconv(codePage) : nullptr;
    // When iconv cannot open the page, the Latin-1 table is stored under the requested number, and
    // iconv is not tried again for it.
    if (!t)
        t = buildLatin1();
    // The table itself is on the heap; moving its owner into the map does not move it, so the
    // reference holds.
    const CodeTable& ref = *t;
    tables.emplace(codePage, std::move(t));
    return ref;
}

QString decodeWith(const CodeTable& table, const char* bytes, qsizetype size)
{
    QString s(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = table.toUnicode[in[i]];
    return s;
}

void encodeWith(const CodeTable& table, const QString& text, QByteArray& out, int* replaced)
{
    const qsizetype start = out.size();
    // A UTF-16 unit gives at most one byte, so this room is enough. Surrogate pairs use less, and
    // the rest is cut off after the loop.
    out.resize(start + text.size());
    char* dst = out.data() + start;
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype w = 0;
    int lost = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        const quint16 b = table.fromUnicode[u];
        if (b != CodeTable::kNoByte) {
            dst[w++] = char(b);
            continue;
        }
        // A surrogate pair is one character and becomes one "?".
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
            ++i;
        dst[w++] = '?';
        ++lost;
    }
    out.resize(start + w);
    // Adds to the caller's count instead of setting it, so several values can share one counter;
    // encode() sets it to zero first.
    if (replaced)
        *replaced += lost;
}

quint8 codePageToByte(int codePage)
{
    for (const CodePageMark& m : kMarks)
        if (m.codePage == codePage)
            return m.mark;
    return 0;
}

int byteToCodePage(quint8 byte)
{
    if (byte == 0)
        return 0;
    for (const CodePageMark& m : kMarks)
        if (m.mark == byte)
            return m.codePage;
    return 0;
}

QString decode(const QByteArray& bytes, int codePage)
{
    return decodeWith(codeTable(codePage), bytes.constData(), bytes.size());
}

QByteArray encode(const QString& text, int codePage)
{
    return encode(text, codePage, nullptr);
}

QByteArray encode(const QString& text, int codePage, int* replaced)
{
    if (replaced)
        *replaced = 0;
    QByteArray out;
    encodeWith(codeTable(codePage), text, out, replaced);
    return out;
}

} // namespace engine::dbf
