/*
 * Keeps one stretch of a file in memory and refills it from the requested offset when a view does
 * not fit inside.
 */
#include "archive/read_window.h"

#include <algorithm>

namespace morvane {

ReadWindow::ReadWindow(const RandomAccessFile* file, size_t capacity)
    : file_(file), capacity_(capacity) {}

Status ReadWindow::Init() {
  bytes_.resize(capacity_);
  return Status::Ok();
}

const uint8_t* ReadWindow::View(uint64_t offset, size_t size, size_t* available) {
  // Comparing by subtraction, after offset >= start_ is known, keeps large offsets from wrapping.
  bool inside = offset >= start_ && offset - start_ <= fill_ && size <= fill_ - (offset - start_);
  if (!inside) {
    start_ = offset;
    fill_ = file_->ReadAt(offset, bytes_.data(), capacity_);
  }
  size_t at = static_cast<size_t>(offset - start_);
  *available = std::min(size, fill_ - at);
  return bytes_.data() + at;
}

}  // namespace morvane
