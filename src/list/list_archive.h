// The `l` operation: prints every resource of an archive, then a summary per
// resource type.
#ifndef MORVANE_LIST_LIST_ARCHIVE_H_
#define MORVANE_LIST_LIST_ARCHIVE_H_

#include "cli/settings.h"

namespace morvane {

void ListArchive(const Settings& settings);

}  // namespace morvane

#endif  // MORVANE_LIST_LIST_ARCHIVE_H_
