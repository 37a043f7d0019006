/*
 * Builds small archives in memory, reads them through ArchiveIndex and checks both the index and
 * the JSON made from it. A fixture describes the archive, the helper Read writes it as a.sds and
 * walks it, and the tests then look at entries and warnings or pass the index on to the list,
 * facts, preview and hex functions. Replacement of the file, damage in the stream and files that
 * are no archive are covered as well.
 */
#include "view/archive_index.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_file_system.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"
#include "view/list_response.h"
#include "view/payload_source.h"
#include "view/text_preview.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::EveryTypeArchive;
using morvane_test::Filler;
using morvane_test::RegistryVersion;
using morvane_test::SdsFixture;
using morvane_test::SoundPayload;
using morvane_test::Text;
using morvane_test::ToBytes;

// Void because a failed ASSERT_TRUE returns from the function it stands in; it ends this helper
// alone, and the calling test goes on.
void Read(const SdsFixture& fixture, MemoryFileSystem* files, ArchiveIndex* index) {
  files->WriteFile("a.sds", Text(fixture.Build()));
  ASSERT_TRUE(index->Read(*files, "a.sds").ok());
}

TEST(ArchiveIndexTest, TellsEachResourceByTheChunksItLiesIn) {
  // Entries at 0..330, 330..380 and 380..910 of the data stream; chunks of
  // 256 bytes, the first stored and the rest deflated.
  SdsFixture fixture;
  fixture.Type("Table");
  // Each entry takes 30 bytes besides its payload, so fillers of 300, 20 and 500 bytes end at 330,
  // 380 and 910.
  fixture.Entry(0, RegistryVersion("Table"), Filler(300), "first");
  fixture.Entry(0, RegistryVersion("Table"), Filler(20), "second");
  fixture.Entry(0, RegistryVersion("Table"), Filler(500), "third");
  fixture.blockSize = 256;
  // One flag per chunk: 910 bytes in blocks of 256 make four, the last of 142 bytes.
  fixture.chunkDeflated = {false, true, true, true};
  MemoryFileSystem files;
  ArchiveIndex index;
  Read(fixture, &files, &index);
  ASSERT_EQ(index.entries().size(), 3u);
  // The first entry covers the stored chunk 0..256 and part of the deflated one behind it; the
  // other two begin past 256 and touch deflated chunks alone.
  EXPECT_EQ(index.entries()[0].storage, ChunkStorage::kMixed);
  EXPECT_EQ(index.entries()[1].storage, ChunkStorage::kDeflated);
  EXPECT_EQ(index.entries()[2].storage, ChunkStorage::kDeflated);
  EXPECT_EQ(index.entries()[1].start, 330u);
  EXPECT_TRUE(index.warnings().empty());

  fixture.chunkDeflated = {};
  // A new index, since Read adds to the entries an index already has.
  ArchiveIndex stored;
  Read(fixture, &files, &stored);
  for (const IndexedEntry& entry : stored.entries())
    EXPECT_EQ(entry.storage, ChunkStorage::kStored);
}

TEST(ArchiveIndexTest, ReadsOnlyTheArchiveItWalkedWhichMayBeReplacedMeanwhile) {
  SdsFixture fixture;
  fixture.Type("Table");
  fixture.Entry(0, RegistryVersion("Table"), Filler(40), "first");
  MemoryFileSystem files;
  ArchiveIndex index;
  Read(fixture, &files, &index);
  ASSERT_EQ(index.entries().size(), 1u);
  std::string part;
  // The offset counts from the start of the payload, not of the entry, so 0 and 40 take the whole
  // filler.
  ASSERT_TRUE(ReadPayloadPart(index, index.entries()[0], 0, 40, &part).ok());
  EXPECT_EQ(part, Text(Filler(40)));

  // A save renames its result over the archive, which the index does not
  // hold open; the payloads it read are then another file's.
  files.WriteFile("b.sds", Text(fixture.Build()));
  // Both files were built from the same fixture and hold the same bytes, so the refusal below
  // comes from the file's identity and not from its contents.
  ASSERT_TRUE(files.Rename("b.sds", "a.sds").ok());
  EXPECT_TRUE(ReadPayloadPart(index, index.entries()[0], 0, 40, &part).IsCorruption());
}

TEST(ArchiveIndexTest, ListsNamesStoredNamesAndFactsAsColumns) {
  SdsFixture fixture = EveryTypeArchive(256, true);
  MemoryFileSystem files;
  ArchiveIndex index;
  Read(fixture, &files, &index);
  ASSERT_EQ(index.entries().size(), 8u);
  const std::string list = ListJson(index, "a \"b\".sds");
  // Position 0 means that the list starts with this text and does not merely contain it. The
  // quotes in the archive's name must come out escaped.
  EXPECT_EQ(list.find("{\"archive\":\"a \\\"b\\\".sds\",\"warnings\":[],\"types\":[\"Actors\","),
            0u)
      << list;
  // Place n of each column belongs to resource n, so a missing value has to be null and cannot be
  // left out. Resource 4, the script directory, has a null name, but its script column gives the
  // directory first and then the files, in the order Read fills scriptNames. A 1 under "chunks" is
  // kDeflated.
  const char* columns[] = {
      ",\"count\":8,\"type\":[25,15,21,3,20,14,24,28]",
      ",\"name\":[\"tex.dds\",\"tex.dds\",\"wind\",\"harbour\",null,\"startup\",\"tables/"
      "one\",null]",
      ",\"stored\":[null,null,\"sfx/ambient/wind\",\"streams/harbour_01\",null,"
      "\"config/startup.bin\",null,null]",
      ",\"chunks\":[1,1,1,1,1,1,1,1]",
      ",\"script\":[null,null,null,null,[\"scripts/city\",\"scripts/city/main.lua\","
      "\"scripts/city/util.lua\"],null,null,null],\"firstTypes\":null,\"firstNames\":[]}",
  };
  for (const char* column : columns) EXPECT_NE(list.find(column), std::string::npos) << column;
  // The page's first type filter, as -fi and -fe give it.
  TypeFilter filter;
  // Added as 25 and then 3 but expected as [3,25]: the list goes by type number, not by the order
  // of these calls.
  filter.IncludeType(25);
  filter.IncludeType(3);
  EXPECT_NE(ListJson(index, "a.sds", filter).find(",\"firstTypes\":[3,25],"), std::string::npos);
  // And its first name filter, as -p gives it.
  EXPECT_NE(ListJson(index, "a.sds", filter, {"**.dds", "a|\"b"})
                .find(",\"firstNames\":[\"**.dds\",\"a|\\\"b\"]}"),
            std::string::npos);

  Result<std::string> factsOfSix = FactsJson(index, 6);
  ASSERT_TRUE(factsOfSix.ok());
  const std::string& facts = factsOfSix.value();
  EXPECT_NE(facts.find("\"type\":\"Table\""), std::string::npos) << facts;
  EXPECT_NE(facts.find("\"memory\":[7,0,0,0]"), std::string::npos) << facts;
  EXPECT_NE(facts.find("<SourceDataDescription>tables/one</SourceDataDescription>"),
            std::string::npos)
      << facts;
  // Eight resources are numbered 0 to 7, so 8 is the first number past the end.
  EXPECT_TRUE(FactsJson(index, 8).status().IsNotFound());
  // A script directory's files, as `l` lists them.
  Result<std::string> factsOfFour = FactsJson(index, 4);
  ASSERT_TRUE(factsOfFour.ok());
  const std::string& script = factsOfFour.value();
  EXPECT_NE(script.find(",\"directory\":\"scripts/city\",\"files\":[{\"name\":\"scripts/city/"
                        "main.lua\",\"size\":13,\"hash\":\"00000001 00000002 00000003 00000004\"},"
                        "{\"name\":\"scripts/city/util.lua\",\"size\":9,\"hash\":\"00000005 "
                        "00000006 00000007 00000008\"}]}"),
            std::string::npos)
      << script;
}

TEST(ArchiveIndexTest, PreviewsTextsAndRefusesTheRest) {
  SdsFixture fixture = EveryTypeArchive(64, false);
  fixture.Type("XML");
  // The byte 0xFF occurs nowhere in valid UTF-8, so it alone makes the preview refuse this
  // payload. The entry becomes resource 8, behind the eight the archive already has.
  fixture.Entry(8, RegistryVersion("XML"), Bytes{'<', 0xFF, '>'}, "not/utf8.xml");
  MemoryFileSystem files;
  ArchiveIndex index;
  Read(fixture, &files, &index);
  const auto& entries = index.entries();
  ASSERT_EQ(entries.size(), 9u);
  const struct {
    size_t entry;
    std::string json;
  } cases[] = {
      {0, "{\"kind\":\"none\",\"reason\":\"Textures and sounds have no text preview.\"}"},
      {4,
       "{\"kind\":\"text\",\"files\":[{\"name\":\"scripts/city/"
       "main.lua\",\"text\":\"print('main')\"},"
       "{\"name\":\"scripts/city/util.lua\",\"text\":\"return {}\"}]}"},
      {5,
       "{\"kind\":\"text\",\"files\":[{\"name\":\"config/startup.bin\",\"text\":\"333333333\"}]}"},
      {7, "{\"kind\":\"text\",\"files\":[{\"name\":null,\"text\":\"<a b=\\\"1\\\"/>\"}]}"},
      {8, "{\"kind\":\"none\",\"reason\":\"It is not text: not valid UTF-8.\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // The answers are compared whole, so the order of the fields counts too. A resource without a
    // name, such as 7, still gets a file in the list, with null for its name.
    EXPECT_EQ(TextPreviewJson(index, entries[c.entry]), c.json);
  }
  // The hex pages of a payload, the last one short, and none beyond it.
  EXPECT_EQ(HexPageJson(index, entries[6], 0),
            "{\"kind\":\"hex\",\"offset\":0,\"size\":11,\"page\":0,\"pageSize\":4096,"
            "\"hex\":\"6669727374207461626c65\"}");
  // Page 1 starts at 1 * 4096, past the 11 bytes: the answer is an empty page that still tells the
  // size, not an error.
  EXPECT_EQ(
      HexPageJson(index, entries[6], 1),
      "{\"kind\":\"hex\",\"offset\":4096,\"size\":11,\"page\":1,\"pageSize\":4096,\"hex\":\"\"}");
}

TEST(ArchiveIndexTest, ADamagedStreamGivesTheResourcesBeforeItAndTheLinesOfL) {
  SdsFixture fixture = EveryTypeArchive(256, true);
  Bytes bytes = fixture.Build();
  // Bytes overwritten in a deflated chunk behind the first, which then no
  // longer inflates: the walk ends at it.
  const size_t descriptorStart = bytes.size() - fixture.DescriptorText().size();
  // At three quarters of the way to the descriptor text, the damage lies far enough in for some
  // resources to be read first and early enough for others to be lost.
  for (size_t i = 0; i < 16; ++i) bytes[descriptorStart * 3 / 4 + i] = 0xFF;
  MemoryFileSystem files;
  files.WriteFile("a.sds", Text(bytes));
  ArchiveIndex index;
  ASSERT_TRUE(index.Read(files, "a.sds").ok());
  // Bounds and no exact count, as the number of entries that survive depends on where the deflated
  // chunks fall in the file.
  EXPECT_LT(index.entries().size(), 8u);
  EXPECT_GT(index.entries().size(), 0u);
  ASSERT_FALSE(index.warnings().empty());
  EXPECT_EQ(index.warnings().back(), "Warning: Stream not fully processed!\n");
  // The newline that ends the warning must arrive in the JSON as a backslash and an n.
  EXPECT_NE(ListJson(index, "a.sds").find("Warning: Stream not fully processed!\\n"),
            std::string::npos);
}

TEST(ArchiveIndexTest, AFileThatIsNoArchiveIsNotFound) {
  MemoryFileSystem files;
  files.WriteFile("a.sds", "not an archive at all");
  ArchiveIndex index;
  // Contents that are no archive and a path that leads nowhere get the same status, so a caller
  // cannot tell the two apart by it.
  EXPECT_TRUE(index.Read(files, "a.sds").IsNotFound());
  ArchiveIndex missing;
  EXPECT_TRUE(missing.Read(files, "b.sds").IsNotFound());
}

}  // namespace
}  // namespace morvane
