/*
 * Edits one typed value in a line of text, bound to a source or held by the box itself. The value
 * type steers everything: configure sets the mask or validator, display turns a value into text
 * and readText turns the text back. Refresh carries the source into the line, and writeBack
 * carries typed text out when the focus leaves, on Enter or after a calculator or calendar result.
 * The line edit's modified flag decides whether there is anything to write. The colour and
 * placeholder helpers here also serve the multi-line box.
 */
#include "ui/controls/read_textbox.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace ui {

using engine::FieldType;

void setBoxColor(QWidget* box, const QColor& c)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, c);
    box->setPalette(p);
}

QString placeholderTip(QWidget* box, const QString& source)
{
    oform* f = oformOf(box);
    if (!f || !f->ShowTipsPrn || !core::globals().plMyShowTipsPrn) return {};
    // Upper case matches the query, which compares upper-cased names joined by a dot: "Doc.Name"
    // is looked up as "DOC.NAME".
    const QString key = source.trimmed().toUpper();
    if (key.isEmpty() || !key.contains(QLatin1Char('.'))) return {};
    engine::Session& s = core::session();
    // Without an open `Image` alias there is no table to ask, so no query is run.
    if (!s.alias(QStringLiteral("Image"))) return {};
    bool ok = false;
    const engine::Value caption =
        s.scalar(QStringLiteral("SELECT CAPTION FROM Image WHERE upper(trim(NameTable)) || '.' || "
                                "upper(trim(FIELD_NAME)) = ? LIMIT 1"),
                 {engine::Value::text(key)}, &ok);
    if (!ok || caption.isNull() || caption.toString().trimmed().isEmpty()) return {};
    return QLatin1Char('[') + caption.toString().trimmed() + QLatin1Char(']');
}

read_textbox::read_textbox(QWidget* parent, const QString& name) : QLineEdit(parent), Dostup(core::globals().pnDostup)
{
    if (!name.isEmpty()) setObjectName(name);
    setBoxColor(this, kRestColor);
}

void read_textbox::setControlSource(const QString& source) { setBinding(Binding::parse(source, this)); }

void read_textbox::setBinding(const Binding& b)
{
    binding_ = b;
    configure();
    // Comes after configure, so that the text is set under the mask and validator of the new type.
    Refresh();
    tipDone_ = false;
    // Sets the tip at once, also for a box already on screen. The null event makes showEvent skip
    // the base class, and the cleared flag lets it look up the tip again.
    showEvent(nullptr);
}

FieldType read_textbox::valueType() const { return binding_.isBound() ? binding_.type() : ownType_; }

void read_textbox::configure()
{
    const FieldType t = valueType();
    // Drops the rules of the earlier type first, as a numeric box that turns into a date must not
    // keep its number validator.
    setValidator(nullptr);
    setInputMask(QString());
    if (engine::isNumericType(t)) {
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Accepts unfinished input such as "-", "12," or an empty line, since it is checked at
        // each keystroke; readText gives those forms their value.
        static const QRegularExpression number(QStringLiteral("^-?[0-9]*([.,][0-9]*)?$"));
        setValidator(new QRegularExpressionValidator(number, this));
    } else if (t == FieldType::Date) {
        setInputMask(QStringLiteral("99.99.9999"));
    } else if (t == FieldType::DateTime) {
        setInputMask(QStringLiteral("99.99.9999 99:99:99"));
    } else if (engine::isTextType(t) && t != FieldType::Memo && binding_.width() > 0) {
        setMaxLength(binding_.width());
    }
}

QString read_textbox::display(const engine::Value& v) const
{
    const FieldType t = valueType();
    if (v.isNull()) return {};
    if (engine::isNumericType(t)) {
        const int dec = binding_.isBound() ? binding_.decimals() : ownDecimals_;
        // The decimals of the source count only when the binding has a type; otherwise -1 is
        // passed.
        return engine::formatNumber(v.toDouble(), binding_.isBound() && binding_.hasType() ? dec : -1);
    }
    if (t == FieldType::Date) return engine::formatDate(v.toDate());
    if (t == FieldType::DateTime) return engine::formatDateTime(v.toDateTime());
    return v.toDisplay();
}

// Turns the shown text into a value of the box's type. False means the text does not read; Value
// then falls back to the source and writeBack refuses.
bool read_textbox::readText(engine::Value* out) const
{
    const FieldType t = valueType();
    QString text = this->text();
    if (t == FieldType::Date || t == FieldType::DateTime) {
        // A masked box left blank still returns its separators, ".." for a date, so emptiness is
        // judged on what remains without them.
        QString digits = text;
        digits.remove(QLatin1Char('.')).remove(QLatin1Char(':')).remove(QLatin1Char(' '));
        if (digits.isEmpty()) {
            *out = engine::Value::emptyOf(t);
            return true;
        }
    }
    if (engine::isNumericType(t)) {
        text = text.trimmed();
        // An empty line or a lone minus sign counts as zero, not as an error.
        if (text.isEmpty() || text == QStringLiteral("-")) {
            *out = t == FieldType::Integer ? engine::Value::integer(0) : engine::Value::number(0);
            return true;
        }
    }
    if (engine::isTextType(t) || (t == FieldType::Logical && !binding_.isBound())) {
        *out = engine::Value::text(text);
        return true;
    }
    return engine::Value::fromDisplay(text, t, out);
}

engine::Value read_textbox::Value() const
{
    engine::Value v;
    if (!readText(&v)) return binding_.isBound() ? binding_.read() : engine::Value();
    return v;
}

void read_textbox::setValue(const engine::Value& v)
{
    // An unbound box takes its type from the value it is given; a kind outside the list leaves the
    // type as it was. The mask and validator are rebuilt only on a change, and before the text is
    // set.
    if (!binding_.isBound()) {
        using K = engine::Value::Kind;
        const FieldType before = ownType_;
        switch (v.kind()) {
        case K::Number: ownType_ = FieldType::Numeric; break;
        case K::Integer: ownType_ = FieldType::Integer; break;
        case K::Date: ownType_ = FieldType::Date; break;
        case K::DateTime: ownType_ = FieldType::DateTime; break;
        case K::Logical: ownType_ = FieldType::Logical; break;
        case K::Text: ownType_ = FieldType::Character; break;
        default: break;
        }
        if (ownType_ != before) configure();
    }
    setText(display(v));
    setModified(false);
}

void read_textbox::Refresh()
{
    if (!binding_.isBound()) return;
    setText(display(binding_.read()));
    setModified(false);
}

bool read_textbox::writeBack()
{
    // The message below can take the focus away, which calls writeBack again through
    // focusOutEvent; the flag lets that inner call return without a second message.
    if (inWriteBack_ || !isModified()) return true;
    engine::Value v;
    if (!readText(&v)) {
        inWriteBack_ = true;
        const bool date = valueType() == FieldType::Date || valueType() == FieldType::DateTime;
        core::ui().message(date ? kBadDate : kBadNumber, QStringLiteral("Ошибка"), core::Icon::Stop);
        inWriteBack_ = false;
        return false;
    }
    // Runs before anything is stored. A refusal leaves the text modified, so the next attempt
    // checks it again.
    if (ValidHook && !ValidHook(v)) return false;
    if (binding_.isBound()) {
        QString error;
        if (!binding_.write(v, &error)) {
            if (!error.isEmpty()) core::ui().message(error, QStringLiteral("Ошибка"), core::Icon::Stop);
            return false;
        }
        // Reads the source again, so the box shows what was stored and not what was typed.
        Refresh();
    } else {
        setText(display(v));
    }
    setModified(false);
    return true;
}

void read_textbox::showEvent(QShowEvent* e)
{
    if (e) QLineEdit::showEvent(e);
    if (tipDone_) return;
    tipDone_ = true;
    if (binding_.kind() == Binding::Kind::Field) {
        const QString tip = placeholderTip(this, binding_.source());
        if (!tip.isEmpty()) setToolTip(tip);
    }
}

void read_textbox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    setBoxColor(this, kFocusColor);
    OldValue = Value();
}

void read_textbox::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    setBoxColor(this, kRestColor);
    // Switching to another window or opening a popup is left alone; pulling the focus back then
    // would work against the user's switch.
    if (!writeBack() && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) {
        // The text did not read: back into the box with it, nothing typed is lost.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

void read_textbox::keyPressEvent(QKeyEvent* e)
{
    const KeyCode k = keyCodeOf(e);
    if (KeyPressHook && k.code != 0 && KeyPressHook(k.code, k.shift)) {
        e->accept();
        return;
    }
    // Taken even when the right-click is switched off, so the key does not reach the line edit.
    if (k.code == keys::CtrlEnter && k.shift == keys::ShiftCtrl) {
        e->accept();
        if (rightClickEnabled_) RightClick();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // Enter hands the value over and moves on, as Tab does.
        e->accept();
        // The value is stored before the focus moves, so the focusOutEvent that follows finds
        // nothing modified and does not write twice.
        if (writeBack()) focusNextChild();
        return;
    }
    // A typed point becomes the decimal comma: the keys 1 2 . 5 give "12,5".
    if (engine::isNumericType(valueType()) && e->text() == QStringLiteral(".")) {
        insert(QStringLiteral(","));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void read_textbox::contextMenuEvent(QContextMenuEvent* e)
{
    if (!rightClickEnabled_) {
        QLineEdit::contextMenuEvent(e);
        return;
    }
    e->accept();
    RightClick();
}

// Passes the value to the calculator or calendar through a shared global and reads the same global
// after openForm returns. An unchanged global means no result, so the box is left untouched.
void read_textbox::RightClick()
{
    core::Globals& g = core::globals();
    const FieldType t = valueType();
    const engine::Value current = Value();
    auto take = [this](const engine::Value& v) {
        // A read-only box shows its value only; it takes no result.
        if (isReadOnly()) return;
        setText(display(v));
        // setText clears the modified flag, so it is set again here; without it writeBack would
        // return at once and the result would be shown but not stored.
        setModified(true);
        writeBack();
    };
    if (engine::isNumericType(t)) {
        const double old = current.isNull() ? 0 : current.toDouble();
        g.CalculatorValue = old;
        openForm(QStringLiteral("Calculator"), {old});
        if (g.CalculatorValue != old) take(engine::Value::number(g.CalculatorValue));
    } else if (engine::isTextType(t)) {
        double old = 0;
        // Text that does not read as a number opens the calculator at 0.
        if (!engine::parseNumber(text().trimmed(), &old)) old = 0;
        g.CalculatorValue = old;
        openForm(QStringLiteral("Calculator"), {old});
        // A text takes the result with its decimals, written with the decimal comma.
        if (g.CalculatorValue != old) take(engine::Value::text(engine::formatNumber(g.CalculatorValue, -1)));
    } else if (t == FieldType::Date) {
        const QDate old = current.isNull() ? QDate() : current.toDate();
        g.CalendarDate = old;
        openForm(QStringLiteral("Calendar"), {QVariant::fromValue(old)});
        if (g.CalendarDate != old) take(engine::Value::date(g.CalendarDate));
    }
    // Logical, date-time and other values: nothing.
}

} // namespace ui
