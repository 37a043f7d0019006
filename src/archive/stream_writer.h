// The data stream of a new archive as those who write resources see it:
// bytes taken in order, which the writer cuts into chunks.
#ifndef MORVANE_ARCHIVE_STREAM_WRITER_H_
#define MORVANE_ARCHIVE_STREAM_WRITER_H_

#include <cstdint>

#include "platform/status.h"

namespace morvane {

class StreamWriter {
 public:
  virtual ~StreamWriter() = default;

  // Takes `size` bytes. The first failure stays: this and every later
  // Write return it, and nothing more reaches the file.
  virtual Status Write(const void* source, uint32_t size) = 0;

  // Bytes taken so far; past 4 GiB for a stream of large entries.
  virtual uint64_t Position() const = 0;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_STREAM_WRITER_H_
