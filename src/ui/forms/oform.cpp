#include "ui/forms/oform.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "engine/Session.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/okcancel.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

namespace ui {

namespace {

const QString kSizeForm = QStringLiteral("SizeForm");

// Hands the routed keys to the window that holds the focused control, before the control sees
// them. One filter serves every window; a window that is not active never gets keys.
class KeyRouter final : public QObject
{
  public:
    static void install()
    {
        static KeyRouter* router = nullptr;
        if (router) return;
        router = new KeyRouter(qApp);
        qApp->installEventFilter(router);
    }

  protected:
    explicit KeyRouter(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const KeyCode k = keyCodeOf(ke);
        if (!oform::isRoutedKey(k.code, k.shift)) return false;
        oform* f = oformOf(w);
        if (!f || f->isReleasing() || !f->isActiveWindow()) return false;
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != f->window()) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept(); // no shortcut takes it: it comes back as a key press
            return true;
        }
        f->KeyPress(k.code, k.shift);
        return true;
    }
};

// The main window's origin in global coordinates (the frame in which positions are kept).
QPoint origin()
{
    if (QWidget* m = mainWindow(); m && m->isVisible()) return m->mapToGlobal(QPoint(0, 0));
    return {};
}

QRect bounds()
{
    if (QWidget* m = mainWindow(); m && m->isVisible()) return m->rect();
    if (QScreen* s = QGuiApplication::primaryScreen()) return QRect(QPoint(0, 0), s->availableGeometry().size());
    return QRect(0, 0, 1920, 1080);
}

QString sizeKey(const QString& name)
{
    return (core::globals().pcNameUser.trimmed() + QLatin1Char('!') + name.trimmed()).toUpper();
}

// The column as an SQL expression: a plain field name quoted (an alias in front dropped);
// anything else is an expression the program's own code wrote.
QString columnSql(const QString& field, const engine::Alias& a)
{
    QString f = field.trimmed();
    const int dot = f.indexOf(QLatin1Char('.'));
    if (dot > 0 && f.left(dot).compare(a.name(), Qt::CaseInsensitive) == 0) f = f.mid(dot + 1);
    if (a.has(f)) return engine::quoteId(f);
    return f;
}

// The key of the alias's current order when it is the upper-cased column (what the search's
// prefix test compares), ascending; empty otherwise.
QString indexedUpper(const engine::Alias& a, const QString& field)
{
    const engine::IndexTag& tag = a.orderTag();
    if (tag.keys.isEmpty() || a.orderDescending() || !tag.condition.isEmpty()) return {};
    QString k = tag.keys.first();
    QString plain = k;
    plain.remove(QLatin1Char(' ')).remove(QLatin1Char('"'));
    const QString f = field.trimmed();
    for (const QString& form : {QStringLiteral("upper(%1)"), QStringLiteral("upper(trim(%1))"),
                                QStringLiteral("upper(rtrim(%1))")})
        if (plain.compare(form.arg(f), Qt::CaseInsensitive) == 0) return QLatin1Char('(') + k + QLatin1Char(')');
    return {};
}

} // namespace

oform* oformOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* f = qobject_cast<oform*>(w)) return f;
    return nullptr;
}

oform::oform(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    setProperty("oform", true);
    setWindowTitle(kDefaultCaption);
    KeyRouter::install();
}

oform::~oform()
{
    if (opened_ && !closed_) runClosingSteps();
}

bool oform::isRoutedKey(int code, int shift)
{
    using namespace keys;
    if (shift == ShiftNone) return code == F1 || code == F10;
    if (shift != ShiftCtrl) return false;
    return (code >= CtrlF2 && code <= CtrlF9) || code == CtrlHome || code == CtrlUp || code == CtrlDown ||
           code == CtrlEnd;
}

void oform::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    // F1 opens the window's help; F10 closes it as its close box does. Other codes are the
    // windows' own.
    if (nKeyCode == keys::F1 && nShiftAltCtrl == 0) showHelp(HelpContextID);
    if (nKeyCode == keys::F10 && nShiftAltCtrl == 0) closeForm(this);
}

QWidget* oform::frame() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return const_cast<oform*>(this);
}

void oform::Show()
{
    setAttribute(Qt::WA_DeleteOnClose);
    QMdiArea* area = nullptr;
    QWidget* m = mainWindow();
    if (m && !isModal()) area = m->findChild<QMdiArea*>();
    // A window made with the main window as its parent goes inside it too.
    if (area && (!parentWidget() || parentWidget() == m)) {
        // A window given a size when it was made keeps it inside the main window (the subwindow
        // would otherwise take the size the layout asks for at least); the window memory may
        // change it once the opening steps run.
        const QSize designed = testAttribute(Qt::WA_Resized) ? size() : QSize();
        QMdiSubWindow* sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(windowTitle());
        connect(this, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        if (designed.isValid()) sub->resize(designed + (sub->sizeHint() - sizeHint()).expandedTo(QSize(0, 0)));
        sub->show();
    }
    show();
}

int oform::ShowModal()
{
    setModal(true);
    return exec();
}

void oform::Release()
{
    releasing_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
        return;
    }
    close();
}

void oform::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!opened_ && !deferOpening_) runOpeningSteps();
}

void oform::runOpeningSteps()
{
    if (opened_) return;
    opened_ = true;
    openWindowSteps();
}

void oform::openWindowSteps()
{
    core::Globals& g = core::globals();
    if (g.pcBriefName.isEmpty()) return;
    {
        engine::Session::SelectGuard guard(core::session());
        if (g.pcServer.compare(QStringLiteral("Local"), Qt::CaseInsensitive) == 0) loadSize();
    }
    const QRect b = bounds();
    if (MemorySize || frame() != this) setMaximumSize(b.size().expandedTo(QSize(100, 100)));
    if (AutoCenter) {
        QWidget* f = frame();
        QRect r = f->frameGeometry();
        if (f != this)
            r.moveCenter(f->parentWidget() ? f->parentWidget()->rect().center() : b.center());
        else
            r.moveCenter(b.center() + origin());
        f->move(r.topLeft());
    }
    g.plShowClose += 1;
    refreshToolbar();
}

engine::Alias* oform::sizeRow(bool add)
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(kSizeForm);
    if (!a) return nullptr;
    a->seek(engine::Value::text(sizeKey(objectName())), QStringLiteral("ind"));
    if (a->found()) return a;
    // A workstation that may not change data adds no window memory (and says nothing about it).
    if (!add || !core::writeRefusal().isEmpty()) return nullptr;
    if (core::NewRecord(kSizeForm) == 0) return nullptr;
    a->setFields({{QStringLiteral("NameUser"), engine::Value::text(core::globals().pcNameUser.trimmed())},
                  {QStringLiteral("NameForm"), engine::Value::text(objectName().trimmed())}});
    return a;
}

void oform::loadSize()
{
    engine::Alias* a = sizeRow(false);
    QWidget* f = frame();
    if (!a) {
        a = sizeRow(true);
        if (a) {
            if (MemorySize)
                a->setFields({{QStringLiteral("Height"), engine::Value::number(f->height())},
                              {QStringLiteral("Width"), engine::Value::number(f->width())}});
            core::UpdateRecord(*a);
        }
    }
    if (!MemorySize) {
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        setSizeGripEnabled(false);
        if (f == this) setFixedSize(size());
    }
    if (!a) return;
    const int left = int(a->field(QStringLiteral("Left")).toDouble());
    const int top = int(a->field(QStringLiteral("Top")).toDouble());
    if (MemorySize) {
        const int w = int(a->field(QStringLiteral("Width")).toDouble());
        const int h = int(a->field(QStringLiteral("Height")).toDouble());
        if (w > 0 && h > 0) f->resize(w, h);
    }
    if (f != this)
        f->move(left, top);
    else
        f->move(origin() + QPoint(left, top));
}

void oform::saveSize()
{
    // A workstation that may not change data keeps its windows where they were, without a word:
    // the window memory is no change the user asked for.
    if (!core::writeRefusal().isEmpty()) return;
    engine::Alias* a = sizeRow(true);
    if (!a) return;
    QWidget* f = frame();
    const QPoint p = f == this ? f->pos() - origin() : f->pos();
    a->setFields({{QStringLiteral("Left"), engine::Value::number(p.x())},
                  {QStringLiteral("Top"), engine::Value::number(p.y())},
                  {QStringLiteral("Width"), engine::Value::number(f->width())},
                  {QStringLiteral("Height"), engine::Value::number(f->height())}});
    core::UpdateRecord(*a);
}

void oform::runClosingSteps()
{
    if (closed_) return;
    closed_ = true;
    if (opened_) closeWindowSteps();
}

void oform::closeWindowSteps()
{
    core::Globals& g = core::globals();
    if (g.pcBriefName.isEmpty()) return;
    {
        engine::Session::SelectGuard guard(core::session());
        if (g.pcServer.compare(QStringLiteral("Local"), Qt::CaseInsensitive) == 0) saveSize();
    }
    g.plShowClose -= 1;
    setObjectName(kDestroyedName);
    refreshToolbar();
}

okcancel* oform::saveCancel() const
{
    if (auto* named = findChild<okcancel*>(QStringLiteral("OkCancel"))) return named;
    return findChild<okcancel*>();
}

void oform::closeEvent(QCloseEvent* e)
{
    if (!releasing_) {
        // A user's close: whatever was typed into the focused box first becomes part of the row,
        // then the Save/Cancel container asks as its Cancel does.
        if (okcancel* oc = saveCancel()) {
            if (!oc->confirmCancel()) {
                e->ignore();
                return;
            }
        }
    }
    e->accept();
    finishClose();
}

bool oform::finishClose()
{
    runClosingSteps();
    // Ends a modal run and hides the window without coming back through closeEvent.
    QDialog::done(Exit == QStringLiteral("Save") ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

void oform::reject() { closeForm(this); }

void oform::keyPressEvent(QKeyEvent* e)
{
    // Enter is not "press the default button" on these windows: controls move on with it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool oform::UpdateRecord(const QString& ltcAlias) { return core::UpdateRecord(ltcAlias); }

void oform::SeekId()
{
    okcancel* oc = saveCancel();
    if (!oc || oc->Alias.trimmed().isEmpty()) return;
    engine::Alias* a = core::session().alias(oc->Alias.trimmed());
    if (!a) return;
    if (!a->eof() && a->field(QStringLiteral("Id")).toInt() == Id) return;
    a->seek(engine::Value::integer(Id), QStringLiteral("Id"));
}

void oform::showSearch(const QColor& c)
{
    searchColor_ = c;
    const int dot = NametxtShowSearch.lastIndexOf(QLatin1Char('.'));
    auto* box = findChild<QLineEdit*>(dot < 0 ? NametxtShowSearch : NametxtShowSearch.mid(dot + 1));
    if (!box) return;
    box->setText(cSearch);
    box->setStyleSheet(QStringLiteral("color: rgb(%1,%2,%3);").arg(c.red()).arg(c.green()).arg(c.blue()));
}

bool oform::ChangeTxtSearch(int nKeyCode, int nShiftAltCtrl, const QString& ltcAlias, const QString& ltcField,
                            int ltuNoNumeric)
{
    const bool digitLike = nKeyCode > 0 && (QChar(nKeyCode).isDigit() || nKeyCode == '.' || nKeyCode == ',');
    if (ltuNoNumeric == -1 && digitLike) return false;
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(ltcAlias);
    if (!a) return false;
    bool result = false;
    const QColor previous = searchColor_;

    if (ltcField.compare(cLastColumnSearch, Qt::CaseInsensitive) != 0) cSearch.clear();
    cLastColumnSearch = ltcField;
    QString field = ltcField.trimmed();
    if (const int dot = field.indexOf(QLatin1Char('.')); dot > 0 && a->has(field.mid(dot + 1)))
        field = field.mid(dot + 1);
    const engine::Field* def = a->schema().find(field);
    enum class Kind { Text, Number, Date, Other } kind = Kind::Other;
    if (def) {
        if (engine::isTextType(def->type)) kind = Kind::Text;
        else if (engine::isNumericType(def->type)) kind = Kind::Number;
        else if (def->type == engine::FieldType::Date || def->type == engine::FieldType::DateTime) kind = Kind::Date;
    } else {
        // An expression: its value on the current row tells its type.
        const engine::Value current = a->eof() ? engine::Value() : a->field(field);
        if (current.kind() == engine::Value::Kind::Text) kind = Kind::Text;
        else if (current.isNumber()) kind = Kind::Number;
        else if (current.kind() == engine::Value::Kind::Date) kind = Kind::Date;
    }
    const qint64 recno = a->eof() ? 0 : a->recNo();

    if (nKeyCode > 0) {
        const QString letters = core::globals().AllLetter;
        const QChar ch(nKeyCode);
        if (nKeyCode != keys::Backspace && letters.contains(ch, Qt::CaseInsensitive)) {
            if (!(previous == kSearchNotFound && !cSearch.isEmpty() && kind != Kind::Number)) cSearch += ch;
            if (kind == Kind::Date) cSearch.replace(QLatin1Char(','), QLatin1Char('.'));
            if (kind == Kind::Number) cSearch.replace(QLatin1Char('.'), QLatin1Char(','));
            result = true;
        } else if (nKeyCode == keys::Backspace && !cSearch.isEmpty()) {
            cSearch.chop(1);
            result = true;
        }
    }

    QColor colour = kSearchFound;
    const QString col = columnSql(field, *a);
    auto locate = [a](const QString& condition, const engine::Value& v) {
        return a->locate(condition, {v}) && a->found();
    };
    bool searched = false;
    bool found = false;
    if (nKeyCode == keys::F7 && lastSearchFound_) {
        // F7 after a successful search leaves it as it is.
    } else if (result && kind == Kind::Text) {
        searched = true;
        const QString key = cSearch.toUpper();
        if (rangeAlias_ != a->name() || rangeOrder_ != a->order() || rangeField_ != field) {
            rangeAlias_ = a->name();
            rangeOrder_ = a->order();
            rangeField_ = field;
            const QString indexed = indexedUpper(*a, field);
            rangeCondition_ = indexed.isEmpty() ? QString() : QStringLiteral("%1 >= ? AND %1 < ?").arg(indexed);
        }
        if (!rangeCondition_.isEmpty())
            // In the order of a tag on the upper-cased column the first row that begins with the
            // text is the first of a key range, found through the index.
            found = !cSearch.isEmpty() &&
                    a->locate(rangeCondition_,
                              {engine::Value::text(key), engine::Value::text(key + QChar(0xFFFF))}) &&
                    a->found();
        else
            found = !cSearch.isEmpty() &&
                locate(QStringLiteral("substr(upper(trim(%1)), 1, %2) = ?").arg(col).arg(key.size()),
                       engine::Value::text(key));
        if (!found) {
            colour = kSearchContains;
            found = !cSearch.isEmpty() &&
                    locate(QStringLiteral("instr(upper(trim(%1)), ?) > 0").arg(col), engine::Value::text(key));
        }
    } else if (result && kind == Kind::Number) {
        searched = true;
        double n = 0;
        if (!engine::parseNumber(cSearch, &n)) n = 0;
        found = locate(QStringLiteral("%1 = ?").arg(col), engine::Value::number(n));
    } else if (result && kind == Kind::Date) {
        searched = true;
        found = !cSearch.isEmpty() &&
                locate(QStringLiteral("substr(dtoc(%1), 1, %2) = ?").arg(col).arg(cSearch.size()),
                       engine::Value::text(cSearch));
    } else if (!(nKeyCode == keys::F7 && lastSearchFound_)) {
        cSearch.clear();
    }
    if (searched) {
        if (!found) {
            colour = kSearchNotFound;
            if (recno > 0 && recno <= a->recCount()) a->go(recno);
        }
        lastSearchFound_ = found;
    }
    showSearch(colour);
    return result;
}

} // namespace ui
