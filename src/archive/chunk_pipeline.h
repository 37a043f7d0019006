// Encodes chunks on worker threads while the caller goes on collecting the
// next ones, and writes the encoded chunks strictly in the order they were
// submitted. Memory stays constant: a fixed ring of slots, each one block.
#ifndef MORVANE_ARCHIVE_CHUNK_PIPELINE_H_
#define MORVANE_ARCHIVE_CHUNK_PIPELINE_H_

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/chunk_encoder.h"
#include "archive/chunk_sink.h"

namespace morvane {

class ChunkPipeline {
 public:
  ChunkPipeline(unsigned threads, uint32_t blockSize, int level, float threshold);
  ~ChunkPipeline();

  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Prepares one encoder per worker and starts the workers.
  bool Start();

  // Queues `size` plain bytes (copied) as the next chunk. Chunks finished
  // before it may be written to `sink` meanwhile. False when an earlier
  // chunk failed to encode or could not be written.
  bool Submit(const uint8_t* data, uint32_t size, bool store, ChunkSink* sink);

  // Waits for every queued chunk and writes it; false on the first failure.
  bool Drain(ChunkSink* sink);

 private:
  enum SlotState { kFree, kQueued, kDone };
  struct Slot {
    std::vector<uint8_t> plain;
    std::vector<uint8_t> chunk;
    uint32_t size = 0;
    bool store = false;
    bool encoded = false;
    SlotState state = kFree;
  };

  void Work(ChunkEncoder* encoder);
  // Writes the oldest chunk once it is encoded; `wait` blocks until it is.
  // Returns false on failure, and sets *wrote when a chunk was written.
  bool WriteOldest(ChunkSink* sink, bool wait, bool* wrote);

  unsigned threads_;
  uint32_t blockSize_;
  int level_;
  float threshold_;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<ChunkEncoder>> encoders_;
  std::vector<std::thread> workers_;
  std::deque<uint64_t> queue_;  // sequence numbers waiting for a worker
  uint64_t nextSubmit_ = 0;
  uint64_t nextWrite_ = 0;
  bool stopping_ = false;
  bool failed_ = false;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable chunkDone_;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_PIPELINE_H_
