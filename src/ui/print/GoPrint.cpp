/*
 * Runs a report layout over the rows of the selected alias and sends the result to a preview
 * window or a printer. GoPrint checks the request step by step, loads the layout, has
 * readReportRows turn the rows into finished cell texts, alignments and totals, and gives both to
 * a ReportRenderer. The renderer first splits the report into pages of measured items with
 * paginate, then paints them with paintPage, which relies on the device, page rectangle and scale
 * paginate stored. Scans of the alias commit a pending change first and put the record pointer
 * back afterwards. The PDF path set by setPrintToFile is process-wide and is read when a printout
 * starts.
 */
#include "ui/print/GoPrint.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "engine/Sql.h"
#include "ui/shell/Windows.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The user-facing texts stay in Russian; those shared with other code are declared in the header.
const QString kTableNotFound = QStringLiteral("Таблица не найдена");
const QString kNoPrinter = QStringLiteral("Принтер не установлен");
const QString kErrorTitle = QStringLiteral("Ошибка");
const QString kTemplates = QStringLiteral("Шаблоны/");
const QString kReportsFolder = QStringLiteral("REPORTS/");
// A column whose value is exactly this sign is numbered by the report instead of being read from
// the alias.
const QString kOrdinal = QStringLiteral("#");

// Empty means the system printer. makePrinter reads it once per GoPrint call, so a change made
// later affects the next printout.
QString g_printFile;

// The places a layout name may lead to, in the order they are tried.
QStringList layoutCandidates(const QString& name)
{
    // With a root of "D:/base", the name "sub\a.frx" becomes "sub/a.qrl" and gives
    // "D:/base/Шаблоны/sub/a.qrl", then "D:/base/Шаблоны/REPORTS/a.qrl". The list holds at least
    // one path, which GoPrint relies on when it takes the last one for its message.
    QString n = name.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.endsWith(QLatin1String(".frx"), Qt::CaseInsensitive)) n.chop(4);
    if (!n.endsWith(kLayoutExtension, Qt::CaseInsensitive)) n += kLayoutExtension;
    // A full path is the only candidate: a file missing there is not looked for in the template
    // folders.
    if (QDir::isAbsolutePath(n)) return {n};
    QString root = core::globals().pcPath;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    QStringList list{root + kTemplates + n};
    const QString bare = root + kTemplates + kReportsFolder + QFileInfo(n).fileName();
    // A name that already starts with "REPORTS/" and has no deeper folder gives the same path
    // twice; it is listed once.
    if (!list.contains(bare)) list << bare;
    return list;
}

// Puts the pointer back where a scan found it: on its row, or past the end.
class PointerKeeper
{
  public:
    // The record number is taken here, so the keeper must be created after the pending change is
    // committed and before the first goTop. It holds a reference, so the alias must outlive it.
    explicit PointerKeeper(engine::Alias& a) : a_(a), recno_(a.recNo()) {}
    // Running in the destructor restores the pointer on every way out of a scan, including the
    // early returns.
    ~PointerKeeper()
    {
        // A number outside 1..recCount() means the scan began off the rows. Going to the bottom
        // and one step further brings back that past-the-end state, which go() with a record
        // number would not express.
        if (recno_ >= 1 && recno_ <= a_.recCount()) {
            a_.go(recno_);
        } else {
            a_.goBottom();
            a_.skip(1);
        }
    }

  private:
    engine::Alias& a_;
    qint64 recno_;
};

// A pending change is committed before a scan moves the pointer, as every move does; a refused
// commit stops the scan.
bool commitBeforeScan(engine::Alias& a)
{
    // With nothing pending the hook is not run, so repeated scans cost no extra commits.
    if (!a.hasPendingChange()) return true;
    return core::session().runCommitHook(a);
}

// Decimals a field is shown with when the layout gives none. -1 means the type has no fixed count,
// and cellText passes it on to toDisplay as it is.
int decimalsOf(const engine::Field& f)
{
    switch (f.type) {
    case engine::FieldType::Numeric:
    case engine::FieldType::Float:
        return f.decimals;
    case engine::FieldType::Currency:
        return 2;
    case engine::FieldType::Integer:
        return 0;
    default:
        return -1;
    }
}

// Null prints as an empty cell. Trailing spaces are cut from text because they would count in
// wrapping and push right-aligned or centred text off its place; leading spaces stay. The decimals
// apply to numbers only, other kinds get -1.
QString cellText(const engine::Value& v, int decimals)
{
    if (v.isNull()) return QString();
    if (v.kind() == engine::Value::Kind::Text) {
        QString s = v.toString();
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    }
    return v.toDisplay(v.isNumber() ? decimals : -1);
}

Qt::Alignment flagOf(ReportAlign a)
{
    switch (a) {
    case ReportAlign::Center:
        return Qt::AlignHCenter;
    case ReportAlign::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// An exact comparison is enough because ReportLayout::parse has already replaced the paper name
// with its canonical spelling, so "a3" in the file arrives here as "A3". Any other name falls back
// to A4.
QPageSize::PageSizeId pageSizeOf(const QString& paper)
{
    if (paper == QLatin1String("A3")) return QPageSize::A3;
    if (paper == QLatin1String("A5")) return QPageSize::A5;
    if (paper == QLatin1String("Letter")) return QPageSize::Letter;
    return QPageSize::A4;
}

void tell(const QString& text, const QString& title)
{
    core::ui().message(text, title, core::Icon::Exclamation);
}

} // namespace

void setPrintToFile(const QString& pdfPath)
{
    g_printFile = pdfPath;
}

QString printToFile()
{
    return g_printFile;
}

// The first candidate that leads to a file wins, so a layout in its own subfolder comes before one
// of the same bare name in REPORTS.
QString reportLayoutPath(const QString& name)
{
    if (name.trimmed().isEmpty()) return QString();
    for (const QString& c : layoutCandidates(name)) {
        const QString found = core::resolveCase(c);
        // isFile() rather than a plain existence test, so a folder with the layout's name is
        // passed over.
        if (QFileInfo(found).isFile()) return found;
    }
    return QString();
}

// Stops at the first row not marked deleted, so a long table is walked to its end only when it has
// nothing to print. A refused commit also gives false, without looking at the rows.
bool hasPrintableRows(engine::Alias& alias)
{
    if (!commitBeforeScan(alias)) return false;
    PointerKeeper keep(alias);
    for (bool ok = alias.goTop(); ok && !alias.eof(); ok = alias.skip(1))
        if (!alias.isDeleted()) return true;
    return false;
}

// Works in three steps: each column and total is resolved against the schema, one SQLite statement
// is prepared for the expression columns, then the rows are scanned once. `out` is written only on
// success. On failure `error` holds the reason, or is emptied when a pending change could not be
// committed.
bool readReportRows(const ReportLayout& layout, engine::Alias& alias, ReportRows* out, QString* error)
{
    const engine::Schema& schema = alias.schema();
    struct Source
    {
        // Says where a column's text comes from: straight from a field, from the row counter, or
        // from the prepared statement.
        enum { Field, Ordinal, Expression } kind;
        int index; // field index, or place among the expressions
        int decimals;
    };
    QVector<Source> sources;
    QStringList expressions;
    for (const ReportColumn& c : layout.columns) {
        const int f = schema.indexOf(c.value);
        // The ordinal sign is tested before the field lookup result is used. After it a field name
        // wins, and only what names no field is taken as an expression.
        if (c.value == kOrdinal)
            sources.append({Source::Ordinal, 0, 0});
        else if (f >= 0)
            sources.append({Source::Field, f, c.decimals >= 0 ? c.decimals : decimalsOf(schema.at(f))});
        else {
            // The index is the place in `expressions`, which is also the column number in the
            // statement's result. Both lists must grow together.
            sources.append({Source::Expression, int(expressions.size()), c.decimals});
            expressions << c.value;
        }
    }
    QVector<int> sumIndex;
    QVector<double> sums;
    const QStringList sumFields = layout.sumFields();
    for (const QString& name : sumFields) {
        const int f = schema.indexOf(name);
        // Totals are checked before any row is read, so a wrong {sum:...} name fails even if the
        // scan would have been long. A text field is refused as well as a missing one.
        if (f < 0 || !engine::isNumericType(schema.at(f).type)) {
            if (error)
                *error = QStringLiteral("в таблице %1 нет числового поля «%2»").arg(alias.name(), name);
            return false;
        }
        sumIndex << f;
        sums << 0;
    }

    // The expressions are evaluated by SQLite over the row's values, bound as the columns of a
    // one-row subquery, so they see exactly what the alias shows (a pending value included).
    engine::sql::Statement statement;
    // Field and ordinal columns need no SQL, so a layout made only of them prepares nothing.
    if (!expressions.isEmpty()) {
        QStringList cols, exprs;
        // Every field is bound, not just those the expressions mention, because the expression
        // text is not parsed here. Parameter i + 1 must stay paired with field i, as the binding
        // loop below assumes.
        for (int i = 0; i < schema.size(); ++i)
            cols << QStringLiteral("?%1 AS %2").arg(i + 1).arg(engine::quoteId(schema.at(i).name));
        // The parentheses keep a bare "A, B" from being split into two result columns, which would
        // shift the numbers the cells are read by.
        for (const QString& e : expressions)
            exprs << QLatin1Char('(') + e + QLatin1Char(')');
        // For fields CODE and PRICE and the value "PRICE * 2" this gives SELECT (PRICE * 2) FROM
        // (SELECT ?1 AS CODE, ?2 AS PRICE), with the names quoted. Both parts go into a single
        // arg() call, which fills them in one pass, so a "%1" inside an expression is not mistaken
        // for a place marker.
        statement = engine::sql::Statement(core::session().db(), QStringLiteral("SELECT %1 FROM (SELECT %2)")
                                                                     .arg(exprs.join(QStringLiteral(", ")),
                                                                          cols.join(QStringLiteral(", "))));
        if (!statement.ok()) {
            if (error) *error = QStringLiteral("выражение колонки не вычисляется: %1").arg(statement.error());
            return false;
        }
    }

    // Comes after the layout checks, so a layout that cannot run fails without committing
    // anything. The emptied error tells GoPrint to show no message of its own.
    if (!commitBeforeScan(alias)) {
        if (error) error->clear();
        return false;
    }
    ReportRows rows;
    rows.sumFields = sumFields;
    QVector<bool> numeric(layout.columns.size(), false);
    // Decides the default alignment. Ordinals and numeric fields are known from the schema;
    // expression columns stay false until the first printed row gives them a value.
    for (int c = 0; c < sources.size(); ++c)
        numeric[c] =
            sources[c].kind == Source::Ordinal ||
            (sources[c].kind == Source::Field && engine::isNumericType(schema.at(sources[c].index).type));
    {
        // The inner block ends the keeper's life, and with it the scan, before the totals are
        // formatted.
        PointerKeeper keep(alias);
        bool first = true;
        for (bool ok = alias.goTop(); ok && !alias.eof(); ok = alias.skip(1)) {
            if (alias.isDeleted()) continue;
            QVector<engine::Value> values;
            if (statement.ok()) {
                // The statement is prepared once and reused, and SQLite requires a reset before
                // new values can be bound to one that has been stepped.
                statement.reset();
                for (int i = 0; i < schema.size(); ++i)
                    statement.bind(i + 1, alias.field(i));
                // The subquery yields exactly one row, so anything but SQLITE_ROW is an evaluation
                // error. The whole report fails then, and `out` keeps its old content.
                if (statement.step() != SQLITE_ROW) {
                    if (error)
                        *error =
                            QStringLiteral("выражение колонки не вычисляется: %1").arg(statement.error());
                    return false;
                }
                for (int i = 0; i < expressions.size(); ++i)
                    values << statement.columnRaw(i);
            }
            QStringList cells;
            for (int c = 0; c < sources.size(); ++c) {
                const Source& s = sources[c];
                if (s.kind == Source::Ordinal) {
                    // Counts printed rows, not record numbers: with record 2 of 3 marked deleted,
                    // records 1 and 3 are numbered 1 and 2.
                    cells << QString::number(rows.cells.size() + 1);
                } else if (s.kind == Source::Field) {
                    cells << cellText(alias.field(s.index), s.decimals);
                } else {
                    const engine::Value& v = values.at(s.index);
                    // The first printed row settles the alignment of an expression column; a
                    // different kind of value further down does not change it.
                    if (first) numeric[c] = v.isNumber();
                    cells << cellText(v, s.decimals);
                }
            }
            // Totals add the stored field values, not the rounded cell texts, and cover the same
            // rows that are printed.
            for (int i = 0; i < sumIndex.size(); ++i)
                sums[i] += alias.field(sumIndex[i]).toDouble();
            rows.cells.append(cells);
            first = false;
        }
    }
    // An alignment written in the layout wins; otherwise numeric columns go right and the rest
    // left.
    for (int c = 0; c < layout.columns.size(); ++c)
        rows.align << layout.columns[c].align.value_or(numeric[c] ? ReportAlign::Right : ReportAlign::Left);
    // A total takes its decimals from the field, not from a column showing that field: a Currency
    // total has 2 even where the column asks for 0.
    for (int i = 0; i < sumIndex.size(); ++i)
        rows.sumTexts << engine::formatNumber(sums[i], decimalsOf(schema.at(sumIndex[i])));
    *out = rows;
    return true;
}

// --- Rendering ---

ReportRenderer::ReportRenderer(ReportLayout layout, ReportRows rows)
    : layout_(std::move(layout)), rows_(std::move(rows))
{
}

// An empty family keeps the application's default font, with only the size taken from the layout.
QFont ReportRenderer::baseFont() const
{
    QFont f;
    if (!layout_.fontFamily.isEmpty()) f.setFamily(layout_.fontFamily);
    f.setPointSizeF(layout_.fontSize);
    return f;
}

// A line size of 0 or less means the layout's own font size.
QFont ReportRenderer::fontOf(const ReportText& line) const
{
    QFont f = baseFont();
    if (line.size > 0) f.setPointSizeF(line.size);
    f.setBold(line.bold);
    f.setItalic(line.italic);
    return f;
}

// The text of a band line on a page; page -1 measures with wide stand-ins for the numbers.
QString ReportRenderer::expand(const QString& text, int page) const
{
    // Names arrive in lower case from expandReportText, so exact comparisons are enough. The
    // argument keeps its case, hence the case-insensitive match for sums.
    return expandReportText(text, [&](const QString& name, const QString& arg) -> QString {
        if (name == QLatin1String("page"))
            return page < 0 ? QStringLiteral("9999") : QString::number(page + 1);
        if (name == QLatin1String("pages"))
            return page < 0 ? QStringLiteral("9999") : QString::number(pageCount());
        if (name == QLatin1String("date")) return engine::formatDate(QDate::currentDate());
        if (name == QLatin1String("count")) return QString::number(rows_.cells.size());
        if (name == QLatin1String("sum")) {
            // sumFields and sumTexts are parallel lists, so the position found in one is used in
            // the other.
            for (int i = 0; i < rows_.sumFields.size(); ++i)
                if (rows_.sumFields[i].compare(arg, Qt::CaseInsensitive) == 0) return rows_.sumTexts.value(i);
        }
        return QString();
    });
}

// The height the line needs once wrapped at `width`, in the font and alignment paintPage uses. The
// rectangle is practically endless downwards, so only the width limits the text.
double ReportRenderer::textHeight(const ReportText& line, double width) const
{
    const QFontMetricsF fm(fontOf(line), device_);
    const QString text = expand(line.text, -1);
    // A blank line still takes one line of height, which lets a layout use it as spacing.
    if (text.trimmed().isEmpty()) return fm.height();
    return fm.boundingRect(QRectF(0, 0, width, 1e9), int(flagOf(line.align) | Qt::TextWordWrap), text)
        .height();
}

// Column widths in the layout are shares, not lengths: 1, 1 and 2 on a page 800 wide starting at 0
// give the edges 0, 200, 400 and 800. There is one edge more than there are columns, so column c
// lies between edges c and c + 1.
QVector<double> ReportRenderer::columnEdges() const
{
    double total = 0;
    for (const ReportColumn& c : layout_.columns)
        total += c.width;
    QVector<double> edges{page_.left()};
    double x = 0;
    for (const ReportColumn& c : layout_.columns) {
        x += c.width;
        edges << page_.left() + page_.width() * x / total;
    }
    return edges;
}

// The tallest wrapped cell sets the height of the whole row, with one text line as the minimum.
// The side padding of 1 mm must match the one in paintPage; were it smaller here, the painted text
// could wrap into more lines than were measured.
double ReportRenderer::cellsHeight(const QStringList& cells, const QFont& font) const
{
    const QFontMetricsF fm(font, device_);
    const QVector<double> edges = columnEdges();
    const double pad = mm_;
    double h = fm.height();
    for (int c = 0; c < cells.size() && c + 1 < edges.size(); ++c) {
        // A very narrow column could lose all its width to the padding, so at least one pixel is
        // kept for wrapping.
        const double w = std::max(1.0, edges[c + 1] - edges[c] - 2 * pad);
        if (cells[c].isEmpty()) continue;
        h = std::max(
            h,
            fm.boundingRect(QRectF(0, 0, w, 1e9), int(Qt::AlignLeft | Qt::TextWordWrap), cells[c]).height());
    }
    return h + 2 * 0.6 * mm_; // a little air above and below the text
}

// Fills pages_ from scratch on every call, so one renderer can be laid out again for another
// device. Item positions are final here; paintPage only draws them.
int ReportRenderer::paginate(QPaintDevice* device, const QRectF& page)
{
    device_ = device;
    page_ = page;
    // Must be set before anything is measured, as padding and gaps depend on it. At 600 dpi a
    // millimetre is about 23.6 pixels, at 96 dpi about 3.8.
    mm_ = device->logicalDpiY() / 25.4;
    pages_.clear();

    const double width = page.width();
    const double gap = 2 * mm_;
    double footerH = 0;
    for (const ReportText& l : layout_.pageFooter)
        footerH += textHeight(l, width);
    // The lower limit for rows and summary. With a page bottom of 1000, a footer of 40 and a gap
    // of 20 it is 940: a row of 50 starting at 900 would end at 950 and moves on.
    const double bottom = page.bottom() - footerH - (layout_.pageFooter.isEmpty() ? 0 : gap);

    QStringList captions;
    bool hasHeader = false;
    for (const ReportColumn& c : layout_.columns) {
        captions << c.caption;
        // One caption with text is enough for a header row; when all are blank the pages carry
        // none.
        hasHeader = hasHeader || !c.caption.trimmed().isEmpty();
    }
    QFont headerFont = baseFont();
    headerFont.setBold(true);
    const double headerH = hasHeader ? cellsHeight(captions, headerFont) : 0;

    double y = page.top();
    int rowsOnPage = 0;
    // Puts lines one below another from the current `y`. Items keep pointers into layout_, so the
    // layout must not change while the pages are in use.
    auto placeLines = [&](const QVector<ReportText>& lines) {
        for (const ReportText& l : lines) {
            const double h = textHeight(l, width);
            pages_.last().items.append({Kind::Text, &l, -1, QRectF(page.left(), y, width, h)});
            y += h;
        }
    };
    // Opens a page and places what comes above the rows. The title stands on the first page only,
    // the page header and column captions on every one.
    auto start = [&] {
        const bool first = pages_.isEmpty();
        pages_.append(Page{});
        y = page.top();
        rowsOnPage = 0;
        if (first && !layout_.title.isEmpty()) {
            placeLines(layout_.title);
            y += gap;
        }
        if (!layout_.pageHeader.isEmpty()) {
            placeLines(layout_.pageHeader);
            y += gap / 2;
        }
        if (hasHeader) {
            pages_.last().items.append({Kind::Header, nullptr, -1, QRectF(page.left(), y, width, headerH)});
            y += headerH;
        }
    };
    // The footer is placed from the page bottom up, not after the last row, so it sits at the same
    // height on a short last page.
    auto finish = [&] {
        y = page.bottom() - footerH;
        placeLines(layout_.pageFooter);
    };

    const QFont font = baseFont();
    // Called before the loop, so a report without rows still has one page.
    start();
    for (int r = 0; r < rows_.cells.size(); ++r) {
        const double h = cellsHeight(rows_.cells[r], font);
        // A row that does not fit goes to the next page; one taller than a page stays where it is.
        if (y + h > bottom && rowsOnPage > 0) {
            finish();
            start();
        }
        pages_.last().items.append({Kind::Row, nullptr, r, QRectF(page.left(), y, width, h)});
        y += h;
        ++rowsOnPage;
    }
    // The summary is kept in one piece: its full height, gap included, is measured before any line
    // is placed. If it moves, the new page gets its header and captions too.
    if (!layout_.summary.isEmpty()) {
        double summaryH = gap;
        for (const ReportText& l : layout_.summary)
            summaryH += textHeight(l, width);
        if (y + summaryH > bottom && rowsOnPage > 0) {
            finish();
            start();
        }
        y += gap;
        placeLines(layout_.summary);
    }
    finish();
    return pageCount();
}

// Needs a painter on a device with the scale given to the last paginate, since the item rectangles
// are in its pixels. An unknown page number paints nothing, and save/restore leaves the painter's
// settings as they were.
void ReportRenderer::paintPage(QPainter& painter, int page) const
{
    if (page < 0 || page >= pages_.size()) return;
    painter.save();
    // One millimetre of slack, because the pen is centred on the rectangle's edge and a border on
    // the page limit would otherwise lose its outer half.
    painter.setClipRect(page_.adjusted(-mm_, -mm_, mm_, mm_));
    QPen pen(Qt::black);
    // 0.2 mm is about 4.7 pixels at 600 dpi but only 0.76 at 96 dpi, where the minimum of one
    // pixel applies.
    pen.setWidthF(std::max(1.0, 0.2 * mm_));
    painter.setPen(pen);
    const QVector<double> edges = columnEdges();
    const double pad = mm_;
    QFont headerFont = baseFont();
    headerFont.setBold(true);
    const QFont font = baseFont();

    // Draws the background, then border and text cell by cell. The font is set on each call
    // because text lines in between change it.
    auto drawCells = [&](const QRectF& rect, const QStringList& cells, bool header) {
        if (header) painter.fillRect(rect, QColor(228, 228, 228));
        painter.setFont(header ? headerFont : font);
        for (int c = 0; c < cells.size() && c + 1 < edges.size(); ++c) {
            const QRectF cell(edges[c], rect.top(), edges[c + 1] - edges[c], rect.height());
            if (layout_.grid) painter.drawRect(cell);
            const Qt::Alignment a =
                header ? Qt::AlignHCenter : flagOf(rows_.align.value(c, ReportAlign::Left));
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), int(a | Qt::AlignVCenter | Qt::TextWordWrap),
                             cells[c]);
        }
    };

    QStringList captions;
    for (const ReportColumn& c : layout_.columns)
        captions << c.caption;
    for (const Item& item : pages_[page].items) {
        switch (item.kind) {
        case Kind::Text:
            painter.setFont(fontOf(*item.text));
            painter.drawText(item.rect, int(flagOf(item.text->align) | Qt::AlignTop | Qt::TextWordWrap),
                             expand(item.text->text, page));
            break;
        case Kind::Header:
            drawCells(item.rect, captions, true);
            break;
        case Kind::Row:
            drawCells(item.rect, rows_.cells[item.row], false);
            break;
        }
    }
    painter.restore();
}

// The layout's values are requests and the results are not looked at, so print takes the real page
// area from the printer afterwards.
void ReportRenderer::setUpPrinter(QPrinter* printer) const
{
    printer->setPageSize(QPageSize(pageSizeOf(layout_.paper)));
    printer->setPageOrientation(layout_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const double m = layout_.margins;
    printer->setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
}

// Paginates on each call, because the printer's resolution and paper may have changed since the
// last one, in the dialog or the preview for instance.
bool ReportRenderer::print(QPrinter* printer, int copies)
{
    QPainter painter;
    if (!painter.begin(printer)) return false;
    // The origin is 0,0 because a painter on a printer starts at the corner of the printable area,
    // not of the sheet; only the size is taken from the page layout.
    const QRectF page(QPointF(0, 0),
                      QSizeF(printer->pageLayout().paintRectPixels(printer->resolution()).size()));
    paginate(printer, page);
    bool firstPage = true;
    for (int c = 0; c < std::max(1, copies); ++c)
        for (int p = 0; p < pageCount(); ++p) {
            // begin() has already opened the first page, so a new one is asked for only between
            // pages. Two copies of three pages come out as 1 2 3 1 2 3, with five breaks.
            if (!firstPage) printer->newPage();
            firstPage = false;
            paintPage(painter, p);
        }
    painter.end();
    return true;
}

// --- GoPrint ---

namespace {

void makePrinter(QPrinter* printer)
{
    if (!g_printFile.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(g_printFile);
    }
}

// PDF output needs no installed printer, so validity is asked only for the native formats.
bool printerReady(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat || printer.isValid();
}

} // namespace

bool GoPrint(const QString& ltcNameReport, const QString& ltcNameDbf, const QString& ltcWidPrint,
             int ltnCount)
{
    engine::Session& s = core::session();
    // The table is selected before the other checks, and stays selected even if one of them ends
    // the call.
    if (!ltcNameDbf.trimmed().isEmpty() && !s.select(ltcNameDbf.trimmed())) {
        tell(kTableNotFound, kPrintTitle);
        return true;
    }
    const QString destination =
        ltcWidPrint.trimmed().isEmpty() ? QStringLiteral("Preview") : ltcWidPrint.trimmed();
    // A copy count below one would print nothing while looking like a printout.
    const int copies = std::max(1, ltnCount);
    if (ltcNameReport.trimmed().isEmpty()) {
        tell(kNoReportName, kPrintTitle);
        return true;
    }
    engine::Alias* alias = s.selected();
    // Rows marked deleted are not data to print: a table of nothing but marked rows is empty.
    if (!alias || !hasPrintableRows(*alias)) {
        tell(kNoDataToPrint, kPrintTitle);
        return true;
    }
    const QString path = reportLayoutPath(ltcNameReport);
    if (path.isEmpty()) {
        // Both candidates failed, and the message names the last one tried.
        tell(QStringLiteral("Шаблон ") +
                 QDir::toNativeSeparators(layoutCandidates(ltcNameReport).constLast()) +
                 QStringLiteral(" не найден."),
             kErrorTitle);
        return true;
    }
    ReportLayout layout;
    QString error;
    if (!ReportLayout::load(path, &layout, &error)) {
        tell(QStringLiteral("Ошибка в макете отчета %1: %2").arg(QDir::toNativeSeparators(path), error),
             kErrorTitle);
        return true;
    }
    ReportRows rows;
    if (!readReportRows(layout, *alias, &rows, &error)) {
        // An empty message means a refused commit, not a fault of the layout, so nothing is shown
        // here.
        if (!error.isEmpty())
            tell(QStringLiteral("Ошибка в макете отчета %1: %2").arg(QDir::toNativeSeparators(path), error),
                 kErrorTitle);
        return true;
    }
    ReportRenderer report(layout, rows);
    QPrinter printer(QPrinter::HighResolution);
    // The output format is chosen before the page setup, so that paper and margins go to the PDF
    // engine when a file is set.
    makePrinter(&printer);
    report.setUpPrinter(&printer);

    // Compared in upper case, so "to print" works as well. Any word other than the two print
    // destinations opens the preview.
    const QString dest = destination.toUpper();
    if (dest == QLatin1String("TO PRINT")) {
        if (!printerReady(printer) || !report.print(&printer, copies)) tell(kNoPrinter, kPrintTitle);
    } else if (dest == QLatin1String("TO PRINT PROMPT")) {
        QPrintDialog dialog(&printer, mainWindow());
        dialog.setObjectName(QStringLiteral("ReportPrintDialog"));
        dialog.setWindowTitle(QStringLiteral("Печать"));
        if (dialog.exec() == QDialog::Accepted) {
            // Printers that make copies themselves were given the count by the dialog.
            const int n = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
            if (!printerReady(printer) || !report.print(&printer, n)) tell(kNoPrinter, kPrintTitle);
        }
    } else {
        QPrintPreviewDialog dialog(&printer, mainWindow());
        dialog.setObjectName(QStringLiteral("ReportPreview"));
        dialog.setWindowTitle(kPreviewTitle);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Nine tenths of the free screen area: 1920 by 1080 gives a window of 1728 by 972.
            const QRect free = screen->availableGeometry();
            dialog.resize(free.width() * 9 / 10, free.height() * 9 / 10);
        }
        // The dialog may ask for painting many times, for example after a change of paper, and
        // each request lays the report out anew. Capturing the report by reference is fine because
        // exec() returns before it goes out of scope.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&report](QPrinter* p) { report.print(p, 1); });
        dialog.exec();
    }
    // Reached after a cancelled dialog or a failed printout too, but not after the early returns
    // above, which leave the previous path in place.
    core::globals().pcToolsPrint = QDir::toNativeSeparators(path);
    return true;
}

} // namespace ui
