#include "archive/chunk_encoder.h"

#include <cmath>
#include <cstring>

#include "archive/byte_order.h"
#include "archive/chunk_format.h"

namespace morvane {

ChunkEncoder::ChunkEncoder(uint32_t blockSize, int level, float threshold)
    : blockSize_(blockSize), level_(level), threshold_(threshold) {
  memset(&zlib_, 0, sizeof(zlib_));
}

ChunkEncoder::~ChunkEncoder() {
  if (ready_) deflateEnd(&zlib_);
}

bool ChunkEncoder::Init() {
  if (deflateInit2(&zlib_, level_, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  ready_ = true;
  bound_ = static_cast<uint32_t>(deflateBound(&zlib_, blockSize_));
  deflated_.resize(bound_);
  return true;
}

bool ChunkEncoder::Encode(const uint8_t* data, uint32_t size, bool store,
                          std::vector<uint8_t>* chunk) {
  chunk->clear();
  if (!store) {
    deflateReset(&zlib_);
    zlib_.next_in = const_cast<uint8_t*>(data);
    zlib_.avail_in = size;
    zlib_.next_out = deflated_.data();
    zlib_.avail_out = bound_;
    if (deflate(&zlib_, Z_FINISH) != Z_STREAM_END) return false;
    uint32_t deflatedLength = bound_ - zlib_.avail_out;
    double ratio = size == 0 ? HUGE_VAL : static_cast<double>(deflatedLength) / size;
    // Deflated bytes must also fit one block: readers size their buffers by
    // the block size.
    if (ratio <= static_cast<double>(threshold_) && deflatedLength <= blockSize_) {
      chunk->resize(kChunkHeaderSize + kCompressedRecordSize + deflatedLength);
      uint8_t* out = chunk->data();
      memset(out, 0, kChunkHeaderSize + kCompressedRecordSize);
      StoreU32(out, deflatedLength + kCompressedRecordSize);
      out[4] = 1;
      uint8_t* record = out + kChunkHeaderSize;
      StoreU32(record, size);
      StoreU32(record + 4, kRecordFixed1);
      StoreU32(record + 8, kRecordFixed2);
      StoreU32(record + 12, kRecordFixed3);
      StoreU32(record + 16, deflatedLength);
      memcpy(record + kCompressedRecordSize, deflated_.data(), deflatedLength);
      return true;
    }
  }
  chunk->resize(kChunkHeaderSize + size);
  StoreU32(chunk->data(), size);
  (*chunk)[4] = 0;
  if (size > 0) memcpy(chunk->data() + kChunkHeaderSize, data, size);
  return true;
}

Status DeflateFailure() { return Status::Invalid("Error: Stream not fully compressed!\n"); }

}  // namespace morvane
