/*
 * Checks the hexadecimal conversion in both directions against literal texts and bytes. Both tests
 * put known values around the output, so a write beyond the permitted range shows up as a changed
 * guard. The decoding table mixes accepted and refused texts and compares status, message and
 * buffer for each.
 */
#include "kinds/hex_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace morvane {
namespace {

TEST(HexEncodeTest, WritesTwoUpperCaseDigitsPerByteAndAZero) {
  const uint8_t bytes[] = {0x01, 0xAB, 0x00, 0xF0, 0x9C};
  // Five bytes need ten digits and a zero; the twelfth character is a guard that must keep its
  // 'x'.
  char text[2 * sizeof(bytes) + 2];
  memset(text, 'x', sizeof(text));
  char* end = HexEncode(text, bytes, sizeof(bytes));
  EXPECT_STREQ(text, "01AB00F09C");
  // The end pointer stands on the terminating zero, not behind it, so that a caller can go on
  // writing there.
  EXPECT_EQ(end, text + 10);
  EXPECT_EQ(text[11], 'x');
}

// One text to decode into `count` zeroed bytes. For a refused text `bytes` is all zeros, because
// nothing may be written.
struct DecodeCase {
  const char* text;
  uint32_t count;
  bool accepted;
  std::vector<uint8_t> bytes;  // the `count` bytes afterwards
};

// The bytes lie between guard bytes, so that a write past either end shows.
TEST(HexDecodeTest, DecodesPairsHighNibbleFirstAndNeverWritesPastItsBytes) {
  // The refused texts are one digit too long (21 for 10 bytes, 19 for 9) or hold a lower-case
  // letter, a 'G' or a space. "01 AB" starts with valid digits, so it also shows that checking
  // comes before writing.
  const DecodeCase cases[] = {
      {"01AB00FF", 10, true, {0x01, 0xAB, 0x00, 0xFF, 0, 0, 0, 0, 0, 0}},
      {"00112233445566778899",
       10,
       true,
       {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}},
      {"ABCDEF0123456789AB", 9, true, {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}},
      // An odd digit is a high nibble.
      {"1", 10, true, {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"", 9, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"001122334455667788990", 10, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"0011223344556677889", 9, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"01ab", 10, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"0G", 10, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"01 AB", 10, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.text);
    // One guard byte on each side: the decoder gets the address of the second byte and the count
    // without the guards.
    std::vector<uint8_t> buffer(c.count + 2, 0);
    buffer.front() = buffer.back() = 0xEE;
    Status decoded = HexDecode(c.text, buffer.data() + 1, c.count);
    EXPECT_EQ(decoded.ok(), c.accepted);
    EXPECT_EQ(decoded.message(),
              c.accepted ? ""
                         : "Header \"" + std::string(c.text) + "\" must hold at most " +
                               std::to_string(2 * c.count) + " of the digits 0-9 and A-F!\n");
    EXPECT_EQ(buffer.front(), 0xEE);
    EXPECT_EQ(buffer.back(), 0xEE);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 1, buffer.end() - 1), c.bytes);
  }
}

}  // namespace
}  // namespace morvane
