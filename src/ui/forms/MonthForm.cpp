/*
 * Hands a month folder to the caller through the global `pReturnForm`: openMonth writes the
 * default there, runs whichever picker setMonthPicker installed, and returns what the global holds
 * afterwards.
 */
#include "ui/forms/MonthForm.h"

#include "core/Globals.h"
#include "core/UserInterface.h"

namespace ui {

namespace {

MonthPicker& picker()
{
    static MonthPicker p;
    return p;
}

} // namespace

void setMonthPicker(MonthPicker p) { picker() = std::move(p); }

bool hasMonthPicker() { return bool(picker()); }

QVariant openMonth(const FormArgs& args)
{
    core::Globals& g = core::globals();
    QString fallback = args.value(0).toString().trimmed();
    if (fallback.isEmpty()) fallback = g.pcWorkDir.trimmed();
    const bool thisYear = args.value(1).toBool();
    g.pReturnForm = fallback;
    // The local copy keeps the running picker alive even if another is installed meanwhile.
    if (const MonthPicker open = picker()) open(fallback, thisYear);
    else core::ui().message(kNotImplemented, QStringLiteral("Внимание"), core::Icon::Information);
    return g.pReturnForm;
}

} // namespace ui
