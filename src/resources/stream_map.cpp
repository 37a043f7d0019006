/*
 * Writes bytes as uppercase hexadecimal text, high half first.
 */
#include "resources/stream_map.h"

namespace morvane {

// `out` needs room for 2 * count + 1 characters; the result points at the closing zero.
char* HexEncode(char* out, const uint8_t* bytes, uint32_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (uint32_t i = 0; i < count; ++i) {
    *out++ = kDigits[bytes[i] >> 4];
    *out++ = kDigits[bytes[i] & 0x0F];
  }
  *out = '\0';
  return out;
}

}  // namespace morvane
