// Open files, as the tool needs them, behind one interface that each file
// system implements (file_system.h opens them): a file read at any
// position (from several threads at once), and a file written from its
// start. Sizes and positions are 64-bit; paths are UTF-8 texts.
//
// `File` on top of them is the sequential view most of the tool works
// with: it reads or writes at a position of its own, like a C library
// stream, and owns the file it opened.
#ifndef MORVANE_PLATFORM_FILE_H_
#define MORVANE_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

// A file opened for reading. Reads name their position, and several
// threads may read one file at the same time.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;

  // Reads up to `size` bytes from `offset` and returns how many were read:
  // fewer than `size` only at the end of the file or on a read error.
  virtual size_t ReadAt(uint64_t offset, void* destination, size_t size) const = 0;

  // The size of the file; -1 when it cannot be had.
  virtual int64_t Size() const = 0;

  // Whether a read has failed since the file was opened: a short count of
  // ReadAt then tells no end of the file, and what was read is not all
  // the file holds.
  virtual bool ReadFailed() const = 0;
};

// How written bytes reach the file: unchanged, or as text whose line feeds
// become the line ends of the system (the same bytes on Linux).
enum class WriteMode { kBinary, kText };

// A file opened for writing, written at a position that moves with every
// write and may be set anywhere (a gap left behind reads as zeros).
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // False when not every byte was taken.
  virtual bool Write(const void* source, size_t size) = 0;
  virtual bool Seek(uint64_t position) = 0;
  // The write position; -1 when it cannot be had.
  virtual int64_t Position() = 0;
  // Hands every buffered byte to the system; false when a write failed at
  // any time.
  virtual bool Flush() = 0;
  // Flush, then waits until the bytes are on stable storage.
  virtual bool Sync() = 0;
  // Flushes and closes; false when a write failed at any time. Safe to
  // call twice.
  virtual bool Close() = 0;
  // A file that will grow large and then be synced (a replacement file):
  // the system may start writing its bytes out while it grows, so that the
  // final Sync finds little left to do. Nothing where that does not help.
  virtual void StartWriteback() {}
};

class FileSystem;

// The sequential view of a file opened either way.
class File {
 public:
  enum Origin { kFromStart, kFromCurrent, kFromEnd };

  File() = default;
  ~File() { Close(); }

  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // "rb" opens `path` of `files` for reading; "wb" creates it (or empties
  // it) for writing, "w" for writing text. Closes any file held before.
  // False when the file cannot be opened.
  bool Open(FileSystem& files, const char* path, const char* mode);

  // Takes over an open file, for reading or writing; closes any file held
  // before.
  void Adopt(std::unique_ptr<RandomAccessFile> file);
  void Adopt(std::unique_ptr<WritableFile> file);

  // Closes the file; false when writing it failed at any time. Safe to
  // call when closed.
  bool Close();

  bool is_open() const { return reader_ != nullptr || writer_ != nullptr; }
  // The file underneath: the one being read, or the one being written
  // (nullptr for the other kind).
  const RandomAccessFile* readable() const { return reader_.get(); }
  WritableFile* writable() const { return writer_.get(); }

  // Reads up to `size` bytes; returns the number read.
  size_t Read(void* destination, size_t size);
  // Reads exactly `size` bytes; false on a short read.
  bool ReadExact(void* destination, size_t size);
  // Reading: whether a read failed (RandomAccessFile::ReadFailed), so that
  // a short read was no end of the file.
  bool ReadFailed() const { return reader_ != nullptr && reader_->ReadFailed(); }
  bool Write(const void* source, size_t size);
  bool Seek(int64_t offset, Origin origin);
  // The position; -1 when it cannot be had.
  int64_t Tell();
  // Reading: the size of the file; -1 on failure and for a file being
  // written.
  int64_t Size();
  // Writing: hands every buffered byte to the system; false when a write
  // failed at any time. Reading: true.
  bool Flush();
  // Writing: Flush, then waits until the bytes are on stable storage.
  bool Sync();

 private:
  // Small reads are served from one buffered piece of the file.
  static constexpr size_t kReadBufferSize = 64 * 1024;

  std::unique_ptr<RandomAccessFile> reader_;
  std::unique_ptr<WritableFile> writer_;
  uint64_t position_ = 0;  // reading
  std::vector<uint8_t> buffer_;
  uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
  size_t bufferFill_ = 0;     // bytes of buffer_ that hold the file's
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_FILE_H_
