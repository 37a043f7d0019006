// What the edits of one `u` run do to the archive as read, decided and
// checked before anything is written: which resources and script files
// each edit removes or gives new content, and the types the added
// resources need.
#ifndef MORVANE_UPDATE_EDIT_PLAN_H_
#define MORVANE_UPDATE_EDIT_PLAN_H_

#include <cstdint>
#include <vector>

#include "platform/file_system.h"
#include "report/reporter.h"
#include "update/archive_contents.h"
#include "update/by_entry.h"
#include "update/payload_forms.h"
#include "update/update_options.h"

namespace morvane {

// Fills `changes` (of the entries the edits name) and `addedFigures` (of
// the resources -a adds that -g names) from options.edits and appends to
// `types` the registry indices the added resources need. An edit of a
// resource or script file that an earlier edit of the run removes or
// replaces, of a file of such a directory, or of a directory one of whose
// files an earlier edit changes, is refused, as are names that name none
// or several, edit files that are missing or are the archive or the output
// (`outputPath`), and a resource without a file form replaced without -r.
// Figures (-g) may join the new contents of their resource, in either
// order, but are refused for a resource removed or given figures before,
// and for a script file; besides the archive's names, -g takes the names
// -a gives, and a name that both give is refused. A failure (Invalid, or
// Find's) after the message that refuses the run.
[[nodiscard]] Status PlanEdits(const UpdateOptions& options, FileSystem& files,
                               const char* outputPath, const std::vector<OldEntry>& entries,
                               ByEntry<ResourceChange>* changes, AddedFigures* addedFigures,
                               std::vector<uint32_t>* types, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_UPDATE_EDIT_PLAN_H_
