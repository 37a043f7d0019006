// The `e` operation: writes the resources of an archive into plain files and
// a stream map, or into one sds dump.
#ifndef MORVANE_TRANSFER_EXTRACT_ARCHIVE_H_
#define MORVANE_TRANSFER_EXTRACT_ARCHIVE_H_

#include "cli/settings.h"

namespace morvane {

void ExtractArchive(const Settings& settings);

}  // namespace morvane

#endif  // MORVANE_TRANSFER_EXTRACT_ARCHIVE_H_
