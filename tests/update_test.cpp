// `u` through the real binary: resources replaced, added and removed in an
// archive built byte by byte. The dump of the result must equal the dump
// of an archive built with exactly those records changed, the stored
// chunks around a change must come through as they were, and a refused
// edit must leave every file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/tool_folder_test.h"

namespace morvane_test {
namespace {

// Bytes that deflate in some stretches and not in others.
Bytes MixedBytes(size_t size, unsigned seed) {
  Bytes bytes = RandomBytes(size, seed);
  for (size_t i = 0; i < size; ++i) {
    if ((i / 9000) % 2 == 0) bytes[i] = static_cast<uint8_t>('a' + i % 5);
  }
  return bytes;
}

void SetMemory(FixtureEntry& entry, const MemoryFigures& figures) {
  std::copy(figures.begin(), figures.end(), entry.memory);
}

// Three entries whose middle one sits inside the fourth chunk: 50,030
// bytes before it, 110,190 in all.
SdsFixture Original() {
  SdsFixture archive;
  archive.Type("XML").Type("Table");
  archive.Entry(0, RegistryVersion("XML"), MixedBytes(50000, 1), "first");
  archive.Entry(1, RegistryVersion("Table"), MixedBytes(100, 2), "middle");
  archive.Entry(0, RegistryVersion("XML"), MixedBytes(60000, 3), "last");
  archive.entries[1].memory[0] = 77;
  archive.entries[2].memory[3] = 4096;
  archive.deflate = true;
  return archive;
}

class UpdateTest : public ToolFolderTest {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "in.sds", Original().Build());
    WriteFile(dir_ / "same.bin", MixedBytes(100, 9));
    WriteFile(dir_ / "longer.bin", MixedBytes(30000, 10));
    WriteFile(dir_ / "empty.bin", "");
  }
};

TEST_F(UpdateTest, EditsGiveTheArchiveWithExactlyThoseRecordsChanged) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(SdsFixture&)> change;
  };
  const Case cases[] = {
      {{"-w", "middle", "same.bin"},
       [](SdsFixture& a) { a.entries[1].payload = MixedBytes(100, 9); }},
      {{"-w", "#1", "longer.bin"},
       [](SdsFixture& a) { a.entries[1].payload = MixedBytes(30000, 10); }},
      {{"-w", "first", "empty.bin"}, [](SdsFixture& a) { a.entries[0].payload.clear(); }},
      {{"-d", "middle"},
       [](SdsFixture& a) {
         a.entries.erase(a.entries.begin() + 1);
         a.names.erase(a.names.begin() + 1);
       }},
      {{"-d", "#0", "-d", "last"},
       [](SdsFixture& a) {
         a.entries = {a.entries[1]};
         a.names = {a.names[1]};
       }},
      {{"-a", "XML", "added/one.xml", "longer.bin"},
       [](SdsFixture& a) {
         a.Entry(0, RegistryVersion("XML"), MixedBytes(30000, 10), "added/one.xml");
       }},
      // A type the archive lacks gets a row behind the others.
      {{"-a", "Speech", "talk", "same.bin", "-w", "last", "same.bin", "-d", "first"},
       [](SdsFixture& a) {
         a.Type("Speech");
         a.entries[2].payload = MixedBytes(100, 9);
         a.entries.erase(a.entries.begin());
         a.names.erase(a.names.begin());
         a.Entry(2, RegistryVersion("Speech"), MixedBytes(100, 9), "talk");
       }},
  };
  for (const Case& c : cases) {
    SdsFixture expected = Original();
    c.change(expected);
    std::vector<std::string> args = {"u"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", "out.sds", "in.sds"});
    ToolResult result = Run(args);
    EXPECT_EQ(result.out, kBanner) << ::testing::PrintToString(args);
    EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(args);
    EXPECT_EQ(DumpOf("out.sds"), DumpOfFixture(expected)) << ::testing::PrintToString(args);
    EXPECT_EQ(Run({"l", "-q", "out.sds"}).exitCode, 0);
  }
}

// New memory figures, of one resource or several, beside new contents of
// the same resource in either order, or of a resource that -a adds: the
// result is byte for byte the archive built with exactly those figures in
// its entry headers, its descriptor and its header's totals, and `l -j`
// tells them as it tells those of that archive.
TEST_F(UpdateTest, FiguresGiveTheArchiveWithExactlyThoseFiguresSet) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(SdsFixture&)> change;
    // The data stream keeps its length and its chunks their places, so
    // that the fixture's chunks are the result's; else the chunks around
    // a change are cut where the stored ones after it stay whole.
    bool sameBytes = false;
  };
  const Case cases[] = {
      {{"-g", "middle", "1", "2", "3", "4"},
       [](SdsFixture& a) {
         SetMemory(a.entries[1], {1, 2, 3, 4});
       },
       true},
      {{"-g", "#2", "0", "0", "0", "4294967295", "-g", "first", "007", "0", "0", "12"},
       [](SdsFixture& a) {
         SetMemory(a.entries[2], {0, 0, 0, 4294967295u});
         SetMemory(a.entries[0], {7, 0, 0, 12});
       },
       true},
      {{"-g", "middle", "5", "6", "7", "8", "-w", "#1", "longer.bin"},
       [](SdsFixture& a) {
         SetMemory(a.entries[1], {5, 6, 7, 8});
         a.entries[1].payload = MixedBytes(30000, 10);
       }},
      {{"-w", "middle", "empty.bin", "-g", "#1", "0", "0", "0", "0"},
       [](SdsFixture& a) {
         SetMemory(a.entries[1], {0, 0, 0, 0});
         a.entries[1].payload.clear();
       }},
      {{"-a", "XML", "added.xml", "same.bin", "-g", "added.xml", "1", "0", "0", "2"},
       [](SdsFixture& a) {
         a.Entry(0, RegistryVersion("XML"), MixedBytes(100, 9), "added.xml");
         SetMemory(a.entries[3], {1, 0, 0, 2});
       }},
      // -g may come before the -a it names, beside removals of others.
      {{"-g", "talk", "4", "4", "4", "4", "-d", "first", "-g", "last", "3", "3", "3", "3", "-a",
        "Speech", "talk", "same.bin"},
       [](SdsFixture& a) {
         a.Type("Speech");
         SetMemory(a.entries[2], {3, 3, 3, 3});
         a.entries.erase(a.entries.begin());
         a.names.erase(a.names.begin());
         a.Entry(2, RegistryVersion("Speech"), MixedBytes(100, 9), "talk");
         SetMemory(a.entries[2], {4, 4, 4, 4});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    SdsFixture expected = Original();
    c.change(expected);
    std::vector<std::string> args = {"u"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", "out.sds", "in.sds"});
    ToolResult result = Run(args);
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.exitCode, 0);
    if (c.sameBytes) {
      EXPECT_TRUE(SameBytes(ReadFile(dir_ / "out.sds"), Text(expected.Build())));
    }
    EXPECT_EQ(DumpOf("out.sds"), DumpOfFixture(expected));
    ToolResult listed = Run({"l", "-j", "out.sds"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, Run({"l", "-j", "expected.sds"}).out);
  }
}

// A figure that creation takes from a stream map record, `u -g` takes
// with the same value; one that creation refuses as an incorrect
// definition, `u -g` refuses too.
TEST_F(UpdateTest, FiguresAreCheckedAsCreationChecksThoseOfAStreamMap) {
  const struct {
    std::string text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"0", true, 0},
      {"007", true, 7},
      {"4294967295", true, 4294967295u},
      {"4294967296", false, 0},
      {"18446744073709551617", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {"1e3", false, 0},
      {"0x10", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Write("map.xml",
          "<StreamMap><Resource><Type>XML</Type><Name>x</Name><Path>same.bin</Path>"
          "<SlotRamRequired>0</SlotRamRequired><SlotVramRequired>" +
              c.text + "</SlotVramRequired></Resource></StreamMap>");
    ToolResult created = Run({"c", "-o", "c.sds", "map.xml"});
    ToolResult updated = Run({"u", "-g", "middle", "0", c.text, "0", "0", "-o", "u.sds", "in.sds"});
    EXPECT_EQ(created.exitCode, c.ok ? 0 : 2) << created.out;
    EXPECT_EQ(updated.exitCode, c.ok ? 0 : 2) << updated.out;
    if (!c.ok) {
      EXPECT_EQ(updated.out, std::string(kBanner) + "Invalid memory figure \"" + c.text +
                                 "\" for resource \"middle\"! Give a decimal from 0 to "
                                 "4294967295.\n");
      continue;
    }
    const std::string figure = "\"SlotVramRequired\":" + std::to_string(c.value) + ",";
    EXPECT_NE(Run({"l", "-j", "c.sds"}).out.find(figure), std::string::npos);
    std::string listed = Run({"l", "-j", "u.sds"}).out;
    size_t middle = listed.find("\"name\":\"middle\"");
    ASSERT_NE(middle, std::string::npos);
    EXPECT_EQ(listed.find(figure, middle), listed.find("SlotVramRequired", middle) - 1);
  }
}

// A descriptor laid out otherwise than Morvane lays one out: in the entry
// of a resource that gets new figures, only the plain texts of its figure
// elements change, where they stand; a figure element without one (none,
// empty, a reference) and everything around them stay as they were,
// beside a removed entry and an added one.
TEST_F(UpdateTest, OnlyTheFigureTextsOfTheDescriptorChange) {
  const std::string head = "<?xml version=\"1.0\"?>\r\n<xml>\r\n";
  const std::string first =
      "  <ResourceInfo><TypeName>XML</TypeName><SourceDataDescription>first"
      "</SourceDataDescription><SlotRamRequired>0</SlotRamRequired></ResourceInfo>\r\n";
  auto middle = [](const std::string& otherVram, const std::string& otherRam) {
    return "  <ResourceInfo>\r\n    <OtherVramRequired __type='int'>" + otherVram +
           "</OtherVramRequired><TypeName>Table</TypeName><SourceDataDescription>middle"
           "</SourceDataDescription><!-- <SlotRamRequired>0</SlotRamRequired> -->"
           "<SlotRamRequired>&#55;7</SlotRamRequired><SlotVramRequired/><OtherRamRequired>" +
           otherRam +
           "</OtherRamRequired><OtherRamRequired>0</OtherRamRequired>\r\n"
           "  </ResourceInfo>\r\n";
  };
  const std::string last =
      "  <ResourceInfo><TypeName>XML</TypeName><SourceDataDescription>last"
      "</SourceDataDescription><SlotRamRequired>0</SlotRamRequired></ResourceInfo>\r\n";
  SdsFixture archive = Original();
  archive.descriptor = head + first + middle(" 4096 ", "0") + last + "</xml>\r\n";
  WriteFile(dir_ / "other.sds", archive.Build());
  ToolResult result =
      Run({"u", "-d", "first", "-g",        "middle",   "1",        "2",         "3",
           "4", "-a", "XML",   "added.xml", "same.bin", "-g",       "added.xml", "5",
           "6", "7",  "8",     "-o",        "out.sds",  "other.sds"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  // The added entry as `c` prints it, without declaration and root.
  std::string added = DescriptorFor({{"XML", "added.xml"}}, {{5, 6, 7, 8}});
  added = added.substr(added.find("<xml>\n") + 6);
  added = added.substr(0, added.rfind("</xml>"));
  const std::string expected = head + middle("4", "3") + last + added + "</xml>\r\n";
  std::string bytes = ReadFile(dir_ / "out.sds");
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected);
  // The entry headers take all four.
  std::string listed = Run({"l", "-j", "out.sds"}).out;
  EXPECT_NE(listed.find("\"name\":\"middle\",\"offset\":0,\"size\":100,\"figures\":{"
                        "\"SlotRamRequired\":1,\"SlotVramRequired\":2,\"OtherRamRequired\":3,"
                        "\"OtherVramRequired\":4}"),
            std::string::npos)
      << listed;
}

// Names are matched as the descriptor means them, whether they are read
// where they stand in its text or decoded from references, in the first
// part of the text and in later ones (behind 300 others), each among the
// others. The long name stays within what a Windows command line takes.
TEST_F(UpdateTest, NamesAreMatchedAsTheDescriptorMeansThem) {
  const std::string longName = "long/" + std::string(20 * 1024, 'n');
  SdsFixture archive;
  archive.Type("Table");
  const std::vector<std::string> named = {"a&b <c>", "plain"};
  for (int i = 0; i < 300; ++i) {
    archive.Entry(0, RegistryVersion("Table"), {},
                  i == 0 ? named[0] : "filler" + std::to_string(i));
  }
  for (const std::string& name : {named[0] + " later", longName, named[1]}) {
    archive.Entry(0, RegistryVersion("Table"), MixedBytes(100, 4), name);
  }
  WriteFile(dir_ / "names.sds", archive.Build());
  for (size_t removed : {size_t{0}, size_t{300}, size_t{301}, size_t{302}}) {
    SdsFixture expected = archive;
    expected.entries.erase(expected.entries.begin() + removed);
    expected.names.erase(expected.names.begin() + removed);
    ToolResult result = Run({"u", "-d", archive.names[removed], "-o", "out.sds", "names.sds"});
    EXPECT_EQ(result.exitCode, 0) << removed;
    EXPECT_EQ(DumpOf("out.sds"), DumpOfFixture(expected)) << removed;
  }
}

TEST_F(UpdateTest, WithoutOutputTheArchiveItselfIsReplaced) {
  // -o naming the archive is the same as none.
  for (const std::string& output : {std::string(), std::string("in.sds")}) {
    WriteFile(dir_ / "in.sds", Original().Build());
    std::vector<std::string> args = {"u", "-d", "last"};
    if (!output.empty()) args.insert(args.end(), {"-o", output});
    args.push_back("in.sds");
    ToolResult result = Run(args);
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.exitCode, 0);
    SdsFixture expected = Original();
    expected.entries.pop_back();
    expected.names.pop_back();
    EXPECT_EQ(DumpOf("in.sds"), DumpOfFixture(expected)) << output;
    for (const auto& file : std::filesystem::directory_iterator(dir_.path())) {
      EXPECT_EQ(file.path().filename().string().find(".morvane-"), std::string::npos);
    }
  }
}

TEST_F(UpdateTest, TheStoredChunksAroundAChangeComeThroughAsTheyWere) {
  // The middle entry lies in chunk 3 of 7: chunks 0 to 2 and 4 to 6 are
  // copied; only the bytes of chunk 3 are deflated again.
  std::vector<std::string> before = StoredChunks(ReadFile(dir_ / "in.sds"));
  ASSERT_EQ(before.size(), 7u);
  // The chunk that held the old entry becomes as many chunks as its
  // bytes fill now: 16,384, or 16,384 + 29,900 for the longer one.
  // New figures alone rewrite the chunk of the entry header, and copy
  // the rest of the payload as it is stored.
  const struct {
    std::vector<std::string> edit;
    size_t newChunks;
  } cases[] = {{{"-w", "middle", "same.bin"}, 1},
               {{"-w", "middle", "longer.bin"}, 3},
               {{"-g", "middle", "1", "2", "3", "4"}, 1}};
  for (const auto& c : cases) {
    const std::string file = ::testing::PrintToString(c.edit);
    std::vector<std::string> args = {"u"};
    args.insert(args.end(), c.edit.begin(), c.edit.end());
    args.insert(args.end(), {"-o", "out.sds", "in.sds"});
    ToolResult result = Run(args);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    std::vector<std::string> after = StoredChunks(ReadFile(dir_ / "out.sds"));
    ASSERT_GE(after.size(), 7u) << file;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]) << file << " chunk " << i;
    size_t at = 3;
    while (at < after.size() && after[at] != before[4]) ++at;
    ASSERT_LE(at + 3, after.size()) << file;
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(after[at + i], before[4 + i]) << file << " chunk " << i;
    EXPECT_EQ(at, 3 + c.newChunks) << file;
  }
}

// `chunk` with the u32 at `at` set to `value`.
Bytes WithU32(Bytes chunk, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) chunk[at + i] = static_cast<uint8_t>(value >> (8 * i));
  return chunk;
}

uint32_t U32At(const Bytes& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Original() in chunks that readers take but the tool's writer never lays
// out so, but for the last two; the middle entry lies in chunk 3.
SdsFixture OddlyLaidOut() {
  SdsFixture archive = Original();
  Bytes stream = archive.DataStreamBytes();
  auto piece = [&stream](size_t i) {
    return Bytes(stream.begin() + i * 16384,
                 stream.begin() + std::min(stream.size(), (i + 1) * 16384));
  };
  Bytes first = DeflatedChunk(piece(0));
  Bytes trailing = Concat({DeflatedChunk(piece(2)), Bytes{1, 2, 3, 4}});
  trailing = WithU32(WithU32(trailing, 0, U32At(trailing, 0) + 4), 21, U32At(trailing, 21) + 4);
  archive.chunks = {
      WithU32(first, 0, U32At(first, 0) + 5000),  // a header size the record disagrees with
      DeflatedChunk(piece(1), 7),                 // a compressed flag of 7
      trailing,                                   // bytes after the zlib stream
      DeflatedChunk(piece(3)),
      WithU32(DeflatedChunk(piece(4)), 9, 33),  // another fixed word in the record
      DeflatedChunk(piece(5)),
      StoredChunk(piece(6)),
  };
  return archive;
}

// Every chunk of `archive` (a file's bytes) is laid out as the writer lays
// one out, and `copied` come through as they were.
void ExpectWriterLaidOut(const std::string& archive, const std::vector<Bytes>& copied,
                         const std::string& label) {
  std::vector<std::string> chunks = StoredChunks(archive);
  EXPECT_GE(chunks.size(), 7u) << label;
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_TRUE(IsWriterLaidOut(chunks[i])) << label << " chunk " << i;
  }
  for (const Bytes& chunk : copied) {
    EXPECT_NE(std::find(chunks.begin(), chunks.end(), Text(chunk)), chunks.end()) << label;
  }
}

// A chunk laid out otherwise than our writer lays one out is inflated and
// written anew by u and c -u, never carried into the result as it stands;
// the data stream stays that of the archive.
TEST_F(UpdateTest, OnlyChunksLaidOutAsTheWriterLaysThemOutAreCopied) {
  SdsFixture odd = OddlyLaidOut();
  WriteFile(dir_ / "odd.sds", odd.Build());
  const std::vector<Bytes> canonical = {odd.chunks[5], odd.chunks[6]};

  ToolResult updated = Run({"u", "-w", "middle", "same.bin", "-o", "out.sds", "odd.sds"});
  EXPECT_EQ(updated.out, kBanner);
  EXPECT_EQ(updated.exitCode, 0);
  SdsFixture expected = Original();
  expected.entries[1].payload = MixedBytes(100, 9);
  EXPECT_EQ(DumpOf("out.sds"), DumpOfFixture(expected));
  ExpectWriterLaidOut(ReadFile(dir_ / "out.sds"), canonical, "u");

  ASSERT_EQ(Run({"e", "-o", "x", "odd.sds"}).exitCode, 0);
  ASSERT_EQ(Run({"c", "-o", "plain.sds", "x/Stream.xml"}).exitCode, 0);
  ToolResult over = Run({"c", "-u", "odd.sds", "-o", "over.sds", "x/Stream.xml"});
  EXPECT_EQ(over.out, kBanner);
  EXPECT_EQ(over.exitCode, 0);
  EXPECT_EQ(DumpOf("over.sds"), DumpOf("plain.sds"));
  EXPECT_EQ(DumpOf("over.sds"), DumpOfFixture(Original()));
  ExpectWriterLaidOut(ReadFile(dir_ / "over.sds"), canonical, "c -u");
}

// Removing every resource leaves the descriptor `c` writes for no
// resource, not an empty root element of two lines.
TEST_F(UpdateTest, RemovingEveryResourceLeavesTheDescriptorOfNone) {
  Write("empty.xml", "<?xml version=\"1.0\"?>\n<StreamMap>\n</StreamMap>\n");
  ASSERT_EQ(Run({"c", "-o", "none.sds", "empty.xml"}).exitCode, 0);
  ToolResult result =
      Run({"u", "-d", "first", "-d", "middle", "-d", "last", "-o", "out.sds", "in.sds"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  const std::string none = DescriptorFor({});
  for (const char* archive : {"none.sds", "out.sds"}) {
    std::string bytes = ReadFile(dir_ / archive);
    ASSERT_GE(bytes.size(), none.size()) << archive;
    EXPECT_EQ(bytes.substr(bytes.size() - none.size()), none) << archive;
  }
  EXPECT_EQ(Run({"l", "-q", "out.sds"}).exitCode, 0);
}

// A ResourceInfo beyond the archive's resources (which `l` and `e` take
// without a word) stays as it is, behind the entries of added resources:
// an added resource is listed, extracted and matched under its own name.
TEST_F(UpdateTest, AnAddedResourceKeepsItsNameBesideExtraDescriptorEntries) {
  SdsFixture withGhost = Original();
  withGhost.names.push_back("ghost");
  SdsFixture onlyGhost;
  onlyGhost.Type("XML");
  onlyGhost.names.push_back("ghost");
  for (const SdsFixture& fixture : {withGhost, onlyGhost}) {
    const std::string label = std::to_string(fixture.entries.size()) + " entries";
    WriteFile(dir_ / "ghost.sds", fixture.Build());
    ToolResult added =
        Run({"u", "-a", "XML", "added.xml", "same.bin", "-o", "out.sds", "ghost.sds"});
    EXPECT_EQ(added.out, kBanner) << label;
    EXPECT_EQ(added.exitCode, 0) << label;
    ToolResult listed = Run({"l", "out.sds"});
    EXPECT_EQ(listed.exitCode, 0) << label;
    EXPECT_NE(listed.out.find("File added.xml, Size 100\n"), std::string::npos) << label;
    EXPECT_EQ(listed.out.find("File ghost"), std::string::npos) << label;
    std::string descriptor = ReadFile(dir_ / "out.sds");
    size_t addedAt = descriptor.find("<SourceDataDescription>added.xml<");
    size_t ghostAt = descriptor.find("<SourceDataDescription>ghost<");
    EXPECT_NE(addedAt, std::string::npos) << label;
    EXPECT_NE(ghostAt, std::string::npos) << label;
    EXPECT_LT(addedAt, ghostAt) << label;
    std::filesystem::remove_all(dir_ / "x");
    EXPECT_EQ(Run({"e", "-o", "x", "out.sds"}).exitCode, 0) << label;
    EXPECT_NE(ReadFile(dir_ / "x/Stream.xml").find("<Name>added.xml</Name>"), std::string::npos)
        << label;
    ToolResult removed = Run({"u", "-d", "added.xml", "-o", "back.sds", "out.sds"});
    EXPECT_EQ(removed.out, kBanner) << label;
    EXPECT_EQ(removed.exitCode, 0) << label;
    EXPECT_EQ(DumpOf("back.sds"), DumpOf("ghost.sds")) << label;
  }
}

// A resource of every kind is added as `c` builds it, so that `e` gives
// its file back; a typed resource is replaced whole under -r.
TEST_F(UpdateTest, EveryKindIsAddedAsCreationBuildsIt) {
  const std::string content = "content of the new resource";
  WriteFile(dir_ / "new.bin", content);
  for (const char* type : {"Texture", "Mipmap", "MemFile", "Sound", "AudioSectors", "XML"}) {
    std::filesystem::remove_all(dir_ / "x");
    ToolResult result = Run({"u", "-a", type, "added", "new.bin", "-o", "out.sds", "in.sds"});
    EXPECT_EQ(result.out, kBanner) << type;
    ASSERT_EQ(result.exitCode, 0) << type;
    ToolResult extracted = Run({"e", "-o", "x", "out.sds"});
    EXPECT_EQ(extracted.exitCode, 0) << type << extracted.out;
    bool found = false;
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir_ / "x")) {
      found = found || (file.is_regular_file() && ReadFile(file.path().string()) == content);
    }
    EXPECT_TRUE(found) << type;
  }
}

// An image keeps the header bytes in front of it; under -r, and for the
// other kinds, the file is the whole payload.
TEST_F(UpdateTest, AnImageKeepsItsHeaderAndRawReplacesTheWholePayload) {
  SdsFixture typed;
  typed.Type("Texture").Type("MemFile");
  typed.Entry(0, RegistryVersion("Texture"), MixedBytes(40000, 4), "wall.dds");
  typed.Entry(1, RegistryVersion("MemFile"), MixedBytes(300, 5), "memory");
  typed.deflate = true;
  WriteFile(dir_ / "typed.sds", typed.Build());
  ToolResult refused = Run({"u", "-w", "memory", "same.bin", "typed.sds"});
  EXPECT_EQ(refused.out,
            std::string(kBanner) +
                "Resource \"memory\" is replaced only as its whole payload; give -r!\n");
  EXPECT_EQ(refused.exitCode, 2);

  ToolResult image = Run({"u", "-w", "wall.dds", "longer.bin", "-o", "image.sds", "typed.sds"});
  EXPECT_EQ(image.out, kBanner);
  EXPECT_EQ(image.exitCode, 0);
  SdsFixture expected = typed;
  Bytes header(typed.entries[0].payload.begin(), typed.entries[0].payload.begin() + 10);
  expected.entries[0].payload = Concat({header, MixedBytes(30000, 10)});
  EXPECT_EQ(DumpOf("image.sds"), DumpOfFixture(expected));

  ToolResult raw =
      Run({"u", "-r", "-w", "wall.dds", "same.bin", "-w", "memory", "same.bin", "typed.sds"});
  EXPECT_EQ(raw.out, kBanner);
  EXPECT_EQ(raw.exitCode, 0);
  typed.entries[0].payload = MixedBytes(100, 9);
  typed.entries[1].payload = MixedBytes(100, 9);
  EXPECT_EQ(DumpOf("typed.sds"), DumpOfFixture(typed));
}

TEST_F(UpdateTest, RefusedEditsLeaveEveryFileAsItWas) {
  SdsFixture twins = Original();
  twins.names[2] = "middle";
  WriteFile(dir_ / "twins.sds", twins.Build());
  const std::string target = "untouched target";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"-w", "nothing", "same.bin"}, "No resource named \"nothing\"!\n"},
      {{"-d", "#3"}, "No resource named \"#3\"!\n"},
      {{"-w", "middle", "missing.bin"}, "Unable to open file \"missing.bin\"!\n"},
      {{"-a", "NoSuchType", "x", "same.bin"}, "Unknown resource type NoSuchType!\n"},
      {{"-a", "Script", "x", "same.bin"},
       "A Script cannot be added with u; create the archive with c!\n"},
      {{"-d", "middle", "-w", "#1", "same.bin"},
       "Resource \"#1\" is changed by an earlier edit!\n"},
      {{"-w", "middle", "in.sds"},
       "Refusing to update sds file \"out.sds\": it is the input \"in.sds\"!\n"},
      {{"-w"}, "Option -w needs a value!\n"},
      {{"-g", "nothing", "1", "2", "3", "4"}, "No resource named \"nothing\"!\n"},
      {{"-g", "#3", "1", "2", "3", "4"}, "No resource named \"#3\"!\n"},
      {{"-g", "middle", "1", "2", "3", "4x"},
       "Invalid memory figure \"4x\" for resource \"middle\"! Give a decimal from 0 to "
       "4294967295.\n"},
      {{"-g", "middle", "4294967296", "0", "0", "0"},
       "Invalid memory figure \"4294967296\" for resource \"middle\"! Give a decimal from 0 to "
       "4294967295.\n"},
      {{"-g", "middle", "1", "2", "3", "4", "-g", "#1", "0", "0", "0", "0"},
       "Resource \"#1\" is changed by an earlier edit!\n"},
      {{"-a", "XML", "new", "same.bin", "-g", "new", "1", "2", "3", "4", "-g", "new", "1", "2", "3",
        "4"},
       "Resource \"new\" is changed by an earlier edit!\n"},
      {{"-d", "middle", "-g", "#1", "1", "2", "3", "4"},
       "Resource \"#1\" is changed by an earlier edit!\n"},
      {{"-g", "#1", "1", "2", "3", "4", "-d", "middle"},
       "Resource \"middle\" is changed by an earlier edit!\n"},
      {{"-w", "middle", "same.bin", "-g", "#1", "1", "2", "3", "4", "-w", "middle", "same.bin"},
       "Resource \"middle\" is changed by an earlier edit!\n"},
      // A name that -a gives and the archive's resources carry.
      {{"-a", "XML", "first", "same.bin", "-g", "first", "1", "2", "3", "4"},
       "Name \"first\" of a resource that -a adds matches 2 resources; give it a name of its "
       "own!\n"},
      {{"-g", "middle"}, "Option -g needs a value!\n"},
  };
  std::string archive = ReadFile(dir_ / "in.sds");
  for (const Case& c : cases) {
    WriteFile(dir_ / "out.sds", target);
    std::vector<std::string> args = {"u"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.args.size() > 1) args.insert(args.end(), {"-o", "out.sds", "in.sds"});
    ToolResult result = Run(args);
    EXPECT_EQ(result.out, kBanner + c.out) << ::testing::PrintToString(args);
    EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(ReadFile(dir_ / "out.sds"), target);
    EXPECT_EQ(ReadFile(dir_ / "in.sds"), archive);
  }
  // Silence is no success: a run without an edit, or with arguments after
  // its input that would be lost unnoticed, changes nothing.
  const Case whole[] = {
      {{"u", "-o", "out.sds", "in.sds"}, "Nothing to change: give -w, -a, -d or -g!\n"},
      {{"u", "in.sds"}, "Nothing to change: give -w, -a, -d or -g!\n"},
      {{"u", "-o", "out.sds", "in.sds", "-d", "middle"},
       "Unexpected argument \"-d\" after the input!\n"},
      {{"u", "-d", "middle", "in.sds", "extra"},
       "Unexpected argument \"extra\" after the input!\n"},
  };
  for (const Case& c : whole) {
    WriteFile(dir_ / "out.sds", target);
    ToolResult result = Run(c.args);
    EXPECT_EQ(result.out, kBanner + c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(c.args);
    EXPECT_EQ(ReadFile(dir_ / "out.sds"), target);
    EXPECT_EQ(ReadFile(dir_ / "in.sds"), archive);
  }
  // A name two resources carry, in the archive itself (no -o).
  std::string twinBytes = ReadFile(dir_ / "twins.sds");
  ToolResult result = Run({"u", "-d", "middle", "twins.sds"});
  EXPECT_EQ(result.out,
            std::string(kBanner) + "Name \"middle\" matches 2 resources; choose one with #N!\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(ReadFile(dir_ / "twins.sds"), twinBytes);
  // The edit options belong to u alone.
  EXPECT_EQ(Run({"l", "-d", "middle", "in.sds"}).out, std::string(kBanner) + "Unknown option d!");
  for (const char* operation : {"l", "e", "c", "t", "v"}) {
    ToolResult other = Run({operation, "-g", "middle", "1", "2", "3", "4", "in.sds"});
    EXPECT_EQ(other.out, std::string(kBanner) + "Unknown option g!") << operation;
    EXPECT_EQ(other.exitCode, 2) << operation;
  }
}

}  // namespace
}  // namespace morvane_test
