#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/system_file_system.h"
#include "support/run_tool.h"

namespace morvane {
namespace {

TEST(PlatformTest, PathRootsAreWhatDotDotNeverLeaves) {
  const struct {
    const char* path;
    size_t posix;
    size_t windows;
  } cases[] = {
      {"", 0, 0},
      {"a/b", 0, 0},
      {"/a/b", 1, 1},
      {"\\a", 0, 1},
      {"C:", 0, 2},
      {"C:x", 0, 2},
      {"C:\\x", 0, 3},
      {"C:/x", 0, 3},
      {"\\\\server\\share\\x", 0, 15},
      {"//server/share", 1, 14},
      {"\\\\?\\C:\\x", 0, 7},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(PathRootLength(c.path), c.windows) << c.path;
#else
    EXPECT_EQ(PathRootLength(c.path), c.posix) << c.path;
#endif
  }
}

TEST(PlatformTest, SeparatorsAndAbsolutePaths) {
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_TRUE(IsAbsolutePath("/x"));
  EXPECT_FALSE(IsAbsolutePath("x/y"));
#ifdef _WIN32
  EXPECT_TRUE(IsPathSeparator('\\'));
  for (const char* path : {"\\x", "C:\\x", "c:x", "\\\\server\\share"}) {
    EXPECT_TRUE(IsAbsolutePath(path)) << path;
  }
  EXPECT_EQ(NativePath("a/b\\c"), "a\\b\\c");
#else
  EXPECT_FALSE(IsPathSeparator('\\'));
  EXPECT_FALSE(IsAbsolutePath("C:\\x"));
  EXPECT_EQ(NativePath("a/b\\c"), "a/b/c");
#endif
}

// Names that differ in case only are one file on Windows, two here.
TEST(PlatformTest, FileNameKeysFollowTheFileSystemsIdeaOfCase) {
#ifdef _WIN32
  EXPECT_EQ(FileNameKey("tex.dds"), FileNameKey("TEX.DDS"));
  EXPECT_EQ(FileNameKey("\xC3\xA9t\xC3\xA9.img"),
            FileNameKey("\xC3\x89T\xC3\x89.IMG"));  // été, ÉTÉ
#else
  EXPECT_NE(FileNameKey("tex.dds"), FileNameKey("TEX.DDS"));
#endif
  EXPECT_NE(FileNameKey("tex.dds"), FileNameKey("tex_1.dds"));
}

// Windows names are UTF-16: a name that is not valid UTF-8 has no spelling
// there and cannot be opened, as any other file that cannot be opened.
TEST(PlatformTest, FileNamesAreMeasuredInTheUnitsOfTheFileSystem) {
  const std::string name = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, é, €, a face
#ifdef _WIN32
  EXPECT_EQ(FileNameLength(name.data(), name.size()), 5u);  // UTF-16 units
#else
  EXPECT_EQ(FileNameLength(name.data(), name.size()), 10u);  // bytes
#endif
  EXPECT_EQ(kLongestFileName, 255u);
}

TEST(PlatformTest, ANameThatIsNotUtf8CannotBeOpenedOnWindows) {
#ifdef _WIN32
  morvane_test::TempDir dir;
  std::string bad = dir / "bad\xFF.bin";
  FileSystem& files = SystemFileSystem();
  EXPECT_FALSE(files.CreateWritable(bad, WriteMode::kBinary).ok());
  EXPECT_FALSE(files.OpenForReading(bad).ok());
  EXPECT_FALSE(files.IsRegularFile(bad));
  EXPECT_FALSE(files.CreateFolder(dir / "sub\xC3").ok());
  EXPECT_TRUE(morvane_test::ListFiles(dir.path()).empty());
#else
  GTEST_SKIP() << "Linux names are bytes: any of them can be opened";
#endif
}

}  // namespace
}  // namespace morvane
