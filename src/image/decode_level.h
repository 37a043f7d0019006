// One mip level of a texture decoded into 8-bit RGBA, for a preview.
//
// DXT1, DXT3 and DXT5 go through the squish library; ATI1 and ATI2 through
// our own block decoder (bc4_block.h). ATI1 shows as grey (its one channel
// in red, green and blue), ATI2 with its channels as red and green and blue
// 0, the way normal maps are commonly viewed without reconstructing z; both
// opaque. The uncompressed formats unpack as uncompressed_pixels.h says.
#ifndef MORVANE_IMAGE_DECODE_LEVEL_H_
#define MORVANE_IMAGE_DECODE_LEVEL_H_

#include <cstddef>
#include <cstdint>

#include "image/pixel_format.h"
#include "image/rgba_image.h"
#include "platform/status.h"

namespace morvane {

enum class AlphaChoice {
  kKeep,
  kOpaque,  // every alpha 255: a preview with alpha off
};

// The level of width x height pixels at `bytes`, which holds `size` bytes:
// at least LevelBytes(format, width, height); bytes after them are not
// read. A level with too few bytes, a side of 0 or one above
// kLargestImageSide is refused with the reason before anything is
// allocated, so that the image is never more than 8 times the bytes read.
Result<RgbaImage> DecodeLevel(PixelFormat format, uint32_t width, uint32_t height,
                              const uint8_t* bytes, size_t size, AlphaChoice alpha);

}  // namespace morvane

#endif  // MORVANE_IMAGE_DECODE_LEVEL_H_
