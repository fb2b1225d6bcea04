#pragma once

// A server the tests start for themselves that says when it is ready by writing one line
// (an address, a display number) to its descriptor 3: dbus-daemon --print-address=3,
// Xvfb -displayfd 3.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace ywf::test {

// Starts `argv` (its first word looked up on PATH) with a pipe at its descriptor 3 and
// returns the first line it writes there, without the newline; `pid` is the child's. The
// child ends with the test process, should that die first. nullopt, with a reason on
// stderr, when it could not start or wrote no line within 20 seconds.
std::optional<std::string> startReportingChild(const std::vector<std::string>& argv, pid_t& pid);

// Ends a child started above (SIGTERM) and waits for it; nothing for a pid <= 0.
void stopChild(pid_t pid);

}  // namespace ywf::test
