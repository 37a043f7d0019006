// One chunk's plain bytes into one whole zlib stream, by one of two
// libraries: zlib at level 9 writes the bytes every archive has been
// written with; libdeflate, at a level from 1 to 12, is several times as
// fast and writes other (valid) streams, so it is only ever the user's
// choice. Deterministic: the same input gives the same stream.
#ifndef MORVANE_ARCHIVE_DEFLATER_H_
#define MORVANE_ARCHIVE_DEFLATER_H_

#include <cstdint>
#include <memory>

namespace morvane {

// The level that stands for zlib at level 9; libdeflate's are 1 to 12.
constexpr int kZlibDeflate = 0;

class Deflater {
 public:
  virtual ~Deflater() = default;

  // The most bytes a stream of `size` plain bytes may take.
  virtual uint32_t Bound(uint32_t size) = 0;

  // Deflates `size` bytes into the `capacity` bytes at `out` (at least
  // Bound(size)) and sets `length`. False when the stream could not be
  // finished.
  [[nodiscard]] virtual bool Deflate(const uint8_t* data, uint32_t size, uint8_t* out,
                                     uint32_t capacity, uint32_t* length) = 0;
};

// The deflater of `level`: kZlibDeflate or a libdeflate level. nullptr when
// the library cannot be prepared (out of memory, a level it refuses).
std::unique_ptr<Deflater> MakeDeflater(int level);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_DEFLATER_H_
