// A console for one run of the tool that the tests can press Ctrl-C in.
// The test programs run without a console, and Windows delivers a console
// control event only to the processes attached to the console it comes
// from, so this host is started in a console of its own, starts the tool
// in the same console and, when the test sets its event, sends Ctrl-C to
// every process of the console, keeping itself alive.
//
// Usage: morvane_console_host EVENT-NAME TOOL-COMMAND-LINE
// Exits with the tool's exit code; 120 when the tool cannot be started.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <string>

namespace {

BOOL WINAPI KeepRunning(DWORD event) {
  (void)event;
  return TRUE;
}

constexpr UINT kCannotStart = 120;

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count != 3) return kCannotStart;
  HANDLE interrupt = OpenEventW(SYNCHRONIZE, FALSE, args[1]);
  if (interrupt == nullptr) return kCannotStart;
  SetConsoleCtrlHandler(KeepRunning, TRUE);

  // The tool goes when the host goes, also when the test kills the host.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
  limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job != nullptr) {
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof(limit));
  }

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = args[2];
  PROCESS_INFORMATION tool = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &tool)) {
    return kCannotStart;
  }
  if (job != nullptr) AssignProcessToJobObject(job, tool.hProcess);
  ResumeThread(tool.hThread);
  CloseHandle(tool.hThread);

  HANDLE waited[2] = {tool.hProcess, interrupt};
  if (WaitForMultipleObjects(2, waited, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    WaitForSingleObject(tool.hProcess, INFINITE);
  }
  DWORD code = kCannotStart;
  GetExitCodeProcess(tool.hProcess, &code);
  return static_cast<int>(code);
}
