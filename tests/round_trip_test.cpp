// Round trips through the real binary: an archive taken apart and put
// together again, through a folder and a stream map or through an sds
// dump, comes back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

// Bytes that deflate well in some stretches and not at all in others, so
// that the archive holds both kinds of chunk.
std::string MixedBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] =
        (i / 50000) % 2 == 0 ? static_cast<char>('a' + i % 7) : static_cast<char>(state >> 24);
  }
  return bytes;
}

::testing::AssertionResult SameFile(const std::string& first, const std::string& second) {
  std::string a = ReadFile(first);
  std::string b = ReadFile(second);
  if (a.empty()) return ::testing::AssertionFailure() << first << " is empty or missing";
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << first << " and " << second << " differ (sizes " << a.size() << ", " << b.size() << ")";
}

class RoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // More than one copy buffer, an empty file, names that XML escapes, an
    // unnamed resource, and types in an order of their own.
    std::filesystem::create_directories(dir_ / "src");
    WriteFile(dir_ / "src/big.bin", MixedBytes(1500000));
    WriteFile(dir_ / "src/empty.bin", "");
    WriteFile(dir_ / "src/frames.bin", "frame names");
    WriteFile(dir_ / "src/table.bin", "rows and columns");
    WriteFile(dir_ / "src/Stream.xml",
              "<StreamMap>"
              "<Resource><Type>XML</Type><Name>/config/a&lt;b&amp;c.xml</Name>"
              "<Path>big.bin</Path></Resource>"
              "<Resource><Type>FrameNameTable</Type><Path>frames.bin</Path></Resource>"
              "<Resource><Type>Table</Type><Name>tables/one</Name><Path>table.bin</Path>"
              "</Resource>"
              "<Resource><Type>XML</Type><Name>empty</Name><Path>empty.bin</Path></Resource>"
              "<Resource><Type>Table</Type><Name>tables/two</Name><Path>table.bin</Path>"
              "</Resource>"
              "</StreamMap>");
    ExpectQuiet({"c", "-o", "first.sds", "src/Stream.xml"});
  }

  void ExpectQuiet(const std::vector<std::string>& args) {
    ToolResult result = RunTool(args, dir_.path());
    EXPECT_EQ(result.out, kBanner) << ::testing::PrintToString(args);
    EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(args);
  }

  TempDir dir_;
};

TEST_F(RoundTripTest, ThroughAFolderAndItsStreamMap) {
  const std::vector<std::vector<std::string>> extractions = {
      {"e", "-o", "out", "first.sds"},
      {"e", "-r", "-o", "out", "first.sds"},
      {"e", "-m", "other.xml", "-o", "out", "first.sds"},
  };
  for (const auto& extract : extractions) {
    SCOPED_TRACE(::testing::PrintToString(extract));
    std::filesystem::remove_all(dir_ / "out");
    ExpectQuiet(extract);
    std::string map = extract[1] == "-m" ? "out/other.xml" : "out/Stream.xml";
    ExpectQuiet({"c", "-o", "second.sds", map});
    EXPECT_TRUE(SameFile(dir_ / "first.sds", dir_ / "second.sds"));
  }
}

TEST_F(RoundTripTest, ThroughAFolderWhereNamesCollide) {
  // The map takes the name of the first Table's file, which then goes to
  // Table_0_1.bin; both come back.
  ToolResult result = RunTool({"e", "-m", "Table_0.bin", "-o", "out", "first.sds"}, dir_.path());
  EXPECT_EQ(result.out, std::string(kBanner) +
                            "Duplicate file name \"Table_0.bin\", saved as \"Table_0_1.bin\"!\n");
  EXPECT_EQ(result.exitCode, 0);  // nothing is lost
  ExpectQuiet({"c", "-o", "second.sds", "out/Table_0.bin"});
  EXPECT_TRUE(SameFile(dir_ / "first.sds", dir_ / "second.sds"));
}

TEST_F(RoundTripTest, ThroughAnSdsDump) {
  ExpectQuiet({"e", "-s", "-o", "first.dump", "first.sds"});
  ExpectQuiet({"c", "-s", "-o", "second.sds", "first.dump"});
  EXPECT_TRUE(SameFile(dir_ / "first.sds", dir_ / "second.sds"));
}

// libdeflate's chunks are other bytes, but the same data stream and
// descriptor: the archive lists, extracts and dumps as the default one
// does, and comes back byte for byte through -z from a folder or a dump.
TEST_F(RoundTripTest, AnArchiveDeflatedByLibdeflate) {
  ExpectQuiet({"e", "-s", "-o", "first.dump", "first.sds"});
  ExpectQuiet({"e", "-o", "first", "first.sds"});
  for (const char* level : {"1", "9", "12"}) {
    SCOPED_TRACE(level);
    const std::string z = std::string("z") + level;
    ExpectQuiet({"c", "-z", level, "-o", z + ".sds", "src/Stream.xml"});
    EXPECT_FALSE(SameFile(dir_ / "first.sds", dir_ / (z + ".sds")));
    EXPECT_EQ(RunTool({"l", z + ".sds"}, dir_.path()).out,
              RunTool({"l", "first.sds"}, dir_.path()).out);
    ExpectQuiet({"e", "-s", "-o", z + ".dump", z + ".sds"});
    EXPECT_TRUE(SameFile(dir_ / "first.dump", dir_ / (z + ".dump")));
    ExpectQuiet({"e", "-o", z, z + ".sds"});
    ASSERT_EQ(ListFiles(dir_ / z), ListFiles(dir_ / "first"));
    for (const std::string& name : ListFiles(dir_ / "first")) {
      EXPECT_EQ(ReadFile(dir_ / ("first/" + name)), ReadFile(dir_ / (z + "/" + name))) << name;
    }
    ExpectQuiet({"c", "-z", level, "-o", z + "-again.sds", z + "/Stream.xml"});
    EXPECT_TRUE(SameFile(dir_ / (z + ".sds"), dir_ / (z + "-again.sds")));
    ExpectQuiet({"c", "-s", "-z", level, "-o", z + "-dumped.sds", z + ".dump"});
    EXPECT_TRUE(SameFile(dir_ / (z + ".sds"), dir_ / (z + "-dumped.sds")));
    // Without -z the dump gives back the default archive.
    ExpectQuiet({"c", "-s", "-o", z + "-default.sds", z + ".dump"});
    EXPECT_TRUE(SameFile(dir_ / "first.sds", dir_ / (z + "-default.sds")));
  }
}

TEST_F(RoundTripTest, ADumpOfAForeignArchiveKeepsEveryByte) {
  // Memory figures, deflated chunks of another size and a descriptor in
  // another layout survive dump, creation and dump again. (The type table
  // lists the types in order of first appearance, as the created one will,
  // so that the entry checksums come out the same.)
  SdsFixture foreign;
  foreign.Type("Actors").Type("Speech");
  foreign.Entry(0, RegistryVersion("Actors"), ToBytes(MixedBytes(30000)), "actor");
  foreign.Entry(1, RegistryVersion("Speech"), ToBytes("spoken words"), "speech");
  foreign.entries[0].memory[2] = 4096;
  foreign.blockSize = 8192;
  foreign.deflate = true;
  foreign.descriptor =
      "<xml><ResourceInfo><SourceDataDescription>actor</SourceDataDescription>"
      "</ResourceInfo><ResourceInfo><SourceDataDescription>speech"
      "</SourceDataDescription></ResourceInfo></xml>";
  WriteFile(dir_ / "foreign.sds", foreign.Build());
  ExpectQuiet({"e", "-s", "-o", "first.dump", "foreign.sds"});
  ExpectQuiet({"c", "-s", "-o", "rebuilt.sds", "first.dump"});
  ExpectQuiet({"e", "-s", "-o", "second.dump", "rebuilt.sds"});
  EXPECT_TRUE(SameFile(dir_ / "first.dump", dir_ / "second.dump"));
}

// Blanks that a reader condensing white space would lose (at either end,
// or more than one in a row) go into the stream map as references, so
// that creation reads back each name as the archive stored it.
TEST_F(RoundTripTest, NamesWithBlanksSurviveTheStreamMap) {
  struct NameCase {
    const char* inDescriptor;  // as the archive stores it
    const char* inMap;         // as extraction writes it
    const char* inRebuilt;     // as creation writes it into the descriptor
  };
  const NameCase cases[] = {
      {"plain name", "plain name", "plain name"},
      {"&#x20;lead", "&#x20;lead", " lead"},
      {"trail&#x20;", "trail&#x20;", "trail "},
      {"a&#x20;&#x20;b c", "a&#x20;&#x20;b c", "a  b c"},
      {"tab&#x09;&#x20;", "tab&#x09;&#x20;", "tab&#x09; "},
  };
  SdsFixture archive;
  archive.Type("Table");
  std::string descriptor = "<xml>";
  std::string map = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n<StreamMap>\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    archive.Entry(0, RegistryVersion("Table"), ToBytes("row " + std::to_string(i)), "unused");
    descriptor += std::string("<ResourceInfo><SourceDataDescription>") + cases[i].inDescriptor +
                  "</SourceDataDescription></ResourceInfo>";
    map += std::string("    <Resource>\n        <Type>Table</Type>\n        <Name>") +
           cases[i].inMap + "</Name>\n        <Path>Table_" + std::to_string(i) +
           ".bin</Path>\n        <Flag>raw</Flag>\n    </Resource>\n";
  }
  archive.descriptor = descriptor + "</xml>";
  WriteFile(dir_ / "blanks.sds", archive.Build());
  ExpectQuiet({"e", "-o", "out", "blanks.sds"});
  EXPECT_EQ(ReadFile(dir_ / "out/Stream.xml"), TextFileBytes(map + "</StreamMap>\n"));
  ExpectQuiet({"c", "-o", "rebuilt.sds", "out/Stream.xml"});
  std::string rebuilt = ReadFile(dir_ / "rebuilt.sds");
  for (const NameCase& c : cases) {
    std::string entry = std::string("<SourceDataDescription>") + c.inRebuilt + "<";
    EXPECT_NE(rebuilt.find(entry), std::string::npos) << c.inRebuilt;
  }
}

}  // namespace
}  // namespace morvane_test
