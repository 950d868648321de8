/*
 * Leaves through _exit when an environment variable equals the given name; otherwise does nothing.
 */
#include "core/startup/StopPoint.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace core {

void stopPoint(const char* name)
{
    const char* wanted = std::getenv("QUORVEL_STOP_AT");
    if (wanted && std::strcmp(wanted, name) == 0) _exit(kStoppedExitCode);
}

} // namespace core
