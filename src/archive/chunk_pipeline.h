// Encodes chunks on worker threads while the caller goes on collecting the
// next ones, and writes the encoded chunks strictly in the order they were
// submitted. Memory stays constant: a fixed ring of slots, each one block.
#ifndef MORVANE_ARCHIVE_CHUNK_PIPELINE_H_
#define MORVANE_ARCHIVE_CHUNK_PIPELINE_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/chunk_encoder.h"
#include "archive/chunk_sink.h"
#include "platform/status.h"

namespace morvane {

class ChunkPipeline {
 public:
  ChunkPipeline(unsigned threads, uint32_t blockSize, int level, float threshold);
  ~ChunkPipeline();

  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Prepares one encoder per worker and starts the workers.
  [[nodiscard]] Status Start();

  // Queues `size` plain bytes (copied) as the next chunk. Chunks finished
  // before it may be written to `sink` meanwhile. Not ok when an earlier
  // chunk failed to encode or could not be written: the first failure
  // stays, and is returned from then on.
  [[nodiscard]] Status Submit(const uint8_t* data, uint32_t size, bool store, ChunkSink* sink);

  // Queues the bytes of a chunk encoded already (copied), to be written
  // unchanged in its turn.
  [[nodiscard]] Status SubmitEncoded(const uint8_t* chunk, size_t size, ChunkSink* sink);

  // Waits for every queued chunk and writes it; the first failure.
  [[nodiscard]] Status Drain(ChunkSink* sink);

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
  // Sets *wrote when a chunk was written.
  Status WriteOldest(ChunkSink* sink, bool wait, bool* wrote);
  // Makes room for one more chunk: writes what is finished, and waits for
  // the oldest when the ring is full. The slot to fill.
  Status FreeSlot(ChunkSink* sink, Slot** slot);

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
  Status failure_;  // the first chunk that failed to encode or be written
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable chunkDone_;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_PIPELINE_H_
