// The lines of one resource in the listing.
#ifndef MORVANE_LIST_LIST_RESOURCE_H_
#define MORVANE_LIST_LIST_RESOURCE_H_

#include <cstdint>

#include "list/list_options.h"
#include "platform/status.h"
#include "report/reporter.h"

namespace morvane {

class ArchiveReader;

// Whether ListResource prints the name of a resource of the type at
// `registryIndex`, which takes the name from the descriptor.
bool ListsName(const ListOptions& options, uint32_t registryIndex);

// Prints the lines of the resource whose entry the archive has just read:
// its type, offset and payload size, then what its payload holds. Prints
// nothing in quiet mode or for a type the filter rejects. Consumes exactly
// `payloadSize` bytes of the data stream. A failure only when the listing
// routine of the resource's kind says the walk must stop (its own).
[[nodiscard]] Status ListResource(const ListOptions& options, ArchiveReader* archive,
                                  uint32_t registryIndex, uint32_t payloadSize, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_LIST_LIST_RESOURCE_H_
