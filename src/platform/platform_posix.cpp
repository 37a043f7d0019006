/*
 * Answers for POSIX what platform.h leaves to each system: paths by their bytes alone, terminal
 * and processors by asking the system.
 */
#include <sched.h>
#include <unistd.h>

#include "platform/platform.h"

namespace morvane {

bool IsPathSeparator(char c) { return c == kPathSeparator; }

bool IsAbsolutePath(const char* path) { return path[0] == kPathSeparator; }

size_t PathRootLength(const std::string& path) {
  return !path.empty() && path[0] == kPathSeparator ? 1 : 0;
}

std::string HoldableFileName(const std::string& component) { return component; }

size_t FileNameLength(const char*, size_t bytes) { return bytes; }

std::string FileNameKey(const std::string& name) { return name; }

bool IsTerminal(StandardStream stream) {
  // isatty gives 0 on errors too, so a closed stream counts as no terminal.
  return isatty(stream == StandardStream::kError ? STDERR_FILENO : STDOUT_FILENO) == 1;
}

unsigned AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // This fails when the kernel's mask is larger than cpu_set_t.
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace morvane
