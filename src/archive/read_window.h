// Serves the reads of one reader that walks a file forward from one large
// read at a time: a walk through every chunk of a block table then costs
// one system call for many chunks instead of two for each, and the data of
// a chunk is inflated where the read put it.
#ifndef MORVANE_ARCHIVE_READ_WINDOW_H_
#define MORVANE_ARCHIVE_READ_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file.h"
#include "platform/status.h"

namespace morvane {

class ReadWindow {
 public:
  // Over `file`, which outlives the window; reads `capacity` bytes at a
  // time.
  ReadWindow(const RandomAccessFile* file, size_t capacity);

  ReadWindow(const ReadWindow&) = delete;
  ReadWindow& operator=(const ReadWindow&) = delete;

  // Takes the memory of the window.
  [[nodiscard]] Status Init();

  // The bytes of the file from `offset` on, `size` of them (at most the
  // capacity), and in `available` how many there are: fewer than `size`
  // only where the file ends (or cannot be read). Valid until the next
  // call.
  const uint8_t* View(uint64_t offset, size_t size, size_t* available);

 private:
  const RandomAccessFile* file_;
  size_t capacity_;
  std::vector<uint8_t> bytes_;
  uint64_t start_ = 0;  // file offset of bytes_[0]
  size_t fill_ = 0;     // bytes of bytes_ that hold the file's
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_READ_WINDOW_H_
