/*
 * Moves resource bytes between files and archive streams through one shared CopyBuffer, and sums
 * or measures sources piece by piece. Allocate must succeed before a copy uses the buffer. Both
 * copy directions count what they read, which CopyWork exposes as progress, and tell a short
 * source from a failed write.
 */
#include "resource_io/copy.h"

#include <new>

namespace morvane {

// Reports failure through its result, since the nothrow form gives null where plain new would
// throw.
bool CopyBuffer::Allocate() {
  bytes_.reset(new (std::nothrow) uint8_t[kCopyBufferSize]);
  return bytes_ != nullptr;
}

void CopyBuffer::Count(size_t bytes) {
  copied_ += bytes;
  if (progress_ != nullptr) progress_->Tick();
}

// The work refers to the buffer and does not copy it, so the buffer must outlive it.
Workload CopyWork(const CopyBuffer& buffer) {
  Workload work;
  work.bytes = [&buffer] { return buffer.copied(); };
  return work;
}

namespace {

uint32_t PieceSize(uint32_t remaining) {
  return remaining < kCopyBufferSize ? remaining : kCopyBufferSize;
}

}  // namespace

CopyResult CopyToFile(uint32_t count, File* file, PayloadReader* payload, CopyBuffer* buffer,
                      Crc32* crc) {
  uint32_t remaining = count;
  while (remaining > 0) {
    uint32_t piece = PieceSize(remaining);
    uint32_t read = payload->Read(buffer->data(), piece);
    // Taken off before the outcome is known, so that the Skip calls below pass over just what
    // follows this piece.
    remaining -= piece;
    buffer->Count(read);
    // The sum covers the bytes read, even if the write after it fails.
    if (crc != nullptr) crc->Update(buffer->data(), read);
    if (!file->Write(buffer->data(), read)) {
      payload->Skip(remaining);
      return CopyResult::kWriteFailed;
    }
    if (read < piece) {
      payload->Skip(remaining);
      return CopyResult::kSourceShort;
    }
  }
  return CopyResult::kComplete;
}

CopyResult CopyFromFile(uint32_t count, File* file, StreamWriter* stream, CopyBuffer* buffer) {
  uint32_t remaining = count;
  while (remaining > 0) {
    uint32_t piece = PieceSize(remaining);
    size_t read = file->Read(buffer->data(), piece);
    buffer->Count(read);
    // The bytes of a short read are still written before kSourceShort is returned, and a failed
    // write takes precedence.
    if (read > 0 && !stream->Write(buffer->data(), static_cast<uint32_t>(read)).ok()) {
      return CopyResult::kWriteFailed;
    }
    if (read < piece) return CopyResult::kSourceShort;
    remaining -= piece;
  }
  return CopyResult::kComplete;
}

namespace {

constexpr size_t kCrcPieceSize = 1 << 16;

// Sums the pieces `read` delivers until `size` bytes are in or it falls
// short.
template <typename Read>
bool PiecewiseCrc(uint64_t size, Read read, uint32_t* crc) {
  Crc32 sum;
  uint8_t piece[kCrcPieceSize];
  uint64_t remaining = size;
  while (remaining > 0) {
    size_t want = remaining < sizeof(piece) ? static_cast<size_t>(remaining) : sizeof(piece);
    size_t got = read(piece, want);
    sum.Update(piece, got);
    // A short source leaves *crc untouched.
    if (got < want) return false;
    remaining -= got;
  }
  *crc = sum.value();
  return true;
}

}  // namespace

Result<uint64_t> SourceFileSize(File* file, uint64_t limit) {
  int64_t reported = file->Size();
  if (reported < 0) return Status::IoError("the size of a source cannot be had");
  // Only a reported size of 0 is checked by reading the file through.
  if (reported > 0) return static_cast<uint64_t>(reported);
  uint8_t piece[kCrcPieceSize];
  uint64_t size = 0;
  // Stops once the limit is passed, so the result may exceed it without being the full size: with
  // a limit of 100000, two full pieces give 131072.
  for (size_t read; size <= limit && (read = file->Read(piece, sizeof(piece))) > 0;) size += read;
  // Goes back to the start, so that the next read gets the bytes counted here.
  if (file->ReadFailed() || !file->Seek(0, File::kFromStart)) {
    return Status::IoError("a source cannot be read");
  }
  return size;
}

// Uses up one byte when there is one. A read of 0 bytes can also be a failure, hence the second
// check.
bool SourceEndsHere(File* file) {
  uint8_t byte;
  return file->Read(&byte, 1) == 0 && !file->ReadFailed();
}

bool FileCrc(File* file, uint64_t size, uint32_t* crc) {
  return PiecewiseCrc(
      size, [file](uint8_t* piece, size_t want) { return file->Read(piece, want); }, crc);
}

bool StreamCrc(StreamReader* stream, uint32_t size, uint32_t* crc) {
  return PiecewiseCrc(
      size,
      [stream](uint8_t* piece, size_t want) {
        return static_cast<size_t>(stream->Read(piece, static_cast<uint32_t>(want)));
      },
      crc);
}

}  // namespace morvane
