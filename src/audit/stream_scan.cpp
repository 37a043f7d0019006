/*
 * Delivers the plain bytes of a chunked stream in order and records damaged chunks as faults
 * instead of stopping at the first. Read and Skip drain the current chunk through cursor_ and call
 * LoadNext once it is used up. LoadNext takes the next chunk from the prefetcher and sets either
 * ended_, which is final, or interrupted_, which holds until the caller calls Resume. Faults
 * gather until TakeFaults collects them.
 */
#include "audit/stream_scan.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "archive/byte_order.h"
#include "archive/chunk_format.h"

namespace morvane {

StreamScan::StreamScan(const RandomAccessFile* file, uint64_t firstChunk, uint32_t blockSize,
                       unsigned threads)
    : prefetcher_(file, firstChunk, blockSize, threads) {}

Result<std::unique_ptr<StreamScan>> StreamScan::Open(const RandomAccessFile* file,
                                                     uint64_t blockTableOffset, unsigned threads) {
  uint8_t head[4 + kStreamHeaderSize];
  if (file->ReadAt(blockTableOffset, head, sizeof(head)) != sizeof(head) ||
      LoadU32(head) != kBlockTableMagic) {
    return Status::Corruption("no block table");
  }
  uint32_t blockSize = LoadU32(head + 4);
  // The ring holds a few blocks per thread: a damaged block size must not
  // drive it.
  if (blockSize > kMaxReaderBlockSize) return Status::Corruption("a block size beyond reason");
  if (blockSize > kMaxReadAheadBlockSize) threads = 1;
  std::unique_ptr<StreamScan> scan(
      new (std::nothrow) StreamScan(file, blockTableOffset + sizeof(head), blockSize, threads));
  if (scan == nullptr) return Status::OutOfMemory();
  Status started = scan->prefetcher_.Start();
  if (!started.ok()) return started;
  return Result<std::unique_ptr<StreamScan>>(std::move(scan));
}

void StreamScan::Fault(uint64_t position, const char* what) {
  // LoadNext has already counted the chunk at fault, so its number from 0 is one less than the
  // count.
  faults_.push_back({chunkCount_ - 1, position, what});
}

bool StreamScan::LoadNext() {
  if (ended_ || interrupted_) return false;
  chunk_ = prefetcher_.Next();
  // Both are cleared before the early returns, so an end or broken chunk leaves no bytes to
  // deliver or to add to position_.
  cursor_ = available_ = 0;
  if (chunk_->kind == ChunkPrefetcher::Chunk::kEnd) {
    ended_ = atEnd_ = true;
    return false;
  }
  ++chunkCount_;
  if (chunk_->kind == ChunkPrefetcher::Chunk::kBroken) {
    // A header that claims more than a block, or one the file cuts short:
    // where the next chunk lies is unknown.
    Fault(position_, chunk_->faults != 0 ? "chunk header claims more than a block"
                                         : "chunk header cut short by the end of the file");
    ended_ = true;
    return false;
  }
  prefetcher_.AwaitData();
  if (chunk_->dataMissing || chunk_->inflateFailed) {
    Fault(position_, chunk_->dataMissing ? "chunk data cut short by the end of the file"
                                         : "chunk data does not inflate");
    interrupted_ = true;
    // The bytes it claims keep their places in the stream.
    available_ = chunk_->info.plainSize;
    return false;
  }
  available_ = chunk_->info.plainSize;
  return true;
}

bool StreamScan::Resume() {
  if (!interrupted_) return !ended_;
  interrupted_ = false;
  // Nothing of a damaged chunk was delivered, so cursor_ is 0 and its whole claimed size is added:
  // at position 1000 with 400 claimed bytes, the next chunk starts at 1400.
  position_ += available_ - cursor_;
  cursor_ = available_;
  return !ended_;
}

uint32_t StreamScan::Read(void* destination, uint32_t size) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  uint32_t delivered = 0;
  while (delivered < size) {
    if (cursor_ == available_ && !LoadNext()) break;
    // A damaged chunk left by an earlier call has cursor_ below available_, so LoadNext is not
    // asked; without this test its unusable bytes would be copied.
    if (interrupted_) break;
    uint32_t count = std::min(size - delivered, available_ - cursor_);
    memcpy(out + delivered, chunk_->plain.data() + cursor_, count);
    cursor_ += count;
    delivered += count;
    position_ += count;
  }
  return delivered;
}

void StreamScan::Skip(uint64_t size) {
  // Every chunk is read and checked, also those a payload passes over.
  while (size > 0) {
    if (cursor_ == available_ && !LoadNext()) return;
    if (interrupted_) return;
    // The minimum is taken in 64 bits, so a size of UINT64_MAX passes over everything up to the
    // next stop, and the result fits 32 bits.
    uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(size, available_ - cursor_));
    cursor_ += count;
    size -= count;
    position_ += count;
  }
}

std::vector<StreamScan::ChunkFault> StreamScan::TakeFaults() {
  std::vector<ChunkFault> taken;
  // The swap leaves faults_ empty, so each fault is handed out once.
  taken.swap(faults_);
  return taken;
}

}  // namespace morvane
