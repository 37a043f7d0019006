// Encodes chunks on worker threads while the caller goes on collecting the
// next ones, and writes the encoded chunks strictly in the order they were
// submitted: an ordered worker ring (worker_ring.h) whose items the caller
// puts. Memory stays constant: a fixed ring of slots, each one block (and
// room for a chunk's head), which holds a chunk from its plain bytes, that
// the caller puts in place, until it is written. The ring is deep enough
// that the workers go on while the caller is held up for a while (reading
// a file, writing chunks, or waiting for a processor). Where the system
// refuses threads, the threads that started encode, or the caller does.
#ifndef MORVANE_ARCHIVE_CHUNK_PIPELINE_H_
#define MORVANE_ARCHIVE_CHUNK_PIPELINE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/chunk_encoder.h"
#include "archive/chunk_sink.h"
#include "archive/worker_ring.h"
#include "format/chunk_coding.h"
#include "platform/status.h"

namespace morvane {

class ChunkPipeline final : private RingJob {
 public:
  // Encodes as `coding` says, on `threads` threads at most.
  ChunkPipeline(unsigned threads, uint32_t blockSize, const ChunkCoding& coding);
  ~ChunkPipeline();

  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Prepares the slots and the first encoder; the threads start as chunks
  // come.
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
  struct Slot {
    std::vector<uint8_t> bytes;  // the plain bytes, then the chunk
    size_t chunkStart = 0;
    size_t chunkLength = 0;
    uint32_t size = 0;
    bool store = false;
    bool encoded = false;
  };

  Status PrepareWorker(unsigned worker) override;
  bool Take(uint64_t, size_t) override { return true; }  // the caller puts every chunk
  void Work(uint64_t item, size_t slot, unsigned worker) override;

  // Writes the oldest chunk once it is encoded; `wait` blocks until it is.
  // Sets *wrote when a chunk was written.
  Status WriteOldest(ChunkSink* sink, bool wait, bool* wrote);
  // Makes room for one more chunk: writes what is finished, and waits for
  // the oldest when the ring is full.
  Status FreeSlot(ChunkSink* sink);

  uint32_t blockSize_;
  ChunkCoding coding_;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<ChunkEncoder>> encoders_;  // one per worker
  uint64_t nextWrite_ = 0;
  Status failure_;   // the first chunk that failed to encode or be written
  WorkerRing ring_;  // last: its threads stop before the slots go
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_PIPELINE_H_
