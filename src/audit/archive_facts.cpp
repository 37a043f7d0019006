/*
 * Gathers what a comparison needs from one archive in a single forward walk. Open must succeed
 * first and keeps the path for later messages. Walk then appends type names, resource facts and
 * leftover descriptor entries to facts it expects empty, and joins all damage into one message.
 */
#include "audit/archive_facts.h"

#include <utility>

#include "format/resource_types.h"

namespace morvane {

namespace {

// The entries that follow those of the resources, one text each.
std::vector<std::string> ExtraEntries(DescriptorReader& descriptor) {
  std::vector<std::string> entries;
  descriptor.currentName();
  for (;;) {
    descriptor.NextResourceName();
    if (descriptor.entryEnd() == 0) break;
    std::string_view text = descriptor.descriptorText();
    // Copied into a string of its own, so the list does not depend on the descriptor's buffer.
    entries.emplace_back(
        text.substr(descriptor.entryStart(), descriptor.entryEnd() - descriptor.entryStart()));
  }
  return entries;
}

}  // namespace

Status ArchiveFactsReader::Open(FileSystem& files, const char* path) {
  path_ = path;
  if (!archive_.Open(files, path).ok()) {
    return Status::NotFound("Unable open sds \"" + path_ +
                            "\"!\nCheck that file exists and that it is a valid sds!\n");
  }
  return Status::Ok();
}

Status ArchiveFactsReader::Walk(bool interpretKinds, ArchiveFacts* facts) {
  // Every chunk will be read: inflating ahead on every processor pays.
  // Without the threads the walk reads on its own, as fast as it can.
  (void)archive_.StartReadAhead();
  for (uint32_t typeId = 0; typeId < archive_.typeCount(); ++typeId) {
    facts->types.push_back(ResourceTypeRegistry[archive_.typeMap()[typeId]].name);
  }
  FactsOptions options;
  options.interpretKinds = interpretKinds;
  uint32_t registryIndex = 0;
  uint32_t payloadSize = 0;
  uint32_t index = 0;
  EntryStep step = EntryStep::kEnd;
  bool complete = true;
  while (complete &&
         (step = archive_.NextEntry(&registryIndex, &payloadSize)) == EntryStep::kFound) {
    facts->resources.push_back(
        ReadResourceFacts(&archive_, index++, registryIndex, payloadSize, options));
    complete = facts->resources.back().complete;
    // Returned at once, so that a lack of memory is not reported as damage to the archive.
    if (archive_.descriptor().outOfMemory()) return Status::OutOfMemory("Out of memory!\n");
  }
  // A resource cut short ends the loop with step still at kFound, so the step is set here before
  // WalkFaults judges it.
  if (!complete) step = EntryStep::kDamaged;
  std::string damage;
  for (const Status& fault : archive_.WalkFaults(step)) damage += fault.message();
  if (archive_.ReadFailed()) damage += "Unable to read sds file \"" + path_ + "\"!\n";
  if (!damage.empty()) {
    return Status::Corruption(damage + "The sds file \"" + path_ +
                              "\" is damaged: test it with t!\n");
  }
  // Taken last: a damaged archive returns above and leaves extraEntries untouched.
  facts->extraEntries = ExtraEntries(archive_.descriptorEntries());
  return Status::Ok();
}

}  // namespace morvane
