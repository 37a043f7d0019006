#include "archive/chunk_writer.h"

#include <cmath>
#include <cstring>

#include "archive/byte_order.h"
#include "archive/chunk_format.h"

namespace morvane {

namespace {

bool WriteAll(FILE* file, const void* source, size_t size) {
  return size == 0 || fwrite(source, 1, size, file) == size;
}

}  // namespace

ChunkWriter::ChunkWriter(FILE* file, float threshold) : ChunkStream(file), threshold_(threshold) {
  blockSize_ = kWriterBlockSize;
}

ChunkWriter::~ChunkWriter() {
  if (deflateReady_) deflateEnd(&zlib_);
}

bool ChunkWriter::Init() {
  memset(&zlib_, 0, sizeof(zlib_));
  if (deflateInit2(&zlib_, level_, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  deflateReady_ = true;
  bound_ = static_cast<uint32_t>(deflateBound(&zlib_, blockSize_));
  compressed_.resize(bound_);
  data_.resize(blockSize_);
  uint8_t header[kStreamHeaderSize];
  StoreU32(header, blockSize_);
  header[4] = kStreamVersion;
  return WriteAll(file_, header, sizeof(header));
}

void ChunkWriter::SetFlags(uint32_t mask, bool on) {
  if (on) {
    flags_ |= mask;
  } else {
    flags_ &= ~mask;
  }
}

bool ChunkWriter::Write(const void* source, uint32_t size, uint32_t* count) {
  if (count != nullptr) *count = 0;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  while (size > 0) {
    uint32_t n = blockSize_ - cursor_;
    if (n > size) n = size;
    memcpy(data_.data() + cursor_, in, n);
    cursor_ += n;
    position_ += n;
    in += n;
    size -= n;
    if (count != nullptr) *count += n;
    if (cursor_ == blockSize_ && !Flush()) return false;
  }
  return true;
}

bool ChunkWriter::Flush() {
  uint8_t header[kChunkHeaderSize];
  if ((flags_ & kStoreUncompressed) == 0) {
    deflateReset(&zlib_);
    zlib_.next_in = data_.data();
    zlib_.avail_in = cursor_;
    zlib_.next_out = compressed_.data();
    zlib_.avail_out = bound_;
    if (deflate(&zlib_, Z_FINISH) != Z_STREAM_END) {
      printf("Error: Stream not fully compressed!\n");
      return false;
    }
    uint32_t deflatedLength = bound_ - zlib_.avail_out;
    double ratio = cursor_ == 0 ? HUGE_VAL : static_cast<double>(deflatedLength) / cursor_;
    // A chunk stays deflated only when its deflated form also fits one
    // block: readers size their buffers by the block size.
    if (ratio <= static_cast<double>(threshold_) && deflatedLength <= blockSize_) {
      uint8_t record[kCompressedRecordSize] = {};
      StoreU32(header, deflatedLength + kCompressedRecordSize);
      header[4] = 1;
      StoreU32(record, cursor_);
      StoreU32(record + 4, kRecordFixed1);
      StoreU32(record + 8, kRecordFixed2);
      StoreU32(record + 12, kRecordFixed3);
      StoreU32(record + 16, deflatedLength);
      cursor_ = 0;
      return WriteAll(file_, header, sizeof(header)) && WriteAll(file_, record, sizeof(record)) &&
             WriteAll(file_, compressed_.data(), deflatedLength);
    }
  }
  StoreU32(header, cursor_);
  header[4] = 0;
  uint32_t length = cursor_;
  cursor_ = 0;
  return WriteAll(file_, header, sizeof(header)) && WriteAll(file_, data_.data(), length);
}

std::unique_ptr<ChunkWriter> StartBlockTable(FILE* file, float threshold) {
  std::unique_ptr<ChunkWriter> writer(new (std::nothrow) ChunkWriter(file, threshold));
  uint8_t magic[4];
  StoreU32(magic, kBlockTableMagic);
  if (!writer || !WriteAll(file, magic, sizeof(magic)) || !writer->Init()) return nullptr;
  return writer;
}

}  // namespace morvane
