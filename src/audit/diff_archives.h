// The `d` operation: compares two archives resource by resource (paired as
// resource_pairing.h tells) and prints one line for each resource added,
// removed or changed, saying what changed, and one for each difference of
// the type tables and of the descriptor entries of no resource; then a
// summary line. With -j, one JSON object per difference instead, and no
// summary.
#ifndef MORVANE_AUDIT_DIFF_ARCHIVES_H_
#define MORVANE_AUDIT_DIFF_ARCHIVES_H_

#include "audit/diff_options.h"
#include "platform/file_system.h"
#include "report/reporter.h"

namespace morvane {

// Compares options.input with options.secondInput: a difference
// is told as left out (status 1, as diff and cmp end); an archive that is
// missing or damaged stops the run (status 2).
void DiffArchives(const DiffOptions& options, FileSystem& files, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_AUDIT_DIFF_ARCHIVES_H_
