#include "archive/chunk_writer.h"

#include <cstring>
#include <new>
#include <utility>

#include "archive/byte_order.h"
#include "archive/chunk_format.h"

namespace morvane {

ChunkWriter::ChunkWriter(WritableFile* file, const ChunkCoding& coding, unsigned threads,
                         FaultListener* faults)
    : file_(file), faults_(faults), coding_(coding), threads_(threads > 0 ? threads : 1) {}

Result<std::unique_ptr<ChunkWriter>> ChunkWriter::Start(WritableFile* file,
                                                        const ChunkCoding& coding, unsigned threads,
                                                        FaultListener* faults) {
  std::unique_ptr<ChunkWriter> writer(new (std::nothrow)
                                          ChunkWriter(file, coding, threads, faults));
  if (!writer) return Status::OutOfMemory();
  uint8_t magic[4];
  StoreU32(magic, kBlockTableMagic);
  Status written = file->Write(magic, sizeof(magic));
  if (!written.ok()) return written.WithMessage("the archive refused bytes");
  Status status = writer->Init();
  if (!status.ok()) return status;
  return writer;
}

Status ChunkWriter::Init() {
  sink_.reset(new (std::nothrow) ChunkSink(file_));
  if (!sink_) return Status::OutOfMemory();
  if (threads_ > 1) {
    pipeline_.reset(new (std::nothrow) ChunkPipeline(threads_, kWriterBlockSize, coding_));
    if (!pipeline_) return Status::OutOfMemory();
    Status started = pipeline_->Start();
    if (!started.ok()) return started;
  } else {
    encoder_.reset(new (std::nothrow) ChunkEncoder(kWriterBlockSize, coding_));
    if (!encoder_) return Status::OutOfMemory();
    Status ready = encoder_->Init();
    if (!ready.ok()) return ready;
  }
  if (pipeline_) {
    block_ = pipeline_->block();
  } else {
    data_.resize(kWriterBlockSize);
    block_ = data_.data();
  }
  uint8_t header[kStreamHeaderSize];
  StoreU32(header, kWriterBlockSize);
  header[4] = kStreamVersion;
  return sink_->Write(header, sizeof(header));
}

Status ChunkWriter::Fail(Status status) {
  if (failure_.ok()) {
    failure_ = std::move(status);
    // A file that refuses bytes is named by the operation, which knows it.
    if (!failure_.IsIoFailure() && !failure_.message().empty()) {
      faults_->Failed(failure_);
    }
  }
  return failure_;
}

Status ChunkWriter::Write(const void* source, uint32_t size) {
  if (!failure_.ok()) return failure_;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  while (size > 0) {
    // cursor_ is below the block size here, because a full block is emitted at once, so n is never
    // 0. From an empty block, 40000 bytes make two chunks and leave 7232 buffered.
    uint32_t n = kWriterBlockSize - cursor_;
    if (n > size) n = size;
    memcpy(block_ + cursor_, in, n);
    cursor_ += n;
    position_ += n;
    in += n;
    size -= n;
    if (cursor_ == kWriterBlockSize) {
      Status emitted = EmitChunk(/*store=*/false);
      if (!emitted.ok()) return emitted;
    }
  }
  return Status::Ok();
}

Status ChunkWriter::EmitChunk(bool store) {
  if (pipeline_) {
    Status submitted = pipeline_->Submit(cursor_, store, sink_.get());
    if (!submitted.ok()) return Fail(submitted);
    cursor_ = 0;
    // The block just submitted now belongs to the pipeline, so the cached pointer must be fetched
    // again before more bytes are copied.
    block_ = pipeline_->block();
    return Status::Ok();
  }
  // A chunk that fails to deflate is not written.
  Status encoded = encoder_->Encode(data_.data(), cursor_, store, &chunk_);
  if (!encoded.ok()) return Fail(encoded);
  cursor_ = 0;
  Status written = sink_->Write(chunk_.data(), chunk_.size());
  return written.ok() ? written : Fail(written);
}

Status ChunkWriter::AppendRawChunk(const RawChunk& chunk) {
  if (!failure_.ok()) return failure_;
  ChunkInfo info;
  // Checked before the buffered bytes are emitted, and returned without Fail, so a rejected chunk
  // leaves the buffer, the position and the writer's usability as they were.
  Status valid = DecodeRawChunk(chunk.bytes.data(), chunk.bytes.size(), kWriterBlockSize, &info);
  if (!valid.ok()) return valid;
  if (cursor_ > 0) {
    Status emitted = EmitChunk(/*store=*/false);
    if (!emitted.ok()) return emitted;
  }
  Status written =
      pipeline_ ? pipeline_->SubmitEncoded(chunk.bytes.data(), chunk.bytes.size(), sink_.get())
                : sink_->Write(chunk.bytes.data(), chunk.bytes.size());
  if (!written.ok()) return Fail(written);
  if (pipeline_) block_ = pipeline_->block();
  // Counts plain bytes, not stored ones, using the size decoded from the chunk itself: a deflated
  // chunk of 300 plain bytes advances the position by 300.
  position_ += info.plainSize;
  return Status::Ok();
}

Status ChunkWriter::EndChunk() {
  if (!failure_.ok()) return failure_;
  return cursor_ > 0 ? EmitChunk(/*store=*/false) : Status::Ok();
}

Status ChunkWriter::Finish() {
  if (!failure_.ok()) return failure_;
  // The stream ends as a stream of its length written in one go always
  // has, however its chunks were cut: with an empty chunk in front of the
  // end marker exactly when its length is a multiple of the block size, so
  // that a stream made again of the same chunks is the same to the byte.
  if (cursor_ > 0) {
    Status last = EmitChunk(/*store=*/false);
    if (!last.ok()) return last;
  }
  if (position_ % kWriterBlockSize == 0) {
    Status empty = EmitChunk(/*store=*/true);
    if (!empty.ok()) return empty;
  }
  // An empty stored chunk after the last data is the end marker.
  Status end = EmitChunk(/*store=*/true);
  if (!end.ok()) return end;
  if (!pipeline_) return Status::Ok();
  Status drained = pipeline_->Drain(sink_.get());
  return drained.ok() ? drained : Fail(drained);
}

}  // namespace morvane
