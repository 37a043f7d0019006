/*
 * Runs both copy directions with sizes below, at and just above one buffer, and with sources that
 * end early. Each case checks the result together with the bytes that arrived. Extraction must
 * also use up its payload on failure, so that the stream stands where the payload ends.
 */
#include "resource_io/copy.h"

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

// The i / 251 term keeps the pattern from repeating every 256 bytes, which i * 7 alone would do:
// byte 0 is 0 and byte 256 is 1. A piece copied from the wrong place therefore shows.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

class CopyTest : public ::testing::Test {
 protected:
  // An assertion here keeps the test body from running without a buffer.
  void SetUp() override { ASSERT_TRUE(buffer_.Allocate()); }
  CopyBuffer buffer_;
  TempDir dir_;
};

// With kCopyBufferSize - 3 bytes available the first piece already falls short, and the 5 bytes
// after it are skipped, not read.
TEST_F(CopyTest, CopyToFileWritesOnlyTheBytesThePayloadDelivered) {
  // Sizes around the one-piece limit; the stream holds `available` bytes.
  const struct {
    uint32_t count;
    size_t available;
    CopyResult result;
  } cases[] = {
      {0, 10, CopyResult::kComplete},
      {kCopyBufferSize + 5, kCopyBufferSize + 5, CopyResult::kComplete},
      {kCopyBufferSize + 5, kCopyBufferSize - 3, CopyResult::kSourceShort},
      {100, 40, CopyResult::kSourceShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Bytes source = Pattern(c.available);
    MemoryStream stream(source);
    PayloadReader payload(&stream, c.count);
    File file;
    ASSERT_TRUE(file.Open(SystemFileSystem(), (dir_ / "out.bin").c_str(), "wb"));
    EXPECT_EQ(CopyToFile(c.count, &file, &payload, &buffer_), c.result);
    // Closed before the file is read back, so that the comparison sees the finished file.
    ASSERT_TRUE(file.Close());
    size_t expected = std::min<size_t>(c.count, c.available);
    EXPECT_EQ(ReadFile(dir_ / "out.bin"), std::string(source.begin(), source.begin() + expected));
    // The payload is used up in the short cases too.
    EXPECT_EQ(payload.remaining(), 0u);
  }
}

// The write of the first piece fails, so the second piece is passed over by Skip alone.
TEST_F(CopyTest, CopyToFileConsumesThePayloadWhenTheFileRefusesBytes) {
  MemoryStream stream(Pattern(3 * kCopyBufferSize));
  PayloadReader payload(&stream, 2 * kCopyBufferSize);
  // Full after half a buffer.
  File full;
  full.Adopt(
      std::unique_ptr<WritableFile>(new morvane_test::MemoryWritableFile(0, kCopyBufferSize / 2)));
  EXPECT_EQ(CopyToFile(2 * kCopyBufferSize, &full, &payload, &buffer_), CopyResult::kWriteFailed);
  EXPECT_EQ(payload.remaining(), 0u);
  // The stream holds a third buffer beyond the payload, which must stay unread.
  EXPECT_EQ(stream.Position(), 2 * kCopyBufferSize);
}

// A file of exactly kCopyBufferSize bytes fills the first piece, and the one byte still wanted
// then reads as 0 bytes: kSourceShort with the whole file written.
TEST_F(CopyTest, CopyFromFileStopsAtAShortReadWithOnlyTheBytesRead) {
  const struct {
    uint32_t count;
    size_t fileSize;
    CopyResult result;
  } cases[] = {
      {0, 0, CopyResult::kComplete},
      {kCopyBufferSize + 1, kCopyBufferSize + 1, CopyResult::kComplete},
      {kCopyBufferSize + 1, kCopyBufferSize, CopyResult::kSourceShort},
      {50, 20, CopyResult::kSourceShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Bytes source = Pattern(c.fileSize);
    WriteFile(dir_ / "in.bin", source);
    File file;
    ASSERT_TRUE(file.Open(SystemFileSystem(), (dir_ / "in.bin").c_str(), "rb"));
    MemoryStreamWriter stream;
    EXPECT_EQ(CopyFromFile(c.count, &file, &stream, &buffer_), c.result);
    size_t expected = std::min<size_t>(c.count, c.fileSize);
    EXPECT_EQ(stream.written(), Bytes(source.begin(), source.begin() + expected));
  }
}

}  // namespace
}  // namespace morvane
