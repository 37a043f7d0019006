/*
 * Checks how files dropped on the program are treated, from telling such a command line from an
 * ordinary one, through sorting files by content and picking an unused output name, to extracting
 * or creating the result. The tests work with real files in a TempDir and pass a SystemFileSystem
 * to the code under test. The end-to-end test builds an archive, a dump and a text file, handles
 * them in one call, then packs the extracted folder again. The last test runs the whole program
 * with a fake console, to see when it waits for a key.
 */
#include "cli/dropped_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/program.h"
#include "platform/platform.h"
#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane {
namespace {

using morvane_test::TempDir;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Every argument of a list as the tool receives it, ended by a null
// pointer.
std::vector<char*> ArgumentList(const std::vector<std::string>& args) {
  // The pointers lead into the strings of `args`, so `args` must outlive the list and stay
  // unchanged while it is in use. The closing null is extra: callers pass args.size() as the
  // count, not the size of the list.
  std::vector<char*> list;
  for (const std::string& arg : args) list.push_back(const_cast<char*>(arg.c_str()));
  list.push_back(nullptr);
  return list;
}

bool Dropped(const std::vector<std::string>& args) {
  std::vector<char*> argv = ArgumentList(args);
  return AreDroppedFiles(SystemFileSystem(), static_cast<int>(args.size()), argv.data());
}

TEST(DroppedFilesTest, OnlyAbsolutePathsOfExistingFilesAreDropped) {
  TempDir dir;
  morvane_test::WriteFile(dir / "c", "a file named like the operation");
  const std::string file = dir / "c";
  const std::string other = dir / "city.sds";
  morvane_test::WriteFile(other, "x");
  const struct {
    std::vector<std::string> args;
    bool dropped;
  } cases[] = {
      {{"morvane", file}, true},
      {{"morvane", file, other}, true},
      {{"morvane"}, false},
      // An operation or an option is no absolute path, even when a file of
      // its name is at hand.
      {{"morvane", "c"}, false},
      {{"morvane", "c", file}, false},
      {{"morvane", "-o", file}, false},
      {{"morvane", file, "c"}, false},
      // A folder or a missing file is no dropped file.
      {{"morvane", dir.path()}, false},
      {{"morvane", dir / "missing.sds"}, false},
      {{"morvane", file, dir / "missing.sds"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dropped(c.args), c.dropped) << testing::PrintToString(c.args);
  }
}

TEST(DroppedFilesTest, KindByTheFirstBytes) {
  TempDir dir;
  const struct {
    // Contents with a zero byte are built with an explicit length, because a string made from a
    // bare literal ends at the first zero. "SDS\0" would shrink to "SDS", which the table expects
    // to be a dump and not an archive.
    std::string content;
    DroppedKind kind;
  } cases[] = {
      {std::string("SDS\0\x13\0\0\0", 8), DroppedKind::kArchive},
      {std::string("SDS\0", 4), DroppedKind::kArchive},
      {"<StreamMap/>", DroppedKind::kStreamMap},
      {"\xEF\xBB\xBF\r\n \t<?xml version=\"1.0\"?>", DroppedKind::kStreamMap},
      {std::string("SDS", 3), DroppedKind::kDump},
      {"SDS!", DroppedKind::kDump},
      {"", DroppedKind::kDump},
      {std::string("\x05\0\0\0", 4), DroppedKind::kDump},
      {" x<", DroppedKind::kDump},
  };
  // Gives each case a file of its own, f0 to f8. The names carry no extension, so the content
  // alone can decide the kind.
  int number = 0;
  for (const auto& c : cases) {
    const std::string path = dir / ("f" + std::to_string(number++));
    morvane_test::WriteFile(path, c.content);
    EXPECT_EQ(KindOfDroppedFile(SystemFileSystem(), path), c.kind)
        << testing::PrintToString(c.content);
  }
}

TEST(DroppedFilesTest, OutputsBesideTheFileUnderAFreeName) {
  TempDir dir;
  const std::string mods = dir / "mods";
  // Makes mods along with city inside it, so the files below have a folder to go into.
  std::filesystem::create_directories(mods + kPathSeparator + "city");
  const std::string sep(1, kPathSeparator);
  // city, city.sds and town (a file) are taken.
  morvane_test::WriteFile(mods + sep + "city.sds", "x");
  // A plain file takes a name just as a folder does: town.sds would unpack into town, finds this
  // file there and gets town_1.
  morvane_test::WriteFile(mods + sep + "town", "x");
  const struct {
    std::string path;
    DroppedKind kind;
    std::string output;
  } cases[] = {
      {mods + sep + "harbour.sds", DroppedKind::kArchive, mods + sep + "harbour"},
      {mods + sep + "harbour.v2.sds", DroppedKind::kArchive, mods + sep + "harbour.v2"},
      {mods + sep + "town.sds", DroppedKind::kArchive, mods + sep + "town_1"},
      {mods + sep + "city.sds", DroppedKind::kArchive, mods + sep + "city_1"},
      {mods + sep + "harbour" + sep + "Stream.xml", DroppedKind::kStreamMap,
       mods + sep + "harbour.sds"},
      {mods + sep + "city" + sep + "Map.xml", DroppedKind::kStreamMap, mods + sep + "city_1.sds"},
      {mods + sep + "harbour.dump", DroppedKind::kDump, mods + sep + "harbour.sds"},
      {mods + sep + "city.dump", DroppedKind::kDump, mods + sep + "city_1.sds"},
      {mods + sep + "city.sds.dump", DroppedKind::kDump, mods + sep + "city.sds.sds"},
  };
  for (const auto& c : cases) {
    std::string suffix;
    // The stem and the suffix stay apart so that a number can go between them: a taken city.sds
    // becomes city_1.sds, not city.sds_1. For a stream map the name comes from the folder that
    // holds it, so city/Map.xml also leads to city_1.sds, beside that folder.
    std::string stem = DroppedOutputStem(c.path, c.kind, &suffix);
    EXPECT_EQ(FreeName(SystemFileSystem(), stem, suffix), c.output) << c.path;
  }
  // Numbers go on past the ones taken.
  morvane_test::WriteFile(mods + sep + "city_1.sds", "x");
  // A folder blocks the name as well. With city.sds and city_1.sds as files and city_2.sds as a
  // folder, 3 is the first free number.
  std::filesystem::create_directories(mods + sep + "city_2.sds");
  EXPECT_EQ(FreeName(SystemFileSystem(), mods + sep + "city", ".sds"), mods + sep + "city_3.sds");
}

// The three kinds dropped together are handled in turn; nothing that was
// there is overwritten.
TEST(DroppedFilesTest, EachDroppedFileIsHandledAfterItsKind) {
  TempDir dir;
  const morvane_test::SdsFixture archive = morvane_test::EveryTypeArchive();
  const std::string sds = dir / "city.sds";
  morvane_test::WriteFile(sds, archive.Build());
  const std::string dump = dir / "copy.dump";
  morvane_test::WriteFile(dump, morvane_test::DumpOf(archive));
  const std::string sep(1, kPathSeparator);
  const std::string notDump = dir / "notes.txt";
  morvane_test::WriteFile(notDump, "no dump at all");
  // Takes the name the archive would unpack into, so the extraction has to move on to city_1. The
  // file put inside shows later whether the old folder was touched.
  std::filesystem::create_directories(dir / "city");
  morvane_test::WriteFile(dir / ("city" + sep + "keep.txt"), "kept");

  RecordingReporter reporter;
  HandleDroppedFiles(SystemFileSystem(), {sds, dump, notDump}, reporter);
  const std::string folder = dir / "city_1";
  std::string expected = "Extracted \"" + sds + "\" into \"" + folder + "\"\n" + "Created \"" +
                         (dir / "copy.sds") + "\" from \"" + dump + "\"\n";
  // Compares just the beginning, which fixes the order and wording of the two successes. The
  // wording of the refusal that follows is left open, apart from the file name in it.
  EXPECT_EQ(reporter.text().substr(0, expected.size()), expected);
  // The text file is refused with the dump's own message, and gives no
  // archive.
  EXPECT_NE(reporter.text().find("notes.txt"), std::string::npos) << reporter.text();
  EXPECT_FALSE(std::filesystem::exists(dir / "notes.sds"));
  // Two files handled well do not hide the refused third one: the outcome covers the whole call.
  EXPECT_EQ(reporter.outcome(), Outcome::kStopped);
  EXPECT_EQ(morvane_test::ReadFile(dir / ("city" + sep + "keep.txt")), "kept");
  // A single file means that no resource was unpacked into the old folder.
  EXPECT_EQ(morvane_test::ListFiles(dir / "city").size(), 1u);
  EXPECT_EQ(morvane_test::ReadFile(dir / "copy.sds").substr(0, 4), std::string("SDS\0", 4));

  // The map of the extracted folder packs into an archive beside the
  // folder, under a free name, with every resource.
  reporter.Clear();
  // The new archive is named after the folder city_1. city_1.sds is still free at this point, so
  // no further number is added.
  const std::string map = folder + kPathSeparator + "Stream.xml";
  HandleDroppedFiles(SystemFileSystem(), {map}, reporter);
  EXPECT_EQ(reporter.text(), "Created \"" + (dir / "city_1.sds") + "\" from \"" + map + "\"\n");
  // The first call ended as stopped, so this also relies on Clear having reset the outcome along
  // with the text.
  EXPECT_EQ(reporter.outcome(), Outcome::kDone);
  EXPECT_TRUE(std::filesystem::exists(dir / "city_1.sds"));
}

// Stands in for the real console: it gives a fixed answer about ownership and counts the waits
// instead of blocking, so the test runs without anybody at the keyboard.
class FakeConsole final : public ConsoleWindow {
 public:
  explicit FakeConsole(bool ownedAlone) : ownedAlone_(ownedAlone) {}
  bool OwnedAlone() override { return ownedAlone_; }
  void WaitForKey() override { ++waits; }
  int waits = 0;

 private:
  bool ownedAlone_;
};

std::string FinishCapture() {
  // Hands over what stdio still buffers before the captured text is read back.
  fflush(stdout);
  return GetCapturedStdout();
}

// Started without arguments in a console of its own, as by a double
// click, the program shows its usage and waits for a key; in a console it
// shares, or given an operation, it never waits.
TEST(ProgramTest, WaitsForAKeyOnlyInAConsoleOfItsOwn) {
  const struct {
    std::vector<std::string> args;
    bool ownedAlone;
    int waits;
    // The exit status does not depend on the console: the bare call gives 2 with or without a
    // wait. The missing archive also gives 2 but causes no wait, since an operation was given.
    int status;
  } cases[] = {
      {{"morvane"}, true, 1, 2},
      {{"morvane"}, false, 0, 2},
      {{"morvane", "--version"}, true, 0, 0},
      {{"morvane", "l", "missing.sds"}, true, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + (c.ownedAlone ? " alone" : " shared"));
    std::vector<char*> argv = ArgumentList(c.args);
    FakeConsole console(c.ownedAlone);
    CaptureStdout();
    int status =
        RunProgram(static_cast<int>(c.args.size()), argv.data(), SystemFileSystem(), console);
    std::string out = FinishCapture();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(console.waits, c.waits);
    // True when the output ends with the prompt. sizeof counts the closing zero of the literal,
    // hence the - 1. The length is tested first because the subtraction would wrap around on a
    // shorter output, and compare throws when its start lies past the end.
    bool asked =
        out.size() >= sizeof(kPressAnyKey) - 1 &&
        out.compare(out.size() - (sizeof(kPressAnyKey) - 1), std::string::npos, kPressAnyKey) == 0;
    EXPECT_EQ(asked, c.waits == 1) << out;
  }
}

}  // namespace
}  // namespace morvane
