#include "resources/extraction_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault_injecting_file_system.h"
#include "platform/platform.h"
#include "platform/system_file_system.h"
#include "resources/kind_support.h"
#include "settings/paths.h"
#include "support/memory_file.h"
#include "support/memory_stream.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::ListEntries;
using morvane_test::ListFiles;
using morvane_test::MemoryStream;
using morvane_test::ReadFile;
using morvane_test::TempDir;
using morvane_test::ToBytes;

// One extraction run's output side, writing into <temp>/out.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(buffer_.Allocate().ok());
    folder_ = dir_ / "out";
    ASSERT_TRUE(std::filesystem::create_directory(folder_));
    context_.outputPath = folder_.c_str();
    names_.Reserve("Stream.xml");
  }

  // Prepares `name` and writes `content` through it, as an extractor does.
  // Returns what was reported; the payload must be consumed either way. A
  // new name loses nothing; every other message leaves the file out.
  std::string Extract(const std::string& name, const std::string& content,
                      OutputFile* output = nullptr) {
    MemoryStream stream(ToBytes(content));
    PayloadReader payload(&stream, static_cast<uint32_t>(content.size()));
    reporter_.Clear();
    OutputFile prepared = PrepareOutputFile(context_, name);
    WriteOutputFile(context_, prepared, &payload, static_cast<uint32_t>(content.size()));
    std::string printed = reporter_.text();
    bool losesNothing = printed.empty() || printed.rfind("Duplicate file name", 0) == 0 ||
                        printed.rfind("File name", 0) == 0;
    EXPECT_EQ(reporter_.outcome(), losesNothing ? Outcome::kDone : Outcome::kLeftOut) << printed;
    EXPECT_EQ(payload.remaining(), 0u);
    EXPECT_EQ(stream.Position(), content.size());
    if (output != nullptr) *output = prepared;
    return printed;
  }

  TempDir dir_;
  std::string folder_;
  RecordingReporter reporter_;
  ArchiveReader archive_{nullptr};  // never opened
  CopyBuffer buffer_;
  OutputNames names_;
  FaultInjectingFileSystem files_{SystemFileSystem()};  // fails nothing unless told
  ExtractionContext context_{nullptr, nullptr, files_,    archive_, nullptr,
                             buffer_, names_,  reporter_, ""};
};

TEST_F(OutputFileTest, NamesThatCouldLeaveTheFolderAreRefused) {
  for (const char* name : {"../evil.bin", "a/../../evil.bin", "..\\evil.bin", "sub\\..\\x",
                           "sub/../../x/y.bin", "/etc/evil.bin", "\\evil\\x.bin"}) {
    OutputFile output;
    EXPECT_EQ(Extract(name, "secret", &output),
              std::string("Refusing unsafe file name \"") + name + "\"!\n");
    EXPECT_TRUE(output.refused());
    EXPECT_TRUE(output.unsafe);
    EXPECT_EQ(output.name, name);
  }
  // Not even the folders of a refused name are created.
  EXPECT_EQ(ListEntries(dir_.path()), std::vector<std::string>{"out"});
  EXPECT_EQ(ListEntries(folder_), std::vector<std::string>());
}

TEST_F(OutputFileTest, ANameUsedBeforeInTheRunGetsTheFirstFreeNumber) {
  OutputFile output;
  EXPECT_EQ(Extract("tex.dds", "one"), "");
  EXPECT_EQ(Extract("tex.dds", "two", &output),
            "Duplicate file name \"tex.dds\", saved as \"tex_1.dds\"!\n");
  EXPECT_TRUE(output.renamed);
  EXPECT_EQ(output.name, "tex_1.dds");
  EXPECT_EQ(Extract("./tex.dds", "three"),
            "Duplicate file name \"./tex.dds\", saved as \"./tex_2.dds\"!\n");
  EXPECT_EQ(Extract("Stream.xml", "four"),
            "Duplicate file name \"Stream.xml\", saved as \"Stream_1.xml\"!\n");
#ifdef _WIN32
  // Windows takes names that differ in case only for one file: the first
  // would be overwritten.
  EXPECT_EQ(Extract("TEX.dds", "five"),
            "Duplicate file name \"TEX.dds\", saved as \"TEX_3.dds\"!\n");
  EXPECT_EQ(ListFiles(folder_), (std::vector<std::string>{"Stream_1.xml", "TEX_3.dds", "tex.dds",
                                                          "tex_1.dds", "tex_2.dds"}));
#else
  EXPECT_EQ(Extract("TEX.dds", "five"), "");
  EXPECT_EQ(ListFiles(folder_), (std::vector<std::string>{"Stream_1.xml", "TEX.dds", "tex.dds",
                                                          "tex_1.dds", "tex_2.dds"}));
#endif
  EXPECT_EQ(ReadFile(folder_ + "/tex.dds"), "one");
  EXPECT_EQ(ReadFile(folder_ + "/tex_1.dds"), "two");
  EXPECT_EQ(ReadFile(folder_ + "/tex_2.dds"), "three");
}

// Slashes and backslashes lead into subfolders, which are created inside
// the output folder as needed; the record keeps the name as it was given.
TEST_F(OutputFileTest, FoldersOfANameAreCreatedInsideTheOutputFolder) {
  ASSERT_TRUE(std::filesystem::create_directory(folder_ + "/sub"));
  EXPECT_EQ(Extract("sub\\a.bin", "in sub"), "");
  EXPECT_EQ(ReadFile(folder_ + "/sub/a.bin"), "in sub");
  EXPECT_EQ(Extract("sub/a.bin", "again"),
            "Duplicate file name \"sub/a.bin\", saved as \"sub/a_1.bin\"!\n");
  OutputFile output;
  EXPECT_EQ(Extract("new\\b.bin", "made", &output), "");
  EXPECT_EQ(output.recordPath, "new\\b.bin");
  EXPECT_EQ(Extract("x/./y//z\\c.bin", "deep"), "");
  EXPECT_EQ(ListFiles(folder_),
            (std::vector<std::string>{"new/b.bin", "sub/a.bin", "sub/a_1.bin", "x/y/z/c.bin"}));
  // A path through a file of the run takes a free folder name.
  EXPECT_EQ(Extract("sub/a.bin/c.bin", "kept"),
            "Duplicate file name \"sub/a.bin/c.bin\", saved as \"sub/a_2.bin/c.bin\"!\n");
  EXPECT_EQ(ReadFile(folder_ + "/sub/a.bin"), "in sub");
  EXPECT_EQ(ReadFile(folder_ + "/sub/a_2.bin/c.bin"), "kept");
  // So does one through a file that stood there before the run.
  morvane_test::WriteFile(folder_ + "/earlier", "earlier");
  EXPECT_EQ(Extract("earlier/d.bin", "kept too", &output),
            "Duplicate file name \"earlier/d.bin\", saved as \"earlier_1/d.bin\"!\n");
  EXPECT_EQ(output.recordPath, "earlier_1/d.bin");
  EXPECT_EQ(ReadFile(folder_ + "/earlier"), "earlier");
  EXPECT_EQ(ReadFile(folder_ + "/earlier_1/d.bin"), "kept too");
  // A file where the run made a folder takes a free name.
  EXPECT_EQ(Extract("x/y", "file", &output), "Duplicate file name \"x/y\", saved as \"x/y_1\"!\n");
  EXPECT_EQ(ReadFile(folder_ + "/x/y_1"), "file");
}

// The stream map (reserved in SetUp) is written only after every resource:
// a folder made in its place would make it fail. A name through it takes a
// free folder name, and the record names the file written.
TEST_F(OutputFileTest, AFolderWhereAFileOfTheRunIsToStandTakesAFreeName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Stream.xml/a.dds", "Stream_1.xml/a.dds"},
      {"Stream.xml\\x\\b.bin", "Stream_1.xml\\x\\b.bin"},
      {"./Stream.xml//c", "./Stream_1.xml//c"},
  };
  for (const auto& c : cases) {
    OutputFile output;
    EXPECT_EQ(Extract(c.first, c.first, &output), std::string("Duplicate file name \"") + c.first +
                                                      "\", saved as \"" + c.second + "\"!\n");
    EXPECT_EQ(output.recordPath, c.second);
    EXPECT_EQ(ReadFile(folder_ + "/" + NativePath(c.second)), c.first);
  }
  EXPECT_EQ(ListFiles(folder_), (std::vector<std::string>{"Stream_1.xml/a.dds", "Stream_1.xml/c",
                                                          "Stream_1.xml/x/b.bin"}));
  // A name beside it is made as usual.
  EXPECT_EQ(Extract("Stream.xml.d/a.dds", "kept"), "");
  EXPECT_EQ(ReadFile(folder_ + "/Stream.xml.d/a.dds"), "kept");
}

TEST_F(OutputFileTest, AFolderThatCannotBeCreatedLeavesTheFileUnopened) {
  files_.Fail(FaultyCall::kCreateFolder, 0, "locked");
  EXPECT_EQ(Extract("locked/x.bin", "lost"),
            "Unable to open \"" + morvane_test::Native(folder_ + "/locked/x.bin") + "\"!\n");
  EXPECT_EQ(ListEntries(folder_), std::vector<std::string>());
}

// Stored names that one file system holds and the other cannot, with the
// files and stream map records they give. Windows saves a name it cannot
// hold under one it can (a device name, a reserved character, a trailing
// dot or blank) and refuses drive, share and device prefixes as it refuses
// "..": nothing is lost and nothing leaves the folder.
TEST_F(OutputFileTest, NamesThatWindowsCannotHoldAreSavedUnderOnesItCan) {
  const struct {
    const char* name;
    const char* posix;    // the file and record here; nullptr: refused
    const char* windows;  // the file and record on Windows; nullptr: refused
  } cases[] = {
      {"NUL.img", "NUL.img", "NUL_.img"},
      {"nul", "nul", "nul_"},
      {"Con.tar.gz", "Con.tar.gz", "Con_.tar.gz"},
      {"COM1.txt", "COM1.txt", "COM1_.txt"},
      {"lpt9", "lpt9", "lpt9_"},
      {"CONOUT$", "CONOUT$", "CONOUT$_"},
      {"AUX .dds", "AUX .dds", "AUX _.dds"},
      {"COM10.txt", "COM10.txt", "COM10.txt"},
      {"nullity.img", "nullity.img", "nullity.img"},
      {"tex:alt.dds", "tex:alt.dds", "tex_alt.dds"},
      {"what?*.bin", "what?*.bin", "what__.bin"},
      {"q\"<>|.bin", "q\"<>|.bin", "q____.bin"},
      {"tab\tname", "tab\tname", "tab_name"},
      {"trail.", "trail.", "trail_"},
      {"blank ", "blank ", "blank_"},
      {"dots...", "dots...", "dots___"},
      {"dir./x.bin", "dir./x.bin", "dir_/x.bin"},
      {"sub\\PRN", "sub\\PRN", "sub\\PRN_"},
      {"mixed/a\\b.bin", "mixed/a\\b.bin", "mixed/a\\b.bin"},
      {"C:x.bin", "C:x.bin", nullptr},
      {"C:\\x.bin", "C:\\x.bin", nullptr},
      {"\\\\server\\share\\x.bin", nullptr, nullptr},
      {"\\\\?\\C:\\x.bin", nullptr, nullptr},
      {"\\\\.\\PhysicalDrive0", nullptr, nullptr},
      {"//server/share/x.bin", nullptr, nullptr},
      {"sub\\..\\..\\x.bin", nullptr, nullptr},
  };
  size_t extracted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    const char* expected = c.windows;
#else
    const char* expected = c.posix;
#endif
    if (expected != nullptr) ++extracted;
    OutputFile output;
    std::string printed = Extract(c.name, "bytes", &output);
    if (expected == nullptr) {
      EXPECT_EQ(printed, std::string("Refusing unsafe file name \"") + c.name + "\"!\n");
      EXPECT_TRUE(output.unsafe);
      continue;
    }
    std::string message = std::string("File name \"") + c.name +
                          "\" cannot be used on Windows, saved as \"" + expected + "\"!\n";
    EXPECT_EQ(printed, std::string(c.name) == expected ? "" : message);
    EXPECT_EQ(output.recordPath, expected);
    EXPECT_EQ(ReadFile(folder_ + morvane_test::kSeparator + NativePath(expected)), "bytes");
  }
  EXPECT_EQ(ListFiles(folder_).size(), extracted);
}

// Under -k a stored name is the file's path wherever extraction takes it as
// it stands; every other name keeps the one it has without -k ("other"), so
// that nothing is refused that was extracted before.
TEST_F(OutputFileTest, KeptNamesArePathsWhereExtractionTakesThemUnchanged) {
  const std::string tooLongPart(300, 'p');
  std::string tooLongPath;
  while (folder_.size() + 1 + tooLongPath.size() <= kMaxPathLength) tooLongPath += "l/";
  tooLongPath += "x.bin";
  const struct {
    std::string stored;
    std::string posix;    // the wanted name here
    std::string windows;  // the wanted name on Windows
  } cases[] = {
      {"scripts/city/main.lua", "scripts/city/main.lua", "scripts/city/main.lua"},
      {"/tables/t_08.tbl", "tables/t_08.tbl", "tables/t_08.tbl"},
      {"\\textures\\city\\a.dds", "textures\\city\\a.dds", "textures\\city\\a.dds"},
      {"plain", "plain", "plain"},
      {"a/./b//c", "a/./b//c", "a/./b//c"},
      {"x..y/..z", "x..y/..z", "x..y/..z"},
      // Cut to fit by the output names, as any name.
      {tooLongPart + "/f", tooLongPart + "/f", tooLongPart + "/f"},
      // One separator dropped: a second one leaves an absolute name.
      {"//server/share/x", "other", "other"},
      {"/", "other", "other"},
      {"", "other", "other"},
      {"../up", "other", "other"},
      {"a/../../up", "other", "other"},
      {"a\\..\\up", "other", "other"},
      {"/a/..", "other", "other"},
      {"dir/", "other", "other"},
      {"dir/.", "other", "other"},
      {"C:\\x.bin", "C:\\x.bin", "other"},
      {"NUL.img", "NUL.img", "other"},
      {"sub/COM1.txt", "sub/COM1.txt", "other"},
      {"what?.bin", "what?.bin", "other"},
      {"trail.", "trail.", "other"},
      {"bad\xff.bin", "other", "other"},
      {"caf\xc3\xa9/\xe2\x82\xac.bin", "caf\xc3\xa9/\xe2\x82\xac.bin",
       "caf\xc3\xa9/\xe2\x82\xac.bin"},
      {tooLongPath, "other", "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.substr(0, 80));
#ifdef _WIN32
    const std::string& expected = c.windows;
#else
    const std::string& expected = c.posix;
#endif
    context_.keepNames = true;
    EXPECT_EQ(WantedName(context_, c.stored, "other"), expected);
    context_.keepNames = false;
    EXPECT_EQ(WantedName(context_, c.stored, "other"), "other");
  }
}

TEST_F(OutputFileTest, RecordsSeenFromAMapInASubfolderClimbBackFirst) {
  context_.recordPrefix = "../../";
  OutputFile output;
  EXPECT_EQ(Extract("tex.dds", "one", &output), "");
  EXPECT_EQ(output.name, "tex.dds");
  EXPECT_EQ(output.recordPath, "../../tex.dds");
  EXPECT_EQ(Extract("tex.dds", "two", &output),
            "Duplicate file name \"tex.dds\", saved as \"tex_1.dds\"!\n");
  EXPECT_EQ(output.recordPath, "../../tex_1.dds");
}

// A stored name that ends in "/" (or is empty, or ".") names no file: it
// is saved under the first free "_<n>" in its folder.
TEST_F(OutputFileTest, ANameOfAFolderIsSavedUnderAFreeName) {
  ASSERT_TRUE(std::filesystem::create_directory(folder_ + "/sub"));
  const std::pair<const char*, const char*> cases[] = {
      {"", "_1"}, {"", "_2"}, {"sub/", "sub/_1"}, {"sub\\", "sub\\_2"}, {".", "_3"}, {"_1", "_1_1"},
  };
  for (const auto& c : cases) {
    OutputFile output;
    EXPECT_EQ(Extract(c.first, c.second, &output), std::string("Duplicate file name \"") + c.first +
                                                       "\", saved as \"" + c.second + "\"!\n");
    EXPECT_TRUE(output.renamed);
    EXPECT_EQ(output.recordPath, c.second);
  }
  EXPECT_EQ(ListFiles(folder_),
            (std::vector<std::string>{"_1", "_1_1", "_2", "_3", "sub/_1", "sub/_2"}));
  EXPECT_EQ(ReadFile(folder_ + "/sub/_2"), "sub\\_2");
}

TEST_F(OutputFileTest, APathTooLongToFormIsRefusedWhole) {
  // Far past the 259 characters of the classic Windows calls, in folders.
  const std::string folder(120, 'f');
  const std::string fits = folder + "/" + folder + "/" + std::string(100, 'n');
  EXPECT_EQ(Extract(fits, "fits"), "");
  EXPECT_EQ(ReadFile(folder_ + "/" + fits), "fits");
  // Past the system's longest path: refused, shown by its first 200
  // bytes, nothing made for it.
  std::string longer;
  while (folder_.size() + 1 + longer.size() <= kMaxPathLength) longer += "l/";
  longer += "x.bin";
  const std::string shown = morvane_test::Native(folder_ + "/" + longer).substr(0, 200);
  EXPECT_EQ(Extract(longer, "too long"), "Path \"" + shown + "\" is longer than " +
                                             std::to_string(kMaxPathLength) + " characters!\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/l"));
  // A refused name is not used up.
  EXPECT_EQ(Extract("short", "short"), "");
  EXPECT_EQ(ReadFile(folder_ + "/short"), "short");
}

// The message shows no half of a character.
TEST_F(OutputFileTest, ATooLongPathIsShownByWholeCharacters) {
  std::string longer = std::string(200 - folder_.size() - 2, 'a') + "\xC3\xA9";
  while (folder_.size() + 1 + longer.size() <= kMaxPathLength) longer += "/\xC3\xA9";
  const std::string shown = morvane_test::Native(folder_ + "/" + longer).substr(0, 199);
  EXPECT_EQ(Extract(longer, "too long"), "Path \"" + shown + "\" is longer than " +
                                             std::to_string(kMaxPathLength) + " characters!\n");
}

TEST_F(OutputFileTest, AFileThatCannotTakeItsBytesIsReported) {
  files_.Fail(FaultyCall::kWrite, 0, "full.bin");
  std::string big(70000, 'b');
  EXPECT_EQ(Extract("full.bin", big),
            "Unable to write \"" + folder_ + kPathSeparator + "full.bin\"!\n");
}

}  // namespace
}  // namespace morvane
