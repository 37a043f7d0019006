#include "platform/file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/system_file_system.h"
#include "support/memory_file.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::RandomBytes;
using morvane_test::TempDir;

// Reads of every size, also across the pieces File buffers, deliver the
// file's bytes in order, and the position follows them.
TEST(FileTest, SequentialReadsDeliverTheFileWhateverTheirSizes) {
  TempDir dir;
  const Bytes bytes = RandomBytes(300000, 5);
  morvane_test::WriteFile(dir / "in.bin", bytes);
  for (size_t piece : {1u, 7u, 4096u, 65535u, 65536u, 65537u, 200000u}) {
    SCOPED_TRACE(piece);
    File file;
    ASSERT_TRUE(file.Open(SystemFileSystem(), (dir / "in.bin").c_str(), "rb"));
    EXPECT_EQ(file.Size(), static_cast<int64_t>(bytes.size()));
    Bytes read;
    Bytes buffer(piece);
    size_t count;
    while ((count = file.Read(buffer.data(), piece)) > 0) {
      read.insert(read.end(), buffer.begin(), buffer.begin() + count);
      EXPECT_EQ(file.Tell(), static_cast<int64_t>(read.size()));
    }
    EXPECT_TRUE(read == bytes);
    EXPECT_FALSE(file.ReadExact(buffer.data(), 1));
  }
}

TEST(FileTest, SeeksMoveTheReadingPosition) {
  TempDir dir;
  const Bytes bytes = RandomBytes(100000, 6);
  morvane_test::WriteFile(dir / "in.bin", bytes);
  File file;
  ASSERT_TRUE(file.Open(SystemFileSystem(), (dir / "in.bin").c_str(), "rb"));
  uint8_t byte = 0;
  const struct {
    int64_t offset;
    File::Origin origin;
    int64_t position;
  } seeks[] = {
      {70000, File::kFromStart, 70000},   {-69999, File::kFromCurrent, 2},
      {-1, File::kFromEnd, 99999},        {5, File::kFromStart, 5},
      {65536, File::kFromCurrent, 65542},
  };
  for (const auto& seek : seeks) {
    SCOPED_TRACE(seek.position);
    ASSERT_TRUE(file.Seek(seek.offset, seek.origin));
    EXPECT_EQ(file.Tell(), seek.position);
    ASSERT_TRUE(file.ReadExact(&byte, 1));
    EXPECT_EQ(byte, bytes[static_cast<size_t>(seek.position)]);
  }
  EXPECT_FALSE(file.Seek(-1, File::kFromStart));
  // Past the end a seek succeeds and a read finds nothing, as with a C
  // library stream.
  ASSERT_TRUE(file.Seek(200000, File::kFromStart));
  EXPECT_EQ(file.Read(&byte, 1), 0u);
}

TEST(FileTest, PositionedReadsAnswerFromAnyOffset) {
  TempDir dir;
  const Bytes bytes = RandomBytes(5000, 7);
  morvane_test::WriteFile(dir / "in.bin", bytes);
  std::unique_ptr<RandomAccessFile> file =
      std::move(SystemFileSystem().OpenForReading(dir / "in.bin")).value();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 5000);
  uint8_t buffer[100];
  EXPECT_EQ(file->ReadAt(4990, buffer, sizeof(buffer)), 10u);  // cut by the end
  EXPECT_EQ(buffer[9], bytes[4999]);
  EXPECT_EQ(file->ReadAt(5000, buffer, sizeof(buffer)), 0u);
  EXPECT_EQ(file->ReadAt(0, buffer, sizeof(buffer)), sizeof(buffer));
  EXPECT_EQ(buffer[0], bytes[0]);
  EXPECT_TRUE(SystemFileSystem().OpenForReading(dir / "missing").status().IsNotFound());
}

// A write after a seek forward leaves a gap of zeros, as the archive's
// header body is left for Finish to fill.
TEST(FileTest, WritesGoWhereTheWritingPositionStands) {
  TempDir dir;
  File file;
  ASSERT_TRUE(file.Open(SystemFileSystem(), (dir / "out.bin").c_str(), "wb"));
  ASSERT_TRUE(file.Write("ab", 2));
  ASSERT_TRUE(file.Seek(3, File::kFromCurrent));
  EXPECT_EQ(file.Tell(), 5);
  ASSERT_TRUE(file.Write("cd", 2));
  ASSERT_TRUE(file.Seek(1, File::kFromStart));
  ASSERT_TRUE(file.Write("X", 1));
  EXPECT_TRUE(file.Flush());
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(morvane_test::ReadFile(dir / "out.bin"), std::string("aX\0\0\0cd", 7));
  EXPECT_FALSE(file.Write("e", 1));  // closed
  EXPECT_FALSE(file.Open(SystemFileSystem(), (dir / "no/such/folder/x").c_str(), "wb"));
}

// A file that refused bytes once says so at Flush and at Close.
TEST(FileTest, AFailedWriteIsReportedUntilTheEnd) {
  File file;
  file.Adopt(std::unique_ptr<WritableFile>(new morvane_test::MemoryWritableFile(0, 4)));
  EXPECT_TRUE(file.Write("abc", 3));
  EXPECT_FALSE(file.Write("de", 2));
  EXPECT_TRUE(file.Seek(0, File::kFromStart));
  EXPECT_TRUE(file.Write("x", 1));
  EXPECT_FALSE(file.Flush());
  EXPECT_FALSE(file.Close());
}

TEST(PlatformTest, PathInFolderJoinsRelativePathsOnly) {
  // The separator put between them is the system's own.
  const std::string sep(1, kPathSeparator);
  const struct {
    std::string folder;
    std::string path;
    std::string joined;
  } cases[] = {
      {"", "a.bin", "a.bin"},
      {"/maps", "a.bin", "/maps" + sep + "a.bin"},
      {"/maps/", "a.bin", "/maps/a.bin"},
      {"/maps", "sub/../a.bin", "/maps" + sep + "sub/../a.bin"},
      {"/maps", "/abs/a.bin", "/abs/a.bin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathInFolder(c.folder, c.path), c.joined) << c.folder << " + " << c.path;
  }
}

}  // namespace
}  // namespace morvane
