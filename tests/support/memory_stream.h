// The data stream over bytes in memory, for unit tests of the code that
// reads and writes payloads: a reader that delivers given bytes, and a
// writer that collects them.
#ifndef MORVANE_TESTS_SUPPORT_MEMORY_STREAM_H_
#define MORVANE_TESTS_SUPPORT_MEMORY_STREAM_H_

#include <algorithm>
#include <cstring>

#include "archive/stream_reader.h"
#include "archive/stream_writer.h"
#include "support/sds_builder.h"

namespace morvane_test {

// Reads deliver what is left of the bytes.
class MemoryStream : public morvane::StreamReader {
 public:
  explicit MemoryStream(Bytes bytes = {}) : bytes_(std::move(bytes)) {}
  uint32_t Read(void* destination, uint32_t size) override {
    uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(bytes_.size() - position_));
    if (n > 0) memcpy(destination, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }
  void Skip(uint64_t size) override {
    // Never past the bytes, which fit in memory.
    position_ = static_cast<size_t>(std::min<uint64_t>(bytes_.size(), position_ + size));
  }
  uint64_t Position() const override { return position_; }

 private:
  Bytes bytes_;
  size_t position_ = 0;
};

// Writes collect every byte.
class MemoryStreamWriter : public morvane::StreamWriter {
 public:
  morvane::Status Write(const void* source, uint32_t size) override {
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    written_.insert(written_.end(), bytes, bytes + size);
    return morvane::Status::Ok();
  }
  uint64_t Position() const override { return written_.size(); }

  const Bytes& written() const { return written_; }

 private:
  Bytes written_;
};

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_MEMORY_STREAM_H_
