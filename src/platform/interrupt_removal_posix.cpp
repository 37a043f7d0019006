#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/interrupt_removal.h"

namespace morvane {

namespace {

// The signal handler may run at any moment on any thread, so it touches
// nothing but these fixed slots: no allocation, no lock, only unlink.
constexpr int kSlots = 8;
constexpr size_t kMaxPath = 4096;

struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<bool> armed{false};  // path holds a file to remove
  char path[kMaxPath];
};

Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[sizeof(kSignals) / sizeof(kSignals[0])];

void RemoveAndRedeliver(int signal) {
  int savedErrno = errno;
  for (Slot& slot : slots) {
    if (slot.armed.load()) unlink(slot.path);
  }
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
  size_t length = strlen(path);
  if (length >= kMaxPath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!slots[i].taken.compare_exchange_strong(expected, true)) continue;
    memcpy(slots[i].path, path, length + 1);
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
