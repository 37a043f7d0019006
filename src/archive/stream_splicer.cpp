#include "archive/stream_splicer.h"

#include <algorithm>
#include <cstring>

namespace morvane {

Status StreamSplicer::Reach(uint64_t position) {
  while (!loaded_ || chunk_.position + chunk_.info.plainSize <= position) {
    if (!source_->ReadRawChunk(&chunk_).ok()) {
      return Status::Corruption("Unable to read sds data stream!\n");
    }
    if (chunk_.IsEndMarker()) return Status::Corruption("Unable to read sds data stream!\n");
    loaded_ = true;
    plainReady_ = false;
  }
  return Status::Ok();
}

Status StreamSplicer::Inflated() {
  if (plainReady_) return Status::Ok();
  plain_.resize(chunk_.info.plainSize);
  if (chunk_.info.deflated) {
    if (!inflaterReady_) {
      Status ready = inflater_.Init();
      if (!ready.ok()) return ready;
      inflaterReady_ = true;
    }
    Status inflated = inflater_.Inflate(chunk_.data(), chunk_.info.storedSize, plain_.data(),
                                        chunk_.info.plainSize);
    if (!inflated.ok()) return inflated;
  } else {
    memcpy(plain_.data(), chunk_.data(), chunk_.info.plainSize);
  }
  plainReady_ = true;
  return Status::Ok();
}

Status StreamSplicer::Copy(uint64_t begin, uint64_t end) {
  uint64_t position = begin;
  while (position < end) {
    Status reached = Reach(position);
    if (!reached.ok()) return reached;
    uint64_t chunkBegin = chunk_.position;
    uint64_t chunkEnd = chunkBegin + chunk_.info.plainSize;
    if (copyChunks_ && chunkBegin == position && chunkEnd <= end) {
      // Walking the entries passed over this chunk unread: it is inflated
      // here, so that a damaged one stops the copy instead of being
      // carried into the new archive.
      Status whole = chunk_.info.deflated ? Inflated() : Status::Ok();
      if (!whole.ok()) return whole;
      Status appended = target_->AppendRawChunk(chunk_);
      if (!appended.ok()) return appended;
      ++copiedChunks_;
      copiedBytes_ += chunk_.info.plainSize;
    } else {
      Status inflated = Inflated();
      if (!inflated.ok()) return inflated;
      uint64_t stop = std::min(chunkEnd, end);
      // Both differences lie within the chunk, so below a block.
      Status written = target_->Write(plain_.data() + static_cast<uint32_t>(position - chunkBegin),
                                      static_cast<uint32_t>(stop - position));
      if (!written.ok()) return written;
      plainBytes_ += stop - position;
    }
    position = std::min(chunkEnd, end);
    if (tick_) tick_();
  }
  return Status::Ok();
}

}  // namespace morvane
