// An input that is no regular file (a FIFO, a folder) is refused at once,
// with the message of a file that cannot be opened, whichever role it
// plays: archive, earlier archive, dump, stream map or edit file. Opening a
// FIFO for reading would wait for a writer that never comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

const char kUnopenedSds[] =
    "Unable open sds \"x\"!\nCheck that file exists and that it is a valid sds!\n";

struct SpecialInputCase {
  std::vector<std::string> args;  // "x" is the input that is no regular file
  std::string out;                // after the banner
};

const SpecialInputCase kCases[] = {
    {{"l", "x"}, kUnopenedSds},
    {{"e", "-o", "out", "x"}, kUnopenedSds},
    {{"e", "-s", "-o", "out.dump", "x"}, kUnopenedSds},
    {{"u", "-d", "one", "x"}, kUnopenedSds},
    {{"u", "-d", "one", "-o", "new.sds", "x"}, kUnopenedSds},
    {{"u", "-w", "one", "x", "a.sds"}, "Unable to open file \"x\"!\n"},
    {{"c", "-u", "x", "-o", "x", "Stream.xml"}, kUnopenedSds},
    {{"c", "-u", "x", "-o", "new.sds", "Stream.xml"}, kUnopenedSds},
    {{"c", "-s", "-o", "new.sds", "x"}, "Unable to open sds dump \"x\"!"},
    {{"c", "-o", "new.sds", "x"}, "Error loading stream map!\nFailed to open file\nLine 0"},
};

class SpecialInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SdsFixture archive;
    archive.Type("Table");
    archive.Entry(0, RegistryVersion("Table"), ToBytes("first"), "one");
    WriteFile(dir_ / "a.sds", archive.Build());
    WriteFile(dir_ / "t.bin", std::string("table"));
    WriteFile(dir_ / "Stream.xml",
              std::string("<StreamMap><Resource><Type>Table</Type><Name>one</Name>"
                          "<Path>t.bin</Path></Resource></StreamMap>"));
  }

  // Every case stops (status 2) with its message, well within the time a
  // run that waits would be given, and leaves the folder as it was.
  void ExpectEveryCaseRefused() {
    std::vector<std::string> before = ListFiles(dir_.path());
    RunLimits limits;
    limits.timeoutSeconds = 20;
    for (const SpecialInputCase& row : kCases) {
      SCOPED_TRACE(::testing::PrintToString(row.args));
      ToolResult result = RunTool(row.args, dir_.path(), limits);
      EXPECT_FALSE(result.timedOut);
      EXPECT_EQ(result.out, kBanner + row.out);
      EXPECT_EQ(result.exitCode, 2);
      EXPECT_EQ(ListFiles(dir_.path()), before);
    }
  }

  TempDir dir_;
};

TEST_F(SpecialInputTest, AFifoIsRefusedWithoutWaiting) {
  MORVANE_SKIP_ON_WINDOWS("Windows has no FIFO in its file system");
  ASSERT_TRUE(MakeFifo(dir_ / "x"));
  ExpectEveryCaseRefused();
}

TEST_F(SpecialInputTest, AFolderIsRefused) {
  std::filesystem::create_directory(dir_ / "x");
  ExpectEveryCaseRefused();
}

}  // namespace
}  // namespace morvane_test
