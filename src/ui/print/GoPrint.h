#pragma once
// Report printing: a layout of our own (ReportLayout, a ".qrl" file in the data root's
// "Шаблоны" tree) run over the rows of an open table or cursor, to the preview window, to the
// printer, or to the printer after its dialog.
#include "ui/print/ReportLayout.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class QPaintDevice;
class QPrinter;

namespace engine {
class Alias;
}

namespace ui {

inline const QString kNoReportName = QStringLiteral("Не указано имя отчета");
inline const QString kNoDataToPrint = QStringLiteral("Нет данных для печати");
inline const QString kPrintTitle = QStringLiteral("Внимание");
inline const QString kPreviewTitle = QStringLiteral("Предварительный просмотр");
inline const QString kLayoutExtension = QStringLiteral(".qrl");

// Runs the layout `ltcNameReport` over the alias `ltcNameDbf` (empty: the one selected now) to
// `ltcWidPrint`: "Preview" (the default), "To Print" (`ltnCount` copies) or "To Print Prompt"
// (the printer dialog first, one run). Only rows not marked deleted that the alias's filter lets
// through are printed; when there are none the user is told and nothing is printed. The record
// pointer is left where it was. Afterwards `pcToolsPrint` holds the layout file's path.
// Always true.
bool GoPrint(const QString& ltcNameReport, const QString& ltcNameDbf = QString(),
             const QString& ltcWidPrint = QString(), int ltnCount = 1);

// The file a layout name leads to: the name as given when it is a full path, else relative to
// the data root's "Шаблоны" folder, else its bare file name in "Шаблоны/REPORTS"; a ".frx"
// extension is replaced by ".qrl", which is added when missing. Letter case is ignored. Empty
// when no such file exists.
QString reportLayoutPath(const QString& name);

// While a path is set, every printout goes to that PDF file instead of the system printer
// (printing to a file; the tests use it). Empty puts the system printer back.
void setPrintToFile(const QString& pdfPath);
QString printToFile();

// What a report prints of its rows: the text of every cell, the alignment of every column and
// the text of every {sum:...} total.
struct ReportRows
{
    QVector<QStringList> cells;
    QVector<ReportAlign> align;
    QStringList sumFields; // as the layout names them
    QStringList sumTexts;  // in the same order
};

// Reads the printed rows of the alias through the layout: from the top, in the alias's order,
// rows not marked deleted that its filter lets through; the pointer is put back afterwards.
// False with a message when a column's value or a total names nothing the alias has.
bool readReportRows(const ReportLayout& layout, engine::Alias& alias, ReportRows* out, QString* error);
// True when the alias has at least one row to print (the pointer is put back).
bool hasPrintableRows(engine::Alias& alias);

// Lays a report out on pages and paints them. Lengths are device pixels of the device it is
// laid out for (a printer, or an image for a picture of a page).
class ReportRenderer
{
  public:
    ReportRenderer(ReportLayout layout, ReportRows rows);

    // Splits the report into pages of `page` (the printable rectangle in painter coordinates),
    // measuring text with the device's fonts; gives the page count.
    int paginate(QPaintDevice* device, const QRectF& page);
    int pageCount() const { return int(pages_.size()); }
    // Paints one page (0-based) laid out by the last paginate.
    void paintPage(QPainter& painter, int page) const;

    // Gives the printer the layout's paper, orientation and margins.
    void setUpPrinter(QPrinter* printer) const;
    // Lays out for the printer and prints every page, `copies` times in one job; false when the
    // printer could not start.
    bool print(QPrinter* printer, int copies = 1);

    const ReportLayout& layout() const { return layout_; }

  private:
    enum class Kind { Text, Header, Row };
    struct Item
    {
        Kind kind;
        const ReportText* text = nullptr; // Text
        int row = -1;                     // Row
        QRectF rect;
    };
    struct Page
    {
        QVector<Item> items;
    };

    QFont fontOf(const ReportText& line) const;
    QFont baseFont() const;
    QString expand(const QString& text, int page) const;
    double textHeight(const ReportText& line, double width) const;
    double cellsHeight(const QStringList& cells, const QFont& font) const;
    QVector<double> columnEdges() const;

    ReportLayout layout_;
    ReportRows rows_;
    QPaintDevice* device_ = nullptr;
    QRectF page_;
    double mm_ = 1; // pixels per millimetre
    QVector<Page> pages_;
};

} // namespace ui
