#include "archive/chunk_pipeline.h"

#include <cstring>
#include <new>

namespace morvane {

namespace {

// Enough slots to keep every worker busy while the oldest chunk is written
// or the caller is held up: about eight chunks' deflating of every worker.
constexpr unsigned kSlotsPerThread = 8;

}  // namespace

ChunkPipeline::ChunkPipeline(unsigned threads, uint32_t blockSize, const ChunkCoding& coding)
    : blockSize_(blockSize),
      coding_(coding),
      encoders_(threads > 0 ? threads : 1),
      ring_(this, WorkerRing::Source::kCallerPuts, size_t{encoders_.size()} * kSlotsPerThread,
            threads) {}

// The ring goes first (it is declared last), and with it the threads.
ChunkPipeline::~ChunkPipeline() = default;

Status ChunkPipeline::Start() {
  slots_.resize(ring_.slots());
  for (Slot& slot : slots_) slot.bytes.resize(ChunkEncoder::kRoomInFront + blockSize_);
  return ring_.Start();
}

Status ChunkPipeline::PrepareWorker(unsigned worker) {
  std::unique_ptr<ChunkEncoder>& encoder = encoders_[worker];
  encoder.reset(new (std::nothrow) ChunkEncoder(blockSize_, coding_));
  if (!encoder) return Status::OutOfMemory();
  return encoder->Init();
}

void ChunkPipeline::Work(uint64_t, size_t index, unsigned worker) {
  Slot& slot = slots_[index];
  uint32_t start = 0;
  uint32_t length = 0;
  slot.encoded = encoders_[worker]
                     ->EncodeInPlace(slot.bytes.data(), slot.size, slot.store, &start, &length)
                     .ok();
  slot.chunkStart = start;
  slot.chunkLength = length;
}

Status ChunkPipeline::WriteOldest(ChunkSink* sink, bool wait, bool* wrote) {
  *wrote = false;
  if (nextWrite_ == ring_.put()) return Status::Ok();
  if (!ring_.IsWorked(nextWrite_)) {
    if (!wait) return Status::Ok();
    ring_.AwaitWorked(nextWrite_);
  }
  Slot& slot = slots_[ring_.SlotOf(nextWrite_)];
  if (!slot.encoded) {
    failure_ = DeflateFailure();
  } else {
    Status written = sink->Write(slot.bytes.data() + slot.chunkStart, slot.chunkLength);
    if (!written.ok()) failure_ = written;
  }
  ring_.Release(nextWrite_++);
  *wrote = true;
  return failure_;
}

// The slot of the next chunk is kept free between calls: Submit and
// SubmitEncoded make room for the next chunk before they return.
Status ChunkPipeline::FreeSlot(ChunkSink* sink) {
  bool wrote = true;
  while (wrote) {
    Status status = WriteOldest(sink, /*wait=*/false, &wrote);
    if (!status.ok()) return status;
  }
  if (ring_.put() - nextWrite_ == ring_.slots()) {
    Status status = WriteOldest(sink, /*wait=*/true, &wrote);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

uint8_t* ChunkPipeline::block() {
  return slots_[ring_.SlotOf(ring_.put())].bytes.data() + ChunkEncoder::kRoomInFront;
}

Status ChunkPipeline::Submit(uint32_t size, bool store, ChunkSink* sink) {
  if (!failure_.ok()) return failure_;
  Slot& slot = slots_[ring_.SlotOf(ring_.put())];
  slot.size = size;
  slot.store = store;
  ring_.Put(/*needsWork=*/true);
  return FreeSlot(sink);
}

Status ChunkPipeline::SubmitEncoded(const uint8_t* chunk, size_t size, ChunkSink* sink) {
  if (!failure_.ok()) return failure_;
  Slot& slot = slots_[ring_.SlotOf(ring_.put())];
  // A chunk of one block fits the slot; a larger one (never from a valid
  // archive) makes its slot grow.
  if (slot.bytes.size() < size) slot.bytes.resize(size);
  memcpy(slot.bytes.data(), chunk, size);
  slot.chunkStart = 0;
  slot.chunkLength = size;
  slot.encoded = true;
  // No worker sees the slot: it is done as it stands.
  ring_.Put(/*needsWork=*/false);
  return FreeSlot(sink);
}

Status ChunkPipeline::Drain(ChunkSink* sink) {
  bool wrote = true;
  while (nextWrite_ != ring_.put()) {
    Status status = WriteOldest(sink, /*wait=*/true, &wrote);
    if (!status.ok()) return status;
  }
  return failure_;
}

}  // namespace morvane
