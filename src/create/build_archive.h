// The `c` operation: creates a new archive from a stream map and its files,
// or from an sds dump.
#ifndef MORVANE_CREATE_BUILD_ARCHIVE_H_
#define MORVANE_CREATE_BUILD_ARCHIVE_H_

#include "create/create_options.h"
#include "platform/file_system.h"
#include "report/reporter.h"

namespace morvane {

// Every message goes to `reporter`, which records how the creation ended.
void BuildArchive(const CreateOptions& options, FileSystem& files, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_CREATE_BUILD_ARCHIVE_H_
