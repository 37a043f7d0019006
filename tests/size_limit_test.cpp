// Sizes in an archive are 32-bit: creation refuses a resource whose payload
// would not fit its entry, before anything of it is written, so that the
// new archive stays valid. The sources are sparse files, never read. The
// data stream itself is not bound by them: entries of the largest payload
// take it past 4 GiB, and every operation keeps what lies behind them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(SizeLimitTest, APayloadPast32BitsIsRefusedBeforeItsEntry) {
  TempDir dir;
  WriteFile(dir / "a.bin", "A");
  ASSERT_TRUE(MakeSparseFile(dir / "huge.bin", 5ull << 30));
  // Each fits alone; a script holding both does not.
  ASSERT_TRUE(MakeSparseFile(dir / "half.bin", 5ull << 29));
  const std::string kTooLarge = " would not fit an sds entry: payloads stay below 4 GiB!\n";
  const std::string kFailed =
      "Unable to create resource from file \"huge.bin\"!\n"
      "Failed to process resource! Created sds is possibly corrupt!\n";
  const struct {
    const char* what;
    std::string record;
    std::string out;
    size_t resources;  // in the new archive; 0: creation stopped, no archive
    int status;
  } cases[] = {
      {"texture head", "<Type>Texture</Type><Path>huge.bin</Path>",
       "Resource from \"huge.bin\"" + kTooLarge + kFailed, 0, 2},
      {"sound head", "<Type>Sound</Type><Name>sfx/wind</Name><Path>huge.bin</Path>",
       "Resource from \"huge.bin\"" + kTooLarge + kFailed, 0, 2},
      // A script is left out and creation goes on.
      {"script files",
       "<Type>Script</Type><Path>dir</Path>"
       "<Script><Name>dir/one</Name><Path>half.bin</Path></Script>"
       "<Script><Name>dir/two</Name><Path>half.bin</Path></Script>",
       "Resource from \"dir\"" + kTooLarge + "Unable to create script resource!\n", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "Stream.xml",
              "<StreamMap><Resource><Type>Table</Type><Path>a.bin</Path></Resource><Resource>" +
                  c.record +
                  "</Resource><Resource><Type>Table</Type><Path>a.bin</Path></Resource>"
                  "</StreamMap>");
    ToolResult result = RunTool({"c", "-o", "new.sds", "Stream.xml"}, dir.path());
    EXPECT_EQ(result.out, kBanner + c.out);
    EXPECT_EQ(result.exitCode, c.status);
    if (c.resources == 0) {
      EXPECT_FALSE(std::filesystem::exists(dir / "new.sds"));
      continue;
    }
    ToolResult listed = RunTool({"l", "new.sds"}, dir.path());
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(Count(listed.out, "\nResource: Table\n"), c.resources) << listed.out;
    EXPECT_EQ(listed.out.find("Warning"), std::string::npos) << listed.out;
  }
}

// The largest payload an entry holds: with its header and checksum it
// fills the 32-bit size field.
constexpr uint64_t kLargestPayload = 0xFFFFFFFFull - 30;

// One run of each operation over a data stream past 4 GiB (deflating it
// takes the time, so the stages share the archives): the last resource
// lies behind the largest payload, after `u -d` ends past 4 GiB, and after
// `c -u` starts there. Listing lines show the low 32 bits of the offset.
TEST(SizeLimitTest, EveryResourceOfAStreamPast4GiBOutlivesUAndCU) {
  TempDir dir;
  WriteFile(dir / "first.xml", "<first/>");
  ASSERT_TRUE(MakeSparseFile(dir / "max.bin", kLargestPayload));
  WriteFile(dir / "last.xml", "<last>kept</last>");
  WriteFile(dir / "Stream.xml",
            "<StreamMap>"
            "<Resource><Type>XML</Type><Name>first</Name><Path>first.xml</Path></Resource>"
            "<Resource><Type>Table</Type><Name>middle</Name><Path>max.bin</Path></Resource>"
            "<Resource><Type>XML</Type><Name>last</Name><Path>last.xml</Path></Resource>"
            "</StreamMap>");
  // Each run that passes the gigabytes takes seconds here, but may take
  // minutes under Wine on a loaded machine.
  RunLimits slow;
  slow.timeoutSeconds = 900;
  // libdeflate's fastest level deflates the gigabytes of zeros in seconds.
  ToolResult created = RunTool({"c", "-z", "1", "-o", "a.sds", "Stream.xml"}, dir.path(), slow);
  ASSERT_EQ(created.out, kBanner);
  ASSERT_EQ(created.exitCode, 0);

  const std::string kMiddle = "Size: 4294967265\nFile middle, Size 4294967265\n";
  const std::string kLast = "Size: 17\nFile last, Size 17\n";
  const std::string kTypes = "\n# Resource Types: 2\n\n  Resource Type 0:\n  Type: XML\n";
  const std::string kTable =
      "\n  Resource Type 1:\n  Type: Table\n  # Entries: 1\n  Size: 4294967265\n";
  ToolResult removed = RunTool({"u", "-d", "first", "a.sds"}, dir.path(), slow);
  EXPECT_EQ(removed.out, kBanner);
  EXPECT_EQ(removed.exitCode, 0);
  ToolResult listed = RunTool({"l", "a.sds"}, dir.path());
  EXPECT_EQ(listed.out, std::string(kBanner) + "\nResource: Table\nOffset: 00000000\n" + kMiddle +
                            "\nResource: XML\nOffset: FFFFFFFF\n" + kLast + kTypes +
                            "  # Entries: 1\n  Size: 17\n" + kTable);
  EXPECT_EQ(listed.exitCode, 0);

  // Over the archive `u` wrote, each entry lined up with its earlier self.
  ToolResult rebuilt =
      RunTool({"c", "-z", "1", "-u", "a.sds", "-o", "b.sds", "Stream.xml"}, dir.path(), slow);
  EXPECT_EQ(rebuilt.out, kBanner);
  EXPECT_EQ(rebuilt.exitCode, 0);
  listed = RunTool({"l", "b.sds"}, dir.path());
  EXPECT_EQ(listed.out, std::string(kBanner) +
                            "\nResource: XML\nOffset: 00000000\nSize: 8\nFile first, Size 8\n" +
                            "\nResource: Table\nOffset: 00000026\n" + kMiddle +
                            "\nResource: XML\nOffset: 00000025\n" + kLast + kTypes +
                            "  # Entries: 2\n  Size: 25\n" + kTable);
  EXPECT_EQ(listed.exitCode, 0);

  // The dump without the large payload, passed over: both small
  // resources whole, behind their own headers and checksums.
  ToolResult dumped = RunTool({"e", "-s", "-fe", "Table", "-o", "b.dump", "b.sds"}, dir.path());
  EXPECT_EQ(dumped.out, kBanner);
  EXPECT_EQ(dumped.exitCode, 0);
  SdsFixture expected;
  expected.Type("XML").Type("Table");
  expected.Entry(0, RegistryVersion("XML"), ToBytes("<first/>"), "first");
  expected.Entry(0, RegistryVersion("XML"), ToBytes("<last>kept</last>"), "last");
  expected.descriptor = DescriptorFor({{"XML", "first"}, {"Table", "middle"}, {"XML", "last"}});
  EXPECT_EQ(ReadFile(dir / "b.dump"), Text(DumpOf(expected)));
}

}  // namespace
}  // namespace morvane_test
