#include "archive/chunk_decoder.h"

#include <string>

#include "archive/byte_order.h"

namespace morvane {

bool DecodeChunkHeader(const uint8_t header[kChunkHeaderSize], ChunkInfo* chunk) {
  uint32_t size = LoadU32(header);
  chunk->deflated = header[4] != 0;
  chunk->storedSize = size;
  chunk->plainSize = size;
  return size != 0;
}

void DecodeChunkRecord(const uint8_t record[kCompressedRecordSize], ChunkInfo* chunk) {
  chunk->plainSize = LoadU32(record);
  chunk->storedSize = LoadU32(record + 16);
}

unsigned ChunkFaults(const ChunkInfo& chunk, uint32_t blockSize) {
  unsigned faults = 0;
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

bool InflateChunk(z_stream* zlib, const uint8_t* deflated, uint32_t storedSize, uint8_t* plain,
                  uint32_t plainSize) {
  inflateReset(zlib);
  zlib->next_in = const_cast<uint8_t*>(deflated);
  zlib->avail_in = storedSize;
  zlib->next_out = plain;
  zlib->avail_out = plainSize;
  return inflate(zlib, Z_NO_FLUSH) == Z_STREAM_END && zlib->avail_out == 0;
}

}  // namespace morvane
