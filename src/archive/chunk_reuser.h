// The data stream of a new archive written over an earlier one: wherever
// the new bytes run equal to the earlier archive's, a whole chunk at a
// time, that archive's stored chunk is copied as it is; only the chunks
// that hold changed bytes go to the writer to be deflated, cut where the
// earlier chunks end, so that the chunks behind a change line up again.
//
// The two streams are lined up by position: at first the new stream's
// start with the earlier one's, then, at each new entry, the new position
// with where the same entry starts in the earlier stream. The bytes up to
// the earlier chunk boundary behind that point are deflated as a chunk
// that ends there; from there on each earlier chunk is compared whole with
// the new bytes under it. Only one chunk of the earlier stream is held at
// a time.
#ifndef MORVANE_ARCHIVE_CHUNK_REUSER_H_
#define MORVANE_ARCHIVE_CHUNK_REUSER_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "archive/chunk_writer.h"
#include "archive/earlier_archive.h"
#include "archive/raw_chunk.h"
#include "archive/stream_writer.h"
#include "platform/status.h"

namespace morvane {

class ChunkReuser final : public StreamWriter {
 public:
  // `earlier` has the writer's block size; both outlive the reuser, and
  // `target` has taken nothing yet.
  ChunkReuser(EarlierArchive* earlier, ChunkWriter* target);

  ChunkReuser(const ChunkReuser&) = delete;
  ChunkReuser& operator=(const ChunkReuser&) = delete;

  // The first failure of the writer stays, as a StreamWriter's does: this
  // and every later call return it, also where the bytes are only
  // compared.
  Status Write(const void* source, uint32_t size) override;
  uint64_t Position() const override { return position_; }

  // A new entry starts at Position(); `earlierStart`, where the same entry
  // starts in the earlier stream, lines the streams up from here (nothing:
  // the bytes up to the next entry are written as they come).
  [[nodiscard]] Status BeginEntry(std::optional<uint64_t> earlierStart);

  // Hands the bytes still held on to the writer; the reuser then writes
  // through. Before the writer finishes.
  [[nodiscard]] Status Finish();

  // Earlier chunks copied as stored.
  uint64_t copiedChunks() const { return copiedChunks_; }

 private:
  enum class Mode {
    kThrough,  // not lined up: bytes go to the writer as they come
    kLeadIn,   // lined up inside an earlier chunk: bytes up to its end go through
    kCompare,  // lined up at the start of chunk_: its bytes are compared
  };
  // Lines up at the start of earlier chunk `index` (through past the last).
  void EnterChunk(size_t index);
  // The compared bytes, equal so far, go to the writer after all.
  Status ReleaseHeld();
  Status CloseChunk();
  Status WriteBytes(const uint8_t* in, uint32_t size);
  // Keeps the first failure of `status`.
  Status Kept(Status status);

  EarlierArchive* earlier_;
  ChunkWriter* target_;
  Mode mode_ = Mode::kThrough;
  uint64_t position_ = 0;
  uint32_t leadIn_ = 0;  // kLeadIn: bytes before the next earlier chunk
  size_t chunk_ = 0;     // kLeadIn, kCompare: the earlier chunk lined up with
  uint32_t filled_ = 0;  // kCompare: new bytes of chunk_ taken
  bool equal_ = false;   // kCompare: they are all equal to chunk_'s
  RawChunk raw_;
  std::vector<uint8_t> plain_;  // chunk_'s plain bytes
  uint64_t copiedChunks_ = 0;
  Status failure_;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_REUSER_H_
