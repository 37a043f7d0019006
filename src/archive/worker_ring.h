// An ordered worker ring: items numbered from 0, held in a fixed ring of
// slots, worked on threads of their own and handed back to the caller
// strictly in their order, so that what comes out is the same whatever
// the number of threads. The items come either from the caller (Put: the
// chunks that the writer deflates) or from the workers, one at a time in
// their order (the chunk headers that the reader's read-ahead reads, each
// worker then reading and inflating the data of the chunk whose header it
// read). Memory stays constant: the slots are the job's, so many of them.
//
// Threads start as the work turns up: one more whenever an item finds
// every started thread busy, never more than asked for, so that a run of
// a few items starts no more threads than it has items. A thread that the
// system refuses leaves the work to the threads that started; when none
// did, the caller works each item itself, as it puts it or waits for it.
// Either way the items come out as they would on any number of threads.
#ifndef MORVANE_ARCHIVE_WORKER_RING_H_
#define MORVANE_ARCHIVE_WORKER_RING_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/status.h"

namespace morvane {

// What the ring's workers do; the job holds the slots' contents, and its
// calls for one item come one after the other, never at once.
class RingJob {
 public:
  // Gets what worker `worker` works with (its deflater or inflater), before
  // its first item: worker 0 at Start, which a thread or else the caller
  // works with, and each next one just before its thread starts.
  [[nodiscard]] virtual Status PrepareWorker(unsigned worker) = 0;

  // Rings whose workers take the items (kWorkersTake): makes item `item` in
  // `slot`, one item at a time, in their order. False when no item
  // follows it.
  virtual bool Take(uint64_t item, size_t slot) = 0;

  // Works item `item` in `slot` with the tools of worker `worker`, at the
  // same time as other workers work other items.
  virtual void Work(uint64_t item, size_t slot, unsigned worker) = 0;

 protected:
  ~RingJob() = default;
};

class WorkerRing {
 public:
  enum class Source {
    kCallerPuts,   // the caller puts each item in its slot (Put)
    kWorkersTake,  // the workers take the items, until the job says none follows
  };

  // A ring of `slots` slots (at least 2) for `job`, on `threads` threads
  // at most (0 counts as 1). `job` outlives the ring.
  WorkerRing(RingJob* job, Source source, size_t slots, unsigned threads);
  // Stops the threads, each after the item it works on.
  ~WorkerRing();

  WorkerRing(const WorkerRing&) = delete;
  WorkerRing& operator=(const WorkerRing&) = delete;

  // Prepares worker 0 (its failure is returned, and the ring does
  // nothing), and where the workers take the items starts the first
  // thread.
  [[nodiscard]] Status Start();

  size_t slots() const { return slots_.size(); }
  // The slot of `item`.
  size_t SlotOf(uint64_t item) const { return item % slots_.size(); }
  // How many threads started.
  unsigned threads();

  // kCallerPuts: the items put so far; item put() goes in the slot the
  // caller puts the next one in, which it has released before (Release).
  uint64_t put() const { return put_; }
  // kCallerPuts: item put() stands ready in its slot, for a worker to
  // work; with `needsWork` false it is worked as it stands.
  void Put(bool needsWork);

  // kWorkersTake: waits until item `item` is taken, `item` being the one
  // after the last the caller waited for (never past the last item).
  void AwaitTaken(uint64_t item);
  // Whether item `item` is worked; false while it waits for a worker.
  bool IsWorked(uint64_t item);
  // Waits until item `item` (put, or taken) is worked.
  void AwaitWorked(uint64_t item);

  // The caller is done with item `item`, the oldest it held: its slot takes
  // another item once the item is worked (a worker may still be on it, and
  // the job may then leave its work undone: IsReleased).
  void Release(uint64_t item);
  bool IsReleased(uint64_t item);

 private:
  struct Slot {
    uint64_t taken = 0;   // 1 + the item put or taken in it last
    uint64_t worked = 0;  // 1 + the item worked in it last
    bool busy = false;    // an item in it waits for its work or is being worked
  };

  void Run(unsigned worker);
  // kWorkersTake: whether the next item can be taken now.
  bool CanTake() const;
  bool WorthWaking() const;
  // Takes the next item with `lock` held, letting go of it meanwhile.
  uint64_t TakeNext(std::unique_lock<std::mutex>& lock);
  // Works `item` with the tools of `worker`, letting go of `lock` meanwhile.
  void WorkItem(uint64_t item, unsigned worker, std::unique_lock<std::mutex>& lock);
  // Starts one more thread, unless there are enough or the system refused
  // one before.
  void AddThread();

  RingJob* job_;
  Source source_;
  unsigned maxThreads_;
  // The item the caller waits for: only its taking or working wakes the
  // caller, not that of every item.
  uint64_t awaited_ = UINT64_MAX;
  std::vector<Slot> slots_;
  std::vector<std::thread> threads_;  // grows only with mutex_ held, never after stopping_
  uint64_t put_ = 0;                  // kCallerPuts (the caller's thread)

  std::mutex mutex_;
  std::condition_variable workReady_;  // workers wait on it
  std::condition_variable itemDone_;   // the caller waits on it
  std::deque<uint64_t> queue_;         // kCallerPuts: items put, waiting for a worker
  uint64_t taken_ = 0;                 // kWorkersTake: items taken or being taken
  bool taking_ = false;                // kWorkersTake: a worker takes one now
  bool ended_ = false;                 // kWorkersTake: the last item is taken
  uint64_t released_ = 0;              // items the caller is done with
  unsigned idle_ = 0;                  // threads that wait for work
  bool refused_ = false;               // a thread could not be had: no more are tried
  bool stopping_ = false;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_WORKER_RING_H_
