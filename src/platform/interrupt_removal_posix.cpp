#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/interrupt_removal.h"
#include "platform/interrupt_slots.h"

namespace morvane {

namespace {

// Read by the signal handler, which touches nothing else but unlink.
InterruptSlots<char> slots;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[sizeof(kSignals) / sizeof(kSignals[0])];

void RemoveAndRedeliver(int signal) {
  int savedErrno = errno;
  slots.ForEachArmed([](const char* path) { unlink(path); });
  // The signal stays blocked while this handler runs; raised again under
  // the action that was there before, it ends the process (or reaches the
  // handler that was installed) as soon as the handler returns.
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    if (kSignals[i] == signal) sigaction(signal, &previous[i], nullptr);
  }
  raise(signal);
  errno = savedErrno;
}

// A signal that the process was started to ignore (nohup, a background
// job) stays ignored.
bool InstallHandlers() {
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    if (sigaction(kSignals[i], nullptr, &previous[i]) != 0) continue;
    if ((previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = RemoveAndRedeliver;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    sigaction(kSignals[i], &action, nullptr);
  }
  return true;
}

}  // namespace

int RemoveOnInterrupt(const char* path) {
  static const bool installed = InstallHandlers();
  (void)installed;
  return slots.Take(path, strlen(path));
}

void ForgetOnInterrupt(int registration) { slots.Release(registration); }

}  // namespace morvane
