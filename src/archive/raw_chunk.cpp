/*
 * Checks that a byte range is exactly one chunk and decodes its head. Each length is checked
 * before the bytes it covers are read, and the caller's info is assigned only on success.
 */
#include "archive/raw_chunk.h"

namespace morvane {

Status DecodeRawChunk(const uint8_t* bytes, size_t size, uint32_t blockSize, ChunkInfo* info) {
  if (size < kChunkHeaderSize) return Status::Invalid("a chunk without its header");
  ChunkInfo chunk;
  if (!DecodeChunkHeader(bytes, &chunk)) return Status::Invalid("the end marker");
  uint64_t headLength = kChunkHeaderSize;
  if (chunk.deflated) {
    headLength += kCompressedRecordSize;
    if (size < headLength) return Status::Invalid("a deflated chunk without its record");
    DecodeChunkRecord(bytes + kChunkHeaderSize, &chunk);
  }
  if (ChunkFaults(chunk, blockSize) != 0) return Status::Invalid("a chunk larger than a block");
  // Exact equality also refuses trailing bytes, so a copy cannot carry more than the chunk.
  if (size != headLength + chunk.storedSize) {
    return Status::Invalid("a chunk whose bytes are not its stored size");
  }
  *info = chunk;
  return Status::Ok();
}

}  // namespace morvane
