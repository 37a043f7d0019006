#include "archive/chunk_reuser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "archive/chunk_writer.h"
#include "archive/deflater.h"
#include "archive/earlier_archive.h"
#include "archive/fault_listener.h"
#include "platform/memory_file_system.h"
#include "support/chunk_codings.h"
#include "support/memory_file.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::Coding;
using morvane_test::RandomBytes;
using morvane_test::SdsFixture;

// Lining up inside an earlier chunk and the bytes held for a comparison
// reach the writer only later: a failure of the writer met before must
// still be what every later call returns, or the run would go on as if
// its archive were whole.
TEST(ChunkReuserTest, AFailureOfTheWriterIsWhatEveryLaterCallReturns) {
  constexpr uint32_t kBlock = 16384;
  // One entry whose payload fills four stored chunks of random bytes.
  Bytes payload = RandomBytes(4 * kBlock - 30, 1);
  SdsFixture fixture;
  fixture.Type("Table").Entry(0, morvane_test::RegistryVersion("Table"), payload, "table");
  MemoryFileSystem files;
  files.WriteFile("earlier.sds", morvane_test::Text(fixture.Build()));
  Result<std::unique_ptr<EarlierArchive>> opened = EarlierArchive::Open(files, "earlier.sds");
  ASSERT_TRUE(opened.ok());
  EarlierArchive* earlier = opened.value().get();
  ASSERT_EQ(earlier->chunkCount(), 4u);
  Bytes stream = fixture.DataStreamBytes();

  // Room for the stream header and one chunk: the second chunk written
  // fails.
  morvane_test::MemoryWritableFile file(0, 4 + 5 + kBlock + 5 + 100);
  IgnoredFaults faults;
  Result<std::unique_ptr<ChunkWriter>> started =
      ChunkWriter::Start(&file, Coding(0.0f), 1, &faults);
  ASSERT_TRUE(started.ok());
  ChunkReuser reuser(earlier, started.value().get());
  // The first two chunks changed, so that they go to the writer.
  Bytes changed(stream.begin(), stream.begin() + 2 * kBlock);
  for (uint8_t& byte : changed) byte ^= 0x5A;
  ASSERT_TRUE(reuser.Write(changed.data(), kBlock).ok());
  Status failed = reuser.Write(changed.data() + kBlock, kBlock);
  ASSERT_FALSE(failed.ok());
  // An entry lined up inside the third chunk, and bytes equal to the
  // earlier ones up to the chunk's end.
  EXPECT_EQ(reuser.BeginEntry(2 * kBlock + 100).code(), failed.code());
  EXPECT_EQ(reuser.Write(stream.data() + 2 * kBlock + 100, kBlock - 100).code(), failed.code());
  EXPECT_EQ(reuser.Write(stream.data() + 3 * kBlock, 100).code(), failed.code());
  EXPECT_EQ(reuser.Finish().code(), failed.code());
}

}  // namespace
}  // namespace morvane
