// Where the data stream tells of a failure at the moment it meets one. The
// archive and chunk code print nothing: they hand the listener a Status
// whose message is the line the user reads, and the operation that owns
// the listener prints it. Told then, the line stands where the failure
// happened, amid the lines of a listing or between the messages of the
// resources being built, and nowhere else.
#ifndef MORVANE_ARCHIVE_FAULT_LISTENER_H_
#define MORVANE_ARCHIVE_FAULT_LISTENER_H_

#include "platform/status.h"

namespace morvane {

class FaultListener {
 public:
  virtual ~FaultListener() = default;

  // Told once for each failure; `status` is not ok and its message is
  // never empty.
  virtual void Failed(const Status& status) = 0;
};

// For a walk whose faults are judged by how it ends, or told by a later
// step that meets them again, not as they are met.
class IgnoredFaults final : public FaultListener {
 public:
  void Failed(const Status&) override {}
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_FAULT_LISTENER_H_
