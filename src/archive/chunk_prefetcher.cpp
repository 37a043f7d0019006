#include "archive/chunk_prefetcher.h"

#include <cstring>

namespace morvane {

ChunkPrefetcher::ChunkPrefetcher(const RandomAccessFile* file, uint64_t offset, uint32_t blockSize)
    : file_(file), offset_(offset), blockSize_(blockSize), slots_(kSlots) {
  memset(&zlib_, 0, sizeof(zlib_));
}

ChunkPrefetcher::~ChunkPrefetcher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (producer_.joinable()) producer_.join();
  if (inflateReady_) inflateEnd(&zlib_);
}

bool ChunkPrefetcher::Start() {
  inflateReady_ = inflateInit(&zlib_) == Z_OK;
  if (!inflateReady_) return false;
  deflated_.resize(blockSize_);
  for (Chunk& slot : slots_) slot.plain.resize(blockSize_);
  producer_ = std::thread(&ChunkPrefetcher::Run, this);
  return true;
}

bool ChunkPrefetcher::ReadAt(void* destination, size_t size) {
  size_t read = file_->ReadAt(offset_, destination, size);
  offset_ += read;
  return read == size;
}

// Reads one chunk the way the sequential reader does, recording what went
// wrong instead of printing it: the reader reports it when it gets there.
void ChunkPrefetcher::Fetch(Chunk* chunk) {
  chunk->kind = Chunk::kBroken;
  chunk->faults = 0;
  chunk->dataMissing = false;
  chunk->inflateFailed = false;
  uint8_t header[kChunkHeaderSize];
  if (!ReadAt(header, sizeof(header))) return;
  if (!DecodeChunkHeader(header, &chunk->info)) {
    chunk->kind = Chunk::kEnd;
    return;
  }
  if (chunk->info.deflated) {
    uint8_t record[kCompressedRecordSize];
    if (!ReadAt(record, sizeof(record))) return;
    DecodeChunkRecord(record, &chunk->info);
  }
  chunk->faults = ChunkFaults(chunk->info, blockSize_);
  if (chunk->faults != 0) return;
  chunk->kind = Chunk::kData;
  const ChunkInfo& info = chunk->info;
  uint8_t* target = info.deflated ? deflated_.data() : chunk->plain.data();
  if (!ReadAt(target, info.storedSize)) {
    chunk->dataMissing = true;
    return;
  }
  if (info.deflated) {
    chunk->inflateFailed = !InflateChunk(&zlib_, deflated_.data(), info.storedSize,
                                         chunk->plain.data(), info.plainSize);
  }
}

void ChunkPrefetcher::Run() {
  // After a chunk whose data the file cuts short, the next header cannot be
  // read either: the chunk after it is broken.
  bool fileEnded = false;
  for (;;) {
    Chunk* slot;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || produced_ - consumed_ < kSlots - 1; });
      if (stopping_) return;
      slot = &slots_[produced_ % kSlots];
    }
    if (fileEnded) {
      slot->kind = Chunk::kBroken;
      slot->faults = 0;
    } else {
      Fetch(slot);
      fileEnded = slot->kind == Chunk::kData && slot->dataMissing;
    }
    bool last = slot->kind != Chunk::kData;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++produced_;
      finished_ = last;
    }
    changed_.notify_all();
    if (last) return;
  }
}

ChunkPrefetcher::Chunk* ChunkPrefetcher::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The chunk handed out last stays in its slot until now; the ring keeps
  // one slot free for it.
  if (finished_ && consumed_ == produced_) return &slots_[(produced_ - 1) % kSlots];
  changed_.wait(lock, [this] { return consumed_ < produced_; });
  Chunk* chunk = &slots_[consumed_ % kSlots];
  ++consumed_;
  changed_.notify_all();
  return chunk;
}

}  // namespace morvane
