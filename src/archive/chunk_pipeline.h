// Encodes chunks on worker threads while the caller goes on collecting the
// next ones, and writes the encoded chunks strictly in the order they were
// submitted. Memory stays constant: a fixed ring of slots, each one block
// (and room for a chunk's head), which holds a chunk from its plain bytes,
// that the caller puts in place, until it is written. The ring is deep
// enough that the workers go on while the caller is held up for a while
// (reading a file, writing chunks, or waiting for a processor).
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

  // Where the plain bytes of the next chunk go, blockSize of them at most;
  // valid from Start until the next Submit or SubmitEncoded.
  uint8_t* block();

  // Queues the first `size` bytes of block() as the next chunk, and makes
  // room for the one after it. Chunks finished before may be written to
  // `sink` meanwhile. Not ok when an earlier chunk failed to encode or
  // could not be written: the first failure stays, and is returned from
  // then on.
  [[nodiscard]] Status Submit(uint32_t size, bool store, ChunkSink* sink);

  // Queues the bytes of a chunk encoded already (copied; one block of data
  // at most, with its head) in the place of block(), whose bytes are then
  // lost, to be written unchanged in its turn; then makes room for the
  // chunk after it.
  [[nodiscard]] Status SubmitEncoded(const uint8_t* chunk, size_t size, ChunkSink* sink);

  // Waits for every queued chunk and writes it; the first failure.
  [[nodiscard]] Status Drain(ChunkSink* sink);

 private:
  enum SlotState { kFree, kQueued, kDone };
  struct Slot {
    std::vector<uint8_t> bytes;  // the plain bytes, then the chunk
    size_t chunkStart = 0;
    size_t chunkLength = 0;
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
  // the oldest when the ring is full.
  Status FreeSlot(ChunkSink* sink);
  // Queues the slot of block() for a worker, or as done.
  void Queue(bool done);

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
