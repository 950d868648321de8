#include "ui/server/oracle/select.h"

#include "core/SqlErrorLog.h"
#include "ui/server/oracle/cbo.h"

#include <QHBoxLayout>
#include <QRegularExpression>

namespace ui::oracle {

namespace {

// Where a key may live: a field ("List.IdSemPol"), a window property ("Thisform.IdMen") or a
// bare name.
bool plainTarget(const QString& fieldIn)
{
    static const QRegularExpression re(
        QStringLiteral("^(?:Thisform\\.)?[A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(fieldIn.trimmed()).hasMatch();
}

} // namespace

select::select(QWidget* parent, const QString& name) : ui::select(parent, name)
{
    Cbo = new cbo(this, QStringLiteral("Cbo"));
    Cbo->hide();
    // The combo takes the place of the box and the pick picture; the erase picture stays right.
    if (auto* row = qobject_cast<QHBoxLayout*>(layout())) row->insertWidget(row->indexOf(txtShow), Cbo, 1);
    Cbo->AfterValidHook = [this] { AfterChange(); };
}

select::~select() = default;

void select::setTarget(const Binding& b)
{
    ui::select::setTarget(b);
    Cbo->setTarget(b);
}

void select::setReadOnly(bool ro)
{
    ui::select::setReadOnly(ro);
    Cbo->setEnabled(!ro);
}

void select::Init()
{
    if (!Field_In.trimmed().isEmpty() && !plainTarget(Field_In)) {
        // A target that is not a plain name is never evaluated.
        core::SQLError(Field_In, QStringLiteral("Недопустимое имя поля: ") + Field_In);
        Field_In.clear();
    }
    Cbo->Dbf_Out = Table_Out;
    Cbo->Field_In = Field_In;
    Cbo->Field_Out = Field_Out;
    Cbo->Field_Select = Field_Select;
    Cbo->Field_Show = Field_Show;
    Cbo->Store_Type = Store_Type;
    Cbo->MessageNotFound = MessageNotFound;
    Cbo->Index = Field_Index;
    Cbo->Filter = Filtr;
    layOut();
    ui::select::Init();
    // The window's suggestion list, shared by all its lookups.
    if (!comboShown()) ensureList();
}

void select::layOut()
{
    const bool combo = comboShown();
    txtShow->setVisible(!combo);
    imgSelect->setVisible(!combo);
    Cbo->setVisible(combo);
    setFocusProxy(combo ? static_cast<QWidget*>(Cbo) : static_cast<QWidget*>(txtShow));
    // The combo reads its handbook only once it shows.
    if (combo) Cbo->Init();
}

void select::Refresh()
{
    ui::select::Refresh();
    if (Cbo->isInited()) Cbo->Refresh();
}

QString select::SearchValue()
{
    bool found = false;
    return shownText(currentKey(), &found);
}

void select::Pick()
{
    if (isReadOnly()) return;
    changeRan_ = false;
    ui::select::Pick();
    // Closing the handbook window made the combos over it read it again, when it changed.
    if (Cbo->isInited()) Cbo->Refresh();
    if (!changeRan_) AfterChange();
}

void select::AfterChange()
{
    changeRan_ = true;
    ui::select::AfterChange();
}

void registerOracleLookupForms()
{
    // The lookup opens the server handbook "HB"; it has no forms of its own.
}

} // namespace ui::oracle
