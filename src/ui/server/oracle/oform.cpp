/*
 * Restores and stores a server window's geometry and runs the incremental search over its cursor.
 * Opening loads the geometry before any centring; closing saves it while the object name still
 * identifies the window. Load and save address the same row through one shared condition and key,
 * so those two helpers must agree on the order of their values. The search keeps its text, its
 * column and its last successful condition between key presses, so what a key does in
 * ChangeTxtSearch depends on the calls before it.
 */
#include "ui/server/oracle/oform.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/ServerBackend.h"
#include "core/server/ServerCommands.h"
#include "engine/Session.h"
#include "ui/forms/KeyCodes.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace ui::oracle {

namespace {

// The main window's origin in global coordinates (the frame in which positions are kept).
QPoint origin()
{
    // While the main window is missing or hidden the origin is (0, 0), so positions are then plain
    // screen coordinates.
    if (QWidget* m = mainWindow(); m && m->isVisible()) return m->mapToGlobal(QPoint(0, 0));
    return {};
}

// The space a window may take: the visible main window's size, else the primary screen less its
// reserved areas, else a fixed size when there is no screen at all.
QSize room()
{
    if (QWidget* m = mainWindow(); m && m->isVisible()) return m->size();
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry().size();
    return QSize(1920, 1080);
}

// Quoting matters here because names such as Left are also SQL keywords.
QString col(const QString& name) { return core::quoteServerName(name, core::serverKind()); }

QString sizeTable() { return core::withOwner(QStringLiteral("!") + oform::kSizeFormTable); }

// The condition of the user's row of a window (the user's name compared upper-cased).
QString sizeWhere()
{
    return QStringLiteral("UPPER(%1) = ? AND %2 = ?").arg(col(QStringLiteral("NAMEUSER")), col(QStringLiteral("NAMEFORM")));
}

// The values for the marks of sizeWhere, in its order: user, then window. The user's name is
// upper-cased to match UPPER() on the column, while the window's name keeps its case.
QVector<engine::Value> sizeKey(const QString& window)
{
    return {engine::Value::text(core::globals().pcNameUser.trimmed().toUpper()), engine::Value::text(window.trimmed())};
}

// A column of the searched table as an SQL expression: a field name (an alias in front dropped)
// quoted; anything else is an expression the program's own code wrote.
QString columnSql(const QString& field, const engine::Alias& a)
{
    if (a.has(field)) return engine::quoteId(field);
    return field;
}

} // namespace

oform::oform(const QString& name, QWidget* parent) : ui::oform(name, parent) {}

oform::~oform()
{
    // While this class's closing steps are still the ones in place.
    runClosingSteps();
}

void oform::openWindowSteps()
{
    // Loaded first: the centring below needs the restored size, and its move then replaces the
    // restored position.
    SizeFormLoad();
    if (AutoCenter) {
        QWidget* f = frame();
        // The frame geometry includes title bar and borders, and move() positions that same outer
        // rectangle, so the window is centred as a whole.
        QRect r = f->frameGeometry();
        // A separate frame is placed in its parent's coordinates; a form that is its own window is
        // placed in global ones, hence the main window's origin.
        if (f != this)
            r.moveCenter(f->parentWidget() ? f->parentWidget()->rect().center() : QRect(QPoint(), room()).center());
        else
            r.moveCenter(QRect(origin(), room()).center());
        f->move(r.topLeft());
    }
    refreshToolbar();
}

void oform::closeWindowSteps()
{
    // Must come before the renaming, because the save finds the user's row by objectName().
    SizeFormSave();
    setObjectName(kDestroyedName);
    refreshToolbar();
}

bool oform::SizeFormLoad()
{
    QWidget* f = frame();
    // Without window memory the size is frozen and the server is not asked. The fixed size is set
    // on the form only when it is its own window.
    if (!MemorySize) {
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        setSizeGripEnabled(false);
        if (f == this) setFixedSize(size());
        return true;
    }
    // Leaves 20 pixels of height free. The floor of 100 by 100 keeps the limit usable in a tiny
    // main window: a room of 90 x 60 gives 90 x 40, raised to 100 x 100.
    const QSize most = room() - QSize(0, 20);
    setMaximumSize(most.expandedTo(QSize(100, 100)));
    if (!core::connectedServer()) return false;
    const QString window = objectName();
    core::ServerResult r;
    const QString read = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6")
                             .arg(col(QStringLiteral("Left")), col(QStringLiteral("Top")), col(QStringLiteral("Width")),
                                  col(QStringLiteral("Height")), sizeTable(), sizeWhere());
    if (!core::serverRows(read, sizeKey(window), &r)) return false;
    if (r.rows.isEmpty()) {
        // The first opening by this user: the window's present place and size become its row.
        const QPoint p = f == this ? f->pos() - origin() : f->pos();
        const QString add = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, ?, ?, ?, ?, ?)")
                                .arg(sizeTable(), col(QStringLiteral("NAMEUSER")), col(QStringLiteral("NAMEFORM")),
                                     col(QStringLiteral("Left")), col(QStringLiteral("Top")), col(QStringLiteral("Width")),
                                     col(QStringLiteral("Height")));
        // The user's name goes in with its own case; later reads still find the row because the
        // condition upper-cases the column.
        return core::SQLExecMy(add,
                               {engine::Value::text(core::globals().pcNameUser.trimmed()),
                                engine::Value::text(window.trimmed()), engine::Value::integer(p.x()),
                                engine::Value::integer(p.y()), engine::Value::integer(f->width()),
                                engine::Value::integer(f->height())},
                               QString());
    }
    // The positions follow the SELECT list: Left, Top, Width, Height.
    const QVector<engine::Value>& row = r.rows.first();
    const int left = int(row.value(0).toDouble());
    const int top = int(row.value(1).toDouble());
    const int w = int(row.value(2).toDouble());
    const int h = int(row.value(3).toDouble());
    // A stored size that is not positive is ignored, a larger one is cut to the limit. In a room
    // of 1280 x 800 the limit is 1280 x 780, so a stored 1600 x 700 opens at 1280 x 700.
    if (w > 0 && h > 0) f->resize(QSize(w, h).boundedTo(most.expandedTo(QSize(100, 100))));
    if (f != this)
        f->move(left, top);
    else
        f->move(origin() + QPoint(left, top));
    return true;
}

bool oform::SizeFormSave()
{
    if (!core::connectedServer()) return false;
    QWidget* f = frame();
    const QPoint p = f == this ? f->pos() - origin() : f->pos();
    const QString write = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ? WHERE %6")
                              .arg(sizeTable(), col(QStringLiteral("Left")), col(QStringLiteral("Top")),
                                   col(QStringLiteral("Width")), col(QStringLiteral("Height")), sizeWhere());
    // The order follows the marks in the text: four SET values, then the two key values appended
    // below.
    QVector<engine::Value> params{engine::Value::integer(p.x()), engine::Value::integer(p.y()),
                                  engine::Value::integer(f->width()), engine::Value::integer(f->height())};
    params += sizeKey(objectName());
    return core::SQLExecMy(write, params, QString());
}

bool oform::UpdateRecord(const QString&) { return true; }

void oform::closeEvent(QCloseEvent* e)
{
    // A form already being released is not asked again. A refusal ignores the event, which makes
    // Qt keep the window open, and the base's closing is not reached.
    if (!isReleasing() && !confirmClose()) {
        e->ignore();
        return;
    }
    ui::oform::closeEvent(e);
}

// Returns true when the key was taken by the search. It first settles the column and its kind,
// then builds a condition and locates it (or repeats the last one for F7), and finally puts the
// row back on failure and records the state for the next key.
bool oform::ChangeTxtSearch(int nKeyCode, int nShiftAltCtrl, const QString& ltcAlias, const QString& ltcField,
                            int ltuNoNumeric)
{
    // Function keys arrive as negative codes, so the sign is tested before the code becomes a
    // character.
    const bool digitLike = nKeyCode > 0 && (QChar(nKeyCode).isDigit() || nKeyCode == '.' || nKeyCode == ',');
    if (ltuNoNumeric == -1 && digitLike) return false;
    engine::Alias* a = core::session().alias(ltcAlias);
    if (!a) return false;
    bool result = false;

    // Another column starts a new text and disarms F7, whose stored condition names the old
    // column.
    if (ltcField.compare(cLastColumnSearch, Qt::CaseInsensitive) != 0) {
        cSearch.clear();
        lastFound_ = false;
    }
    cLastColumnSearch = ltcField;
    QString field = ltcField.trimmed();
    // A prefix goes only when the rest is a column of this cursor, so an expression that merely
    // contains a dot is left whole.
    if (const int dot = field.indexOf(QLatin1Char('.')); dot > 0 && a->has(field.mid(dot + 1)))
        field = field.mid(dot + 1);
    enum class Kind { Text, Number, Date, Other } kind = Kind::Other;
    if (const engine::Field* def = a->schema().find(field)) {
        if (engine::isTextType(def->type)) kind = Kind::Text;
        else if (engine::isNumericType(def->type)) kind = Kind::Number;
        else if (def->type == engine::FieldType::Date || def->type == engine::FieldType::DateTime) kind = Kind::Date;
    } else if (!a->eof()) {
        // An expression: its value on the current row tells its type.
        const engine::Value current = a->field(field);
        if (current.kind() == engine::Value::Kind::Text) kind = Kind::Text;
        else if (current.isNumber()) kind = Kind::Number;
        else if (current.kind() == engine::Value::Kind::Date) kind = Kind::Date;
    }
    // The row to return to when nothing is found; 0 means the cursor stood at its end and there is
    // none.
    const qint64 recno = a->eof() ? 0 : a->recNo();
    const QString c = columnSql(field, *a);

    QColor colour = kSearchFound;
    auto locate = [a](const QString& condition, const engine::Value& v) {
        return a->locate(condition, {v}) && a->found();
    };
    bool searched = false;
    bool found = false;
    QString condition;
    engine::Value value;

    if (nKeyCode == keys::F7 && lastFound_ && !lastCondition_.isEmpty()) {
        // The next row after the current one that meets the last successful search.
        result = true;
        searched = true;
        // The matches are walked from the first one, and the one after the starting row is taken.
        // With matches 2, 5 and 9 and the cursor on 5, row 5 sets `passed` and row 9 is found;
        // from row 9 the walk runs out and `found` stays false.
        bool passed = false;
        if (locate(lastCondition_, lastValue_)) {
            do {
                if (passed) {
                    found = true;
                    break;
                }
                passed = a->recNo() == recno;
            } while (a->continueLocate() && a->found());
        }
        condition = lastCondition_;
        value = lastValue_;
    } else {
        if (nKeyCode > 0) {
            const QChar ch(nKeyCode);
            if (nKeyCode != keys::Backspace && core::globals().AllLetter.contains(ch, Qt::CaseInsensitive)) {
                cSearch += ch;
                result = true;
            } else if (nKeyCode == keys::Backspace) {
                // Backspace is the search's own key, also on an empty text.
                if (cSearch.isEmpty()) {
                    showSearch(searchColor());
                    return true;
                }
                cSearch.chop(1);
                result = true;
            }
        }
        // Texts are tried by their beginning first: after typing AB the first two characters are
        // compared with AB. If no row begins so, AB is looked for anywhere in the text and another
        // colour tells the user.
        if (result && kind == Kind::Text) {
            searched = true;
            value = engine::Value::text(cSearch.toUpper());
            condition = QStringLiteral("substr(upper(trim(%1)), 1, %2) = ?").arg(c).arg(cSearch.size());
            // An empty text, left by Backspace, is not looked up: a prefix of length 0 would match
            // the first row with a value.
            found = !cSearch.isEmpty() && locate(condition, value);
            if (!found) {
                colour = kSearchContains;
                condition = QStringLiteral("instr(upper(trim(%1)), ?) > 0").arg(c);
                found = !cSearch.isEmpty() && locate(condition, value);
            }
        } else if (result && kind == Kind::Number) {
            searched = true;
            double n = 0;
            // Text that is no number searches for 0. Numbers match as a whole: 12 finds 12, not
            // 120.
            if (!engine::parseNumber(cSearch, &n)) n = 0;
            value = engine::Value::number(n);
            condition = QStringLiteral("%1 = ?").arg(c);
            found = locate(condition, value);
        } else if (result && kind == Kind::Date) {
            searched = true;
            value = engine::Value::text(cSearch);
            // Dates are compared as dtoc() text by their beginning, so two typed characters test
            // the first two.
            condition = QStringLiteral("substr(dtoc(%1), 1, %2) = ?").arg(c).arg(cSearch.size());
            found = !cSearch.isEmpty() && locate(condition, value);
        } else {
            // The key was not taken or the column's type cannot be searched, so the collected text
            // is dropped.
            cSearch.clear();
        }
    }
    if (searched) {
        if (!found) {
            colour = kSearchNotFound;
            // A failed search leaves the user on the row where it started.
            if (recno > 0 && recno <= a->recCount()) a->go(recno);
        }
        lastFound_ = found;
        // A failure also drops the condition, so F7 stays idle until another search succeeds.
        lastCondition_ = found ? condition : QString();
        lastValue_ = value;
    } else {
        lastFound_ = false;
    }
    showSearch(colour);
    return result;
}

} // namespace ui::oracle
