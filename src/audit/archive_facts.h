// One archive read whole for a comparison: the facts of every resource
// (kinds/resource_facts.h), its type table by name, and the descriptor
// entries behind those of its resources.
#ifndef MORVANE_AUDIT_ARCHIVE_FACTS_H_
#define MORVANE_AUDIT_ARCHIVE_FACTS_H_

#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/fault_listener.h"
#include "kinds/resource_facts.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace morvane {

struct ArchiveFacts {
  std::vector<ResourceFacts> resources;   // in archive order
  std::vector<std::string> types;         // the type table's names, by archive type id
  std::vector<std::string> extraEntries;  // descriptor entries of no resource, as their text
};

// Opens an archive on one thread and walks it on another if need be: the
// walk reads the file only through positioned reads, which several threads
// may make at once, so that two archives can be walked side by side.
class ArchiveFactsReader {
 public:
  ArchiveFactsReader() : archive_(&ignored_) {}

  // NotFound, with the line `l` prints, when the archive does not open (no
  // file, not an archive).
  [[nodiscard]] Status Open(FileSystem& files, const char* path);

  // After Open: Corruption, with the lines that tell it, when the archive
  // is damaged: a walk that ends early, a payload the data stream cuts
  // short, a descriptor that ends early or cannot be read; the facts are
  // then incomplete. Prints nothing.
  [[nodiscard]] Status Walk(bool interpretKinds, ArchiveFacts* facts);

 private:
  IgnoredFaults ignored_;  // damage is judged by how the walk ends
  ArchiveReader archive_;
  std::string path_;
};

}  // namespace morvane

#endif  // MORVANE_AUDIT_ARCHIVE_FACTS_H_
