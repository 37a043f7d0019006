#include "resources/copy.h"

#include <new>

namespace morvane {

bool CopyBuffer::Allocate() {
  bytes_.reset(new (std::nothrow) uint8_t[kCopyBufferSize]);
  return bytes_ != nullptr;
}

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

uint32_t PieceSize(uint32_t remaining) {
  return remaining < kCopyBufferSize ? remaining : kCopyBufferSize;
}

}  // namespace

CopyResult CopyToFile(uint32_t count, File* file, PayloadReader* payload, CopyBuffer* buffer,
                      Crc32* crc) {
  uint32_t remaining = count;
  while (remaining > 0) {
    uint32_t piece = PieceSize(remaining);
    uint32_t read = payload->Read(buffer->data(), piece);
    remaining -= piece;
    buffer->Count(read);
    if (crc != nullptr) crc->Update(buffer->data(), read);
    if (!file->Write(buffer->data(), read)) {
      payload->Skip(remaining);
      return CopyResult::kWriteFailed;
    }
    if (read < piece) {
      payload->Skip(remaining);
      return CopyResult::kSourceShort;
    }
  }
  return CopyResult::kComplete;
}

CopyResult CopyFromFile(uint32_t count, File* file, StreamWriter* stream, CopyBuffer* buffer) {
  uint32_t remaining = count;
  while (remaining > 0) {
    uint32_t piece = PieceSize(remaining);
    size_t read = file->Read(buffer->data(), piece);
    buffer->Count(read);
    if (read > 0 && !stream->Write(buffer->data(), static_cast<uint32_t>(read)).ok()) {
      return CopyResult::kWriteFailed;
    }
    if (read < piece) return CopyResult::kSourceShort;
    remaining -= piece;
  }
  return CopyResult::kComplete;
}

}  // namespace morvane
