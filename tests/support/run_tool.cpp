#include "support/run_tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace morvane_test {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits for the child; kills it when it is still running after `seconds`.
// False when it had to be killed. `usage` receives what the child used.
bool WaitFor(pid_t child, int seconds, int* status, struct rusage* usage) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto pause = std::chrono::microseconds(50);
  while (wait4(child, status, WNOHANG, usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      wait4(child, status, 0, usage);
      return false;
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(5)) pause *= 2;
  }
  return true;
}

// AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer all report
// on standard error; the tool itself writes nothing there.
bool HasSanitizerReport(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos ||
         err.find("runtime error:") != std::string::npos;
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args, const std::string& directory,
                   const RunLimits& limits) {
  return ToolProcess(args, directory, limits).Wait();
}

namespace {

// Keeps the child on the first processor it may run on.
void UseOneProcessor() {
  cpu_set_t set;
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
    : args_(args), limits_(limits) {
  std::string outPath = capture_ / "stdout";
  std::string errPath = capture_ / "stderr";
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(directory.c_str()) != 0) _exit(127);
    if (limits.fileSizeLimit >= 0) {
      // Writes past the limit then fail with EFBIG instead of ending the process.
      struct rlimit size = {static_cast<rlim_t>(limits.fileSizeLimit),
                            static_cast<rlim_t>(limits.fileSizeLimit)};
      signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(127);
    }
    if (limits.oneProcessor) UseOneProcessor();
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    std::string binary = MORVANE_BINARY;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
}

ToolProcess::~ToolProcess() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
}

bool ToolProcess::Running() {
  struct rusage usage = {};
  if (!ended_ && wait4(pid_, &status_, WNOHANG, &usage) == pid_) {
    ended_ = true;
    peakResidentKb_ = usage.ru_maxrss;
  }
  return !ended_;
}

void ToolProcess::Signal(int signal) {
  if (!ended_) kill(pid_, signal);
}

ToolResult ToolProcess::Wait() {
  ToolResult result;
  if (!ended_) {
    struct rusage usage = {};
    result.timedOut = !WaitFor(pid_, limits_.timeoutSeconds, &status_, &usage);
    peakResidentKb_ = usage.ru_maxrss;
  }
  ended_ = true;
  result.out = Slurp(capture_ / "stdout");
  result.err = Slurp(capture_ / "stderr");
  result.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  result.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  result.peakResidentKb = peakResidentKb_;
  std::string command = "morvane";
  for (const std::string& arg : args_) command += " " + arg;
  if (result.timedOut) {
    ADD_FAILURE() << command << ": killed after " << limits_.timeoutSeconds << " s";
  }
  if (HasSanitizerReport(result.err)) ADD_FAILURE() << command << ":\n" << result.err;
  return result;
}

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/morvane-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ListFiles(const std::string& directory) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files.push_back(std::filesystem::relative(entry.path(), directory).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ListEntries(const std::string& directory) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    entries.push_back(std::filesystem::relative(entry.path(), directory).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace morvane_test
