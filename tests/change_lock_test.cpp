// One change of an archive at a time: while a run holds the lock that `u`
// and `c -u` in place take (here the test itself, as the first run), a
// second run of the binary stops at once and leaves the archive as it is;
// readers and a `u` into another file go on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

const char kLocked[] = "The sds file \"a.sds\" is being changed by another run!\n";

class ChangeLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SdsFixture archive;
    archive.Type("Table");
    archive.Entry(0, RegistryVersion("Table"), ToBytes("first"), "one");
    archive.Entry(0, RegistryVersion("Table"), ToBytes("second"), "two");
    WriteFile(dir_ / "a.sds", archive.Build());
    WriteFile(dir_ / "t.bin", std::string("table"));
    WriteFile(dir_ / "Stream.xml",
              std::string("<StreamMap><Resource><Type>Table</Type><Name>one</Name>"
                          "<Path>t.bin</Path></Resource></StreamMap>"));
  }

  TempDir dir_;
};

TEST_F(ChangeLockTest, ASecondRunStopsWhileTheArchiveIsBeingChanged) {
  const std::string archive = ReadFile(dir_ / "a.sds");
  morvane::Result<std::unique_ptr<morvane::FileLock>> held =
      morvane::SystemFileSystem().LockForChange(dir_ / "a.sds");
  ASSERT_TRUE(held.ok()) << held.status().message();
  const std::vector<std::string> before = ListFiles(dir_.path());
  const std::vector<std::vector<std::string>> changes = {
      {"u", "-d", "one", "a.sds"},
      {"u", "-d", "one", "-o", "a.sds", "a.sds"},
      {"u", "-w", "one", "t.bin", "a.sds"},
      {"c", "-u", "a.sds", "-o", "a.sds", "Stream.xml"},
  };
  for (const std::vector<std::string>& args : changes) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ToolResult result = RunTool(args, dir_.path());
    EXPECT_EQ(result.out, kBanner + std::string(kLocked));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(ReadFile(dir_ / "a.sds"), archive);
    EXPECT_EQ(ListFiles(dir_.path()), before);
  }
  // Readers, and a run that writes another file, take no lock.
  EXPECT_EQ(RunTool({"l", "-q", "a.sds"}, dir_.path()).exitCode, 0);
  EXPECT_EQ(RunTool({"e", "-o", "out", "a.sds"}, dir_.path()).exitCode, 0);
  EXPECT_EQ(RunTool({"u", "-d", "one", "-o", "b.sds", "a.sds"}, dir_.path()).exitCode, 0);
  EXPECT_EQ(RunTool({"c", "-u", "a.sds", "-o", "c.sds", "Stream.xml"}, dir_.path()).exitCode, 0);

  held.value().reset();
  ToolResult result = RunTool({"u", "-d", "one", "a.sds"}, dir_.path());
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(dir_ / "a.sds"), ReadFile(dir_ / "b.sds"));
}

}  // namespace
}  // namespace morvane_test
