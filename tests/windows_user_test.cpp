// The Windows program as people without a console use it: double-clicked,
// it shows its usage and waits for a key; files dropped on it are extracted
// or packed beside themselves, never over anything that is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

const std::string kSep(1, kSeparator);
const char kPressAnyKey[] = "\nPress any key to close this window.\n";

RunLimits OwnConsole() {
  RunLimits limits;
  limits.ownConsole = true;
  return limits;
}

TEST(WindowsUserTest, DoubleClickedItShowsTheUsageAndWaitsForAKey) {
#ifndef _WIN32
  GTEST_SKIP() << "only Windows starts programs in a console of their own and drops files on them";
#endif
  TempDir dir;
  const ToolResult shared = RunTool({}, dir.path());
  const ToolResult own = RunTool({}, dir.path(), OwnConsole());
  EXPECT_EQ(shared.exitCode, 2);
  EXPECT_EQ(own.exitCode, 2);
  EXPECT_EQ(WithLineFeeds(own.out), WithLineFeeds(shared.out) + kPressAnyKey);
  EXPECT_EQ(WithLineFeeds(shared.out).find("Press any key"), std::string::npos);
  // Given an operation it never waits, in a console of its own too.
  const ToolResult version = RunTool({"--version"}, dir.path(), OwnConsole());
  EXPECT_EQ(WithLineFeeds(version.out), "Morvane v1.0.1\n");
}

TEST(WindowsUserTest, DroppedFilesAreExtractedAndPackedBesideThemselves) {
#ifndef _WIN32
  GTEST_SKIP() << "only Windows starts programs in a console of their own and drops files on them";
#endif
  TempDir dir;
  const SdsFixture archive = EveryTypeArchive();
  WriteFile(dir / "city.sds", archive.Build());
  WriteFile(dir / "city.dump", DumpOf(archive));
  // An earlier extraction that must stay as it is.
  std::filesystem::create_directories(dir / "city");
  WriteFile(dir / ("city" + kSep + "main.lua"), "-- edited");

  const ToolResult first = RunTool({dir / "city.sds", dir / "city.dump"}, dir.path());
  EXPECT_EQ(WithLineFeeds(first.out), std::string(kBanner) + "Extracted \"" + (dir / "city.sds") +
                                          "\" into \"" + (dir / "city_1") + "\"\nCreated \"" +
                                          (dir / "city_1.sds") + "\" from \"" +
                                          (dir / "city.dump") + "\"\n");
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(ReadFile(dir / ("city" + kSep + "main.lua")), "-- edited");
  EXPECT_EQ(ListFiles(dir / "city").size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir / ("city_1" + kSep + "Stream.xml")));

  // The map of the new folder, dropped in a console of its own: packed
  // beside its folder, named after it, under a free name (the dump took
  // city_1.sds), then the key.
  const std::string map = dir / ("city_1" + kSep + "Stream.xml");
  const ToolResult second = RunTool({map}, dir.path(), OwnConsole());
  EXPECT_EQ(WithLineFeeds(second.out), std::string(kBanner) + "Created \"" +
                                           (dir / "city_1_1.sds") + "\" from \"" + map + "\"\n" +
                                           kPressAnyKey);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "city_1_1.sds").substr(0, 4), std::string("SDS\0", 4));
}

// Elsewhere a path as the only argument stays what it always was: too few
// arguments, and nothing is written.
TEST(WindowsUserTest, OtherSystemsTakeNoDroppedFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "only where file managers drop no files on console programs";
#endif
  TempDir dir;
  WriteFile(dir / "city.sds", EveryTypeArchive().Build());
  const ToolResult result = RunTool({dir / "city.sds"}, dir.path());
  EXPECT_EQ(result.out, RunTool({}, dir.path()).out);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(ListEntries(dir.path()), std::vector<std::string>{"city.sds"});
}

}  // namespace
}  // namespace morvane_test
