// The new archive, the sds dump and the stream map take the place of an
// earlier file only when they are complete: a run that is killed, is
// interrupted, runs out of disk or stops at a bad record leaves the earlier
// file byte for byte as it was, and (unless killed outright) no temporary
// file. A run that cannot read its input touches no output at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"

namespace morvane_test {
namespace {

namespace fs = std::filesystem;

// Every entry below `directory` by its relative name: a folder as "/", a
// file as its content.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(fs::u8path(directory))) {
    std::string name = fs::relative(entry.path(), fs::u8path(directory)).generic_u8string();
    entries[name] = entry.is_directory() ? "/" : ReadFile(entry.path().u8string());
  }
  return entries;
}

std::string SmallArchive() {
  SdsFixture archive;
  archive.Type("Table");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("table"), "t");
  return Text(archive.Build());
}

TEST(InputFirstTest, AnInputThatCannotBeReadLeavesEveryOutputAsItWas) {
  TempDir dir;
  WriteFile(dir / "a.sds", SmallArchive());
  ASSERT_EQ(RunTool({"e", "-o", "keep", "a.sds"}, dir.path()).out, kBanner);
  ASSERT_EQ(RunTool({"e", "-s", "-o", "old.dump", "a.sds"}, dir.path()).out, kBanner);
  ASSERT_EQ(RunTool({"c", "-o", "old.sds", "keep/Stream.xml"}, dir.path()).out, kBanner);
  WriteFile(dir / "broken.sds", SmallArchive().substr(0, 60));
  WriteFile(dir / "broken.xml", "<StreamMap><Resource>\n</Oops>");
  fs::create_directory(dir / "folder.dump");
  const std::string kUnable = "\"!\nCheck that file exists and that it is a valid sds!\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"e", "-o", "keep", "cty.sds"}, "Unable open sds \"cty.sds" + kUnable},
      {{"e", "-o", "keep", "broken.sds"}, "Unable open sds \"broken.sds" + kUnable},
      {{"e", "-o", "keep"}, "No sds file specified!"},
      {{"e", "-m", "other.xml", "-o", "keep", "cty.sds"}, "Unable open sds \"cty.sds" + kUnable},
      {{"e", "-o", "fresh/folder", "cty.sds"}, "Unable open sds \"cty.sds" + kUnable},
      {{"e", "-n", "-o", "fresh", "cty.sds"}, "Unable open sds \"cty.sds" + kUnable},
      {{"e", "-s", "-o", "old.dump", "nosuch.sds"}, "Unable open sds \"nosuch.sds" + kUnable},
      {{"e", "-s", "-o", "old.dump", "broken.sds"}, "Unable open sds \"broken.sds" + kUnable},
      {{"e", "-s", "-o", "old.dump"}, "No sds file specified!"},
      {{"c", "-o", "old.sds", "missing.xml"},
       "Error loading stream map!\nFailed to open file\nLine 0"},
      {{"c", "-o", "old.sds", "broken.xml"},
       "Error loading stream map!\nError reading end tag.\nLine 2"},
      {{"c", "-s", "-o", "old.sds", "missing.dump"}, "Unable to open sds dump \"missing.dump\"!"},
      {{"c", "-s", "-o", "old.sds", "folder.dump"}, "Unable to open sds dump \"folder.dump\"!"},
      {{"c", "-s", "-o", "old.sds", "broken.sds"},
       "Invalid resource type 5456979 in sds dump \"broken.sds\"!\n"},
  };
  std::map<std::string, std::string> before = Snapshot(dir.path());
  ASSERT_EQ(before.count("keep/Stream.xml"), 1u);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ToolResult result = RunTool(c.args, dir.path());
    EXPECT_EQ(result.out, kBanner + c.out);
    EXPECT_EQ(result.exitCode, 2);  // nothing could be read, nothing was done
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

// The names in `folder`, hidden ones and folders included.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool IsTemporaryName(const std::string& name) {
  return name.size() > 1 && name[0] == '.' && name.find(".morvane-") != std::string::npos;
}

std::vector<std::string> TemporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : Names(folder)) {
    if (IsTemporaryName(name)) found.push_back(name);
  }
  return found;
}

// Waits until a temporary file in `folder` holds `bytes`; false when the
// run ends first.
bool TemporaryFileReaches(ToolProcess* run, const std::string& folder, uint64_t bytes) {
  while (run->Running()) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      std::string name = entry.path().filename().string();
      if (IsTemporaryName(name) && fs::file_size(entry.path(), error) >= bytes && !error) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Words that deflate slowly at level 9, the same for the same seed.
std::string WordText(size_t size, unsigned seed) {
  static const char* const kWords[] = {"texture ", "mipmap ",  "sound ",  "bank ", "script ",
                                       "memory ",  "sector ",  "stream ", "map ",  "archive ",
                                       "harbour ", "startup ", "wall ",   "city ", "chime "};
  std::string text;
  text.reserve(size + 16);
  uint32_t state = seed * 2654435761u + 1;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    text += kWords[(state >> 16) % 15];
    if ((state & 0xFF) == 0) text += std::to_string(state) + "\n";
  }
  text.resize(size);
  return text;
}

std::string Map(const std::string& path) {
  return "<StreamMap><Resource><Type>Table</Type><Path>" + path + "</Path></Resource></StreamMap>";
}

// Creates game.sds in `dir` from a small map of its own; returns its bytes.
std::string EarlierArchive(const TempDir& dir) {
  WriteFile(dir / "small.bin", "the archive the game loads");
  WriteFile(dir / "small.xml", Map("small.bin"));
  EXPECT_EQ(RunTool({"c", "-o", "game.sds", "small.xml"}, dir.path()).out, kBanner);
  return ReadFile(dir / "game.sds");
}

TEST(ReplacementTest, AnInterruptedCreationLeavesTheEarlierArchive) {
  MORVANE_SKIP_ON_WINDOWS("there are no signals to send the run");
  TempDir dir;
  const std::string earlier = EarlierArchive(dir);
  // On one processor this takes about a second to deflate.
  WriteFile(dir / "big.bin", WordText(24 << 20, 1));
  WriteFile(dir / "Stream.xml", Map("big.bin"));
  const std::set<std::string> names = {"big.bin", "game.sds", "small.bin", "small.xml",
                                       "Stream.xml"};
  const struct {
    int signal;
    uint64_t bytes;  // of the temporary file when the signal is sent
  } moments[] = {
      {kSignalKill, 0},         {kSignalKill, 1 << 20},
      {kSignalKill, 3 << 20},   {kSignalInterrupt, 1 << 20},
      {kSignalTerminate, 0},    {kSignalTerminate, 2 << 20},
      {kSignalHangUp, 1 << 20},
  };
  RunLimits one;
  one.oneProcessor = true;
  for (const auto& moment : moments) {
    SCOPED_TRACE(SignalName(moment.signal) + " at " + std::to_string(moment.bytes));
    ToolProcess run({"c", "-o", "game.sds", "Stream.xml"}, dir.path(), one);
    ASSERT_TRUE(TemporaryFileReaches(&run, dir.path(), moment.bytes))
        << "the creation ended first: " << run.Wait().out;
    run.Signal(moment.signal);
    ToolResult result = run.Wait();
    EXPECT_EQ(result.signal, moment.signal);
    EXPECT_EQ(ReadFile(dir / "game.sds"), earlier);
    std::vector<std::string> left = TemporaryFiles(dir.path());
    // Only a process killed outright leaves its temporary file.
    EXPECT_LE(left.size(), moment.signal == kSignalKill ? 1u : 0u);
    for (const std::string& name : left) fs::remove(dir / name);
    EXPECT_EQ(Names(dir.path()), names);
  }
  // Left alone, the run puts its archive in place and nothing else.
  ToolResult result = RunTool({"c", "-o", "game.sds", "Stream.xml"}, dir.path());
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(ReadFile(dir / "game.sds"), earlier);
  EXPECT_EQ(Names(dir.path()), names);
  ToolResult listed = RunTool({"l", "-l", "game.sds"}, dir.path());
  EXPECT_NE(listed.out.find("Table"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("Unable"), std::string::npos) << listed.out;
}

// Windows: Ctrl-C pressed in the console of a creation or a dump, at a few
// moments, removes the temporary file and leaves the earlier output.
TEST(ReplacementTest, CtrlCInTheConsoleLeavesTheEarlierOutput) {
#ifndef _WIN32
  GTEST_SKIP() << "the interrupts of the run above are the console's Ctrl-C on Windows alone";
#endif
  TempDir dir;
  const std::string earlier = EarlierArchive(dir);
  WriteFile(dir / "big.bin", WordText(24 << 20, 1));
  WriteFile(dir / "Stream.xml", Map("big.bin"));
  const std::set<std::string> names = {"big.bin", "game.sds", "small.bin", "small.xml",
                                       "Stream.xml"};
  RunLimits console;
  console.oneProcessor = true;
  console.consoleEvents = true;
  for (uint64_t bytes : {uint64_t{0}, uint64_t{1} << 20, uint64_t{3} << 20}) {
    SCOPED_TRACE("Ctrl-C at " + std::to_string(bytes));
    ToolProcess run({"c", "-o", "game.sds", "Stream.xml"}, dir.path(), console);
    ASSERT_TRUE(TemporaryFileReaches(&run, dir.path(), bytes))
        << "the creation ended first: " << run.Wait().out;
    run.Signal(kSignalInterrupt);
    ToolResult result = run.Wait();
    EXPECT_EQ(result.exitCode, kCtrlCExitCode);
    EXPECT_EQ(ReadFile(dir / "game.sds"), earlier);
    EXPECT_EQ(TemporaryFiles(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(Names(dir.path()), names);
  }
}

// An update without -o writes its result beside the archive: interrupted
// at any moment, the archive stays byte for byte as it was.
TEST(ReplacementTest, AnInterruptedUpdateLeavesTheArchiveAsItWas) {
  MORVANE_SKIP_ON_WINDOWS("there are no signals to send the run");
  TempDir dir;
  const std::string earlier = EarlierArchive(dir);
  WriteFile(dir / "big.bin", WordText(24 << 20, 2));
  const std::set<std::string> names = {"big.bin", "game.sds", "small.bin", "small.xml"};
  const struct {
    int signal;
    uint64_t bytes;  // of the temporary file when the signal is sent
  } moments[] = {
      {kSignalKill, 1 << 20},      {kSignalInterrupt, 0},    {kSignalInterrupt, 2 << 20},
      {kSignalTerminate, 1 << 20}, {kSignalHangUp, 3 << 20},
  };
  RunLimits one;
  one.oneProcessor = true;
  for (const auto& moment : moments) {
    SCOPED_TRACE(SignalName(moment.signal) + " at " + std::to_string(moment.bytes));
    ToolProcess run({"u", "-w", "#0", "big.bin", "game.sds"}, dir.path(), one);
    ASSERT_TRUE(TemporaryFileReaches(&run, dir.path(), moment.bytes))
        << "the update ended first: " << run.Wait().out;
    run.Signal(moment.signal);
    ToolResult result = run.Wait();
    EXPECT_EQ(result.signal, moment.signal);
    EXPECT_EQ(ReadFile(dir / "game.sds"), earlier);
    std::vector<std::string> left = TemporaryFiles(dir.path());
    EXPECT_LE(left.size(), moment.signal == kSignalKill ? 1u : 0u);
    for (const std::string& name : left) fs::remove(dir / name);
    EXPECT_EQ(Names(dir.path()), names);
  }
  ToolResult result = RunTool({"u", "-w", "#0", "big.bin", "game.sds"}, dir.path());
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(ReadFile(dir / "game.sds"), earlier);
  EXPECT_EQ(Names(dir.path()), names);
}

// Windows: Ctrl-C pressed in the console of an update without -o removes
// the temporary file and leaves the archive as it was.
TEST(ReplacementTest, CtrlCInTheConsoleOfAnUpdateLeavesTheArchiveAsItWas) {
#ifndef _WIN32
  GTEST_SKIP() << "the interrupts of the run above are the console's Ctrl-C on Windows alone";
#endif
  TempDir dir;
  const std::string earlier = EarlierArchive(dir);
  WriteFile(dir / "big.bin", WordText(24 << 20, 2));
  const std::set<std::string> names = {"big.bin", "game.sds", "small.bin", "small.xml"};
  RunLimits console;
  console.oneProcessor = true;
  console.consoleEvents = true;
  for (uint64_t bytes : {uint64_t{0}, uint64_t{2} << 20}) {
    SCOPED_TRACE("Ctrl-C at " + std::to_string(bytes));
    ToolProcess run({"u", "-w", "#0", "big.bin", "game.sds"}, dir.path(), console);
    ASSERT_TRUE(TemporaryFileReaches(&run, dir.path(), bytes))
        << "the update ended first: " << run.Wait().out;
    run.Signal(kSignalInterrupt);
    ToolResult result = run.Wait();
    EXPECT_EQ(result.exitCode, kCtrlCExitCode);
    EXPECT_EQ(ReadFile(dir / "game.sds"), earlier);
    EXPECT_EQ(TemporaryFiles(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(Names(dir.path()), names);
  }
}

// Every output: a run that succeeds replaces the earlier file and leaves
// nothing else beside it; one that runs out of disk midway reports it as
// before and leaves the earlier file and no temporary file.
const char kEarlier[] = "the file that was there before";

// Every file below the real `folder` at the same relative path in `memory`.
void CopyIntoMemory(const std::string& folder, morvane::MemoryFileSystem* memory) {
  for (const auto& entry : fs::recursive_directory_iterator(fs::u8path(folder))) {
    std::string name = fs::relative(entry.path(), fs::u8path(folder)).u8string();
    if (entry.is_directory()) {
      memory->MakeFolders(name);
    } else {
      memory->WriteFile(name, ReadFile(entry.path().u8string()));
    }
  }
}

class EveryOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SdsFixture archive;
    archive.Type("Table").Type("XML");
    archive.Entry(0, RegistryVersion("Table"), RandomBytes(60000, 5), "big");
    archive.Entry(1, RegistryVersion("XML"), ToBytes("<small/>"), "small");
    WriteFile(dir_ / "a.sds", archive.Build());
    // Many small resources under long names: a stream map far larger than
    // any of its files.
    SdsFixture many;
    many.Type("Table");
    for (int i = 0; i < 300; ++i) {
      many.Entry(0, RegistryVersion("Table"), ToBytes("t" + std::to_string(i)),
                 "tables/a rather long name for a table, number " + std::to_string(i));
    }
    WriteFile(dir_ / "many.sds", many.Build());
    ASSERT_EQ(RunTool({"e", "-o", "files", "a.sds"}, dir_.path()).out, kBanner);
    ASSERT_EQ(RunTool({"e", "-s", "-o", "a.dump", "a.sds"}, dir_.path()).out, kBanner);
    ASSERT_EQ(RunTool({"e", "-o", "made", "many.sds"}, dir_.path()).out, kBanner);
    ASSERT_GT(fs::file_size(dir_ / "made/Stream.xml"), 2 * kLimit);
  }

  struct Output {
    std::vector<std::string> args;
    std::string target;    // what the run replaces
    std::string expected;  // made by the same run into a new file
    std::string message;   // how a full disk ends the output
    // A file of the output folder: a link in its place is replaced, never
    // followed.
    bool inFolder = false;
  };

  std::vector<Output> Outputs() {
    return {
        {{"c", "-c", "0", "-o", "old.sds", "files/Stream.xml"},
         "old.sds",
         Made({"c", "-c", "0", "-o", "new.sds", "files/Stream.xml"}, "new.sds"),
         "Unable to write sds file \"old.sds\"!\n"},
        {{"c", "-s", "-o", "old.sds", "a.dump"},
         "old.sds",
         Made({"c", "-s", "-o", "new.sds", "a.dump"}, "new.sds"),
         "Unable to write sds file \"old.sds\"!\n"},
        {{"e", "-s", "-o", "old.dump", "a.sds"},
         "old.dump",
         ReadFile(dir_ / "a.dump"),
         "Unable to write output file \"old.dump\"!\n"},
        {{"e", "-o", "old", "many.sds"},
         "old/Stream.xml",
         ReadFile(dir_ / "made/Stream.xml"),
         "Unable to write stream map file \"old/Stream.xml\"!",
         true},
    };
  }

  std::string Made(const std::vector<std::string>& args, const std::string& name) {
    EXPECT_EQ(RunTool(args, dir_.path()).out, kBanner);
    std::string made = ReadFile(dir_ / name);
    fs::remove(dir_ / name);
    return made;
  }

  // Writes the earlier file, runs, and checks that the target holds
  // `expected` and its folder nothing new.
  void ExpectRun(const Output& output, const RunLimits& limits, const std::string& out,
                 bool replaced) {
    fs::path target = fs::path(dir_.path()) / output.target;
    fs::create_directories(target.parent_path());
    const std::string earlier = kEarlier;
    WriteFile(target.string(), earlier);
    std::set<std::string> before = Names(target.parent_path().string());
    ToolResult result = RunTool(output.args, dir_.path(), limits);
    if (replaced) {
      EXPECT_EQ(result.out, kBanner);
    }
    // An output that could not be written is lost: the run did not do its work.
    EXPECT_EQ(result.exitCode, replaced ? 0 : 2);
    EXPECT_EQ(result.out.substr(std::min(result.out.size(), result.out.size() - out.size())), out)
        << result.out;
    EXPECT_EQ(ReadFile(target.string()), replaced ? output.expected : earlier);
    std::set<std::string> after = Names(target.parent_path().string());
    if (output.target == "old/Stream.xml") {
      // The extracted files are written in place beside the map.
      for (auto it = after.begin(); it != after.end();) {
        it = it->rfind("Table_", 0) == 0 ? after.erase(it) : std::next(it);
      }
    }
    EXPECT_EQ(after, before);
  }

  static constexpr uint64_t kLimit = 20000;
  TempDir dir_;
};

TEST_F(EveryOutputTest, ASuccessfulRunReplacesTheTargetAndLeavesNothingElse) {
  for (const Output& output : Outputs()) {
    SCOPED_TRACE(::testing::PrintToString(output.args));
    ExpectRun(output, RunLimits(), "", true);
  }
}

// The same runs in process, on a copy of the folder in memory whose files
// cannot grow past kLimit, as a full disk refuses their bytes.
TEST_F(EveryOutputTest, AFullDiskLeavesTheTargetAndNoTemporaryFile) {
  for (const Output& output : Outputs()) {
    SCOPED_TRACE(::testing::PrintToString(output.args));
    morvane::MemoryFileSystem memory;
    CopyIntoMemory(dir_.path(), &memory);
    const std::string folder = fs::path(output.target).parent_path().string();
    memory.WriteFile(output.target, kEarlier);
    std::vector<std::string> before = memory.Names(folder);
    morvane::FaultInjectingFileSystem full(memory);
    full.LimitFileSize(kLimit);
    InProcessResult result = RunInProcess(output.args, full);
    EXPECT_EQ(result.exitCode, 2);
    std::string message = output.message;
    size_t slash = message.find("old/");
    if (slash != std::string::npos) message[slash + 3] = kSeparator;
    EXPECT_EQ(result.out.substr(result.out.size() - std::min(result.out.size(), message.size())),
              message)
        << result.out;
    morvane::Result<std::string> written = memory.ReadFile(output.target);
    EXPECT_TRUE(written.ok());
    EXPECT_EQ(written.value(), kEarlier);
    std::vector<std::string> after = memory.Names(folder);
    // The extracted files are written in place beside the map.
    after.erase(
        std::remove_if(after.begin(), after.end(),
                       [](const std::string& name) { return name.rfind("Table_", 0) == 0; }),
        after.end());
    EXPECT_EQ(after, before);
  }
}

// The file a link named by -o leads to is replaced, and the link stays; a
// link where a file of the output folder goes is replaced itself.
TEST_F(EveryOutputTest, ALinkAsTargetReplacesTheFileItLeadsTo) {
  MORVANE_SKIP_ON_WINDOWS("symbolic links need a privilege there");
  const std::string linked = "the file the link leads to";
  for (const Output& output : Outputs()) {
    SCOPED_TRACE(::testing::PrintToString(output.args));
    fs::path target = fs::path(dir_.path()) / output.target;
    fs::create_directories(target.parent_path());
    fs::create_directories(dir_ / "real");
    WriteFile(dir_ / "real/file", linked);
    fs::remove(target);
    fs::create_symlink(fs::relative(dir_ / "real/file", target.parent_path()), target);
    EXPECT_EQ(RunTool(output.args, dir_.path()).out, kBanner);
    EXPECT_EQ(fs::is_symlink(target), !output.inFolder);
    EXPECT_EQ(ReadFile(target.string()), output.expected);
    EXPECT_EQ(ReadFile(dir_ / "real/file"), output.inFolder ? linked : output.expected);
    EXPECT_EQ(Names(dir_ / "real"), std::set<std::string>{"file"});
    EXPECT_TRUE(TemporaryFiles(target.parent_path().string()).empty());
    fs::remove(target);
  }
}

TEST_F(EveryOutputTest, ANewFileGetsTheModeThatTheUmaskLeaves) {
  MORVANE_SKIP_ON_WINDOWS("files have no permission bits and there is no umask");
  for (unsigned mask : {022u, 077u}) {
    for (const Output& output : Outputs()) {
      SCOPED_TRACE(::testing::PrintToString(output.args) + " under umask " + std::to_string(mask));
      fs::path target = fs::path(dir_.path()) / output.target;
      fs::create_directories(target.parent_path());
      fs::remove(target);
      ToolResult result;
      {
        ScopedFileCreationMask masked(mask);
        result = RunTool(output.args, dir_.path());
      }
      EXPECT_EQ(result.out, kBanner);
      ASSERT_TRUE(fs::exists(target));
      EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions() & fs::perms::mask),
                0666 & ~mask);
    }
  }
}

TEST(ReplacementTest, ACreationStoppedByABadRecordLeavesTheEarlierArchive) {
  TempDir dir;
  const std::string earlier = EarlierArchive(dir);
  WriteFile(dir / "a.bin", "table");
  // A typo in one Type, behind a good record.
  WriteFile(dir / "Stream.xml",
            "<StreamMap><Resource><Type>Table</Type><Path>a.bin</Path></Resource>"
            "<Resource><Type>Tabel</Type><Path>a.bin</Path></Resource></StreamMap>");
  std::set<std::string> before = Names(dir.path());
  ToolResult result = RunTool({"c", "-o", "game.sds", "Stream.xml"}, dir.path());
  EXPECT_EQ(result.out, std::string(kBanner) +
                            "Incorrect resource definition! (Type: FFFFFFFF, Name: (null), "
                            "Path: a.bin)\nFailed to process resource! Created sds is possibly "
                            "corrupt!\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(ReadFile(dir / "game.sds"), earlier);
  EXPECT_EQ(Names(dir.path()), before);
}

TEST(ReplacementTest, ADumpIntoAPipeNamedByItsDescriptorIsWrittenInPlace) {
  MORVANE_SKIP_ON_WINDOWS("no path names a pipe that a process holds open");
  TempDir dir;
  WriteFile(dir / "a.sds", SmallArchive());
  ASSERT_EQ(RunTool({"e", "-s", "-o", "a.dump", "a.sds"}, dir.path()).out, kBanner);
  const std::string dump = ReadFile(dir / "a.dump");
  // A process substitution, a descriptor through /proc, standard error.
  const struct {
    int descriptor;
    std::string name;
  } cases[] = {{63, "/dev/fd/63"}, {5, "/proc/self/fd/5"}, {2, "/dev/stderr"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> before = Names(dir.path());
    PipedRun run = RunIntoPipe({"e", "-s", "-o", c.name, "a.sds"}, dir.path(), c.descriptor);
    EXPECT_EQ(run.out, kBanner);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.piped == dump) << run.piped.size() << " bytes came, not " << dump.size();
    before.insert("stdout");  // the run's captured standard output
    EXPECT_EQ(Names(dir.path()), before);
  }
}

}  // namespace
}  // namespace morvane_test
