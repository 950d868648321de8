#pragma once
// What the opener read from a database's table images, kept in the database's own file with the
// image stamp it was read under: the alias, carry-over flag and code page of every image, and the
// rows they added to the cursor Image. While the stamp holds and every table is in order, an
// ordinary start takes these instead of reading every image again.
#include "engine/Schema.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace engine {
class Container;
class Session;
} // namespace engine

namespace core::imagecache {

struct Entry {
    QString image; // the image file name as listed (upper case)
    QString alias;
    bool saldo = false;
    int codePage = 0;
};

// A column list written as text, and back.
QString signature(const engine::Schema& schema);
engine::Schema fromSignature(const QString& text);

// The cached entries, when they were written under this stamp for exactly these images.
bool load(const engine::Container& c, const QString& stamp, const QStringList& images, QVector<Entry>* entries,
          QString* columns);
// Appends the cached rows to the cursor Image, making it with the cached columns when missing.
bool fillImage(engine::Session& s, const engine::Container& c, const QString& columns);
// Keeps what a run read from the images: the entries, and the rows of Image after `firstRow`.
bool store(engine::Session& s, const engine::Container& c, const QString& stamp, const QVector<Entry>& entries,
           qint64 firstRow);

} // namespace core::imagecache
