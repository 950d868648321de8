#pragma once
// The rules of the output functions that need no office: template names, output modes, the text
// forms of values, the pieces of a long replacement and spreadsheet addresses.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace office {

enum class DocKind { Word, Excel };

// Where a named template lives: the data root's "Шаблоны" folder, the office's extension added
// unless the name already ends in one of the kind's extensions. Empty when no template is named.
QString templatePath(const QVariant& name, DocKind kind, bool openOffice);
// The file of that path on disk, each folder and the name matched regardless of letter case;
// empty when there is none.
QString findFileIgnoringCase(const QString& path);

enum class OutputMode { Print, Preview, Save, Discard };
// "Print", "Preview" and "Save" tested in that order as contained in the text, ignoring case;
// a value that is not text means "Preview".
OutputMode outputMode(const QVariant& mode);
// A copy count that is not a number is 0.
int copyCount(const QVariant& count);

bool isNull(const QVariant& v);
bool isNumber(const QVariant& v);
bool isText(const QVariant& v);
bool isDate(const QVariant& v);

// A number as the program writes it: a decimal comma, no group separators.
QString numberText(double value);
// The text that a word-processor replacement puts in for a value: null and the empty date give "",
// a date "dd.mm.yyyy"; text has its CR LF pairs made paragraph breaks and outer blanks removed.
QString wordValueText(const QVariant& value);
// The successive replacement texts for a placeholder: a text of more than 200 characters goes in
// pieces of 200, each followed by the placeholder, the rest last.
QStringList wordPieces(const QString& text, const QString& placeholder);

// A spreadsheet value ready to write.
struct CellValue {
    enum class Type { Text, Number, Logical } type = Type::Text;
    QString text;
    double number = 0;
    bool logical = false;
    bool operator==(const CellValue&) const = default;
};
// Empty means null, "", blanks only, 0, false or the empty date.
bool isEmptyValue(const QVariant& value);
// Numbers and logicals stay, text has its CR LF pairs made line feeds, a date becomes "dd.mm.yyyy".
CellValue cellValue(const QVariant& value);

// A block of cells, rows and columns counted from 0.
struct CellRect {
    int row0 = 0, col0 = 0, row1 = 0, col1 = 0;
    int rows() const { return row1 - row0 + 1; }
    int cols() const { return col1 - col0 + 1; }
    bool operator==(const CellRect&) const = default;
};
// "B5", "$B$5" or "A1:C3"; nothing for anything else (a defined name, a bad address).
std::optional<CellRect> parseAddress(const QString& address);
// Column letters ("A", "AB") to a column counted from 0; -1 when they are not letters.
int columnIndex(const QString& letters);
QString columnLetters(int column);
// "Форма!A3" to the sheet's name ("Форма", quotes removed) and the rest; no "!" gives an empty name.
std::pair<QString, QString> splitSheet(const QString& address);

} // namespace office
