#include <windows.h>

#include "platform/interrupt_call.h"

namespace morvane {

namespace {

InterruptCall registeredCall = nullptr;
void* registeredContext = nullptr;

// Windows runs the console's control handler on a thread of its own, so
// the call is made right there. Other events (the window closed, logging
// off) go on to the default handler, which ends the process.
BOOL WINAPI CallRegistered(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  registeredCall(registeredContext);
  return TRUE;
}

}  // namespace

Status CallOnInterrupt(InterruptCall call, void* context) {
  registeredCall = call;
  registeredContext = context;
  if (SetConsoleCtrlHandler(CallRegistered, TRUE) == 0) {
    return Status::IoError("the interrupt cannot be caught");
  }
  return Status::Ok();
}

}  // namespace morvane
