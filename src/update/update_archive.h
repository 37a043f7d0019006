// The `u` operation: replaces, adds and removes resources of an archive
// without extracting it. Every entry that no edit touches is copied as it
// stands, its stored chunks with it wherever a whole chunk holds nothing
// but unchanged bytes, so only the chunks around each change are deflated
// again.
#ifndef MORVANE_UPDATE_UPDATE_ARCHIVE_H_
#define MORVANE_UPDATE_UPDATE_ARCHIVE_H_

#include "platform/file_system.h"
#include "report/reporter.h"
#include "update/update_options.h"

namespace morvane {

// Applies options.edits to the archive at options.input and writes
// the result to options.output, or in place of the archive without
// one. Nothing is written when an edit names no resource, several, or one
// that an earlier edit of the run changes. Every message goes to
// `reporter`.
void UpdateArchive(const UpdateOptions& options, FileSystem& files, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_UPDATE_UPDATE_ARCHIVE_H_
