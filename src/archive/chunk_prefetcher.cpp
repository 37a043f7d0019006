#include "archive/chunk_prefetcher.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/threads.h"

namespace morvane {

namespace {

// Enough slots to keep every thread busy while the reader holds one chunk
// and waits for the next; fewer for large blocks, so that the ring stays
// within a budget.
constexpr unsigned kSlotsPerThread = 4;
constexpr unsigned kMinSlots = 3;
constexpr uint64_t kRingBudget = 16u << 20;

unsigned SlotCount(unsigned threads, uint32_t blockSize) {
  uint64_t fit = kRingBudget / (2 * uint64_t{std::max<uint32_t>(blockSize, 1)});
  uint64_t wanted = uint64_t{threads} * kSlotsPerThread;
  return static_cast<unsigned>(std::max<uint64_t>(kMinSlots, std::min(wanted, fit)));
}

}  // namespace

ChunkPrefetcher::ChunkPrefetcher(const RandomAccessFile* file, uint64_t offset, uint32_t blockSize,
                                 unsigned threads)
    : file_(file), blockSize_(blockSize), threads_(std::max(threads, 1u)), offset_(offset) {}

ChunkPrefetcher::~ChunkPrefetcher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

Status ChunkPrefetcher::Start() {
  // More threads than slots could never all be busy.
  unsigned slots = SlotCount(threads_, blockSize_);
  threads_ = std::min(threads_, slots - 1);
  slots_.resize(slots);
  for (Slot& slot : slots_) {
    slot.chunk.plain.resize(blockSize_);
    slot.deflated.resize(blockSize_);
  }
  for (unsigned i = 0; i < threads_; ++i) {
    inflaters_.emplace_back(new (std::nothrow) ChunkInflater);
    if (!inflaters_.back()) return Status::OutOfMemory();
    Status ready = inflaters_.back()->Init();
    if (!ready.ok()) return ready;
  }
  // A thread the system refuses leaves the work to those that started;
  // with none, the reader reads the chunks itself, as without read-ahead.
  for (unsigned i = 0; i < threads_; ++i) {
    std::thread worker;
    ChunkInflater* inflater = inflaters_[i].get();
    if (!StartThread([this, inflater] { Work(inflater); }, &worker).ok()) break;
    workers_.push_back(std::move(worker));
  }
  if (workers_.empty()) return Status::IoError("no thread to read ahead with");
  return Status::Ok();
}

Status ChunkPrefetcher::ReadAt(uint64_t* offset, void* destination, size_t size) {
  size_t read = file_->ReadAt(*offset, destination, size);
  *offset += read;
  return read == size ? Status::Ok() : Status::Corruption("the archive ends inside a chunk");
}

// Reads one chunk header the way the sequential reader does, recording what
// went wrong instead of printing it: the reader reports it when it gets
// there. A chunk whose data the file cuts short leaves the next header past
// the file's end, so that chunk is broken, as the sequential reader would
// find it.
void ChunkPrefetcher::ReadHeader(Slot* slot) {
  Chunk* chunk = &slot->chunk;
  chunk->kind = Chunk::kBroken;
  chunk->faults = 0;
  chunk->dataMissing = false;
  chunk->inflateFailed = false;
  chunk->offset = offset_;
  ChunkHead head = ReadChunkHead(file_, &offset_, &chunk->info);
  if (head == ChunkHead::kEnd) chunk->kind = Chunk::kEnd;
  if (head != ChunkHead::kChunk) return;
  chunk->faults = ChunkFaults(chunk->info, blockSize_);
  if (chunk->faults != 0) return;
  chunk->kind = Chunk::kData;
  slot->dataOffset = offset_;
  offset_ += chunk->info.storedSize;
}

void ChunkPrefetcher::ReadData(Slot* slot, ChunkInflater* inflater) {
  Chunk* chunk = &slot->chunk;
  const ChunkInfo& info = chunk->info;
  uint64_t offset = slot->dataOffset;
  uint8_t* target = info.deflated ? slot->deflated.data() : chunk->plain.data();
  if (!ReadAt(&offset, target, info.storedSize).ok()) {
    chunk->dataMissing = true;
  } else if (info.deflated) {
    chunk->inflateFailed =
        !inflater
             ->Inflate(slot->deflated.data(), info.storedSize, chunk->plain.data(), info.plainSize)
             .ok();
  }
}

void ChunkPrefetcher::Work(ChunkInflater* inflater) {
  for (;;) {
    Slot* slot;
    uint64_t sequence;
    {
      // Claiming a chunk and reading its header happen under one lock, so
      // that the headers are read in the order of their sequence numbers.
      std::lock_guard<std::mutex> reading(readMutex_);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The chunk handed out last stays in its slot until the next Next;
        // the ring keeps one slot for it.
        changed_.wait(lock, [this] {
          return stopping_ || readingDone_ ||
                 (claimed_ - consumed_ < slots_.size() - 1 &&
                  !slots_[claimed_ % slots_.size()].busy);
        });
        if (stopping_ || readingDone_) return;
        sequence = claimed_++;
        slot = &slots_[sequence % slots_.size()];
        slot->busy = true;
        slot->passed = false;
      }
      ReadHeader(slot);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot->headerDone = sequence + 1;
        readingDone_ = slot->chunk.kind != Chunk::kData;
      }
      changed_.notify_all();
    }
    if (slot->chunk.kind == Chunk::kData) {
      bool needed;
      {
        // The reader stands beyond a chunk it has passed over.
        std::lock_guard<std::mutex> lock(mutex_);
        needed = !slot->passed && sequence + 1 >= consumed_;
      }
      if (needed) ReadData(slot, inflater);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot->dataDone = sequence + 1;
      slot->busy = false;
    }
    changed_.notify_all();
  }
}

ChunkPrefetcher::Chunk* ChunkPrefetcher::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (readingDone_ && consumed_ == claimed_) return &current_->chunk;
  Slot* slot = &slots_[consumed_ % slots_.size()];
  const uint64_t wanted = consumed_ + 1;
  changed_.wait(lock, [slot, wanted] { return slot->headerDone == wanted; });
  ++consumed_;
  current_ = slot;
  lock.unlock();
  changed_.notify_all();
  return &slot->chunk;
}

void ChunkPrefetcher::AwaitData() {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot* slot = current_;
  const uint64_t wanted = slot->headerDone;
  changed_.wait(lock, [slot, wanted] { return slot->dataDone == wanted; });
}

void ChunkPrefetcher::Pass() {
  std::lock_guard<std::mutex> lock(mutex_);
  current_->passed = true;
}

}  // namespace morvane
