#include "archive/worker_ring.h"

#include <algorithm>
#include <utility>

#include "platform/threads.h"

namespace morvane {

WorkerRing::WorkerRing(RingJob* job, Source source, size_t slots, unsigned threads)
    : job_(job),
      source_(source),
      maxThreads_(std::max(threads, 1u)),
      slots_(std::max<size_t>(slots, 2)) {}

WorkerRing::~WorkerRing() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  itemDone_.notify_all();
  // No thread is added once stopping_ is set.
  for (std::thread& thread : threads_) thread.join();
}

Status WorkerRing::Start() {
  Status ready = job_->PrepareWorker(0);
  if (!ready.ok()) return ready;
  threads_.reserve(maxThreads_);
  if (source_ == Source::kWorkersTake) {
    std::lock_guard<std::mutex> lock(mutex_);
    AddThread();
  }
  return Status::Ok();
}

unsigned WorkerRing::threads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<unsigned>(threads_.size());
}

void WorkerRing::AddThread() {
  if (refused_ || stopping_ || threads_.size() >= maxThreads_) return;
  unsigned worker = static_cast<unsigned>(threads_.size());
  // A worker whose tools cannot be had is as good as a thread refused.
  if (worker > 0 && !job_->PrepareWorker(worker).ok()) {
    refused_ = true;
    return;
  }
  std::thread thread;
  if (!StartThread([this, worker] { Run(worker); }, &thread).ok()) {
    refused_ = true;
    return;
  }
  threads_.push_back(std::move(thread));
}

// Waking a sleeping worker for every slot freed costs two switches a chunk
// where the reader is what holds the ring up: the worker is woken once a
// quarter of the ring is free, and takes while it can.
bool WorkerRing::WorthWaking() const {
  size_t batch = std::max<size_t>(1, slots_.size() / 4);
  return CanTake() && taken_ - released_ + batch <= slots_.size();
}

bool WorkerRing::CanTake() const {
  return !taking_ && taken_ - released_ < slots_.size() && !slots_[SlotOf(taken_)].busy;
}

void WorkerRing::Run(unsigned worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    if (source_ == Source::kCallerPuts) {
      workReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    } else {
      workReady_.wait(lock, [this] { return stopping_ || ended_ || CanTake(); });
    }
    --idle_;
    if (stopping_ || (source_ == Source::kWorkersTake && ended_)) return;
    uint64_t item;
    if (source_ == Source::kCallerPuts) {
      item = queue_.front();
      queue_.pop_front();
    } else {
      item = TakeNext(lock);
    }
    WorkItem(item, worker, lock);
  }
}

// Taking happens one item at a time (taking_), so that the job makes the
// items in their order; the lock is free meanwhile for the caller and the
// workers working.
uint64_t WorkerRing::TakeNext(std::unique_lock<std::mutex>& lock) {
  uint64_t item = taken_++;
  Slot& slot = slots_[SlotOf(item)];
  slot.busy = true;
  taking_ = true;
  lock.unlock();
  bool more = job_->Take(item, SlotOf(item));
  lock.lock();
  taking_ = false;
  slot.taken = item + 1;
  ended_ = !more;
  if (item == awaited_) itemDone_.notify_one();
  if (more && CanTake()) {
    // The next item is for a thread that waits, else for a new one. A
    // thread is woken only when there is room to take it: a waking that
    // finds none costs two switches and does nothing.
    if (idle_ == 0) {
      AddThread();
    } else {
      workReady_.notify_one();
    }
  }
  return item;
}

void WorkerRing::WorkItem(uint64_t item, unsigned worker, std::unique_lock<std::mutex>& lock) {
  Slot& slot = slots_[SlotOf(item)];
  lock.unlock();
  job_->Work(item, SlotOf(item), worker);
  lock.lock();
  slot.busy = false;
  slot.worked = item + 1;
  if (item == awaited_) itemDone_.notify_one();
  // A slot that was released before its work ended may now take an item.
  if (source_ == Source::kWorkersTake && idle_ > 0 && WorthWaking()) workReady_.notify_one();
}

void WorkerRing::Put(bool needsWork) {
  std::unique_lock<std::mutex> lock(mutex_);
  uint64_t item = put_++;
  Slot& slot = slots_[SlotOf(item)];
  slot.taken = item + 1;
  if (!needsWork) {
    slot.worked = item + 1;
    return;
  }
  // One more thread when the waiting items, this one too, outnumber the
  // threads that wait.
  if (queue_.size() >= idle_) AddThread();
  if (threads_.empty()) {
    // No thread: the caller works the item at once.
    WorkItem(item, 0, lock);
    return;
  }
  queue_.push_back(item);
  lock.unlock();
  workReady_.notify_one();
}

void WorkerRing::AwaitTaken(uint64_t item) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = slots_[SlotOf(item)];
  awaited_ = item;
  while (slot.taken != item + 1) {
    if (threads_.empty()) {
      // No thread: the caller takes the item itself, and works it when it
      // waits for that (AwaitWorked), unless it is released first.
      TakeNext(lock);
      slot.busy = false;
      continue;
    }
    itemDone_.wait(lock);
  }
}

bool WorkerRing::IsWorked(uint64_t item) {
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_[SlotOf(item)].worked == item + 1;
}

void WorkerRing::AwaitWorked(uint64_t item) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = slots_[SlotOf(item)];
  awaited_ = item;
  while (slot.worked != item + 1) {
    if (threads_.empty()) {
      // Only a taken item is left for the caller: those put are worked as
      // they are put.
      WorkItem(item, 0, lock);
      return;
    }
    itemDone_.wait(lock);
  }
}

void WorkerRing::Release(uint64_t item) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = item + 1;
    wake = source_ == Source::kWorkersTake && !ended_ && idle_ > 0 && WorthWaking();
  }
  if (wake) workReady_.notify_one();
}

bool WorkerRing::IsReleased(uint64_t item) {
  std::lock_guard<std::mutex> lock(mutex_);
  return item < released_;
}

}  // namespace morvane
