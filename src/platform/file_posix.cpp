#include "platform/file_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "platform/buffered_writable_file.h"
#include "platform/threads.h"

namespace morvane {

namespace {

// What the system said of the last call on an open file, from errno.
Status Failure(const char* what) {
  int error = errno;
  std::string message = std::string(what) + ": " + strerror(error);
  if (error == ENOSPC || error == EDQUOT) return Status::NoSpace(message);
  if (error == EACCES || error == EPERM || error == EROFS) return Status::AccessDenied(message);
  return Status::IoError(message);
}

class PosixRandomAccessFile : public RandomAccessFile {
 public:
  explicit PosixRandomAccessFile(int fd) : fd_(fd) {}
  ~PosixRandomAccessFile() override { close(fd_); }

  size_t ReadAt(uint64_t offset, void* destination, size_t size) const override {
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < size) {
      ssize_t n = pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed_ = true;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  Result<uint64_t> Size() const override {
    struct stat status;
    if (fstat(fd_, &status) != 0) return Failure("the size cannot be had");
    return static_cast<uint64_t>(status.st_size);
  }

  bool ReadFailed() const override { return failed_.load(); }

 private:
  int fd_;
  mutable std::atomic<bool> failed_{false};
};

// The system would keep the pages of a large new file in memory until its
// fsync, which would then write them all while the user waits. A helper
// thread writes out what has been written so far, again and again while
// the file grows, so that the fsync finds little left to do.
class Writeback {
 public:
  explicit Writeback(int fd) : fd_(fd) {}
  // Starts the thread; false when the system refuses it, and the fsync then
  // writes the whole file.
  bool Start() {
    return StartThread([this] { Run(); }, &thread_).ok();
  }
  ~Writeback() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  // Short enough that the last piece, which the fsync writes, is small.
  static constexpr std::chrono::milliseconds kInterval{20};

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kInterval, [this] { return stop_; })) {
      lock.unlock();
      // Only this thread waits for the disk; the writer goes on meanwhile.
      fdatasync(fd_);
      lock.lock();
    }
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

class PosixUnbufferedFile : public UnbufferedFile {
 public:
  explicit PosixUnbufferedFile(int fd) : fd_(fd) {}
  ~PosixUnbufferedFile() override { Close().IgnoreError(); }

  Status WriteAll(const char* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd_, data + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      // A write that takes nothing and names no error has met a full device.
      if (n == 0) errno = ENOSPC;
      if (n <= 0) return Failure("the write was refused");
      done += static_cast<size_t>(n);
    }
    return Status::Ok();
  }

  Status SeekTo(uint64_t position) override {
    if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) >= 0) return Status::Ok();
    return Failure("the position cannot be set");
  }

  Status SyncToStorage() override {
    writeback_.reset();
    return fsync(fd_) == 0 ? Status::Ok() : Failure("the sync was refused");
  }

  Status Close() override {
    if (fd_ < 0) return Status::Ok();
    writeback_.reset();
    int closed = close(fd_);
    fd_ = -1;
    return closed == 0 ? Status::Ok() : Failure("the close was refused");
  }

  void StartWriteback() override {
    if (writeback_ != nullptr) return;
    std::unique_ptr<Writeback> writeback(new (std::nothrow) Writeback(fd_));
    if (writeback && writeback->Start()) writeback_ = std::move(writeback);
  }

 private:
  int fd_;
  std::unique_ptr<Writeback> writeback_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> RandomAccessFileFromDescriptor(int fd) {
  std::unique_ptr<RandomAccessFile> file(new (std::nothrow) PosixRandomAccessFile(fd));
  if (!file) close(fd);
  return file;
}

std::unique_ptr<WritableFile> WritableFileFromDescriptor(int fd, WriteMode mode) {
  std::unique_ptr<UnbufferedFile> file(new (std::nothrow) PosixUnbufferedFile(fd));
  if (!file) {
    close(fd);
    return nullptr;
  }
  return NewBufferedWritableFile(std::move(file), mode);
}

}  // namespace morvane
