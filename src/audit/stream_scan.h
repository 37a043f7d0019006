// The data stream of an archive read for a test of every chunk. Unlike the
// chunk reader, which ends the stream at the first damaged chunk, a chunk
// whose data is missing or does not inflate only interrupts it: the chunk
// is told as a fault, reads deliver nothing until the test resumes, and
// the stream then goes on at the next chunk, whose place its header gave.
// Positions count the plain bytes every chunk claims, damaged ones too, so
// that what follows a damaged chunk keeps its data-stream offset. Chunks
// are read and inflated ahead on worker threads (ChunkPrefetcher).
#ifndef MORVANE_AUDIT_STREAM_SCAN_H_
#define MORVANE_AUDIT_STREAM_SCAN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/chunk_prefetcher.h"
#include "archive/stream_reader.h"
#include "platform/file.h"
#include "platform/status.h"

namespace morvane {

class StreamScan final : public StreamReader {
 public:
  // One damaged chunk, or the place where the chunks cannot be followed.
  struct ChunkFault {
    uint64_t chunk = 0;     // its number, counted from 0
    uint64_t position = 0;  // data-stream offset of its first byte
    std::string what;       // the reason, as a fault line tells it
  };

  // Checks the "UEzl" magic and the stream header at `blockTableOffset`
  // of `file` (which outlives the scan) and starts reading ahead on
  // `threads` threads.
  static Result<std::unique_ptr<StreamScan>> Open(const RandomAccessFile* file,
                                                  uint64_t blockTableOffset, unsigned threads);

  StreamScan(const StreamScan&) = delete;
  StreamScan& operator=(const StreamScan&) = delete;

  // Deliver and pass bytes up to the next damaged chunk, the end marker or
  // the place where the chunks cannot be followed.
  uint32_t Read(void* destination, uint32_t size) override;
  void Skip(uint64_t size) override;
  uint64_t Position() const override { return position_; }

  // True while a damaged chunk stands in the way (see Resume).
  bool interrupted() const { return interrupted_; }
  // Goes on behind the damaged chunk; false when nothing follows it that
  // can be read (the stream has ended).
  bool Resume();
  // The stream reached its end marker.
  bool atEndMarker() const { return atEnd_; }
  // The stream can deliver nothing more, ever.
  bool ended() const { return ended_; }
  // Chunks whose header was read, the end marker aside.
  uint64_t chunkCount() const { return chunkCount_; }

  // The chunk faults met since the last call, in stream order.
  std::vector<ChunkFault> TakeFaults();

 private:
  StreamScan(const RandomAccessFile* file, uint64_t firstChunk, uint32_t blockSize,
             unsigned threads);
  // Moves to the next chunk; false when none can be delivered from now.
  bool LoadNext();
  void Fault(uint64_t position, const char* what);

  ChunkPrefetcher prefetcher_;
  ChunkPrefetcher::Chunk* chunk_ = nullptr;  // the chunk being delivered
  uint32_t cursor_ = 0;                      // its bytes delivered or passed
  uint32_t available_ = 0;                   // its plain bytes
  uint64_t position_ = 0;
  uint64_t chunkCount_ = 0;
  bool interrupted_ = false;
  bool ended_ = false;
  bool atEnd_ = false;
  std::vector<ChunkFault> faults_;
};

}  // namespace morvane

#endif  // MORVANE_AUDIT_STREAM_SCAN_H_
