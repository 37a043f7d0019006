// A test fixture that runs the real binary in a temporary folder of its own
// and checks what it printed, its exit status and the archives it made.
#ifndef MORVANE_TESTS_SUPPORT_TOOL_FOLDER_TEST_H_
#define MORVANE_TESTS_SUPPORT_TOOL_FOLDER_TEST_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_archive.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {

class ToolFolderTest : public ::testing::Test {
 protected:
  // Writes a file into the folder, with the folders its name leads into.
  void Write(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(dir_ / name).parent_path());
    WriteFile(dir_ / name, content);
  }

  ToolResult Run(const std::vector<std::string>& args) { return RunTool(args, dir_.path()); }

  // The sds dump of an archive file of the folder, made with `e -s`.
  std::string DumpOf(const std::string& archive) {
    ToolResult result = Run({"e", "-s", "-o", archive + ".dump", archive});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    return ReadFile(dir_ / (archive + ".dump"));
  }

  // The sds dump of the archive `fixture` builds, as expected.sds.
  std::string DumpOfFixture(const SdsFixture& fixture) {
    WriteFile(dir_ / "expected.sds", fixture.Build());
    return DumpOf("expected.sds");
  }

  // Runs the tool in the folder and checks what it printed and its exit
  // status.
  void ExpectRun(const std::vector<std::string>& args, const std::string& out, int status) {
    ToolResult result = RunTool(args, dir_.path());
    EXPECT_EQ(result.out, kBanner + out) << ::testing::PrintToString(args);
    EXPECT_EQ(result.exitCode, status) << ::testing::PrintToString(args);
  }

  // Creates new.sds from `map` and checks it against `expected`; an empty
  // `expected`: no archive is left.
  void ExpectCreated(const std::string& map, const std::string& out, int status,
                     const std::string& expected) {
    ExpectRun({"c", "-c", "0", "-o", "new.sds", map}, out, status);
    if (expected.empty()) {
      EXPECT_FALSE(std::filesystem::exists(dir_ / "new.sds"));
    } else {
      EXPECT_TRUE(SameBytes(ReadFile(dir_ / "new.sds"), expected));
    }
    std::filesystem::remove(dir_ / "new.sds");
  }

  TempDir dir_;
};

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_TOOL_FOLDER_TEST_H_
