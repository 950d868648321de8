/*
 * Builds the MariaDB schema as text from two sets of tables in the same ImageSource form: the
 * images passed in and a built-in set held here as code. Both go through createTable(), which maps
 * the columns, picks the primary key and keeps those indexes that can be carried over.
 * mariadbStatements() decides which tables are written and in what order, and mariadbScript()
 * joins its statements into one script. Names are compared without letter case throughout, but
 * written with the case the source gives.
 */
#include "imagec/ServerDdl.h"

#include <QRegularExpression>
#include <QSet>

namespace imagec {
namespace {

// MariaDB names quoted with back-ticks, inner back-ticks doubled.
QString quoted(const QString& name)
{
    // The copy is needed because replace() changes the string in place. A name a`b comes out as
    // `a``b`, so a back-tick in it can't end the quoting early.
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

// Shorthand for the built-in tables. A width of 0 takes the type's usual one, so 'I' gets 4 while
// 'C' and 'N' need a width from the caller.
ImageColumn col(const QString& name, char type, int width = 0, int decimals = 0)
{
    ImageColumn c;
    c.name = name;
    c.type = type;
    c.width = width ? width : fixedWidth(type);
    c.decimals = decimals;
    c.nullable = true;
    return c;
}

// The alias keeps the given letter case and is the name createTable() writes.
ImageSource table(const QString& name, const QString& comment, QVector<ImageColumn> columns)
{
    ImageSource s;
    s.table = name.toUpper();
    s.alias = name;
    s.comment = comment;
    s.columns = std::move(columns);
    return s;
}

// Columns the server keeps on an image's table besides the image's own.
QVector<ImageColumn> serverOnlyColumns(const QString& alias)
{
    if (alias.compare(QLatin1String("ListUser"), Qt::CaseInsensitive) == 0)
        return {col(QStringLiteral("NetName"), 'C', 30)};
    return {};
}

// Both conditions count: a character column named Id stays an ordinary column, while "ID" of type
// 'I' is a key just as "Id" is.
bool isKey(const ImageColumn& c)
{
    return c.name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0 && c.type == 'I';
}

// Makes one statement from the image's columns followed by `extra`. Column lines come first, then
// the KEY lines, all collected in `lines` so that the commas fall only between them.
QString createTable(const ImageSource& s, const QVector<ImageColumn>& extra)
{
    QStringList lines;
    QSet<QString> names;
    bool hasKey = false;
    QVector<ImageColumn> all = s.columns;
    all += extra;
    for (const ImageColumn& c : all) {
        // Column names in MariaDB ignore letter case, so a repeated one would make the statement
        // fail. The first wins, and as `extra` comes last, an image's own column takes precedence
        // over a server-only one of the same name.
        if (names.contains(c.name.toUpper())) continue;
        names.insert(c.name.toUpper());
        if (isKey(c) && !hasKey) {
            // The server numbers new rows itself: a row inserted with Id 0 gets the next key.
            lines << QStringLiteral("  %1 INT NOT NULL AUTO_INCREMENT PRIMARY KEY").arg(quoted(c.name));
            hasKey = true;
            continue;
        }
        // The column's `nullable` flag isn't used here: everything but the key accepts NULL.
        lines << QStringLiteral("  %1 %2 NULL").arg(quoted(c.name), mariadbType(c.type, c.width, c.decimals));
    }
    // The indexes on a plain column of a width an index can take.
    static const QRegularExpression plain(QStringLiteral("^\\s*\"?([A-Za-z_][A-Za-z0-9_]*)\"?\\s*$"));
    QSet<QString> tags;
    for (const IndexCommand& ix : s.indexes) {
        const QRegularExpressionMatch m = plain.match(ix.expression);
        // Name and "Name" both match and capture Name; UPPER(Name) or a list such as A, B doesn't
        // and gets no key. An index with a For condition is left out as well, since a MariaDB key
        // covers all rows. The Descending flag has no effect on the result.
        if (!m.hasMatch() || !ix.condition.isEmpty()) continue;
        const ImageColumn* c = nullptr;
        for (const ImageColumn& x : s.columns)
            if (x.name.compare(m.captured(1), Qt::CaseInsensitive) == 0) c = &x;
        // The key column already has its primary key. 'M', 'G' and 'W' become LONGTEXT or
        // LONGBLOB, which MariaDB can't index without a prefix length.
        if (!c || isKey(*c) || c->type == 'M' || c->type == 'G' || c->type == 'W') continue;
        // Key names must be unique within a table regardless of letter case; of two equal tags the
        // first usable one is kept.
        if (tags.contains(ix.tag.toUpper())) continue;
        tags.insert(ix.tag.toUpper());
        lines << QStringLiteral("  KEY %1 (%2)").arg(quoted(ix.tag), quoted(c->name));
    }
    QString comment = s.comment;
    // The comment ends up inside a quoted SQL literal, where an apostrophe is written twice: it's
    // becomes it''s.
    comment.replace(QLatin1Char('\''), QStringLiteral("''"));
    // All three values go into a single arg() call, which replaces the markers in one pass. With
    // chained calls, a "%3" inside a column name or a comment could be taken for a marker.
    return QStringLiteral("CREATE TABLE %1 (\n%2\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci "
                          "COMMENT='%3'")
        .arg(quoted(s.alias.isEmpty() ? s.table : s.alias), lines.join(QStringLiteral(",\n")), comment);
}

} // namespace

// Widths are forced into what MariaDB accepts, so a width of 0 still gives a valid type. For
// example, 'C' with width 0 gives VARCHAR(1), and 'N' with 12 and 2 gives DECIMAL(12,2).
QString mariadbType(char type, int width, int decimals)
{
    switch (type) {
    case 'C':
    case 'V':
        return QStringLiteral("VARCHAR(%1)").arg(qMax(1, width));
    case 'N':
    case 'F':
        // MariaDB allows at most 65 digits in a DECIMAL, 30 of them after the point.
        return QStringLiteral("DECIMAL(%1,%2)").arg(qBound(1, width, 65)).arg(qBound(0, decimals, 30));
    case 'I':
        return QStringLiteral("INT");
    case 'Y':
        // Currency has a fixed scale of four decimals, so the width and decimals passed in are
        // ignored.
        return QStringLiteral("DECIMAL(19,4)");
    case 'B':
        return QStringLiteral("DOUBLE");
    case 'D':
        return QStringLiteral("DATE");
    case 'T':
        return QStringLiteral("DATETIME");
    case 'L':
        return QStringLiteral("BIT(1)");
    case 'M':
        return QStringLiteral("LONGTEXT");
    case 'Q':
        return QStringLiteral("VARBINARY(%1)").arg(qMax(1, width));
    // Any letter not listed above also ends here and is stored as raw bytes.
    default: // G, W
        return QStringLiteral("LONGBLOB");
    }
}

// Each table starts with an 'I' column named Id, in one case ID, which createTable() turns into
// the auto-increment key. None of them lists indexes, so they get no further keys. A table added
// here also displaces an image with the same alias in mariadbStatements().
QVector<ImageSource> serverTables()
{
    const auto I = [](const QString& n) { return col(n, 'I'); };
    const auto C = [](const QString& n, int w) { return col(n, 'C', w); };
    const auto M = [](const QString& n) { return col(n, 'M'); };
    const auto N = [](const QString& n, int w, int d = 0) { return col(n, 'N', w, d); };
    return {
        table(QStringLiteral("IdDbf"), QStringLiteral("Счетчик ключей новых строк"),
              {I("Id"), I("IdListUser"), C("NameTable", 50)}),
        table(QStringLiteral("Connect"), QStringLiteral("Последние соединения"),
              {I("Id"), C("Last", 1), C("NetUserId", 30), C("Server", 30), C("Owner", 30), C("User", 30)}),
        table(QStringLiteral("ListView"), QStringLiteral("Представления"),
              {I("Id"), C("Name", 50), C("Description", 200), C("Distinctive", 50), M("Froms"), M("Wheres"),
               C("Orders", 250), C("FilterForm", 50)}),
        table(QStringLiteral("ListViewField"), QStringLiteral("Поля представлений"),
              {I("Id"), I("Parent"), C("Name", 50), M("Fields"), I("Orders"), I("Visible"), I("Width"),
               C("Caption", 100)}),
        table(QStringLiteral("TopLevelMenu"), QStringLiteral("Главное меню"),
              {I("Id"), C("Name", 50), C("Prompt", 100), C("LevelName", 50), I("ItemNum"), C("KeyName", 30),
               C("KeyLabel", 30), M("Command"), C("Popup", 50), M("SkipFor"), C("ResName", 100),
               C("Separator", 1), C("FullAccess", 1)}),
        table(QStringLiteral("Security"), QStringLiteral("Права"),
              {I("Id"), C("Type", 20), C("NameGroup", 50), C("Name", 50)}),
        table(QStringLiteral("UserGroup"), QStringLiteral("Состав групп"),
              {I("Id"), I("IdListUser"), I("IdListUserGroup")}),
        table(QStringLiteral("ListUserGroup"), QStringLiteral("Группы пользователей"), {I("Id"), C("Name", 50)}),
        table(QStringLiteral("Tools"), QStringLiteral("Настройки пользователей"),
              {I("Id"), C("NAMEUSER", 30), C("MNameFont", 30), N("MSizeFont", 3), C("MStyleFont", 2),
               M("Programmer")}),
        table(QStringLiteral("FilterForm"), QStringLiteral("Сохраненные фильтры"),
              {I("Id"), C("Users", 30), C("Form", 50), C("Control", 50), C("Type", 10), C("Value", 250)}),
        table(QStringLiteral("ListTable"), QStringLiteral("Описанные таблицы"),
              {I("Id"), C("Name", 50), C("Description", 200), C("Orders", 250), C("FilterForm", 50),
               M("AddButton")}),
        table(QStringLiteral("ListField"), QStringLiteral("Поля описанных таблиц"),
              {I("Id"), C("Parent", 50), C("Name", 50), C("Caption", 100), C("HB_Field", 1), I("HB_Width"),
               C("Type", 30)}),
        table(QStringLiteral("GridDesign"), QStringLiteral("Оформление таблиц"),
              {I("ID"), C("NAMEUSER", 30), C("CODEGRID", 100), C("FontName", 30), N("FontSize", 3),
               N("FontBold", 1), N("FontItalic", 1), N("HeaderHeight", 4), N("RowHeight", 4)}),
        table(QStringLiteral("ViewFieldDesign"), QStringLiteral("Колонки представлений пользователей"),
              {I("Id"), C("NameUser", 30), C("NameView", 50), M("Visible"), M("Width"), M("Orders"), M("Names")}),
        table(QStringLiteral("SizeForm"), QStringLiteral("Размеры окон"),
              {I("Id"), C("NAMEUSER", 30), C("NAMEFORM", 100), I("Top"), I("Left"), I("Height"), I("Width")}),
        table(QStringLiteral("HB_Reports"), QStringLiteral("Реестры списков"),
              {I("Id"), C("TBP", 50), C("Name", 100)}),
    };
}

// Every table takes two statements, a DROP and then a CREATE, so running them again rebuilds the
// tables and discards their rows. The images come first in the order given, then the built-in
// tables.
QStringList mariadbStatements(const QVector<ImageSource>& images)
{
    const QVector<ImageSource> own = serverTables();
    QSet<QString> ownNames;
    for (const ImageSource& s : own)
        ownNames.insert(s.alias.toUpper());
    QStringList out;
    for (const ImageSource& s : images) {
        const QString name = s.alias.isEmpty() ? s.table : s.alias;
        // Without this skip an image would be created only to be dropped again by the built-in
        // table of the same name further down.
        if (ownNames.contains(name.toUpper())) continue;
        out << QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(name));
        out << createTable(s, serverOnlyColumns(name));
    }
    for (const ImageSource& s : own) {
        out << QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(s.alias));
        out << createTable(s, {});
    }
    return out;
}

// The statements carry no closing semicolon, so it is added here, with an empty line after each.
QString mariadbScript(const QVector<ImageSource>& images)
{
    QString out = QStringLiteral("-- The server schema of the program for MariaDB, written by imagec from the table\n"
                                 "-- images and the server's own tables. Load it into an empty database:\n"
                                 "--   mariadb <database> < mariadb-schema.sql\n\n");
    for (const QString& st : mariadbStatements(images))
        out += st + QStringLiteral(";\n\n");
    return out;
}

} // namespace imagec
