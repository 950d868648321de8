#include "core/Data.h"

#include <memory>

namespace core {
namespace {
std::unique_ptr<engine::Session>& holder()
{
    static std::unique_ptr<engine::Session> s = std::make_unique<engine::Session>();
    return s;
}
} // namespace

engine::Session& session() { return *holder(); }

void resetSession() { holder() = std::make_unique<engine::Session>(); }

} // namespace core
