#include "audit/entry_walk.h"

#include <cstring>
#include <utility>

#include "archive/byte_order.h"
#include "archive/fnv1.h"
#include "format/resource_types.h"
#include "kinds/kinds.h"
#include "report/reporter.h"
#include "resource_io/payload_reader.h"

namespace morvane {

namespace {

// Takes a kind's listing lines for nothing and keeps only whether it told
// of something left out: a head that disagrees with its payload.
class HeadCheck final : public Reporter {
 protected:
  void Print(const char*, va_list) override {}
  void Write(std::string_view) override {}
};

// What is wrong with an entry header, nullptr when it holds. The checksum
// comes first: a header whose checksum fails says nothing reliable.
const char* HeaderFault(const uint8_t bytes[kEntryOverhead], const WalkSettings& settings,
                        EntryHeader* header) {
  *header = DecodeEntryHeader(bytes);
  if (Fnv1Hash(bytes, kEntryHeaderSize) != LoadU32(bytes + kEntryHeaderSize)) {
    return "entry header checksum mismatch";
  }
  if (header->typeId >= settings.typeMap->size()) return "entry header names no type of the table";
  if (header->size < kEntryOverhead) return "entry size below the entry header's own 30 bytes";
  return nullptr;
}

// The cheap parts of HeaderFault first: the search tries every offset.
bool PlausibleHeader(const uint8_t bytes[kEntryOverhead], const WalkSettings& settings) {
  uint32_t typeId = LoadU32(bytes);
  if (typeId >= settings.typeMap->size() || LoadU32(bytes + 4) < kEntryOverhead) return false;
  uint32_t registryIndex = (*settings.typeMap)[typeId];
  if (LoadU16(bytes + 8) != static_cast<uint16_t>(ResourceTypeRegistry[registryIndex].version)) {
    return false;
  }
  return Fnv1Hash(bytes, kEntryHeaderSize) == LoadU32(bytes + kEntryHeaderSize);
}

class Walker {
 public:
  Walker(StreamScan* scan, const WalkSettings& settings) : scan_(scan), settings_(settings) {
    result_.segments.emplace_back();
  }

  WalkResult Run() {
    bool inStep = true;
    while (inStep) inStep = Step();
    // Whatever follows is still read, so that every chunk is checked.
    while (!scan_->ended()) {
      scan_->Skip(UINT64_MAX);
      TakeChunkFaults(kUnknownResource, kNoType);
      if (!scan_->Resume()) break;
    }
    TakeChunkFaults(kUnknownResource, kNoType);
    result_.chunks = scan_->chunkCount();
    return std::move(result_);
  }

 private:
  std::vector<FoundEntry>& segment() { return result_.segments.back(); }
  int64_t nextOrdinal() { return static_cast<int64_t>(segment().size()); }

  void Fault(int64_t ordinal, uint32_t registryIndex, uint64_t offset, std::string what) {
    result_.faults.push_back(
        {result_.segments.size() - 1, ordinal, registryIndex, offset, std::move(what)});
  }

  // Chunk faults met while the bytes of `ordinal` were read.
  void TakeChunkFaults(int64_t ordinal, uint32_t registryIndex) {
    for (StreamScan::ChunkFault& fault : scan_->TakeFaults()) {
      Fault(ordinal, registryIndex, fault.position,
            "chunk " + std::to_string(fault.chunk) + ": " + fault.what);
    }
  }

  // One entry in step with the walk; false when the walk is over.
  bool Step() {
    uint64_t offset = scan_->Position();
    uint8_t bytes[kEntryOverhead];
    uint32_t count = scan_->Read(bytes, sizeof(bytes));
    // A chunk that starts at this header belongs to the entry it holds,
    // the next one the walk expects.
    bool inFirst = result_.segments.size() == 1;
    int64_t ordinal = nextOrdinal();
    TakeChunkFaults(ordinal, kNoType);
    if (scan_->interrupted()) return Search(nullptr, 0);
    if (count < sizeof(bytes)) {
      bool expected = inFirst && segment().size() == settings_.resourceCount;
      if (count == 0 && scan_->atEndMarker()) {
        result_.reachedEnd = true;
        if (!expected && inFirst) {
          Fault(ordinal, kNoType, offset,
                "data stream ends after " + std::to_string(segment().size()) + " of " +
                    std::to_string(settings_.resourceCount) + " resources");
        }
      } else if (scan_->atEndMarker()) {
        // (A chunk that cannot be followed was told as it was met.)
        Fault(ordinal, kNoType, offset, "data stream ends inside the entry header");
      }
      return false;
    }
    if (inFirst && segment().size() == settings_.resourceCount) {
      Fault(kOfTheStream, kNoType, offset,
            "bytes behind the last of " + std::to_string(settings_.resourceCount) + " resources");
      return false;
    }
    EntryHeader header;
    const char* fault = HeaderFault(bytes, settings_, &header);
    if (fault != nullptr) {
      Fault(ordinal, kNoType, offset, fault);
      return Search(bytes + 1, sizeof(bytes) - 1);
    }
    return Entry(offset, header);
  }

  // Reads the payload of an entry whose header holds.
  bool Entry(uint64_t offset, const EntryHeader& header) {
    uint32_t registryIndex = (*settings_.typeMap)[header.typeId];
    int64_t ordinal = nextOrdinal();
    segment().push_back({offset, registryIndex, header});
    uint16_t expected = static_cast<uint16_t>(ResourceTypeRegistry[registryIndex].version);
    if (header.version != expected) {
      Fault(ordinal, registryIndex, offset,
            "entry header gives version " + std::to_string(header.version) + ", its type has " +
                std::to_string(expected));
    }
    uint32_t size = header.size - kEntryOverhead;
    PayloadReader payload(scan_, size);
    HeadCheck check;
    // The check takes what the lister reports; the walk goes on whatever
    // it returns, as every resource is to be checked.
    if (settings_.checkHeads) KindOf(registryIndex).list(&payload, "", check).IgnoreError();
    payload.SkipRest();
    TakeChunkFaults(ordinal, registryIndex);
    if (scan_->interrupted()) return Search(nullptr, 0);
    if (payload.remaining() > 0) {
      // A chunk that cannot be followed was told as it was met.
      if (!scan_->atEndMarker()) return false;
      Fault(ordinal, registryIndex, offset,
            "data stream ends " + std::to_string(payload.remaining()) +
                " bytes before the end of its payload");
      return false;
    }
    if (check.outcome() != Outcome::kDone) {
      Fault(ordinal, registryIndex, offset, "payload head does not match the payload size");
    }
    return true;
  }

  // Looks for the next entry header whose checksum holds, one offset at a
  // time, from `kept` bytes already read (behind a damaged header) or from
  // the chunk behind a damaged one. Chunk faults met on the way belong to
  // no entry the walk knows.
  bool Search(const uint8_t* kept, uint32_t count) {
    uint8_t window[kEntryOverhead];
    if (count > 0) memcpy(window, kept, count);
    for (;;) {
      if (scan_->interrupted()) {
        count = 0;
        if (!scan_->Resume()) break;
      }
      uint32_t got = scan_->Read(window + count, sizeof(window) - count);
      count += got;
      TakeChunkFaults(kUnknownResource, kNoType);
      if (scan_->interrupted()) continue;
      if (count < sizeof(window)) break;  // the stream has ended
      if (PlausibleHeader(window, settings_)) {
        result_.segments.emplace_back();
        EntryHeader header = DecodeEntryHeader(window);
        return Entry(scan_->Position() - kEntryOverhead, header);
      }
      memmove(window, window + 1, sizeof(window) - 1);
      count = sizeof(window) - 1;
    }
    result_.reachedEnd = scan_->atEndMarker();
    return false;
  }

  StreamScan* scan_;
  const WalkSettings& settings_;
  WalkResult result_;
};

}  // namespace

WalkResult WalkEntries(StreamScan* scan, const WalkSettings& settings) {
  return Walker(scan, settings).Run();
}

}  // namespace morvane
