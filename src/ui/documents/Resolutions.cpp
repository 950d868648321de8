// The registry entries of the resolution, person-card and field-placeholder programs.
#include "ui/documents/Resolutions.h"

#include "ui/documents/PersonCard.h"
#include "ui/documents/Postanovil.h"
#include "ui/documents/TotalStr.h"

#include "ui/shell/Windows.h"

namespace ui {

namespace {

// Binds command names to the document programs, so that a menu can run them by name with a loose
// argument list. The lambdas read their arguments by position through arg and textArg, where a
// missing one becomes an invalid value or an empty text. No command has to check how many
// arguments it was given.
QVariant arg(const FormArgs& args, int i)
{
    return i < args.size() ? args.at(i) : QVariant();
}

// Null and invalid values both give the empty text.
QString textArg(const FormArgs& args, int i)
{
    const QVariant v = arg(args, i);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

void registerResolutionForms()
{
    registerCommand(QStringLiteral("prnPostanovil"), [](const FormArgs& args) {
        return QVariant(documents::prnPostanovil(arg(args, 0), arg(args, 1), textArg(args, 2)));
    });
    registerCommand(QStringLiteral("prnKomiss"), [](const FormArgs&) { return QVariant(documents::prnKomiss()); });
    registerCommand(QStringLiteral("prnPersonCard"), [](const FormArgs& args) {
        return QVariant(documents::prnPersonCard(arg(args, 0), textArg(args, 1)));
    });
    registerCommand(QStringLiteral("prnOnePerson"), [](const FormArgs&) { return QVariant(documents::prnOnePerson()); });
    registerCommand(QStringLiteral("prnTotalStr"), [](const FormArgs& args) {
        return QVariant(documents::prnTotalStr(textArg(args, 0)));
    });
    registerCommand(QStringLiteral("prnHB"), [](const FormArgs& args) {
        // No result is taken from prnHB: the command answers true once the call returns.
        documents::prnHB(textArg(args, 0), arg(args, 1).toDouble(), textArg(args, 2).trimmed());
        return QVariant(true);
    });
}

} // namespace ui
