/*
 * Checks the byte layout of a script payload's directory head and file record head, using each
 * field template for both writing and reading. Expected bytes are spelled out with ByteWriter, so
 * a mistake shared by encoding and decoding still shows. The later tests shorten the input and fix
 * what a partial head yields: the text that arrived, and 0 for a number that did not arrive whole.
 */
#include "kinds/script.h"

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
using morvane_test::ScriptPayload;

TEST(ScriptHeadTest, EncodesTheDirectoryAndFileHeadsAndReadsThemBack) {
  EXPECT_EQ(EncodeBytes(ScriptDirectoryHeadFields, ScriptDirectoryHead{"scripts/city", 2}),
            ByteWriter().U16(12).Text("scripts/city").U32(2).bytes());
  ScriptFileHead file;
  file.name = "main.lua";
  file.size = 13;
  // Marking the first and last hash byte shows that all 16 are written, in order.
  file.hash[0] = 0xAA;
  file.hash[15] = 0x55;
  EXPECT_EQ(EncodeBytes(ScriptFileHeadFields, file),
            ByteWriter().U8(0xAA).Fill(14, 0).U8(0x55).U16(8).Text("main.lua").U32(13).bytes());

  Bytes payload = ScriptPayload("scripts/city", {{"a.lua", {1, 2, 3, 0x04030201}, Bytes(3, 7)}});
  auto directory = DecodeBytes<ScriptDirectoryHead>(ScriptDirectoryHeadFields, payload);
  EXPECT_TRUE(directory.known);
  EXPECT_EQ(directory.head.directory, "scripts/city");
  EXPECT_EQ(directory.head.fileCount, 1u);
  // The directory head takes 2 + 12 + 4 = 18 bytes, so the first record starts at offset 18.
  auto record =
      DecodeBytes<ScriptFileHead>(ScriptFileHeadFields, Bytes(payload.begin() + 18, payload.end()));
  EXPECT_TRUE(record.known);
  EXPECT_FALSE(record.shortfall);
  EXPECT_EQ(record.head.name, "a.lua");
  EXPECT_EQ(record.head.size, 3u);
  EXPECT_EQ(record.head.hash[0], 1);
  // The hash words are little-endian: the last byte is the high byte of 0x04030201.
  EXPECT_EQ(record.head.hash[15], 4);
  EXPECT_EQ(record.remaining, 3u);
}

// A record is there when its hash words and its name length are; a record
// whose name or size is cut short is still shown with what arrived.
TEST(ScriptHeadTest, ARecordCutShortIsThereOnlyWithItsHashAndNameLength) {
  Bytes record = ByteWriter().Fill(16, 1).U16(5).Text("a.lua").U32(9).bytes();
  for (size_t cut = 0; cut < record.size(); ++cut) {
    SCOPED_TRACE(cut);
    auto decoded = DecodeBytes<ScriptFileHead>(ScriptFileHeadFields, Prefix(record, cut));
    // 16 hash bytes and the 2-byte name length make 18; a cut at 17 leaves no record.
    EXPECT_EQ(decoded.known, cut >= 18);
    EXPECT_TRUE(decoded.shortfall);
    // A cut at 20 leaves "a."; from 23 on the name is whole and only the size is missing.
    EXPECT_EQ(decoded.head.name, std::string("a.lua").substr(0, cut < 18 ? 0 : cut - 18));
    EXPECT_EQ(decoded.head.size, 0u);
    EXPECT_LE(decoded.consumed, cut);
  }
}

TEST(ScriptHeadTest, ADirectoryCutShortKeepsWhatArrived) {
  Bytes head = ByteWriter().U16(3).Text("dir").U32(5).bytes();
  // The head is 2 + 3 + 4 = 9 bytes, so a cut at 8 still lacks one byte of the count.
  const struct {
    size_t cut;
    const char* directory;
  } cases[] = {{0, ""}, {1, ""}, {4, "di"}, {5, "dir"}, {8, "dir"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    auto decoded = DecodeBytes<ScriptDirectoryHead>(ScriptDirectoryHeadFields, Prefix(head, c.cut));
    EXPECT_TRUE(decoded.shortfall);
    EXPECT_EQ(decoded.head.directory, c.directory);
    EXPECT_EQ(decoded.head.fileCount, 0u);
    EXPECT_LE(decoded.consumed, c.cut);
  }
}

}  // namespace
}  // namespace morvane
