/*
 * Turns the bytes at the front of a chunk into a ChunkInfo, checks its sizes against the block
 * size and inflates its data. ReadChunkHead fetches the bytes and leaves the decoding to
 * DecodeChunkHead, which also moves the offset. ChunkFaults gives a bit mask, which
 * TellChunkFaults and ChunkFaultsStatus turn into reports. ChunkInflater needs a successful Init
 * before Inflate, since both libraries' states are made there and then reused for each chunk.
 */
#include "archive/chunk_decoder.h"

#include <string>

#include "archive/byte_order.h"

namespace morvane {

bool DecodeChunkHeader(const uint8_t header[kChunkHeaderSize], ChunkInfo* chunk) {
  uint32_t size = LoadU32(header);
  chunk->deflated = header[4] != 0;
  chunk->storedSize = size;
  // Final for a stored chunk only. For a deflated one the writer counts the 32-byte record in this
  // size, so 1000 deflated bytes give 1032 here until DecodeChunkRecord replaces both sizes.
  chunk->plainSize = size;
  return size != 0;
}

void DecodeChunkRecord(const uint8_t record[kCompressedRecordSize], ChunkInfo* chunk) {
  chunk->plainSize = LoadU32(record);
  chunk->storedSize = LoadU32(record + 16);
}

ChunkHead ReadChunkHead(const RandomAccessFile* file, uint64_t* offset, ChunkInfo* chunk) {
  // One read takes the record too when there is one: a listing passes over
  // most chunks and reads nothing else of them.
  uint8_t head[kChunkHeadSize];
  size_t read = file->ReadAt(*offset, head, sizeof(head));
  return DecodeChunkHead(head, read, offset, chunk);
}

ChunkHead DecodeChunkHead(const uint8_t* head, size_t read, uint64_t* offset, ChunkInfo* chunk) {
  // Both kCutShort returns leave `*offset` at the start of the chunk.
  if (read < kChunkHeaderSize) return ChunkHead::kCutShort;
  if (!DecodeChunkHeader(head, chunk)) {
    *offset += kChunkHeaderSize;
    return ChunkHead::kEnd;
  }
  if (!chunk->deflated) {
    *offset += kChunkHeaderSize;
    return ChunkHead::kChunk;
  }
  // Checked only now because a short stored chunk at the end of the file may rightly have fewer
  // than 37 bytes left.
  if (read < kChunkHeadSize) return ChunkHead::kCutShort;
  DecodeChunkRecord(head + kChunkHeaderSize, chunk);
  *offset += kChunkHeadSize;
  return ChunkHead::kChunk;
}

unsigned ChunkFaults(const ChunkInfo& chunk, uint32_t blockSize) {
  unsigned faults = 0;
  // A stored chunk has two equal sizes, so it reports only the target fault: with blocks of 16384,
  // sizes of 20000 give 2 when stored and 3 when deflated.
  if (chunk.deflated && chunk.storedSize > blockSize) faults |= kSourceTooSmall;
  if (chunk.plainSize > blockSize) faults |= kTargetTooSmall;
  return faults;
}

namespace {

constexpr const char* kSourceTooSmallText = "Error: Source buffer too small!\n";
constexpr const char* kTargetTooSmallText = "Error: Target buffer too small!\n";

}  // namespace

void TellChunkFaults(unsigned faults, FaultListener* listener) {
  if (faults & kSourceTooSmall) listener->Failed(Status::Corruption(kSourceTooSmallText));
  if (faults & kTargetTooSmall) listener->Failed(Status::Corruption(kTargetTooSmallText));
}

Status ChunkFaultsStatus(unsigned faults) {
  std::string text;
  if (faults & kSourceTooSmall) text += kSourceTooSmallText;
  if (faults & kTargetTooSmall) text += kTargetTooSmallText;
  return text.empty() ? Status::Ok() : Status::Corruption(text);
}

Status InflateFailure() { return Status::Corruption("Error: Stream not fully decompressed!\n"); }

ChunkInflater::~ChunkInflater() {
  // Each library is released on its own check, as Init may have prepared just one of them.
  if (decompressor_ != nullptr) libdeflate_free_decompressor(decompressor_);
  if (zlibReady_) inflateEnd(&zlib_);
}

Status ChunkInflater::Init() {
  decompressor_ = libdeflate_alloc_decompressor();
  zlibReady_ = inflateInit(&zlib_) == Z_OK;
  return decompressor_ != nullptr && zlibReady_ ? Status::Ok() : Status::OutOfMemory();
}

Status ChunkInflater::Inflate(const uint8_t* deflated, uint32_t storedSize, uint8_t* plain,
                              uint32_t plainSize, size_t* streamLength) {
  // Asking for the stream's length lets bytes after its end pass, as zlib
  // lets them; no output length asks for exactly `plainSize` bytes.
  size_t length = 0;
  if (libdeflate_zlib_decompress_ex(decompressor_, deflated, storedSize, plain, plainSize, &length,
                                    nullptr) == LIBDEFLATE_SUCCESS) {
    if (streamLength != nullptr) *streamLength = length;
    return Status::Ok();
  }
  return InflateWithZlib(deflated, storedSize, plain, plainSize, streamLength);
}

Status ChunkInflater::InflateWithZlib(const uint8_t* deflated, uint32_t storedSize, uint8_t* plain,
                                      uint32_t plainSize, size_t* streamLength) {
  // Clears what the previous stream left, even a failed one, while keeping the memory from Init.
  inflateReset(&zlib_);
  zlib_.next_in = const_cast<uint8_t*>(deflated);
  zlib_.avail_in = storedSize;
  zlib_.next_out = plain;
  zlib_.avail_out = plainSize;
  // Z_STREAM_END comes only after the checksum has matched. A stream that yields too little leaves
  // avail_out above 0; one that yields too much runs out of room before its end.
  if (inflate(&zlib_, Z_NO_FLUSH) != Z_STREAM_END || zlib_.avail_out != 0) {
    return InflateFailure();
  }
  if (streamLength != nullptr) *streamLength = storedSize - zlib_.avail_in;
  return Status::Ok();
}

}  // namespace morvane
