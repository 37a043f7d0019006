#include "platform/file_windows.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/wide_text_windows.h"

namespace morvane {

namespace {

// ReadFile and WriteFile take at most this many bytes at once.
constexpr size_t kMaxTransfer = 1u << 30;

class WindowsRandomAccessFile : public RandomAccessFile {
 public:
  explicit WindowsRandomAccessFile(HANDLE handle) : handle_(handle) {}
  ~WindowsRandomAccessFile() override { CloseHandle(handle_); }

  // A read that names its offset does not depend on the handle's own
  // position, and the system completes the reads of one handle one at a
  // time: several threads may read at once.
  size_t ReadAt(uint64_t offset, void* destination, size_t size) const override {
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < size) {
      uint64_t at = offset + done;
      OVERLAPPED where = {};
      where.Offset = static_cast<DWORD>(at);
      where.OffsetHigh = static_cast<DWORD>(at >> 32);
      DWORD wanted = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
      DWORD read = 0;
      if (!ReadFile(handle_, out + done, wanted, &read, &where) || read == 0) break;
      done += read;
    }
    return done;
  }

  int64_t Size() const override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) return -1;
    return size.QuadPart;
  }

 private:
  HANDLE handle_;
};

// Buffers what is written and hands it to the system in large pieces. In
// text mode every line feed goes out as a carriage return and a line feed,
// as the C library's text streams write on Windows. A failed write is
// remembered until the file is closed.
class WindowsWritableFile : public WritableFile {
 public:
  WindowsWritableFile(HANDLE handle, WriteMode mode)
      : handle_(handle), text_(mode == WriteMode::kText) {
    buffer_.reserve(kBufferSize);
  }
  ~WindowsWritableFile() override { Close(); }

  bool Write(const void* source, size_t size) override {
    if (handle_ == INVALID_HANDLE_VALUE || failed_) return false;
    const char* in = static_cast<const char*>(source);
    const char* end = in + size;
    while (in < end) {
      const char* lineFeed =
          text_ ? static_cast<const char*>(memchr(in, '\n', static_cast<size_t>(end - in)))
                : nullptr;
      const char* pieceEnd = lineFeed != nullptr ? lineFeed : end;
      if (!Append(in, static_cast<size_t>(pieceEnd - in))) return false;
      if (lineFeed == nullptr) break;
      if (!Append("\r\n", 2)) return false;
      in = lineFeed + 1;
    }
    return true;
  }

  bool Seek(uint64_t position) override {
    if (!Flush()) return false;
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0;
  }

  int64_t Position() override {
    if (handle_ == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER none = {};
    LARGE_INTEGER at;
    if (!SetFilePointerEx(handle_, none, &at, FILE_CURRENT)) return -1;
    return at.QuadPart + static_cast<int64_t>(buffer_.size());
  }

  bool Flush() override { return handle_ != INVALID_HANDLE_VALUE && WriteBuffer(); }

  bool Sync() override { return Flush() && FlushFileBuffers(handle_) != 0; }

  bool Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    bool ok = WriteBuffer();
    ok = CloseHandle(handle_) != 0 && ok;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  static constexpr size_t kBufferSize = 256 * 1024;

  // Large pieces go to the system directly, past the buffer.
  bool Append(const char* data, size_t size) {
    if (buffer_.size() + size > kBufferSize && !WriteBuffer()) return false;
    if (size >= kBufferSize) return WriteAll(data, size);
    buffer_.insert(buffer_.end(), data, data + size);
    return true;
  }

  bool WriteBuffer() {
    bool ok = WriteAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

  bool WriteAll(const char* data, size_t size) {
    size_t done = 0;
    while (!failed_ && done < size) {
      DWORD wanted = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
      DWORD written = 0;
      if (!WriteFile(handle_, data + done, wanted, &written, nullptr) || written == 0) {
        failed_ = true;
      }
      done += written;
    }
    return !failed_;
  }

  HANDLE handle_;
  bool text_;
  bool failed_ = false;
  std::vector<char> buffer_;
};

}  // namespace

// Others may read the file meanwhile, and it may be renamed or removed
// while open (the interrupt handler removes unfinished files that way);
// nobody else writes it.
std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const char* path) {
  std::wstring wide;
  if (!WideFromUtf8(path, &wide) || wide.empty()) return nullptr;
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<RandomAccessFile> file(new (std::nothrow) WindowsRandomAccessFile(handle));
  if (!file) CloseHandle(handle);
  return file;
}

std::unique_ptr<WritableFile> CreateWritableFile(const char* path, WriteMode mode) {
  std::wstring wide;
  if (!WideFromUtf8(path, &wide) || wide.empty()) return nullptr;
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return WritableFileFromHandle(handle, mode);
}

std::unique_ptr<WritableFile> WritableFileFromHandle(HANDLE handle, WriteMode mode) {
  std::unique_ptr<WritableFile> file(new (std::nothrow) WindowsWritableFile(handle, mode));
  if (!file) CloseHandle(handle);
  return file;
}

}  // namespace morvane
