// Ends the test program when a case runs longer than it may: a hang in the
// code under test shows as a failure that names the case, not as a test run
// that never ends. A thread of its own watches the time, on every system.
#ifndef MORVANE_TESTS_SUPPORT_WATCHDOG_H_
#define MORVANE_TESTS_SUPPORT_WATCHDOG_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace morvane_test {

class Watchdog {
 public:
  Watchdog();
  // Stops watching.
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // From now on the process ends, with `label` on standard error and exit
  // status 1, unless Arm or Disarm is called within `seconds`.
  void Arm(int seconds, const std::string& label);
  void Disarm();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::string label_;
  std::thread thread_;
};

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_WATCHDOG_H_
