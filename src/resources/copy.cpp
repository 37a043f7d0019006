/*
 * Moves payload bytes between the data stream and files in pieces, and also sizes sources and
 * computes their CRC-32. The two copies share the lent CopyBuffer, which must be allocated first,
 * and count each piece there to drive the progress line. The sizing and CRC functions read into
 * stack buffers of their own and leave its contents and count alone. A copy or CRC whose source
 * ends early gives Corruption through SourceShort.
 */
#include "resources/copy.h"

#include <new>

namespace morvane {

Status CopyBuffer::Allocate() {
  bytes_.reset(new (std::nothrow) uint8_t[kCopyBufferSize]);
  return bytes_ != nullptr ? Status::Ok() : Status::OutOfMemory();
}

// Raises the total before the tick, so a tick that asks CopyWork's function sees this piece
// included.
void CopyBuffer::Count(size_t bytes) {
  copied_ += bytes;
  if (progress_ != nullptr) progress_->Tick();
}

Workload CopyWork(const CopyBuffer& buffer) {
  Workload work;
  work.bytes = [&buffer] { return buffer.copied(); };
  return work;
}

namespace {

// 1,048,581 bytes go as one piece of 1,048,576 and one of 5.
uint32_t PieceSize(uint32_t remaining) {
  return remaining < kCopyBufferSize ? remaining : kCopyBufferSize;
}

Status SourceShort() { return Status::Corruption("the source ends before its size"); }

}  // namespace

Status CopyToFile(uint32_t count, FileWriter* file, PayloadReader* payload, CopyBuffer* buffer,
                  Crc32* crc) {
  uint32_t remaining = count;
  while (remaining > 0) {
    uint32_t piece = PieceSize(remaining);
    uint32_t read = payload->Read(buffer->data(), piece);
    // Lowered by the piece, not by what arrived, because the payload has given up the whole piece
    // either way. The skips below then pass over just the pieces not yet asked for.
    remaining -= piece;
    buffer->Count(read);
    if (crc != nullptr) crc->Update(buffer->data(), read);
    Status written = file->Write(buffer->data(), read);
    if (!written.ok()) {
      payload->Skip(remaining);
      return written;
    }
    if (read < piece) {
      payload->Skip(remaining);
      return SourceShort();
    }
  }
  return Status::Ok();
}

Status CopyFromFile(uint32_t count, FileReader* file, StreamWriter* stream, CopyBuffer* buffer) {
  uint32_t remaining = count;
  while (remaining > 0) {
    uint32_t piece = PieceSize(remaining);
    size_t read = file->Read(buffer->data(), piece);
    buffer->Count(read);
    // An empty read writes nothing, but a short one is still written before the copy stops.
    if (read > 0) {
      Status written = stream->Write(buffer->data(), static_cast<uint32_t>(read));
      if (!written.ok()) return written;
    }
    if (read < piece) return SourceShort();
    remaining -= piece;
  }
  return Status::Ok();
}

namespace {

constexpr size_t kCrcPieceSize = 1 << 16;

// Sums the pieces `read` delivers until `size` bytes are in or it falls
// short.
template <typename Read>
Result<uint32_t> PiecewiseCrc(uint64_t size, Read read) {
  Crc32 sum;
  uint8_t piece[kCrcPieceSize];
  uint64_t remaining = size;
  while (remaining > 0) {
    size_t want = remaining < sizeof(piece) ? static_cast<size_t>(remaining) : sizeof(piece);
    size_t got = read(piece, want);
    sum.Update(piece, got);
    if (got < want) return SourceShort();
    remaining -= got;
  }
  return sum.value();
}

}  // namespace

Result<uint64_t> SourceFileSize(FileReader* file, uint64_t limit) {
  Result<uint64_t> reported = file->Size();
  if (!reported.ok()) return reported.status().WithMessage("the size of a source cannot be had");
  if (reported.value() > 0) return reported.value();
  uint8_t piece[kCrcPieceSize];
  uint64_t size = 0;
  // Ends at an empty read or once the count is past limit. An empty read may also be a failure,
  // which ReadFailed tells apart.
  for (size_t read; size <= limit && (read = file->Read(piece, sizeof(piece))) > 0;) size += read;
  if (file->ReadFailed()) return Status::IoError("a source cannot be read");
  file->SeekTo(0);
  return size;
}

bool SourceEndsHere(FileReader* file) {
  uint8_t byte;
  // No byte read means the end only when the read did not fail.
  return file->Read(&byte, 1) == 0 && !file->ReadFailed();
}

Result<uint32_t> FileCrc(FileReader* file, uint64_t size) {
  return PiecewiseCrc(size,
                      [file](uint8_t* piece, size_t want) { return file->Read(piece, want); });
}

Result<uint32_t> StreamCrc(StreamReader* stream, uint32_t size) {
  return PiecewiseCrc(size, [stream](uint8_t* piece, size_t want) {
    // want is at most 65,536, so the cast loses nothing.
    return static_cast<size_t>(stream->Read(piece, static_cast<uint32_t>(want)));
  });
}

}  // namespace morvane
