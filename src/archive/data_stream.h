// The archive's data stream: one logical byte sequence that the block table
// cuts into stored or deflated chunks. Readers and writers of resources see
// only this interface.
#ifndef MORVANE_ARCHIVE_DATA_STREAM_H_
#define MORVANE_ARCHIVE_DATA_STREAM_H_

#include <cstdint>

namespace morvane {

// Flag of ChunkWriter::SetFlags: write the following chunks plain.
constexpr uint32_t kStoreUncompressed = 1;

class DataStream {
 public:
  virtual ~DataStream() = default;

  virtual bool Init() = 0;
  virtual void Rewind() = 0;
  virtual void SetFlags(uint32_t /*mask*/, bool /*on*/) {}
  // Delivers up to `size` bytes; `count` (when given) tells how many. Running
  // into the end of the stream is not a failure; a damaged chunk is.
  virtual bool Read(void* destination, uint32_t size, uint32_t* count = nullptr) = 0;
  virtual bool Write(const void* source, uint32_t size, uint32_t* count = nullptr) = 0;
  virtual bool Skip(uint32_t size) = 0;
  // Bytes delivered, passed or accepted so far.
  virtual uint32_t Position() const = 0;
  virtual bool Flush() = 0;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_DATA_STREAM_H_
