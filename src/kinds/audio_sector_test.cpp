/*
 * Runs the one field description of the audio sector head through an encoder and a decoder. Sound
 * heads must encode to an exact byte sequence and read back with the data behind them untouched.
 * Damaged heads are only decoded, and the checks cover the name recovered, whether the payload
 * fell short and how many bytes remain.
 */
#include "kinds/audio_sector.h"

#include <gtest/gtest.h>

#include <string>

#include "support/payload_heads.h"
#include "support/typed_payloads.h"

namespace morvane {
namespace {

using morvane_test::AudioSectorPayload;
using morvane_test::Bytes;
using morvane_test::ByteWriter;
using morvane_test::DecodeBytes;
using morvane_test::EncodeBytes;
using morvane_test::Prefix;

TEST(AudioSectorHeadTest, TheLengthCountsTheTerminatingZero) {
  // 254 characters is the longest name that fits: with its zero it makes 255, the largest value of
  // the u8 length. The empty name still stores length 1 and a zero.
  const std::string names[] = {"", "streams/harbour_01", std::string(254, 'a')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    Bytes expected =
        ByteWriter().U8(static_cast<uint8_t>(name.size() + 1)).Text(name).U8(0).bytes();
    EXPECT_EQ(EncodeBytes(AudioSectorHeadFields, AudioSectorHead{name}), expected);
    auto decoded =
        DecodeBytes<AudioSectorHead>(AudioSectorHeadFields, AudioSectorPayload(name, Bytes(12, 2)));
    EXPECT_TRUE(decoded.known);
    EXPECT_FALSE(decoded.shortfall);
    EXPECT_EQ(decoded.head.name, name);
    // The 12 data bytes stay unread, since the head stores no size for them.
    EXPECT_EQ(decoded.remaining, 12u);
  }
}

TEST(AudioSectorHeadTest, DamagedHeadsStayInsideThePayload) {
  const struct {
    Bytes bytes;
    const char* name;
    bool shortfall;
    uint32_t remaining;
  } cases[] = {
      {{}, "", true, 0},
      {Prefix(AudioSectorPayload("abc", {}), 3), "ab", true, 0},
      // No zero at the end: the name is all the length counts.
      {ByteWriter().U8(3).Text("abc").U8(7).bytes(), "abc", false, 1},
      // A zero inside ends the name; the rest of the counted bytes are passed.
      {ByteWriter().U8(4).Text("a").U8(0).Text("bc").U8(7).bytes(), "a", false, 1},
      {ByteWriter().U8(0).Text("data").bytes(), "", false, 4},
      {ByteWriter().U8(200).Text("abc").bytes(), "abc", true, 0},
  };
  // The second case keeps the bytes 4, 'a', 'b': the length promises four bytes and two are there,
  // so the name is "ab" with a shortfall. A length of 0 is no shortfall: it takes no name bytes,
  // and all four of "data" remain.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = DecodeBytes<AudioSectorHead>(AudioSectorHeadFields, c.bytes);
    EXPECT_EQ(decoded.head.name, c.name);
    EXPECT_EQ(decoded.shortfall, c.shortfall);
    EXPECT_EQ(decoded.remaining, c.remaining);
    EXPECT_LE(decoded.consumed, c.bytes.size());
  }
}

}  // namespace
}  // namespace morvane
