#include "archive/worker_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace morvane {
namespace {

// Items whose work is to square their number, each noting the thread that
// worked it; taken items end after `count`.
class SquaringJob : public RingJob {
 public:
  SquaringJob(size_t slots, uint64_t count) : slots_(slots), count_(count) {}

  Status PrepareWorker(unsigned) override { return Status::Ok(); }
  bool Take(uint64_t item, size_t slot) override {
    slots_[slot].number = item;
    return item + 1 < count_;
  }
  void Work(uint64_t, size_t slot, unsigned) override {
    slots_[slot].square = slots_[slot].number * slots_[slot].number;
    slots_[slot].worker = std::this_thread::get_id();
  }

  struct Slot {
    uint64_t number = 0;
    uint64_t square = 0;
    std::thread::id worker;
  };
  Slot& slot(size_t index) { return slots_[index]; }

 private:
  std::vector<Slot> slots_;
  uint64_t count_;
};

struct RingRun {
  std::vector<uint64_t> squares;  // as the caller got them, in order
  unsigned threads = 0;           // started
  bool onCallerAlone = true;      // every item was worked on the caller's thread
};

RingRun RunRing(WorkerRing::Source source, uint64_t count, unsigned threads) {
  const size_t slots = 4;
  SquaringJob job(slots, count);
  WorkerRing ring(&job, source, slots, threads);
  RingRun run;
  EXPECT_TRUE(ring.Start().ok());
  const std::thread::id caller = std::this_thread::get_id();
  auto collect = [&](uint64_t item) {
    ring.AwaitWorked(item);
    SquaringJob::Slot& slot = job.slot(ring.SlotOf(item));
    run.squares.push_back(slot.square);
    run.onCallerAlone = run.onCallerAlone && slot.worker == caller;
    ring.Release(item);
  };
  if (source == WorkerRing::Source::kCallerPuts) {
    uint64_t oldest = 0;
    for (uint64_t item = 0; item < count; ++item) {
      if (ring.put() - oldest == ring.slots()) collect(oldest++);
      job.slot(ring.SlotOf(ring.put())).number = item;
      ring.Put(/*needsWork=*/true);
    }
    while (oldest < count) collect(oldest++);
  } else {
    for (uint64_t item = 0; item < count; ++item) {
      ring.AwaitTaken(item);
      collect(item);
    }
  }
  run.threads = ring.threads();
  return run;
}

// Whichever threads work the items, the caller gets them in their order;
// no more threads start than there are items or than were asked for; where
// the system refuses every thread, the caller works every item itself, and
// where it refuses all but one, that one works them.
TEST(WorkerRingTest, ItemsComeOutInOrderOnTheThreadsThatStart) {
  for (WorkerRing::Source source :
       {WorkerRing::Source::kCallerPuts, WorkerRing::Source::kWorkersTake}) {
    for (uint64_t count : {uint64_t{1}, uint64_t{3}, uint64_t{200}}) {
      std::vector<uint64_t> squares;
      for (uint64_t i = 0; i < count; ++i) squares.push_back(i * i);
      for (unsigned threads : {1u, 4u}) {
        for (int starting : {-1, 0, 1}) {
          SCOPED_TRACE(testing::Message()
                       << (source == WorkerRing::Source::kCallerPuts ? "put, " : "taken, ") << count
                       << " items, " << threads << " threads, " << starting << " starting");
          std::optional<ThreadRefusal> refusal;
          if (starting >= 0) refusal.emplace(static_cast<unsigned>(starting));
          RingRun run = RunRing(source, count, threads);
          EXPECT_EQ(run.squares, squares);
          EXPECT_LE(run.threads, std::min<uint64_t>(count, threads));
          if (starting >= 0) {
            EXPECT_LE(run.threads, static_cast<unsigned>(starting));
          }
          if (starting == 0) {
            EXPECT_TRUE(run.onCallerAlone);
            EXPECT_GT(refusal->refused(), 0u);
          } else {
            EXPECT_GE(run.threads, 1u);
            EXPECT_FALSE(run.onCallerAlone);
          }
        }
      }
    }
  }
}

// An item that the caller releases before it waits for its work leaves its
// slot to later items, also when the caller alone takes them.
TEST(WorkerRingTest, ItemsReleasedUnworkedFreeTheirSlots) {
  for (int starting : {-1, 0}) {
    SCOPED_TRACE(starting);
    std::optional<ThreadRefusal> refusal;
    if (starting >= 0) refusal.emplace(static_cast<unsigned>(starting));
    const uint64_t count = 50;
    SquaringJob job(3, count);
    WorkerRing ring(&job, WorkerRing::Source::kWorkersTake, 3, 2);
    ASSERT_TRUE(ring.Start().ok());
    for (uint64_t item = 0; item < count; ++item) {
      ring.AwaitTaken(item);
      EXPECT_EQ(job.slot(ring.SlotOf(item)).number, item);
      if (item % 2 == 0) {
        EXPECT_FALSE(ring.IsReleased(item));
        ring.Release(item);
        EXPECT_TRUE(ring.IsReleased(item));
        continue;
      }
      ring.AwaitWorked(item);
      EXPECT_EQ(job.slot(ring.SlotOf(item)).square, item * item);
      ring.Release(item);
    }
  }
}

}  // namespace
}  // namespace morvane
