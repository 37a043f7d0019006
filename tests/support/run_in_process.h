// Runs the tool inside the test, on a file system the test hands it (one
// in memory, or one that fails the calls the test names), and captures
// what it prints: the way to stage a full disk or a failing call on every
// system.
#ifndef MORVANE_TESTS_SUPPORT_RUN_IN_PROCESS_H_
#define MORVANE_TESTS_SUPPORT_RUN_IN_PROCESS_H_

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace morvane_test {

struct InProcessResult {
  std::string out;  // standard output: every message, the banner first (but under -j)
  std::string err;  // standard error: the messages of a run that lists JSON Lines
  int exitCode = -1;
};

// `morvane args...` as the entry point runs it, on `files`.
InProcessResult RunInProcess(const std::vector<std::string>& args, morvane::FileSystem& files);

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_RUN_IN_PROCESS_H_
