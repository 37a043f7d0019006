/*
 * One thread sleeps on a condition variable until the deadline passes, then ends the process.
 * Callers change the state under the mutex and notify, so that the thread looks at it again.
 */
#include "support/watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace morvane_test {

Watchdog::Watchdog() : thread_([this] { Run(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void Watchdog::Arm(int seconds, const std::string& label) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = true;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    label_ = label;
  }
  changed_.notify_one();
}

void Watchdog::Disarm() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }
  changed_.notify_one();
}

void Watchdog::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    // A timeout alone is not enough: Arm or Disarm may take the mutex before the wait gets it
    // back, so flag and clock are read again.
    if (!armed_) {
      changed_.wait(lock);
    } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
               std::chrono::steady_clock::now() >= deadline_) {
      fprintf(stderr, "case did not end: %s\n", label_.c_str());
      fflush(stderr);
      std::_Exit(1);
    }
  }
}

}  // namespace morvane_test
