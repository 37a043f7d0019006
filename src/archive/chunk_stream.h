// What the chunk reader and the chunk writer share.
#ifndef MORVANE_ARCHIVE_CHUNK_STREAM_H_
#define MORVANE_ARCHIVE_CHUNK_STREAM_H_

#include <vector>

#include "archive/data_stream.h"

namespace morvane {

class ChunkStream : public DataStream {
 public:
  void Rewind() override {}
  bool Read(void* destination, uint32_t size, uint32_t* count = nullptr) override;
  bool Write(const void* source, uint32_t size, uint32_t* count = nullptr) override;
  bool Skip(uint32_t size) override;
  uint32_t Position() const override { return position_; }
  bool Flush() override;

 protected:
  std::vector<uint8_t> data_;  // plain bytes of one chunk
  uint32_t blockSize_ = 0;
  uint32_t cursor_ = 0;
  uint32_t position_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_STREAM_H_
