// The `l` operation: prints every resource of an archive, then a summary per
// resource type.
#ifndef MORVANE_LIST_LIST_ARCHIVE_H_
#define MORVANE_LIST_LIST_ARCHIVE_H_

#include "list/list_options.h"
#include "platform/file_system.h"
#include "report/reporter.h"

namespace morvane {

// Every message goes to `reporter`, which records how the listing ended.
void ListArchive(const ListOptions& options, FileSystem& files, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_LIST_LIST_ARCHIVE_H_
