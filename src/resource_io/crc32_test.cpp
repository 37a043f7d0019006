/*
 * Checks Crc32 against known sums, feeding each text in pieces of several sizes.
 */
#include "resource_io/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

// Sums the text in pieces of `piece` bytes, the last one shorter if need be: 9 bytes by 4 go in as
// 4, 4 and 1. A piece of 0 would never end.
uint32_t CrcOf(const std::string& text, size_t piece) {
  Crc32 crc;
  for (size_t at = 0; at < text.size(); at += piece) {
    std::string part = text.substr(at, piece);
    crc.Update(reinterpret_cast<const uint8_t*>(part.data()), part.size());
  }
  return crc.value();
}

// Values zlib's crc32() gives; the pieces the bytes come in do not matter.
TEST(Crc32Test, MatchesZlibForKnownTexts) {
  const struct {
    std::string text;
    uint32_t crc;
  } cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(3, '\0'), 0xFF41D912u},
  };
  for (const auto& c : cases) {
    // 1000 is longer than each text, so it gives the sum in one update.
    for (size_t piece : {1, 4, 1000}) {
      EXPECT_EQ(CrcOf(c.text, piece), c.crc) << c.text << " in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace morvane
