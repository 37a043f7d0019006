// Reads and inflates the chunks of a block table on threads of their own,
// ahead of the reader that consumes them, so that inflating overlaps with
// what the reader does with the bytes (writing extracted files) and spreads
// over the processors. The threads read the chunk headers one after the
// other in file order (each header's place follows from the chunk before);
// each then reads and inflates the data of the chunk whose header it read,
// unless the reader has passed that chunk by already. Chunks come out
// strictly in file order through an ordered worker ring (worker_ring.h)
// whose workers take the chunks, of a few one-block slots per thread, so
// memory stays constant. Where the system refuses threads, the threads
// that started read, or the reader does.
#ifndef MORVANE_ARCHIVE_CHUNK_PREFETCHER_H_
#define MORVANE_ARCHIVE_CHUNK_PREFETCHER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/chunk_decoder.h"
#include "archive/worker_ring.h"
#include "platform/file.h"

namespace morvane {

class ChunkPrefetcher final : private RingJob {
 public:
  // One chunk as the sequential reader would have met it.
  struct Chunk {
    enum Kind { kData, kEnd, kBroken };
    Kind kind = kBroken;
    ChunkInfo info;
    unsigned faults = 0;  // kBroken: a chunk too large for a block
    // After AwaitData:
    bool dataMissing = false;    // the file ends inside the chunk's data
    bool inflateFailed = false;  // the data is not the zlib stream it claims
    std::vector<uint8_t> plain;  // the chunk's bytes (blockSize capacity)
  };

  // Reads `file` from `offset`, the first chunk header, on `threads`
  // threads (at least one); positioned reads leave the file free for other
  // readers meanwhile.
  ChunkPrefetcher(const RandomAccessFile* file, uint64_t offset, uint32_t blockSize,
                  unsigned threads);
  ~ChunkPrefetcher();

  ChunkPrefetcher(const ChunkPrefetcher&) = delete;
  ChunkPrefetcher& operator=(const ChunkPrefetcher&) = delete;

  // Prepares the slots and the first inflater and starts the first thread
  // (the others start as the chunks come). Not ok when memory is lacking;
  // nothing is read then.
  [[nodiscard]] Status Start();

  // The next chunk in file order, as far as its header tells; waits for
  // it. Valid until the next call. After the end marker or a broken chunk
  // every call returns that again.
  Chunk* Next();
  // Waits until the data of the chunk Next returned last is read and
  // inflated.
  void AwaitData();
  // The reader passes over the chunk Next returned last: its data is not
  // needed.
  void Pass();

 private:
  struct Slot {
    Chunk chunk;
    std::vector<uint8_t> deflated;
    uint64_t dataOffset = 0;
  };

  Status PrepareWorker(unsigned worker) override;
  // Reads the header (and record) of the next chunk in file order; false
  // after the last one.
  bool Take(uint64_t item, size_t slot) override;
  // Reads and inflates the data of a chunk the reader has not passed by.
  void Work(uint64_t item, size_t slot, unsigned worker) override;

  void ReadData(Slot* slot, ChunkInflater* inflater);
  bool ReadAt(uint64_t* offset, void* destination, size_t size);

  const RandomAccessFile* file_;
  uint32_t blockSize_;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<ChunkInflater>> inflaters_;  // one per worker
  uint64_t offset_;  // of the next chunk header (read by one taker at a time)

  // The reader's side.
  uint64_t current_ = 0;          // the chunk handed out last
  bool handedOut_ = false;        // Next has handed one out
  bool currentLast_ = false;      // it is the end marker or a broken chunk
  bool currentReleased_ = false;  // the reader is done with it (Pass): its slot may be taken

  WorkerRing ring_;  // last: its threads stop before the slots go
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_PREFETCHER_H_
