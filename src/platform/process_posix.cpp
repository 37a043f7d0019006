#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/process.h"

namespace morvane {

uint64_t CurrentProcessId() { return static_cast<uint64_t>(getpid()); }

// Signal 0 is only the check whether a signal could be sent: EPERM means
// the process is there but another user's.
bool ProcessIsRunning(uint64_t id) {
  if (id == 0 || id > static_cast<uint64_t>(INT32_MAX)) return false;
  if (kill(static_cast<pid_t>(id), 0) == 0) return true;
  return errno == EPERM;
}

}  // namespace morvane
