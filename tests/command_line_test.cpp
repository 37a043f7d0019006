// What the command line answers before any operation runs, as the real
// binary prints it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"

namespace morvane_test {
namespace {

TEST(CommandLineTest, HelpAndVersionAreAnsweredWithStatusZero) {
  TempDir dir;
  const ToolResult usage = RunTool({}, dir.path());
  ASSERT_EQ(usage.exitCode, 2);
  ASSERT_EQ(usage.out.rfind(kBanner, 0), 0u);
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--help"}, usage.out},
      {{"-h"}, usage.out},
      {{"--version"}, "Morvane v1.0.1\n"},
  };
  for (const auto& c : cases) {
    const ToolResult result = RunTool(c.args, dir.path());
    EXPECT_EQ(WithLineFeeds(result.out), WithLineFeeds(c.out)) << c.args[0];
    EXPECT_EQ(result.exitCode, 0) << c.args[0];
  }
  EXPECT_TRUE(ListEntries(dir.path()).empty());
}

}  // namespace
}  // namespace morvane_test
