/*
 * Converts between bytes and upper-case hexadecimal text, two digits per byte with the high nibble
 * first. Decoding checks the whole text before it changes a byte, so a refused text leaves the
 * caller's buffer as it was.
 */
#include "kinds/hex_text.h"

#include <cstring>
#include <string>

namespace morvane {

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Right only for characters that IsHexDigit accepts; 'A' gives 65 - 65 + 10 = 10.
uint8_t DigitValue(char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10); }

}  // namespace

// With a count of 0 only the terminating zero is written, and the returned pointer is `out`
// itself.
char* HexEncode(char* out, const uint8_t* bytes, uint32_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (uint32_t i = 0; i < count; ++i) {
    *out++ = kDigits[bytes[i] >> 4];
    *out++ = kDigits[bytes[i] & 0x0F];
  }
  *out = '\0';
  return out;
}

Status HexDecode(const char* text, uint8_t* bytes, uint32_t count) {
  size_t length = strlen(text);
  bool valid = length <= 2 * static_cast<size_t>(count);
  for (size_t i = 0; valid && i < length; ++i) valid = IsHexDigit(text[i]);
  if (!valid) {
    return Status::Invalid("Header \"" + std::string(text) + "\" must hold at most " +
                           std::to_string(2 * count) + " of the digits 0-9 and A-F!\n");
  }
  // Even positions fill the high nibble, odd ones the low: "1A" ORs 0x10, then 0x0A, into byte 0,
  // giving 0x1A. Bits already set would survive the OR, hence the zeroed buffer.
  for (size_t i = 0; i < length; ++i) {
    bytes[i / 2] |= static_cast<uint8_t>(DigitValue(text[i]) << (i % 2 == 0 ? 4 : 0));
  }
  return Status::Ok();
}

}  // namespace morvane
