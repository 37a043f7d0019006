/*
 * Gathers written bytes in a fixed buffer in front of an unbuffered file. Write translates line
 * feeds where needed and passes pieces to Append, which empties the buffer through WriteBuffer
 * when a piece no longer fits; every byte reaches the file through WriteThrough. That one place
 * also sets failed_, after which nothing more is written.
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
  ~BufferedWritableFile() override { Close(); }

  bool Write(const void* source, size_t size) override {
    if (file_ == nullptr || failed_) return false;
    const char* in = static_cast<const char*>(source);
    if (!translate_) return Append(in, size);
    const char* end = in + size;
    while (in < end) {
      // Where lines end in a carriage return and line feed, "a\nb" goes out as the pieces "a",
      // "\r\n" and "b", so Position moves by 4 for 3 bytes given.
      const char* lineFeed =
          static_cast<const char*>(memchr(in, '\n', static_cast<size_t>(end - in)));
      const char* pieceEnd = lineFeed != nullptr ? lineFeed : end;
      if (!Append(in, static_cast<size_t>(pieceEnd - in))) return false;
      if (lineFeed == nullptr) break;
      if (!Append("\r\n", 2)) return false;
      in = lineFeed + 1;
    }
    return true;
  }

  bool Seek(uint64_t position) override {
    // Waiting bytes belong at the old position and must be written before the file moves.
    if (!Flush() || !file_->SeekTo(position)) return false;
    position_ = position;
    return true;
  }

  int64_t Position() override {
    return file_ != nullptr ? static_cast<int64_t>(position_ + fill_) : -1;
  }

  bool Flush() override { return file_ != nullptr && WriteBuffer(); }

  bool Sync() override { return Flush() && file_->SyncToStorage(); }

  bool Close() override {
    if (file_ == nullptr) return true;
    bool ok = WriteBuffer();
    // The file's Close stands first in the expression so that it runs even when the last write
    // failed.
    ok = file_->Close() && ok;
    file_.reset();
    return ok;
  }

  void StartWriteback() override {
    if (file_ != nullptr) file_->StartWriteback();
  }

 private:
  bool Append(const char* data, size_t size) {
    // With 262000 bytes waiting, 200 more would exceed 262144, so the 262000 are written first and
    // the 200 start a new filling.
    if (fill_ + size > kBufferSize && !WriteBuffer()) return false;
    // Nothing is waiting at this point, since any waiting byte plus this size exceeds the buffer,
    // so writing directly keeps the order.
    if (size >= kBufferSize) return WriteThrough(data, size);
    memcpy(buffer_.get() + fill_, data, size);
    fill_ += size;
    return true;
  }

  bool WriteBuffer() {
    size_t size = fill_;
    // Cleared before the write, so bytes the system refused are dropped and not tried again.
    fill_ = 0;
    return WriteThrough(buffer_.get(), size);
  }

  bool WriteThrough(const char* data, size_t size) {
    // Tested before the size, so that a Flush or Close with an empty buffer still reports an
    // earlier failure.
    if (failed_) return false;
    if (size == 0) return true;
    if (!file_->WriteAll(data, size)) {
      failed_ = true;
      return false;
    }
    position_ += size;
    return true;
  }

  std::unique_ptr<UnbufferedFile> file_;
  std::unique_ptr<char[]> buffer_;
  bool translate_;
  bool failed_ = false;
  size_t fill_ = 0;        // bytes of buffer_ not yet written
  uint64_t position_ = 0;  // of the file, where buffer_[0] goes
};

}  // namespace

std::unique_ptr<WritableFile> NewBufferedWritableFile(std::unique_ptr<UnbufferedFile> file,
                                                      WriteMode mode) {
  // The file is owned here from the call on; when nullptr is returned it is destroyed, not handed
  // back.
  if (file == nullptr) return nullptr;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (buffer == nullptr) return nullptr;
  return std::unique_ptr<WritableFile>(
      new (std::nothrow) BufferedWritableFile(std::move(file), std::move(buffer), mode));
}

}  // namespace morvane
