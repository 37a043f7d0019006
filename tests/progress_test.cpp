// The progress line, seen on the real binary: a long extraction shows it on
// a terminal and keeps it off a pipe, and standard output and the files
// written stay the same either way. The run is made long for certain by its
// output: the dump goes into a FIFO that the test leaves unread for longer
// than the line waits before it appears.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"

namespace morvane_test {
namespace {

class ProgressLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One resource of 4 MiB: more than the FIFO holds, in several pieces.
    SdsFixture archive;
    archive.Type("XML");
    archive.Entry(0, RegistryVersion("XML"), RandomBytes(4 << 20, 7), "big.xml");
    WriteFile(dir_ / "a.sds", archive.Build());
    ToolResult plain = RunTool({"e", "-s", "-o", "plain.dump", "a.sds"}, dir_.path());
    ASSERT_EQ(plain.out, kBanner);
    plainDump_ = ReadFile(dir_ / "plain.dump");
  }
  TempDir dir_;
  std::string plainDump_;
};

TEST_F(ProgressLineTest, ALongRunShowsOneSelfUpdatingLineOnATerminalAndClearsIt) {
  MORVANE_SKIP_ON_WINDOWS("the test drives the tool through a pseudo-terminal and a fifo");
  if (!PseudoTerminalAvailable()) GTEST_SKIP() << "this machine gives no pseudo-terminal";
  StalledRun run = RunIntoStalledFifo(dir_.path(), true);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_TRUE(run.dump == plainDump_);
  // "\r  1.0 MiB, resource 1 of 1, 512.0 KiB/s\r", maybe redrawn, then
  // spaces over it: no line feed, nothing left on the screen.
  EXPECT_NE(run.err.find(" MiB, resource 1 of 1, "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), std::string::npos) << run.err;
  ASSERT_EQ(run.err.substr(0, 3), "\r  ");
  size_t lastLine = run.err.rfind("\r", run.err.size() - 2);
  EXPECT_EQ(run.err.substr(lastLine), "\r" + std::string(run.err.size() - lastLine - 2, ' ') + "\r")
      << run.err;
}

TEST_F(ProgressLineTest, ALongRunIntoAPipeWritesNothingOnStandardError) {
  MORVANE_SKIP_ON_WINDOWS("the test stalls the tool on a fifo");
  StalledRun run = RunIntoStalledFifo(dir_.path(), false);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_TRUE(run.dump == plainDump_);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace morvane_test
