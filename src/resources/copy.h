// The piecewise copies between the data stream and files. Every payload
// byte of an extraction or creation passes through one copy buffer of
// 1,048,576 bytes that the driver allocates once and lends to every copy.
#ifndef MORVANE_RESOURCES_COPY_H_
#define MORVANE_RESOURCES_COPY_H_

#include <cstdint>
#include <memory>

#include "archive/stream_reader.h"
#include "archive/stream_writer.h"
#include "platform/file.h"
#include "platform/status.h"
#include "report/progress.h"
#include "resources/crc32.h"
#include "resources/payload_reader.h"

namespace morvane {

constexpr uint32_t kCopyBufferSize = 1 << 20;

class CopyBuffer {
 public:
  // OutOfMemory when the memory cannot be had.
  [[nodiscard]] Status Allocate();
  uint8_t* data() const { return bytes_.get(); }

  // Every piece copied through the buffer from now on ticks `progress`
  // (nullptr: none). The driver keeps it alive while it copies.
  void set_progress(Progress* progress) { progress_ = progress; }
  // The bytes copied through the buffer so far.
  uint64_t copied() const { return copied_; }
  // Counts one piece of `bytes` copied.
  void Count(size_t bytes);

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  Progress* progress_ = nullptr;
  uint64_t copied_ = 0;
};

// The work of a progress line measured by the bytes copied through
// `buffer`, which must outlive it; the caller adds the totals.
Workload CopyWork(const CopyBuffer& buffer);

// A copy ends Ok when every byte was read and written; Corruption
// (IsCorruption) when the source ended first, and then only the bytes read
// were written; or with the destination's own failure when it refused
// bytes (IoError, NoSpace, ...).

// Moves `count` bytes of `payload` into `file`. The bytes are consumed from
// the payload whatever happens to the file; a payload cut short by the end
// of the data stream gives fewer bytes, never bytes left in the buffer.
// Every byte handed to the file also goes into `crc`, when one is given.
[[nodiscard]] Status CopyToFile(uint32_t count, FileWriter* file, PayloadReader* payload,
                                CopyBuffer* buffer, Crc32* crc = nullptr);

// Moves `count` bytes of `file` into the data stream. Stops at the first
// short read, so that the stream receives only bytes really read.
[[nodiscard]] Status CopyFromFile(uint32_t count, FileReader* file, StreamWriter* stream,
                                  CopyBuffer* buffer);

// The bytes a source file open in `file` holds. Its reported size is
// taken, but a file that reports none (the files the system makes up as
// they are read, such as /proc/version) is read to its end to count them:
// at most `limit` + 1, as more is too much either way. The file stands at
// its start afterwards. IoError when the size cannot be had or a read
// fails.
Result<uint64_t> SourceFileSize(FileReader* file, uint64_t limit);

// After a copy of every byte SourceFileSize counted: whether the file ends
// there (nothing more to read, and no read failed), so that a file that
// grew since it was measured is never stored cut.
bool SourceEndsHere(FileReader* file);

// The CRC-32 of the next `size` bytes of `file`, read in pieces of its
// own (a check before a copy, which must not take the copy buffer);
// Corruption when the file ends first.
Result<uint32_t> FileCrc(FileReader* file, uint64_t size);

// The CRC-32 of the next `size` bytes of `stream`, likewise; Corruption
// when the stream ends first.
Result<uint32_t> StreamCrc(StreamReader* stream, uint32_t size);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_COPY_H_
