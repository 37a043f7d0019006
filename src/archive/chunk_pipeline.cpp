#include "archive/chunk_pipeline.h"

#include <cstring>
#include <new>

namespace morvane {

namespace {

// Enough slots to keep every worker busy while the oldest chunk is written
// or the caller is held up: about eight chunks' deflating of every worker.
constexpr unsigned kSlotsPerThread = 8;

}  // namespace

ChunkPipeline::ChunkPipeline(unsigned threads, uint32_t blockSize, int level, float threshold)
    : threads_(threads), blockSize_(blockSize), level_(level), threshold_(threshold) {}

ChunkPipeline::~ChunkPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

Status ChunkPipeline::Start() {
  slots_.resize(threads_ * kSlotsPerThread);
  for (Slot& slot : slots_) slot.bytes.resize(ChunkEncoder::kRoomInFront + blockSize_);
  for (unsigned i = 0; i < threads_; ++i) {
    encoders_.emplace_back(new (std::nothrow) ChunkEncoder(blockSize_, level_, threshold_));
    if (!encoders_.back()) return Status::OutOfMemory();
    Status ready = encoders_.back()->Init();
    if (!ready.ok()) return ready;
  }
  for (unsigned i = 0; i < threads_; ++i) {
    workers_.emplace_back(&ChunkPipeline::Work, this, encoders_[i].get());
  }
  return Status::Ok();
}

void ChunkPipeline::Work(ChunkEncoder* encoder) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Slot& slot = slots_[queue_.front() % slots_.size()];
    queue_.pop_front();
    lock.unlock();
    uint32_t start = 0;
    uint32_t length = 0;
    slot.encoded =
        encoder->EncodeInPlace(slot.bytes.data(), slot.size, slot.store, &start, &length).ok();
    slot.chunkStart = start;
    slot.chunkLength = length;
    lock.lock();
    slot.state = kDone;
    chunkDone_.notify_all();
  }
}

Status ChunkPipeline::WriteOldest(ChunkSink* sink, bool wait, bool* wrote) {
  *wrote = false;
  if (nextWrite_ == nextSubmit_) return Status::Ok();
  Slot& slot = slots_[nextWrite_ % slots_.size()];
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (slot.state != kDone) {
      if (!wait) return Status::Ok();
      chunkDone_.wait(lock, [&slot] { return slot.state == kDone; });
    }
  }
  if (!slot.encoded) {
    failure_ = DeflateFailure();
  } else {
    Status written = sink->Write(slot.bytes.data() + slot.chunkStart, slot.chunkLength);
    if (!written.ok()) failure_ = written;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  slot.state = kFree;
  ++nextWrite_;
  *wrote = true;
  return failure_;
}

// The slot at nextSubmit_ is kept free between calls: Submit and
// SubmitEncoded make room for the next chunk before they return.
Status ChunkPipeline::FreeSlot(ChunkSink* sink) {
  bool wrote = true;
  while (wrote) {
    Status status = WriteOldest(sink, /*wait=*/false, &wrote);
    if (!status.ok()) return status;
  }
  if (nextSubmit_ - nextWrite_ == slots_.size()) {
    Status status = WriteOldest(sink, /*wait=*/true, &wrote);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

uint8_t* ChunkPipeline::block() {
  return slots_[nextSubmit_ % slots_.size()].bytes.data() + ChunkEncoder::kRoomInFront;
}

void ChunkPipeline::Queue(bool done) {
  Slot& slot = slots_[nextSubmit_ % slots_.size()];
  std::lock_guard<std::mutex> lock(mutex_);
  if (done) {
    // No worker sees the slot: it is done as it stands.
    slot.state = kDone;
    ++nextSubmit_;
  } else {
    slot.state = kQueued;
    queue_.push_back(nextSubmit_++);
  }
}

Status ChunkPipeline::Submit(uint32_t size, bool store, ChunkSink* sink) {
  if (!failure_.ok()) return failure_;
  Slot& slot = slots_[nextSubmit_ % slots_.size()];
  slot.size = size;
  slot.store = store;
  Queue(/*done=*/false);
  workReady_.notify_one();
  return FreeSlot(sink);
}

Status ChunkPipeline::SubmitEncoded(const uint8_t* chunk, size_t size, ChunkSink* sink) {
  if (!failure_.ok()) return failure_;
  Slot& slot = slots_[nextSubmit_ % slots_.size()];
  // A chunk of one block fits the slot; a larger one (never from a valid
  // archive) makes its slot grow.
  if (slot.bytes.size() < size) slot.bytes.resize(size);
  memcpy(slot.bytes.data(), chunk, size);
  slot.chunkStart = 0;
  slot.chunkLength = size;
  slot.encoded = true;
  Queue(/*done=*/true);
  return FreeSlot(sink);
}

Status ChunkPipeline::Drain(ChunkSink* sink) {
  bool wrote = true;
  while (nextWrite_ != nextSubmit_) {
    Status status = WriteOldest(sink, /*wait=*/true, &wrote);
    if (!status.ok()) return status;
  }
  return failure_;
}

}  // namespace morvane
