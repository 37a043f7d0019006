/*
 * Gives an open file a position of its own. Reads are served from one buffered piece of the file,
 * while writes go to the writer, which keeps its own position. At most one of reader_ and writer_
 * is set, because Open and Adopt close the old file first, and the other methods choose their path
 * by which one it is. Closing also resets the position and the buffer, so that no bytes of one
 * file are served for the next.
 */
#include "platform/file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/file_system.h"

namespace morvane {

bool File::Open(FileSystem& files, const char* path, const char* mode) {
  Close();
  if (strcmp(mode, "rb") == 0) {
    Result<std::unique_ptr<RandomAccessFile>> opened = files.OpenForReading(path);
    if (opened.ok()) reader_ = std::move(opened).value();
  } else {
    Result<std::unique_ptr<WritableFile>> created =
        files.CreateWritable(path, strcmp(mode, "w") == 0 ? WriteMode::kText : WriteMode::kBinary);
    if (created.ok()) writer_ = std::move(created).value();
  }
  return is_open();
}

void File::Adopt(std::unique_ptr<RandomAccessFile> file) {
  Close();
  reader_ = std::move(file);
}

void File::Adopt(std::unique_ptr<WritableFile> file) {
  Close();
  writer_ = std::move(file);
}

bool File::Close() {
  // Taken before the writer is destroyed, since the reset below would lose the result.
  bool ok = writer_ == nullptr || writer_->Close();
  reader_.reset();
  writer_.reset();
  position_ = 0;
  bufferStart_ = 0;
  bufferFill_ = 0;
  return ok;
}

size_t File::Read(void* destination, size_t size) {
  if (reader_ == nullptr) return 0;
  uint8_t* out = static_cast<uint8_t*>(destination);
  size_t done = 0;
  while (done < size) {
    // The buffer is matched by file offset, so a Seek need not empty it: with bufferStart_ and
    // bufferFill_ both 65536, position 70000 is served from index 4464.
    if (position_ >= bufferStart_ && position_ < bufferStart_ + bufferFill_) {
      size_t at = static_cast<size_t>(position_ - bufferStart_);
      size_t n = std::min(size - done, bufferFill_ - at);
      memcpy(out + done, buffer_.data() + at, n);
      done += n;
      position_ += n;
      continue;
    }
    // A read as large as the buffer goes straight into the destination.
    size_t left = size - done;
    if (left >= kReadBufferSize) {
      size_t n = reader_->ReadAt(position_, out + done, left);
      done += n;
      position_ += n;
      // A short ReadAt means the end or an error, so another round would add nothing.
      break;
    }
    if (buffer_.size() != kReadBufferSize) {
      buffer_.clear();
      buffer_.resize(kReadBufferSize);
    }
    bufferStart_ = position_;
    bufferFill_ = reader_->ReadAt(position_, buffer_.data(), kReadBufferSize);
    // Without this, the end of the file would keep the loop running forever.
    if (bufferFill_ == 0) break;
  }
  return done;
}

bool File::ReadExact(void* destination, size_t size) { return Read(destination, size) == size; }

bool File::Write(const void* source, size_t size) {
  if (writer_ == nullptr) return false;
  return size == 0 || writer_->Write(source, size);
}

bool File::Seek(int64_t offset, Origin origin) {
  int64_t base = 0;
  if (origin == kFromCurrent) base = Tell();
  if (origin == kFromEnd) base = Size();
  // From position 100, an offset of -100 reaches 0 and -101 is refused. A base of -1 is refused
  // too, so kFromEnd fails for a file being written.
  if (base < 0 || (offset < 0 && -offset > base)) return false;
  uint64_t target = static_cast<uint64_t>(base + offset);
  if (writer_ != nullptr) return writer_->Seek(target);
  if (reader_ == nullptr) return false;
  position_ = target;
  return true;
}

int64_t File::Tell() {
  if (writer_ != nullptr) return writer_->Position();
  if (reader_ == nullptr) return -1;
  return static_cast<int64_t>(position_);
}

int64_t File::Size() { return reader_ != nullptr ? reader_->Size() : -1; }

bool File::Flush() { return writer_ == nullptr ? reader_ != nullptr : writer_->Flush(); }

bool File::Sync() { return writer_ != nullptr && writer_->Sync(); }

}  // namespace morvane
