#include "transfer/archive_contents.h"

#include <utility>

#include "resources/payload_reader.h"

namespace morvane {

bool ReadEntries(ArchiveReader* archive, std::vector<OldEntry>* entries, Reporter& reporter) {
  EntryStep step;
  for (;;) {
    uint64_t start = archive->stream()->Position();
    OldEntry entry;
    uint32_t payloadSize = 0;
    step = archive->NextEntry(&entry.registryIndex, &payloadSize);
    if (step != EntryStep::kFound) break;
    entry.start = start;
    entry.header = archive->entryHeader();
    if (!archive->TakeName().ok()) {
      reporter.Stopped("Out of memory!\n");
      return false;
    }
    entry.name = archive->currentName();
    entry.descriptorStart = archive->descriptor().entryStart();
    entry.descriptorEnd = archive->descriptor().entryEnd();
    PayloadReader payload(archive->stream(), payloadSize);
    entry.layout = ReadPayloadLayout(entry.registryIndex, &payload);
    entries->push_back(std::move(entry));
  }
  std::vector<Status> faults = archive->WalkFaults(step);
  if (step == EntryStep::kDamaged && faults.empty()) {
    faults.push_back(Status::Corruption("Unable to read sds data stream!\n"));
  }
  for (const Status& fault : faults) reporter.Stopped("%s", fault.message().c_str());
  return faults.empty();
}

}  // namespace morvane
