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

Status Refused() { return Status::IoError("the system refused a thread"); }

}  // namespace

Status StartThread(std::function<void()> work, std::thread* thread) {
  if (!Allowed()) {
    ++refusedThreads;
    return Refused();
  }
  // std::thread throws when the system refuses a thread or the memory
  // that hands it its work; neither crosses into the tool.
  try {
    *thread = std::thread(std::move(work));
  } catch (const std::system_error&) {
    return Refused();
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory();
  }
  return Status::Ok();
}

ThreadRefusal::ThreadRefusal(unsigned allowed) {
  refusedThreads = 0;
  allowedThreads = static_cast<long>(allowed);
}

ThreadRefusal::~ThreadRefusal() { allowedThreads = -1; }

unsigned ThreadRefusal::refused() const { return refusedThreads.load(); }

}  // namespace morvane
