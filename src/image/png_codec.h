// PNG files in memory, through libpng: an RGBA image written as one (a
// texture downloaded as PNG) and one read back as RGBA (a texture replaced
// from a PNG).
#ifndef MORVANE_IMAGE_PNG_CODEC_H_
#define MORVANE_IMAGE_PNG_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rgba_image.h"
#include "platform/status.h"

namespace morvane {

// The most pixels a PNG may declare to be read: 8192 x 8192, 256 MiB as
// RGBA. Deflate packs a plain image a thousandfold, so the file's size
// alone does not bound what decoding it takes.
constexpr uint64_t kLargestPngPixels = uint64_t{8192} * 8192;

// 8-bit RGBA, not interlaced, deflated at zlib's fastest level: the
// page's PNGs travel over the loopback, where bytes cost little and time
// shows (a 2048 x 2048 texture took 0.2 s and 4.3 MB here, against 1.0 s
// and 3.4 MB at the default level).
Result<std::vector<uint8_t>> EncodePng(const RgbaImage& image);

// Any PNG as 8-bit RGBA: palettes and grey expanded, 16-bit channels
// scaled to 8, a missing alpha 255, transparency chunks as alpha,
// interlacing undone. A damaged or cut file, one that is not a PNG, or one
// with a side above kLargestImageSide or more than kLargestPngPixels is
// refused with the reason; nothing is read past `size`.
Result<RgbaImage> DecodePng(const uint8_t* bytes, size_t size);

}  // namespace morvane

#endif  // MORVANE_IMAGE_PNG_CODEC_H_
