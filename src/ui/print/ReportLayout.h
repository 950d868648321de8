#pragma once
// A report layout: the bands a report prints over the rows of a table or cursor, read from a
// small JSON file (extension ".qrl") kept in the data root's "Шаблоны" tree.
//
// The file is one JSON object; every key is optional except "columns":
//
//   {
//     "comment":     "free text, ignored (allowed in every object)",
//     "paper":       "A4" | "A3" | "A5" | "Letter"                (default "A4"),
//     "orientation": "portrait" | "landscape"                     (default "portrait"),
//     "margins":     15,                     millimetres on every side (default 15),
//     "font":        "Liberation Sans",      family of every text (default the program's font),
//     "fontSize":    10,                     points (default 10),
//     "grid":        true,                   cell borders round the headers and rows (default true),
//     "title":       [ lines ],              first page only, above everything,
//     "pageHeader":  [ lines ],              top of every page,
//     "columns":     [ columns ],            the column headers (every page) and the detail rows,
//     "summary":     [ lines ],              after the last row,
//     "pageFooter":  [ lines ]               bottom of every page
//   }
//
// A line is a text, or an object {"text": "...", "align": "left" | "center" | "right",
// "bold": false, "italic": false, "size": points}. Texts may hold the placeholders {page} (the
// page number), {pages} (the page count), {date} (today, dd.mm.yyyy), {count} (the rows
// printed) and {sum:Field} (the total of a numeric field over the rows printed); "{{" and "}}"
// stand for braces.
//
// A column is {"caption": "header text", "value": "...", "width": 1, "align": ..., "decimals": n}:
// "value" is a field name of the printed table, "#" for the row's place in the printout (1, 2,
// ...), or any other SQLite expression over the row's fields (such as "trim(Name) || ' ' || Code"
// or "dtoc(Born)"); "width" is the column's share of the line (the columns fill the width between
// the margins); "align" defaults to right for numbers and left for the rest; "decimals" sets the
// places of a number (default: those of the field, or as many as needed).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace ui {

enum class ReportAlign { Left, Center, Right };

// One line of a text band.
struct ReportText
{
    QString text;
    ReportAlign align = ReportAlign::Left;
    bool bold = false;
    bool italic = false;
    double size = 0; // points; 0 = the layout's size
};

struct ReportColumn
{
    QString caption;
    QString value;                    // a field name, "#", or an SQLite expression
    double width = 1;                 // share of the line
    std::optional<ReportAlign> align; // unset: by the value's type
    int decimals = -1;                // -1: the field's own, or as many as needed
};

struct ReportLayout
{
    QString paper = QStringLiteral("A4");
    bool landscape = false;
    double margins = 15; // millimetres
    QString fontFamily;  // empty = the program's font
    double fontSize = 10;
    bool grid = true;
    QVector<ReportText> title, pageHeader, summary, pageFooter;
    QVector<ReportColumn> columns;

    // The fields that {sum:...} placeholders name, as written, each once.
    QStringList sumFields() const;

    // Reads a layout from JSON text; false with a message naming what is wrong.
    static bool parse(const QByteArray& json, ReportLayout* out, QString* error);
    static bool load(const QString& path, ReportLayout* out, QString* error);
};

// Replaces the placeholders of a band text: `value(name, argument)` gives the text of {name}
// or {name:argument}. "{{" and "}}" become single braces. Text that does not parse is left as
// it stands (the parser has refused such layouts already).
QString expandReportText(const QString& text,
                         const std::function<QString(const QString&, const QString&)>& value);

} // namespace ui
