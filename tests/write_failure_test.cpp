// Every output reports a failed write, naming the file: the extracted
// files, the stream map, the dump and the new archive. A full disk is
// played by a limit on the size of every file (writes past it fail
// midway) on a file system in memory, and on Linux by the real /dev/full
// too; a folder that cannot be written by a path that leads through a
// regular file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One payload far larger than the size limit below, one small.
Bytes TwoResources() {
  SdsFixture archive;
  archive.Type("Table").Type("XML");
  archive.Entry(0, RegistryVersion("Table"), RandomBytes(60000, 5), "big");
  archive.Entry(1, RegistryVersion("XML"), ToBytes("<small/>"), "small");
  return archive.Build();
}

struct Case {
  std::vector<std::string> args;
  bool full;        // every file is limited to 30000 bytes
  std::string end;  // how the output ends
  int status;       // 2: the operation's output is lost; 1: one file is
};

TEST(WriteFailureTest, EveryOutputNamesTheFileItCouldNotWrite) {
  const std::string sep(1, kSeparator);
  const Case cases[] = {
      {{"c", "-c", "0", "-o", "new.sds", "files/Stream.xml"},
       true,
       "Unable to write sds file \"new.sds\"!\n",
       2},
      {{"c", "-s", "-o", "new.sds", "a.dump"}, true, "Unable to write sds file \"new.sds\"!\n", 2},
      {{"c", "-o", "plain/new.sds", "files/Stream.xml"},
       false,
       "Unable to create sds file \"plain/new.sds\"!\n",
       2},
      {{"e", "-s", "-o", "out.dump", "a.sds"},
       true,
       "Unable to write output file \"out.dump\"!\n",
       2},
      {{"e", "-s", "-o", "plain/out.dump", "a.sds"},
       false,
       "Unable to open output file \"plain/out.dump\"!\n",
       2},
      {{"e", "-o", "out", "a.sds"}, true, "Unable to write \"out" + sep + "Table_0.bin\"!\n", 1},
      {{"e", "-o", "plain/out", "a.sds"},
       false,
       "Unable to create stream map file \"plain/out" + sep + "Stream.xml\"!",
       2},
      {{"e", "-n", "-o", "plain/out", "a.sds"},
       false,
       "Unable to open \"plain/out" + sep + "Table_0.bin\"!\nUnable to open \"plain/out" + sep +
           "XML_0.bin\"!\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    morvane::MemoryFileSystem memory;
    memory.WriteFile("a.sds", Text(TwoResources()));
    memory.WriteFile("plain", "a regular file, no folder");
    ASSERT_EQ(RunInProcess({"e", "-o", "files", "a.sds"}, memory).out, kBanner);
    ASSERT_EQ(RunInProcess({"e", "-s", "-o", "a.dump", "a.sds"}, memory).out, kBanner);
    morvane::FaultInjectingFileSystem files(memory);
    if (c.full) files.LimitFileSize(30000);
    InProcessResult result = RunInProcess(c.args, files);
    EXPECT_EQ(result.exitCode, c.status);
    // With several deflating threads, a creation may learn of the failure
    // while copying a resource or only when it finishes the archive; either
    // way its last line names the archive.
    EXPECT_TRUE(EndsWith(result.out, c.end)) << result.out;
  }
}

// The real binary on the real full device of Linux, which takes a file
// but no byte of it: written in place, since a device cannot be replaced.
TEST(WriteFailureTest, TheFullDeviceTakesNoOutput) {
  MORVANE_SKIP_ON_WINDOWS("there is no full device");
  TempDir dir;
  WriteFile(dir / "a.sds", TwoResources());
  ASSERT_EQ(RunTool({"e", "-o", "files", "a.sds"}, dir.path()).out, kBanner);
  ASSERT_EQ(RunTool({"e", "-s", "-o", "a.dump", "a.sds"}, dir.path()).out, kBanner);
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"c", "-o", "/dev/full", "files/Stream.xml"}, "Unable to create sds file \"/dev/full\"!\n"},
      {{"c", "-s", "-o", "/dev/full", "a.dump"}, "Unable to create sds file \"/dev/full\"!\n"},
      {{"e", "-s", "-o", "/dev/full", "a.sds"}, "Unable to write output file \"/dev/full\"!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ToolResult result = RunTool(c.args, dir.path());
    EXPECT_EQ(result.out, kBanner + c.out);
    EXPECT_EQ(result.exitCode, 2);
  }
}

// ---------------------------------------------------------------------------
// A full device names the archive alone: whether a creation or an update
// learns of it while copying a source file in (past the file's buffer of
// 256 KiB the bytes reach it as they are taken), while copying an earlier
// archive's chunks or only when it finishes, the source files are fine and
// not blamed.
// ---------------------------------------------------------------------------

// Sources larger than the buffer of a writable file: a table, a script
// file, and a small resource after them.
Bytes LargeResources() {
  SdsFixture archive;
  archive.Type("Table").Type("Script").Type("XML");
  archive.Entry(0, RegistryVersion("Table"), RandomBytes(700000, 5), "big");
  archive.Entry(1, RegistryVersion("Script"),
                ScriptPayload("lua", {{"lua/main.lua", {0, 0, 0, 0}, RandomBytes(400000, 6)}}));
  archive.Entry(2, RegistryVersion("XML"), ToBytes("<small/>"), "small");
  return archive.Build();
}

TEST(WriteFailureTest, AFullDeviceBlamesNoSourceFile) {
  const std::vector<std::string> runs[] = {
      {"c", "-c", "0", "-o", "new.sds", "files/Stream.xml"},
      {"c", "-o", "new.sds", "files/Stream.xml"},
      {"c", "-c", "0", "-u", "a.sds", "-o", "new.sds", "files/Stream.xml"},
      {"c", "-u", "a.sds", "-o", "new.sds", "files/Stream.xml"},
      {"c", "-s", "-c", "0", "-o", "new.sds", "a.dump"},
      {"c", "-s", "-u", "a.sds", "-o", "new.sds", "a.dump"},
      {"u", "-c", "0", "-w", "big", "files/Table_0.bin", "-o", "new.sds", "a.sds"},
      {"u", "-c", "0", "-a", "Table", "more", "files/Table_0.bin", "-o", "new.sds", "a.sds"},
  };
  const std::string told = std::string(kBanner) + "Unable to write sds file \"new.sds\"!\n";
  for (const auto& args : runs) {
    for (uint64_t limit : {20000u, 300000u, 650000u, 900000u, 1050000u}) {
      SCOPED_TRACE(::testing::PrintToString(args) + " limit " + std::to_string(limit));
      morvane::MemoryFileSystem memory;
      memory.WriteFile("a.sds", Text(LargeResources()));
      ASSERT_EQ(RunInProcess({"e", "-o", "files", "a.sds"}, memory).out, kBanner);
      ASSERT_EQ(RunInProcess({"e", "-s", "-o", "a.dump", "a.sds"}, memory).out, kBanner);
      morvane::FaultInjectingFileSystem files(memory);
      files.LimitFileSize(limit);
      InProcessResult result = RunInProcess(args, files);
      EXPECT_EQ(result.out, told);
      EXPECT_EQ(result.exitCode, 2);
    }
  }
}

}  // namespace
}  // namespace morvane_test
