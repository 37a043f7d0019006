// Where the chunk writer's bytes go: the archive file, with a count of its
// length. The header stores the descriptor offset, the file position behind
// the data stream, as 32 bits, so no chunk may take the file past 4 GiB.
#ifndef MORVANE_ARCHIVE_CHUNK_SINK_H_
#define MORVANE_ARCHIVE_CHUNK_SINK_H_

#include <cstddef>
#include <cstdint>

#include "platform/file.h"
#include "platform/status.h"

namespace morvane {

// The largest descriptor offset a header can hold.
constexpr uint64_t kMaxArchiveOffset = UINT32_MAX;

class ChunkSink {
 public:
  // `file` stays the caller's. Bytes are written from its position now.
  explicit ChunkSink(WritableFile* file);

  // Writes the bytes of one chunk (or of the stream header). A chunk with
  // data must leave room for the two end markers the stream may still need;
  // one that does not is refused as Invalid, "Error: Archive would pass
  // 4 GiB!\n", and so is everything after it. The file's own failure
  // (IoError, NoSpace) when it refuses bytes.
  [[nodiscard]] Status Write(const void* bytes, size_t size);

 private:
  WritableFile* file_;
  uint64_t offset_;
  bool refused_ = false;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_SINK_H_
