#include <windows.h>

#include <string>

#include "platform/interrupt_removal.h"
#include "platform/interrupt_slots.h"
#include "platform/wide_text_windows.h"

namespace morvane {

namespace {

// Read by the console's control handler, which runs on a thread of its
// own at any moment.
InterruptSlots<wchar_t> slots;

// Ctrl-C, Ctrl-Break, the console window closed, the user logging off or
// the system shutting down. The files are opened with delete sharing, so
// removing them works while they are still open; they vanish when the
// process ends. Ctrl-C and Ctrl-Break then end the process with the code
// Windows gives a run they end (Wine's default handler would exit with 0,
// as if the run had succeeded); every other event goes on to the default
// handler, which ends the process as it would have.
BOOL WINAPI RemoveRegisteredFiles(DWORD event) {
  slots.ForEachArmed([](const wchar_t* path) { DeleteFileW(path); });
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
  return FALSE;
}

}  // namespace

int RemoveOnInterrupt(const char* path) {
  static const bool installed = SetConsoleCtrlHandler(RemoveRegisteredFiles, TRUE) != 0;
  (void)installed;
  Result<std::wstring> wide = SystemPath(path);
  if (!wide.ok()) return -1;
  return slots.Take(wide.value().c_str(), wide.value().size());
}

void ForgetOnInterrupt(int registration) { slots.Release(registration); }

}  // namespace morvane
