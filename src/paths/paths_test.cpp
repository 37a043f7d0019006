#include "paths/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"

namespace morvane {
namespace {

using morvane_test::Native;
using morvane_test::TempDir;
using morvane_test::WriteFile;

TEST(PathsTest, ResolvePathTable) {
  // Names and bases around the longest path, kMaxPathLength (L) bytes.
  const size_t L = kMaxPathLength;
  const std::string nameL2(L - 2, 'n');
  const std::string baseL2 = "/" + std::string(L - 3, 'b');
  const std::string baseL1 = baseL2 + "b";
  const std::string baseL = baseL1 + "b";
  const struct {
    std::string input;
    std::string base;
    std::string resolved;
  } cases[] = {
      {"map.xml", "/a/b", "/a/b/map.xml"},
      {"map.xml", "/a/b/", "/a/b/map.xml"},
      {"", "/a/b", "/a/b"},
      {"../c", "/a/b", "/a/c"},
      {"..", "/a/b", "/a"},
      {"../../..", "/a/b", "/"},
      {"../x", "/", "/x"},
      {"../../x/../y", "/a", "/y"},
      {"./m/", "/a/b", "/a/b/m"},
      {".", "/a/b", "/a/b"},
      {"./a/./b/../c/.", "/base", "/base/a/c"},
      {"m/n/", "/", "/m/n"},
      // Names that only begin with dots are ordinary names.
      {".maps/x", "/a", "/a/.maps/x"},
      {"..x", "/a/b", "/a/b/..x"},
      {"x../.y.", "/a", "/a/x../.y."},
      // Absolute input is taken as it stands, one trailing separator dropped.
      {"/abs/map/", "/a/b", "/abs/map"},
      {"/abs/../x", "/a/b", "/abs/../x"},
      {"/", "/a/b", "/"},
      // At most L bytes: absolute input up to L - 1, a relative result
      // up to L, a base up to L - 1.
      {"/" + nameL2, "/a", "/" + nameL2},
      {"/" + nameL2 + "n", "/a", ""},
      {"y", baseL2, baseL2 + "/y"},
      {"y", baseL1, ""},
      {"y", baseL2 + "/", baseL2 + "/y"},
      {".", baseL1, baseL1},
      {".", baseL, ""},
      // The limit holds for the result, not for the input read on the way.
      {"a/../" + std::string(L - 3, 'c'), "/b", "/b/" + std::string(L - 3, 'c')},
      {"a/../" + std::string(L - 2, 'c'), "/b", ""},
      // Far past the 259 characters of the classic Windows calls.
      {std::string(300, 'd') + "/map.xml", "/a", "/a/" + std::string(300, 'd') + "/map.xml"},
  };
  // The input keeps its '/': Windows reads it as a separator too, and
  // writes its own.
  for (const auto& c : cases) {
    SCOPED_TRACE("base \"" + c.base.substr(0, 40) + "\", input \"" + c.input.substr(0, 40) + "\"");
    std::string resolved = ResolvePath(c.input.c_str(), Native(c.base));
    EXPECT_EQ(resolved, c.input[0] == '/' ? c.resolved : Native(c.resolved));
    EXPECT_LE(resolved.size(), kMaxPathLength);
  }
}

#ifdef _WIN32
// Drives and shares are roots that ".." never leaves; '/' and '\' mix.
TEST(PathsTest, ResolvePathOnWindowsKnowsDrivesAndShares) {
  const struct {
    const char* input;
    const char* base;
    const char* resolved;
  } cases[] = {
      {"..\\c", "C:\\a\\b", "C:\\a\\c"},
      {"..\\x", "C:\\", "C:\\x"},
      {"../../../x", "C:\\a", "C:\\x"},
      {"..", "C:\\", "C:\\"},
      {"m/n\\o/", "D:\\base", "D:\\base\\m\\n\\o"},
      {"../../../x", "\\\\server\\share\\a", "\\\\server\\share\\x"},
      {"..", "\\\\server\\share", "\\\\server\\share\\"},
      {"D:\\maps\\Stream.xml", "C:\\a", "D:\\maps\\Stream.xml"},
      {"D:/maps/", "C:\\a", "D:/maps"},
      {"\\rooted\\map.xml", "C:\\a", "\\rooted\\map.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("base \"") + c.base + "\", input \"" + c.input + "\"");
    EXPECT_EQ(ResolvePath(c.input, c.base), c.resolved);
  }
}
#endif

bool IsDirectory(const std::string& path) { return std::filesystem::is_directory(path); }

// Runs `body` with `directory` as the current directory, then goes back.
template <typename Body>
void InDirectory(const std::string& directory, Body body) {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  body();
  std::filesystem::current_path(previous);
}

TEST(PathsTest, CreateOutputDirectoriesMakesEveryFolderAlongThePath) {
  TempDir dir;
  const struct {
    const char* outputPath;  // relative to the temporary folder
    const char* folder;      // innermost folder that must exist afterwards
    bool made;               // the output folder itself is new
  } cases[] = {
      {"out/a/b", "out/a/b", true},  {"trail/", "trail", true},
      {"deep/er/", "deep/er", true}, {"twice//sep", "twice/sep", true},
      {"out/a/c", "out/a/c", true},  // beside folders that exist already
      {"out/a/b", "out/a/b", false}, {"trail/", "trail", false},
      {"out/a", "out/a", false},
  };
  InDirectory(dir.path(), [&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.outputPath);
      EXPECT_EQ(CreateOutputDirectories(SystemFileSystem(), c.outputPath), c.made);
      EXPECT_TRUE(IsDirectory(c.folder));
    }
  });
  // A leading separator names the path from the root.
  std::string absolute = dir / "lead/x";
  ASSERT_TRUE(IsAbsolutePath(absolute.c_str()));
  EXPECT_TRUE(CreateOutputDirectories(SystemFileSystem(), absolute.c_str()));
  EXPECT_TRUE(IsDirectory(absolute));
  // An existing folder is no error.
  EXPECT_FALSE(CreateOutputDirectories(SystemFileSystem(), absolute.c_str()));
  EXPECT_TRUE(IsDirectory(absolute));
}

TEST(PathsTest, CreateOutputDirectoriesIgnoresFailures) {
  TempDir dir;
  WriteFile(dir / "file", std::string("not a folder"));
  EXPECT_FALSE(CreateOutputDirectories(SystemFileSystem(), (dir / "file/sub").c_str()));
  EXPECT_FALSE(IsDirectory(dir / "file/sub"));
  EXPECT_FALSE(CreateOutputDirectories(SystemFileSystem(), ""));
  EXPECT_FALSE(CreateOutputDirectories(SystemFileSystem(), "/"));
}

}  // namespace
}  // namespace morvane
