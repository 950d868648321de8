#pragma once
// The server schema for MariaDB: one CREATE TABLE for every table image, the column types mapped
// from the image's type letters in one place, plus the server's own tables (menu, rights, view
// metadata, per-user settings, saved filters, the key counter). Loaded into an empty database it
// gives the server back end everything it reads.
#include "imagec/ImageSource.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace imagec {

// The MariaDB column type of an image column's type letter, width and decimals.
QString mariadbType(char type, int width, int decimals);

// The server's own tables, as image sources (no image file is written for them).
QVector<ImageSource> serverTables();

// The statements, each one complete without its closing ";": a table of the server set replaces
// an image of the same name, and the columns only the server needs are added.
QStringList mariadbStatements(const QVector<ImageSource>& images);

// The whole script: statements ending with ";" on their own lines, headed by a comment.
QString mariadbScript(const QVector<ImageSource>& images);

} // namespace imagec
