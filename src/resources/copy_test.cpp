/*
 * Runs both copies against sources that end early, and one against a destination that fills up,
 * checking the status and what was delivered or consumed. Sizes lie around 1,048,576 so that some
 * cases need a second piece. The data stream is played from memory, while the files, apart from
 * the full one, are real ones in a temporary folder.
 */
#include "resources/copy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/system_file_system.h"
#include "support/memory_file.h"
#include "support/memory_stream.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::MemoryStream;
using morvane_test::MemoryStreamWriter;
using morvane_test::ReadFile;
using morvane_test::TempDir;
using morvane_test::WriteFile;

// Bytes 256 apart differ by 1 or 2, as the i / 251 term breaks the repeat of i * 7. Bytes one copy
// buffer apart differ by 81 or 82 modulo 256, so a repeated or swapped piece would show.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

class CopyTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running without a buffer.
  void SetUp() override { ASSERT_TRUE(buffer_.Allocate().ok()); }
  CopyBuffer buffer_;
  TempDir dir_;
};

TEST_F(CopyTest, CopyToFileWritesOnlyTheBytesThePayloadDelivered) {
  // Sizes around the one-piece limit; the stream holds `available` bytes.
  const struct {
    uint32_t count;
    size_t available;
    Status::Code result;
  } cases[] = {
      {0, 10, Status::Code::kOk},
      {kCopyBufferSize + 5, kCopyBufferSize + 5, Status::Code::kOk},
      {kCopyBufferSize + 5, kCopyBufferSize - 3, Status::Code::kCorruption},
      {100, 40, Status::Code::kCorruption},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Bytes source = Pattern(c.available);
    MemoryStream stream(source);
    // The payload claims count bytes even where the stream holds fewer, so the shortage comes from
    // the stream.
    PayloadReader payload(&stream, c.count);
    FileWriter file =
        std::move(FileWriter::Create(SystemFileSystem(), (dir_ / "out.bin").c_str())).value();
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(CopyToFile(c.count, &file, &payload, &buffer_).code(), c.result);
    ASSERT_TRUE(file.Close().ok());
    size_t expected = std::min<size_t>(c.count, c.available);
    EXPECT_EQ(ReadFile(dir_ / "out.bin"), std::string(source.begin(), source.begin() + expected));
    // With 1,048,573 of 1,048,581 bytes available, the first piece is already short and the last 5
    // bytes are skipped.
    EXPECT_EQ(payload.remaining(), 0u);
  }
}

TEST_F(CopyTest, CopyToFileConsumesThePayloadWhenTheFileRefusesBytes) {
  MemoryStream stream(Pattern(3 * kCopyBufferSize));
  PayloadReader payload(&stream, 2 * kCopyBufferSize);
  // Full after half a buffer.
  FileWriter full(
      std::unique_ptr<WritableFile>(new morvane_test::MemoryWritableFile(0, kCopyBufferSize / 2)));
  EXPECT_TRUE(CopyToFile(2 * kCopyBufferSize, &full, &payload, &buffer_).IsNoSpace());
  EXPECT_EQ(payload.remaining(), 0u);
  // One piece was read and refused, the other skipped; the stream's third buffer stays untouched.
  EXPECT_EQ(stream.Position(), 2 * kCopyBufferSize);
}

TEST_F(CopyTest, CopyFromFileStopsAtAShortReadWithOnlyTheBytesRead) {
  const struct {
    uint32_t count;
    size_t fileSize;
    Status::Code result;
  } cases[] = {
      {0, 0, Status::Code::kOk},
      {kCopyBufferSize + 1, kCopyBufferSize + 1, Status::Code::kOk},
      {kCopyBufferSize + 1, kCopyBufferSize, Status::Code::kCorruption},
      {50, 20, Status::Code::kCorruption},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Bytes source = Pattern(c.fileSize);
    WriteFile(dir_ / "in.bin", source);
    FileReader file =
        std::move(FileReader::Open(SystemFileSystem(), (dir_ / "in.bin").c_str())).value();
    ASSERT_TRUE(file.is_open());
    MemoryStreamWriter stream;
    EXPECT_EQ(CopyFromFile(c.count, &file, &stream, &buffer_).code(), c.result);
    // With a file one byte short of count, the first piece is written whole and the second reads
    // nothing.
    size_t expected = std::min<size_t>(c.count, c.fileSize);
    EXPECT_EQ(stream.written(), Bytes(source.begin(), source.begin() + expected));
  }
}

}  // namespace
}  // namespace morvane
