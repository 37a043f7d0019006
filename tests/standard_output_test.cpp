// Every message goes to standard output, so an output named by -o that is
// standard output is refused before anything is written; the null device
// takes any output, whatever standard output is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

#ifdef _WIN32
const char kNull[] = "NUL";
#else
const char kNull[] = "/dev/null";
#endif

class StandardOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const SdsFixture archive = EveryTypeArchive();
    WriteFile(dir_ / "in.sds", archive.Build());
    WriteFile(dir_ / "in.dump", DumpOf(archive));
    ASSERT_EQ(RunTool({"e", "-o", "files", "in.sds"}, dir_.path()).exitCode, 0);
  }

  // Runs with standard output in `into` (inside the folder, or the null
  // device), and returns what it printed there.
  ToolResult RunInto(const std::vector<std::string>& args, const std::string& into) {
    RunLimits limits;
    limits.outputInto = into == kNull ? into : dir_ / into;
    return RunTool(args, dir_.path(), limits);
  }

  TempDir dir_;
};

TEST_F(StandardOutputTest, AnOutputThatIsStandardOutputIsRefused) {
  const std::string dump = "Refusing to write sds dump \"";
  const std::string archive = "Refusing to create sds file \"";
  const std::string why = "\": it is standard output, where the messages go!\n";
  const std::string map = std::string("files") + kSeparator + "Stream.xml";
  const struct {
    std::vector<std::string> args;
    std::string into;
    std::string refusal;
  } cases[] = {
      {{"e", "-s", "-o", "out.dump", "in.sds"}, "out.dump", dump + "out.dump" + why},
      {{"e", "-s", "-o", "./out.dump", "in.sds"}, "out.dump", dump + "./out.dump" + why},
      {{"c", "-o", "new.sds", map}, "new.sds", archive + "new.sds" + why},
      {{"c", "-s", "-o", "new.sds", "in.dump"}, "new.sds", archive + "new.sds" + why},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ToolResult result = RunInto(c.args, c.into);
    EXPECT_EQ(result.out, kBanner + c.refusal);
    EXPECT_EQ(result.exitCode, 2);
  }
}

TEST_F(StandardOutputTest, StandardOutputByItsDeviceNameIsRefused) {
  MORVANE_SKIP_ON_WINDOWS("no path names standard output there as /dev/stdout does");
  for (const std::string name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    const ToolResult result = RunTool({"e", "-s", "-o", name, "in.sds"}, dir_.path());
    EXPECT_EQ(result.out, std::string(kBanner) + "Refusing to write sds dump \"" + name +
                              "\": it is standard output, where the messages go!\n");
    EXPECT_EQ(result.exitCode, 2);
  }
}

TEST_F(StandardOutputTest, TheNullDeviceTakesAnyOutput) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"e", "-s", "-o", kNull, "in.sds"},
        std::vector<std::string>{"c", "-s", "-o", kNull, "in.dump"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Standard output to the null device too, and to a file.
    EXPECT_EQ(RunInto(args, kNull).exitCode, 0);
    const ToolResult result = RunInto(args, "messages.txt");
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.exitCode, 0);
  }
}

}  // namespace
}  // namespace morvane_test
