// The registry entries of the letters, notices and fixed registers.
#include "ui/documents/Letters.h"

#include "ui/documents/F199.h"
#include "ui/documents/ReestrFine.h"
#include "ui/documents/ReestrProtokol.h"
#include "ui/documents/Zapros.h"
#include "ui/shell/Windows.h"

#include <QWidget>

namespace ui {

namespace {

// A window that is open already comes to the front instead of opening twice.
template <typename Window, typename Make> QVariant showSingle(const QString& windowName, Make make)
{
    // The lookup goes by window name, and `make` runs only when it finds nothing. Either way the
    // caller gets the window as a QObject pointer.
    if (QWidget* open = findWindow(windowName)) {
        open->raise();
        open->activateWindow();
        return QVariant::fromValue<QObject*>(open);
    }
    Window* w = make();
    // No owner is kept here, so the window must delete itself on closing; the next call then
    // builds a fresh one.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Show();
    return QVariant::fromValue<QObject*>(w);
}

} // namespace

void registerLetterForms()
{
    registerForm(QStringLiteral("prnZaprosPerson"), prnZaprosPerson::kWindowName, [](const FormArgs& args) {
        const qint64 id = args.isEmpty() ? 0 : args.first().toLongLong();
        // This has to come before showSingle, which only raises an open window and does not run
        // `make`, so the new id would otherwise be lost. The cast gives null when no such window
        // is open.
        if (auto* open = qobject_cast<prnZaprosPerson*>(findWindow(prnZaprosPerson::kWindowName)))
            open->Id = id; // the letter goes to the person asked last
        return showSingle<prnZaprosPerson>(prnZaprosPerson::kWindowName,
                                           [id] { return new prnZaprosPerson(id); });
    });
    registerForm(QStringLiteral("prnReestrProtokol"), prnReestrProtokol::kWindowName, [](const FormArgs&) {
        return showSingle<prnReestrProtokol>(prnReestrProtokol::kWindowName,
                                             [] { return new prnReestrProtokol; });
    });
    registerForm(QStringLiteral("prnReestrFine"), prnReestrFine::kWindowName, [](const FormArgs&) {
        return showSingle<prnReestrFine>(prnReestrFine::kWindowName, [] { return new prnReestrFine; });
    });
    // Without an argument the program gets an empty string, and its result goes back to the caller
    // wrapped in a QVariant.
    registerCommand(QStringLiteral("prnF199"), [](const FormArgs& args) {
        return QVariant(documents::prnF199(args.isEmpty() ? QString() : args.first().toString()));
    });
    registerCommand(QStringLiteral("prnZapros"), [](const FormArgs& args) {
        return QVariant(documents::prnZapros(args.isEmpty() ? QString() : args.first().toString()));
    });
}

} // namespace ui
