#include "archive/chunk_sink.h"

#include "archive/chunk_format.h"

namespace morvane {

namespace {

// Room kept behind every chunk with data: the end markers that Finish
// writes, one for a last empty buffer and the stream's end.
constexpr uint64_t kEndMarkersSize = 2 * kChunkHeaderSize;

}  // namespace

ChunkSink::ChunkSink(WritableFile* file, Reporter& reporter)
    : file_(file), reporter_(reporter), offset_(file->Position()) {}

bool ChunkSink::Write(const void* bytes, size_t size) {
  if (refused_ || offset_ < 0) return false;
  uint64_t end = static_cast<uint64_t>(offset_) + size;
  uint64_t reserve = size > kChunkHeaderSize ? kEndMarkersSize : 0;
  if (end + reserve > kMaxArchiveOffset) {
    reporter_.Stopped("Error: Archive would pass 4 GiB!\n");
    refused_ = true;
    return false;
  }
  if (size > 0 && !file_->Write(bytes, size)) return false;
  offset_ = static_cast<int64_t>(end);
  return true;
}

}  // namespace morvane
