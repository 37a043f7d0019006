/*
 * Folds bytes into a running CRC-32 held between calls, so input may come in pieces.
 */
#include "resources/crc32.h"

#include <array>

namespace morvane {

namespace {

std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // For n = 128, seven shifts leave 1 and the eighth round gives 0xEDB88320.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

void Crc32::Update(const uint8_t* bytes, size_t size) {
  static const std::array<uint32_t, 256> kTable = MakeTable();
  uint32_t c = state_;
  for (size_t i = 0; i < size; ++i) c = kTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  state_ = c;
}

}  // namespace morvane
