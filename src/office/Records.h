#pragma once
// Documents of many records in one word-processor document: the template is copied once per record
// to the end of the document being filled, each copy is filled with its own values inside its own
// range, and pictures are put in at placeholders. Used between WordCreate and WordPrint; the text
// replacements asked through WordReplace go in first.
#include "office/Placeholders.h"

#include <QString>

namespace office {

// Puts the values into the current copy in one pass, as WordReplace's pass does: every placeholder
// of the map is found first, then each found place is replaced once, so no text put in is searched
// again. Before any WordAppendCopy the current copy is the whole document (body, tables, frames,
// headers and footers); after it, only the body of the copy appended last. The template's bracketed
// texts are read once, before its first fill, and a placeholder the template lacks is not searched
// for. False when the office failed (it has said so) or no document is open.
bool WordFillCopy(const PendingReplacements& values);

// Appends a fresh copy of the template at the end of the document, starting on a new page; later
// WordFillCopy and WordPicture calls reach only this copy. `templateFile` is the template's file;
// empty = the template of the last WordCreate (`pcToolsPrint`).
bool WordAppendCopy(const QString& templateFile = QString());

// Puts the picture in place of every occurrence of the placeholder in the current copy, as an inline
// picture kept inside the document. Without a readable picture file (an empty path, no such file, a
// file the office cannot read as a picture) the placeholder is removed instead. The picture keeps its
// own size, made smaller to fit the page when it is larger.
bool WordPicture(const QString& placeholder, const QString& pictureFile);

} // namespace office
