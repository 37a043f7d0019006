// A C library file handle that closes itself.
#ifndef MORVANE_PLATFORM_FILE_H_
#define MORVANE_PLATFORM_FILE_H_

#include <cstdint>
#include <cstdio>

namespace morvane {

class File {
 public:
  File() = default;
  explicit File(FILE* handle) : handle_(handle) {}
  ~File() { Close(); }

  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path` with the C library's `mode` ("rb", "wb", "w"); closes any
  // file held before. False when the file cannot be opened.
  bool Open(const char* path, const char* mode);

  // Takes over an open `handle`; closes any file held before.
  void Adopt(FILE* handle);

  // Closes the file; false when it reported an error at any time or its
  // last buffered bytes could not be written. Safe to call when closed.
  bool Close();

  bool is_open() const { return handle_ != nullptr; }
  FILE* get() const { return handle_; }

  // Reads up to `size` bytes; returns the number read.
  size_t Read(void* destination, size_t size);
  // Reads exactly `size` bytes; false on a short read.
  bool ReadExact(void* destination, size_t size);
  bool Write(const void* source, size_t size);
  bool Seek(int64_t offset, int origin);
  int64_t Tell();
  // The size of the file, leaving the position unchanged; -1 on failure.
  int64_t Size();

 private:
  FILE* handle_ = nullptr;
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_FILE_H_
