#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/child_posix.h"
#include "support/sds_builder.h"
#include "support/system.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for AddressSanitizer, while Clang answers through __has_feature. That test
// is nested because a preprocessor without __has_feature could not parse it in the same condition.
#define MORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANE_ADDRESS_SANITIZER 1
#endif
#endif

namespace morvane_test {

namespace {

// What the alarm handler prints; only async-signal-safe calls touch it.
std::string deadlineMessage;

void OnDeadline(int) {
  ssize_t ignored = write(2, deadlineMessage.data(), deadlineMessage.size());
  (void)ignored;
  // exit() would run handlers and flush streams, which is not allowed inside a signal handler.
  _exit(1);
}

// Reads `fd` to its end (a pseudo-terminal's end is an error once the other
// side has closed).
std::string ReadAll(int fd) {
  std::string text;
  char piece[4096];
  ssize_t count;
  while ((count = read(fd, piece, sizeof(piece))) > 0) text.append(piece, count);
  return text;
}

}  // namespace

void ArmDeadline(unsigned seconds, const std::string& message, const std::string& label) {
  // The old alarm is cancelled before the message changes, so the handler cannot run on a
  // half-assigned string.
  alarm(0);
  deadlineMessage = message + label;
  signal(SIGALRM, OnDeadline);
  alarm(seconds);
}

void DisarmDeadline() { alarm(0); }

void LimitAddressSpace(uint64_t bytes) {
#ifdef MORVANE_ADDRESS_SANITIZER
  (void)bytes;
#else
  // Lowering the hard limit too means an unprivileged process cannot raise it again; children
  // inherit it.
  rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

void ExitImmediately(int code) { _exit(code); }

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

bool MakeSymbolicLink(const std::string& target, const std::string& path, bool folder) {
  (void)folder;
  return symlink(target.c_str(), path.c_str()) == 0;
}

bool MakeSparseFile(const std::string& path, uint64_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // Growing a file by its length leaves a hole: no block is written.
  bool made = ftruncate(fd, static_cast<off_t>(size)) == 0;
  return close(fd) == 0 && made;
}

bool IgnoresPermissions() { return geteuid() == 0; }

ScopedFileCreationMask::ScopedFileCreationMask(unsigned mask)
    : saved_(umask(static_cast<mode_t>(mask))) {}

ScopedFileCreationMask::~ScopedFileCreationMask() { umask(static_cast<mode_t>(saved_)); }

const int kSignalKill = SIGKILL;
const int kSignalInterrupt = SIGINT;
const int kSignalTerminate = SIGTERM;
const int kSignalHangUp = SIGHUP;
// Exit statuses lie between 0 and 255, so no normal exit matches this.
const int kCtrlCExitCode = -1;

std::string SignalName(int signal) { return strsignal(signal); }

bool PseudoTerminalAvailable() {
  int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) return false;
  close(probe);
  return true;
}

StalledRun RunIntoStalledFifo(const std::string& dir, bool terminal) {
  int errFds[2];
  if (terminal) {
    errFds[0] = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(errFds[0], 0);
    EXPECT_EQ(grantpt(errFds[0]), 0);
    EXPECT_EQ(unlockpt(errFds[0]), 0);
    errFds[1] = open(ptsname(errFds[0]), O_RDWR | O_NOCTTY);
  } else {
    EXPECT_EQ(pipe(errFds), 0);
  }
  EXPECT_GE(errFds[1], 0);
  std::string fifoPath = dir + "/dump";
  EXPECT_EQ(mkfifo(fifoPath.c_str(), 0600), 0);
  // Opening without blocking succeeds before any writer exists; a blocking open would wait here,
  // before the fork.
  int fifo = open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK);
  EXPECT_GE(fifo, 0);

  std::string outPath = dir + "/stdout";
  pid_t child = fork();
  if (child == 0) {
    if (!RedirectInputAndOutput(dir, outPath)) _exit(127);
    dup2(errFds[1], 2);
    ExecTool({"e", "-s", "-o", "dump", "a.sds"});
  }
  // While the parent held this end, the drain thread would never see the end of the stream.
  close(errFds[1]);
  StalledRun run;
  // Standard error is drained in parallel, so that the tool can stall on the FIFO but not on this
  // stream.
  std::thread drain([&] { run.err = ReadAll(errFds[0]); });

  // The first bytes tell that the tool has started copying; then the FIFO
  // stays full, and the tool blocked, for 1.5 s.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char piece[4096];
  while (run.dump.empty() && std::chrono::steady_clock::now() < deadline) {
    // Nothing arrives either because no writer has opened the FIFO (0) or because it is empty
    // (-1); both are retried.
    ssize_t count = read(fifo, piece, sizeof(piece));
    if (count > 0) {
      run.dump.append(piece, count);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // Blocking mode is restored because ReadAll would otherwise stop at the first moment the FIFO is
  // empty.
  fcntl(fifo, F_SETFL, 0);
  run.dump += ReadAll(fifo);
  close(fifo);

  int status = 0;
  waitpid(child, &status, 0);
  drain.join();
  close(errFds[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  run.out = ReadFile(outPath);
  return run;
}

PipedRun RunIntoPipe(const std::vector<std::string>& args, const std::string& dir, int descriptor) {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  std::string outPath = dir + "/stdout";
  pid_t child = fork();
  if (child == 0) {
    if (!RedirectInputAndOutput(dir, outPath)) _exit(127);
    // The read end goes first: it may hold the number the write end is to
    // take.
    close(pipeFds[0]);
    if (dup2(pipeFds[1], descriptor) < 0) _exit(127);
    // If the numbers are equal, dup2 changed nothing and closing would lose the pipe itself.
    if (pipeFds[1] != descriptor) close(pipeFds[1]);
    ExecTool(args);
  }
  close(pipeFds[1]);
  PipedRun run;
  // The pipe ends when the tool does; a tool that hangs is ended.
  ArmDeadline(120, "morvane did not end: ", args.empty() ? "" : args[0]);
  // Reading comes before waiting: a tool blocked on a full pipe would never exit.
  run.piped = ReadAll(pipeFds[0]);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  DisarmDeadline();
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(outPath);
  return run;
}

}  // namespace morvane_test
