/*
 * Handles single chunks held whole in memory. DecodeRawChunk checks a chunk's head against the
 * bytes given and fills `info` only on success; UnpackRawChunk takes a chunk already described
 * that way and yields its plain bytes, along with whether its layout is the writer's.
 */
#include "archive/raw_chunk.h"

#include <cstring>

#include "archive/chunk_encoder.h"

namespace morvane {

Status DecodeRawChunk(const uint8_t* bytes, size_t size, uint32_t blockSize, ChunkInfo* info) {
  if (size < kChunkHeaderSize) return Status::Invalid("a chunk without its header");
  ChunkInfo chunk;
  if (!DecodeChunkHeader(bytes, &chunk)) return Status::Invalid("the end marker");
  uint64_t headLength = kChunkHeaderSize;
  if (chunk.deflated) {
    headLength += kCompressedRecordSize;
    // Checked before the record is decoded, which would otherwise read past the given bytes.
    if (size < headLength) return Status::Invalid("a deflated chunk without its record");
    DecodeChunkRecord(bytes + kChunkHeaderSize, &chunk);
  }
  if (ChunkFaults(chunk, blockSize) != 0) return Status::Invalid("a chunk larger than a block");
  if (size != headLength + chunk.storedSize) {
    return Status::Invalid("a chunk whose bytes are not its stored size");
  }
  *info = chunk;
  return Status::Ok();
}

Status UnpackRawChunk(const RawChunk& chunk, ChunkInflater* inflater, uint8_t* plain,
                      bool* asWritten) {
  if (!chunk.info.deflated) {
    memcpy(plain, chunk.data(), chunk.info.plainSize);
    *asWritten = true;
    return Status::Ok();
  }
  size_t streamLength = 0;
  Status inflated = inflater->Inflate(chunk.data(), chunk.info.storedSize, plain,
                                      chunk.info.plainSize, &streamLength);
  if (!inflated.ok()) return inflated;
  // Builds the head the writer would give these two sizes and compares it byte for byte. A stream
  // shorter than the stored size means that other bytes follow it.
  uint8_t head[ChunkEncoder::kRoomInFront];
  StoreDeflatedHead(head, chunk.info.plainSize, chunk.info.storedSize);
  *asWritten = streamLength == chunk.info.storedSize && chunk.bytes.size() >= sizeof(head) &&
               memcmp(chunk.bytes.data(), head, sizeof(head)) == 0;
  return Status::Ok();
}

}  // namespace morvane
