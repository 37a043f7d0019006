// The listeners through which an operation tells, the moment the data
// stream meets it, a failure that has words of its own (fault_listener.h):
// as something left out, when the walk goes on without the rest of the
// stream (listing, extraction), or as the end of the run (creation, edits).
#ifndef MORVANE_RESOURCE_IO_FAULT_REPORTS_H_
#define MORVANE_RESOURCE_IO_FAULT_REPORTS_H_

#include "archive/fault_listener.h"
#include "report/reporter.h"

namespace morvane {

// The lines of an archive that does not open: no file there, or none that
// reads as an archive. Every operation that reads one tells it so.
inline void ReportUnopenedArchive(Reporter& reporter, const char* path) {
  reporter.Stopped("Unable open sds \"%s\"!\nCheck that file exists and that it is a valid sds!\n",
                   path);
}

class LeftOutFaults final : public FaultListener {
 public:
  explicit LeftOutFaults(Reporter& reporter) : reporter_(reporter) {}
  void Failed(const Status& status) override { reporter_.LeftOut("%s", status.message().c_str()); }

 private:
  Reporter& reporter_;
};

class StoppingFaults final : public FaultListener {
 public:
  explicit StoppingFaults(Reporter& reporter) : reporter_(reporter) {}
  void Failed(const Status& status) override { reporter_.Stopped("%s", status.message().c_str()); }

 private:
  Reporter& reporter_;
};

}  // namespace morvane

#endif  // MORVANE_RESOURCE_IO_FAULT_REPORTS_H_
