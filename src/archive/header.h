// The fixed 72-byte header at the start of every archive.
#ifndef MORVANE_ARCHIVE_HEADER_H_
#define MORVANE_ARCHIVE_HEADER_H_

#include <cstdint>

namespace morvane {

constexpr uint32_t kSdsMagic = 0x00534453;  // "SDS\0"
constexpr uint32_t kSdsVersion = 19;
constexpr uint32_t kSdsPlatform = 0x00004350;  // "PC\0\0"
constexpr uint32_t kPrefixChecksum = 0x5FFB74F3;
constexpr uint32_t kPrefixSize = 16;
constexpr uint32_t kHeaderBodySize = 52;
constexpr uint32_t kHeaderSize = 72;  // prefix, body and body checksum

// Bytes 16 to 67 of the file.
struct SdsHeader {
  uint32_t typeTableOffset = 0;
  uint32_t blockTableOffset = 0;
  uint32_t descriptorOffset = 0;
  uint32_t totalSlotRamRequired = 0;
  uint32_t totalSlotVramRequired = 0;
  uint32_t totalOtherRamRequired = 0;
  uint32_t totalOtherVramRequired = 0;
  uint32_t fixed[3] = {1, 0x37393337, 11065};
  uint32_t reserved[2] = {0, 0};
  uint32_t resourceCount = 0;

  // Adds one entry's memory figures to the totals, modulo 2^32.
  void AddTotals(const uint32_t memory[4]);
};

void EncodeHeaderBody(const SdsHeader& header, uint8_t out[kHeaderBodySize]);
[[nodiscard]] SdsHeader DecodeHeaderBody(const uint8_t in[kHeaderBodySize]);

// The 16-byte prefix every archive starts with.
void EncodePrefix(uint8_t out[kPrefixSize]);
// True when the 16 bytes are the magic, version, platform and checksum.
[[nodiscard]] bool PrefixValid(const uint8_t in[kPrefixSize]);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_HEADER_H_
