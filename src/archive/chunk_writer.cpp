#include "archive/chunk_writer.h"

#include <cstring>

#include "archive/byte_order.h"
#include "archive/chunk_format.h"

namespace morvane {

ChunkWriter::ChunkWriter(WritableFile* file, float threshold, unsigned threads, Reporter& reporter)
    : file_(file), reporter_(reporter), threshold_(threshold), threads_(threads > 0 ? threads : 1) {
  blockSize_ = kWriterBlockSize;
}

bool ChunkWriter::Init() {
  sink_.reset(new (std::nothrow) ChunkSink(file_, reporter_));
  if (!sink_ || !sink_->valid()) return false;
  if (threads_ > 1) {
    pipeline_.reset(new (std::nothrow) ChunkPipeline(threads_, blockSize_, kLevel, threshold_));
    if (!pipeline_ || !pipeline_->Start()) return false;
  } else {
    encoder_.reset(new (std::nothrow) ChunkEncoder(blockSize_, kLevel, threshold_));
    if (!encoder_ || !encoder_->Init()) return false;
  }
  data_.resize(blockSize_);
  uint8_t header[kStreamHeaderSize];
  StoreU32(header, blockSize_);
  header[4] = kStreamVersion;
  return sink_->Write(header, sizeof(header));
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
    if (cursor_ == blockSize_ && !EmitFullChunk()) return false;
  }
  return true;
}

bool ChunkWriter::EmitFullChunk() {
  if (!pipeline_) return Flush();
  if (!pipeline_->Submit(data_.data(), cursor_, store(), sink_.get())) return false;
  cursor_ = 0;
  return true;
}

bool ChunkWriter::Flush() {
  if (pipeline_) {
    if (!pipeline_->Submit(data_.data(), cursor_, store(), sink_.get())) return false;
    cursor_ = 0;
    return pipeline_->Drain(sink_.get());
  }
  // A chunk that fails to deflate is not written; the buffer keeps its bytes.
  if (!encoder_->Encode(data_.data(), cursor_, store(), &chunk_)) {
    reporter_.Stopped("Error: Stream not fully compressed!\n");
    return false;
  }
  cursor_ = 0;
  return sink_->Write(chunk_.data(), chunk_.size());
}

std::unique_ptr<ChunkWriter> StartBlockTable(WritableFile* file, float threshold, unsigned threads,
                                             Reporter& reporter) {
  std::unique_ptr<ChunkWriter> writer(new (std::nothrow)
                                          ChunkWriter(file, threshold, threads, reporter));
  uint8_t magic[4];
  StoreU32(magic, kBlockTableMagic);
  if (!writer || !file->Write(magic, sizeof(magic)) || !writer->Init()) return nullptr;
  return writer;
}

}  // namespace morvane
