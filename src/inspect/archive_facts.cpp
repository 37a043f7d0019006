/*
 * Gathers what a comparison needs from one archive in a single pass. The type names come first,
 * then the facts of each resource as the walk reaches it, then the faults the walk met. Only when
 * there are none are the leftover descriptor entries read, since they lie behind those of the
 * resources.
 */
#include "inspect/archive_facts.h"

#include <utility>

#include "archive/archive_reader.h"
#include "archive/fault_listener.h"
#include "format/resource_types.h"

namespace morvane {

namespace {

// The entries that follow those of the resources, one text each.
std::vector<std::string> ExtraEntries(DescriptorReader& descriptor) {
  std::vector<std::string> entries;
  descriptor.currentName();
  for (;;) {
    descriptor.NextResourceName();
    // An end of 0 means that no further entry was found.
    if (descriptor.entryEnd() == 0) break;
    std::string_view text = descriptor.descriptorText();
    // Copied into a string of its own, because the facts outlive the archive and its descriptor.
    entries.emplace_back(
        text.substr(descriptor.entryStart(), descriptor.entryEnd() - descriptor.entryStart()));
  }
  return entries;
}

}  // namespace

Status ReadArchiveFacts(FileSystem& files, const char* path, bool interpretKinds,
                        ArchiveFacts* facts) {
  // Declared before the archive, which is given its address, and so destroyed after it.
  IgnoredFaults ignored;
  ArchiveReader archive(&ignored);
  if (!archive.Open(files, path).ok()) {
    return Status::NotFound(std::string("Unable open sds \"") + path +
                            "\"!\nCheck that file exists and that it is a valid sds!\n");
  }
  // Every chunk will be read: inflating ahead on every processor pays.
  (void)archive.StartReadAhead();
  for (uint32_t typeId = 0; typeId < archive.typeCount(); ++typeId) {
    // An archive's type id is its own numbering; typeMap turns it into an index of the registry.
    facts->types.push_back(ResourceTypeRegistry[archive.typeMap()[typeId]].name);
  }
  FactsOptions options;
  options.interpretKinds = interpretKinds;
  uint32_t registryIndex = 0;
  uint32_t payloadSize = 0;
  uint32_t index = 0;
  EntryStep step = EntryStep::kEnd;
  bool complete = true;
  // `complete` is tested first, so no further entry is asked for after a resource that could not
  // be read whole.
  while (complete &&
         (step = archive.NextEntry(&registryIndex, &payloadSize)) == EntryStep::kFound) {
    facts->resources.push_back(
        ReadResourceFacts(&archive, index++, registryIndex, payloadSize, options));
    complete = facts->resources.back().complete;
    if (archive.descriptor().outOfMemory()) return Status::OutOfMemory("Out of memory!\n");
  }
  // The loop then stopped with `step` still at kFound, which would not tell WalkFaults of the
  // damage.
  if (!complete) step = EntryStep::kDamaged;
  std::string damage;
  for (const Status& fault : archive.WalkFaults(step)) damage += fault.message();
  if (archive.ReadFailed()) damage += std::string("Unable to read sds file \"") + path + "\"!\n";
  if (!damage.empty()) {
    return Status::Corruption(damage + "The sds file \"" + path +
                              "\" is damaged: test it with t!\n");
  }
  facts->extraEntries = ExtraEntries(archive.descriptorEntries());
  return Status::Ok();
}

}  // namespace morvane
