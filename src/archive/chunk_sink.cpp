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
  uint64_t end = offset_ + size;
  uint64_t reserve = size > kChunkHeaderSize ? kEndMarkersSize : 0;
  if (end + reserve > kMaxArchiveOffset) {
    refused_ = true;
    return PastFourGiB();
  }
  if (size > 0) {
    Status written = file_->Write(bytes, size);
    if (!written.ok()) return written.WithMessage("the archive refused bytes");
  }
  offset_ = end;
  return Status::Ok();
}

}  // namespace morvane
