/*
 * Runs the memory file head through an encoder and a decoder: exact bytes, names of different
 * lengths, file counts other than 1, and heads cut short. The decoder takes an optional name
 * limit. With kWholeName a long name comes back complete; by default it is cut to
 * kMaxStoredNameLength.
 */
#include "kinds/mem_file.h"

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
using morvane_test::MemFilePayload;
using morvane_test::Prefix;

TEST(MemFileHeadTest, EncodesTheLayoutAndReadsItBack) {
  // The length is a u32 here and counts no terminating zero, so a name of 300 bytes is stored
  // whole.
  const std::string names[] = {"", "config/startup.bin", std::string(300, 'm')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    Bytes expected =
        ByteWriter().U32(static_cast<uint32_t>(name.size())).Text(name).U32(1).U32(9).bytes();
    EXPECT_EQ(EncodeBytes(MemFileHeadFields, MemFileHead{name, 1, 9}), expected);
    auto decoded =
        DecodeBytes<MemFileHead>(MemFileHeadFields, MemFilePayload(name, Bytes(9, 3)), kWholeName);
    EXPECT_TRUE(decoded.known);
    EXPECT_FALSE(decoded.shortfall);
    EXPECT_EQ(decoded.head.name, name);
    EXPECT_EQ(decoded.head.fileSize, 9u);
    EXPECT_EQ(decoded.remaining, 9u);
  }
}

TEST(MemFileHeadTest, TheListingKeepsNamesAsItsBuffersHoldThem) {
  std::string name(300, 'm');
  auto decoded = DecodeBytes<MemFileHead>(MemFileHeadFields, MemFilePayload(name, Bytes(9, 3)));
  EXPECT_EQ(decoded.head.name, std::string(kMaxStoredNameLength, 'm'));
  // The size lies behind the name, so reading 9 shows that the bytes of the name beyond the limit
  // were passed over, not taken for the next fields.
  EXPECT_EQ(decoded.head.fileSize, 9u);
  EXPECT_FALSE(decoded.shortfall);
}

// Nothing behind another file count is read; a count cut short counts as
// the one count whose layout is known.
TEST(MemFileHeadTest, AnotherFileCountEndsTheHead) {
  for (uint32_t count : {0u, 2u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    auto decoded =
        DecodeBytes<MemFileHead>(MemFileHeadFields, MemFilePayload("a", Bytes(4, 1), count));
    EXPECT_FALSE(decoded.known);
    EXPECT_EQ(decoded.head.fileCount, count);
    // Four length bytes, one name byte and four count bytes: the size field and the data stay
    // unread.
    EXPECT_EQ(decoded.consumed, 4u + 1 + 4);
  }
  Bytes head = ByteWriter().U32(1).Text("a").U32(1).U32(4).bytes();
  // The full head has 13 bytes: length 0-3, name 4, count 5-8, size 9-12. The cuts fall inside and
  // between these fields. From 5 on the name is complete; at 5 and 7 the count is missing or
  // partial and keeps its default 1, so the head stays known. No cut completes the size, which
  // stays 0.
  const size_t cuts[] = {0, 2, 4, 5, 7, 9, 11};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    auto decoded = DecodeBytes<MemFileHead>(MemFileHeadFields, Prefix(head, cut));
    EXPECT_TRUE(decoded.known);
    EXPECT_TRUE(decoded.shortfall);
    EXPECT_EQ(decoded.head.name, cut >= 5 ? "a" : "");
    EXPECT_EQ(decoded.head.fileSize, 0u);
    EXPECT_LE(decoded.consumed, cut);
  }
}

// A name length far beyond the payload takes what the payload holds and
// never reads past it.
TEST(MemFileHeadTest, ANameLongerThanThePayloadStopsAtThePayload) {
  // The length claims 0x7FFFFFFF bytes where six follow.
  Bytes bytes = ByteWriter().U32(0x7FFFFFFF).Text("abcdef").bytes();
  auto decoded = DecodeBytes<MemFileHead>(MemFileHeadFields, bytes, kWholeName);
  EXPECT_EQ(decoded.head.name, "abcdef");
  EXPECT_TRUE(decoded.shortfall);
  EXPECT_EQ(decoded.consumed, bytes.size());
  EXPECT_EQ(decoded.remaining, 0u);
}

}  // namespace
}  // namespace morvane
