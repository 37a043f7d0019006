#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/interrupt_call.h"

namespace morvane {

namespace {

// The handler only writes a byte into this pipe, which is all a signal
// handler may safely do; the thread that reads it makes the call.
int wakeUp[2] = {-1, -1};

void WakeCaller(int) {
  int saved = errno;
  char byte = 1;
  ssize_t written = write(wakeUp[1], &byte, 1);
  (void)written;
  errno = saved;
}

}  // namespace

Status CallOnInterrupt(InterruptCall call, void* context) {
  if (pipe(wakeUp) != 0) return Status::IoError("no pipe for the interrupt");
  std::thread([call, context] {
    char byte = 0;
    for (;;) {
      ssize_t got = read(wakeUp[0], &byte, 1);
      if (got == 1) {
        call(context);
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        return;
      }
    }
  }).detach();
  struct sigaction action;
  action.sa_handler = WakeCaller;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0) {
    return Status::IoError("the interrupt cannot be caught");
  }
  return Status::Ok();
}

}  // namespace morvane
