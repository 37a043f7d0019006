// The one-channel block of ATI1 (BC4), two of which make ATI2 (BC5): the
// same 8 bytes as the alpha block of DXT5, two endpoint values and a 3-bit
// index per pixel. Decoded here rather than by the squish library, whose
// version 1.15 (Debian's) decodes its kBc4 and kBc5 blocks as if they were
// DXT1 colour blocks.
#ifndef MORVANE_IMAGE_BC4_BLOCK_H_
#define MORVANE_IMAGE_BC4_BLOCK_H_

#include <cstdint>

namespace morvane {

constexpr uint32_t kBc4BlockBytes = 8;

// The 16 values of the block's pixels, row by row. The values between the
// endpoints are rounded down, as the squish library rounds the alpha of
// DXT5, so that a BC4 block and the same bytes as DXT5 alpha decode alike.
void DecodeBc4Block(const uint8_t* block, uint8_t* values);

}  // namespace morvane

#endif  // MORVANE_IMAGE_BC4_BLOCK_H_
