/*
 * Pins the digits that HexEncode writes and the end pointer it returns.
 */
#include "resources/stream_map.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

TEST(HexEncodeTest, WritesUpperCaseDigitsHighNibbleFirst) {
  const uint8_t bytes[] = {0x01, 0xAB, 0x00, 0xF0, 0x9C};
  char text[2 * sizeof(bytes) + 1];
  // With this filler, the comparison below holds only if HexEncode writes the closing zero itself.
  memset(text, 'x', sizeof(text));
  char* end = HexEncode(text, bytes, sizeof(bytes));
  EXPECT_STREQ(text, "01AB00F09C");
  EXPECT_EQ(end, text + 10);
}

}  // namespace
}  // namespace morvane
