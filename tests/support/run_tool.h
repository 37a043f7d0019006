// Runs the real morvane binary in a folder and captures what it prints.
#ifndef MORVANE_TESTS_SUPPORT_RUN_TOOL_H_
#define MORVANE_TESTS_SUPPORT_RUN_TOOL_H_

#include <memory>
#include <string>
#include <vector>

#include "support/system.h"

namespace morvane_test {

// What every run prints first.
constexpr char kBanner[] = "Morvane v1.0.1\n\n";

struct ToolResult {
  std::string out;    // standard output
  std::string err;    // standard error
  int exitCode = -1;  // -1 when the process did not exit normally
  int signal = 0;     // the signal that ended the process; 0 when it exited
  bool timedOut = false;
  long peakResidentKb = 0;  // the most memory the process held, as the system counts it
};

struct RunLimits {
  // A run that lasts longer is killed and reported as a test failure.
  int timeoutSeconds = 120;
  // When not negative, no file can grow past this many bytes: writes beyond
  // fail as on a full disk.
  long long fileSizeLimit = -1;
  // When not negative, the process may have at most this many bytes of
  // address space (`ulimit -v`): allocations and threads beyond it fail.
  // Linux only: elsewhere a run with this set cannot start.
  long long addressSpaceLimit = -1;
  // Runs on one processor, so that a creation deflates on one thread only.
  bool oneProcessor = false;
  // Windows: runs in a new console of its own, as a program started from the
  // file manager does (standard streams stay redirected). Elsewhere a run
  // with this set cannot start.
  bool ownConsole = false;
  // Windows: runs in a console shared with a host that presses Ctrl-C in
  // it on Signal(kSignalInterrupt). Elsewhere signals need no console, and
  // this changes nothing.
  bool consoleEvents = false;
  // When not empty, standard output goes into this file (created anew, or
  // a device) instead of being captured; `out` then holds what the file
  // holds afterwards.
  std::string outputInto;
};

// Runs `morvane args...` with `directory` as its current directory. A run
// that printed a sanitizer report (a leak, a bad access, undefined
// behaviour) in the sanitizer build is reported as a test failure.
ToolResult RunTool(const std::vector<std::string>& args, const std::string& directory,
                   const RunLimits& limits = RunLimits());

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() joined with a relative name.
  std::string operator/(const std::string& name) const { return path_ + kSeparator + name; }

 private:
  std::string path_;
};

// A run of morvane that goes on while the test watches it, as RunTool
// starts it. A run still going when the object goes is killed.
class ToolProcess {
 public:
  ToolProcess(const std::vector<std::string>& args, const std::string& directory,
              const RunLimits& limits = RunLimits());
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // False once the process has ended.
  bool Running();
  void Signal(int signal);
  // Waits for the end, as RunTool does, and reports the run.
  ToolResult Wait();

 private:
  struct Child;  // the running process, as the system knows it

  std::vector<std::string> args_;
  RunLimits limits_;
  TempDir capture_;  // holds the captured output
  std::unique_ptr<Child> child_;
};

// The bytes of the file at `path` (UTF-8); empty when it cannot be read.
std::string Slurp(const std::string& path);

// `text` with every carriage return before a line feed left out: standard
// output in text mode as Linux writes it.
std::string WithLineFeeds(const std::string& text);

namespace detail {
// Fails the test when the run timed out or printed a sanitizer report.
void CheckRun(const std::vector<std::string>& args, const RunLimits& limits,
              const ToolResult& result);
}  // namespace detail

// The names of the regular files below `directory`, relative to it, sorted.
std::vector<std::string> ListFiles(const std::string& directory);

// The names of every file and folder below `directory`, relative to it,
// sorted.
std::vector<std::string> ListEntries(const std::string& directory);

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_RUN_TOOL_H_
