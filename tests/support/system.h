// What the tests need of the operating system beyond running the tool
// (run_tool.h): a deadline for work done in the test's own process, a cap
// on its memory, the file-creation mask, the signals that end a run, and a
// run whose standard error is a terminal. The tests themselves make no
// system call; this is their platform layer.
#ifndef MORVANE_TESTS_SUPPORT_SYSTEM_H_
#define MORVANE_TESTS_SUPPORT_SYSTEM_H_

#include <cstdint>
#include <string>

namespace morvane_test {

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

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_SYSTEM_H_
