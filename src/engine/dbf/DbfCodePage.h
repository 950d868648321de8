#pragma once
// Single-byte code pages as 256-entry tables built once from iconv, so that text fields are
// converted without a call into iconv per value.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace engine::dbf {

struct CodeTable {
    int codePage = 0;           // 0 = Latin-1 (no translation)
    char16_t toUnicode[256] = {};
    std::vector<quint16> fromUnicode; // per UTF-16 unit: the byte, or kNoByte
    static constexpr quint16 kNoByte = 0xFFFF;
};

// The table of a code page (866, 1251, 1252, 437, ...); Latin-1 for 0 and for code pages that
// iconv does not know. The reference stays valid for the life of the program.
const CodeTable& codeTable(int codePage);

QString decodeWith(const CodeTable& table, const char* bytes, qsizetype size);
// Appends the encoded text to out; characters the code page lacks become "?" and are counted.
void encodeWith(const CodeTable& table, const QString& text, QByteArray& out, int* replaced);

} // namespace engine::dbf
