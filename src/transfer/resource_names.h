// How an edit of `u` names what it changes: "#N" (digits only) is the N-th
// resource counted from 0 in archive order; any other name is matched in
// full against each resource's descriptor name, against the stored name of
// a sound, audio sector or memory file, and against the stored name of
// each file of a script directory. Names refer to the archive as read.
#ifndef MORVANE_TRANSFER_RESOURCE_NAMES_H_
#define MORVANE_TRANSFER_RESOURCE_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/status.h"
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

// Every name the entries answer to, sorted once when a name is first
// looked up, so that a run of many edits finds each name in the table
// instead of passing over every resource for it (and a run that names
// resources by #N alone makes none). It refers to the names of `entries`,
// which must outlive it unchanged.
class ResourceNames {
 public:
  explicit ResourceNames(const std::vector<OldEntry>& entries) : entries_(entries) {}

  // The one target `name` names. After the message, NotFound when it names
  // none ("No resource named ...") and Invalid when it names several
  // ("Name ... matches %u resources; choose one with #N!"); a resource
  // whose descriptor name and stored name both match counts once.
  [[nodiscard]] Status Find(const char* name, EditTarget* found, Reporter& reporter);

  // How many targets `name` names, as Find counts them, with the first of
  // them in `found` when there is one; nothing is printed.
  [[nodiscard]] unsigned Count(const char* name, EditTarget* found);

 private:
  // One name of one target; 24 bytes, so that the table stays small
  // beside the entries it indexes.
  struct Row {
    std::string_view name;
    uint32_t entry;
    uint32_t file;  // kWhole for the resource itself
  };
  static constexpr uint32_t kWhole = UINT32_MAX;

  void Sort();

  const std::vector<OldEntry>& entries_;
  bool sorted_ = false;
  std::vector<Row> rows_;  // by name, then in archive order
};

}  // namespace morvane

#endif  // MORVANE_TRANSFER_RESOURCE_NAMES_H_
