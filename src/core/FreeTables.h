#pragma once
// The layouts of the free tables that code (not table images) creates, and their file names.
#include "engine/Schema.h"

#include <QString>

namespace core {

// The id counter `IdDbf` in the data root: Programm C(20), Dbf C(60), ID I, Time T.
engine::Schema idDbfSchema();
// The opened-tables list `ListArh` ("TEMP/Arh" + brief name): Base C(25), Dbf M, File C(25),
// Alias C(20), Saldo L.
engine::Schema listArhSchema();
// The path of a free table's file: folder + name + ".db".
QString freeTablePath(const QString& folder, const QString& name);

} // namespace core
