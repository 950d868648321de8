#pragma once
// The per-user settings row of the server table `Tools`: the menu font loaded at log-on (the row
// made on the user's first log-on), the font form's and the console's reads and writes. Every
// statement binds the user name and the values.
#include "engine/Value.h"

#include <QString>
#include <QStringList>

namespace core {

// The installed fonts into the cursor `FontName` (Name C(30)), names trimmed, in name order.
bool Customer(const QStringList& fonts);
// The menu font of `pcNameUser` into the font globals (Arial 10 bold when there is no row, and a
// row Arial 11 bold is then made for the next start). False when the read failed (logged).
bool Tools();

// The user's `Tools` row: its key and values; false when it could not be read or there is none.
struct ToolsRow
{
    qint64 id = 0;
    QString nameFont;
    double sizeFont = 0;
    QString styleFont;
    QString programmer;
};
bool readToolsRow(ToolsRow* row);
// Writes the font of the row by its key; false when refused (logged).
bool writeToolsFont(const ToolsRow& row);
// Writes the console's text of the row by its key; false when refused (logged).
bool writeToolsProgrammer(const ToolsRow& row);

} // namespace core
