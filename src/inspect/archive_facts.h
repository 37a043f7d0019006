// One archive read whole for a comparison: the facts of every resource
// (resources/resource_facts.h), its type table by name, and the descriptor
// entries behind those of its resources.
#ifndef MORVANE_INSPECT_ARCHIVE_FACTS_H_
#define MORVANE_INSPECT_ARCHIVE_FACTS_H_

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"
#include "resources/resource_facts.h"

namespace morvane {

struct ArchiveFacts {
  std::vector<ResourceFacts> resources;   // in archive order
  std::vector<std::string> types;         // the type table's names, by archive type id
  std::vector<std::string> extraEntries;  // descriptor entries of no resource, as their text
};

// NotFound when the archive does not open (no file, not an archive),
// Corruption when it is damaged: a walk that ends early, a payload the
// data stream cuts short, a descriptor that ends early or cannot be read.
// The message is the line that tells it; the facts are then incomplete.
[[nodiscard]] Status ReadArchiveFacts(FileSystem& files, const char* path, bool interpretKinds,
                                      ArchiveFacts* facts);

}  // namespace morvane

#endif  // MORVANE_INSPECT_ARCHIVE_FACTS_H_
