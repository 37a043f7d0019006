// The data stream of an archive that `u` changed: each old entry copied as
// it is stored (entries that stay, one after the other, as one range),
// left out, or written again from the pieces of its planned payload, then
// the added resources, built as `c` builds them.
#ifndef MORVANE_UPDATE_EDITED_STREAM_H_
#define MORVANE_UPDATE_EDITED_STREAM_H_

#include <cstdint>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/stream_splicer.h"
#include "platform/file_system.h"
#include "report/reporter.h"
#include "resource_io/copy.h"
#include "update/archive_contents.h"
#include "update/by_entry.h"
#include "update/payload_forms.h"
#include "update/payload_plan.h"
#include "update/update_options.h"

namespace morvane {

// Writes the data stream of the result into `archive`, reading the old one
// through `splicer`; `changes` and `plans` hold what the run does to each
// entry it changes, `addedFigures` the figures of the resources it adds.
// Corruption when the old stream does not read whole (the walk passes over
// the chunks of the entries it keeps unread), told in the lines `e` gives
// for it; any other failure after a message about an edit file, or when
// the output refused bytes.
[[nodiscard]] Status WriteEditedStream(const UpdateOptions& options, FileSystem& files,
                                       StreamSplicer* splicer, const std::vector<OldEntry>& entries,
                                       const ByEntry<ResourceChange>& changes,
                                       const ByEntry<PayloadPlan>& plans,
                                       const AddedFigures& addedFigures, ArchiveWriter* archive,
                                       CopyBuffer* buffer, Reporter& reporter);

// The bytes the result is made of, for the progress line: the old ones it
// keeps and those of the edit files.
uint64_t EditedStreamBytes(const UpdateOptions& options, FileSystem& files,
                           const std::vector<OldEntry>& entries,
                           const ByEntry<ResourceChange>& changes,
                           const ByEntry<PayloadPlan>& plans);

}  // namespace morvane

#endif  // MORVANE_UPDATE_EDITED_STREAM_H_
