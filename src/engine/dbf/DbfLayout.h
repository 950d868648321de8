#pragma once
// The header of a DBF file: its version, field descriptors and record layout, read with every
// length checked against the field list and the real file size, and written back.
#include "engine/dbf/Dbf.h"
#include "engine/dbf/DbfMemo.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

namespace engine::dbf {

// How the bytes of a field are stored.
enum class Kind : quint8 {
    Text,     // C: blank-padded text
    Number,   // N, F: right-aligned ASCII digits
    Integer,  // I: little-endian int32
    Currency, // Y: little-endian int64, ten-thousandths
    Double,   // B (Visual FoxPro): little-endian IEEE double
    Date,     // D: "YYYYMMDD"
    DateTime, // T: Julian day and milliseconds, two int32
    Logical,  // L: one letter
    Memo,     // M, G, W, P, B (dBase): a block number in the memo file
    Varchar,  // V, Q: padded to the width, true length in the last byte when shorter
};

struct FieldLayout {
    DbfField def;
    Kind kind = Kind::Text;
    int offset = 0;         // in the record; the deleted mark is byte 0
    int descriptor = 0;     // its descriptor's place in the header
    int nullBit = -1;       // bit in _NullFlags of a nullable field
    int lengthBit = -1;     // bit in _NullFlags of a V or Q field: "shorter than the width"
    bool memoAscii = false; // memo block number as ten ASCII digits (dBase, FoxPro 2)
    bool textual = false;   // text converted through the code page
    bool autoIncrement = false;
    quint32 autoNext = 0;
    quint8 autoStep = 0;
};

struct Layout {
    quint8 version = 0x30;
    quint8 tableFlags = 0;
    quint8 codePageByte = 0;
    int headerLength = 0;
    int recordLength = 0;
    int descriptorCount = 0;
    QVector<FieldLayout> fields; // the user's fields, without _NullFlags
    int nullOffset = -1;         // the _NullFlags bytes in the record
    int nullWidth = 0;
    int nullDescriptor = -1;
    bool hasMemo = false;
};

bool isVisualFoxPro(quint8 version);
MemoKind memoKindOf(quint8 version);

// Header fields at fixed places.
constexpr int kRecordCountAt = 4;
constexpr int kCodePageAt = 29;
constexpr int kDescriptorSize = 32;
constexpr int kAutoNextAt = 19; // within a descriptor

// Reads the layout from the first `available` bytes of a file of fileSize bytes (available
// covers the whole header when the file is long enough). recordCount receives the header's.
bool parseLayout(const char* bytes, qint64 available, qint64 fileSize, Layout& out, qint64& recordCount,
                 QString& problem);
// Lays out a new table of the given version from its fields (widths of fixed-size types set;
// the names and widths of fields from firstNew on checked, names upper-cased). Fails with
// problem when a field cannot be stored so.
bool buildLayout(quint8 version, QVector<FieldLayout> fields, quint8 codePageByte, Layout& out,
                 QString& problem, int firstNew = 0);
// True when a field needs the Visual FoxPro format (I, T, Y, B, V, Q, nulls, binary text).
bool needsVisualFoxPro(const FieldLayout& field);
// The whole header: the 32 fixed bytes, the descriptors, the end mark, the backlink area.
QByteArray headerBytes(const Layout& layout, qint64 recordCount, const QDate& date);
// The three date bytes of the header, and back.
void putHeaderDate(char* three, quint8 version, const QDate& date);
QDate headerDate(const char* three);

} // namespace engine::dbf
