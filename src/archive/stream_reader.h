// The archive's data stream as those who read resources see it: one
// logical byte sequence, which the block table cuts into stored or
// deflated chunks.
#ifndef MORVANE_ARCHIVE_STREAM_READER_H_
#define MORVANE_ARCHIVE_STREAM_READER_H_

#include <cstdint>

namespace morvane {

class StreamReader {
 public:
  virtual ~StreamReader() = default;

  // Delivers up to `size` bytes and returns how many. Fewer arrive only
  // where the stream ends: at its end marker, or at a chunk that is
  // damaged (which the reader's FaultListener is told of, where it has
  // words for it). Nothing is delivered after that.
  [[nodiscard]] virtual uint32_t Read(void* destination, uint32_t size) = 0;

  // Passes over up to `size` bytes; Position() tells how far the stream
  // really reached.
  virtual void Skip(uint64_t size) = 0;

  // Bytes delivered or passed so far. A data stream may run past 4 GiB
  // (only each entry's own size is 32-bit), so positions are 64-bit.
  virtual uint64_t Position() const = 0;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_STREAM_READER_H_
