/*
 * Shows and edits multi-line text that comes either from a bound field or from one "%"-separated
 * part of a field. Refresh loads the text, typing marks it as modified, and losing the focus
 * writes it back. Boxes that share a field know each other through one session cursor, where each
 * registers its form, its group text and its object name. A change in one of them rebuilds the
 * whole field from the current texts of the registered boxes, so they must be registered before
 * any of them is written.
 */
#include "ui/controls/read_editbox.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/oform.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <algorithm>

namespace ui {

namespace {

engine::Alias* groupCursor()
{
    engine::Session& s = core::session();
    const QString name = read_editbox::kGroupCursor;
    // Created at the first use and shared by later callers in the session.
    if (engine::Alias* a = s.alias(name)) return a;
    using engine::Field;
    using engine::FieldType;
    engine::Schema schema;
    schema.append(Field::make(QStringLiteral("NameForm"), FieldType::Character, 100));
    schema.append(Field::make(QStringLiteral("NameField"), FieldType::Character, 100));
    schema.append(Field::make(QStringLiteral("NameObject"), FieldType::Character, 100));
    engine::Alias* a = s.createCursor(name, schema);
    // The key has the form "form|Alias.Field n"; setGroupNameField builds the same text for its
    // seek, so the two must change together.
    if (a) s.cursors()->createTag(name, QStringLiteral("Index On trim(NameForm) || '|' || trim(NameField) Tag idx"));
    return a;
}

QStringList parts(const QString& text)
{
    // "a %b %" gives "a", "b" and a last empty part, because writeGroup ends each part with the
    // separator.
    QStringList out = text.split(QLatin1Char('%'));
    for (QString& p : out) p = p.trimmed();
    return out;
}

} // namespace

read_editbox::read_editbox(QWidget* parent, const QString& name) : QPlainTextEdit(parent), Dostup(core::globals().pnDostup)
{
    if (!name.isEmpty()) setObjectName(name);
    setTabChangesFocus(true);
    setBoxColor(this, kRestColor);
    ReadOnlyStory = isReadOnly();
    connect(this, &QPlainTextEdit::textChanged, this, [this] { modified_ = true; });
}

void read_editbox::setControlSource(const QString& source)
{
    binding_ = Binding::parse(source, this);
    Refresh();
    tipDone_ = false;
}

void read_editbox::setValue(const QString& text)
{
    setPlainText(text);
    // Must follow setPlainText, whose textChanged signal sets the flag; otherwise loaded text
    // would count as typed.
    modified_ = false;
    dynamicTip();
}

QString read_editbox::formName() const
{
    if (oform* f = oformOf(const_cast<read_editbox*>(this))) return f->objectName();
    return window()->objectName();
}

// For "Doc.Note 2" this gives "Doc.Note" and groupPart gives 2.
QString read_editbox::groupField() const { return group_.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty); }

// A missing or unreadable number gives 0, which Refresh shows as an empty box.
int read_editbox::groupPart() const { return group_.trimmed().section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty).toInt(); }

void read_editbox::setGroupNameField(const QString& group)
{
    group_ = group.trimmed();
    if (group_.isEmpty()) return;
    ReadOnlyStory = isReadOnly();
    engine::Session& s = core::session();
    engine::Session::SelectGuard guard(s);
    if (engine::Alias* g = groupCursor()) {
        // The form and object names are stored as they are at this call. The box must already be
        // in its window and named, since writeGroup later looks for the same form name and finds
        // the box by its object name.
        const QString key = formName().trimmed() + QLatin1Char('|') + group_;
        g->seek(engine::Value::text(key), QStringLiteral("idx"));
        if (!g->found())
            g->append({{QStringLiteral("NameForm"), engine::Value::text(formName().trimmed())},
                       {QStringLiteral("NameField"), engine::Value::text(group_)},
                       {QStringLiteral("NameObject"), engine::Value::text(objectName())}});
    }
    Refresh();
}

void read_editbox::Refresh()
{
    if (!group_.isEmpty()) {
        const Binding b = Binding::parse(groupField(), this);
        const QStringList p = parts(b.read().toString());
        const int n = groupPart();
        // Parts count from 1; a number beyond the stored parts shows an empty text.
        setValue(n >= 1 && n <= p.size() ? p.at(n - 1) : QString());
        return;
    }
    if (!binding_.isBound()) return;
    setValue(binding_.read().toString());
}

// Collects the registered boxes of this form and field, sorts them by part number and joins their
// texts into one value for the field.
bool read_editbox::writeGroup()
{
    const Binding target = Binding::parse(groupField(), this);
    engine::Alias* g = groupCursor();
    if (!g || !target.isBound()) return false;
    struct Part
    {
        int n;
        QString object;
    };
    QVector<Part> found;
    const QString form = formName().trimmed();
    for (bool ok = g->goTop(); ok && !g->eof(); ok = g->skip(1)) {
        if (g->field(QStringLiteral("NameForm")).toString().trimmed() != form) continue;
        const QString nameField = g->field(QStringLiteral("NameField")).toString().trimmed();
        // The field name is compared without regard to case, the form name above with it.
        if (nameField.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).compare(groupField(), Qt::CaseInsensitive) != 0)
            continue;
        found.append({nameField.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty).toInt(),
                      g->field(QStringLiteral("NameObject")).toString().trimmed()});
    }
    // The text is joined by sorted position and the number itself is not stored, so the parts of a
    // field have to run 1, 2, 3 without a gap for Refresh to find them again.
    std::stable_sort(found.begin(), found.end(), [](const Part& a, const Part& b) { return a.n < b.n; });
    QString joined;
    for (const Part& p : found) {
        QString text;
        // Only boxes with the same direct parent are found. One that is not found still adds an
        // empty part, which keeps the later parts in their places.
        if (QWidget* parent = parentWidget())
            if (auto* box = parent->findChild<read_editbox*>(p.object, Qt::FindDirectChildrenOnly)) text = box->Value();
        joined += text.trimmed() + QStringLiteral(" %");
    }
    QString error;
    if (!target.write(engine::Value::text(joined), &error)) {
        if (!error.isEmpty()) core::ui().message(error, QStringLiteral("Ошибка"), core::Icon::Stop);
        return false;
    }
    return true;
}

bool read_editbox::writeBack()
{
    if (!modified_) return true;
    if (!group_.isEmpty()) {
        engine::Session::SelectGuard guard(core::session());
        // Text typed and then restored to what it was at focus time causes no write. The kind test
        // limits this to an `OldValue` that holds a text.
        if (engine::Value::text(Value()) == OldValue && OldValue.kind() == engine::Value::Kind::Text) {
            modified_ = false;
            return true;
        }
        if (!writeGroup()) return false;
        modified_ = false;
        return true;
    }
    if (!binding_.isBound()) return true;
    QString error;
    if (!binding_.write(engine::Value::text(Value()), &error)) {
        if (!error.isEmpty()) core::ui().message(error, QStringLiteral("Ошибка"), core::Icon::Stop);
        // The flag stays set after a failed write, so the next loss of focus tries again.
        return false;
    }
    modified_ = false;
    return true;
}

void read_editbox::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    setBoxColor(this, kFocusColor);
    OldValue = engine::Value::text(Value());
}

void read_editbox::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    setBoxColor(this, kRestColor);
    writeBack();
    dynamicTip();
}

void read_editbox::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    dynamicTip();
}

void read_editbox::showEvent(QShowEvent* e)
{
    QPlainTextEdit::showEvent(e);
    // Looked up at the first show only; setControlSource clears the flag so that the next show
    // looks again.
    if (tipDone_) return;
    tipDone_ = true;
    const QString source = group_.isEmpty() ? binding_.source() : groupField();
    const QString tip = placeholderTip(this, source);
    if (!tip.isEmpty()) setToolTip(tip);
}

void read_editbox::dynamicTip()
{
    if (!ShowDynamicToolTipText) return;
    const QString text = Value().trimmed();
    const QFontMetrics fm(font());
    // Measures the whole text as one line: 40 characters of average width 7 give 280, which earns
    // a tip in a box 280 wide (limit 273) but not in one 290 wide (limit 283). Text that fits
    // clears the tip.
    const int estimate = fm.averageCharWidth() * int(text.size());
    setToolTip(estimate > width() - 7 ? text : QString());
}

} // namespace ui
