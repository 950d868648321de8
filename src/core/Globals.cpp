/*
 * Holds the single Globals object, created on first use.
 */
#include "core/Globals.h"

namespace core {

Globals& globals()
{
    static Globals instance;
    return instance;
}

} // namespace core
