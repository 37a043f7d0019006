/*
 * Gives callers a sequential view of an open file: small reads are served from a 64 KiB piece held
 * in memory, while writes pass straight on to the file below. Open and Create ask a file system
 * for that file and hand back its Status on failure; otherwise the reader or writer owns it. Once
 * closed, a reader delivers no bytes, and a writer refuses everything but another Close.
 */
#include "platform/file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/file_system.h"

namespace morvane {

namespace {

Status Closed() { return Status::Invalid("the file is not open"); }

}  // namespace

Result<FileReader> FileReader::Open(FileSystem& files, const std::string& path) {
  Result<std::unique_ptr<RandomAccessFile>> opened = files.OpenForReading(path);
  if (!opened.ok()) return opened.status();
  return FileReader(std::move(opened).value());
}

void FileReader::Close() {
  file_.reset();
  position_ = 0;
  bufferStart_ = 0;
  bufferFill_ = 0;
}

size_t FileReader::Read(void* destination, size_t size) {
  if (file_ == nullptr) return 0;
  uint8_t* out = static_cast<uint8_t*>(destination);
  size_t done = 0;
  while (done < size) {
    // SeekTo only moves position_, so this test decides whether the held piece still covers it.
    // With bufferStart_ 0, a full buffer and position 65530, a read of 10 bytes copies 6 here,
    // refills from 65536 and copies the other 4.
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
    // ReadAt comes up short only at the end or on an error, so one call settles the rest.
    if (left >= kReadBufferSize) {
      size_t n = file_->ReadAt(position_, out + done, left);
      done += n;
      position_ += n;
      break;
    }
    if (buffer_.size() != kReadBufferSize) {
      buffer_.clear();
      buffer_.resize(kReadBufferSize);
    }
    bufferStart_ = position_;
    bufferFill_ = file_->ReadAt(position_, buffer_.data(), kReadBufferSize);
    if (bufferFill_ == 0) break;
  }
  return done;
}

Status FileReader::ReadExact(void* destination, size_t size) {
  if (Read(destination, size) == size) return Status::Ok();
  // Asked first, because a refused read also comes up short and would pass for a truncated file.
  if (ReadFailed()) return Status::IoError("the system refused a read");
  return Status::Corruption("the file ends early");
}

Result<uint64_t> FileReader::Size() const {
  if (file_ == nullptr) return Closed();
  return file_->Size();
}

Result<FileWriter> FileWriter::Create(FileSystem& files, const std::string& path, WriteMode mode) {
  Result<std::unique_ptr<WritableFile>> created = files.CreateWritable(path, mode);
  if (!created.ok()) return created.status();
  return FileWriter(std::move(created).value());
}

Status FileWriter::Close() {
  if (file_ == nullptr) return Status::Ok();
  // The result is taken before reset destroys the file that gives it.
  Status closed = file_->Close();
  file_.reset();
  return closed;
}

Status FileWriter::Write(const void* source, size_t size) {
  if (file_ == nullptr) return Closed();
  return size == 0 ? Status::Ok() : file_->Write(source, size);
}

Status FileWriter::SeekTo(uint64_t position) {
  return file_ != nullptr ? file_->Seek(position) : Closed();
}

Status FileWriter::Flush() { return file_ != nullptr ? file_->Flush() : Closed(); }

Status FileWriter::Sync() { return file_ != nullptr ? file_->Sync() : Closed(); }

}  // namespace morvane
