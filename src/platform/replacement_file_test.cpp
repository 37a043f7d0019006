/*
 * Runs ReplacementFile on real files: the tests open a target, write through file.file() and then
 * look at both the target's content and the list of names in its folder, where a forgotten
 * temporary file would show. They cover the three ways out of an open file (Commit, Abandon, the
 * destructor) and then the awkward targets: links, devices, folders and a file already unlinked.
 * The signal tests run their writer in a child process, since the signal is meant to end it, and
 * check from the parent what it left on disk.
 */
#include "platform/replacement_file.h"

#include <gtest/gtest.h>

#include "platform/system_file_system.h"
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using morvane_test::ReadFile;
using morvane_test::TempDir;
using morvane_test::WriteFile;

// The names in `folder`, sorted, links and folders included.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order. Once sorted, a temporary name comes before "game.sds",
  // because '.' sorts below the letters; the tests rely on that when they look at names[0].
  std::sort(names.begin(), names.end());
  return names;
}

// For "game.sds" the prefix is ".game.sds.morvane-", 18 characters, so a match has exactly 24. The
// last six are only counted, not checked for what they are.
bool IsTemporaryOf(const std::string& name, const std::string& target) {
  std::string prefix = "." + target + ".morvane-";
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

bool WriteText(ReplacementFile* file, const std::string& text) {
  return file->file()->Write(text.data(), text.size()).ok();
}

TEST(ReplacementFileTest, TheTargetChangesOnlyAtCommit) {
  TempDir dir;
  WriteFile(dir / "game.sds", "old");
  ReplacementFile file;
  ASSERT_TRUE(file.Open(SystemFileSystem(), (dir / "game.sds").c_str()).ok());
  ASSERT_TRUE(WriteText(&file, "new bytes"));
  // The target must not show the new bytes yet: until Commit they belong to the temporary file
  // beside it.
  EXPECT_EQ(ReadFile(dir / "game.sds"), "old");
  std::vector<std::string> names = Names(dir.path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(IsTemporaryOf(names[0], "game.sds")) << names[0];
  EXPECT_TRUE(file.Commit().ok());
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(ReadFile(dir / "game.sds"), "new bytes");
  // The temporary file became the target, so its own name must be gone as well.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"game.sds"});
  EXPECT_FALSE(file.Commit().ok());  // nothing is open any more
}

TEST(ReplacementFileTest, AFileNotCommittedLeavesNothingBehind) {
  TempDir dir;
  WriteFile(dir / "game.sds", "old");
  {
    // The inner scope ends without a Commit, so the destructor has to remove the temporary file
    // before the names are listed.
    ReplacementFile file;
    ASSERT_TRUE(file.Open(SystemFileSystem(), (dir / "game.sds").c_str()).ok());
    ASSERT_TRUE(WriteText(&file, "half"));
  }
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"game.sds"});
  EXPECT_EQ(ReadFile(dir / "game.sds"), "old");
  {
    ReplacementFile file;
    // Here the target does not exist beforehand: Abandon must leave neither the temporary file nor
    // an empty new.sds.
    ASSERT_TRUE(file.Open(SystemFileSystem(), (dir / "new.sds").c_str(), WriteMode::kText).ok());
    file.Abandon();
    EXPECT_FALSE(file.is_open());
  }
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"game.sds"});
}

TEST(ReplacementFileTest, ARelativeTargetSurvivesAChangeOfDirectory) {
  TempDir dir;
  fs::create_directory(dir / "elsewhere");
  std::string starting = fs::current_path().string();
  fs::current_path(dir.path());
  ReplacementFile file;
  ASSERT_TRUE(file.Open(SystemFileSystem(), "game.sds").ok());
  ASSERT_TRUE(WriteText(&file, "made here"));
  // Moving away between Open and Commit shows that the target was fixed at Open. Resolved again at
  // Commit, "game.sds" would land in "elsewhere".
  fs::current_path(dir / "elsewhere");
  EXPECT_TRUE(file.Commit().ok());
  // The current directory belongs to the whole process, so it goes back before the checks.
  fs::current_path(starting);
  EXPECT_EQ(ReadFile(dir / "game.sds"), "made here");
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST(ReplacementFileTest, ALinkAsTargetReplacesTheFileItLeadsTo) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: symbolic links need a privilege there";
#else
  TempDir dir;
  fs::create_directory(dir / "real");
  WriteFile(dir / "real/game.sds", "old");
  // A relative link text counts from the folder that holds the link. Opening chain.sds therefore
  // takes two hops: to link.sds, then to real/game.sds.
  fs::create_symlink("real/game.sds", dir / "link.sds");
  fs::create_symlink(dir / "link.sds", dir / "chain.sds");
  ReplacementFile file;
  ASSERT_TRUE(file.Open(SystemFileSystem(), (dir / "chain.sds").c_str()).ok());
  ASSERT_TRUE(WriteText(&file, "through links"));
  // The temporary file sits next to the real file.
  std::vector<std::string> names = Names(dir / "real");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(IsTemporaryOf(names[0], "game.sds")) << names[0];
  ASSERT_TRUE(file.Commit().ok());
  // A rename onto the name that was opened would have put a regular file in place of the link and
  // left real/game.sds old.
  EXPECT_TRUE(fs::is_symlink(dir / "link.sds"));
  EXPECT_TRUE(fs::is_symlink(dir / "chain.sds"));
  EXPECT_EQ(ReadFile(dir / "real/game.sds"), "through links");
  EXPECT_EQ(Names(dir / "real"), std::vector<std::string>{"game.sds"});

  // A link to nothing yet creates the file it names.
  fs::create_symlink("real/new.sds", dir / "dangling.sds");
  // The same object is opened again: a Commit leaves it closed and ready for another target.
  ASSERT_TRUE(file.Open(SystemFileSystem(), (dir / "dangling.sds").c_str()).ok());
  ASSERT_TRUE(WriteText(&file, "created"));
  ASSERT_TRUE(file.Commit().ok());
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.sds"));
  EXPECT_EQ(ReadFile(dir / "real/new.sds"), "created");

  // The two links lead to each other, so no file is ever reached and Open has to fail.
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  EXPECT_FALSE(file.Open(SystemFileSystem(), (dir / "loop1").c_str()).ok());
#endif
}

TEST(ReplacementFileTest, TheNewFileGetsTheModeOfAFileThatFopenCreates) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: files have no permission bits there";
#else
  TempDir dir;
  WriteFile(dir / "game.sds", "old");
  // The old file's mode differs from the expected one in each round (0600, then 0644, then 0600
  // against 0644, 0600 and 0664), so a mode copied from the old file would be noticed.
  chmod((dir / "game.sds").c_str(), 0600);
  for (mode_t mask : {022, 077, 002}) {
    SCOPED_TRACE(mask);
    mode_t saved = umask(mask);
    ReplacementFile file;
    bool opened = file.Open(SystemFileSystem(), (dir / "game.sds").c_str()).ok();
    bool committed = opened && file.Commit().ok();
    // Restored before the first ASSERT, which returns from the test when it fails and would leave
    // the mask changed for later tests.
    umask(saved);
    ASSERT_TRUE(committed);
    struct stat status;
    ASSERT_EQ(stat((dir / "game.sds").c_str(), &status), 0);
    // With mask 022 this expects 0666 & ~022 = 0644.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
  }
#endif
}

TEST(ReplacementFileTest, ATargetThatIsNoRegularFileIsWrittenInPlace) {
  ReplacementFile file;
#ifdef _WIN32
  const char* device = "NUL";
#else
  const char* device = "/dev/null";
#endif
  ASSERT_TRUE(file.Open(SystemFileSystem(), device).ok());
  EXPECT_TRUE(WriteText(&file, "gone"));
  EXPECT_TRUE(file.Commit().ok());
#ifndef _WIN32
  // A rename over the device would have left a regular file under its name.
  EXPECT_TRUE(fs::is_character_file(device));
#endif
  // A folder cannot be written at all.
  TempDir dir;
  EXPECT_FALSE(file.Open(SystemFileSystem(), dir.path().c_str()).ok());
  EXPECT_FALSE(file.Open(SystemFileSystem(), (dir / "no/such/folder/x").c_str()).ok());
  // Neither failed Open may leave a temporary file behind.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ReplacementFileTest, AFileThatItsLinksDoNotLeadBackToIsWrittenInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: no path names a file that a process holds open";
#else
  // A file removed while open is still reached through /proc/self/fd, whose
  // link text "<path> (deleted)" names no file at all.
  TempDir dir;
  WriteFile(dir / "gone.sds", "old");
  // The open descriptor keeps the file's content alive after the unlink, and gives the test a way
  // to read it once no name is left.
  int descriptor = open((dir / "gone.sds").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(unlink((dir / "gone.sds").c_str()), 0);
  std::string name = "/proc/self/fd/" + std::to_string(descriptor);
  ReplacementFile file;
  // Results are gathered in variables so that the descriptor is closed before a check can end the
  // test.
  bool opened = file.Open(SystemFileSystem(), name.c_str()).ok();
  bool written = opened && WriteText(&file, "new") && file.Commit().ok();
  char bytes[8] = {};
  // Reads through the old descriptor, so "new" appears only if the bytes went into that very file
  // and not into a fresh one.
  ssize_t count = pread(descriptor, bytes, sizeof(bytes), 0);
  close(descriptor);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(written);
  // pread returns -1 on failure, which as a string length would be enormous; it counts as 0 here.
  EXPECT_EQ(std::string(bytes, count > 0 ? count : 0), "new");
  // Nothing was made beside the file, nor under the name its link shows.
  EXPECT_TRUE(fs::is_empty(dir.path()));
#endif
}

#ifndef _WIN32
// Death tests fork at the statement, so the child writes into the folder
// that the test then looks at. It writes a new file over game.sds and is
// ended by `signal` before it commits.
void InterruptedWrite(const std::string& folder, int signal) {
  ReplacementFile file;
  // Each _exit code marks the step that failed. _exit also runs no destructors, so a clean-up seen
  // by the parent cannot come from ~ReplacementFile.
  if (!file.Open(SystemFileSystem(), (folder + "/game.sds").c_str()).ok()) _exit(3);
  // Flushed so that the temporary file really holds bytes when the signal arrives.
  if (!file.file()->Write("half", 4).ok() || !file.file()->Flush().ok()) _exit(4);
  raise(signal);
  // Reached only if the signal did not end the process.
  _exit(5);
}
#endif

TEST(ReplacementFileDeathTest, AnInterruptRemovesTheTemporaryFile) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: there are no signals; the console control events need a console "
                  "shared with the test";
#else
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    WriteFile(dir / "game.sds", "old");
    // KilledBySignal wants death by the signal itself: a handler that cleaned up and then exited
    // with a code would fail here.
    EXPECT_EXIT(InterruptedWrite(dir.path(), signal), ::testing::KilledBySignal(signal), "");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"game.sds"});
    EXPECT_EQ(ReadFile(dir / "game.sds"), "old");
  }
#endif
}

#ifndef _WIN32
// Started with a hang-up ignored (as under nohup), a run goes on through
// one and commits.
void IgnoredHangUp(const std::string& folder) {
  // Set before Open, so that the disposition is already in place when the file is opened, as it is
  // for a program started under nohup.
  signal(SIGHUP, SIG_IGN);
  ReplacementFile file;
  if (!file.Open(SystemFileSystem(), (folder + "/game.sds").c_str()).ok() ||
      !file.file()->Write("new", 3).ok())
    _exit(3);
  raise(SIGHUP);
  _exit(file.Commit().ok() ? 0 : 4);
}
#endif

TEST(ReplacementFileDeathTest, AnIgnoredHangUpStaysIgnored) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: there is no hang-up signal to ignore";
#else
  TempDir dir;
  WriteFile(dir / "game.sds", "old");
  // Code 0 means that the child outlived the signal and that its Commit succeeded.
  EXPECT_EXIT(IgnoredHangUp(dir.path()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(dir / "game.sds"), "new");
#endif
}

}  // namespace
}  // namespace morvane
