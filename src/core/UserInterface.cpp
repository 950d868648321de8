/*
 * Keeps the installed interface and falls back to a silent object, so ui() returns a usable
 * reference before anything is installed and after nullptr is set.
 */
#include "core/UserInterface.h"

namespace core {
namespace {

class SilentInterface final : public UserInterface {
public:
    void message(const QString&, const QString&, Icon) override {}
    bool question(const QString&, const QString&, Icon, bool) override { return false; }
    void notice(const QString&) override {}
    void beep() override {}
};

SilentInterface silent;
UserInterface* installed = nullptr;

} // namespace

UserInterface& ui() { return installed ? *installed : silent; }

void setUserInterface(UserInterface* ui) { installed = ui; }

} // namespace core
