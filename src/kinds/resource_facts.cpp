#include "kinds/resource_facts.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/entry.h"
#include "descriptor/descriptor.h"
#include "kinds/kinds.h"
#include "resource_io/crc32.h"
#include "resource_io/payload_reader.h"

namespace morvane {

namespace {

// The archive's data stream with every byte that passes, read or skipped,
// taken into a CRC-32: the heads are decoded through it and the rest of
// the payload skipped through it, so that the payload is read once.
class CrcStream final : public StreamReader {
 public:
  explicit CrcStream(StreamReader* stream) : stream_(stream) {}

  uint32_t Read(void* destination, uint32_t size) override {
    uint32_t got = stream_->Read(destination, size);
    crc_.Update(static_cast<const uint8_t*>(destination), got);
    return got;
  }

  void Skip(uint64_t size) override {
    while (size > 0) {
      uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(size, sizeof(buffer_)));
      uint32_t got = Read(buffer_, piece);
      if (got < piece) return;  // the stream ended
      size -= got;
    }
  }

  uint64_t Position() const override { return stream_->Position(); }
  uint32_t crc() const { return crc_.value(); }

 private:
  StreamReader* stream_;
  Crc32 crc_;
  uint8_t buffer_[16384];
};

}  // namespace

ResourceFacts ReadResourceFacts(ArchiveReader* archive, uint32_t index, uint32_t registryIndex,
                                uint32_t payloadSize, const FactsOptions& options) {
  ResourceFacts facts;
  facts.index = index;
  facts.registryIndex = registryIndex;
  const char* name = archive->currentName();
  if (strcmp(name, kNotAvailable) != 0) facts.name = name;
  CrcStream stream(archive->stream());
  uint64_t start = stream.Position();
  // The stream stands behind the entry header and its checksum.
  facts.offset = start - kEntryOverhead;
  facts.size = payloadSize;
  std::copy(std::begin(archive->entryHeader().memory), std::end(archive->entryHeader().memory),
            facts.memory);
  PayloadReader payload(&stream, payloadSize);
  FactsReader read = options.interpretKinds ? KindOf(registryIndex).readFacts : nullptr;
  if (read != nullptr) {
    read(&payload, &facts);
    if (payload.shortfall() || payload.remaining() != 0) facts.fieldsMatchSize = false;
  }
  payload.SkipRest();
  facts.crc32 = stream.crc();
  facts.complete = stream.Position() - start == payloadSize;
  return facts;
}

bool SelectedByName(const ResourceFacts& facts, const NamePatterns& patterns) {
  if (patterns.Empty()) return true;
  if (facts.name && patterns.MatchesAny(*facts.name)) return true;
  if (facts.stored && patterns.MatchesAny(*facts.stored)) return true;
  if (facts.kind != KindFacts::kScript) return false;
  if (patterns.MatchesAny(facts.directory)) return true;
  for (const ScriptFileFacts& file : facts.files) {
    if (patterns.MatchesAny(file.name)) return true;
  }
  return false;
}

}  // namespace morvane
