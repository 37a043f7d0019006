// Copies ranges of one archive's data stream into a new one, chunk by
// chunk as the old archive stores them wherever a whole stored chunk lies
// inside the range, and as plain bytes (deflated again by the writer) only
// for the parts of chunks that a range cuts. Between ranges the caller
// writes bytes of its own into the writer; the chunk the writer was
// filling then ends, shorter than a block where needed, in front of the
// next copied chunk.
#ifndef MORVANE_ARCHIVE_STREAM_SPLICER_H_
#define MORVANE_ARCHIVE_STREAM_SPLICER_H_

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "archive/chunk_decoder.h"
#include "archive/chunk_reader.h"
#include "archive/chunk_writer.h"
#include "archive/raw_chunk.h"
#include "platform/status.h"

namespace morvane {

class StreamSplicer {
 public:
  // `source` stands at the start of its stream and is read only through
  // ReadRawChunk; stored chunks are copied only when `copyChunks` (both
  // streams have the same block size). Both outlive the splicer.
  StreamSplicer(ChunkReader* source, ChunkWriter* target, bool copyChunks)
      : source_(source), target_(target), copyChunks_(copyChunks) {}

  StreamSplicer(const StreamSplicer&) = delete;
  StreamSplicer& operator=(const StreamSplicer&) = delete;

  // Appends the source's bytes from `begin` to `end` to the target. Ranges
  // come in rising order and never overlap; the bytes between them are
  // passed over. Every chunk of the range is inflated, the copied ones
  // too, so a damaged source is never carried over, and only chunks laid
  // out as the writer lays them out are copied (UnpackRawChunk); the
  // others go to the writer as plain bytes. Corruption, with the
  // line that tells it, when the source cannot be read up to `end` or a
  // chunk does not inflate; else what the target returned.
  [[nodiscard]] Status Copy(uint64_t begin, uint64_t end);

  // Called after every chunk copied and every piece handed to the writer
  // from now on (a progress line's tick); none by default.
  void set_tick(std::function<void()> tick) { tick_ = std::move(tick); }

  // How many stored chunks were copied as they are, the plain bytes they
  // hold, and how many plain bytes were handed to the writer.
  uint64_t copiedChunks() const { return copiedChunks_; }
  uint64_t copiedBytes() const { return copiedBytes_; }
  uint64_t plainBytes() const { return plainBytes_; }

 private:
  // Makes chunk_ the chunk that holds `position`.
  Status Reach(uint64_t position);
  Status Inflated();

  ChunkReader* source_;
  ChunkWriter* target_;
  bool copyChunks_;
  ChunkInflater inflater_;
  bool inflaterReady_ = false;
  RawChunk chunk_;
  bool loaded_ = false;  // chunk_ holds a chunk of the source
  std::vector<uint8_t> plain_;
  bool plainReady_ = false;  // plain_ holds chunk_'s bytes
  bool asWritten_ = false;   // with them: chunk_ may be copied as it stands
  std::function<void()> tick_;
  uint64_t copiedChunks_ = 0;
  uint64_t copiedBytes_ = 0;
  uint64_t plainBytes_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_STREAM_SPLICER_H_
