// Descriptors and stream maps built to exhaust the XML library: nesting deep
// enough to run its recursive parser out of stack, and descriptors of far
// more nodes than their archive's resources could use. Every operation
// must go on as with a text that does not parse, and must not crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"

namespace morvane_test {
namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";
const char kName[] = "config.xml";

std::string Repeat(const std::string& piece, size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// `levels` elements, each inside the one before.
std::string Nested(size_t levels) { return Repeat("<d>", levels) + Repeat("</d>", levels); }

// One empty element of `count` attributes, each of its own name.
std::string ManyAttributes(int count) {
  std::string element = "<e";
  for (int i = 0; i < count; ++i) element += " a" + std::to_string(i) + "=''";
  return element + "/>";
}

// A descriptor whose one entry names the resource kName, with `inside`
// placed in the entry behind the name. The entry is level 2 of the text.
std::string Descriptor(const std::string& inside) {
  return std::string(kDeclaration) + "<xml>\n<ResourceInfo><SourceDataDescription>" + kName +
         "</SourceDataDescription>" + inside + "</ResourceInfo>\n</xml>\n";
}

struct HostileText {
  const char* label;
  std::string inside;  // what the entry (or the map's record) holds behind its name
  bool refused;
  // A descriptor counts every '<' towards its nodes, wherever it stands.
  bool refusedInDescriptor;
};

// Nesting that reaches the bound, passes it, or only seems to.
std::vector<HostileText> DeepTexts() {
  const size_t kDeep = 100000;
  const size_t kSome = 1000;
  return {
      // The entry is level 2: 254 more levels make 256.
      {"256 levels", Nested(254), false, false},
      {"257 levels", Nested(255), true, true},
      {"100000 levels", Nested(kDeep), true, true},
      {"100000 levels with text", Repeat("<d>x", kDeep) + Repeat("</d>", kDeep), true, true},
      // Tags inside comments, CDATA and attribute values are no elements.
      {"tags in comments and CDATA",
       "<!--" + Repeat("<d>", kSome) + "--><![CDATA[" + Repeat("<d>", kSome) + "]]>", false, false},
      {"tags in attribute values", "<e a=\"" + Repeat("<d>", kSome) + "\"/>", false, false},
      {"100000 tags in comments and CDATA",
       "<!--" + Repeat("<d>", kDeep) + "--><![CDATA[" + Repeat("<d>", kDeep) + "]]>", false, true},
      {"100000 tags in attribute values", "<e a=\"" + Repeat("<d>", kDeep) + "\"/>", false, true},
      // End tags that only look like ones hide no nesting.
      {"end tags in comments", Repeat("<d><!--</d>-->", kDeep), true, true},
      {"end tags in CDATA", Repeat("<d><![CDATA[</d>]]>", kDeep), true, true},
      {"end tags in attribute values", Repeat("<d a=\"</d>\" b='/>'>", kDeep), true, true},
      {"empty-element ends in text", Repeat("<d>/>", kDeep), true, true},
  };
}

class HostileDescriptorTest : public ::testing::Test {
 protected:
  // One generic resource named kName, then `tables` Table resources: the
  // more resources, the more nodes their descriptor may make.
  void WriteArchive(const std::string& file, const std::string& descriptor, int tables) {
    SdsFixture archive;
    archive.Type("XML").Type("Table");
    archive.Entry(0, RegistryVersion("XML"), ToBytes("<config/>\n"), kName);
    for (int i = 0; i < tables; ++i) archive.Entry(1, RegistryVersion("Table"), {});
    archive.descriptor = descriptor;
    archive.explicitDescriptor = true;
    WriteFile(dir_ / file, archive.Build());
  }

  // What the run printed, and its exit status.
  std::string Run(const std::vector<std::string>& args) {
    ToolResult result = RunTool(args, dir_.path());
    EXPECT_EQ(result.err, "");
    return result.out + "\n(exit status " + std::to_string(result.exitCode) + ")";
  }

  // What `l`, `e`, and `e -s`, `c -s`, `l` of the dump's archive give for
  // the archive `file`. The Table resources are filtered out, but for the
  // dump, which carries them into the rebuilt archive.
  struct Outcome {
    std::string listed, extracted, map, dumped, rebuilt, relisted;
  };
  Outcome Handle(const std::string& file) {
    Outcome outcome;
    outcome.listed = Run({"l", "-fe", "Table", file});
    outcome.extracted = Run({"e", "-fe", "Table", "-o", file + ".out", file});
    EXPECT_EQ(ReadFile(dir_ / (file + ".out/XML_0.bin")), "<config/>\n");
    outcome.map = ReadFile(dir_ / (file + ".out/Stream.xml"));
    outcome.dumped = Run({"e", "-s", "-o", file + ".dump", file});
    outcome.rebuilt = Run({"c", "-s", "-o", file + ".rebuilt", file + ".dump"});
    outcome.relisted = Run({"l", "-fe", "Table", file + ".rebuilt"});
    return outcome;
  }

  // The archive with `descriptor` is handled as the same archive with a
  // plain descriptor naming the resource, or, when refused, with a
  // descriptor that does not parse.
  void ExpectHandled(const std::string& descriptor, bool refused, int tables) {
    WriteArchive("hostile.sds", descriptor, tables);
    // The refused text's stand-in ends with the root's end tag, as the
    // hostile texts do, but does not parse.
    WriteArchive("reference.sds", refused ? "<xml><a></xml>\n" : Descriptor(""), tables);
    Outcome hostile = Handle("hostile.sds");
    Outcome reference = Handle("reference.sds");
    EXPECT_EQ(hostile.listed, reference.listed);
    EXPECT_EQ(hostile.listed.find(std::string("File ") + kName) == std::string::npos, refused)
        << hostile.listed;
    EXPECT_EQ(hostile.extracted, reference.extracted);
    EXPECT_EQ(hostile.map, reference.map);
    EXPECT_EQ(hostile.dumped, reference.dumped);
    EXPECT_EQ(hostile.rebuilt, reference.rebuilt);
    EXPECT_EQ(hostile.relisted, reference.relisted);
    // The dump is a byte copy: the descriptor goes through it unchanged.
    std::string rebuilt = ReadFile(dir_ / "hostile.sds.rebuilt");
    ASSERT_GE(rebuilt.size(), descriptor.size());
    EXPECT_TRUE(
        rebuilt.compare(rebuilt.size() - descriptor.size(), descriptor.size(), descriptor) == 0);
  }

  TempDir dir_;
};

TEST_F(HostileDescriptorTest, DeepNestingIsRefusedBeyondTheBound) {
  // Resources enough that a text of a few thousand nodes is within what
  // their entries may use.
  const int kTables = 100;
  for (const HostileText& c : DeepTexts()) {
    SCOPED_TRACE(c.label);
    ExpectHandled(Descriptor(c.inside), c.refusedInDescriptor, kTables);
  }
}

// A descriptor may make the nodes its resources' entries need and some
// more, not millions of nodes for one resource. Tags inside comments and
// values count here too.
TEST_F(HostileDescriptorTest, NodesBeyondWhatTheResourcesNeedAreRefused) {
  const struct {
    const char* label;
    std::string inside;
    int tables;
    bool refused;
  } cases[] = {
      {"a full entry and a comment",
       "<CustomDebugInfo /><TypeName>XML</TypeName>"
       "<SlotRamRequired __type=\"int\">0</SlotRamRequired><!-- -->",
       0, false},
      {"five hundred empty elements", Repeat("<e/>", 500), 0, false},
      {"a thousand empty elements", Repeat("<e/>", 1000), 0, true},
      {"a thousand empty elements for 16 resources", Repeat("<e/>", 1000), 15, false},
      {"a hundred thousand empty elements", Repeat("<e/>", 100000), 0, true},
      {"a hundred thousand comments", Repeat("<!---->", 100000), 0, true},
      {"a hundred thousand attributes", ManyAttributes(100000), 0, true},
      {"tags in a comment", "<!--" + Repeat("<d>", 100000) + "-->", 0, true},
      // However many resources the header counts, one entry may not make
      // more than some thousand nodes.
      {"a hundred thousand empty elements for 4000 resources", Repeat("<e/>", 100000), 3999, true},
      {"4000 entries for 4000 resources", Repeat("</ResourceInfo><ResourceInfo>", 3999), 3999,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectHandled(Descriptor(c.inside), c.refused, c.tables);
  }
}

class HostileStreamMapTest : public ::testing::Test {
 protected:
  // A map of one generic resource, with `inside` in its record.
  void WriteMap(const std::string& inside) {
    WriteFile(dir_ / "a.bin", std::string("payload"));
    WriteFile(dir_ / "Stream.xml",
              std::string(kDeclaration) + "<StreamMap>\n<Resource><Type>XML</Type><Name>" + kName +
                  "</Name><Path>a.bin</Path>" + inside + "</Resource>\n</StreamMap>\n");
  }

  TempDir dir_;
};

TEST_F(HostileStreamMapTest, DeepNestingIsRefusedBeyondTheBound) {
  for (const HostileText& c : DeepTexts()) {
    SCOPED_TRACE(c.label);
    WriteMap(c.inside);
    std::remove((dir_ / "new.sds").c_str());
    ToolResult result = RunTool({"c", "-o", "new.sds", "Stream.xml"}, dir_.path());
    EXPECT_EQ(result.exitCode, c.refused ? 2 : 0);  // a refused map stops the creation
    EXPECT_EQ(result.err, "");
    std::vector<std::string> files = ListFiles(dir_.path());
    if (c.refused) {
      // The record is level 2 and begins on line 3.
      EXPECT_EQ(result.out, std::string(kBanner) +
                                "Error loading stream map!\n"
                                "Error parsing Element: nested deeper than 256 levels.\nLine 3");
      EXPECT_EQ(files, (std::vector<std::string>{"Stream.xml", "a.bin"}));
    } else {
      EXPECT_EQ(result.out, kBanner);
      EXPECT_EQ(files, (std::vector<std::string>{"Stream.xml", "a.bin", "new.sds"}));
      ToolResult listed = RunTool({"l", "new.sds"}, dir_.path());
      EXPECT_NE(listed.out.find(std::string("File ") + kName + ", Size 7\n"), std::string::npos)
          << listed.out;
    }
  }
}

// The library compares each new attribute with all before it: a hundred
// thousand attributes on one element would take it half a minute.
TEST_F(HostileStreamMapTest, AnElementOfTooManyAttributesIsRefused) {
  WriteMap(ManyAttributes(100000));
  ToolResult result = RunTool({"c", "-o", "new.sds", "Stream.xml"}, dir_.path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, std::string(kBanner) +
                            "Error loading stream map!\n"
                            "Error reading Attributes: more than 256 on one element.\nLine 3");
  EXPECT_EQ(ListFiles(dir_.path()), (std::vector<std::string>{"Stream.xml", "a.bin"}));
}

}  // namespace
}  // namespace morvane_test

namespace morvane_test {
namespace {

// The memory the tool holds for the 20 MB archive of one resource whose
// descriptor is five million empty elements, next to that for the same
// resource under a real descriptor; and for the wide archive whose header
// counts a million resources, which lets its text be read whole. The peak is
// the system's count for the tool's process, which starts as a copy of this
// one: the test keeps its own memory small by writing the wide text in
// pieces.
TEST(HostileDescriptorMemoryTest, AWideDescriptorCostsAboutWhatARealOneCosts) {
  TempDir dir;
  auto write = [&dir](const std::string& file, const std::string& descriptor,
                      int64_t resourceCount) {
    SdsFixture archive;
    archive.Type("XML");
    archive.Entry(0, RegistryVersion("XML"), ToBytes("<config/>\n"), kName);
    archive.descriptor = descriptor;
    archive.explicitDescriptor = true;
    archive.resourceCount = resourceCount;
    WriteFile(dir / file, archive.Build());
  };
  auto widen = [&dir](const std::string& file) {
    std::ofstream wide(dir / file, std::ios::binary | std::ios::app);
    const std::string piece = Repeat("<e/>", 1 << 14);
    wide << kDeclaration << "<xml>\n<ResourceInfo><SourceDataDescription>" << kName
         << "</SourceDataDescription>";
    for (int i = 0; i < 5000000 / (1 << 14); ++i) wide << piece;
    wide << "</ResourceInfo>\n</xml>\n";
  };
  write("real.sds", DescriptorFor({{"XML", kName}}), -1);
  write("wide.sds", "", -1);
  widen("wide.sds");
  write("counted.sds", "", 1000000);
  widen("counted.sds");
  const uintmax_t textKb = std::filesystem::file_size(dir / "wide.sds") / 1024;
  ASSERT_GT(textKb, 19000u);
  for (const char* operation : {"l", "e"}) {
    SCOPED_TRACE(operation);
    ToolResult real = RunTool({operation, "-o", "real", "real.sds"}, dir.path());
    ToolResult wide = RunTool({operation, "-o", "wide", "wide.sds"}, dir.path());
    ToolResult counted = RunTool({operation, "-o", "counted", "counted.sds"}, dir.path());
    EXPECT_EQ(wide.exitCode, 1);     // the resource's name is left out
    EXPECT_EQ(counted.exitCode, 1);  // and the resources counted are missing
    if (real.peakResidentKb == 0) GTEST_SKIP() << "the system reports no peak memory of the run";
    EXPECT_GT(real.peakResidentKb, 0);
    // Holding the text alone would take 20 MB; its document, a gigabyte.
    EXPECT_LT(wide.peakResidentKb, 2 * real.peakResidentKb);
    // Read whole, the text costs its size, its document no more than a few
    // entries.
    EXPECT_LT(counted.peakResidentKb, static_cast<long>(2 * real.peakResidentKb + textKb));
    printf(
        "%s: peak %ld kB for the real descriptor, %ld kB for the wide one, %ld kB when a "
        "million resources are counted\n",
        operation, real.peakResidentKb, wide.peakResidentKb, counted.peakResidentKb);
  }
}

}  // namespace
}  // namespace morvane_test

namespace morvane_test {
namespace {

// The memory a creation may take for a stream map of any size: its text,
// and what the resources of 100,000 records cost.
constexpr long kMapMemoryBoundKb = 100 * 1024;

// Writes `map` in pieces: the head, `count` times `piece`, the tail.
void WriteLargeMap(const std::string& path, const std::string& head, const std::string& piece,
                   size_t count, const std::string& tail) {
  std::ofstream map(path, std::ios::binary);
  map << kDeclaration << head;
  const std::string block = Repeat(piece, 4096);
  for (size_t i = 0; i < count / 4096; ++i) map << block;
  map << Repeat(piece, count % 4096) << tail;
}

// One real record followed by 80 MB of empty elements is refused at once,
// with the line of the element that passed the allowance, within the bound.
TEST(HostileStreamMapMemoryTest, EightyMegabytesOfEmptyElementsAreRefusedAtOnce) {
#ifdef MORVANE_SANITIZED
  GTEST_SKIP() << "the sanitizers' program takes many times the memory and time of the tool's";
#endif
  TempDir dir;
  WriteFile(dir / "a.bin", std::string("payload"));
  WriteLargeMap(dir / "empty.xml",
                "<StreamMap>\n<Resource><Type>XML</Type><Path>a.bin</Path></Resource>\n", "<e/>",
                20 * 1024 * 1024, "\n</StreamMap>\n");
  ToolResult refused = RunTool({"c", "-o", "empty.sds", "empty.xml"}, dir.path());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.out, std::string(kBanner) +
                             "Error loading stream map!\n"
                             "Error parsing Element: more nodes than its records need.\nLine 4");
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.sds"));
  if (refused.peakResidentKb == 0) {
    printf("the system reports no peak memory of the run\n");
    return;
  }
  EXPECT_LT(refused.peakResidentKb, kMapMemoryBoundKb);
  printf("peak %ld kB refusing 80 MB of empty elements\n", refused.peakResidentKb);
}

// A million plain records make an archive within the same bound: records
// of a source file each, and records that name no file (empty scripts).
// Under Wine every file opened costs the emulator's server some round trips
// (about 2.5 ms a file on a loaded machine, most of an hour for a million),
// so there only the records without a file run: the map, the descriptor
// and the archive are as large.
TEST(HostileStreamMapMemoryTest, AMillionRecordsAreReadWithinTheBound) {
#ifdef MORVANE_SANITIZED
  GTEST_SKIP() << "the sanitizers' program takes many times the memory and time of the tool's";
#endif
#ifdef _WIN32
  const bool opensFilesQuickly = false;
#else
  const bool opensFilesQuickly = true;
#endif
  const struct {
    const char* what;
    const char* record;
    bool opensFile;
  } cases[] = {
      {"a file each", "<Resource><Type>XML</Type><Path>a.bin</Path></Resource>\n", true},
      {"no file", "<Resource><Type>Script</Type><Name>s</Name></Resource>\n", false},
  };
  TempDir dir;
  WriteFile(dir / "a.bin", std::string("payload"));
  const size_t kRecords = 1000000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.opensFile && !opensFilesQuickly) continue;
    WriteLargeMap(dir / "million.xml", "<StreamMap>\n", c.record, kRecords, "</StreamMap>\n");
    ToolResult created = RunTool({"c", "-o", "million.sds", "million.xml"}, dir.path());
    EXPECT_EQ(created.exitCode, 0) << created.out;
    EXPECT_EQ(created.out, kBanner);
    ToolResult listed = RunTool({"l", "-q", "million.sds"}, dir.path());
    EXPECT_NE(listed.out.find("# Entries: 1000000\n"), std::string::npos) << listed.out;
    if (created.peakResidentKb == 0) {
      printf("the system reports no peak memory of the run\n");
      continue;
    }
    EXPECT_LT(created.peakResidentKb, kMapMemoryBoundKb);
    printf("peak %ld kB for a million records of %s\n", created.peakResidentKb, c.what);
  }
}

}  // namespace
}  // namespace morvane_test
