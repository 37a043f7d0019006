// One chunk's plain bytes into one whole zlib stream, by one of the two
// libraries of ChunkCodec: zlib at level 9 writes the bytes every archive
// has been written with; libdeflate, at a level from 1 to 12, is several
// times as fast and writes other (valid) streams, so it is only ever the
// user's choice. Deterministic: the same input gives the same stream.
#ifndef MORVANE_ARCHIVE_DEFLATER_H_
#define MORVANE_ARCHIVE_DEFLATER_H_

#include <cstdint>
#include <memory>

#include "format/chunk_coding.h"
#include "platform/status.h"

namespace morvane {

class Deflater {
 public:
  virtual ~Deflater() = default;

  // The most bytes a stream of `size` plain bytes may take.
  virtual uint32_t Bound(uint32_t size) = 0;

  // Deflates `size` bytes into the `capacity` bytes at `out` (at least
  // Bound(size)) and returns the length of the stream; Invalid when the
  // stream could not be finished.
  virtual Result<uint32_t> Deflate(const uint8_t* data, uint32_t size, uint8_t* out,
                                   uint32_t capacity) = 0;
};

// The deflater of `codec`'s library at `level` (zlib's 1 to 9, libdeflate's
// 1 to 12). nullptr when the library cannot be prepared (out of memory, a
// level it refuses).
std::unique_ptr<Deflater> MakeDeflater(ChunkCodec codec, int level);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_DEFLATER_H_
