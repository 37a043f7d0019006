// Reads the data stream of an archive, chunk by chunk: as plain bytes
// (Read, Skip), or chunk by chunk as the archive stores them
// (ReadRawChunk), for a copy into another archive.
#ifndef MORVANE_ARCHIVE_CHUNK_READER_H_
#define MORVANE_ARCHIVE_CHUNK_READER_H_

#include <memory>
#include <vector>

#include "archive/chunk_decoder.h"
#include "archive/chunk_prefetcher.h"
#include "archive/fault_listener.h"
#include "archive/raw_chunk.h"
#include "archive/read_window.h"
#include "archive/stream_reader.h"
#include "platform/file.h"
#include "platform/status.h"

namespace morvane {

// One chunk of the block table as a reader passed it: which plain bytes
// of the data stream it holds and whether it is stored deflated.
struct ChunkSpan {
  uint32_t position = 0;  // of its first plain byte
  uint32_t plainSize = 0;
  bool deflated = false;
  uint64_t fileOffset = 0;  // of its header in the file
};

class ChunkReader final : public StreamReader {
 public:
  // Checks the "UEzl" magic at `blockTableOffset` of `file` and reads the
  // stream header behind it. `file` stays the caller's; the reader never
  // closes it. `faults` is told of every damaged chunk that Read and Skip
  // meet. Both outlive the reader.
  static Result<std::unique_ptr<ChunkReader>> Open(const RandomAccessFile* file,
                                                   uint64_t blockTableOffset,
                                                   FaultListener* faults);
  ~ChunkReader() override;

  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // A chunk is loaded (and inflated) as soon as the bytes before it are
  // consumed, so its damage is told by the Read or Skip that reached it.
  uint32_t Read(void* destination, uint32_t size) override;
  void Skip(uint64_t size) override;
  uint64_t Position() const override { return position_; }

  // Why the stream ended: ok while it goes on and at its end marker; else
  // the Corruption of the damaged or cut chunk it ended at.
  const Status& status() const { return status_; }

  // The largest number of plain bytes one chunk holds.
  uint32_t blockSize() const { return blockSize_; }

  // From the next chunk on, chunks are read and inflated ahead on `threads`
  // threads of their own (see ChunkPrefetcher); with one thread, where a
  // thread of their own would only take turns with the reader, the reader
  // reads many chunks at a time itself (see ReadWindow). Worth it when
  // nearly every chunk will be read (whole extractions): the chunks a skip
  // passes over are still read, and inflated when the threads reach them
  // first. The bytes delivered and every failure told stay the same, also
  // where the system refuses threads (the threads that started read, or
  // the reader itself). Only before the first chunk is loaded; not ok when
  // memory or every thread is lacking, and the reader then goes on reading
  // as before.
  [[nodiscard]] Status StartReadAhead(unsigned threads);

  // From the next chunk on, appends a ChunkSpan to `spans` for every chunk
  // Read or Skip meets (also those a skip passes over unread), in stream
  // order, so that a listing can tell which resources lie in deflated
  // chunks at the cost of the chunk headers it reads anyway. `spans`
  // outlives the reader; nullptr stops the record.
  void RecordChunks(std::vector<ChunkSpan>* spans) { spans_ = spans; }

  // Stands a reader that has loaded no chunk yet at the start of a chunk
  // that a reader of the same file recorded (RecordChunks): Read and Skip
  // go on from `span.position` without reading the headers of the chunks
  // before it, so that reading one payload of a large archive costs what
  // the payload holds, not what lies before it. Not while reading ahead.
  [[nodiscard]] Status StartAt(const ChunkSpan& span);

  // Hands out the chunk the stream stands at the start of, as the archive
  // stores it, without inflating it, and moves the stream behind it: the
  // next chunk when no byte of the current one has been delivered or
  // passed yet (also one that Read or Skip has loaded), the end marker
  // (IsEndMarker) last. The listener is told nothing: a damaged chunk is
  // the Corruption returned, and ends the stream. Invalid inside a chunk,
  // after the end, and while reading ahead.
  [[nodiscard]] Status ReadRawChunk(RawChunk* chunk);

 private:
  ChunkReader(const RandomAccessFile* file, uint64_t offset, FaultListener* faults);
  Status Init();

  enum LoadResult { kLoaded = 0, kEnd = 1, kError = 2 };
  LoadResult ReadChunkHeader(ChunkInfo* chunk);
  // A failure is also kept as the reader's status (and told, for a chunk
  // that does not inflate).
  Status LoadChunkData(const ChunkInfo& chunk);
  void PassChunkData(const ChunkInfo& chunk);
  LoadResult LoadNextChunk();
  // Reads exactly `size` bytes at the reading position and moves it on;
  // Corruption when the file ends first.
  Status ReadExact(void* destination, size_t size);
  // The next `size` bytes (at most a block) as the window holds them, and
  // moves the reading position on; nullptr when the file ends first.
  const uint8_t* ViewExact(uint32_t size);
  void EndSkip(uint64_t unpassed);
  // Ends the stream at a damaged chunk: keeps `status`, and tells the
  // listener when `tell` (a chunk cut short by the end of the file is
  // damage the user hears of from the walk that runs into it).
  LoadResult Broken(Status status, bool tell);
  Status ReadNextRawChunk(RawChunk* chunk);
  // Adds the chunk whose header was just read to the record, if any.
  void RecordChunk(const ChunkInfo& chunk);

  FaultListener* faults_;
  ChunkInflater inflater_;
  std::vector<uint8_t> data_;        // plain bytes of one chunk
  std::vector<uint8_t> compressed_;  // deflated bytes of one chunk
  const RandomAccessFile* file_;
  uint64_t offset_;           // where the next byte is read
  uint64_t chunkOffset_ = 0;  // where the header of the chunk loaded last lies
  uint32_t blockSize_ = 0;
  uint32_t cursor_ = 0;     // bytes of the current chunk delivered or passed
  uint32_t available_ = 0;  // bytes of the current chunk; 0: the stream has ended
  uint64_t position_ = 0;
  Status status_;
  std::unique_ptr<ChunkPrefetcher> prefetcher_;
  std::unique_ptr<ReadWindow> window_;         // reading ahead on the reader's thread
  ChunkPrefetcher::Chunk* fetched_ = nullptr;  // the chunk whose header was read last
  std::vector<ChunkSpan>* spans_ = nullptr;
  uint32_t recordedEnd_ = 0;  // plain bytes of the chunks whose headers were read
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_READER_H_
