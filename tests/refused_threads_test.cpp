// Where the system refuses threads (a process short of address space for
// their stacks, a limit on the threads of a user), every operation does its
// work on the threads that started, or on its own thread alone, and writes
// and prints what it does on threads: in process through the seam that
// refuses threads on every system, and with the real binary in little
// address space on Linux.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "platform/platform.h"
#include "platform/threads.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

using morvane::MemoryFileSystem;
using morvane::ThreadRefusal;

// Text that deflates and noise that does not, for chunks of both sorts.
Bytes MixedBytes(size_t size, unsigned seed) {
  Bytes bytes = RandomBytes(size, seed);
  for (size_t i = 0; i < size; ++i) {
    if ((i / 5000) % 3 != 0) bytes[i] = static_cast<uint8_t>("harbour lights "[i % 15]);
  }
  return bytes;
}

// An archive of some forty chunks, deflated, with a large and a small
// resource, and what it extracts to.
SdsFixture Archive() {
  SdsFixture archive;
  archive.Type("Table").Type("XML");
  archive.Entry(0, RegistryVersion("Table"), MixedBytes(600000, 3), "big");
  archive.Entry(1, RegistryVersion("XML"), ToBytes("<small/>"), "small");
  archive.Entry(0, RegistryVersion("Table"), MixedBytes(70000, 4), "last");
  archive.deflate = true;
  return archive;
}

// Every file below `folder` of `files`, by its path.
void Collect(const MemoryFileSystem& files, const std::string& folder,
             std::map<std::string, std::string>* found) {
  for (const std::string& name : files.Names(folder)) {
    bool isFolder = name.back() == kSeparator;
    std::string path = (folder.empty() ? "" : folder + kSeparator) +
                       (isFolder ? name.substr(0, name.size() - 1) : name);
    if (isFolder) {
      Collect(files, path, found);
    } else {
      morvane::Result<std::string> bytes = files.ReadFile(path);
      EXPECT_TRUE(bytes.ok()) << path;
      (*found)[path] = bytes.ok() ? bytes.value() : std::string();
    }
  }
}

struct Finished {
  InProcessResult result;
  std::map<std::string, std::string> files;  // every file afterwards
  unsigned refused = 0;                      // threads the system refused
};

// `args` on a file system seeded with the archive, its extraction and its
// dump; `threadsStarting` threads start at most, when not negative.
Finished RunWith(const std::vector<std::string>& args, int threadsStarting) {
  MemoryFileSystem files;
  files.WriteFile("a.sds", Text(Archive().Build()));
  EXPECT_EQ(RunInProcess({"e", "-o", "files", "a.sds"}, files).out, kBanner);
  EXPECT_EQ(RunInProcess({"e", "-s", "-o", "a.dump", "a.sds"}, files).out, kBanner);
  Finished finished;
  {
    std::optional<ThreadRefusal> refusal;
    if (threadsStarting >= 0) refusal.emplace(static_cast<unsigned>(threadsStarting));
    finished.result = RunInProcess(args, files);
    if (refusal) finished.refused = refusal->refused();
  }
  Collect(files, "", &finished.files);
  return finished;
}

TEST(RefusedThreadsTest, EveryOperationWritesWhatItWritesOnThreads) {
  const struct {
    std::vector<std::string> args;
    bool threads;  // it deflates or reads ahead on threads where there are processors
  } operations[] = {
      {{"l", "a.sds"}, false},
      {{"e", "-o", "out", "a.sds"}, true},
      {{"e", "-s", "-o", "new.dump", "a.sds"}, false},
      {{"c", "-o", "new.sds", Native("files/Stream.xml")}, true},
      {{"c", "-s", "-o", "new.sds", "a.dump"}, true},
      {{"c", "-u", "a.sds", "-o", "new.sds", Native("files/Stream.xml")}, true},
      {{"u", "-w", "big", "a.dump", "-a", "XML", "more", "a.dump", "-o", "new.sds", "a.sds"}, true},
  };
  const bool processors = morvane::AvailableProcessors() > 1;
  for (const auto& operation : operations) {
    SCOPED_TRACE(testing::PrintToString(operation.args));
    Finished onThreads = RunWith(operation.args, -1);
    EXPECT_EQ(onThreads.result.exitCode, 0) << onThreads.result.out;
    for (int starting : {0, 1}) {
      SCOPED_TRACE(testing::Message() << starting << " threads starting");
      Finished refused = RunWith(operation.args, starting);
      EXPECT_EQ(refused.result.out, onThreads.result.out);
      EXPECT_EQ(refused.result.exitCode, onThreads.result.exitCode);
      EXPECT_TRUE(refused.files == onThreads.files);
      if (processors && operation.threads && starting == 0) {
        EXPECT_GT(refused.refused, 0u);
      }
    }
  }
}

// Under `ulimit -v 100000` the system has no room for the stacks of many
// threads; every operation still ends as it does without the limit.
TEST(RefusedThreadsTest, EveryOperationEndsInLittleAddressSpace) {
  MORVANE_SKIP_ON_WINDOWS("a process's address space has no limit there");
#ifdef MORVANE_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
  TempDir dir;
  WriteFile(dir / "a.sds", Archive().Build());
  RunLimits little;
  little.addressSpaceLimit = 100000LL * 1024;
  const std::vector<std::vector<std::string>> steps = {
      {"e", "-o", "files", "a.sds"},
      {"l", "a.sds"},
      {"c", "-o", "new.sds", Native("files/Stream.xml")},
      {"e", "-s", "-o", "a.dump", "a.sds"},
      {"c", "-s", "-o", "dumped.sds", "a.dump"},
      {"u", "-d", "small", "-o", "updated.sds", "a.sds"},
      {"c", "-u", "a.sds", "-o", "reused.sds", Native("files/Stream.xml")},
  };
  for (const std::vector<std::string>& step : steps) {
    SCOPED_TRACE(testing::PrintToString(step));
    ToolResult run = RunTool(step, dir.path(), little);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    if (step[0] != "l") {
      EXPECT_EQ(run.out, kBanner);
    }
  }
  // What each step wrote is what it writes without the limit.
  TempDir free;
  WriteFile(free / "a.sds", Archive().Build());
  for (const std::vector<std::string>& step : steps) {
    ToolResult run = RunTool(step, free.path());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    if (step[0] == "l") {
      EXPECT_EQ(RunTool(step, dir.path(), little).out, run.out);
    }
  }
  EXPECT_EQ(ListFiles(dir.path()), ListFiles(free.path()));
  for (const std::string& name : ListFiles(free.path())) {
    EXPECT_TRUE(ReadFile(dir / name) == ReadFile(free / name)) << name;
  }
}

}  // namespace
}  // namespace morvane_test
