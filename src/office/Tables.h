#pragma once
// Work on the open document beside the placeholder replacement: text tables filled from rows of
// texts, formatted text typed in place of a marker, a copy of the document kept on disk, and the
// sheets of the open workbook copied, renamed, moved, activated, with rows hidden and cell edges
// drawn. Every call goes to LibreOffice on the office thread after the waiting replacements and
// cell writes; false when the document is not open or the office failed (lastError() says why).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace office {

// --- word processor ---

// What a table fill found and wrote.
struct TableFillResult
{
    bool found = false;  // the marker (or the named table) was found in a text table
    int rowsWritten = 0; // table rows that received values
};

// Fills the text table holding `marker`: the first row of `rows` goes into the marker's table row
// from the marker's cell on (the marker itself replaced by the first value), each further row into
// a new table row inserted below the last one filled, new rows taking the formatting of the row
// above. An empty marker starts at the cell holding the view cursor. With no rows nothing is
// written and the marker stays. `result->found` is false when there is no such place.
bool WordFillTableAtMarker(const QString& marker, const QVector<QStringList>& rows, TableFillResult* result);

// Fills the text table named `tableName`: as many rows as given are inserted in front of its row 1
// (row 0, the heading, stays first) and row r of `rows` goes into table row r + 1 from column 0.
bool WordFillTableByName(const QString& tableName, const QVector<QStringList>& rows, TableFillResult* result);

// One piece of text typed in place of a marker.
struct TextRun
{
    QString text;
    bool switchBold = false;     // the run's bold is the opposite of the marker's
    bool paragraphBreak = false; // a paragraph break follows the run
};

// Types the runs over the first occurrence of `marker` in the body, each in the marker's formatting
// (bold switched over for the runs that ask it). Without the marker they are typed at the view
// cursor (the start of a new document). `found` tells which happened.
bool WordTypeAtMarker(const QString& marker, const QList<TextRun>& runs, bool* found = nullptr);

// Whether the document's body, its tables included, holds the text.
bool WordContains(const QString& text, bool* contains);

// Stores a copy of the open document at `path` (the format told by the extension: ".doc" Word 97,
// ".odt" OpenDocument, ".docx"), replacing a file of that name; the document stays open.
bool WordSaveCopy(const QString& path);

// --- spreadsheet ---

// The sheet names of the open workbook, by position.
bool SheetNames(QStringList* names);
// Copies the sheet `name` under the name `newName` to the position `position` (from 0; the copy
// stands in front of the sheet that held that position).
bool SheetCopy(const QString& name, const QString& newName, int position);
bool SheetRename(const QString& name, const QString& newName);
// Moves the sheet `name` in front of the sheet at `position` (from 0; the count of sheets moves it last).
bool SheetMove(const QString& name, int position);
// Makes the sheet the one written on and shown: the later replacements and writes of the current
// sheet go there.
bool SheetActivate(const QString& name);
// Hides the rows `firstRow` to `lastRow` (from 1) of the sheet `name` (empty: the current sheet).
bool SheetHideRows(const QString& name, int firstRow, int lastRow);

// The edges of one cell: 'L' left, 'T' top, 'R' right, 'B' bottom, 'D' the diagonal from the lower
// left to the upper right corner.
struct CellEdges
{
    int row = 0, col = 0; // from 1
    QString edges;
};
// Draws the edges of the cells of the sheet `name` (empty: the current sheet) as medium continuous
// lines; other edges stay.
bool SheetDrawEdges(const QString& name, const QList<CellEdges>& cells);

} // namespace office
