// The `e` operation: writes the resources of an archive into plain files and
// a stream map, or into one sds dump.
#ifndef MORVANE_TRANSFER_EXTRACT_ARCHIVE_H_
#define MORVANE_TRANSFER_EXTRACT_ARCHIVE_H_

#include "platform/file_system.h"
#include "report/reporter.h"
#include "settings/settings.h"

namespace morvane {

// Every message goes to `reporter`, which records how the extraction ended.
void ExtractArchive(const Settings& settings, FileSystem& files, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_TRANSFER_EXTRACT_ARCHIVE_H_
