#include "core/Data.h"

#include "core/Ids.h"

#include <memory>

namespace core {
namespace {
// A session whose commit-on-move runs through UpdateRecord's rules (access level, closed month).
std::unique_ptr<engine::Session> fresh()
{
    auto s = std::make_unique<engine::Session>();
    installCommitHook(*s);
    return s;
}

std::unique_ptr<engine::Session>& holder()
{
    static std::unique_ptr<engine::Session> s = fresh();
    return s;
}
} // namespace

engine::Session& session() { return *holder(); }

void resetSession() { holder() = fresh(); }

} // namespace core
