// Reads and inflates the chunks of a block table on threads of their own,
// ahead of the reader that consumes them, so that inflating overlaps with
// what the reader does with the bytes (writing extracted files) and spreads
// over the processors. The threads read the chunk headers one after the
// other in file order (each header's place follows from the chunk before);
// each then reads and inflates the data of the chunk whose header it read,
// unless the reader has passed that chunk by already. Chunks come out
// strictly in file order through a ring of a few one-block slots per
// thread, so memory stays constant.
#ifndef MORVANE_ARCHIVE_CHUNK_PREFETCHER_H_
#define MORVANE_ARCHIVE_CHUNK_PREFETCHER_H_

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/chunk_decoder.h"
#include "platform/file.h"

namespace morvane {

class ChunkPrefetcher {
 public:
  // One chunk as the sequential reader would have met it.
  struct Chunk {
    enum Kind { kData, kEnd, kBroken };
    Kind kind = kBroken;
    ChunkInfo info;
    uint64_t offset = 0;  // of its header in the file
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

  // Prepares the slots and the inflaters and starts the threads, as many as
  // the system gives. Not ok when memory is lacking or no thread starts;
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
    uint64_t headerDone = 0;  // 1 + the sequence number of the chunk whose header is read
    uint64_t dataDone = 0;    // 1 + the sequence number of the chunk finished in it
    bool busy = false;        // a thread works on it
    bool passed = false;      // the reader needs no data of it
  };

  void Work(ChunkInflater* inflater);
  // Reads the header (and record) of the next chunk in file order.
  void ReadHeader(Slot* slot);
  // Reads and inflates the data of the chunk in `slot`.
  void ReadData(Slot* slot, ChunkInflater* inflater);
  // Reads exactly `size` bytes at `*offset` and moves it on; Corruption
  // when the file ends first (the chunk's data is then missing).
  Status ReadAt(uint64_t* offset, void* destination, size_t size);

  const RandomAccessFile* file_;
  uint32_t blockSize_;
  unsigned threads_;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<ChunkInflater>> inflaters_;
  std::vector<std::thread> workers_;

  // Reading headers, one thread at a time, in file order.
  std::mutex readMutex_;
  uint64_t offset_;  // of the next chunk header (under readMutex_)

  // The ring (under mutex_).
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t claimed_ = 0;      // chunks whose header reading has begun
  uint64_t consumed_ = 0;     // chunks handed out by Next
  bool readingDone_ = false;  // the last chunk has been claimed
  bool stopping_ = false;
  Slot* current_ = nullptr;  // handed out last
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_PREFETCHER_H_
