/*
 * Checks the hash against known vectors and against the fixed start of an archive.
 */
#include "archive/fnv1.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

// Published FNV-1 32-bit test vectors.
TEST(Fnv1HashTest, MatchesPublishedVectors) {
  struct Case {
    const char* text;
    uint32_t hash;
  } cases[] = {
      {"", 0x811C9DC5u},
      {"a", 0x050C5D7Eu},
      {"foobar", 0x31F0B262u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fnv1Hash(c.text, strlen(c.text)), c.hash) << c.text;
  }
}

// The twelve bytes are kSdsMagic, kSdsVersion and kSdsPlatform in little-endian order, so the
// result must equal kPrefixChecksum.
TEST(Fnv1HashTest, PrefixChecksumOfTheFixedWords) {
  const uint8_t prefix[12] = {'S', 'D', 'S', 0, 19, 0, 0, 0, 'P', 'C', 0, 0};
  EXPECT_EQ(Fnv1Hash(prefix, sizeof(prefix)), 0x5FFB74F3u);
}

}  // namespace
}  // namespace morvane
