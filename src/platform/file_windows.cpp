#include "platform/file_windows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "platform/buffered_writable_file.h"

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
      if (!ReadFile(handle_, out + done, wanted, &read, &where)) {
        // A read from the end on is refused as the end of the file.
        if (GetLastError() != ERROR_HANDLE_EOF) failed_ = true;
        break;
      }
      if (read == 0) break;
      done += read;
    }
    return done;
  }

  int64_t Size() const override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) return -1;
    return size.QuadPart;
  }

  bool ReadFailed() const override { return failed_.load(); }

 private:
  HANDLE handle_;
  mutable std::atomic<bool> failed_{false};
};

// The system's lazy writer already writes a growing file's pages out
// within seconds, so a final sync finds little left to write: no
// writeback of our own.
class WindowsUnbufferedFile : public UnbufferedFile {
 public:
  explicit WindowsUnbufferedFile(HANDLE handle) : handle_(handle) {}
  ~WindowsUnbufferedFile() override { Close(); }

  bool WriteAll(const char* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      DWORD wanted = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
      DWORD written = 0;
      if (!WriteFile(handle_, data + done, wanted, &written, nullptr) || written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }

  bool SeekTo(uint64_t position) override {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0;
  }

  bool SyncToStorage() override { return FlushFileBuffers(handle_) != 0; }

  bool Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    bool ok = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> RandomAccessFileFromHandle(HANDLE handle) {
  std::unique_ptr<RandomAccessFile> file(new (std::nothrow) WindowsRandomAccessFile(handle));
  if (!file) CloseHandle(handle);
  return file;
}

std::unique_ptr<WritableFile> WritableFileFromHandle(HANDLE handle, WriteMode mode) {
  std::unique_ptr<UnbufferedFile> file(new (std::nothrow) WindowsUnbufferedFile(handle));
  if (!file) {
    CloseHandle(handle);
    return nullptr;
  }
  return NewBufferedWritableFile(std::move(file), mode);
}

}  // namespace morvane
