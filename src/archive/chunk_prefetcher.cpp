#include "archive/chunk_prefetcher.h"

#include <algorithm>
#include <new>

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
  uint64_t wanted = uint64_t{std::max(threads, 1u)} * kSlotsPerThread;
  return static_cast<unsigned>(std::max<uint64_t>(kMinSlots, std::min(wanted, fit)));
}

// More threads than slots could never all be busy: the reader holds one.
unsigned ThreadCount(unsigned threads, uint32_t blockSize) {
  return std::min(std::max(threads, 1u), SlotCount(threads, blockSize) - 1);
}

}  // namespace

ChunkPrefetcher::ChunkPrefetcher(const RandomAccessFile* file, uint64_t offset, uint32_t blockSize,
                                 unsigned threads)
    : file_(file),
      blockSize_(blockSize),
      inflaters_(ThreadCount(threads, blockSize)),
      offset_(offset),
      ring_(this, WorkerRing::Source::kWorkersTake, SlotCount(threads, blockSize),
            ThreadCount(threads, blockSize)) {}

// The ring goes first (it is declared last), and with it the threads.
ChunkPrefetcher::~ChunkPrefetcher() = default;

Status ChunkPrefetcher::Start() {
  slots_.resize(ring_.slots());
  for (Slot& slot : slots_) {
    slot.chunk.plain.resize(blockSize_);
    slot.deflated.resize(blockSize_);
  }
  return ring_.Start();
}

Status ChunkPrefetcher::PrepareWorker(unsigned worker) {
  std::unique_ptr<ChunkInflater>& inflater = inflaters_[worker];
  inflater.reset(new (std::nothrow) ChunkInflater);
  if (!inflater) return Status::OutOfMemory();
  return inflater->Init();
}

bool ChunkPrefetcher::ReadAt(uint64_t* offset, void* destination, size_t size) {
  size_t read = file_->ReadAt(*offset, destination, size);
  *offset += read;
  return read == size;
}

// Reads one chunk header the way the sequential reader does, recording what
// went wrong instead of printing it: the reader reports it when it gets
// there. A chunk whose data the file cuts short leaves the next header past
// the file's end, so that chunk is broken, as the sequential reader would
// find it.
bool ChunkPrefetcher::Take(uint64_t, size_t index) {
  Slot* slot = &slots_[index];
  Chunk* chunk = &slot->chunk;
  chunk->kind = Chunk::kBroken;
  chunk->faults = 0;
  chunk->dataMissing = false;
  chunk->inflateFailed = false;
  ChunkHead head = ReadChunkHead(file_, &offset_, &chunk->info);
  if (head == ChunkHead::kEnd) chunk->kind = Chunk::kEnd;
  if (head != ChunkHead::kChunk) return false;
  chunk->faults = ChunkFaults(chunk->info, blockSize_);
  if (chunk->faults != 0) return false;
  chunk->kind = Chunk::kData;
  slot->dataOffset = offset_;
  offset_ += chunk->info.storedSize;
  return true;
}

void ChunkPrefetcher::ReadData(Slot* slot, ChunkInflater* inflater) {
  Chunk* chunk = &slot->chunk;
  const ChunkInfo& info = chunk->info;
  uint64_t offset = slot->dataOffset;
  uint8_t* target = info.deflated ? slot->deflated.data() : chunk->plain.data();
  if (!ReadAt(&offset, target, info.storedSize)) {
    chunk->dataMissing = true;
  } else if (info.deflated) {
    chunk->inflateFailed =
        !inflater
             ->Inflate(slot->deflated.data(), info.storedSize, chunk->plain.data(), info.plainSize)
             .ok();
  }
}

void ChunkPrefetcher::Work(uint64_t item, size_t index, unsigned worker) {
  Slot* slot = &slots_[index];
  // The reader stands beyond a chunk it has passed over.
  if (slot->chunk.kind == Chunk::kData && !ring_.IsReleased(item)) {
    ReadData(slot, inflaters_[worker].get());
  }
}

ChunkPrefetcher::Chunk* ChunkPrefetcher::Next() {
  if (handedOut_) {
    // No chunk follows the end marker or a broken chunk, whose slot no
    // other chunk takes.
    if (currentLast_) return &slots_[ring_.SlotOf(current_)].chunk;
    if (!currentReleased_) ring_.Release(current_);
    ++current_;
  }
  ring_.AwaitTaken(current_);
  Chunk* chunk = &slots_[ring_.SlotOf(current_)].chunk;
  handedOut_ = true;
  currentLast_ = chunk->kind != Chunk::kData;
  currentReleased_ = false;
  return chunk;
}

void ChunkPrefetcher::AwaitData() { ring_.AwaitWorked(current_); }

void ChunkPrefetcher::Pass() {
  ring_.Release(current_);
  currentReleased_ = true;
}

}  // namespace morvane
