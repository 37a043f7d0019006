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
    Result<FileReader> opened = FileReader::Open(SystemFileSystem(), dir / "in.bin");
    ASSERT_TRUE(opened.ok());
    FileReader& file = opened.value();
    EXPECT_EQ(file.Size().value(), bytes.size());
    Bytes read;
    Bytes buffer(piece);
    size_t count;
    while ((count = file.Read(buffer.data(), piece)) > 0) {
      read.insert(read.end(), buffer.begin(), buffer.begin() + count);
      EXPECT_EQ(file.Position(), read.size());
    }
    EXPECT_TRUE(read == bytes);
    EXPECT_TRUE(file.ReadExact(buffer.data(), 1).IsCorruption());  // the file has ended
  }
}

TEST(FileTest, SeeksMoveTheReadingPosition) {
  TempDir dir;
  const Bytes bytes = RandomBytes(100000, 6);
  morvane_test::WriteFile(dir / "in.bin", bytes);
  Result<FileReader> opened = FileReader::Open(SystemFileSystem(), dir / "in.bin");
  ASSERT_TRUE(opened.ok());
  FileReader& file = opened.value();
  uint8_t byte = 0;
  // Back and forth across the buffered piece, and to the last byte.
  for (uint64_t position : {70000u, 2u, 99999u, 5u, 65542u}) {
    SCOPED_TRACE(position);
    file.SeekTo(position);
    EXPECT_EQ(file.Position(), position);
    ASSERT_TRUE(file.ReadExact(&byte, 1).ok());
    EXPECT_EQ(byte, bytes[static_cast<size_t>(position)]);
  }
  // Past the end a seek succeeds and a read finds nothing, as with a C
  // library stream.
  file.SeekTo(200000);
  EXPECT_EQ(file.Read(&byte, 1), 0u);
}

TEST(FileTest, PositionedReadsAnswerFromAnyOffset) {
  TempDir dir;
  const Bytes bytes = RandomBytes(5000, 7);
  morvane_test::WriteFile(dir / "in.bin", bytes);
  std::unique_ptr<RandomAccessFile> file =
      std::move(SystemFileSystem().OpenForReading(dir / "in.bin")).value();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size().value(), 5000u);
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
  Result<FileWriter> created = FileWriter::Create(SystemFileSystem(), dir / "out.bin");
  ASSERT_TRUE(created.ok());
  FileWriter& file = created.value();
  ASSERT_TRUE(file.Write("ab", 2).ok());
  ASSERT_TRUE(file.SeekTo(file.Position() + 3).ok());
  EXPECT_EQ(file.Position(), 5u);
  ASSERT_TRUE(file.Write("cd", 2).ok());
  ASSERT_TRUE(file.SeekTo(1).ok());
  ASSERT_TRUE(file.Write("X", 1).ok());
  EXPECT_TRUE(file.Flush().ok());
  EXPECT_TRUE(file.Close().ok());
  EXPECT_EQ(morvane_test::ReadFile(dir / "out.bin"), std::string("aX\0\0\0cd", 7));
  EXPECT_FALSE(file.Write("e", 1).ok());  // closed
  EXPECT_TRUE(
      FileWriter::Create(SystemFileSystem(), dir / "no/such/folder/x").status().IsNotFound());
}

// A file that refused bytes once says so at Flush and at Close.
TEST(FileTest, AFailedWriteIsReportedUntilTheEnd) {
  FileWriter file(std::unique_ptr<WritableFile>(new morvane_test::MemoryWritableFile(0, 4)));
  EXPECT_TRUE(file.Write("abc", 3).ok());
  EXPECT_TRUE(file.Write("de", 2).IsNoSpace());
  EXPECT_TRUE(file.SeekTo(0).ok());
  EXPECT_TRUE(file.Write("x", 1).ok());
  EXPECT_TRUE(file.Flush().IsNoSpace());
  EXPECT_TRUE(file.Close().IsNoSpace());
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
