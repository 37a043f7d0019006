/*
 * Builds the stored form of a chunk, either into a vector (Encode) or over its own plain bytes
 * (EncodeInPlace). Both call Deflate, which fills the scratch buffer deflated_ and decides whether
 * the result is worth keeping; the plain bytes stay intact until then, so the stored form remains
 * possible. Init must succeed first, as it makes the deflater and sizes that buffer. Because the
 * buffer is shared between calls, one encoder serves one chunk at a time.
 */
#include "archive/chunk_encoder.h"

#include <cmath>
#include <cstring>

#include "archive/byte_order.h"
#include "archive/chunk_format.h"

namespace morvane {

ChunkEncoder::ChunkEncoder(uint32_t blockSize, const ChunkCoding& coding)
    : blockSize_(blockSize), coding_(coding) {}

Status ChunkEncoder::Init() {
  deflater_ = MakeDeflater(coding_.codec, coding_.level);
  if (!deflater_) return Status::OutOfMemory();
  bound_ = deflater_->Bound(blockSize_);
  deflated_.resize(bound_);
  return Status::Ok();
}

void StoreDeflatedHead(uint8_t* out, uint32_t size, uint32_t deflatedLength) {
  memset(out, 0, kChunkHeaderSize + kCompressedRecordSize);
  // The header's size includes the record, while the record's own field at 16 holds the deflated
  // length alone.
  StoreU32(out, deflatedLength + kCompressedRecordSize);
  out[4] = 1;
  uint8_t* record = out + kChunkHeaderSize;
  StoreU32(record, size);
  StoreU32(record + 4, kRecordFixed1);
  StoreU32(record + 8, kRecordFixed2);
  StoreU32(record + 12, kRecordFixed3);
  StoreU32(record + 16, deflatedLength);
}

namespace {

void StoreStoredHead(uint8_t* out, uint32_t size) {
  StoreU32(out, size);
  out[4] = 0;
}

}  // namespace

Result<bool> ChunkEncoder::Deflate(const uint8_t* data, uint32_t size, uint32_t* deflatedLength) {
  Result<uint32_t> deflated = deflater_->Deflate(data, size, deflated_.data(), bound_);
  if (!deflated.ok()) return deflated.status();
  *deflatedLength = deflated.value();
  // An empty chunk would divide by zero; HUGE_VAL exceeds any finite limit, so it is stored plain.
  // Otherwise 16384 bytes deflated to 12288 give 0.75.
  double ratio = size == 0 ? HUGE_VAL : static_cast<double>(*deflatedLength) / size;
  // Deflated bytes must also fit one block: readers size their buffers by
  // the block size.
  return ratio <= static_cast<double>(coding_.largestKeptRatio) && *deflatedLength <= blockSize_;
}

Status ChunkEncoder::Encode(const uint8_t* data, uint32_t size, bool store,
                            std::vector<uint8_t>* chunk) {
  chunk->clear();
  uint32_t deflatedLength = 0;
  Result<bool> kept = store ? Result<bool>(false) : Deflate(data, size, &deflatedLength);
  if (!kept.ok()) return DeflateFailure();
  if (kept.value()) {
    chunk->resize(kRoomInFront + deflatedLength);
    StoreDeflatedHead(chunk->data(), size, deflatedLength);
    memcpy(chunk->data() + kRoomInFront, deflated_.data(), deflatedLength);
    return Status::Ok();
  }
  // With size 0 this yields five zero bytes, which DecodeChunkHeader reads as the end marker.
  chunk->resize(kChunkHeaderSize + size);
  StoreStoredHead(chunk->data(), size);
  if (size > 0) memcpy(chunk->data() + kChunkHeaderSize, data, size);
  return Status::Ok();
}

Status ChunkEncoder::EncodeInPlace(uint8_t* block, uint32_t size, bool store, uint32_t* start,
                                   uint32_t* length) {
  uint8_t* plain = block + kRoomInFront;
  uint32_t deflatedLength = 0;
  Result<bool> kept = store ? Result<bool>(false) : Deflate(plain, size, &deflatedLength);
  if (!kept.ok()) return DeflateFailure();
  if (kept.value()) {
    StoreDeflatedHead(block, size, deflatedLength);
    // Fits over the plain bytes' room, since Deflate keeps nothing longer than blockSize_.
    memcpy(plain, deflated_.data(), deflatedLength);
    *start = 0;
    *length = kRoomInFront + deflatedLength;
    return Status::Ok();
  }
  // A stored chunk is its header right in front of the plain bytes.
  *start = kRoomInFront - kChunkHeaderSize;
  *length = kChunkHeaderSize + size;
  // The plain bytes stay where they are: with 37 bytes of room the header takes offsets 32 to 36,
  // so 100 plain bytes give a start of 32 and a length of 105.
  StoreStoredHead(block + *start, size);
  return Status::Ok();
}

Status DeflateFailure() { return Status::Invalid("Error: Stream not fully compressed!\n"); }

}  // namespace morvane
