/*
 * Turns one checked source into a DBF file in three steps: a fixed list of fields, rows valued by
 * position against that list, and a write that creates the table, appends the rows, flushes and
 * closes. The field list and the row values are tied together only by their order, so a change to
 * one needs the same change in the other. The writer does no checking of the source itself and
 * passes on the table's own error text when a step fails.
 */
#include "imagec/ImageWriter.h"

namespace imagec {

namespace {

constexpr int kCodePage = 1251;

// A width of 0 means the type's usual one: 'L' gets 1 and 'M' gets 4 from fixedWidth(). That
// function gives 0 for 'C' and 'N', so such fields have to be listed with an explicit width.
engine::dbf::DbfField field(const char* name, char type, int width = 0, int decimals = 0)
{
    engine::dbf::DbfField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width > 0 ? width : fixedWidth(type);
    f.decimals = decimals;
    return f;
}

} // namespace

QVector<engine::dbf::DbfField> imageFields()
{
    return {
        field("FIELD_NAME", 'C', 128), field("FIELD_TYPE", 'C', 1), field("FIELD_LEN", 'N', 3),
        field("FIELD_DEC", 'N', 3),    field("FIELD_NUL", 'L'),     field("FIELD_NOCP", 'L'),
        field("FIELD_DEFA", 'M'),      field("FIELD_RULE", 'M'),    field("FIELD_ERR", 'M'),
        field("TABLE_RULE", 'M'),      field("TABLE_ERR", 'M'),     field("TABLE_NAME", 'C', 128),
        field("INS_TRIG", 'M'),        field("UPD_TRIG", 'M'),      field("DEL_TRIG", 'M'),
        field("TABLE_CMT", 'M'),       field("CAPTION", 'C', 90),   field("INDEX", 'M'),
        field("SALDO", 'L'),           field("HB_ORDER", 'C', 15),  field("HB_FIELD", 'C', 1),
        field("HB_WIDTH", 'N', 4),     field("HB_HELP", 'C', 30),   field("HB_REPORT", 'C', 30),
        field("HB_UPDATE", 'L'),       field("SALDOEXPR", 'M'),     field("DOUBLFIELD", 'C', 30),
        field("CHKTABLE", 'C', 50),    field("EDITFORM", 'C', 50),
    };
}

// A source without columns gives no rows, and its table-level values then have no row to stand in.
QVector<engine::dbf::DbfRow> imageRows(const ImageSource& s)
{
    QVector<engine::dbf::DbfRow> rows;
    for (int i = 0; i < s.columns.size(); ++i) {
        const ImageColumn& c = s.columns.at(i);
        const bool first = i == 0;
        // Table-level values stand in the first row only; later rows leave them empty.
        auto top = [first](const QString& v) { return QVariant(first ? v : QString()); };
        // In later rows a flag is stored as false, not as an empty value.
        auto topFlag = [first](bool v) { return QVariant(first && v); };
        rows << engine::dbf::DbfRow{
            c.name,
            QString(QLatin1Char(c.type)),
            c.width,
            c.decimals,
            c.nullable,
            c.noCodePage,
            c.defaultExpr,
            c.rule,
            c.ruleError,
            top(s.tableRule),
            top(s.tableError),
            top(s.alias),
            top(s.insertTrigger),
            top(s.updateTrigger),
            top(s.deleteTrigger),
            top(s.comment),
            c.caption,
            top(s.indexText()),
            topFlag(s.saldo),
            top(s.hbOrder),
            QString(c.shownInHandbook ? QStringLiteral("+") : QString()),
            c.handbookWidth,
            top(s.hbHelp),
            top(s.hbReport),
            topFlag(s.hbUpdate),
            top(s.saldoExpr),
            top(s.doublField),
            top(s.chkTable),
            top(s.editForm),
        };
    }
    return rows;
}

// `error` may be null; the result then tells only success or failure.
bool writeImage(const ImageSource& source, const QString& path, QString* error)
{
    engine::dbf::DbfTable table;
    if (!table.create(path, imageFields(), kCodePage)) {
        if (error) *error = table.errorString();
        return false;
    }
    for (const engine::dbf::DbfRow& row : imageRows(source)) {
        if (!table.append(row)) {
            if (error) *error = table.errorString();
            return false;
        }
    }
    // Flushing before close() lets a failed write still be reported through the result.
    if (!table.flush()) {
        if (error) *error = table.errorString();
        return false;
    }
    table.close();
    return true;
}

} // namespace imagec
