#include <windows.h>

#include "platform/process.h"

namespace morvane {

uint64_t CurrentProcessId() { return GetCurrentProcessId(); }

// A process that ended lives on as an object while anyone holds a handle
// of it, so its exit code says whether it still runs.
bool ProcessIsRunning(uint64_t id) {
  if (id == 0 || id > 0xFFFFFFFFu) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

}  // namespace morvane
