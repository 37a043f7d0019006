// How an edit of `u` names what it changes: "#N" (digits only) is the N-th
// resource counted from 0 in archive order; any other name is matched in
// full against each resource's descriptor name, against the stored name of
// a sound, audio sector or memory file, and against the stored name of
// each file of a script directory. Names refer to the archive as read.
#ifndef MORVANE_TRANSFER_RESOURCE_NAMES_H_
#define MORVANE_TRANSFER_RESOURCE_NAMES_H_

#include <cstddef>
#include <vector>

#include "report/reporter.h"
#include "transfer/archive_contents.h"

namespace morvane {

// What a name found: a whole resource, or one file of a script directory.
struct EditTarget {
  static constexpr size_t kWholeResource = static_cast<size_t>(-1);
  size_t entry = 0;
  size_t file = kWholeResource;  // index into the entry's script records
  bool whole() const { return file == kWholeResource; }
};

// The one target `name` names. False after the message when it names
// none ("No resource named ...") or several ("Name ... matches %u
// resources; choose one with #N!"); a resource whose descriptor name and
// stored name both match counts once.
[[nodiscard]] bool FindTarget(const std::vector<OldEntry>& entries, const char* name,
                              EditTarget* found, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_TRANSFER_RESOURCE_NAMES_H_
