#include <gtest/gtest.h>
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/wide_text_windows.h"
#include "support/run_tool.h"

namespace morvane_test {

// The child as the system knows it.
struct ToolProcess::Child {
  HANDLE process = nullptr;
  bool ended = false;
  HANDLE interrupt = nullptr;  // set: the console host presses Ctrl-C
};

namespace {

std::wstring Wide(const std::string& text) {
  morvane::Result<std::wstring> wide = morvane::WideFromUtf8(text.c_str());
  if (!wide.ok()) throw std::runtime_error("not UTF-8: " + text);
  return wide.value();
}

// morvane.exe and the console host are built next to the test programs.
std::wstring BuiltProgram(const wchar_t* name) {
  wchar_t own[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path(own, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// One argument as CommandLineToArgvW and the C library read it back.
void AppendQuoted(const std::wstring& argument, std::wstring* line) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    *line += argument;
    return;
  }
  *line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    line->append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    *line += c;
  }
  line->append(backslashes * 2, L'\\');
  *line += L'"';
}

HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

constexpr int kStartAttempts = 4;

// Starts the tool suspended, its standard output and error into the
// capture folder and its input from NUL. False, with the system's error
// code, when the files or the process cannot be had.
bool StartSuspended(const std::wstring& binary, std::wstring* line, const std::wstring& folder,
                    const TempDir& capture, const std::string& output, DWORD flags,
                    PROCESS_INFORMATION* started, DWORD* error) {
  HANDLE out = InheritableFile(Wide(output), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = InheritableFile(Wide(capture / "stderr"), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  bool ok = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
            in != INVALID_HANDLE_VALUE &&
            CreateProcessW(binary.c_str(), &(*line)[0], nullptr, nullptr, TRUE,
                           CREATE_SUSPENDED | flags, nullptr, folder.c_str(), &startup, started);
  if (!ok) *error = GetLastError();
  for (HANDLE handle : {out, err, in}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  return ok;
}

// The first processor this process may run on, alone.
DWORD_PTR OneProcessor() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  return process & (~process + 1);
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, const std::string& directory,
                         const RunLimits& limits)
    : args_(args), limits_(limits), child_(new Child) {
  if (limits.fileSizeLimit >= 0) {
    throw std::runtime_error("Windows has no limit of the size of a file a process writes");
  }
  if (limits.addressSpaceLimit >= 0) {
    throw std::runtime_error("Windows has no limit of the address space of a process");
  }
  std::wstring binary = BuiltProgram(L"morvane.exe");
  std::wstring line;
  AppendQuoted(binary, &line);
  for (const std::string& arg : args) {
    line += L' ';
    AppendQuoted(Wide(arg), &line);
  }
  DWORD flags = limits.ownConsole ? CREATE_NEW_CONSOLE : 0;
  if (limits.consoleEvents) {
    // The host, in a console of its own, runs the tool in that console.
    static unsigned counter = 0;
    std::wstring event = L"Local\\morvane-interrupt-" + std::to_wstring(GetCurrentProcessId()) +
                         L"-" + std::to_wstring(++counter);
    child_->interrupt = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    if (child_->interrupt == nullptr) throw std::runtime_error("CreateEventW failed");
    std::wstring toolLine = line;
    binary = BuiltProgram(L"morvane_console_host.exe");
    line.clear();
    AppendQuoted(binary, &line);
    line += L' ' + event + L' ';
    AppendQuoted(toolLine, &line);
    flags = CREATE_NEW_CONSOLE;
  }
  PROCESS_INFORMATION started = {};
  std::wstring folder = Wide(directory);
  // Under a loaded Wine the start of a process now and then fails for a
  // moment; a few tries with a pause keep that from failing a test.
  DWORD error = 0;
  bool ok = false;
  for (int attempt = 1; attempt <= kStartAttempts && !ok; ++attempt) {
    if (attempt > 1) Sleep(200 * attempt);
    ok = StartSuspended(binary, &line, folder, capture_,
                        limits.outputInto.empty() ? capture_ / "stdout" : limits.outputInto, flags,
                        &started, &error);
  }
  if (!ok) throw std::runtime_error("CreateProcessW failed, error " + std::to_string(error));
  if (limits.oneProcessor) SetProcessAffinityMask(started.hProcess, OneProcessor());
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  child_->process = started.hProcess;
}

ToolProcess::~ToolProcess() {
  if (!child_->ended) {
    TerminateProcess(child_->process, 1);
    WaitForSingleObject(child_->process, INFINITE);
  }
  CloseHandle(child_->process);
  if (child_->interrupt != nullptr) CloseHandle(child_->interrupt);
}

bool ToolProcess::Running() {
  if (!child_->ended && WaitForSingleObject(child_->process, 0) == WAIT_OBJECT_0) {
    child_->ended = true;
  }
  return !child_->ended;
}

// Windows has no signals. An interrupt is Ctrl-C pressed in the console
// that the run shares with its host; every other signal, and an interrupt
// of a run without a host, ends the process as a kill would.
void ToolProcess::Signal(int signal) {
  if (child_->ended) return;
  if (signal == kSignalInterrupt && child_->interrupt != nullptr) {
    SetEvent(child_->interrupt);
    return;
  }
  TerminateProcess(child_->process, 1);
}

ToolResult ToolProcess::Wait() {
  ToolResult result;
  if (!child_->ended) {
    DWORD waited =
        WaitForSingleObject(child_->process, static_cast<DWORD>(limits_.timeoutSeconds) * 1000);
    if (waited != WAIT_OBJECT_0) {
      result.timedOut = true;
      TerminateProcess(child_->process, 1);
      WaitForSingleObject(child_->process, INFINITE);
    }
  }
  child_->ended = true;
  DWORD code = 0;
  GetExitCodeProcess(child_->process, &code);
  PROCESS_MEMORY_COUNTERS memory = {};
  if (GetProcessMemoryInfo(child_->process, &memory, sizeof(memory))) {
    result.peakResidentKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  }
  result.exitCode = result.timedOut ? -1 : static_cast<int>(code);
  // Standard output is written in text mode; the tests compare it as Linux
  // writes it.
  result.out =
      WithLineFeeds(Slurp(limits_.outputInto.empty() ? capture_ / "stdout" : limits_.outputInto));
  result.err = WithLineFeeds(Slurp(capture_ / "stderr"));
  detail::CheckRun(args_, limits_, result);
  return result;
}

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  std::string folder = morvane::Utf8FromWide(base, length);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = folder + "morvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(++counter);
    if (CreateDirectoryW(Wide(candidate).c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("CreateDirectoryW failed");
}

}  // namespace morvane_test
