// DDS image files built field by field, for the texture previews' tests:
// a header naming the format by FourCC or by masks, then the pixels.
#ifndef MORVANE_TESTS_SUPPORT_DDS_IMAGES_H_
#define MORVANE_TESTS_SUPPORT_DDS_IMAGES_H_

#include <cstddef>
#include <cstdint>

#include "support/sds_builder.h"

namespace morvane_test {

// A 128-byte header of a `width` x `height` image of `mips` levels in the
// block format `fourCc` ("DXT1"), then `pixels`.
Bytes DdsFourCcImage(const char* fourCc, uint32_t width, uint32_t height, uint32_t mips,
                     const Bytes& pixels);

// The same for an image given by masks: `bits` a pixel, red, green, blue
// and alpha masks, and the pixel format's flags (0x40 colour, 0x1 alpha,
// 0x20000 luminance, 0x2 alpha alone).
Bytes DdsMaskImage(uint32_t bits, const uint32_t (&masks)[4], uint32_t pixelFlags, uint32_t width,
                   uint32_t height, uint32_t mips, const Bytes& pixels);

// `size` bytes that vary from byte to byte, the same for the same `seed`:
// pixels of every block mode and colour.
Bytes MixedBytes(size_t size, uint32_t seed);

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_DDS_IMAGES_H_
