// Paths as long as the system allows, far past the 260 characters of the
// classic Windows calls: extraction, creation, the stream map and -o, all
// at absolute paths of more than 400 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

TEST(LongPathTest, EveryOperationWorksAtPathsOf400Characters) {
  TempDir dir;
  const SdsFixture archive = EveryTypeArchive();
  WriteFile(dir / "in.sds", archive.Build());
  const std::string sep(1, kSeparator);
  std::string deep = dir.path();
  for (char part : {'p', 'q', 'r', 's'}) deep += sep + std::string(100, part);
  ASSERT_GT(deep.size(), 400u);

  // Extraction into the deep folder, created with its parents, and a map
  // below it in a long folder of its own.
  const std::string files = deep + sep + "files";
  const std::string mapName = std::string(60, 'm') + sep + "Map.xml";
  EXPECT_EQ(RunTool({"e", "-o", files, "in.sds"}, dir.path()).out, kBanner);
  EXPECT_EQ(RunTool({"e", "-m", mapName, "-o", files, "in.sds"}, dir.path()).out, kBanner);
  // The same extraction into a short folder, to compare with.
  EXPECT_EQ(RunTool({"e", "-o", "short", "in.sds"}, dir.path()).out, kBanner);
  const std::vector<std::string> extracted = ListFiles(dir / "short");
  ASSERT_FALSE(extracted.empty());
  for (const std::string& name : extracted) {
    if (name == "Stream.xml") continue;
    EXPECT_EQ(ReadFile(files + sep + Native(name)), ReadFile(dir / Native("short/" + name)))
        << name;
  }

  // Creation from the deep maps, into the deep folder; the same bytes as
  // from the short one.
  EXPECT_EQ(RunTool({"c", "-o", "short.sds", Native("short/Stream.xml")}, dir.path()).out, kBanner);
  const std::string expected = ReadFile(dir / "short.sds");
  ASSERT_FALSE(expected.empty());
  for (const std::string& map : {files + sep + "Stream.xml", files + sep + mapName}) {
    SCOPED_TRACE(map.substr(map.size() - 20));
    const ToolResult created = RunTool({"c", "-o", deep + sep + "new.sds", map}, dir.path());
    EXPECT_EQ(created.out, kBanner);
    EXPECT_EQ(created.exitCode, 0);
    EXPECT_EQ(ReadFile(deep + sep + "new.sds"), expected);
  }

  // The dump round trip at deep paths gives the archive back.
  EXPECT_EQ(RunTool({"e", "-s", "-o", deep + sep + "in.dump", "in.sds"}, dir.path()).out, kBanner);
  EXPECT_EQ(RunTool({"c", "-s", "-o", "short-copy.sds", deep + sep + "in.dump"}, dir.path()).out,
            kBanner);
  EXPECT_EQ(
      RunTool({"c", "-s", "-o", deep + sep + "copy.sds", deep + sep + "in.dump"}, dir.path()).out,
      kBanner);
  EXPECT_EQ(ReadFile(deep + sep + "copy.sds"), ReadFile(dir / "short-copy.sds"));
  EXPECT_EQ(RunTool({"l", "-q", deep + sep + "copy.sds"}, dir.path()).exitCode, 0);
}

}  // namespace
}  // namespace morvane_test
