// The 26-byte header in front of every resource in the data stream; a 4-byte
// checksum of it and the payload follow.
#ifndef MORVANE_ARCHIVE_ENTRY_H_
#define MORVANE_ARCHIVE_ENTRY_H_

#include <cstdint>

namespace morvane {

constexpr uint32_t kEntryHeaderSize = 26;
constexpr uint32_t kEntryOverhead = 30;  // header and checksum
// The largest payload whose entry size (payload + 30) fits its 32 bits.
constexpr uint32_t kMaxPayloadSize = UINT32_MAX - kEntryOverhead;

struct EntryHeader {
  uint32_t typeId = 0;  // archive type id (a registry index in a dump)
  uint32_t size = 0;    // payload size + 30
  uint16_t version = 0;
  // SlotRamRequired, SlotVramRequired, OtherRamRequired, OtherVramRequired
  uint32_t memory[4] = {0, 0, 0, 0};
};

void EncodeEntryHeader(const EntryHeader& header, uint8_t out[kEntryHeaderSize]);
[[nodiscard]] EntryHeader DecodeEntryHeader(const uint8_t in[kEntryHeaderSize]);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_ENTRY_H_
