// Reads and inflates the chunks of a block table on a thread of its own,
// ahead of the reader that consumes them, so that inflating overlaps with
// what the reader does with the bytes (writing extracted files). Chunks come
// out strictly in file order through a small ring of one-block slots.
#ifndef MORVANE_ARCHIVE_CHUNK_PREFETCHER_H_
#define MORVANE_ARCHIVE_CHUNK_PREFETCHER_H_

#include <zlib.h>

#include <condition_variable>
#include <cstdint>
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
    unsigned faults = 0;         // kBroken: a chunk too large for a block
    bool dataMissing = false;    // the file ends inside the chunk's data
    bool inflateFailed = false;  // the data is not the zlib stream it claims
    std::vector<uint8_t> plain;  // the chunk's bytes (blockSize capacity)
  };

  // Reads `file` from `offset`, the first chunk header; positioned reads
  // leave the file free for other readers meanwhile.
  ChunkPrefetcher(const RandomAccessFile* file, uint64_t offset, uint32_t blockSize);
  ~ChunkPrefetcher();

  ChunkPrefetcher(const ChunkPrefetcher&) = delete;
  ChunkPrefetcher& operator=(const ChunkPrefetcher&) = delete;

  bool Start();

  // The next chunk in file order; waits for it. Valid until the next call.
  // After the end marker or a broken chunk every call returns that again.
  Chunk* Next();

 private:
  void Run();
  void Fetch(Chunk* chunk);
  bool ReadAt(void* destination, size_t size);

  static constexpr unsigned kSlots = 8;
  const RandomAccessFile* file_;
  uint64_t offset_;
  uint32_t blockSize_;
  z_stream zlib_;
  bool inflateReady_ = false;
  std::vector<uint8_t> deflated_;
  std::vector<Chunk> slots_;
  uint64_t produced_ = 0;
  uint64_t consumed_ = 0;  // chunks handed out by Next
  bool stopping_ = false;
  bool finished_ = false;  // the producer has stored its last chunk
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread producer_;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_PREFETCHER_H_
