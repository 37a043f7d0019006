#include "archive/stream_splicer.h"

#include <algorithm>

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
  if (chunk_.info.deflated && !inflaterReady_) {
    Status ready = inflater_.Init();
    if (!ready.ok()) return ready;
    inflaterReady_ = true;
  }
  Status unpacked = UnpackRawChunk(chunk_, &inflater_, plain_.data(), &asWritten_);
  if (!unpacked.ok()) return unpacked;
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
    // Walking the entries passed over this chunk unread: it is inflated
    // here, also when it is copied whole, so that a damaged one stops the
    // copy instead of being carried into the new archive, and one laid out
    // otherwise than our writer lays chunks out is written anew.
    Status inflated = Inflated();
    if (!inflated.ok()) return inflated;
    if (copyChunks_ && chunkBegin == position && chunkEnd <= end && asWritten_) {
      Status appended = target_->AppendRawChunk(chunk_);
      if (!appended.ok()) return appended;
      ++copiedChunks_;
      copiedBytes_ += chunk_.info.plainSize;
    } else {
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
