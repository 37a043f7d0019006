#include "archive/chunk_pipeline.h"

#include <cstring>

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

bool ChunkPipeline::Start() {
  slots_.resize(threads_ * kSlotsPerThread);
  for (Slot& slot : slots_) slot.plain.resize(blockSize_);
  for (unsigned i = 0; i < threads_; ++i) {
    encoders_.emplace_back(new ChunkEncoder(blockSize_, level_, threshold_));
    if (!encoders_.back()->Init()) return false;
  }
  for (unsigned i = 0; i < threads_; ++i) {
    workers_.emplace_back(&ChunkPipeline::Work, this, encoders_[i].get());
  }
  return true;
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

bool ChunkPipeline::WriteOldest(ChunkSink* sink, bool wait, bool* wrote) {
  *wrote = false;
  if (nextWrite_ == nextSubmit_) return true;
  Slot& slot = slots_[nextWrite_ % slots_.size()];
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (slot.state != kDone) {
      if (!wait) return true;
      chunkDone_.wait(lock, [&slot] { return slot.state == kDone; });
    }
  }
  if (!slot.encoded) {
    sink->reporter().Stopped("Error: Stream not fully compressed!\n");
    failed_ = true;
  } else if (!sink->Write(slot.chunk.data(), slot.chunk.size())) {
    failed_ = true;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  slot.state = kFree;
  ++nextWrite_;
  *wrote = true;
  return !failed_;
}

bool ChunkPipeline::Submit(const uint8_t* data, uint32_t size, bool store, ChunkSink* sink) {
  if (failed_) return false;
  bool wrote = true;
  // Write what is finished already, then make room when the ring is full.
  while (wrote) {
    if (!WriteOldest(sink, /*wait=*/false, &wrote)) return false;
  }
  if (nextSubmit_ - nextWrite_ == slots_.size() && !WriteOldest(sink, /*wait=*/true, &wrote)) {
    return false;
  }
  Slot& slot = slots_[nextSubmit_ % slots_.size()];
  memcpy(slot.plain.data(), data, size);
  slot.size = size;
  slot.store = store;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot.state = kQueued;
    queue_.push_back(nextSubmit_++);
  }
  workReady_.notify_one();
  return true;
}

bool ChunkPipeline::Drain(ChunkSink* sink) {
  bool wrote = true;
  while (nextWrite_ != nextSubmit_) {
    if (!WriteOldest(sink, /*wait=*/true, &wrote)) return false;
  }
  return !failed_;
}

}  // namespace morvane
