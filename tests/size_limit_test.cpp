// Sizes in an archive are 32-bit: creation refuses a resource whose payload
// would not fit its entry, before anything of it is written, so that the
// new archive stays valid. The sources are sparse files, never read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"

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
  WriteFile(dir / "huge.bin", "");
  WriteFile(dir / "half.bin", "");
  std::filesystem::resize_file(dir / "huge.bin", 5ull << 30);
  // Each fits alone; a script holding both does not.
  std::filesystem::resize_file(dir / "half.bin", 5ull << 29);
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

}  // namespace
}  // namespace morvane_test
