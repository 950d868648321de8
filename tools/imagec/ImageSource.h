#pragma once
// The text source of one table image: the table-level values and one entry per column, read
// from the "key: value" and column lines of data/images/<database>/<TABLE>.txt and checked
// before anything is written. The format is described in data/images/README.md.
#include <QString>
#include <QStringList>
#include <QVector>

namespace imagec {

// A problem found in a source, reported as "<file>:<line>: <reason>".
struct Diagnostic
{
    QString file;
    int line = 0;
    QString reason;
    QString toString() const;
};

// One column of the data table.
struct ImageColumn
{
    QString name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    bool nullable = false;
    bool noCodePage = false;
    QString defaultExpr; // SQLite expression
    QString rule;        // SQLite expression
    QString ruleError;
    QString caption;
    bool shownInHandbook = false; // HB_Field "+"
    int handbookWidth = 0;        // HB_Width
    int line = 0;                 // where the source defines it
};

// One index command "Index On <expression list> Tag <name> [For <condition>] [Descending]".
struct IndexCommand
{
    QString text;
    QString expression;
    QString tag;
    QString condition;
    bool descending = false;
    int line = 0;
};

struct ImageSource
{
    QString file;     // path of the source, for diagnostics
    QString database; // the folder the source lies in
    QString table;    // file name without extension: the image's file name
    QString alias;    // TABLE_NAME; the table name when the source names none
    QString comment;  // TABLE_CMT
    QVector<IndexCommand> indexes;
    QString tableRule, tableError;
    QString insertTrigger, updateTrigger, deleteTrigger;
    bool saldo = false;
    QString hbOrder, hbHelp, hbReport;
    bool hbUpdate = false;
    QString saldoExpr, doublField, chkTable, editForm;
    QVector<ImageColumn> columns;
    int aliasLine = 1; // lines of the values that the whole set checks
    int chkTableLine = 1;

    const ImageColumn* column(const QString& name) const; // letter case ignored
    const IndexCommand* index(const QString& tag) const;  // letter case ignored
    // The INDEX memo as the image holds it: one command per line.
    QString indexText() const;
};

// Reads and checks one source. `fileName` names it in diagnostics and gives the table name
// (its base name); `database` is the folder it belongs to. Returns false with at least one
// diagnostic when the source is not a valid image.
bool parseImageSource(const QString& text, const QString& fileName, const QString& database, ImageSource* out,
                      QVector<Diagnostic>* diagnostics);

// Checks what only the whole set can tell: aliases unique across the databases, and every table
// named in a handbook's chkTable present with its link column "Id" + handbook alias.
bool checkImageSet(const QVector<ImageSource>& sources, QVector<Diagnostic>* diagnostics);

// The usual width of a type that has a fixed one (I 4, D 8, T 8, L 1, M 4, G 4, B 8, Y 8); 0
// for C, N and F, whose width the source gives.
int fixedWidth(char type);

} // namespace imagec
