// A data stream over bytes in memory, for unit tests of the code that reads
// and writes payloads.
#ifndef MORVANE_TESTS_SUPPORT_MEMORY_STREAM_H_
#define MORVANE_TESTS_SUPPORT_MEMORY_STREAM_H_

#include <algorithm>
#include <cstring>

#include "archive/data_stream.h"
#include "support/sds_builder.h"

namespace morvane_test {

// A data stream over bytes in memory: reads deliver what is left, writes
// collect.
class MemoryStream : public morvane::DataStream {
 public:
  explicit MemoryStream(Bytes bytes = {}) : bytes_(std::move(bytes)) {}
  bool Init() override { return true; }
  void Rewind() override { position_ = 0; }
  bool Read(void* destination, uint32_t size, uint32_t* count) override {
    uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(bytes_.size() - position_));
    if (n > 0) memcpy(destination, bytes_.data() + position_, n);
    position_ += n;
    if (count != nullptr) *count = n;
    return true;
  }
  bool Write(const void* source, uint32_t size, uint32_t* count) override {
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    written_.insert(written_.end(), bytes, bytes + size);
    if (count != nullptr) *count = size;
    return true;
  }
  bool Skip(uint32_t size) override {
    position_ = std::min<size_t>(bytes_.size(), position_ + size);
    return true;
  }
  uint32_t Position() const override { return static_cast<uint32_t>(position_); }
  bool Flush() override { return true; }

  const Bytes& written() const { return written_; }

 private:
  Bytes bytes_;
  size_t position_ = 0;
  Bytes written_;
};

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_MEMORY_STREAM_H_
