#include "transfer/archive_contents.h"

#include <algorithm>
#include <utility>

#include "resources/payload_reader.h"

namespace morvane {

namespace {

// No descriptor entry our writer makes is shorter.
constexpr uint32_t kSmallestDescriptorEntry = 64;

}  // namespace

Status ReadEntries(ArchiveReader* archive, ArchiveContents* contents, Reporter& reporter) {
  std::vector<OldEntry>& entries = contents->entries;
  // Room for the entries the header counts, as far as the descriptor can
  // name them, so that the table does not grow to twice what it needs; a
  // count the descriptor cannot back is no reason to hold memory.
  entries.reserve(std::min(archive->header().resourceCount,
                           archive->descriptor().descriptorLength() / kSmallestDescriptorEntry));
  // Where each name stands in the descriptor text, until the text is taken
  // over (a descriptor's offsets keep to 32 bits); none for a name kept
  // apart.
  struct NameSpan {
    uint32_t start = 0, size = 0;
    bool inText = false;
  };
  std::vector<NameSpan> spans;
  spans.reserve(entries.capacity());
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
      return Status::OutOfMemory();
    }
    if (std::optional<DescriptorReader::TextSpan> span =
            archive->descriptor().currentNameInText()) {
      spans.push_back(
          {static_cast<uint32_t>(span->start), static_cast<uint32_t>(span->size), true});
    } else {
      spans.emplace_back();
      entry.name = contents->decodedNames_.emplace_back(archive->currentName());
    }
    entry.descriptorStart = static_cast<uint32_t>(archive->descriptor().entryStart());
    entry.descriptorEnd = static_cast<uint32_t>(archive->descriptor().entryEnd());
    PayloadReader payload(archive->stream(), payloadSize);
    entry.layout = ReadPayloadLayout(entry.registryIndex, &payload);
    entries.push_back(std::move(entry));
  }
  std::vector<Status> faults = archive->WalkFaults(step);
  if (step == EntryStep::kDamaged && faults.empty()) {
    faults.push_back(Status::Corruption("Unable to read sds data stream!\n"));
  }
  for (const Status& fault : faults) reporter.Stopped("%s", fault.message().c_str());
  if (!faults.empty()) return faults.front();
  contents->addedAt = archive->NextDescriptorEntryStart();
  contents->descriptor = archive->TakeDescriptorText();
  std::string_view text = contents->descriptor;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (spans[i].inText) entries[i].name = text.substr(spans[i].start, spans[i].size);
  }
  return Status::Ok();
}

}  // namespace morvane
