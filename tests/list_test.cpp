// The `l` operation, run as the real binary on archives built byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

const char kNoName[] = "not available";
const char kNotProcessed[] = "Warning: Stream not fully processed!\n";

// Runs `morvane l <options> a.sds` on the archive, checks that it exits with
// `status` and returns its output behind the banner.
std::string List(const SdsFixture& archive, const std::vector<std::string>& options = {},
                 int status = 0) {
  TempDir dir;
  WriteFile(dir / "a.sds", archive.Build());
  std::vector<std::string> args = {"l"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("a.sds");
  ToolResult result = RunTool(args, dir.path());
  EXPECT_EQ(result.exitCode, status);
  EXPECT_EQ(result.out.compare(0, sizeof(kBanner) - 1, kBanner), 0) << result.out;
  return result.out.substr(sizeof(kBanner) - 1);
}

std::string Block(const std::string& type, uint32_t offset, uint32_t size,
                  const std::string& lines = "") {
  char head[128];
  snprintf(head, sizeof(head), "\nResource: %s\nOffset: %08X\nSize: %u\n", type.c_str(), offset,
           size);
  return head + lines;
}

std::string SummaryHead(uint32_t typeCount) {
  return "\n# Resource Types: " + std::to_string(typeCount) + "\n";
}

std::string SummaryType(uint32_t typeId, const std::string& type, uint32_t entries, uint32_t size) {
  return "\n  Resource Type " + std::to_string(typeId) + ":\n  Type: " + type +
         "\n  # Entries: " + std::to_string(entries) + "\n  Size: " + std::to_string(size) + "\n";
}

uint32_t LoadU32At(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::string Mismatch(const std::string& name) {
  return "Warning: Fields of resource \"" + name + "\" do not match its payload size!\n";
}

// Each case is one resource followed by a Table named "after": its line
// and offset show that the case's payload was consumed exactly.
struct OneResource {
  const char* label;
  std::string type;
  Bytes payload;
  std::string name;   // descriptor name
  std::string lines;  // what the resource prints behind its block head
};

// `status`: 0 when the resource is listed whole, 1 when it is damaged.
void ExpectListedBeforeTable(const OneResource& c, int status) {
  SCOPED_TRACE(c.label);
  SdsFixture archive;
  archive.Type(c.type).Type("Table");
  archive.Entry(0, RegistryVersion(c.type), c.payload, c.name);
  archive.Entry(1, RegistryVersion("Table"), ToBytes("tbl"), "after");
  uint32_t size = static_cast<uint32_t>(c.payload.size());
  EXPECT_EQ(List(archive, {}, status),
            Block(c.type, 0, size, c.lines) + Block("Table", 30 + size, 3, "File after, Size 3\n") +
                SummaryHead(2) + SummaryType(0, c.type, 1, size) + SummaryType(1, "Table", 1, 3));
}

TEST(ListTest, EveryTypedLayoutPrintsItsOwnLines) {
  const std::string longName(300, 'n');
  const std::string cutName(259, 'n');
  const OneResource cases[] = {
      // The stored name is shown, not the descriptor name.
      {"sound", "Sound", SoundPayload("sfx/ambient/wind", Filler(7)), "wind",
       "Sound sfx/ambient/wind, Size 7\n"},
      {"empty sound name", "Sound", SoundPayload("", Filler(2)), "x", "Sound , Size 2\n"},
      {"audio sectors", "AudioSectors", AudioSectorPayload("streams/harbour_01", Filler(50)),
       "harbour", "File streams/harbour_01, Size: 50\n"},
      {"memory file", "MemFile", MemFilePayload("config/startup.bin", Filler(64)), "startup",
       "File config/startup.bin, Size: 64\n"},
      {"memory file name over 259 bytes", "MemFile", MemFilePayload(longName, Filler(4)), "m",
       "File " + cutName + ", Size: 4\n"},
      {"script", "Script",
       ScriptPayload("scripts/city",
                     {{"scripts/city/main.lua", {1, 0xABCDEF01, 0, 0xFFFFFFFF}, Filler(120)},
                      {"scripts/city/util.lua", {2, 3, 4, 5}, Filler(80)}}),
       kNoName,
       "Directory scripts/city, # Files: 2\n"
       "  -- File scripts/city/main.lua, Size: 120,\n"
       "     Hash: 00000001 ABCDEF01 00000000 FFFFFFFF\n"
       "  -- File scripts/city/util.lua, Size: 80,\n"
       "     Hash: 00000002 00000003 00000004 00000005\n"},
      {"script without files", "Script", ScriptPayload("empty", {}), kNoName,
       "Directory empty, # Files: 0\n"},
      {"script names over 259 bytes", "Script",
       ScriptPayload(longName, {{longName, {0, 0, 0, 0}, Filler(1)}}), kNoName,
       "Directory " + cutName + ", # Files: 1\n  -- File " + cutName +
           ", Size: 1,\n     Hash: 00000000 00000000 00000000 00000000\n"},
      // Textures and mipmaps show the image behind their 10 and 9 header
      // bytes, under the descriptor name, even when that is "not available".
      {"texture", "Texture", Filler(110), "tex.dds", "File tex.dds, Size 100\n"},
      {"texture without name", "Texture", Filler(110), kNoName, "File not available, Size 100\n"},
      {"mipmap", "Mipmap", Filler(110), "tex.dds", "File tex.dds, Size 101\n"},
      {"texture header only", "Texture", Filler(10), "t", "File t, Size 0\n"},
      {"generic", "XML", Filler(12), "config.xml", "File config.xml, Size 12\n"},
      {"generic without name", "XML", Filler(12), kNoName, ""},
      {"generic empty", "XML", {}, "e.xml", "File e.xml, Size 0\n"},
  };
  for (const OneResource& c : cases) ExpectListedBeforeTable(c, 0);
}

// Payloads whose fields disagree with their size print what they can, one
// warning, and leave the stream at the next entry.
TEST(ListTest, FieldsThatDisagreeWithThePayloadSizeAreReportedOnce) {
  Bytes bankTooLong = SoundPayload("snd", Filler(5));
  bankTooLong.resize(bankTooLong.size() - 3);
  Bytes nameTooLong = AudioSectorPayload("abcde", {});
  nameTooLong[0] = 20;
  Bytes memNameTooLong = ByteWriter().U32(1000).Text("partial").bytes();
  Bytes scriptCountTooLarge = ScriptPayload("dir", {{"a.lua", {1, 2, 3, 4}, Filler(3)}});
  scriptCountTooLarge[5] = 0xFF;  // the count's low byte, behind "dir"
  Bytes scriptContentsCut = ScriptPayload("dir", {{"a.lua", {1, 2, 3, 4}, Filler(30)}});
  scriptContentsCut.resize(scriptContentsCut.size() - 10);
  Bytes leftOver = SoundPayload("snd", Filler(2));
  leftOver.push_back(0);
  const OneResource cases[] = {
      {"texture shorter than its header", "Texture", Filler(4), "t.dds",
       "File t.dds, Size 0\n" + Mismatch("t.dds")},
      {"mipmap shorter than its header", "Mipmap", Filler(8), "m.dds",
       "File m.dds, Size 0\n" + Mismatch("m.dds")},
      {"audio sector name past the payload", "AudioSectors", nameTooLong, "as",
       "File abcde, Size: 0\n" + Mismatch("abcde")},
      {"empty audio sector payload", "AudioSectors", {}, "as", "File , Size: 0\n" + Mismatch("")},
      {"sound bank past the payload", "Sound", bankTooLong, "s",
       "Sound snd, Size 5\n" + Mismatch("snd")},
      {"bytes left behind the sound bank", "Sound", leftOver, "s",
       "Sound snd, Size 2\n" + Mismatch("snd")},
      {"memory file name past the payload", "MemFile", memNameTooLong, "m",
       "File partial, Size: 0\n" + Mismatch("partial")},
      {"script count past the payload", "Script", scriptCountTooLarge, kNoName,
       "Directory dir, # Files: 255\n  -- File a.lua, Size: 3,\n"
       "     Hash: 00000001 00000002 00000003 00000004\n" +
           Mismatch("dir")},
      {"script contents past the payload", "Script", scriptContentsCut, kNoName,
       "Directory dir, # Files: 1\n  -- File a.lua, Size: 30,\n"
       "     Hash: 00000001 00000002 00000003 00000004\n" +
           Mismatch("dir")},
      // Nothing behind another file count can be read; the payload size
      // still tells where the next entry begins.
      {"memory file with two files", "MemFile", MemFilePayload("two", Filler(9), 2), "m",
       "# Files != 1!\n"},
  };
  for (const OneResource& c : cases) ExpectListedBeforeTable(c, 1);
}

// Five resources of four types, deflated in chunks of 64 bytes, so that
// skipped payloads cross chunk boundaries.
SdsFixture SampleArchive() {
  SdsFixture archive;
  archive.Type("Sound").Type("Texture").Type("XML").Type("Table");
  archive.Entry(0, RegistryVersion("Sound"), SoundPayload("sfx/wind", Filler(6)), "wind");
  archive.Entry(1, RegistryVersion("Texture"), Filler(30), "tex.dds");
  archive.Entry(2, RegistryVersion("XML"), Filler(12), "config.xml");
  archive.Entry(3, RegistryVersion("Table"), Filler(5), kNoName);
  archive.Entry(0, RegistryVersion("Sound"), SoundPayload("music", Filler(3)), "music");
  archive.blockSize = 64;
  archive.deflate = true;
  return archive;
}

TEST(ListTest, QuietRawAndFiltersChooseWhatIsPrinted) {
  SdsFixture archive = SampleArchive();
  const std::string sound1 = Block("Sound", 0x00, 19);
  const std::string texture = Block("Texture", 0x31, 30);
  const std::string xml = Block("XML", 0x6D, 12);
  const std::string table = Block("Table", 0x97, 5);
  const std::string sound2 = Block("Sound", 0xBA, 13);
  const std::string sound1Lines = "Sound sfx/wind, Size 6\n";
  const std::string textureLines = "File tex.dds, Size 20\n";
  const std::string xmlLines = "File config.xml, Size 12\n";
  const std::string sound2Lines = "Sound music, Size 3\n";
  // Every resource is counted, whatever is printed.
  const std::string soundSum = SummaryType(0, "Sound", 2, 32);
  const std::string textureSum = SummaryType(1, "Texture", 1, 30);
  const std::string xmlSum = SummaryType(2, "XML", 1, 12);
  const std::string tableSum = SummaryType(3, "Table", 1, 5);
  const std::string head = SummaryHead(4);
  const struct {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{},
       sound1 + sound1Lines + texture + textureLines + xml + xmlLines + table + sound2 +
           sound2Lines + head + soundSum + textureSum + xmlSum + tableSum},
      {{"-l"}, head + soundSum + textureSum + xmlSum + tableSum},
      {{"-r"},
       sound1 + texture + xml + table + sound2 + head + soundSum + textureSum + xmlSum + tableSum},
      {{"-fi", "Sound"}, sound1 + sound1Lines + sound2 + sound2Lines + head + soundSum},
      {{"-fi", "Sound", "-fi", "XML", "-r"}, sound1 + xml + sound2 + head + soundSum + xmlSum},
      {{"-fe", "Sound"},
       texture + textureLines + xml + xmlLines + table + head + textureSum + xmlSum + tableSum},
      // Only the mask of the last filter option is consulted.
      {{"-fe", "Sound", "-fi", "Texture"}, texture + textureLines + head + textureSum},
      {{"-fi", "Texture", "-fe", "Sound"},
       texture + textureLines + xml + xmlLines + table + head + textureSum + xmlSum + tableSum},
      {{"-l", "-fi", "Table"}, head + tableSum},
      // A type the archive does not hold: only the count of types remains.
      {{"-fi", "Speech"}, head},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    EXPECT_EQ(List(archive, c.options), c.out);
  }
}

TEST(ListTest, TheWalkEndsAtTheEndOrWithTheWarning) {
  SdsFixture empty;
  empty.Type("XML").Type("Table");

  // Two generic resources; the second is broken in each case below.
  SdsFixture twoTables;
  twoTables.Type("Table");
  twoTables.Entry(0, RegistryVersion("Table"), Filler(4), "one");
  twoTables.Entry(0, RegistryVersion("Table"), Filler(6), "two");
  const std::string first = Block("Table", 0, 4, "File one, Size 4\n");

  SdsFixture wrongVersion = twoTables;
  wrongVersion.entries[1].version = 7;
  SdsFixture damagedAfterLast = twoTables;
  damagedAfterLast.entries[1].badChecksum = true;
  damagedAfterLast.resourceCount = 1;
  SdsFixture damagedBeforeLast = twoTables;
  damagedBeforeLast.entries[1].badChecksum = true;
  SdsFixture unknownTypeId = twoTables;
  unknownTypeId.entries[1].typeId = 1;
  SdsFixture fewerThanCounted = twoTables;
  fewerThanCounted.resourceCount = 3;

  const struct {
    const char* label;
    SdsFixture archive;
    std::string out;
    int status;
  } cases[] = {
      {"types without resources", empty,
       SummaryHead(2) + SummaryType(0, "XML", 0, 0) + SummaryType(1, "Table", 0, 0), 0},
      {"every resource", twoTables,
       first + Block("Table", 34, 6, "File two, Size 6\n") + SummaryHead(1) +
           SummaryType(0, "Table", 2, 10),
       0},
      // The mismatched entry is not listed and not counted.
      {"version mismatch", wrongVersion,
       first + kNotProcessed + SummaryHead(1) + SummaryType(0, "Table", 1, 4), 1},
      // Bytes behind the counted entries are no resource.
      {"damaged entry behind the counted ones", damagedAfterLast,
       first + SummaryHead(1) + SummaryType(0, "Table", 1, 4), 0},
      {"damaged entry among the counted ones", damagedBeforeLast,
       first + kNotProcessed + SummaryHead(1) + SummaryType(0, "Table", 1, 4), 1},
      {"type id past the type table", unknownTypeId,
       first + kNotProcessed + SummaryHead(1) + SummaryType(0, "Table", 1, 4), 1},
      {"stream ends before the counted entries", fewerThanCounted,
       first + Block("Table", 34, 6, "File two, Size 6\n") + kNotProcessed + SummaryHead(1) +
           SummaryType(0, "Table", 2, 10),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(List(c.archive, {}, c.status), c.out);
  }
}

// A chunk too large for its block, met while the listing skips the first
// file of a script: its line stands right there, after the file's line and
// before the script's own warning, and the walk ends behind it.
TEST(ListTest, ADamagedChunkIsToldWhereTheListingMeetsIt) {
  SdsFixture archive;
  archive.Type("Script");
  archive.blockSize = 64;
  // Entry header at 0, payload from 30: directory (7 bytes) and the first
  // file (27) fill the first chunk exactly; the second file lies beyond.
  const std::vector<ScriptFile> files = {{"a", {1, 2, 3, 4}, Filler(4)},
                                         {"b", {5, 6, 7, 8}, Filler(4)}};
  archive.Entry(0, RegistryVersion("Script"), ScriptPayload("d", files), "d");
  Bytes bytes = archive.Build();
  // Behind "UEzl", the stream header, the first chunk's header and its 64
  // bytes: the second chunk claims 65.
  size_t second = LoadU32At(bytes, 20) + 4 + 5 + 5 + 64;
  ASSERT_EQ(LoadU32At(bytes, second), 27u);
  bytes[second] = 65;
  TempDir dir;
  WriteFile(dir / "a.sds", bytes);
  ToolResult result = RunTool({"l", "a.sds"}, dir.path());
  EXPECT_EQ(result.out,
            kBanner + Block("Script", 0, 61, "Directory d, # Files: 2\n") +
                "  -- File a, Size: 4,\n     Hash: 00000001 00000002 00000003 00000004\n" +
                "Error: Target buffer too small!\n" + Mismatch("d") +
                "Warning: Data stream ends 27 bytes before the end of the last resource!\n" +
                SummaryHead(1) + SummaryType(0, "Script", 1, 61));
  EXPECT_EQ(result.exitCode, 1);
}

TEST(ListTest, AnArchiveThatCannotBeOpenedIsReported) {
  TempDir dir;
  Bytes broken = SdsFixture().Type("Table").Build();
  broken[20] ^= 1;  // inside the header body: its checksum no longer matches
  WriteFile(dir / "broken.sds", broken);
  const std::string openFailure = "Check that file exists and that it is a valid sds!\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"l", "-l"}, "No sds file specified!"},
      {{"l", "missing.sds"}, "Unable open sds \"missing.sds\"!\n" + openFailure},
      {{"l", "broken.sds"}, "Unable open sds \"broken.sds\"!\n" + openFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ToolResult result = RunTool(c.args, dir.path());
    EXPECT_EQ(result.out, kBanner + c.out);
    EXPECT_EQ(result.exitCode, 2);  // nothing could be listed
  }
}

}  // namespace
}  // namespace morvane_test
