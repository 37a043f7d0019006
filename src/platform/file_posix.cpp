#include "platform/file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "platform/file.h"

namespace morvane {

namespace {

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
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  int64_t Size() const override {
    struct stat status;
    if (fstat(fd_, &status) != 0) return -1;
    return static_cast<int64_t>(status.st_size);
  }

 private:
  int fd_;
};

// The C library's buffered stream does the buffering, and its error flag
// remembers a failed write until the file is closed.
class PosixWritableFile : public WritableFile {
 public:
  explicit PosixWritableFile(FILE* stream) : stream_(stream) {}
  ~PosixWritableFile() override { Close(); }

  bool Write(const void* source, size_t size) override {
    return stream_ != nullptr && fwrite(source, 1, size, stream_) == size;
  }

  bool Seek(uint64_t position) override {
    return stream_ != nullptr && fseeko(stream_, static_cast<off_t>(position), SEEK_SET) == 0;
  }

  int64_t Position() override { return stream_ != nullptr ? ftello(stream_) : -1; }

  bool Flush() override {
    return stream_ != nullptr && fflush(stream_) == 0 && ferror(stream_) == 0;
  }

  bool Sync() override { return Flush() && fsync(fileno(stream_)) == 0; }

  bool Close() override {
    if (stream_ == nullptr) return true;
    bool ok = ferror(stream_) == 0;
    ok = fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    return ok;
  }

 private:
  FILE* stream_;
};

const char* StreamMode(WriteMode mode) { return mode == WriteMode::kText ? "w" : "wb"; }

}  // namespace

std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::unique_ptr<RandomAccessFile> file(new (std::nothrow) PosixRandomAccessFile(fd));
  if (!file) close(fd);
  return file;
}

std::unique_ptr<WritableFile> CreateWritableFile(const char* path, WriteMode mode) {
  FILE* stream = fopen(path, StreamMode(mode));
  if (stream == nullptr) return nullptr;
  std::unique_ptr<WritableFile> file(new (std::nothrow) PosixWritableFile(stream));
  if (!file) fclose(stream);
  return file;
}

std::unique_ptr<WritableFile> WritableFileFromDescriptor(int fd, WriteMode mode) {
  FILE* stream = fdopen(fd, StreamMode(mode));
  if (stream == nullptr) {
    close(fd);
    return nullptr;
  }
  std::unique_ptr<WritableFile> file(new (std::nothrow) PosixWritableFile(stream));
  if (!file) fclose(stream);
  return file;
}

}  // namespace morvane
