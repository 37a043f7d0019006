#include "archive/chunk_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/byte_order.h"
#include "archive/chunk_reader.h"
#include "archive/chunk_sink.h"
#include "platform/system_file_system.h"
#include "platform/threads.h"
#include "support/chunk_codings.h"
#include "support/memory_file.h"
#include "support/recording_faults.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::ByteWriter;
using morvane_test::Coding;
using morvane_test::Concat;
using morvane_test::DeflatedChunk;
using morvane_test::DeflatedChunkClaiming;
using morvane_test::EndMarker;
using morvane_test::RandomBytes;
using morvane_test::RecordingFaults;
using morvane_test::StoredChunk;
using morvane_test::StreamHeader;
using morvane_test::TempDir;

constexpr float kDefaultRatio = 0.899f;

Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
  return Bytes(bytes.begin() + from, bytes.begin() + to);
}

// The writer is driven through the archive that owns it; what matters is
// the block table it leaves on disk.

// Writes `data` as the whole data stream of an archive without types and
// returns the block table as it stands in the file.
Bytes WrittenBlockTable(const Bytes& data, float ratio,
                        std::optional<int> libdeflateLevel = std::nullopt) {
  TempDir dir;
  std::string path = dir / "written.sds";
  {
    RecordingFaults faults;
    ArchiveWriter archive(&faults);
    EXPECT_TRUE(
        archive.Create(SystemFileSystem(), path.c_str(), 0, nullptr, Coding(ratio, libdeflateLevel))
            .ok());
    StreamWriter* stream = archive.stream();
    if (stream == nullptr) return Bytes();
    // Odd pieces, so that chunking does not follow the caller's writes.
    for (size_t at = 0; at < data.size(); at += 1000) {
      uint32_t piece = static_cast<uint32_t>(std::min<size_t>(1000, data.size() - at));
      EXPECT_TRUE(stream->Write(data.data() + at, piece).ok());
    }
    EXPECT_TRUE(archive.Finish().ok());
    EXPECT_TRUE(archive.Commit().ok());
    EXPECT_EQ(faults.count(), 0);
  }
  Bytes file = morvane_test::ToBytes(morvane_test::ReadFile(path));
  uint32_t blockTable = LoadU32(&file[20]);
  uint32_t descriptor = LoadU32(&file[24]);
  return Slice(file, blockTable, descriptor);
}

Bytes Table(std::initializer_list<Bytes> chunks) {
  ByteWriter w;
  w.Text("UEzl").Raw(StreamHeader(16384, 4));
  for (const Bytes& chunk : chunks) w.Raw(chunk);
  return w.bytes();
}

TEST(ChunkWriterTest, ChunkLayoutOnDisk) {
  const Bytes zeros(16384 + 1, 0);
  const Bytes full = Slice(zeros, 0, 16384);
  const Bytes noise = RandomBytes(16384 + 100, 1);
  const Bytes noiseBlock = Slice(noise, 0, 16384);
  const Bytes noiseTail = Slice(noise, 16384, noise.size());
  struct Case {
    const char* what;
    Bytes data;
    float ratio;
    Bytes table;
  } cases[] = {
      // A stream that ends at a chunk boundary ends with two end markers.
      {"no data", Bytes(), kDefaultRatio, Table({EndMarker(), EndMarker()})},
      {"16384 zeros", full, kDefaultRatio, Table({DeflatedChunk(full), EndMarker(), EndMarker()})},
      // One deflated byte is far longer than one byte.
      {"16385 zeros", zeros, kDefaultRatio,
       Table({DeflatedChunk(full), StoredChunk(Bytes(1, 0)), EndMarker()})},
      {"random bytes", noiseBlock, kDefaultRatio,
       Table({StoredChunk(noiseBlock), EndMarker(), EndMarker()})},
      {"-c 0 stores zeros", full, 0.0f, Table({StoredChunk(full), EndMarker(), EndMarker()})},
      // With -c 1 only chunks that deflate to no more than their size.
      {"-c 1", Concat({full, noiseTail}), 1.0f,
       Table({DeflatedChunk(full), StoredChunk(noiseTail), EndMarker()})},
      // -c 1.5 keeps a deflated chunk longer than its data, but never one
      // that no longer fits a block.
      {"-c 1.5", noise, 1.5f,
       Table({StoredChunk(noiseBlock), DeflatedChunk(noiseTail), EndMarker()})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrittenBlockTable(c.data, c.ratio), c.table) << c.what;
  }
}

// The whole archive file written with `threads` deflating threads.
Bytes WrittenArchive(const Bytes& data, float ratio, unsigned threads, const TempDir& dir,
                     std::optional<int> libdeflateLevel = std::nullopt) {
  std::string path = dir / ("threads" + std::to_string(threads) + ".sds");
  {
    RecordingFaults faults;
    ArchiveWriter archive(&faults);
    archive.SetThreads(threads);
    EXPECT_TRUE(
        archive.Create(SystemFileSystem(), path.c_str(), 0, nullptr, Coding(ratio, libdeflateLevel))
            .ok());
    StreamWriter* stream = archive.stream();
    if (stream == nullptr) return Bytes();
    // Uneven pieces, so that chunks fill across several writes.
    size_t at = 0;
    for (uint32_t piece = 1; at < data.size(); piece = piece * 3 + 7) {
      uint32_t n = static_cast<uint32_t>(std::min<size_t>(piece % 50000, data.size() - at));
      EXPECT_TRUE(stream->Write(data.data() + at, n).ok());
      at += n;
    }
    EXPECT_TRUE(archive.Finish().ok());
    EXPECT_TRUE(archive.Commit().ok());
  }
  return morvane_test::ToBytes(morvane_test::ReadFile(path));
}

// Compressible text and incompressible noise in turns, so that both deflated
// and stored chunks come out of every thread.
Bytes MixedData(size_t size) {
  Bytes noise = RandomBytes(size, 7);
  Bytes data(size);
  for (size_t i = 0; i < size; ++i) {
    data[i] =
        (i / 20000) % 2 == 0 ? static_cast<uint8_t>("wind over the harbour "[i % 22]) : noise[i];
  }
  return data;
}

TEST(ChunkWriterTest, ThreadCountChangesNoByte) {
  const size_t sizes[] = {0, 1, 16383, 16384, 16385, 5 * 16384, 97 * 16384 + 7};
  const float ratios[] = {0.0f, kDefaultRatio, 1.0f, 1.5f};
  const unsigned threads[] = {2, 3, 16};
  for (size_t size : sizes) {
    Bytes data = MixedData(size);
    for (float ratio : ratios) {
      TempDir dir;
      Bytes single = WrittenArchive(data, ratio, 1, dir);
      ASSERT_FALSE(single.empty());
      for (unsigned count : threads) {
        EXPECT_EQ(WrittenArchive(data, ratio, count, dir), single)
            << size << " bytes, ratio " << ratio << ", " << count << " threads";
      }
    }
  }
}

// Where the system refuses threads, the threads that started deflate, or
// the writer's own thread alone: the archive stays the same to the byte.
TEST(ChunkWriterTest, RefusedThreadsChangeNoByte) {
  const size_t sizes[] = {1, 16384, 5 * 16384, 97 * 16384 + 7};
  for (size_t size : sizes) {
    Bytes data = MixedData(size);
    TempDir dir;
    Bytes single = WrittenArchive(data, kDefaultRatio, 1, dir);
    ASSERT_FALSE(single.empty());
    for (unsigned starting : {0u, 1u, 2u}) {
      ThreadRefusal refusal(starting);
      EXPECT_EQ(WrittenArchive(data, kDefaultRatio, 16, dir), single)
          << size << " bytes, " << starting << " threads starting";
      if (starting == 0) {
        EXPECT_GT(refusal.refused(), 0u);
      }
    }
  }
}

// The chunks of a written block table, read here byte by byte.
struct WrittenChunk {
  bool deflated;
  uint32_t plainSize;
  Bytes data;  // as stored
};
std::vector<WrittenChunk> ChunksOf(const Bytes& table) {
  std::vector<WrittenChunk> chunks;
  size_t at = 4 + 5;
  while (at + 5 <= table.size()) {
    uint32_t size = LoadU32(&table[at]);
    bool deflated = table[at + 4] != 0;
    at += 5;
    uint32_t plainSize = size;
    if (deflated) {
      EXPECT_EQ(LoadU32(&table[at + 16]) + 32, size);
      plainSize = LoadU32(&table[at]);
      at += 32;
      size -= 32;
    }
    chunks.push_back({deflated, plainSize, Slice(table, at, at + size)});
    at += size;
  }
  EXPECT_EQ(at, table.size());
  return chunks;
}

// libdeflate's chunks follow the same rule for keeping them deflated; the
// chunks it keeps are zlib streams that zlib inflates.
TEST(ChunkWriterTest, LibdeflateChunksKeepTheRatioRule) {
  const Bytes zeros(16384, 0);
  const Bytes noise = RandomBytes(16384, 2);
  const Bytes tail = MixedData(9000);
  const Bytes data = Concat({zeros, noise, tail});
  for (int level : {1, 6, 9, 12}) {
    SCOPED_TRACE(level);
    std::vector<WrittenChunk> chunks = ChunksOf(WrittenBlockTable(data, kDefaultRatio, level));
    ASSERT_EQ(chunks.size(), 4u);
    const Bytes* plain[] = {&zeros, &noise, &tail};
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(chunks[i].plainSize, plain[i]->size());
      EXPECT_EQ(chunks[i].deflated, i != 1);
      if (!chunks[i].deflated) {
        EXPECT_EQ(chunks[i].data, *plain[i]);
        continue;
      }
      EXPECT_LE(chunks[i].data.size(), kDefaultRatio * plain[i]->size());
      Bytes inflated(plain[i]->size());
      uLongf length = static_cast<uLongf>(inflated.size());
      EXPECT_EQ(uncompress(inflated.data(), &length, chunks[i].data.data(),
                           static_cast<uLong>(chunks[i].data.size())),
                Z_OK);
      EXPECT_EQ(inflated, *plain[i]);
    }
    EXPECT_EQ(chunks[3].plainSize, 0u);  // the end marker
    // Whatever deflates the chunks, -c 0 stores them all alike.
    EXPECT_EQ(WrittenBlockTable(data, 0.0f, level), WrittenBlockTable(data, 0.0f));
  }
}

TEST(ChunkWriterTest, LibdeflateThreadCountChangesNoByte) {
  Bytes data = MixedData(41 * 16384 + 100);
  for (int level : {1, 12}) {
    TempDir dir;
    Bytes single = WrittenArchive(data, kDefaultRatio, 1, dir, level);
    ASSERT_FALSE(single.empty());
    EXPECT_NE(single, WrittenArchive(data, kDefaultRatio, 1, dir)) << level;
    EXPECT_EQ(WrittenArchive(data, kDefaultRatio, 5, dir, level), single) << level;
  }
}

// The header keeps the descriptor offset, the file position behind the data
// stream, in 32 bits. A writer that starts near 4 GiB (in a sparse file)
// takes the chunks that leave room for the end markers and refuses the
// next one, whatever the thread count. The file starts there in memory.
TEST(ChunkWriterTest, NoChunkTakesTheFilePast4GiB) {
  const Bytes noise = RandomBytes(3 * 16384, 3);  // three stored chunks
  const uint64_t kStoredChunk = 5 + 16384;
  // Room for the magic, the stream header, two stored chunks and two end
  // markers.
  const uint64_t start = kMaxArchiveOffset - (4 + 5 + 2 * kStoredChunk + 10);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    morvane_test::MemoryWritableFile file(start);
    RecordingFaults faults;
    Result<std::unique_ptr<ChunkWriter>> writer =
        ChunkWriter::Start(&file, Coding(0.0f), threads, &faults);
    ASSERT_TRUE(writer.ok());
    Status written = writer.value()->Write(noise.data(), static_cast<uint32_t>(noise.size()));
    Status finished = writer.value()->Finish();
    writer.value().reset();
    // Told once, and kept: both calls return it, whichever met it.
    EXPECT_EQ(faults.text(), "Error: Archive would pass 4 GiB!\n");
    EXPECT_EQ(finished.message(), "Error: Archive would pass 4 GiB!\n");
    EXPECT_TRUE(written.ok() || written.message() == finished.message());
    EXPECT_TRUE(file.Close().ok());
    // The magic, the stream header and the two chunks that fit.
    EXPECT_EQ(file.end(), start + 4 + 5 + 2 * kStoredChunk);
  }
}

RawChunk Raw(const Bytes& bytes) {
  RawChunk chunk;
  chunk.bytes = bytes;  // the writer goes by the bytes alone
  return chunk;
}

Bytes PatternOf(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
  return bytes;
}

// Raw chunks of any size up to a block, deflated or stored, go in between
// the writer's own chunks unchanged; bytes taken before one become a chunk
// of their own first. With -c 0 the writer's own chunks are stored.
TEST(ChunkWriterTest, TakesRawChunksUnchangedBetweenItsOwn) {
  const Bytes head = PatternOf(100, 1);
  const Bytes copied1 = DeflatedChunk(PatternOf(300, 2));
  const Bytes copied2 = StoredChunk(RandomBytes(16384, 4));
  const Bytes middle = PatternOf(16384 + 10, 3);
  const Bytes copied3 = DeflatedChunk(PatternOf(1, 5), 7);
  const Bytes expected =
      Table({StoredChunk(head), copied1, copied2, StoredChunk(Slice(middle, 0, 16384)),
             StoredChunk(Slice(middle, 16384, middle.size())), copied3, EndMarker()});
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    morvane_test::MemoryWritableFile file(0);
    RecordingFaults faults;
    Result<std::unique_ptr<ChunkWriter>> started =
        ChunkWriter::Start(&file, Coding(0.0f), threads, &faults);
    ASSERT_TRUE(started.ok());
    ChunkWriter* writer = started.value().get();
    ASSERT_TRUE(writer->Write(head.data(), static_cast<uint32_t>(head.size())).ok());
    ASSERT_TRUE(writer->AppendRawChunk(Raw(copied1)).ok());
    ASSERT_TRUE(writer->AppendRawChunk(Raw(copied2)).ok());
    ASSERT_TRUE(writer->Write(middle.data(), static_cast<uint32_t>(middle.size())).ok());
    ASSERT_TRUE(writer->AppendRawChunk(Raw(copied3)).ok());
    EXPECT_EQ(writer->Position(), 100u + 300 + 16384 + 16394 + 1);
    ASSERT_TRUE(writer->Finish().ok());
    started.value().reset();
    EXPECT_EQ(file.bytes(), expected);
    EXPECT_EQ(faults.count(), 0);
  }
}

// A chunk ended early is as long as the bytes taken since the last one;
// ending it again, or with no bytes taken, writes no chunk of 0 bytes.
TEST(ChunkWriterTest, EndChunkCutsAShortChunkAndNeverAnEmptyOne) {
  const Bytes first = PatternOf(700, 1);
  const Bytes second = PatternOf(16384 + 20, 2);
  const Bytes expected = Table({StoredChunk(first), StoredChunk(Slice(second, 0, 16384)),
                                StoredChunk(Slice(second, 16384, second.size())), EndMarker()});
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    morvane_test::MemoryWritableFile file(0);
    RecordingFaults faults;
    Result<std::unique_ptr<ChunkWriter>> started =
        ChunkWriter::Start(&file, Coding(0.0f), threads, &faults);
    ASSERT_TRUE(started.ok());
    ChunkWriter* writer = started.value().get();
    ASSERT_TRUE(writer->EndChunk().ok());
    ASSERT_TRUE(writer->Write(first.data(), static_cast<uint32_t>(first.size())).ok());
    ASSERT_TRUE(writer->EndChunk().ok());
    ASSERT_TRUE(writer->EndChunk().ok());
    ASSERT_TRUE(writer->Write(second.data(), static_cast<uint32_t>(second.size())).ok());
    ASSERT_TRUE(writer->EndChunk().ok());
    EXPECT_EQ(writer->Position(), 700u + 16404);
    ASSERT_TRUE(writer->Finish().ok());
    started.value().reset();
    EXPECT_EQ(file.bytes(), expected);
  }
}

// The stream ends as one of its length written in one go ends, however its
// chunks were cut: an empty chunk in front of the end marker exactly when
// the length is a multiple of the block size.
TEST(ChunkWriterTest, FinishEndsTheStreamAsItsLengthWants) {
  const Bytes a = PatternOf(10000, 1);
  const Bytes b = PatternOf(6384, 2);
  const Bytes block = RandomBytes(16384, 3);
  const struct {
    const char* label;
    bool withB;       // b behind a
    bool early;       // a's chunk ends before b
    bool rawBlock;    // a block copied as a raw chunk at the end
    bool twoMarkers;  // the length is a multiple of the block size
  } cases[] = {
      {"a, b ended early", true, true, false, true},
      {"a, b in one chunk", true, false, false, true},
      {"a, b ended early, a raw block", true, true, true, true},
      {"a, a raw block", false, false, true, false},
      {"a ended early", false, true, false, false},
  };
  for (const auto& c : cases) {
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.label) + ", threads " + std::to_string(threads));
      morvane_test::MemoryWritableFile file(0);
      RecordingFaults faults;
      Result<std::unique_ptr<ChunkWriter>> started =
          ChunkWriter::Start(&file, Coding(0.0f), threads, &faults);
      ASSERT_TRUE(started.ok());
      ChunkWriter* writer = started.value().get();
      ASSERT_TRUE(writer->Write(a.data(), static_cast<uint32_t>(a.size())).ok());
      if (c.early) {
        ASSERT_TRUE(writer->EndChunk().ok());
      }
      if (c.withB) {
        ASSERT_TRUE(writer->Write(b.data(), static_cast<uint32_t>(b.size())).ok());
      }
      std::vector<Bytes> chunks;
      if (c.early || !c.withB) chunks.push_back(StoredChunk(a));
      if (c.withB) chunks.push_back(StoredChunk(c.early ? b : Concat({a, b})));
      if (c.rawBlock) {
        ASSERT_TRUE(writer->AppendRawChunk(Raw(StoredChunk(block))).ok());
        chunks.push_back(StoredChunk(block));
      }
      ASSERT_TRUE(writer->Finish().ok());
      started.value().reset();
      chunks.push_back(EndMarker());
      if (c.twoMarkers) chunks.push_back(EndMarker());
      ByteWriter expected;
      expected.Text("UEzl").Raw(StreamHeader(16384, 4));
      for (const Bytes& chunk : chunks) expected.Raw(chunk);
      EXPECT_EQ(file.bytes(), expected.bytes());
    }
  }
}

// Raw chunks and the writer's own, many times round the ring of every
// thread count: the same bytes as on one thread.
TEST(ChunkWriterTest, RawChunksRoundTheRingChangeNoByte) {
  const Bytes copied = StoredChunk(RandomBytes(16384, 4));
  const Bytes own = PatternOf(3 * 16384 + 99, 3);
  Bytes single;
  for (unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(threads);
    morvane_test::MemoryWritableFile file(0);
    RecordingFaults faults;
    Result<std::unique_ptr<ChunkWriter>> started =
        ChunkWriter::Start(&file, Coding(kDefaultRatio), threads, &faults);
    ASSERT_TRUE(started.ok());
    ChunkWriter* writer = started.value().get();
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(writer->AppendRawChunk(Raw(copied)).ok());
      ASSERT_TRUE(writer->Write(own.data(), static_cast<uint32_t>(own.size() - i)).ok());
    }
    ASSERT_TRUE(writer->Finish().ok());
    started.value().reset();
    if (threads == 1) {
      single = file.bytes();
    } else {
      EXPECT_EQ(file.bytes(), single);
    }
  }
}

TEST(ChunkWriterTest, RefusesWhatIsNoWholeChunkOfAtMostABlock) {
  const Bytes stored = StoredChunk(PatternOf(10, 1));
  const Bytes deflated = DeflatedChunk(PatternOf(10, 1));
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"no bytes", Bytes()},
      {"half a header", Bytes(stored.begin(), stored.begin() + 3)},
      {"the end marker", EndMarker()},
      {"a deflated chunk without its record", Bytes(deflated.begin(), deflated.begin() + 20)},
      {"a byte short", Bytes(stored.begin(), stored.end() - 1)},
      {"a byte over", Concat({stored, Bytes(1, 0)})},
      {"stored, a byte over a block", StoredChunk(PatternOf(16385, 2))},
      {"inflates to a byte over a block", DeflatedChunkClaiming(PatternOf(10, 1), 16385)},
  };
  const Bytes taken = PatternOf(5, 9);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    morvane_test::MemoryWritableFile file(0);
    RecordingFaults faults;
    Result<std::unique_ptr<ChunkWriter>> started =
        ChunkWriter::Start(&file, Coding(0.0f), 1, &faults);
    ASSERT_TRUE(started.ok());
    ChunkWriter* writer = started.value().get();
    ASSERT_TRUE(writer->Write(taken.data(), static_cast<uint32_t>(taken.size())).ok());
    EXPECT_EQ(writer->AppendRawChunk(Raw(c.bytes)).code(), Status::Code::kInvalid);
    // Nothing was written, not even the bytes taken before; the writer
    // goes on as if it had not been asked.
    EXPECT_EQ(file.bytes(), Table({}));
    EXPECT_EQ(writer->Position(), taken.size());
    ASSERT_TRUE(writer->Finish().ok());
    EXPECT_EQ(file.bytes(), Table({StoredChunk(taken), EndMarker()}));
    EXPECT_EQ(faults.count(), 0);
  }
}

// Chunks that one reader hands out as they are held go into another block
// table between the writer's own, and a reader of that table delivers every
// byte in order.
TEST(ChunkWriterTest, RawChunksCopiedFromOneTableReadBackInAnother) {
  const Bytes a = PatternOf(300, 1), b = PatternOf(100, 2);
  const Bytes x = PatternOf(50, 3), y = PatternOf(20, 4);
  TempDir dir;
  std::string source = dir / "source.bin";
  morvane_test::WriteFile(source, Concat({morvane_test::ToBytes("UEzl"), StreamHeader(16384),
                                          DeflatedChunk(a), StoredChunk(b), EndMarker()}));
  FileReader sourceFile = std::move(FileReader::Open(SystemFileSystem(), source.c_str())).value();
  ASSERT_TRUE(sourceFile.is_open());
  RecordingFaults faults;
  Result<std::unique_ptr<ChunkReader>> reader = ChunkReader::Open(sourceFile.file(), 0, &faults);
  ASSERT_TRUE(reader.ok());
  RawChunk first, second;
  ASSERT_TRUE(reader.value()->ReadRawChunk(&first).ok());
  ASSERT_TRUE(reader.value()->ReadRawChunk(&second).ok());
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    morvane_test::MemoryWritableFile table(0);
    Result<std::unique_ptr<ChunkWriter>> writer =
        ChunkWriter::Start(&table, Coding(kDefaultRatio), threads, &faults);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer.value()->Write(x.data(), static_cast<uint32_t>(x.size())).ok());
    ASSERT_TRUE(writer.value()->AppendRawChunk(first).ok());
    ASSERT_TRUE(writer.value()->Write(y.data(), static_cast<uint32_t>(y.size())).ok());
    ASSERT_TRUE(writer.value()->AppendRawChunk(second).ok());
    ASSERT_TRUE(writer.value()->Finish().ok());
    writer.value().reset();
    std::string copy = dir / "copy.bin";
    morvane_test::WriteFile(copy, table.bytes());
    FileReader copyFile = std::move(FileReader::Open(SystemFileSystem(), copy.c_str())).value();
    ASSERT_TRUE(copyFile.is_open());
    Result<std::unique_ptr<ChunkReader>> copied = ChunkReader::Open(copyFile.file(), 0, &faults);
    ASSERT_TRUE(copied.ok());
    Bytes all(1000);
    all.resize(copied.value()->Read(all.data(), 1000));
    EXPECT_EQ(all, Concat({x, a, y, b}));
    EXPECT_TRUE(copied.value()->status().ok());
  }
  EXPECT_EQ(faults.count(), 0);
}

}  // namespace
}  // namespace morvane
