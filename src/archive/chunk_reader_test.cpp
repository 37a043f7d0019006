#include "archive/chunk_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/system_file_system.h"
#include "platform/threads.h"
#include "support/recording_faults.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::ByteWriter;
using morvane_test::Concat;
using morvane_test::DeflatedChunk;
using morvane_test::DeflatedChunkClaiming;
using morvane_test::EndMarker;
using morvane_test::RandomBytes;
using morvane_test::RecordingFaults;
using morvane_test::StoredChunk;
using morvane_test::StreamHeader;
using morvane_test::TempDir;

Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

// Every reader test runs several times: reading in place, reading ahead
// on one thread and on four, which must deliver the same bytes and
// messages, and reading ahead on four where the system refuses every
// thread (the reader then reads and inflates itself) or every one after
// the first.
struct Reading {
  unsigned threads;
  int threadsStarting;  // threads the system starts; negative: as many as asked for
};

unsigned readAheadThreads = 0;

class ChunkReaderTest : public testing::TestWithParam<Reading> {
 protected:
  void SetUp() override {
    readAheadThreads = GetParam().threads;
    if (GetParam().threadsStarting >= 0) {
      refusal_.emplace(static_cast<unsigned>(GetParam().threadsStarting));
    }
  }

 private:
  std::optional<ThreadRefusal> refusal_;
};

INSTANTIATE_TEST_SUITE_P(Reading, ChunkReaderTest,
                         testing::Values(Reading{0, -1}, Reading{1, -1}, Reading{2, -1},
                                         Reading{4, -1}, Reading{4, 0}, Reading{4, 1}),
                         [](const testing::TestParamInfo<Reading>& info) {
                           const Reading& reading = info.param;
                           if (reading.threads == 0) return std::string("InPlace");
                           std::string name = "ReadAheadOn" + std::to_string(reading.threads);
                           if (reading.threadsStarting == 0) return name + "ThreadsRefused";
                           if (reading.threadsStarting > 0) return name + "OneThreadStarting";
                           return name;
                         });

// A block table ("UEzl", then `stream`) alone in a file, with a reader on it.
class BlockTableFile {
 public:
  explicit BlockTableFile(const Bytes& stream) {
    std::string path = dir_ / "blocks.bin";
    ByteWriter w;
    w.Text("UEzl").Raw(stream);
    morvane_test::WriteFile(path, w.bytes());
    file_ = std::move(FileReader::Open(SystemFileSystem(), path)).value();
    Result<std::unique_ptr<ChunkReader>> reader = ChunkReader::Open(file_.file(), 0, &faults_);
    if (!reader.ok()) return;
    reader_ = std::move(reader).value();
    // Blocks of no bytes, or too large for the ring, are read in place.
    if (readAheadThreads > 0) reader_->StartReadAhead(readAheadThreads).IgnoreError();
  }

  ChunkReader* reader() { return reader_.get(); }
  // What the reader told so far.
  const RecordingFaults& faults() const { return faults_; }

  // Reads up to `size` bytes; `ok` tells whether the stream goes on or
  // ended at its end marker, rather than at damage.
  Bytes Read(uint32_t size, bool* ok = nullptr) {
    Bytes out(size);
    out.resize(reader_->Read(out.data(), size));
    if (ok != nullptr) *ok = reader_->status().ok();
    return out;
  }

  // Skips `size` bytes; true unless the stream ended at damage.
  bool Skip(uint64_t size) {
    reader_->Skip(size);
    return reader_->status().ok();
  }

 private:
  TempDir dir_;
  FileReader file_;
  RecordingFaults faults_;
  std::unique_ptr<ChunkReader> reader_;
};

TEST_P(ChunkReaderTest, DeliversStoredAndDeflatedChunksAsOneStream) {
  Bytes a = Pattern(100, 1), b = Pattern(300, 2), c = Pattern(50, 3);
  // Any compressed value but 0 marks a deflated chunk.
  BlockTableFile blocks(Concat(
      {StreamHeader(16384), StoredChunk(a), DeflatedChunk(b), DeflatedChunk(c, 7), EndMarker()}));
  ASSERT_NE(blocks.reader(), nullptr);
  Bytes all;
  for (;;) {
    bool ok = false;
    Bytes piece = blocks.Read(37, &ok);
    ASSERT_TRUE(ok);
    if (piece.empty()) break;
    all.insert(all.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(all, Concat({a, b, c}));
  EXPECT_EQ(blocks.reader()->Position(), 450u);
}

TEST_P(ChunkReaderTest, EndOfStreamIsNoFailure) {
  struct Case {
    const char* what;
    Bytes stream;
    uint32_t firstCount;
  } cases[] = {
      // Block size 0: both buffers are empty and nothing is ever delivered.
      {"block size 0", Concat({StreamHeader(0), StoredChunk(Pattern(10, 0)), EndMarker()}), 0},
      {"100 asked, 60 left", Concat({StreamHeader(64), StoredChunk(Pattern(60, 0)), EndMarker()}),
       60},
      // A header of size 0 ends the stream whatever its second field.
      {"end marker flagged deflated",
       Concat({StreamHeader(64), StoredChunk(Pattern(60, 0)), Bytes{0, 0, 0, 0, 1},
               StoredChunk(Pattern(5, 0))}),
       60},
  };
  for (const Case& c : cases) {
    BlockTableFile blocks(c.stream);
    ASSERT_NE(blocks.reader(), nullptr) << c.what;
    bool ok = false;
    EXPECT_EQ(blocks.Read(100, &ok).size(), c.firstCount) << c.what;
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(blocks.Read(100, &ok).size(), 0u) << c.what;
    EXPECT_TRUE(ok) << c.what;
    EXPECT_TRUE(blocks.Skip(1)) << c.what;  // an ended reader stays put
    EXPECT_EQ(blocks.reader()->Position(), c.firstCount) << c.what;
  }
}

// Deflated chunks whose zlib data is garbage: inflating them would fail.
Bytes UninflatableChunk(const Bytes& data) {
  Bytes chunk = DeflatedChunk(data);
  for (size_t i = 5 + 32; i < chunk.size(); ++i) chunk[i] = 0xFF;
  return chunk;
}

TEST_P(ChunkReaderTest, SkipPassesWholeChunksWithoutInflating) {
  Bytes last = Pattern(200, 9);
  BlockTableFile blocks(
      Concat({StreamHeader(16384), UninflatableChunk(Pattern(100, 1)), StoredChunk(Pattern(100, 2)),
              UninflatableChunk(Pattern(100, 3)), DeflatedChunk(last), EndMarker()}));
  ASSERT_NE(blocks.reader(), nullptr);
  bool skipped = blocks.Skip(305);
  EXPECT_EQ(blocks.faults().text(), "");
  EXPECT_TRUE(skipped);
  EXPECT_EQ(blocks.reader()->Position(), 305u);
  EXPECT_EQ(blocks.Read(10), Bytes(last.begin() + 5, last.begin() + 15));
}

TEST_P(ChunkReaderTest, SkipToTheEndOfAChunk) {
  Bytes a = Pattern(100, 1), b = Pattern(100, 2);
  Bytes stream = Concat({StreamHeader(16384), StoredChunk(a), DeflatedChunk(b), EndMarker()});
  {
    // Inside the stream the next chunk is loaded at once.
    BlockTableFile blocks(stream);
    EXPECT_TRUE(blocks.Skip(100));
    EXPECT_EQ(blocks.Read(100), b);
  }
  {
    // At the end of the last chunk the end marker is met: ended, whole.
    BlockTableFile blocks(stream);
    EXPECT_TRUE(blocks.Skip(200));
    EXPECT_EQ(blocks.reader()->Position(), 200u);
    bool ok = false;
    EXPECT_EQ(blocks.Read(10, &ok).size(), 0u);
    EXPECT_TRUE(ok);
  }
  {
    // Past the end: only the bytes that were there count as passed.
    BlockTableFile blocks(stream);
    EXPECT_TRUE(blocks.Skip(250));
    EXPECT_EQ(blocks.reader()->Position(), 200u);
  }
  {
    // Past the end by more than 32 bits hold (a data stream may pass
    // 4 GiB): the same, nothing wraps.
    BlockTableFile blocks(stream);
    EXPECT_TRUE(blocks.Skip((uint64_t{1} << 32) + 50));
    EXPECT_EQ(blocks.reader()->Position(), 200u);
  }
}

enum class Consume { kRead, kSkip };

// A damaged chunk behind a good one, in blocks of 64 bytes: the read (or
// skip) in progress delivers the good chunk's bytes only, the listener is
// told `message` (once per line), and the reader has ended at damage.
void ExpectDamagedChunk(const char* what, const Bytes& damaged, const std::string& message) {
  Bytes good = Pattern(10, 5);
  Bytes stream = Concat({StreamHeader(64), StoredChunk(good), damaged});
  for (Consume consume : {Consume::kRead, Consume::kSkip}) {
    BlockTableFile blocks(stream);
    ASSERT_NE(blocks.reader(), nullptr) << what;
    bool ok = true;
    if (consume == Consume::kRead) {
      EXPECT_EQ(blocks.Read(200, &ok), good) << what;
    } else {
      ok = blocks.Skip(15);
    }
    EXPECT_EQ(blocks.faults().text(), message) << what;
    EXPECT_EQ(blocks.faults().count(),
              static_cast<int>(std::count(message.begin(), message.end(), '\n')))
        << what;
    EXPECT_FALSE(ok) << what;
    EXPECT_TRUE(blocks.reader()->status().IsCorruption()) << what;
    // The position counts only the bytes the stream delivered or passed.
    EXPECT_EQ(blocks.reader()->Position(), good.size()) << what;
    // Nothing more is delivered, and the reason stays; nothing more is told.
    EXPECT_EQ(blocks.Read(200, &ok).size(), 0u) << what;
    EXPECT_FALSE(ok) << what;
    EXPECT_EQ(blocks.faults().text(), message) << what;
  }
}

// A reader that records the chunks (reading in place or ahead) tells where
// each lies; a reader in place started at one of them delivers the stream
// from there, and a reader that has read a chunk, or reads ahead, is not
// moved.
TEST_P(ChunkReaderTest, StartsAtARecordedChunk) {
  Bytes a = Pattern(100, 1), b = Pattern(300, 2), c = Pattern(50, 3);
  Bytes stream =
      Concat({StreamHeader(16384), StoredChunk(a), DeflatedChunk(b), StoredChunk(c), EndMarker()});
  std::vector<ChunkSpan> spans;
  {
    BlockTableFile recorded(stream);
    recorded.reader()->RecordChunks(&spans);
    EXPECT_EQ(recorded.Read(1000), Concat({a, b, c}));
  }
  ASSERT_EQ(spans.size(), 3u);
  const unsigned threads = readAheadThreads;
  readAheadThreads = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    SCOPED_TRACE(i);
    BlockTableFile blocks(stream);
    ASSERT_TRUE(blocks.reader()->StartAt(spans[i]).ok());
    EXPECT_EQ(blocks.reader()->Position(), spans[i].position);
    const Bytes all = Concat({a, b, c});
    EXPECT_TRUE(blocks.Skip(10));
    EXPECT_EQ(blocks.Read(1000), Bytes(all.begin() + spans[i].position + 10, all.end()));
    EXPECT_TRUE(blocks.reader()->status().ok());
    EXPECT_EQ(blocks.reader()->StartAt(spans[0]).code(), Status::Code::kInvalid);
  }
  readAheadThreads = threads;
  if (threads > 0 && GetParam().threadsStarting < 0) {
    BlockTableFile ahead(stream);
    EXPECT_EQ(ahead.reader()->StartAt(spans[1]).code(), Status::Code::kInvalid);
  }
}

TEST_P(ChunkReaderTest, ChunksLargerThanOneBlockAreRefused) {
  const std::string source = "Error: Source buffer too small!\n";
  const std::string target = "Error: Target buffer too small!\n";
  ExpectDamagedChunk("stored, 65 bytes", StoredChunk(Pattern(65, 0)), target);
  ExpectDamagedChunk("deflated to more than a block", DeflatedChunk(RandomBytes(60, 1)), source);
  ExpectDamagedChunk("inflates to more than a block", DeflatedChunk(Bytes(100, 0)), target);
  ExpectDamagedChunk("both", DeflatedChunk(RandomBytes(100, 2)), source + target);
}

TEST_P(ChunkReaderTest, TruncatedChunksAreErrors) {
  Bytes stored = StoredChunk(Pattern(50, 0));
  Bytes deflated = DeflatedChunk(Pattern(50, 0));
  struct Case {
    const char* what;
    Bytes damaged;
  } cases[] = {
      {"inside a chunk header", Bytes(stored.begin(), stored.begin() + 3)},
      {"inside a compressed record", Bytes(deflated.begin(), deflated.begin() + 5 + 20)},
      {"inside stored data", Bytes(stored.begin(), stored.end() - 20)},
      {"inside deflated data", Bytes(deflated.begin(), deflated.end() - 4)},
  };
  for (const Case& c : cases) ExpectDamagedChunk(c.what, c.damaged, "");
}

TEST_P(ChunkReaderTest, DeflatedChunkMustYieldExactlyItsRecordedSize) {
  const std::string message = "Error: Stream not fully decompressed!\n";
  Bytes data = Pattern(40, 3);
  Bytes garbage = DeflatedChunk(data);
  garbage[5 + 32] ^= 0xFF;  // no zlib header any more
  ExpectDamagedChunk("claims fewer", DeflatedChunkClaiming(data, 39), message);
  ExpectDamagedChunk("claims more", DeflatedChunkClaiming(data, 41), message);
  ExpectDamagedChunk("not zlib data", garbage, message);
  // A claim past the stream's end must not hand out bytes that an earlier,
  // longer chunk left in the buffer.
  Bytes longer = Pattern(60, 7);
  BlockTableFile blocks(Concat(
      {StreamHeader(64), StoredChunk(longer), DeflatedChunkClaiming(data, 60), EndMarker()}));
  bool ok = true;
  EXPECT_EQ(blocks.Read(200, &ok), longer);
  EXPECT_EQ(blocks.faults().text(), message);
  EXPECT_FALSE(ok);
}

// Far more chunks than the read-ahead ring holds, deflated and stored in
// turns, and one that does not inflate near the end: every byte before it
// arrives in order, then the one message; read in small pieces between
// skips, each piece holds the bytes of its place.
TEST_P(ChunkReaderTest, AStreamOfManyChunksArrivesInOrder) {
  Bytes expected;
  std::vector<Bytes> chunks = {StreamHeader(512)};
  for (int i = 0; i < 300; ++i) {
    Bytes plain = i % 3 == 2 ? RandomBytes(256 - i % 50, i) : Pattern(256 - i % 7, uint8_t(i));
    if (i == 290) {
      chunks.push_back(DeflatedChunkClaiming(plain, uint32_t(plain.size() - 1)));
      break;
    }
    chunks.push_back(i % 2 == 0 ? DeflatedChunk(plain) : StoredChunk(plain));
    expected.insert(expected.end(), plain.begin(), plain.end());
  }
  chunks.push_back(EndMarker());
  Bytes stream;
  for (const Bytes& chunk : chunks) stream.insert(stream.end(), chunk.begin(), chunk.end());
  // Read whole, then in small pieces with skips between them.
  for (bool skipping : {false, true}) {
    SCOPED_TRACE(skipping);
    BlockTableFile blocks(stream);
    ASSERT_NE(blocks.reader(), nullptr);
    Bytes read;
    bool ok = true;
    for (;;) {
      size_t at = static_cast<size_t>(blocks.reader()->Position());  // within `expected`
      Bytes piece = blocks.Read(skipping ? 77 : 1000, &ok);
      if (piece.empty()) break;
      ASSERT_LE(at + piece.size(), expected.size());
      EXPECT_EQ(piece, Bytes(expected.begin() + at, expected.begin() + at + piece.size()));
      read.insert(read.end(), piece.begin(), piece.end());
      if (!ok || (skipping && !blocks.Skip(3000))) break;
    }
    if (!skipping) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(read, expected);
      EXPECT_EQ(blocks.reader()->Position(), expected.size());
      EXPECT_EQ(blocks.faults().text(), "Error: Stream not fully decompressed!\n");
    }
  }
}

TEST_P(ChunkReaderTest, StreamHeaderCutShortStartsNoReader) {
  BlockTableFile blocks(Bytes{0x40, 0, 0});
  EXPECT_EQ(blocks.reader(), nullptr);
}

// Raw chunks: each chunk handed out as the archive holds it.
class RawChunkTest : public testing::Test {
 protected:
  void SetUp() override { readAheadThreads = 0; }
};

TEST_F(RawChunkTest, HandsOutEveryChunkAsItIsHeldThenTheEndMarker) {
  Bytes a = Pattern(100, 1), b = Pattern(300, 2), c = Pattern(50, 3);
  const Bytes chunks[] = {StoredChunk(a), DeflatedChunk(b), DeflatedChunk(c, 7), EndMarker()};
  const struct {
    bool deflated;
    uint32_t plainSize;
    uint32_t position;
  } expected[] = {{false, 100, 0}, {true, 300, 100}, {true, 50, 400}, {false, 0, 450}};
  BlockTableFile blocks(Concat({StreamHeader(16384), chunks[0], chunks[1], chunks[2], chunks[3]}));
  uint64_t fileOffset = 4 + 5;  // behind the magic and the stream header
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    RawChunk chunk;
    ASSERT_TRUE(blocks.reader()->ReadRawChunk(&chunk).ok());
    EXPECT_EQ(chunk.bytes, chunks[i]);
    EXPECT_EQ(chunk.info.deflated, expected[i].deflated);
    EXPECT_EQ(chunk.info.plainSize, expected[i].plainSize);
    EXPECT_EQ(chunk.position, expected[i].position);
    EXPECT_EQ(chunk.fileOffset, fileOffset);
    EXPECT_EQ(chunk.IsEndMarker(), i == 3);
    EXPECT_EQ(Bytes(chunk.data(), chunk.data() + chunk.info.storedSize),
              Bytes(chunks[i].begin() + chunk.headLength(), chunks[i].end()));
    fileOffset += chunks[i].size();
  }
  EXPECT_EQ(blocks.reader()->Position(), 450u);
  RawChunk after;
  EXPECT_EQ(blocks.reader()->ReadRawChunk(&after).code(), Status::Code::kInvalid);
  EXPECT_EQ(blocks.faults().count(), 0);
}

TEST_F(RawChunkTest, AnEndMarkerFlaggedDeflatedIsTheEndMarker) {
  const Bytes flagged = {0, 0, 0, 0, 1};
  BlockTableFile blocks(Concat({StreamHeader(64), flagged, StoredChunk(Pattern(5, 0))}));
  RawChunk chunk;
  ASSERT_TRUE(blocks.reader()->ReadRawChunk(&chunk).ok());
  EXPECT_TRUE(chunk.IsEndMarker());
  EXPECT_EQ(chunk.bytes, flagged);
  EXPECT_EQ(chunk.headLength(), chunk.bytes.size());
  EXPECT_EQ(blocks.reader()->ReadRawChunk(&chunk).code(), Status::Code::kInvalid);
}

TEST_F(RawChunkTest, MixesWithReadingAtChunkBoundariesOnly) {
  Bytes a = Pattern(100, 1), b = Pattern(300, 2), c = Pattern(50, 3);
  BlockTableFile blocks(
      Concat({StreamHeader(16384), StoredChunk(a), DeflatedChunk(b), StoredChunk(c), EndMarker()}));
  // Reading all of `a` loads `b`, none of whose bytes are delivered yet.
  EXPECT_EQ(blocks.Read(100), a);
  RawChunk chunk;
  ASSERT_TRUE(blocks.reader()->ReadRawChunk(&chunk).ok());
  EXPECT_EQ(chunk.bytes, DeflatedChunk(b));
  EXPECT_EQ(chunk.position, 100u);
  EXPECT_EQ(blocks.reader()->Position(), 400u);
  EXPECT_EQ(blocks.Read(10), Bytes(c.begin(), c.begin() + 10));
  EXPECT_EQ(blocks.reader()->ReadRawChunk(&chunk).code(), Status::Code::kInvalid);
  // The refusal moved nothing.
  EXPECT_EQ(blocks.Read(100), Bytes(c.begin() + 10, c.end()));
}

TEST_F(RawChunkTest, ADamagedChunkIsReturnedNotTold) {
  Bytes stored = StoredChunk(Pattern(50, 0));
  const struct {
    const char* what;
    Bytes damaged;
    std::string message;
  } cases[] = {
      {"stored, 65 bytes", StoredChunk(Pattern(65, 0)), "Error: Target buffer too small!\n"},
      {"both sizes beyond a block", DeflatedChunk(RandomBytes(100, 2)),
       "Error: Source buffer too small!\nError: Target buffer too small!\n"},
      {"inside a chunk header", Bytes(stored.begin(), stored.begin() + 3), ""},
      {"inside stored data", Bytes(stored.begin(), stored.end() - 20), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BlockTableFile blocks(Concat({StreamHeader(64), StoredChunk(Pattern(10, 5)), c.damaged}));
    RawChunk chunk;
    ASSERT_TRUE(blocks.reader()->ReadRawChunk(&chunk).ok());
    Status status = blocks.reader()->ReadRawChunk(&chunk);
    EXPECT_TRUE(status.IsCorruption());
    if (!c.message.empty()) {
      EXPECT_EQ(status.message(), c.message);
    }
    EXPECT_EQ(blocks.faults().count(), 0);
    EXPECT_TRUE(blocks.reader()->status().IsCorruption());
    EXPECT_EQ(blocks.reader()->Position(), 10u);
    EXPECT_EQ(blocks.reader()->ReadRawChunk(&chunk).code(), Status::Code::kInvalid);
  }
}

TEST_F(RawChunkTest, NotWhileReadingAhead) {
  for (unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    BlockTableFile blocks(Concat({StreamHeader(64), StoredChunk(Pattern(10, 5)), EndMarker()}));
    ASSERT_TRUE(blocks.reader()->StartReadAhead(threads).ok());
    RawChunk chunk;
    EXPECT_EQ(blocks.reader()->ReadRawChunk(&chunk).code(), Status::Code::kInvalid);
    EXPECT_EQ(blocks.Read(100), Pattern(10, 5));
    EXPECT_EQ(blocks.reader()->StartReadAhead(threads).code(), Status::Code::kInvalid);
  }
}

}  // namespace
}  // namespace morvane
