// The new payload of a resource that `u` changes, built as `c` builds its
// kind with the kinds' own head layouts: from a file in the form `e`
// writes that kind (a texture's or mipmap's image behind the header bytes
// it keeps, a sound bank or audio-sector data or a memory file's contents
// behind the stored name it keeps, the whole payload for every other kind
// and under -r), or a script directory with some of its files replaced or
// removed and the others byte for byte.
#ifndef MORVANE_UPDATE_PAYLOAD_FORMS_H_
#define MORVANE_UPDATE_PAYLOAD_FORMS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "report/reporter.h"
#include "update/archive_contents.h"
#include "update/payload_plan.h"
#include "update/update_options.h"

namespace morvane {

// What the run does to one file of a script directory.
struct FileChange {
  bool removed = false;
  const char* replacement = nullptr;  // its new contents
  bool changed() const { return removed || replacement != nullptr; }
};

// What the run does to one resource of the archive.
struct ResourceChange {
  bool removed = false;
  const char* replacement = nullptr;    // the file of its new payload
  std::vector<FileChange> files;        // by script record; empty: none changed
  std::optional<MemoryFigures> memory;  // the figures its entry gets; none: its own
  // Written anew: its entry header, and its payload as the plan says (with
  // new figures alone, the old payload as it stands).
  bool rewritten() const { return replacement != nullptr || !files.empty() || memory.has_value(); }
};

// The figures that the run gives resources it adds, by the position of
// their -a edit in the run's edits; one added without them gets zero
// figures, as `c` gives a record without them.
using AddedFigures = std::unordered_map<size_t, MemoryFigures>;

// Whether `e` writes the resource as one file that a new one can take the
// place of: not a script directory, and a head that could be read where
// the kind keeps one.
bool HasFileForm(const OldEntry& entry);

// The CRC-32 of `size` bytes of the old data stream from `begin`, or why
// they cannot be read.
using OldStreamCrc = std::function<Result<uint32_t>(uint64_t begin, uint32_t size)>;

// Plans the new payload of `entry`: the old one as it stands when the
// change sets its figures alone. A replaced script file keeps its hash
// words only when its new contents have the CRC-32 of the old ones, as
// creation keeps them only for the contents they were made for. IoError,
// after the message, when a file or the old bytes cannot be read.
[[nodiscard]] Status PlanPayload(const OldEntry& entry, const ResourceChange& change, bool raw,
                                 FileSystem& files, const OldStreamCrc& oldCrc, PayloadPlan* plan,
                                 Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_UPDATE_PAYLOAD_FORMS_H_
