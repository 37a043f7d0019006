#include "image/bc4_block.h"

namespace morvane {
namespace {

// The eight values the indices choose from. With the first endpoint above
// the second, six steps between them; otherwise four, then 0 and 255.
void Palette(uint32_t first, uint32_t second, uint8_t* palette) {
  palette[0] = static_cast<uint8_t>(first);
  palette[1] = static_cast<uint8_t>(second);
  if (first > second) {
    for (uint32_t i = 1; i < 7; ++i) {
      palette[i + 1] = static_cast<uint8_t>(((7 - i) * first + i * second) / 7);
    }
    return;
  }
  for (uint32_t i = 1; i < 5; ++i) {
    palette[i + 1] = static_cast<uint8_t>(((5 - i) * first + i * second) / 5);
  }
  palette[6] = 0;
  palette[7] = 255;
}

}  // namespace

void DecodeBc4Block(const uint8_t* block, uint8_t* values) {
  uint8_t palette[8];
  Palette(block[0], block[1], palette);
  // Two runs of eight 3-bit indices, each in three bytes, lowest bits first.
  for (int half = 0; half < 2; ++half) {
    const uint8_t* bytes = block + 2 + 3 * half;
    const uint32_t indices = bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16);
    for (int i = 0; i < 8; ++i) values[8 * half + i] = palette[(indices >> (3 * i)) & 7];
  }
}

}  // namespace morvane
