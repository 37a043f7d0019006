#include "archive/chunk_pipeline.h"

#include <cstring>
#include <new>

namespace morvane {

namespace {

// Enough slots to keep every worker busy while the oldest chunk is written.
constexpr unsigned kSlotsPerThread = 4;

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
  for (Slot& slot : slots_) slot.plain.resize(blockSize_);
  for (unsigned i = 0; i < threads_; ++i) {
    encoders_.emplace_back(new (std::nothrow) ChunkEncoder(blockSize_, level_, threshold_));
    if (!encoders_.back() || !encoders_.back()->Init()) return Status::OutOfMemory();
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
    slot.encoded = encoder->Encode(slot.plain.data(), slot.size, slot.store, &slot.chunk);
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
    Status written = sink->Write(slot.chunk.data(), slot.chunk.size());
    if (!written.ok()) failure_ = written;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  slot.state = kFree;
  ++nextWrite_;
  *wrote = true;
  return failure_;
}

Status ChunkPipeline::FreeSlot(ChunkSink* sink, Slot** slot) {
  if (!failure_.ok()) return failure_;
  bool wrote = true;
  while (wrote) {
    Status status = WriteOldest(sink, /*wait=*/false, &wrote);
    if (!status.ok()) return status;
  }
  if (nextSubmit_ - nextWrite_ == slots_.size()) {
    Status status = WriteOldest(sink, /*wait=*/true, &wrote);
    if (!status.ok()) return status;
  }
  *slot = &slots_[nextSubmit_ % slots_.size()];
  return Status::Ok();
}

Status ChunkPipeline::Submit(const uint8_t* data, uint32_t size, bool store, ChunkSink* sink) {
  Slot* slot = nullptr;
  Status status = FreeSlot(sink, &slot);
  if (!status.ok()) return status;
  memcpy(slot->plain.data(), data, size);
  slot->size = size;
  slot->store = store;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot->state = kQueued;
    queue_.push_back(nextSubmit_++);
  }
  workReady_.notify_one();
  return Status::Ok();
}

Status ChunkPipeline::SubmitEncoded(const uint8_t* chunk, size_t size, ChunkSink* sink) {
  Slot* slot = nullptr;
  Status status = FreeSlot(sink, &slot);
  if (!status.ok()) return status;
  slot->chunk.assign(chunk, chunk + size);
  slot->encoded = true;
  // No worker sees the slot: it is done as it stands.
  std::lock_guard<std::mutex> lock(mutex_);
  slot->state = kDone;
  ++nextSubmit_;
  return Status::Ok();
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
