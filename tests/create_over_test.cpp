// `c -u` through the real binary: an archive built byte by byte is
// extracted, one thing is changed, and the archive is created again over
// the first one. The result must hold the data stream and descriptor of a
// plain `c` (their dumps are equal), and the stored chunks of the first
// archive must come through as they were before the change and after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBlock = 16384;

// Bytes that deflate in some stretches and not in others.
Bytes MixedBytes(size_t size, unsigned seed) {
  Bytes bytes = RandomBytes(size, seed);
  for (size_t i = 0; i < size; ++i) {
    if ((i / 7000) % 2 == 0) bytes[i] = static_cast<uint8_t>('a' + (i * seed) % 7);
  }
  return bytes;
}

constexpr size_t kFileSize = 30000;

// A generic resource in front, one in the middle and one behind, and
// between them one resource of every typed kind whose file (the tail of
// its payload) is kFileSize bytes, in chunks of 16384 bytes deflated at a
// level that the tool does not use, so that a chunk deflated again never
// equals one copied. Script hash words are zero, so that a changed script
// file changes nothing but its bytes.
SdsFixture Earlier(uint32_t blockSize = kBlock) {
  SdsFixture archive;
  for (const char* type :
       {"Table", "Texture", "Mipmap", "Sound", "AudioSectors", "Script", "MemFile"}) {
    archive.Type(type);
  }
  archive.Entry(0, RegistryVersion("Table"), MixedBytes(40000, 1), "front");
  archive.Entry(1, RegistryVersion("Texture"),
                TexturePayload({1, 0xAB, 0, 0, 4, 0, 4, 0, 1, 0}, MixedBytes(kFileSize, 2)),
                "tex.dds");
  archive.Entry(2, RegistryVersion("Mipmap"),
                TexturePayload({2, 0, 0, 0, 2, 0, 2, 0, 1}, MixedBytes(kFileSize, 3)), "mip.dds");
  archive.Entry(3, RegistryVersion("Sound"), SoundPayload("sfx/wind", MixedBytes(kFileSize, 4)),
                "wind");
  archive.Entry(0, RegistryVersion("Table"), MixedBytes(20000, 9), "middle");
  archive.Entry(4, RegistryVersion("AudioSectors"),
                AudioSectorPayload("streams/harbour", MixedBytes(kFileSize, 5)), "harbour");
  archive.Entry(5, RegistryVersion("Script"),
                ScriptPayload("scripts/city",
                              {{"scripts/city/main.lua", {0, 0, 0, 0}, MixedBytes(kFileSize, 6)}}),
                "city");
  archive.Entry(6, RegistryVersion("MemFile"),
                MemFilePayload("config/startup.bin", MixedBytes(kFileSize, 7)), "startup");
  archive.Entry(0, RegistryVersion("Table"), MixedBytes(40000, 8), "back");
  archive.deflate = true;
  archive.deflateLevel = 6;
  archive.blockSize = blockSize;
  return archive;
}

// Where each entry of the archive starts in its data stream, and where the
// stream ends, last.
std::vector<uint32_t> EntryStarts(const SdsFixture& archive) {
  std::vector<uint32_t> starts = {0};
  for (const FixtureEntry& entry : archive.entries) {
    starts.push_back(starts.back() + 30 + static_cast<uint32_t>(entry.payload.size()));
  }
  return starts;
}

// The files of the extracted folder that hold each typed resource's file.
struct KindFile {
  const char* kind;
  size_t entry;  // in Earlier()
  const char* file;
};
const KindFile kKindFiles[] = {
    {"Texture", 1, "x/tex.dds"}, {"Mipmap", 2, "x/MIP_mip.dds"},
    {"Sound", 3, "x/wind.fsb"},  {"AudioSectors", 5, "x/harbour"},
    {"Script", 6, "x/main.lua"}, {"MemFile", 7, "x/startup.bin"},
};

class CreateOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "in.sds", Earlier().Build());
    ToolResult extracted = Run({"e", "-o", "x", "in.sds"});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.out;
    map_ = ReadFile(dir_ / "x/Stream.xml");
  }

  ToolResult Run(const std::vector<std::string>& args, bool oneProcessor = false) {
    RunLimits limits;
    limits.oneProcessor = oneProcessor;
    return RunTool(args, dir_.path(), limits);
  }

  std::string DumpOf(const std::string& archive) {
    fs::remove(dir_ / "dump");
    ToolResult result = Run({"e", "-s", "-o", "dump", archive});
    EXPECT_EQ(result.exitCode, 0) << archive << result.out;
    return ReadFile(dir_ / "dump");
  }

  // Creates plain.sds with `c` and out.sds with `c -u <earlier>` from
  // `input` (a stream map, or a dump with `-s`), checks that both hold the
  // same records and descriptor and that out.sds lists and extracts, and
  // returns the chunks of out.sds.
  std::vector<std::string> CreateBoth(const std::string& earlier, const std::string& input,
                                      bool dump, bool oneProcessor, const std::string& label) {
    std::vector<std::string> mode =
        dump ? std::vector<std::string>{"c", "-s"} : std::vector<std::string>{"c"};
    std::vector<std::string> plain = mode;
    plain.insert(plain.end(), {"-o", "plain.sds", input});
    std::vector<std::string> over = mode;
    over.insert(over.end(), {"-u", earlier, "-o", "out.sds", input});
    EXPECT_EQ(Run(plain).exitCode, 0) << label;
    ToolResult result = Run(over, oneProcessor);
    EXPECT_EQ(result.out, kBanner) << label;
    EXPECT_EQ(result.exitCode, 0) << label;
    EXPECT_EQ(DumpOf("out.sds"), DumpOf("plain.sds")) << label;
    EXPECT_EQ(Run({"l", "-q", "out.sds"}).exitCode, 0) << label;
    fs::remove_all(dir_ / "y");
    EXPECT_EQ(Run({"e", "-o", "y", "out.sds"}).exitCode, 0) << label;
    return StoredChunks(ReadFile(dir_ / "out.sds"));
  }

  TempDir dir_;
  std::string map_;
};

// The chunks of `before` that `after` holds as they were.
size_t CopiedChunks(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::set<std::string> earlier(before.begin(), before.end());
  return static_cast<size_t>(
      std::count_if(after.begin(), after.end(),
                    [&earlier](const std::string& chunk) { return earlier.count(chunk) > 0; }));
}

// The chunks of `before` that lie wholly before data-stream position
// `first` start `after`, and those that start at or behind `last` end it,
// in their order.
void ExpectCopiedAround(const std::vector<std::string>& before,
                        const std::vector<std::string>& after, uint32_t first, uint32_t last,
                        const std::string& label) {
  size_t front = first / kBlock;
  size_t back = before.size() - std::min(before.size(), size_t{(last + kBlock - 1) / kBlock});
  ASSERT_GE(after.size(), front + back) << label;
  // Compared as truths: a chunk's bytes would fill the screen.
  for (size_t i = 0; i < front; ++i) EXPECT_TRUE(after[i] == before[i]) << label << " chunk " << i;
  for (size_t i = 1; i <= back; ++i) {
    EXPECT_TRUE(after[after.size() - i] == before[before.size() - i])
        << label << " chunk " << i << " from the end";
  }
}

TEST_F(CreateOverTest, OneChangedFileOfEveryKindLeavesTheOtherChunksCopied) {
  const std::string original = ReadFile(dir_ / "in.sds");
  const std::vector<std::string> before = StoredChunks(original);
  const std::vector<uint32_t> starts = EntryStarts(Earlier());
  ASSERT_EQ(before.size(), (starts.back() + kBlock - 1) / kBlock);
  enum Change { kSameSize, kLarger, kSmaller };
  bool oneProcessor = false;
  for (const KindFile& kind : kKindFiles) {
    for (Change change : {kSameSize, kLarger, kSmaller}) {
      const std::string label = std::string(kind.kind) + " change " + std::to_string(change);
      const std::string file = dir_ / kind.file;
      const std::string content = ReadFile(file);
      ASSERT_EQ(content.size(), kFileSize) << label;
      std::string changed = content;
      if (change == kSameSize) changed[kFileSize / 2] ^= 0x40;
      if (change == kLarger) changed += Text(RandomBytes(3000, 99));
      if (change == kSmaller) changed.resize(kFileSize - 3000);
      WriteFile(file, changed);
      oneProcessor = !oneProcessor;
      std::vector<std::string> after =
          CreateBoth("in.sds", "x/Stream.xml", /*dump=*/false, oneProcessor, label);
      WriteFile(file, content);
      uint32_t entryStart = starts[kind.entry];
      uint32_t nextStart = starts[kind.entry + 1];
      if (change == kSameSize) {
        // Only the chunk that holds the changed byte is deflated again.
        uint32_t changedAt = nextStart - kFileSize + kFileSize / 2;
        EXPECT_EQ(after.size(), before.size()) << label;
        EXPECT_EQ(CopiedChunks(before, after), before.size() - 1) << label;
        ExpectCopiedAround(before, after, changedAt, changedAt + 1, label);
      } else {
        // The entry's header changes; behind it the chunks line up again
        // from the chunk boundary behind the next entry's start.
        ExpectCopiedAround(before, after, entryStart, nextStart, label);
        EXPECT_GE(CopiedChunks(before, after), before.size() - 3) << label;
      }
    }
  }
}

TEST_F(CreateOverTest, ResourcesAddedAndRemovedInTheMap) {
  const std::vector<std::string> before = StoredChunks(ReadFile(dir_ / "in.sds"));
  const std::vector<uint32_t> starts = EntryStarts(Earlier());
  // The map's records, one per resource, in archive order.
  std::vector<size_t> records;
  for (size_t at = map_.find("<Resource>"); at != std::string::npos;
       at = map_.find("<Resource>", at + 1)) {
    records.push_back(at);
  }
  ASSERT_EQ(records.size(), 9u);
  const std::string added =
      "<Resource><Type>Table</Type><Name>added</Name>"
      "<Path>added.bin</Path></Resource>";
  WriteFile(dir_ / "x/added.bin", MixedBytes(20000, 50));
  // The middle record removed (its type stays in the table), and one
  // resource added behind the last.
  size_t middleEnd = map_.find("</Resource>", records[4]) + 11;
  std::string removed = map_.substr(0, records[4]) + map_.substr(middleEnd);
  size_t end = map_.rfind("</StreamMap>");
  std::string appended = map_.substr(0, end) + added + map_.substr(end);

  WriteFile(dir_ / "x/Stream.xml", removed);
  std::vector<std::string> after = CreateBoth("in.sds", "x/Stream.xml", false, false, "removed");
  ExpectCopiedAround(before, after, starts[4], starts[5], "removed");
  // Every chunk that held bytes of the removed resource is gone.
  EXPECT_EQ(CopiedChunks(before, after),
            before.size() - (starts[5] / kBlock - starts[4] / kBlock + 1));

  WriteFile(dir_ / "x/Stream.xml", appended);
  after = CreateBoth("in.sds", "x/Stream.xml", false, true, "added");
  EXPECT_EQ(CopiedChunks(before, after), before.size());
  ExpectCopiedAround(before, after, starts.back(), starts.back(), "added");
}

TEST_F(CreateOverTest, AnArchiveOfNothingInCommonOrOtherBlocksOnlyCostsTheComparison) {
  SdsFixture unrelated;
  unrelated.Type("XML");
  unrelated.Entry(0, RegistryVersion("XML"), MixedBytes(70000, 77), "other");
  unrelated.deflate = true;
  WriteFile(dir_ / "unrelated.sds", unrelated.Build());
  // The same resources in chunks of 8192 bytes.
  WriteFile(dir_ / "halves.sds", Earlier(8192).Build());
  for (const char* earlier : {"unrelated.sds", "halves.sds"}) {
    std::vector<std::string> after = CreateBoth(earlier, "x/Stream.xml", false, false, earlier);
    EXPECT_EQ(CopiedChunks(StoredChunks(ReadFile(dir_ / earlier)), after), 0u) << earlier;
    EXPECT_EQ(ReadFile(dir_ / "out.sds"), ReadFile(dir_ / "plain.sds")) << earlier;
  }
}

TEST_F(CreateOverTest, FromADumpLikewise) {
  const std::vector<std::string> before = StoredChunks(ReadFile(dir_ / "in.sds"));
  const std::vector<uint32_t> starts = EntryStarts(Earlier());
  // The Sound's bank 3000 bytes larger.
  WriteFile(dir_ / "x/wind.fsb", ReadFile(dir_ / "x/wind.fsb") + std::string(3000, 'w'));
  ASSERT_EQ(Run({"c", "-o", "changed.sds", "x/Stream.xml"}).exitCode, 0);
  ASSERT_EQ(Run({"e", "-s", "-o", "changed.dump", "changed.sds"}).exitCode, 0);
  std::vector<std::string> after = CreateBoth("in.sds", "changed.dump", true, true, "dump");
  ExpectCopiedAround(before, after, starts[3], starts[4], "dump");
  EXPECT_GE(CopiedChunks(before, after), before.size() - 3);
  EXPECT_EQ(DumpOf("out.sds"), ReadFile(dir_ / "changed.dump"));
}

TEST_F(CreateOverTest, OverTheOutputItself) {
  // The main use: the archive is built again in its own place.
  const std::vector<std::string> before = StoredChunks(ReadFile(dir_ / "in.sds"));
  std::string image = ReadFile(dir_ / "x/tex.dds");
  image[100] ^= 1;
  WriteFile(dir_ / "x/tex.dds", image);
  ASSERT_EQ(Run({"c", "-o", "plain.sds", "x/Stream.xml"}).exitCode, 0);
  ToolResult result = Run({"c", "-u", "in.sds", "-o", "in.sds", "x/Stream.xml"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(DumpOf("in.sds"), DumpOf("plain.sds"));
  EXPECT_EQ(CopiedChunks(before, StoredChunks(ReadFile(dir_ / "in.sds"))), before.size() - 1);
  for (const auto& file : fs::directory_iterator(dir_.path())) {
    EXPECT_EQ(file.path().filename().string().find(".morvane-"), std::string::npos);
  }
}

// With nothing changed, c -u and c -s -u write exactly the archive c
// wrote: every chunk copied and the stream ended as c ends it, also when
// the stream fills its last chunk exactly (one more empty chunk).
TEST_F(CreateOverTest, NothingChangedGivesTheEarlierArchiveToTheByte) {
  WriteFile(dir_ / "x/full.bin", MixedBytes(2 * kBlock - 30, 60));
  WriteFile(dir_ / "x/Full.xml",
            "<?xml version=\"1.0\"?>\n<StreamMap>\n<Resource><Type>Table</Type><Name>full</Name>"
            "<Path>full.bin</Path></Resource>\n</StreamMap>\n");
  for (const char* map : {"x/Stream.xml", "x/Full.xml"}) {
    ASSERT_EQ(Run({"c", "-o", "c.sds", map}).exitCode, 0) << map;
    ASSERT_EQ(Run({"e", "-s", "-o", "c.dump", "c.sds"}).exitCode, 0) << map;
    const std::string made = ReadFile(dir_ / "c.sds");
    const std::vector<std::string> runs[] = {
        {"c", "-u", "c.sds", "-o", "o.sds", map},
        {"c", "-s", "-u", "c.sds", "-o", "o.sds", "c.dump"},
    };
    for (const std::vector<std::string>& args : runs) {
      fs::remove(dir_ / "o.sds");
      ToolResult result = Run(args);
      EXPECT_EQ(result.out, kBanner) << ::testing::PrintToString(args);
      EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(args);
      // Compared as a truth: the archive's bytes would fill the screen.
      std::string over = ReadFile(dir_ / "o.sds");
      EXPECT_EQ(over.size(), made.size()) << ::testing::PrintToString(args);
      EXPECT_TRUE(over == made) << ::testing::PrintToString(args);
    }
  }
}

TEST_F(CreateOverTest, AnEarlierArchiveThatCannotServeStopsBeforeAnythingIsWritten) {
  std::string original = ReadFile(dir_ / "in.sds");
  WriteFile(dir_ / "cut.sds", original.substr(0, original.size() / 2));
  WriteFile(dir_ / "out.sds", "before");
  const std::string unable =
      "Unable open sds \"%s\"!\nCheck that file exists and that it is a valid sds!\n";
  auto with = [](std::string text, const std::string& path) {
    return text.replace(text.find("%s"), 2, path);
  };
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"c", "-u", "missing.sds", "-o", "out.sds", "x/Stream.xml"}, with(unable, "missing.sds")},
      {{"c", "-u", "cut.sds", "-o", "out.sds", "x/Stream.xml"}, with(unable, "cut.sds")},
      {{"c", "-u", "x/Stream.xml", "-o", "out.sds", "x/Stream.xml"},
       "Refusing to build over sds file \"x/Stream.xml\": it is the input \"x/Stream.xml\"!\n"},
      {{"c", "-u", "x/tex.dds", "-o", "out.sds", "x/Stream.xml"},
       "Refusing to build over sds file \"x/tex.dds\": it is the input \"tex.dds\"!\n"},
      {{"c", "-s", "-u", "in.sds", "-o", "out.sds", "in.sds"},
       "Refusing to build over sds file \"in.sds\": it is the input \"in.sds\"!\n"},
      // -u belongs to c.
      {{"e", "-u", "in.sds", "-o", "y", "in.sds"}, "Unknown option u!"},
      {{"u", "-u", "in.sds", "in.sds"}, "Unknown option u!"},
  };
  for (const auto& c : cases) {
    ToolResult result = Run(c.args);
    EXPECT_EQ(result.out, kBanner + c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(c.args);
    EXPECT_EQ(ReadFile(dir_ / "out.sds"), "before") << ::testing::PrintToString(c.args);
    EXPECT_EQ(ReadFile(dir_ / "in.sds"), original) << ::testing::PrintToString(c.args);
    EXPECT_FALSE(fs::exists(dir_ / "y"));
  }
}

}  // namespace
}  // namespace morvane_test
