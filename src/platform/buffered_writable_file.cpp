/*
 * Turns many small writes into few large ones over an UnbufferedFile. Write passes its bytes, in
 * text mode with line feeds expanded, to Append, which fills the buffer and empties it through
 * WriteBuffer when the next piece does not fit. Both hand bytes on to WriteThrough, the one place
 * where they reach the file and where failure_ is set. position_ + fill_ is thus the place of the
 * next byte, counted after translation.
 */
#include "platform/buffered_writable_file.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/platform.h"

namespace morvane {

namespace {

constexpr size_t kBufferSize = 256 * 1024;

class BufferedWritableFile : public WritableFile {
 public:
  BufferedWritableFile(std::unique_ptr<UnbufferedFile> file, std::unique_ptr<char[]> buffer,
                       WriteMode mode)
      : file_(std::move(file)),
        buffer_(std::move(buffer)),
        translate_(mode == WriteMode::kText && kTextLinesEndWithCarriageReturn) {}
  ~BufferedWritableFile() override { Close().IgnoreError(); }

  Status Write(const void* source, size_t size) override {
    if (file_ == nullptr) return Closed();
    if (!failure_.ok()) return failure_;
    const char* in = static_cast<const char*>(source);
    if (!translate_) return Append(in, size);
    const char* end = in + size;
    // Each round takes the text up to the next line feed and puts "\r\n" in its place: "a\nb" goes
    // out as "a", "\r\n", "b" and moves Position by 4.
    while (in < end) {
      const char* lineFeed =
          static_cast<const char*>(memchr(in, '\n', static_cast<size_t>(end - in)));
      const char* pieceEnd = lineFeed != nullptr ? lineFeed : end;
      Status appended = Append(in, static_cast<size_t>(pieceEnd - in));
      if (appended.ok() && lineFeed != nullptr) appended = Append("\r\n", 2);
      if (!appended.ok()) return appended;
      if (lineFeed == nullptr) break;
      in = lineFeed + 1;
    }
    return Status::Ok();
  }

  Status Seek(uint64_t position) override {
    // The buffered bytes belong at the old position, so they must leave before the file moves.
    Status flushed = Flush();
    if (flushed.ok()) flushed = file_->SeekTo(position);
    if (!flushed.ok()) return flushed;
    position_ = position;
    return Status::Ok();
  }

  uint64_t Position() override { return position_ + fill_; }

  Status Flush() override { return file_ != nullptr ? WriteBuffer() : Closed(); }

  Status Sync() override {
    Status flushed = Flush();
    return flushed.ok() ? file_->SyncToStorage() : flushed;
  }

  Status Close() override {
    if (file_ == nullptr) return Status::Ok();
    Status written = WriteBuffer();
    // The file is closed even after a refused write, whose failure is then the one returned. With
    // file_ gone, a second Close, such as the destructor's, has nothing to do.
    Status closed = file_->Close();
    file_.reset();
    return written.ok() ? closed : written;
  }

  void StartWriteback() override {
    if (file_ != nullptr) file_->StartWriteback();
  }

 private:
  static Status Closed() { return Status::Invalid("the file is closed"); }

  Status Append(const char* data, size_t size) {
    if (fill_ + size > kBufferSize) {
      Status written = WriteBuffer();
      if (!written.ok()) return written;
    }
    // fill_ is 0 here: with even 1 byte buffered, a piece of 256 KiB exceeds the buffer and made
    // the flush above run. Writing directly therefore keeps the bytes in order.
    if (size >= kBufferSize) return WriteThrough(data, size);
    memcpy(buffer_.get() + fill_, data, size);
    fill_ += size;
    return Status::Ok();
  }

  Status WriteBuffer() {
    size_t size = fill_;
    // Cleared before the write, so bytes that are refused are dropped and not tried again.
    fill_ = 0;
    return WriteThrough(buffer_.get(), size);
  }

  Status WriteThrough(const char* data, size_t size) {
    // Tested before the size, so that an empty Flush or Close still reports an earlier refusal.
    if (!failure_.ok()) return failure_;
    if (size == 0) return Status::Ok();
    Status written = file_->WriteAll(data, size);
    if (!written.ok()) {
      failure_ = written;
      return written;
    }
    position_ += size;
    return Status::Ok();
  }

  std::unique_ptr<UnbufferedFile> file_;
  std::unique_ptr<char[]> buffer_;
  bool translate_;
  Status failure_;         // the first refused write, returned from then on
  size_t fill_ = 0;        // bytes of buffer_ not yet written
  uint64_t position_ = 0;  // of the file, where buffer_[0] goes
};

}  // namespace

std::unique_ptr<WritableFile> NewBufferedWritableFile(std::unique_ptr<UnbufferedFile> file,
                                                      WriteMode mode) {
  if (file == nullptr) return nullptr;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (buffer == nullptr) return nullptr;
  return std::unique_ptr<WritableFile>(
      new (std::nothrow) BufferedWritableFile(std::move(file), std::move(buffer), mode));
}

}  // namespace morvane
