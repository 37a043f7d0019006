// Bytes as hexadecimal text and back: how the stream map carries the opaque
// header of a texture or mipmap.
#ifndef MORVANE_KINDS_HEX_TEXT_H_
#define MORVANE_KINDS_HEX_TEXT_H_

#include <cstdint>

#include "platform/status.h"

namespace morvane {

// Writes 2 × count upper-case hexadecimal digits, high nibble first, and a
// terminating zero into `out`, which holds at least 2 × count + 1 bytes.
// Returns the position after the last digit.
char* HexEncode(char* out, const uint8_t* bytes, uint32_t count);

// ORs the digits of `text` (0-9 and A-F, high nibble first) into the
// `count` bytes, which the caller has zeroed; fewer digits leave the last
// bytes as they are. A text with another character or with more than
// 2 × count digits is refused, and nothing is written: the failure carries
// the message that stops creation.
Status HexDecode(const char* text, uint8_t* bytes, uint32_t count);

}  // namespace morvane

#endif  // MORVANE_KINDS_HEX_TEXT_H_
