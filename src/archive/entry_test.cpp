// NextEntry over archives built byte by byte.
#include "archive/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/byte_order.h"
#include "platform/system_file_system.h"
#include "support/recording_faults.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::RegistryVersion;
using morvane_test::SdsFixture;
using morvane_test::ToBytes;

constexpr EntryStep kFound = EntryStep::kFound;
constexpr EntryStep kEnd = EntryStep::kEnd;
constexpr EntryStep kDamaged = EntryStep::kDamaged;

// What NextEntry returned, call by call, until it returned something but
// kFound; every payload is skipped.
struct Walk {
  // Also holds the result that ended the walk, so it is one longer than the other two lists unless
  // the guard stopped the loop.
  std::vector<EntryStep> results;
  std::vector<std::string> names;
  std::vector<uint32_t> payloadSizes;
};

Walk WalkArchive(const Bytes& bytes) {
  morvane_test::TempDir dir;
  std::string path = dir / "walk.sds";
  morvane_test::WriteFile(path, bytes);
  morvane_test::RecordingFaults faults;
  ArchiveReader archive(&faults);
  Walk walk;
  // ASSERT_TRUE needs a function returning void, so a failed open is recorded here and the empty
  // walk returned below.
  EXPECT_TRUE(archive.Open(SystemFileSystem(), path.c_str()).ok());
  if (!archive.is_open()) return walk;
  StreamReader* stream = archive.stream();
  // Bounds the loop, so a walk that never ends fails the comparison of results instead of hanging
  // the test.
  for (int guard = 0; guard < 20; ++guard) {
    uint32_t index = 0, size = 0;
    EntryStep result = archive.NextEntry(&index, &size);
    walk.results.push_back(result);
    if (result != kFound) break;
    walk.names.push_back(archive.currentName());
    walk.payloadSizes.push_back(size);
    stream->Skip(size);
  }
  return walk;
}

using Results = std::vector<EntryStep>;

// Texture, XML and Sound entries.
SdsFixture ThreeEntries() {
  SdsFixture fixture;
  fixture.Type("Texture").Type("XML").Type("Sound");
  // The payloads take 13, 4 and 100 bytes. With 30 bytes of header and checksum each, the entries
  // start at 0, 43 and 77 and the data stream ends at 207.
  fixture.Entry(0, RegistryVersion("Texture"), ToBytes("first payload"), "a.dds");
  fixture.Entry(1, RegistryVersion("XML"), ToBytes("<x/>"), "b.xml");
  fixture.Entry(2, RegistryVersion("Sound"), Bytes(100, 7), "c.fsb");
  return fixture;
}

// The entries themselves are intact here, so only the count in the archive differs from what the
// walk finds. A count that is too high or too low turns the final kEnd into kDamaged.
TEST(NextEntryTest, ResourceCountDecidesHowTheWalkEnds) {
  struct Case {
    int64_t resourceCount;
    Results results;
  } cases[] = {
      {3, {kFound, kFound, kFound, kEnd}},
      {4, {kFound, kFound, kFound, kDamaged}},  // the stream ends early
      {2, {kFound, kFound, kFound, kDamaged}},  // the stream holds more than counted
      {0, {kFound, kFound, kFound, kDamaged}},
  };
  struct Layout {
    bool deflate;
    uint32_t blockSize;
  } layouts[] = {{false, 16384}, {true, 16384}, {false, 16}};  // 16: headers cut by chunks
  for (const Layout& layout : layouts) {
    for (const Case& c : cases) {
      SdsFixture fixture = ThreeEntries();
      fixture.resourceCount = c.resourceCount;
      fixture.deflate = layout.deflate;
      fixture.blockSize = layout.blockSize;
      Walk walk = WalkArchive(fixture.Build());
      EXPECT_EQ(walk.results, c.results)
          << c.resourceCount << (layout.deflate ? " deflated " : " stored ") << layout.blockSize;
      // Names and sizes are the same in all cases, since a wrong count shows only after the third
      // entry has been delivered.
      EXPECT_EQ(walk.names, (std::vector<std::string>{"a.dds", "b.xml", "c.fsb"}));
      EXPECT_EQ(walk.payloadSizes, (std::vector<uint32_t>{13, 4, 100}));
    }
  }
}

// A header that fails its checksum stops the walk, and the count then decides the result: with 1
// counted, the one entry found is enough and the walk ends normally; with 3 counted, entries are
// missing.
TEST(NextEntryTest, DamagedSecondEntryEndsTheWalk) {
  for (int64_t resourceCount : {1, 3}) {
    SdsFixture fixture = ThreeEntries();
    fixture.resourceCount = resourceCount;
    Bytes bytes = fixture.Build();
    // The data stream fits one stored chunk, right behind the block table's
    // magic, stream header and chunk header.
    size_t second = LoadU32(&bytes[20]) + 4 + 5 + 5 + 30 + 13;
    Results expected = {kFound, resourceCount == 1 ? kEnd : kDamaged};
    // Flips each of the 240 bits of the second entry's header and checksum in turn. Bits 0 to 207
    // lie in the 26 header bytes, 208 to 239 in the checksum, and no flip may go unnoticed.
    for (size_t bit = 0; bit < 30 * 8; ++bit) {
      Bytes flipped = bytes;
      flipped[second + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      EXPECT_EQ(WalkArchive(flipped).results, expected)
          << "resourceCount " << resourceCount << ", bit " << bit;
    }
  }
}

// With two types the valid ids are 0 and 1, so the second entry stops the walk after one found.
// With no types even id 0 is out of range and nothing is found. In both situations the walk ends
// with kEnd only if the count equals the number found.
TEST(NextEntryTest, TypeIdMustBeBelowTypeCount) {
  struct Case {
    const char* what;
    size_t types;
    int64_t resourceCount;
    Results results;
  } cases[] = {
      {"type id 2 of 2 types, one counted", 2, 1, {kFound, kEnd}},
      {"type id 2 of 2 types, two counted", 2, 2, {kFound, kDamaged}},
      {"no types, none counted", 0, 0, {kEnd}},
      {"no types, two counted", 0, 2, {kDamaged}},
  };
  for (const Case& c : cases) {
    SdsFixture fixture;
    if (c.types > 0) fixture.Type("Texture").Type("XML");
    fixture.Entry(0, RegistryVersion("Texture"), ToBytes("ok"), "first");
    fixture.Entry(2, RegistryVersion("Texture"), ToBytes("bad"), "second");
    fixture.resourceCount = c.resourceCount;
    EXPECT_EQ(WalkArchive(fixture.Build()).results, c.results) << c.what;
  }
}

// A wrong version yields kDamaged, yet the name, the header and the payload size are already set
// and the payload can still be read. The same checks therefore run for accepted and refused
// versions, with one of each for two types.
TEST(NextEntryTest, VersionMismatchIsReportedAfterTheNameIsTaken) {
  struct Case {
    const char* type;
    uint16_t version;
    EntryStep result;
  } cases[] = {
      {"Texture", 2, kFound},
      {"Texture", 3, kDamaged},
      {"FrameResource", 28, kFound},
      {"FrameResource", 27, kDamaged},
  };
  morvane_test::TempDir dir;
  std::string path = dir / "version.sds";
  for (const Case& c : cases) {
    SdsFixture fixture;
    fixture.Type(c.type);
    fixture.Entry(0, c.version, ToBytes("payload"), "named");
    morvane_test::WriteFile(path, fixture.Build());
    morvane_test::RecordingFaults faults;
    ArchiveReader archive(&faults);
    ASSERT_TRUE(archive.Open(SystemFileSystem(), path.c_str()).ok());
    StreamReader* stream = archive.stream();
    uint32_t index = 0, size = 0;
    EXPECT_EQ(archive.NextEntry(&index, &size), c.result) << c.type << " " << c.version;
    EXPECT_STREQ(archive.currentName(), "named");
    EXPECT_EQ(archive.entryHeader().version, c.version);
    // The stream stands in front of the payload.
    char payload[8] = {};
    // Must stop the test on a mismatch, because a larger size would make the read below overrun
    // `payload`. Seven bytes leave the eighth as the zero that ends the string.
    ASSERT_EQ(size, 7u);
    EXPECT_EQ(stream->Read(payload, size), size);
    EXPECT_STREQ(payload, "payload");
  }
}

// 30 is the smallest possible size, an entry with no payload; for 29, size - 30 would wrap to
// 4294967295. Unlike a checksum failure, this is kDamaged even when the count of 0 matches the
// entries found.
TEST(NextEntryTest, EntrySizeBelowThirtyIsAnError) {
  for (int64_t size : {0, 29}) {
    for (int64_t resourceCount : {0, 1}) {
      SdsFixture fixture;
      fixture.Type("Texture");
      fixture.Entry(0, RegistryVersion("Texture"), Bytes(), "short");
      fixture.entries.back().sizeOverride = size;  // checksum still right
      fixture.resourceCount = resourceCount;
      EXPECT_EQ(WalkArchive(fixture.Build()).results, Results{kDamaged}) << size;
    }
  }
}

// Size 30 exactly is valid. The walk skips 0 bytes, and the next header must be read from position
// 30, right behind the first entry's checksum.
TEST(NextEntryTest, ZeroLengthPayloadIsFollowedAtOnce) {
  SdsFixture fixture;
  fixture.Type("XML");
  fixture.Entry(0, RegistryVersion("XML"), Bytes(), "empty");
  fixture.Entry(0, RegistryVersion("XML"), ToBytes("<a/>"), "full");
  Walk walk = WalkArchive(fixture.Build());
  EXPECT_EQ(walk.results, (Results{kFound, kFound, kEnd}));
  EXPECT_EQ(walk.payloadSizes, (std::vector<uint32_t>{0, 4}));
  EXPECT_EQ(walk.names, (std::vector<std::string>{"empty", "full"}));
}

}  // namespace
}  // namespace morvane
