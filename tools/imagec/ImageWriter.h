#pragma once
// Writes one checked source as a table image: a DBF table with its memo file, code page 1251,
// one row per column of the data table and the table-level values in the first row.
#include "imagec/ImageSource.h"

#include "engine/dbf/Dbf.h"

#include <QString>
#include <QVector>

namespace imagec {

// The columns of a table image, in the order in which the image editor creates them.
QVector<engine::dbf::DbfField> imageFields();

// The image rows of a source, one per column, valued in the order of imageFields().
QVector<engine::dbf::DbfRow> imageRows(const ImageSource& source);

// Writes the image to `path` (its memo file beside it), replacing an older one.
bool writeImage(const ImageSource& source, const QString& path, QString* error);

} // namespace imagec
