#include "platform/threads.h"

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace morvane {

namespace {

// The threads a ThreadRefusal still lets start; a negative count while
// none lives. Threads may start threads, so the count is shared safely.
std::atomic<long> allowedThreads{-1};
std::atomic<unsigned> refusedThreads{0};

// Takes one thread from the allowance; false when it is spent.
bool Allowed() {
  long allowed = allowedThreads.load();
  while (allowed >= 0) {
    if (allowed == 0) return false;
    if (allowedThreads.compare_exchange_weak(allowed, allowed - 1)) return true;
  }
  return true;
}

}  // namespace

bool StartThread(std::function<void()> work, std::thread* thread) {
  if (!Allowed()) {
    ++refusedThreads;
    return false;
  }
  // std::thread throws when the system refuses a thread or the memory
  // that hands it its work; neither crosses into the tool.
  try {
    *thread = std::thread(std::move(work));
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

ThreadRefusal::ThreadRefusal(unsigned allowed) {
  refusedThreads = 0;
  allowedThreads = static_cast<long>(allowed);
}

ThreadRefusal::~ThreadRefusal() { allowedThreads = -1; }

unsigned ThreadRefusal::refused() const { return refusedThreads.load(); }

}  // namespace morvane
