/*
 * Starts the tool as a forked child with its streams sent to files, and collects exit status and
 * memory use through wait4. The constructor forks and sets the limits in the child; Running,
 * Signal, Wait and the destructor then work on the shared Child record. Its `ended` flag keeps
 * them from waiting for the child twice.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "support/child_posix.h"
#include "support/run_tool.h"

namespace morvane_test {

// The child as the system knows it.
struct ToolProcess::Child {
  pid_t pid = -1;
  // True once the child has been waited for. The system may then give its pid to another process,
  // so neither kill nor wait may use it any more.
  bool ended = false;
  int status = 0;
  long peakResidentKb = 0;
};

namespace {

// Waits for the child; kills it when it is still running after `seconds`.
// False when it had to be killed. `usage` receives what the child used.
bool WaitFor(pid_t child, int seconds, int* status, struct rusage* usage) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The pause doubles from 50 microseconds up to 6.4 milliseconds, so short runs are noticed at
  // once and long ones cost little polling.
  auto pause = std::chrono::microseconds(50);
  while (wait4(child, status, WNOHANG, usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // This blocking wait collects the killed child, so that no zombie stays behind and `status`
      // and `usage` are filled.
      wait4(child, status, 0, usage);
      return false;
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(5)) pause *= 2;
  }
  return true;
}

// Keeps the child on the first processor it may run on.
void UseOneProcessor() {
  cpu_set_t set;
  // Process 0 is the caller, here the forked child. It leaves by _exit, which skips the exit
  // handlers and stream buffers copied from the test.
  if (sched_getaffinity(0, sizeof(set), &set) != 0) _exit(127);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof(set), &set) != 0) _exit(127);
    return;
  }
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, const std::string& directory,
                         const RunLimits& limits)
    : args_(args), limits_(limits), child_(new Child) {
  if (limits.ownConsole) throw std::runtime_error("only Windows gives a process a console");
  std::string outPath = limits.outputInto.empty() ? capture_ / "stdout" : limits.outputInto;
  std::string errPath = capture_ / "stderr";
  child_->pid = fork();
  if (child_->pid < 0) throw std::runtime_error("fork failed");
  if (child_->pid == 0) {
    // The files are opened before chdir, so a relative `outputInto` counts from the test's own
    // folder, where Wait reads it too.
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(directory.c_str()) != 0) _exit(127);
    if (limits.fileSizeLimit >= 0) {
      // Writes past the limit then fail with EFBIG instead of ending the process.
      struct rlimit size = {static_cast<rlim_t>(limits.fileSizeLimit),
                            static_cast<rlim_t>(limits.fileSizeLimit)};
      // An ignored signal stays ignored across exec, so this reaches the tool.
      signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(127);
    }
    if (limits.addressSpaceLimit >= 0) {
      struct rlimit space = {static_cast<rlim_t>(limits.addressSpaceLimit),
                             static_cast<rlim_t>(limits.addressSpaceLimit)};
      if (setrlimit(RLIMIT_AS, &space) != 0) _exit(127);
    }
    if (limits.oneProcessor) UseOneProcessor();
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    ExecTool(args);
  }
}

ToolProcess::~ToolProcess() {
  if (!child_->ended) {
    kill(child_->pid, SIGKILL);
    waitpid(child_->pid, &child_->status, 0);
  }
}

bool ToolProcess::Running() {
  struct rusage usage = {};
  // wait4 returns 0 while the child runs; only its pid means that it has ended and that `status`
  // and `usage` are set.
  if (!child_->ended && wait4(child_->pid, &child_->status, WNOHANG, &usage) == child_->pid) {
    child_->ended = true;
    child_->peakResidentKb = usage.ru_maxrss;
  }
  return !child_->ended;
}

void ToolProcess::Signal(int signal) {
  if (!child_->ended) kill(child_->pid, signal);
}

ToolResult ToolProcess::Wait() {
  ToolResult result;
  if (!child_->ended) {
    struct rusage usage = {};
    result.timedOut = !WaitFor(child_->pid, limits_.timeoutSeconds, &child_->status, &usage);
    child_->peakResidentKb = usage.ru_maxrss;
  }
  child_->ended = true;
  result.out = Slurp(limits_.outputInto.empty() ? capture_ / "stdout" : limits_.outputInto);
  result.err = Slurp(capture_ / "stderr");
  int status = child_->status;
  // An exit with 3 gives exitCode 3 and signal 0; an end by SIGKILL gives exitCode -1 and signal
  // 9.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.peakResidentKb = child_->peakResidentKb;
  detail::CheckRun(args_, limits_, result);
  return result;
}

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/morvane-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable copy with a terminating
  // null.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

}  // namespace morvane_test
