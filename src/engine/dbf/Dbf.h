#pragma once
// The DBF codec: reads and writes the run time's .dbf tables with their .fpt memo files.
//
// DbfTable opens one file (with its memo file when the header says it has one) and gives its
// field list, its rows as QVariant values and its code page; it appends and changes rows, marks
// them deleted, adds columns and packs. Text is UTF-8 inside the program and converted to and
// from the file's code page (866, 1251, ...) here. A malformed file is refused with an error
// text; nothing in this codec crashes, hangs or allocates without bound on bad input.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace engine::dbf {

// One column of a DBF file. Types: C N F I Y D T L M B G (and W V Q read as binary/text).
struct DbfField {
    QString name;        // as stored (upper case, at most 10 characters)
    char type = 'C';
    int width = 0;       // bytes in the record
    int decimals = 0;
    bool nullable = false;
    bool binary = false; // no code-page translation
};

// Values by type: C, M -> QString (C right-trimmed); N, F, B -> double; I -> int; Y -> double
// (four decimals); D -> QDate (invalid = empty date); T -> QDateTime (invalid = empty);
// L -> bool; G, W, Q -> QByteArray; a null of a nullable field -> QVariant() (invalid).
// V -> QString; P and the binary memo of dBase IV -> QByteArray. C, M and V fields flagged
// binary are not translated: each byte becomes the character of the same code (Latin-1), and a
// QByteArray written into them is stored as it is.
using DbfRow = QVector<QVariant>;

class DbfTable {
public:
    DbfTable();
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // Opens an existing file; false with errorString() on failure or a malformed file.
    bool open(const QString& path, bool readOnly = true);
    // Creates a new Visual FoxPro file (and its .fpt memo file when a field needs one),
    // replacing any old one. codePage: 866, 1251, 1252, 437 or 0 for none.
    bool create(const QString& path, const QVector<DbfField>& fields, int codePage = 1251);
    void close();
    bool isOpen() const;
    QString errorString() const;
    QString path() const;

    const QVector<DbfField>& fields() const;
    int fieldIndex(const QString& name) const; // case-insensitive; -1 when missing
    int codePage() const;                      // from the header's code-page byte; 0 when unknown
    quint8 codePageByte() const;
    QDate lastUpdate() const;

    qint64 recordCount() const;
    // Reads row `index` (0-based); false and errorString() when it cannot be read.
    bool read(qint64 index, DbfRow& row, bool* deleted = nullptr);
    bool isDeleted(qint64 index);

    bool append(const DbfRow& row);                 // missing trailing values are empty
    bool update(qint64 index, const DbfRow& row);   // missing trailing values stay as they were
    bool setDeleted(qint64 index, bool deleted);
    // Rewrites the file with the new column, empty in every row; a dBase or FoxPro 2 table that
    // cannot hold the column is written as Visual FoxPro.
    bool addField(const DbfField& field);
    bool pack(); // removes the rows marked deleted and the memos only they used
    bool flush();

    // Writes a new code-page byte into the header (code-page stamping).
    bool setCodePage(int codePage);

    // Reads and writes text in this code page instead of the header's, for files whose mark is
    // missing or wrong (KLADR files written under DOS carry none); 0 goes back to the header's.
    void setTextCodePage(int codePage);
    int textCodePage() const;

    quint8 version() const;      // the header's first byte (0x30, 0x03, 0x83, ...)
    QString memoPath() const;    // the memo file in use; empty when the table has none
    // A note on the last write that did not fail but lost something: characters that the code
    // page cannot hold were written as "?". Empty when nothing was lost.
    QString warningString() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The header byte of a code page and back (866 <-> 0x65, 1251 <-> 0xC9, 1252 <-> 0x03, 437 <-> 0x01).
quint8 codePageToByte(int codePage);
int byteToCodePage(quint8 byte);

// Converts bytes of a code page to text and back (866, 1251, 1252, 437; 0 = Latin-1).
QString decode(const QByteArray& bytes, int codePage);
QByteArray encode(const QString& text, int codePage);
// As above; *replaced receives the number of characters written as "?".
QByteArray encode(const QString& text, int codePage, int* replaced);

} // namespace engine::dbf
