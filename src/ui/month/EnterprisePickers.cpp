/*
 * Lets the user choose an organisation and keeps its Id in the `Enterprise` field of a host table.
 * The field control shows the short name, opens the selection form by button or F2, and erases the
 * reference with its second button. It stores no Id of its own: after each action it reads the
 * host's current row again, so `NameBase` must name that alias before use.
 */
#include "ui/month/EnterprisePickers.h"

#include "core/Data.h"
#include "engine/Session.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"
#include "ui/shell/Windows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

namespace ui::forms {

using engine::Value;

// The entries of Field_Show, Column_Length and Header_Caption belong together by position, three
// in each. Id is selected as well, because it is the value the form returns.
selectenterprise::selectenterprise(QWidget* parent) : selectedit(parent)
{
    setWindowTitle(kCaption);
    Dbf_Out = QStringLiteral("Enterprise");
    Field_Out = QStringLiteral("Id");
    Field_Select = QStringLiteral("Id,BriefName,INN,Comm");
    Field_Show = QStringLiteral("!BriefName,!INN,trim(!Comm)");
    // One row per organisation, not per short name: two firms of one name stay apart.
    Index = QStringLiteral("BriefName,INN,Id");
    Field_Group.clear();
    Column_Length = QStringLiteral("250,110,220");
    Header_Caption = QStringLiteral("Организация,ИНН,Комментарий");
}

cboselectenterprise::cboselectenterprise(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Inscription4 = new inscription(this, QStringLiteral("Inscription4"), kInscription);
    txtShowEnterprise = new read_textbox(this, QStringLiteral("txtShowEnterprise"));
    txtShowEnterprise->setReadOnly(true);
    // The read-only box gets its F2 handling through eventFilter below.
    txtShowEnterprise->installEventFilter(this);
    txtShowEnterprise->setMinimumWidth(200);
    imgEnterpriseSelect = new QToolButton(this);
    imgEnterpriseSelect->setObjectName(QStringLiteral("imgEnterpriseSelect"));
    imgEnterpriseSelect->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    imgEnterpriseSelect->setToolTip(kInscription);
    imgEnterpriseErase = new QToolButton(this);
    imgEnterpriseErase->setObjectName(QStringLiteral("imgEnterpriseErase"));
    imgEnterpriseErase->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    row->addWidget(Inscription4);
    row->addWidget(txtShowEnterprise, 1);
    row->addWidget(imgEnterpriseSelect);
    row->addWidget(imgEnterpriseErase);
    connect(imgEnterpriseSelect, &QToolButton::clicked, this, [this] { Pick(); });
    connect(imgEnterpriseErase, &QToolButton::clicked, this, [this] { Clear(); });
}

// Gives 0, meaning no organisation, when the host alias, its current row or the field is absent.
double cboselectenterprise::reference() const
{
    engine::Alias* a = core::session().alias(NameBase.trimmed());
    return a && !a->eof() && a->has(QStringLiteral("Enterprise"))
               ? a->field(QStringLiteral("Enterprise")).toDouble()
               : 0;
}

// Looks the name up by SQL, so the current row of the handbook alias stays where it is. A zero
// reference, an Id not found and a row marked deleted all show an empty box.
void cboselectenterprise::Refresh()
{
    engine::Session& s = core::session();
    const double id = reference();
    QString name;
    if (engine::Alias* e = s.alias(QStringLiteral("Enterprise")); e && id != 0) {
        const Value v =
            s.scalar(QStringLiteral("SELECT \"BriefName\" FROM %1 WHERE _deleted = 0 AND \"Id\" = ? LIMIT 1")
                         .arg(e->container()->storageName(e->tableName())),
                     {Value::number(id)});
        if (!v.isNull()) name = v.toString().trimmed();
    }
    txtShowEnterprise->setValue(Value::text(name));
}

// Writes 0 into the host row if there is one. The box is refreshed either way.
void cboselectenterprise::Clear()
{
    if (engine::Alias* a = core::session().alias(NameBase.trimmed()); a && !a->eof())
        a->setField(QStringLiteral("Enterprise"), Value::number(0)); // committed with the host's row
    Refresh();
}

void cboselectenterprise::Pick()
{
    // Passes the present Id and the target field, for example "Orders.Enterprise" when NameBase is
    // "Orders". The returned value is not used; Refresh shows whatever the host row holds
    // afterwards, so a cancelled choice leaves the name as it was.
    openForm(kForm, {reference(), NameBase.trimmed() + QStringLiteral(".Enterprise")});
    Refresh();
}

// Returning true ends the key press here, so the box does not handle F2 itself. Other events go on
// to the base class.
bool cboselectenterprise::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtShowEnterprise && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        Pick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Expects the present Id first and the target field second; a missing Id counts as 0. An invalid
// QVariant means the form did not open or nothing was chosen, which keeps it distinct from an Id
// of 0.
QVariant openSelectEnterprise(const FormArgs& args)
{
    selectenterprise form(mainWindow());
    if (!form.Init(Value::number(args.value(0).toDouble()), args.value(1).toString(),
                   QStringLiteral("Field")))
        return {};
    form.ShowModal();
    return form.chosen() ? QVariant(form.result().toDouble()) : QVariant();
}

} // namespace ui::forms
