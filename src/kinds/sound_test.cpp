/*
 * Checks the head in front of a sound bank: a one-byte name length, the name and a 32-bit bank
 * size. The same field template encodes a head and decodes it again, first from whole payloads,
 * then from shortened ones. The last test covers a name with a zero byte inside it.
 */
#include "kinds/sound.h"

#include <gtest/gtest.h>

#include <string>

#include "support/payload_heads.h"
#include "support/typed_payloads.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::ByteWriter;
using morvane_test::DecodeBytes;
using morvane_test::EncodeBytes;
using morvane_test::Prefix;

TEST(SoundHeadTest, EncodesTheLayoutAndReadsItBack) {
  // The empty name and the longest one a single length byte can describe, 255, are the limits of
  // the layout.
  const std::string names[] = {"", "bank", std::string(255, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    Bytes expected = ByteWriter().U8(static_cast<uint8_t>(name.size())).Text(name).U32(77).bytes();
    EXPECT_EQ(EncodeBytes(SoundHeadFields, SoundHead{name, 77}), expected);
    auto decoded =
        DecodeBytes<SoundHead>(SoundHeadFields, morvane_test::SoundPayload(name, Bytes(77, 1)));
    EXPECT_TRUE(decoded.known);
    EXPECT_FALSE(decoded.shortfall);
    EXPECT_EQ(decoded.head.name, name);
    EXPECT_EQ(decoded.head.bankSize, 77u);
    EXPECT_EQ(decoded.remaining, 77u);
  }
}

// A payload cut anywhere inside the head: the name keeps what arrived, a
// size that did not arrive whole reads as 0, and nothing past the payload
// is read.
TEST(SoundHeadTest, AHeadCutShortKeepsWhatArrivedAndReadsNoFurther) {
  Bytes head = ByteWriter().U8(4).Text("bank").U32(0x01020304).bytes();
  // The head is 1 + 4 + 4 = 9 bytes: a cut at 3 leaves two name bytes, a cut at 8 three of the
  // four size bytes.
  const struct {
    size_t cut;
    const char* name;
  } cases[] = {{0, ""}, {1, ""}, {3, "ba"}, {5, "bank"}, {8, "bank"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    auto decoded = DecodeBytes<SoundHead>(SoundHeadFields, Prefix(head, c.cut));
    EXPECT_TRUE(decoded.shortfall);
    EXPECT_EQ(decoded.head.name, c.name);
    EXPECT_EQ(decoded.head.bankSize, 0u);
    EXPECT_LE(decoded.consumed, c.cut);
    EXPECT_EQ(decoded.remaining, 0u);
  }
}

TEST(SoundHeadTest, ANameEndsAtItsFirstZeroByte) {
  auto decoded = DecodeBytes<SoundHead>(
      SoundHeadFields, ByteWriter().U8(5).Text("ab").U8(0).Text("cd").U32(3).bytes());
  // All five name bytes are still consumed, "cd" included; otherwise the size would be read from
  // the wrong place and not give 3.
  EXPECT_EQ(decoded.head.name, "ab");
  EXPECT_EQ(decoded.head.bankSize, 3u);
  EXPECT_FALSE(decoded.shortfall);
}

}  // namespace
}  // namespace morvane
