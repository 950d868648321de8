/*
 * Adds a Save and a Fill button that store the values of the neighbouring controls as a named
 * template and apply a stored one later. SaveTemplate walks the children of the parent widget,
 * lets itemOf turn each supported control into a field and a value, and writes one template row
 * plus one row per kept value, linked by the template's id. FillTemplate lists the templates saved
 * for the same table, lets the user pick one in "SelectForm" and passes its id to
 * core::DefaultValue. Both work on the table named in Alias and do nothing when it is blank.
 */
#include "ui/forms/fillintheform.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/chk.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/controls/select.h"
#include "ui/shell/Windows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString kErrorTitle = QStringLiteral("Ошибка");
const QString kNoTable = QStringLiteral("Не найдена таблица ");
const QString kOkCaption = QStringLiteral("OK");
const QString kCancelCaption = QStringLiteral("Отмена");

// The table open under its own name, opened buffered when it is not; a message when it cannot be.
engine::Alias* openTable(const QString& name)
{
    engine::Session& s = core::session();
    if (engine::Alias* a = s.alias(name)) return a;
    engine::Session::SelectGuard guard(s);
    engine::Alias* a = s.use(name);
    if (!a) {
        core::ui().message(kNoTable + name, kErrorTitle, core::Icon::Stop);
        return nullptr;
    }
    // Set only for a table opened here; one that was already open was returned above with whatever
    // buffering it has.
    a->setBuffering(engine::Buffering::OptimisticRow);
    return a;
}

// The part of a control source after its first dot ("People.Name" -> "Name").
QString fieldOf(const QString& source)
{
    const QString s = source.trimmed();
    // Without a dot indexOf gives -1, so mid starts at 0 and the whole name is kept. "A.B.C" gives
    // "B.C".
    return s.mid(s.indexOf(QLatin1Char('.')) + 1).trimmed();
}

// One value a control holds for the template: its field and its value.
struct Item
{
    QString field;
    engine::Value value;
};

// What a control beside the container gives the template; nothing for a control of another kind
// or one bound to nothing.
std::optional<Item> itemOf(QWidget* w)
{
    using engine::Value;
    auto withAutoFill = [](const QString& source, const QString& autoFill,
                           const Value& v) -> std::optional<Item> {
        if (source.trimmed().isEmpty()) return std::nullopt;
        // A control with an AutoFill expression contributes that expression and not its present
        // value: AutoFill "X" is stored as "=X". It is therefore saved even when the control
        // itself is empty.
        if (!autoFill.trimmed().isEmpty())
            return Item{fieldOf(source), Value::text(QStringLiteral("=") + autoFill.trimmed())};
        return Item{fieldOf(source), v};
    };
    if (auto* look = qobject_cast<select*>(w)) {
        if (look->Field_In.trimmed().isEmpty()) return std::nullopt;
        // The value is read through the binding of Field_In, so the template gets what the field
        // holds and not the text the control displays.
        return Item{fieldOf(look->Field_In), Binding::parse(look->Field_In.trimmed(), look).read()};
    }
    if (auto* box = qobject_cast<read_textbox*>(w))
        return withAutoFill(box->ControlSource(), box->AutoFill, box->Value());
    if (auto* box = qobject_cast<read_editbox*>(w))
        return withAutoFill(box->binding().source(), box->AutoFill, Value::text(box->Value()));
    if (auto* box = qobject_cast<chk*>(w)) {
        if (box->binding().source().trimmed().isEmpty()) return std::nullopt;
        return Item{fieldOf(box->binding().source()), Value::logical(box->Value())};
    }
    return std::nullopt;
}

// The modal box that asks for a template's name.
class NameBox : public QDialog
{
  public:
    explicit NameBox(QWidget* parent) : QDialog(parent)
    {
        setObjectName(fillintheform::kNameBox);
        setWindowTitle(fillintheform::kNameTitle);
        setModal(true);
        edit = new QLineEdit(this);
        edit->setObjectName(fillintheform::kNameEdit);
        edit->setMinimumWidth(320);
        auto* ok = new QPushButton(kOkCaption, this);
        ok->setObjectName(QStringLiteral("cmdOk"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(kCancelCaption, this);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        // Qt makes push buttons in a dialog auto-default, so a focused Cancel would take over
        // Enter from OK without this.
        cancel->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* column = new QVBoxLayout(this);
        column->addWidget(edit);
        column->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        edit->setFocus();
    }
    QLineEdit* edit;
};

} // namespace

fillintheform::fillintheform(QWidget* parent, const QString& alias, const QString& name)
    : QWidget(parent), Alias(alias)
{
    setObjectName(name);
    Save = new QPushButton(kSaveCaption, this);
    Save->setObjectName(QStringLiteral("Save"));
    Save->setAutoDefault(false);
    Fill = new QPushButton(kFillCaption, this);
    Fill->setObjectName(QStringLiteral("Fill"));
    Fill->setAutoDefault(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Save);
    row->addWidget(Fill);
    // A container whose window names no table has nothing to store or fill.
    const bool enabled = !alias.trimmed().isEmpty();
    // Set once, from the constructor's argument. SaveTemplate and FillTemplate test Alias again
    // for themselves.
    Save->setEnabled(enabled);
    Fill->setEnabled(enabled);
    connect(Save, &QPushButton::clicked, this, [this] { SaveTemplate(); });
    connect(Fill, &QPushButton::clicked, this, [this] { FillTemplate(); });
}

// Returns nothing when the box is cancelled and a string, possibly empty, when it is accepted, so
// callers can tell an unnamed template from a cancelled one.
std::optional<QString> fillintheform::askName(QWidget* parent)
{
    // exec runs its own event loop, in which the parent window can be destroyed and take the box
    // with it. The QPointer then turns null, the text stays empty and the delete below does
    // nothing.
    QPointer<NameBox> box = new NameBox(parent ? parent->window() : nullptr);
    const int result = box->exec();
    const QString text = box ? box->edit->text() : QString();
    delete box.data();
    if (result != QDialog::Accepted) return std::nullopt;
    return text;
}

// Gives the text form in which a value is stored in a template. Null and false both become an
// empty string.
QString fillintheform::templateText(const engine::Value& v)
{
    using K = engine::Value::Kind;
    switch (v.kind()) {
    case K::Null:
        return QString();
    case K::Logical:
        return v.toBool() ? kTrue : QString();
    case K::Number:
    case K::Integer: {
        QString s = engine::formatNumber(v.toDouble(), 5);
        const QChar point = engine::environment().decimalPoint;
        // Zeros are cut only behind a decimal point: "2.50000" becomes "2.5" and "3.00000" becomes
        // "3", while "100" stays whole. A tiny negative number printed as "-0.00000" shrinks to
        // "-0" and is returned as "0".
        if (s.contains(point)) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(point)) s.chop(1);
        }
        return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
    }
    case K::Date:
        return engine::formatDate(v.toDate());
    case K::DateTime:
        return engine::formatDateTime(v.toDateTime());
    default:
        return v.toString().trimmed();
    }
}

// Returns the id of the new template, or 0 when no template was stored. The name is asked for
// before any table is opened, so cancelling leaves no trace.
qint64 fillintheform::SaveTemplate()
{
    const QString alias = Alias.trimmed();
    if (alias.isEmpty()) return 0;
    const std::optional<QString> name = askName(this);
    if (!name) return 0; // a cancelled name box stores nothing
    engine::Alias* templates = openTable(kTemplates);
    engine::Alias* values = templates ? openTable(kValues) : nullptr;
    // Covers both tables, since values is also null when the templates table could not be opened.
    if (!values) return 0;

    const qint64 id = core::NewRecord(kTemplates);
    if (id == 0) return 0;
    templates->setFields({{QStringLiteral("Name"), engine::Value::text(name->trimmed())},
                          {QStringLiteral("Table"), engine::Value::text(alias)}});
    // The template row has to be saved before the value rows, which refer to its id.
    if (!core::UpdateRecord(*templates)) return 0;

    const QString skipped = NoSave.trimmed();
    QWidget* holder = parentWidget();
    if (!holder) return id;
    // Only direct children of the parent are visited; a control nested in a group box beside this
    // one is not stored.
    for (QObject* o : holder->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == this) continue;
        const std::optional<Item> item = itemOf(w);
        if (!item || item->field.isEmpty()) continue;
        // Empty controls leave no row, so the template holds nothing for their fields.
        if (item->value.isNull() || item->value.isEmpty()) continue;
        // NoSave lists field names in double quotes. Searching with the quotes keeps a field
        // called Name from matching an entry "FullName"; letter case is ignored.
        if (skipped.contains(QLatin1Char('"') + item->field + QLatin1Char('"'), Qt::CaseInsensitive))
            continue;
        // The value is stored as data, whatever it holds.
        if (core::NewRecord(kValues, kTemplates, id) == 0) continue;
        values->setFields({{QStringLiteral("Table"), engine::Value::text(alias)},
                           {QStringLiteral("Field"), engine::Value::text(item->field)},
                           {QStringLiteral("Value"), engine::Value::text(templateText(item->value))}});
        core::UpdateRecord(*values);
    }
    return id;
}

qint64 fillintheform::FillTemplate()
{
    const QString alias = Alias.trimmed();
    if (alias.isEmpty()) return 0;
    engine::Alias* templates = openTable(kTemplates);
    if (!templates || !openTable(kValues)) return 0;
    engine::Session& s = core::session();
    qint64 chosen = 0;
    {
        engine::Session::SelectGuard guard(s);
        // The table name is put into the text because SQL cannot bind it as a parameter, while the
        // alias is bound. Names are compared without regard to case or outer blanks, and Id
        // settles the order of templates with equal names.
        const QString sql =
            QStringLiteral("SELECT \"Id\", \"Table\", \"Name\" FROM %1 WHERE _deleted = 0 AND "
                           "upper(trim(\"Table\")) = upper(?) ORDER BY upper(trim(\"Name\")), \"Id\"")
                .arg(templates->container()->storageName(templates->tableName()));
        if (!s.query(sql, kListCursor, {engine::Value::text(alias)})) {
            core::ui().message(s.lastError(), kErrorTitle, core::Icon::Stop);
            return 0;
        }
        engine::Schema choice;
        choice.append(engine::Field::make(QStringLiteral("Id"), engine::FieldType::Integer));
        engine::Alias* c = s.createCursor(kChoiceCursor, choice);
        // The picker gets this one-row cursor as the place for its answer. The row starts with 0,
        // so an untouched row later reads as nothing chosen.
        if (!c || !c->append({{QStringLiteral("Id"), engine::Value::integer(0)}})) {
            s.close(kListCursor);
            return 0;
        }
        openForm(QStringLiteral("SelectForm"),
                 {0, kListCursor, kChoiceCursor + QStringLiteral(".Id"), QStringLiteral("Id"),
                  QStringLiteral("Id,Name"), QStringLiteral("!Name"), QStringLiteral("Field"), QString(),
                  QString(), QStringLiteral("450"), kPickerHeader});
        // Looked up again by name and not through c, because the form has run in between and the
        // pointer may no longer be valid if the cursor was closed.
        if (engine::Alias* picked = s.alias(kChoiceCursor)) {
            picked->goTop();
            if (!picked->eof()) chosen = picked->field(QStringLiteral("Id")).toInt();
        }
        s.close(kChoiceCursor);
    }
    if (chosen != 0) {
        core::DefaultValue(alias, double(chosen));
        // Redraws the bound controls of the whole window, not only the neighbours of these
        // buttons, after the template has been applied.
        refreshBound(window());
    }
    s.close(kListCursor);
    return chosen;
}

} // namespace ui
