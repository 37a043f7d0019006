#include "archive/chunk_sink.h"

#include "archive/chunk_format.h"

namespace morvane {

namespace {

// Room kept behind every chunk with data: the end markers that Finish
// writes, one for a last empty buffer and the stream's end.
constexpr uint64_t kEndMarkersSize = 2 * kChunkHeaderSize;

Status PastFourGiB() { return Status::Invalid("Error: Archive would pass 4 GiB!\n"); }

}  // namespace

ChunkSink::ChunkSink(WritableFile* file) : file_(file), offset_(file->Position()) {}

Status ChunkSink::Write(const void* bytes, size_t size) {
  if (refused_) return PastFourGiB();
  if (offset_ < 0) return Status::IoError("the archive's position cannot be had");
  uint64_t end = static_cast<uint64_t>(offset_) + size;
  uint64_t reserve = size > kChunkHeaderSize ? kEndMarkersSize : 0;
  if (end + reserve > kMaxArchiveOffset) {
    refused_ = true;
    return PastFourGiB();
  }
  if (size > 0 && !file_->Write(bytes, size)) return Status::IoError("the archive refused bytes");
  offset_ = static_cast<int64_t>(end);
  return Status::Ok();
}

}  // namespace morvane
