// Little-endian, unaligned numbers as the archive, the dump and the payloads
// store them.
#ifndef MORVANE_ARCHIVE_BYTE_ORDER_H_
#define MORVANE_ARCHIVE_BYTE_ORDER_H_

#include <cstdint>

namespace morvane {

// Put together from single bytes, so the processor's own order does not matter: 34 12 loads as
// 0x1234.
[[nodiscard]] inline uint16_t LoadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift; a promoted int would reach its sign bit with a top byte
// of 0x80 or more.
[[nodiscard]] inline uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void StoreU16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// The casts keep the low eight bits: 0x12345678 becomes 78 56 34 12.
inline void StoreU32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_BYTE_ORDER_H_
