// A FaultListener that keeps what it is told, for tests of the archive and
// chunk code.
#ifndef MORVANE_TESTS_SUPPORT_RECORDING_FAULTS_H_
#define MORVANE_TESTS_SUPPORT_RECORDING_FAULTS_H_

#include <string>

#include "archive/fault_listener.h"

namespace morvane_test {

class RecordingFaults final : public morvane::FaultListener {
 public:
  void Failed(const morvane::Status& status) override {
    text_ += status.message();
    ++count_;
  }

  // Every message told so far, in order.
  const std::string& text() const { return text_; }
  int count() const { return count_; }

 private:
  std::string text_;
  int count_ = 0;
};

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_RECORDING_FAULTS_H_
