#include "transfer/archive_contents.h"

#include <algorithm>
#include <utility>

#include "resources/payload_reader.h"

namespace morvane {

namespace {

// No descriptor entry our writer makes is shorter.
constexpr uint32_t kSmallestDescriptorEntry = 64;

}  // namespace

bool ReadEntries(ArchiveReader* archive, std::vector<OldEntry>* entries, Reporter& reporter) {
  // Room for the entries the header counts, as far as the descriptor can
  // name them, so that the table does not grow to twice what it needs; a
  // count the descriptor cannot back is no reason to hold memory.
  entries->reserve(std::min(archive->header().resourceCount,
                            archive->descriptor().descriptorLength() / kSmallestDescriptorEntry));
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
