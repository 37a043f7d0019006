#include "platform/file_windows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <string>

#include "platform/buffered_writable_file.h"

namespace morvane {

namespace {

// What the system said of the last call on an open file.
Status Failure(const char* what) {
  DWORD error = GetLastError();
  std::string message = std::string(what) + ": system error " + std::to_string(error);
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
    return Status::NoSpace(message);
  }
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
    return Status::AccessDenied(message);
  }
  return Status::IoError(message);
}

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

  Result<uint64_t> Size() const override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) return Failure("the size cannot be had");
    return static_cast<uint64_t>(size.QuadPart);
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
  ~WindowsUnbufferedFile() override { Close().IgnoreError(); }

  Status WriteAll(const char* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      DWORD wanted = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
      DWORD written = 0;
      if (!WriteFile(handle_, data + done, wanted, &written, nullptr)) {
        return Failure("the write was refused");
      }
      // A write that takes nothing and names no error has met a full device.
      if (written == 0) return Status::NoSpace("the write was refused: the device is full");
      done += written;
    }
    return Status::Ok();
  }

  Status SeekTo(uint64_t position) override {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    if (SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0) return Status::Ok();
    return Failure("the position cannot be set");
  }

  Status SyncToStorage() override {
    return FlushFileBuffers(handle_) != 0 ? Status::Ok() : Failure("the sync was refused");
  }

  Status Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Status::Ok();
    bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? Status::Ok() : Failure("the close was refused");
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
