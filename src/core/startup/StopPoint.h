#pragma once
// Named points of a start at which the process can be made to end at once, as a crash or a
// power cut would end it: when the environment variable QUORVEL_STOP_AT holds the point's name,
// the process ends there with the exit code kStoppedExitCode, without closing or flushing
// anything. Tests use it to interrupt a start at a chosen moment.
namespace core {

inline constexpr int kStoppedExitCode = 86;

void stopPoint(const char* name);

} // namespace core
