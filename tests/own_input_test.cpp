// No operation destroys its own input: an output that is the file being
// read, by whatever name it is reached (a hard link, another spelling), is
// refused before it is opened for writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_archive.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

class OwnInputTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(dir_ / name).parent_path());
    WriteFile(dir_ / name, content);
  }

  // Runs the tool and checks what it printed, that it stopped (status 2),
  // that `input` kept its bytes and that nothing else appeared in the
  // folder.
  void ExpectRefused(const std::vector<std::string>& args, const std::string& out,
                     const std::string& input) {
    SCOPED_TRACE(::testing::PrintToString(args));
    std::vector<std::string> before = ListFiles(dir_.path());
    std::string bytes = ReadFile(dir_ / input);
    ToolResult result = RunTool(args, dir_.path());
    EXPECT_EQ(result.out, kBanner + out);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(ReadFile(dir_ / input), bytes);
    EXPECT_EQ(ListFiles(dir_.path()), before);
  }

  TempDir dir_;
};

std::string Archive() {
  SdsFixture archive;
  archive.Type("Table");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("first"), "one");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("second"), "two");
  Bytes bytes = archive.Build();
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(OwnInputTest, ExtractionRefusesADumpOrStreamMapThatIsTheArchive) {
  Write("a.sds", Archive());
  std::filesystem::create_hard_link(dir_ / "a.sds", dir_ / "linked.sds");
  const std::string kDump = "\": it is the sds being read!\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"e", "-s", "-o", "a.sds", "a.sds"}, "Refusing to write sds dump \"a.sds" + kDump},
      {{"e", "-s", "-o", "./linked.sds", "a.sds"},
       "Refusing to write sds dump \"./linked.sds" + kDump},
      {{"e", "-o", ".", "-m", "a.sds", "a.sds"},
       std::string("Refusing to write stream map file \".") + kSeparator + "a.sds" + kDump},
      {{"e", "-o", dir_.path(), "-m", "linked.sds", "./a.sds"},
       "Refusing to write stream map file \"" + (dir_ / "linked.sds") + kDump},
  };
  for (const auto& c : cases) ExpectRefused(c.args, c.out, "a.sds");
}

TEST_F(OwnInputTest, AnExtractedFileThatIsTheArchiveIsRefusedAndTheRestExtracted) {
  Write("out/Table_0.bin", Archive());
  ToolResult result = RunTool({"e", "-o", "out", "out/Table_0.bin"}, dir_.path());
  EXPECT_EQ(result.out, std::string(kBanner) +
                            "Refusing file name \"Table_0.bin\": it is the sds being read!\n");
  EXPECT_EQ(result.exitCode, 1);  // that file is left out
  EXPECT_EQ(ReadFile(dir_ / "out/Table_0.bin"), Archive());
  EXPECT_EQ(ReadFile(dir_ / "out/Table_1.bin"), "second");
  // The refused file leaves no record, as an unsafe name does: under its
  // name a creation would find the archive itself.
  std::string map = ReadFile(dir_ / "out/Stream.xml");
  EXPECT_EQ(map.find("<Path>Table_0.bin</Path>"), std::string::npos) << map;
  EXPECT_EQ(map.find("<Name>one</Name>"), std::string::npos) << map;
  EXPECT_NE(map.find("<Path>Table_1.bin</Path>"), std::string::npos) << map;

  // A creation from the map packs the extracted resource and nothing of
  // the archive.
  result = RunTool({"c", "-c", "0", "-o", "new.sds", "out/Stream.xml"}, dir_.path());
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  std::string created = ReadFile(dir_ / "new.sds");
  EXPECT_EQ(created.find(Archive()), std::string::npos);
  EXPECT_TRUE(SameBytes(created, ExpectedArchive({"Table"}, {{"Table", "two", "second"}})));
}

TEST_F(OwnInputTest, CreationRefusesAnOutputThatIsOneOfItsInputs) {
  Write("maps/Stream.xml",
        "<StreamMap><Resource><Type>Table</Type><Path>t.bin</Path></Resource>"
        "<Resource><Type>Script</Type><Path>dir</Path>"
        "<Script><Name>dir/main.lua</Name><Path>../main.lua</Path></Script></Resource>"
        "</StreamMap>");
  Write("maps/t.bin", "table");
  Write("main.lua", "print()");
  Write("a.dump", std::string("\xFF\xFF\xFF\xFF", 4) + std::string(22, '\0') + "<xml />");
  const std::string kPrefix = "Refusing to create sds file \"";
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      {{"c", "-o", "maps/Stream.xml", "maps/Stream.xml"},
       "maps/Stream.xml",
       kPrefix + "maps/Stream.xml\": it is the input \"maps/Stream.xml\"!\n"},
      {{"c", "-s", "-o", "./a.dump", "a.dump"},
       "a.dump",
       kPrefix + "./a.dump\": it is the input \"a.dump\"!\n"},
      // Record paths are found next to the map, as the builders find them.
      {{"c", "-o", "maps/t.bin", "maps/Stream.xml"},
       "maps/t.bin",
       kPrefix + "maps/t.bin\": it is the input \"t.bin\"!\n"},
      {{"c", "-o", "main.lua", "maps/Stream.xml"},
       "main.lua",
       kPrefix + "main.lua\": it is the input \"../main.lua\"!\n"},
  };
  for (const auto& c : cases) ExpectRefused(c.args, c.out, c.input);

  // An output that exists but is no input is simply replaced.
  Write("old.sds", "old");
  ToolResult result = RunTool({"c", "-o", "old.sds", "maps/Stream.xml"}, dir_.path());
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(ReadFile(dir_ / "old.sds"), "old");
}

}  // namespace
}  // namespace morvane_test
