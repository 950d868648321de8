#pragma once
// A table image as the image editor works on it: every row of the DBF file with its deletion
// mark, the file's own columns and code page. Read whole, written back whole through files
// beside it that replace the image only once complete, so a failed save leaves the old image.
#include "engine/dbf/Dbf.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace core::tools {

struct TableImage
{
    QString path;     // the .dbf file
    QString memoPath; // its memo file; empty when the image has none
    int codePage = 1251;
    QVector<engine::dbf::DbfField> fields;
    QVector<engine::dbf::DbfRow> rows;
    QVector<bool> deleted; // one mark per row

    int column(const QString& name) const; // letter case ignored; -1 when missing
    QVariant value(int row, const QString& name) const;
    void setValue(int row, const QString& name, const QVariant& v);
    // A blank row with its field type, at `at` (appended when out of range).
    void insertBlank(int at, const QString& fieldType);
    // The table-level values stand in the first row: moved from row `from` to row `to`, the
    // source row's left empty.
    void moveTableValues(int from, int to);
    // Swaps the field-level values of two rows (and their marks); the table-level values stay.
    void swapFieldRows(int a, int b);
    // Before the rows marked deleted go: a deleted first row hands its table-level values to the
    // first row that stays.
    void keepTableValuesOnTop();

    // True for the columns that describe one field; the others hold the table-level values.
    static bool isFieldColumn(const QString& name);
};

// The image file of a table: <root>IMAGE/<database>/<table>.dbf, letter case of existing folders
// and files ignored.
QString imageFile(const QString& root, const QString& database, const QString& table);

// The columns of an image the editor makes, in their order.
QVector<engine::dbf::DbfField> newImageFields();
// Makes the image of a new table: the columns above and the rows Id ("Код") and Name
// ("Наименование"), the alias, the index script of both tags and the handbook order in the first.
bool createImage(const QString& path, const QString& table, QString* error);

// Reads an image whole. A file that does not open, or that lacks the columns of an image, is
// refused with the reason.
bool readImage(const QString& path, TableImage* out, QString* error);
// Writes the image back; `pack` leaves out the rows marked deleted. The image is replaced only
// once the new one is written whole.
bool writeImage(const TableImage& image, bool pack, QString* error);

// Adds a text column of the given width when the image lacks it; false when it had it already.
bool addImageColumn(TableImage* image, const QString& name, int width);

// The first field name, in name order, that more than one row not marked deleted carries
// (blanks around it and letter case ignored); empty when every name is unique.
QString duplicateFieldName(const TableImage& image);

// Deletes the backup files of an image: <table>.tbk and <table>.bak in its folder.
void removeBackups(const QString& imagePath);

} // namespace core::tools
