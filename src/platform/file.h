// Open files, as the tool needs them, behind one interface that each file
// system implements (file_system.h opens them): a file read at any
// position (from several threads at once), and a file written from its
// start. Sizes and positions are 64-bit; paths are UTF-8 texts.
//
// `FileReader` and `FileWriter` on top of them are the sequential views
// most of the tool works with.
#ifndef MORVANE_PLATFORM_FILE_H_
#define MORVANE_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace morvane {

// A file opened for reading. Reads name their position, and several
// threads may read one file at the same time.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;

  // Reads up to `size` bytes from `offset` and returns how many were read:
  // fewer than `size` only at the end of the file or on a read error.
  virtual size_t ReadAt(uint64_t offset, void* destination, size_t size) const = 0;

  // The size of the file, or why the system cannot tell it.
  virtual Result<uint64_t> Size() const = 0;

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
//
// The first refused write is remembered: every call after it fails with
// the same Status (NoSpace for a full device), so that a caller may write
// on and learn why only at the end.
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // Fails when not every byte was taken.
  virtual Status Write(const void* source, size_t size) = 0;
  virtual Status Seek(uint64_t position) = 0;
  // The write position: where the next byte goes.
  virtual uint64_t Position() = 0;
  // Hands every buffered byte to the system; fails when a write failed at
  // any time.
  virtual Status Flush() = 0;
  // Flush, then waits until the bytes are on stable storage.
  virtual Status Sync() = 0;
  // Flushes and closes; fails when a write failed at any time. Safe to
  // call twice.
  virtual Status Close() = 0;
  // A file that will grow large and then be synced (a replacement file):
  // the system may start writing its bytes out while it grows, so that the
  // final Sync finds little left to do. Nothing where that does not help.
  virtual void StartWriteback() {}
};

class FileSystem;

// A file read from its start on, at a position of its own, like a C
// library stream; owns the file it opened. Small reads are served from a
// buffered piece of the file.
class FileReader {
 public:
  FileReader() = default;
  explicit FileReader(std::unique_ptr<RandomAccessFile> file) : file_(std::move(file)) {}

  FileReader(FileReader&&) = default;
  FileReader& operator=(FileReader&&) = default;

  // Opens `path` of `files` (a regular file: FileSystem::OpenForReading),
  // or tells why it cannot be read: not there, refused, out of memory.
  static Result<FileReader> Open(FileSystem& files, const std::string& path);

  // Whether a file is held (not for a reader default-made or closed).
  bool is_open() const { return file_ != nullptr; }
  void Close();
  // The file underneath, for positioned reads; nullptr when closed.
  const RandomAccessFile* file() const { return file_.get(); }

  // Reads up to `size` bytes; returns the number read.
  size_t Read(void* destination, size_t size);
  // Reads exactly `size` bytes; Corruption when the file ends before
  // them, IoError when the system refused a read.
  Status ReadExact(void* destination, size_t size);
  // Whether a read failed (RandomAccessFile::ReadFailed), so that a short
  // read was no end of the file.
  bool ReadFailed() const { return file_ != nullptr && file_->ReadFailed(); }
  // Moves the position; one past the end reads nothing.
  void SeekTo(uint64_t position) { position_ = position; }
  uint64_t Position() const { return position_; }
  Result<uint64_t> Size() const;

 private:
  static constexpr size_t kReadBufferSize = 64 * 1024;

  std::unique_ptr<RandomAccessFile> file_;
  uint64_t position_ = 0;
  std::vector<uint8_t> buffer_;
  uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
  size_t bufferFill_ = 0;     // bytes of buffer_ that hold the file's
};

// A file written from its start on (its position may be set anywhere);
// owns the file it created, which it closes when it goes.
class FileWriter {
 public:
  FileWriter() = default;
  explicit FileWriter(std::unique_ptr<WritableFile> file) : file_(std::move(file)) {}
  ~FileWriter() { Close().IgnoreError(); }

  FileWriter(FileWriter&&) = default;
  FileWriter& operator=(FileWriter&& other) {
    Close().IgnoreError();
    file_ = std::move(other.file_);
    return *this;
  }

  // Creates `path` of `files`, emptying a file that is there
  // (FileSystem::CreateWritable), or tells why it cannot be written.
  static Result<FileWriter> Create(FileSystem& files, const std::string& path,
                                   WriteMode mode = WriteMode::kBinary);

  bool is_open() const { return file_ != nullptr; }
  // Closes the file; fails when writing it failed at any time. Ok when
  // closed already.
  Status Close();
  // The file underneath; nullptr when closed.
  WritableFile* file() const { return file_.get(); }

  Status Write(const void* source, size_t size);
  Status SeekTo(uint64_t position);
  // Where the next byte goes; 0 when closed.
  uint64_t Position() const { return file_ != nullptr ? file_->Position() : 0; }
  Status Flush();
  // Flush, then waits until the bytes are on stable storage.
  Status Sync();

 private:
  std::unique_ptr<WritableFile> file_;
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_FILE_H_
