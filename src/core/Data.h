#pragma once
// The application's one data session: every table, cursor and container the program has open.
#include "engine/Session.h"

namespace core {

engine::Session& session();
// Replaces the session by a fresh one (closing everything the old one had open).
void resetSession();

} // namespace core
