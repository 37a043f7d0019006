// The levels below an image, each a box-filtered half of the one above.
//
// A side halves rounding down, and never below 1 (5 x 3 gives 2 x 1, then
// 1 x 1). So that no pixel of an odd side is dropped, each pixel of the
// half averages the box of pixels above it that maps onto it: two by two
// in general, three across in the last column of an odd width (and three
// down in the last row of an odd height), the whole side where the half is
// 1 pixel wide. Channels are averaged alike, alpha included, rounding to
// the nearest.
#ifndef MORVANE_IMAGE_MIP_CHAIN_H_
#define MORVANE_IMAGE_MIP_CHAIN_H_

#include <cstdint>
#include <vector>

#include "image/rgba_image.h"

namespace morvane {

// Levels of the full chain down to 1 x 1, the image itself counted.
uint32_t FullMipCount(uint32_t width, uint32_t height);

// The level below `image`; `image` is at least 1 x 1.
RgbaImage HalveImage(const RgbaImage& image);

// The image and the levels below it, `count` in all and at most the full
// chain (at least the image itself). Throws std::bad_alloc when they do
// not fit in memory.
std::vector<RgbaImage> MipChain(const RgbaImage& image, uint32_t count);

}  // namespace morvane

#endif  // MORVANE_IMAGE_MIP_CHAIN_H_
