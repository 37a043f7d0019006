#include "list/list_archive.h"

#include <memory>
#include <new>

#include "archive/archive_reader.h"
#include "archive/fault_listener.h"
#include "format/resource_types.h"
#include "kinds/name_selection.h"
#include "list/json_listing.h"
#include "list/list_resource.h"
#include "resource_io/fault_reports.h"
#include "resource_io/payload_reader.h"

namespace morvane {

namespace {

// What the walk counted for one archive type id.
struct TypeTally {
  uint32_t entries = 0;
  uint32_t size = 0;  // summed payload sizes, modulo 2^32
};

// Lists every resource and counts it for its archive type. Reports a walk
// that ends before the data stream's regular end, and a damaged archive.
// False when the walk stopped (its message told).
bool ListResources(const ListOptions& options, const NameSelection& selection,
                   ArchiveReader* archive, TypeTally* tallies, Reporter& reporter) {
  uint32_t registryIndex = 0;
  uint32_t payloadSize = 0;
  uint32_t index = 0;
  EntryStep step;
  while ((step = archive->NextEntry(&registryIndex, &payloadSize)) == EntryStep::kFound) {
    if (!selection.Selects(index++)) {
      PayloadReader(archive->stream(), payloadSize).SkipRest();
      continue;
    }
    if (ListsName(options, registryIndex) && !archive->TakeName().ok()) {
      reporter.Stopped("Out of memory!\n");
      return false;
    }
    if (!ListResource(options, archive, registryIndex, payloadSize, reporter).ok()) {
      step = EntryStep::kDamaged;
      break;
    }
    TypeTally& tally = tallies[archive->entryHeader().typeId];
    tally.entries += 1;
    tally.size += payloadSize;
  }
  for (const Status& fault : archive->WalkFaults(step)) {
    reporter.LeftOut("%s", fault.message().c_str());
  }
  return true;
}

// One block per type of the archive's type table that the filter accepts,
// numbered by archive type id.
void PrintSummary(const ListOptions& options, const ArchiveReader& archive,
                  const TypeTally* tallies, Reporter& reporter) {
  reporter.Say("\n# Resource Types: %u\n", archive.typeCount());
  for (uint32_t typeId = 0; typeId < archive.typeCount(); ++typeId) {
    uint32_t registryIndex = archive.typeMap()[typeId];
    if (!options.selection.types.TypeAccepted(registryIndex)) continue;
    reporter.Say("\n  Resource Type %u:\n  Type: %s\n  # Entries: %u\n  Size: %u\n", typeId,
                 ResourceTypeRegistry[registryIndex].name, tallies[typeId].entries,
                 tallies[typeId].size);
  }
}

}  // namespace

void ListArchive(const ListOptions& options, FileSystem& files, Reporter& reporter) {
  if (options.jsonLines) {
    ListArchiveAsJson(options, files, reporter);
    return;
  }
  if (options.input == nullptr) {
    reporter.Stopped("No sds file specified!");
    return;
  }
  LeftOutFaults damage(reporter);
  ArchiveReader archive(&damage);
  if (!archive.Open(files, options.input).ok()) {
    ReportUnopenedArchive(reporter, options.input);
    return;
  }
  std::unique_ptr<TypeTally[]> tallies(new (std::nothrow) TypeTally[archive.typeCount()]);
  if (tallies == nullptr) {
    reporter.Stopped("Out of memory!\n");
    return;
  }
  // The lines of a resource come before its payload is read, so -p finds
  // the names it selects in a walk of their own first.
  NameSelection selection;
  if (!selection
           .Find(files, options.input, options.selection.names, options.selection.types,
                 !options.raw)
           .ok()) {
    ReportUnopenedArchive(reporter, options.input);
    return;
  }
  bool listed = ListResources(options, selection, &archive, tallies.get(), reporter);
  if (listed) PrintSummary(options, archive, tallies.get(), reporter);
  if (archive.ReadFailed()) reporter.Stopped("Unable to read sds file \"%s\"!\n", options.input);
}

}  // namespace morvane
