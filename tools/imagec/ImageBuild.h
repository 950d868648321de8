#pragma once
// The build step over the whole folder of sources: data/images/<database>/<TABLE>.txt read and
// checked, then, only when every one is sound, written as <out>/<database>/<TABLE>.dbf with its
// memo file. Images whose source is gone are removed, so the output holds exactly the sources.
#include "imagec/ImageSource.h"

#include <QString>
#include <QVector>

namespace imagec {

// Reads and checks every source under `root`, one folder per database, in name order.
bool loadSources(const QString& root, QVector<ImageSource>* sources, QVector<Diagnostic>* diagnostics);

// Loads, checks and writes. Nothing is written when any source fails.
bool buildImages(const QString& root, const QString& outRoot, QVector<Diagnostic>* diagnostics);

} // namespace imagec
