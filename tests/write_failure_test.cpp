// Every output reports a failed write, naming the file: the extracted
// files, the stream map, the dump and the new archive. A full disk is
// played by /dev/full and by a file size limit on the process (writes past
// it fail midway); a folder that cannot be written by a path that leads
// through a regular file, which stops root as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(WriteFailureTest, EveryOutputNamesTheFileItCouldNotWrite) {
  MORVANE_SKIP_ON_WINDOWS(
      "no device refuses writes as /dev/full does, and no limit caps the size "
      "of a file a process writes");
  TempDir dir;
  // One payload far larger than the size limit below, one small.
  SdsFixture archive;
  archive.Type("Table").Type("XML");
  archive.Entry(0, RegistryVersion("Table"), RandomBytes(60000, 5), "big");
  archive.Entry(1, RegistryVersion("XML"), ToBytes("<small/>"), "small");
  WriteFile(dir / "a.sds", archive.Build());
  WriteFile(dir / "plain", "a regular file, no folder");
  ASSERT_EQ(RunTool({"e", "-o", "files", "a.sds"}, dir.path()).out, kBanner);
  ASSERT_EQ(RunTool({"e", "-s", "-o", "a.dump", "a.sds"}, dir.path()).out, kBanner);

  RunLimits full;
  full.fileSizeLimit = 30000;
  const struct {
    std::vector<std::string> args;
    RunLimits limits;
    std::string end;  // how the output ends
    int status;       // 2: the operation's output is lost; 1: one file is
  } cases[] = {
      {{"c", "-o", "/dev/full", "files/Stream.xml"},
       {},
       "Unable to create sds file \"/dev/full\"!\n",
       2},
      {{"c", "-s", "-o", "/dev/full", "a.dump"},
       {},
       "Unable to create sds file \"/dev/full\"!\n",
       2},
      {{"c", "-c", "0", "-o", "new.sds", "files/Stream.xml"},
       full,
       "Unable to write sds file \"new.sds\"!\n",
       2},
      {{"c", "-s", "-o", "new.sds", "a.dump"}, full, "Unable to write sds file \"new.sds\"!\n", 2},
      {{"c", "-o", "plain/new.sds", "files/Stream.xml"},
       {},
       "Unable to create sds file \"plain/new.sds\"!\n",
       2},
      {{"e", "-s", "-o", "out.dump", "a.sds"},
       full,
       "Unable to write output file \"out.dump\"!\n",
       2},
      {{"e", "-s", "-o", "plain/out.dump", "a.sds"},
       {},
       "Unable to open output file \"plain/out.dump\"!\n",
       2},
      {{"e", "-o", "out", "a.sds"}, full, "Unable to write \"out/Table_0.bin\"!\n", 1},
      {{"e", "-o", "plain/out", "a.sds"},
       {},
       "Unable to create stream map file \"plain/out/Stream.xml\"!",
       2},
      {{"e", "-n", "-o", "plain/out", "a.sds"},
       {},
       "Unable to open \"plain/out/Table_0.bin\"!\nUnable to open \"plain/out/XML_0.bin\"!\n",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ToolResult result = RunTool(c.args, dir.path(), c.limits);
    EXPECT_EQ(result.exitCode, c.status);
    // With several deflating threads, a creation may learn of the failure
    // while copying a resource or only when it finishes the archive; either
    // way its last line names the archive.
    EXPECT_TRUE(EndsWith(result.out, c.end)) << result.out;
  }
}

}  // namespace
}  // namespace morvane_test
