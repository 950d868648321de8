// Cursor rows into word-processor tables.
#include "ui/documents/Word2Dbf.h"

#include "core/Data.h"
#include "core/Percent.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "office/Tables.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include <cmath>

namespace documents {

namespace {

// Watches the keyboard while a long fill runs: the user's input waiting in the queue is taken and
// dropped (nothing else is started meanwhile), and an Esc among it is noted.
class EscapeWatch : public QObject
{
  public:
    // The filter sits on the application object, so it sees events before the windows they are
    // meant for. It lasts as long as this object: cursorRows holds it on the stack, and input
    // works normally again when that function returns.
    EscapeWatch()
    {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    ~EscapeWatch() override
    {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }
    EscapeWatch(const EscapeWatch&) = delete;
    EscapeWatch& operator=(const EscapeWatch&) = delete;

    // Looks at what was typed, without waiting.
    bool pressed()
    {
        // Events reach eventFilter only while they are being dispatched, so the queue has to be
        // run before the flag is read. Repaints get through as well. Once set, the flag stays set.
        QCoreApplication::processEvents();
        return pressed_;
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) pressed_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }

  private:
    bool pressed_ = false;
};

QString numberCell(double value, const engine::Field& field)
{
    // Infinity and NaN are left blank, like zero.
    if (!std::isfinite(value) || value == 0) return QString();
    int decimals = field.decimals;
    if (field.type == engine::FieldType::Integer)
        decimals = 0;
    else if (field.type == engine::FieldType::Currency && decimals <= 0)
        decimals = 4;
    else if ((field.type == engine::FieldType::Double || field.type == engine::FieldType::Float) &&
             decimals <= 0)
        decimals = 10; // a floating column keeps what the value has
    QString text = engine::formatNumber(value, decimals);
    // Zeros are cut only behind a decimal comma: "12,50" becomes "12,5", and "100,00" becomes
    // "100," and then "100". A whole "100" without a comma keeps its zeros.
    if (decimals > 0 && text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(','))) text.chop(1);
    }
    // Rounding can produce a zero that the first test let through: 0.004 with two decimals gives
    // "0,00", is cut to "0" and leaves the cell empty.
    if (text == QLatin1String("-0") || text == QLatin1String("0")) return QString();
    return text;
}

// Keeps the selected work area of the caller.
class KeepSelected
{
  public:
    // The name is taken at construction and selected again on destruction, so an early return
    // restores it too. With nothing selected at the start, the selection is left as it is.
    KeepSelected() : name_(core::session().selectedName()) {}
    ~KeepSelected()
    {
        if (!name_.isEmpty()) core::session().select(name_);
    }
    KeepSelected(const KeepSelected&) = delete;
    KeepSelected& operator=(const KeepSelected&) = delete;

  private:
    QString name_;
};

} // namespace

// The kind of the value picks the format; the column matters just for numbers, where it sets the
// decimals.
QString cellText(const engine::Value& value, const engine::Field& field)
{
    if (value.isNull()) return QString();
    switch (value.kind()) {
    case engine::Value::Kind::Number:
    case engine::Value::Kind::Integer:
        return numberCell(value.toDouble(), field);
    case engine::Value::Kind::Date:
    case engine::Value::Kind::DateTime:
        return engine::formatDate(value.toDate());
    case engine::Value::Kind::Logical:
        return value.toBool() ? QStringLiteral("+") : QString();
    default:
        break;
    }
    return value.toString().trimmed();
}

QVector<QStringList> cursorRows(engine::Alias& cursor)
{
    QVector<QStringList> rows;
    const QVector<engine::Field>& fields = cursor.schema().fields();
    const qint64 total = cursor.count();
    EscapeWatch esc;
    qint64 n = 0;
    // A failed move ends the loop as the end of the cursor does, and the rows read so far are
    // returned.
    for (bool ok = cursor.goTop(); ok && !cursor.eof(); ok = cursor.skip(1)) {
        ++n;
        if (!core::Percent(static_cast<double>(n), static_cast<double>(total)))
            core::ui().notice(QStringLiteral("%1 / %2").arg(n).arg(total));
        QStringList row;
        for (int i = 0; i < fields.size(); ++i)
            row << cellText(cursor.field(i), fields[i]);
        rows << row;
        // An Esc typed during row 13 is noticed after row 20: rows 1 to 20 are returned, the
        // callers write them into the table, and the cursor stays on row 20.
        if (n % 10 == 0 && esc.pressed()) break;
    }
    // Reached after an Esc too, so the progress is cleared either way.
    core::Percent(QStringLiteral("Clear"));
    return rows;
}

bool Word2Dbf(const QString& ltcCodeWord, const QString& ltcDbf)
{
    KeepSelected keep;
    engine::Alias* cursor = core::session().alias(ltcDbf);
    if (!cursor) return false;
    core::session().select(ltcDbf);
    const QVector<QStringList> rows = cursorRows(*cursor);
    office::TableFillResult result;
    // The call's own failure and a place that was not found are told apart here, but the caller
    // gets false for both.
    if (!office::WordFillTableAtMarker(ltcCodeWord, rows, &result)) return false;
    return result.found;
}

bool Write2Dbf(const QString& ltcCodeWord, const QString& ltcDbf, int ltnTable)
{
    (void)ltnTable;
    // Same path as in Word2Dbf; the difference is the office call, which looks for the table by
    // its name.
    KeepSelected keep;
    engine::Alias* cursor = core::session().alias(ltcDbf);
    if (!cursor) return false;
    core::session().select(ltcDbf);
    const QVector<QStringList> rows = cursorRows(*cursor);
    office::TableFillResult result;
    if (!office::WordFillTableByName(ltcCodeWord, rows, &result)) return false;
    return result.found;
}

} // namespace documents
