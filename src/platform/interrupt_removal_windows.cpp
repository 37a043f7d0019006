#include <windows.h>

#include <atomic>
#include <cwchar>
#include <string>

#include "platform/interrupt_removal.h"
#include "platform/wide_text_windows.h"

namespace morvane {

namespace {

// The console's control handler runs on a thread of its own at any moment,
// so it touches nothing but these fixed slots: no allocation, no lock.
constexpr int kSlots = 8;
constexpr size_t kMaxPath = 4096;

struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<bool> armed{false};  // path holds a file to remove
  wchar_t path[kMaxPath];
};

Slot slots[kSlots];

// Ctrl-C, Ctrl-Break, the console window closed, the user logging off or
// the system shutting down. The files are opened with delete sharing, so
// removing them works while they are still open; they vanish when the
// process ends. Ctrl-C and Ctrl-Break then end the process with the code
// Windows gives a run they end (Wine's default handler would exit with 0,
// as if the run had succeeded); every other event goes on to the default
// handler, which ends the process as it would have.
BOOL WINAPI RemoveRegisteredFiles(DWORD event) {
  for (Slot& slot : slots) {
    if (slot.armed.load()) DeleteFileW(slot.path);
  }
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
  return FALSE;
}

}  // namespace

int RemoveOnInterrupt(const char* path) {
  static const bool installed = SetConsoleCtrlHandler(RemoveRegisteredFiles, TRUE) != 0;
  (void)installed;
  std::wstring wide;
  if (!WideFromUtf8(path, &wide) || wide.size() >= kMaxPath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!slots[i].taken.compare_exchange_strong(expected, true)) continue;
    wmemcpy(slots[i].path, wide.c_str(), wide.size() + 1);
    slots[i].armed.store(true);
    return i;
  }
  return -1;
}

void ForgetOnInterrupt(int registration) {
  if (registration < 0 || registration >= kSlots) return;
  slots[registration].armed.store(false);
  slots[registration].taken.store(false);
}

}  // namespace morvane
