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
using DbfRow = QVector<QVariant>;

class DbfTable {
public:
    DbfTable();
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // Opens an existing file; false with errorString() on failure or a malformed file.
    bool open(const QString& path, bool readOnly = true);
    // Creates a new file (and its memo file when a field needs one), replacing any old one.
    // codePage: 866, 1251, 1252, 437 or 0 for none.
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
    bool update(qint64 index, const DbfRow& row);
    bool setDeleted(qint64 index, bool deleted);
    bool addField(const DbfField& field);            // rewrites the file with the new column
    bool pack();                                     // removes the rows marked deleted
    bool flush();

    // Writes a new code-page byte into the header (code-page stamping).
    bool setCodePage(int codePage);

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

} // namespace engine::dbf
