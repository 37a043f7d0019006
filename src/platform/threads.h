// Threads that the tool starts beside its own for work that runs at the
// same time (deflating and inflating chunks, writing a file out early).
// The system may refuse a thread: a process short of address space for
// its stack, a limit on the threads of a user. StartThread then says so
// instead of throwing, and its caller goes on with the threads it has, or
// with none.
#ifndef MORVANE_PLATFORM_THREADS_H_
#define MORVANE_PLATFORM_THREADS_H_

#include <functional>
#include <thread>

#include "platform/status.h"

namespace morvane {

// Runs `work` on a new thread, which `*thread` then stands for (and the
// caller joins); with nothing started, IoError when the system refuses
// one, OutOfMemory when the memory that hands the thread its work is
// missing. Either is no failure of the caller, which goes on without it.
[[nodiscard]] Status StartThread(std::function<void()> work, std::thread* thread);

// While one lives, StartThread starts `allowed` threads more and then
// refuses every one, as a system out of room for threads does: how the
// tests run the tool where threads are refused, on every system. One at a
// time, made and ended while the tool starts no thread.
class ThreadRefusal {
 public:
  explicit ThreadRefusal(unsigned allowed = 0);
  ~ThreadRefusal();

  ThreadRefusal(const ThreadRefusal&) = delete;
  ThreadRefusal& operator=(const ThreadRefusal&) = delete;

  // The threads refused so far.
  unsigned refused() const;
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_THREADS_H_
