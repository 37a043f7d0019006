// Files in memory, for unit tests of the code that reads and writes through
// platform/file.h: a writable file that keeps its bytes, can start at any
// position and can refuse bytes past a limit, as a full disk does.
#ifndef MORVANE_TESTS_SUPPORT_MEMORY_FILE_H_
#define MORVANE_TESTS_SUPPORT_MEMORY_FILE_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/file.h"
#include "support/sds_builder.h"

namespace morvane_test {

class MemoryWritableFile : public morvane::WritableFile {
 public:
  // Writing starts at `start`; the bytes before it are not kept. No byte
  // goes past `capacity`: a write that would cross it fails, keeping what
  // fitted, and the file then reports the failure until it is closed.
  explicit MemoryWritableFile(uint64_t start = 0,
                              uint64_t capacity = std::numeric_limits<uint64_t>::max())
      : start_(start), position_(start), capacity_(capacity) {}

  morvane::Status Write(const void* source, size_t size) override {
    if (position_ < start_) {  // before the bytes kept
      failed_ = true;
      return Failure();
    }
    uint64_t room = position_ < capacity_ ? capacity_ - position_ : 0;
    size_t fits = static_cast<size_t>(std::min<uint64_t>(size, room));
    uint64_t at = position_ - start_;
    if (bytes_.size() < at + fits) bytes_.resize(at + fits);
    if (fits > 0) memcpy(bytes_.data() + at, source, fits);
    position_ += fits;
    if (fits < size) failed_ = true;
    return fits == size ? morvane::Status::Ok() : Failure();
  }
  morvane::Status Seek(uint64_t position) override {
    position_ = position;
    return morvane::Status::Ok();
  }
  uint64_t Position() override { return position_; }
  morvane::Status Flush() override { return Outcome(); }
  morvane::Status Sync() override { return Outcome(); }
  morvane::Status Close() override { return Outcome(); }

  // The bytes from the start on.
  const Bytes& bytes() const { return bytes_; }
  // How far the file reaches: the start and the bytes behind it.
  uint64_t end() const { return start_ + bytes_.size(); }

 private:
  static morvane::Status Failure() { return morvane::Status::NoSpace("the memory file is full"); }
  morvane::Status Outcome() const { return failed_ ? Failure() : morvane::Status::Ok(); }

  uint64_t start_;
  uint64_t position_;
  uint64_t capacity_;
  Bytes bytes_;
  bool failed_ = false;
};

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_MEMORY_FILE_H_
