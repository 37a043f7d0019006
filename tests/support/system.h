// What the tests need of the operating system beyond running the tool
// (run_tool.h): a deadline for work done in the test's own process, a cap
// on its memory, the file-creation mask, the signals that end a run, a run
// whose standard error is a terminal, and paths and text files as the
// system spells them. The tests themselves make no system call; this is
// their platform layer, with one implementation per family of systems.
#ifndef MORVANE_TESTS_SUPPORT_SYSTEM_H_
#define MORVANE_TESTS_SUPPORT_SYSTEM_H_

#include <cstdint>
#include <string>
#include <vector>

// Skips the current test on Windows, where the mechanism it needs does not
// exist; `reason` is printed with the skip.
#ifdef _WIN32
#define MORVANE_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << reason
#else
#define MORVANE_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

namespace morvane_test {

// The separator the tool joins paths with.
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// `path` with every '/' as kSeparator: a path as the tool prints it.
std::string Native(const std::string& path);

// The bytes of a file that `text` was written into in text mode: every
// line feed as a carriage return and a line feed on Windows.
std::string TextFileBytes(const std::string& text);

// Makes a symbolic link at `path` whose text is `target` ('/' separates
// its parts on every system), to a folder when `folder` (Windows tells the
// two kinds apart). False when the system refuses, as Windows does without
// the privilege.
bool MakeSymbolicLink(const std::string& target, const std::string& path, bool folder);

// Makes a FIFO at `path`; false where the system has none (Windows).
bool MakeFifo(const std::string& path);

// Makes a file of `size` zero bytes at `path` that takes next to no room
// on the disk (a sparse file) where the file system allows it, so that a
// test can hand the tool a source of gigabytes. False when it cannot be
// made.
bool MakeSparseFile(const std::string& path, uint64_t size);

// True when file permissions do not hold for this process (root).
bool IgnoresPermissions();

// Ends the process with exit code 1 and "<message><label>" on standard
// error unless DisarmDeadline comes within `seconds`. A new deadline
// replaces the one before.
void ArmDeadline(unsigned seconds, const std::string& message, const std::string& label);
void DisarmDeadline();

// Lets the process have at most `bytes` of address space, so that a huge
// allocation fails; does nothing under AddressSanitizer, which reserves far
// more than that for itself.
void LimitAddressSpace(uint64_t bytes);

// Ends the process at once with `code`, as a death test's child does,
// without running the handlers of exit().
[[noreturn]] void ExitImmediately(int code);

// Sets the mask that new files' permissions lose while it lives.
class ScopedFileCreationMask {
 public:
  explicit ScopedFileCreationMask(unsigned mask);
  ~ScopedFileCreationMask();
  ScopedFileCreationMask(const ScopedFileCreationMask&) = delete;
  ScopedFileCreationMask& operator=(const ScopedFileCreationMask&) = delete;

 private:
  unsigned saved_;
};

// The signals the tests send to a run (ToolProcess::Signal).
extern const int kSignalKill;
extern const int kSignalInterrupt;
extern const int kSignalTerminate;
extern const int kSignalHangUp;
// The exit code of a run that Ctrl-C in its console ended (Windows'
// STATUS_CONTROL_C_EXIT); elsewhere an interrupt ends a run by its signal.
extern const int kCtrlCExitCode;
// "Killed", "Interrupt", ...
std::string SignalName(int signal);

// A run of the tool whose output file is a FIFO that the test leaves
// unread for a while.
struct StalledRun {
  std::string out;   // standard output
  std::string err;   // standard error
  std::string dump;  // what came through the FIFO
};

// True when the machine gives the test a pseudo-terminal.
bool PseudoTerminalAvailable();

// Runs `morvane e -s -o dump a.sds` in `dir` with standard error on a
// pseudo-terminal (`terminal`) or a pipe, and reads the dump only 1.5 s
// after its first bytes came.
StalledRun RunIntoStalledFifo(const std::string& dir, bool terminal);

// A run of the tool with a pipe among its open files, as a shell's process
// substitution gives one ("/dev/fd/63").
struct PipedRun {
  std::string out;    // standard output
  std::string piped;  // what came through the pipe
  int exitCode = -1;  // -1 when the process did not exit normally
};

// Runs `morvane args...` in `dir` with the write end of a pipe as its open
// file `descriptor` (2: standard error, whose other output then goes into
// the pipe too), and reads the pipe to its end.
PipedRun RunIntoPipe(const std::vector<std::string>& args, const std::string& dir, int descriptor);

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_SYSTEM_H_
