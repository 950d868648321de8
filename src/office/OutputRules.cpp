/*
 * Turns loosely typed values and address strings into definite results: a template path, an output
 * mode, a copy count, document text, a cell value or a block of cells. The converters sort a
 * QVariant by the small type tests near the top, then pick a form for that type. Input that can't
 * be used gives an empty string, -1, 0 or an empty optional. For templates, templatePath only
 * builds a path from the data root in the globals, and findFileIgnoringCase then matches such a
 * path against the disk. Apart from that root and the disk, results depend on the arguments alone.
 */
#include "office/OutputRules.h"

#include "core/Globals.h"
#include "core/VariantKinds.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace office {

namespace {

const QString kTemplates = QStringLiteral("Шаблоны");

struct KindExtensions {
    QStringList known;  // upper case, with the point
    QString word, open; // added for the Microsoft suite and for the OpenDocument suite
};

// The tables are function statics, so the returned reference stays valid after the call.
const KindExtensions& extensions(DocKind kind)
{
    static const KindExtensions word{{QStringLiteral(".DOT"), QStringLiteral(".OTT"), QStringLiteral(".DOTX")},
                                     QStringLiteral(".dot"),
                                     QStringLiteral(".ott")};
    static const KindExtensions excel{{QStringLiteral(".XLT"), QStringLiteral(".OTS"), QStringLiteral(".XLTX")},
                                      QStringLiteral(".xlt"),
                                      QStringLiteral(".ots")};
    return kind == DocKind::Word ? word : excel;
}

} // namespace

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool isNumber(const QVariant& v) { return core::isNumberVariant(v); }

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Matches QDate only; a QDateTime fails this test, which is why the converters below give it a
// branch of its own.
bool isDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate;
}

QString templatePath(const QVariant& name, DocKind kind, bool openOffice)
{
    if (!isText(name) || name.toString().trimmed().isEmpty())
        return {};
    QString file = name.toString().trimmed();
    const QString upper = file.toUpper();
    const KindExtensions& ext = extensions(kind);
    bool known = false;
    // Compared in upper case, so "act.dot" counts as known and keeps its extension even when
    // openOffice is set, while "act" becomes "act.ott" and "act.v2" becomes "act.v2.ott".
    for (const QString& e : ext.known)
        known = known || upper.endsWith(e);
    if (!known)
        file += openOffice ? ext.open : ext.word;
    // Outside Windows a backslash is an ordinary file name character, so both the name and the
    // root are converted before cleanPath splits them into folders.
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString root = core::globals().pcPath;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return QDir::cleanPath(root + kTemplates + QLatin1Char('/') + file);
}

QString findFileIgnoringCase(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).isFile())
        return path;
    // Made absolute first, because the walk below starts at "/" and descends one part at a time.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (int i = 0; i < parts.size(); ++i) {
        const QString candidate = QDir(current).filePath(parts[i]);
        // An exact spelling wins over a name that differs only in case; the folder is listed only
        // when the exact one is absent.
        if (QFileInfo::exists(candidate)) {
            current = candidate;
            continue;
        }
        const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QString match;
        for (const QString& e : entries) {
            if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        if (match.isEmpty())
            return {};
        current = QDir(current).filePath(match);
    }
    // The walk accepts folders at every step, so the last part must still prove to be a file. The
    // result carries the spelling found on disk.
    return QFileInfo(current).isFile() ? current : QString();
}

OutputMode outputMode(const QVariant& mode)
{
    if (!isText(mode))
        return OutputMode::Preview;
    const QString m = mode.toString();
    // The order decides when a text holds several words: "print preview" prints. Text with none of
    // the three words, the empty text included, means Discard.
    if (m.contains(QLatin1String("print"), Qt::CaseInsensitive))
        return OutputMode::Print;
    if (m.contains(QLatin1String("preview"), Qt::CaseInsensitive))
        return OutputMode::Preview;
    if (m.contains(QLatin1String("save"), Qt::CaseInsensitive))
        return OutputMode::Save;
    return OutputMode::Discard;
}

int copyCount(const QVariant& count)
{
    if (!isNumber(count))
        return 0;
    const double n = count.toDouble();
    if (!std::isfinite(n) || n < 0)
        return 0;
    // Checked before the cast, since converting a double outside int's range is undefined. The
    // fraction is dropped: 2.9 gives 2, and 5000 gives 999.
    return n > 999 ? 999 : static_cast<int>(n);
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole numbers go through qint64 so that they print in full, without an exponent; the limit
    // keeps the cast in range.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as "0,3".
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

static QString dateTimeText(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

QString wordValueText(const QVariant& value)
{
    if (isNull(value))
        return {};
    if (isDate(value)) {
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    if (isText(value)) {
        QString text = value.toString();
        text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
        // Strips only the space character, unlike trimmed(), so tabs and paragraph breaks at
        // either end survive.
        qsizetype begin = 0, end = text.size();
        while (begin < end && text[begin] == QLatin1Char(' '))
            ++begin;
        while (end > begin && text[end - 1] == QLatin1Char(' '))
            --end;
        return text.mid(begin, end - begin);
    }
    if (isNumber(value))
        return numberText(value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Истина") : QStringLiteral("Ложь");
    if (value.typeId() == QMetaType::QDateTime)
        return dateTimeText(value.toDateTime());
    return value.toString();
}

QStringList wordPieces(const QString& text, const QString& placeholder)
{
    constexpr qsizetype kPiece = 200;
    QStringList pieces;
    qsizetype at = 0;
    // Each piece but the last ends with the placeholder, giving the next piece a place to go, so
    // they must be applied in order. A text of 450 characters gives 200, 200 and 50; exactly 200
    // gives one piece, and an empty text gives one empty piece.
    while (text.size() - at > kPiece) {
        pieces << text.mid(at, kPiece) + placeholder;
        at += kPiece;
    }
    pieces << text.mid(at);
    return pieces;
}

bool isEmptyValue(const QVariant& value)
{
    if (isNull(value))
        return true;
    if (isText(value))
        return value.toString().trimmed().isEmpty();
    if (isNumber(value))
        return value.toDouble() == 0;
    if (value.typeId() == QMetaType::Bool)
        return !value.toBool();
    if (isDate(value))
        return !value.toDate().isValid();
    if (value.typeId() == QMetaType::QDateTime)
        return !value.toDateTime().isValid();
    return value.toString().isEmpty();
}

// Null gives the default, an empty Text. Dates are passed on as text, not as numbers, and text
// keeps its outer blanks, unlike in wordValueText.
CellValue cellValue(const QVariant& value)
{
    CellValue c;
    if (isNull(value))
        return c;
    if (isNumber(value)) {
        c.type = CellValue::Type::Number;
        c.number = value.toDouble();
    } else if (value.typeId() == QMetaType::Bool) {
        c.type = CellValue::Type::Logical;
        c.logical = value.toBool();
    } else if (isDate(value)) {
        const QDate d = value.toDate();
        c.text = d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    } else if (value.typeId() == QMetaType::QDateTime) {
        c.text = dateTimeText(value.toDateTime());
    } else {
        c.text = value.toString();
        c.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    return c;
}

int columnIndex(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int col = 0;
    for (const QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return -1;
        // Base 26 with digits 1 to 26 and no zero: "AB" is 1 * 26 + 2 = 28, so index 27. Three
        // letters at most keep the sum small.
        col = col * 26 + (u - u'A' + 1);
    }
    return col - 1;
}

QString columnLetters(int column)
{
    QString s;
    // The reverse of columnIndex; the n - 1 makes up for the missing zero digit. Column 27 starts
    // with n = 28, giving "B", then n = 1, giving "A": "AB". A negative column gives "".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

std::optional<CellRect> parseAddress(const QString& address)
{
    static const QRegularExpression cell(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    auto one = [](const QString& text, int* row, int* col) {
        const QRegularExpressionMatch m = cell.match(text.trimmed());
        if (!m.hasMatch())
            return false;
        *col = columnIndex(m.captured(1));
        *row = m.captured(2).toInt() - 1;
        // The pattern alone lets through "A0" and "ZZZ1"; this limits the block to 16384 columns
        // (last "XFD") and 1048576 rows.
        return *col >= 0 && *col < 16384 && *row >= 0 && *row < 1048576;
    };
    const QStringList parts = address.split(QLatin1Char(':'));
    CellRect r;
    if (parts.size() == 1 && one(parts[0], &r.row0, &r.col0)) {
        r.row1 = r.row0;
        r.col1 = r.col0;
        return r;
    }
    if (parts.size() == 2 && one(parts[0], &r.row0, &r.col0) && one(parts[1], &r.row1, &r.col1)) {
        // Corners may come in any order: "C1:A3" becomes rows 0 to 2 and columns 0 to 2, so rows()
        // and cols() stay positive.
        if (r.row0 > r.row1)
            std::swap(r.row0, r.row1);
        if (r.col0 > r.col1)
            std::swap(r.col0, r.col1);
        return r;
    }
    return std::nullopt;
}

std::pair<QString, QString> splitSheet(const QString& address)
{
    const qsizetype bang = address.indexOf(QLatin1Char('!'));
    if (bang < 0)
        return {QString(), address};
    QString sheet = address.left(bang).trimmed();
    // A doubled quote inside a quoted name stands for one: 'It''s'!A3 gives It's and A3. The size
    // test keeps a lone quote from counting as both the opening and the closing one.
    if (sheet.size() >= 2 && sheet.startsWith(QLatin1Char('\'')) && sheet.endsWith(QLatin1Char('\'')))
        sheet = sheet.mid(1, sheet.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return {sheet, address.mid(bang + 1)};
}

} // namespace office
