/*
 * Splits the incoming stream at the chunk boundaries of an earlier archive and chooses, chunk by
 * chunk, between copying the stored form and writing the new bytes. Write moves through the modes:
 * a lead-in ends in a comparison, each finished chunk enters the next, and past the last one bytes
 * pass straight through. BeginEntry may realign this at an entry, and Finish must come last to
 * flush a partly compared chunk. The first failure is kept in failure_ and blocks all later work.
 */
#include "archive/chunk_reuser.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace morvane {

ChunkReuser::ChunkReuser(EarlierArchive* earlier, ChunkWriter* target)
    : earlier_(earlier), target_(target), plain_(earlier->blockSize()) {
  EnterChunk(0);
}

void ChunkReuser::EnterChunk(size_t index) {
  chunk_ = index;
  filled_ = 0;
  if (index >= earlier_->chunkCount()) {
    mode_ = Mode::kThrough;
    return;
  }
  mode_ = Mode::kCompare;
  // A chunk that cannot be read or inflated, or that is laid out otherwise
  // than our writer lays chunks out, is compared as unequal: the new bytes
  // then go to the writer.
  bool asWritten = false;
  equal_ = earlier_->Load(index, &raw_, plain_.data(), &asWritten).ok() && asWritten;
}

Status ChunkReuser::ReleaseHeld() {
  if (mode_ != Mode::kCompare || !equal_) return Status::Ok();
  // Cleared before the write, so the same held bytes cannot be sent twice and the rest of the
  // chunk goes directly to the writer.
  equal_ = false;
  return filled_ > 0 ? target_->Write(plain_.data(), filled_) : Status::Ok();
}

Status ChunkReuser::CloseChunk() {
  Status closed;
  // While equal_ holds, the writer has seen none of this chunk's bytes, so the stored form stands
  // in for them; otherwise it has them all and only the cut is due.
  if (equal_) {
    closed = target_->AppendRawChunk(raw_);
    if (closed.ok()) ++copiedChunks_;
  } else {
    closed = target_->EndChunk();
  }
  if (!closed.ok()) return closed;
  EnterChunk(chunk_ + 1);
  return Status::Ok();
}

Status ChunkReuser::Kept(Status status) {
  if (failure_.ok()) failure_ = std::move(status);
  return failure_;
}

Status ChunkReuser::Write(const void* source, uint32_t size) {
  if (!failure_.ok()) return failure_;
  return Kept(WriteBytes(static_cast<const uint8_t*>(source), size));
}

Status ChunkReuser::WriteBytes(const uint8_t* in, uint32_t size) {
  while (size > 0) {
    if (mode_ == Mode::kThrough) {
      position_ += size;
      return target_->Write(in, size);
    }
    uint32_t n = size;
    if (mode_ == Mode::kLeadIn) {
      n = std::min(n, leadIn_);
      Status written = target_->Write(in, n);
      if (!written.ok()) return written;
      leadIn_ -= n;
      if (leadIn_ == 0) {
        Status ended = target_->EndChunk();
        if (!ended.ok()) return ended;
        EnterChunk(chunk_);
      }
    } else {
      // Stops at the chunk's end: with plainSize 16384, filled_ 16000 and 1000 bytes given, n is
      // 384 and the other 616 go round the loop again.
      n = std::min(n, earlier_->chunk(chunk_).info.plainSize - filled_);
      // On a mismatch the earlier filled_ bytes are released first, then this whole piece is
      // written below, which keeps the stream in order.
      if (equal_ && memcmp(plain_.data() + filled_, in, n) != 0) {
        Status released = ReleaseHeld();
        if (!released.ok()) return released;
      }
      if (!equal_) {
        Status written = target_->Write(in, n);
        if (!written.ok()) return written;
      }
      filled_ += n;
      if (filled_ == earlier_->chunk(chunk_).info.plainSize) {
        Status closed = CloseChunk();
        if (!closed.ok()) return closed;
      }
    }
    in += n;
    size -= n;
    position_ += n;
  }
  return Status::Ok();
}

Status ChunkReuser::BeginEntry(std::optional<uint64_t> earlierStart) {
  if (!failure_.ok()) return failure_;
  // Still lined up where the entry is expected: nothing changes.
  if (earlierStart.has_value()) {
    if (mode_ == Mode::kCompare && earlier_->chunk(chunk_).position + filled_ == *earlierStart) {
      return Status::Ok();
    }
    if (mode_ == Mode::kLeadIn && earlier_->chunk(chunk_).position - leadIn_ == *earlierStart) {
      return Status::Ok();
    }
  }
  // Must precede the mode change, because ReleaseHeld does nothing outside kCompare and the held
  // bytes would be lost.
  Status released = ReleaseHeld();
  if (!released.ok()) return Kept(released);
  mode_ = Mode::kThrough;
  if (!earlierStart.has_value()) return Status::Ok();
  size_t holding = earlier_->ChunkHolding(*earlierStart);
  if (holding >= earlier_->chunkCount()) return Status::Ok();
  const EarlierArchive::Chunk& chunk = earlier_->chunk(holding);
  if (chunk.position == *earlierStart) {
    Status ended = target_->EndChunk();
    if (!ended.ok()) return Kept(ended);
    EnterChunk(holding);
    return Status::Ok();
  }
  if (holding + 1 >= earlier_->chunkCount()) return Status::Ok();
  mode_ = Mode::kLeadIn;
  chunk_ = holding + 1;
  // Inside the chunk that holds it: less than a block.
  leadIn_ = static_cast<uint32_t>(chunk.end() - *earlierStart);
  return Status::Ok();
}

Status ChunkReuser::Finish() {
  if (!failure_.ok()) return failure_;
  Status released = ReleaseHeld();
  mode_ = Mode::kThrough;
  return Kept(released);
}

}  // namespace morvane
